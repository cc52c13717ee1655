// The sanitizers' settings for every program of the sanitizer test tree (VETRINK_SANITIZE), built
// into each one rather than taken from the environment: a test that starts the program with an
// environment of its own (another user, a Wayland session) still gets them. Variables such as
// ASAN_OPTIONS, when set, are read after these and win.

extern "C" {

// Leak checking at exit, and the order of static initialisation checked; reports name source
// lines through llvm-symbolizer (Debian's llvm-14).
const char* __asan_default_options()
{
    return "detect_leaks=1:check_initialization_order=1:strict_init_order=1"
           ":external_symbolizer_path=/usr/bin/llvm-symbolizer-14";
}

// Undefined behaviour ends the program with its stack (the build also makes every check fatal).
const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1:external_symbolizer_path=/usr/bin/"
           "llvm-symbolizer-14";
}

// Leaks in libraries that are not ours, known and let be. Each names the one library it comes
// from; these libraries have no frame pointers, so a report's stack ends inside them and only the
// library's name can match. Nothing of ours may be listed here.
const char* __lsan_default_suppressions()
{
    return
        // Qt's D-Bus thread (QDBusConnectionManager, for the platform theme and the accessibility
        // bus) leaves a read buffer of libdbus unfreed: 1032 bytes in one allocation, from
        // _dbus_read, in every run on X11.
        "leak:libdbus-1.so\n"
        // Qt's Wayland plugin never destroys the proxies of the compositor's globals it binds at
        // start-up (wl_compositor, wl_shm, wl_seat, wl_output and the like, in
        // QWaylandDisplay::registry_global) nor those of its xdg-activation requests: about 15
        // objects of 80 bytes from wl_proxy_marshal_flags, in every run on Wayland.
        "leak:libwayland-client.so\n";
}

} // extern "C"
