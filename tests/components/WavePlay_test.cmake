target_link_libraries(WavePlay_test PRIVATE vetrink_resources)
target_compile_definitions(WavePlay_test PRIVATE
    VETRINK_ERROR_SOUND="${CMAKE_SOURCE_DIR}/resources/sound/error.wav")
