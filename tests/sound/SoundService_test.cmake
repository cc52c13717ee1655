# The sound tests play into files through a device of their own and never reach a sound card.
set_property(TEST SoundService_test APPEND PROPERTY ENVIRONMENT
    ALSA_CONFIG_PATH=${VETRINK_TEST_DATA_DIR}/alsa/asound.conf)
