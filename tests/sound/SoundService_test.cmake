# The sound tests play into files through a device of their own and never reach a sound card.
set_property(TEST SoundService_test APPEND PROPERTY ENVIRONMENT
    ALSA_CONFIG_PATH=${VETRINK_TEST_DATA_DIR}/alsa/asound.conf)
# The device faults (AlsaFileDevice.h) stand in for ALSA's own functions, which the program finds
# when it loads the library: linked with it, the test offers its own definitions first.
target_link_libraries(SoundService_test PRIVATE PkgConfig::ALSA)
