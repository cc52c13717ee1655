target_compile_definitions(ErrorSound_test PRIVATE
    VETRINK_ERROR_SOUND="${CMAKE_SOURCE_DIR}/resources/sound/error.wav"
    VETRINK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
