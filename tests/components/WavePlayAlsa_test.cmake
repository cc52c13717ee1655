set_property(TEST WavePlayAlsa_test APPEND PROPERTY ENVIRONMENT
    ALSA_CONFIG_PATH=${VETRINK_TEST_DATA_DIR}/alsa/asound.conf)
# The device faults (AlsaFileDevice.h) stand in for ALSA's own functions, which the program finds
# when it loads the library: linked with it, the test offers its own definitions first.
target_link_libraries(WavePlayAlsa_test PRIVATE PkgConfig::ALSA)
