# Shows the manual pages of the source tree with man and checks them with mandoc; exits with 77
# (skipped) when one of the tools is missing.
target_compile_definitions(tst_manpage PRIVATE VETRINK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
