# Runs the uninstall branch of build.sh, copied beside a made-up install of its own.
target_compile_definitions(tst_uninstall PRIVATE VETRINK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
