set_property(TEST WavePlayAlsa_test APPEND PROPERTY ENVIRONMENT
    ALSA_CONFIG_PATH=${VETRINK_TEST_DATA_DIR}/alsa/asound.conf)
