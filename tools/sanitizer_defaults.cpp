// The sanitizers' settings for every program of the sanitizer test tree (VETRINK_SANITIZE), built
// into each one rather than taken from the environment: a test that starts the program with an
// environment of its own (another user, a Wayland session) still gets them. Variables such as
// ASAN_OPTIONS, when set, are read after these and win.

#include <dlfcn.h>
#include <link.h>

#include <string_view>

extern "C" {

// Leak checking at exit, and the order of static initialisation checked; reports name source
// lines through llvm-symbolizer (Debian's llvm-14).
//
// The runtime's interception of __tls_get_addr is off: clang 14's runtime takes a dynamic TLS
// block to carry the header of a glibc older than 2.25 whenever the block happens to begin 16
// bytes into a page, reads a bogus range from the two words before it, and the leak check's
// tracer then dies on it at exit ("Tracer caught signal 11") after every test has passed, in
// about one run in a few dozen of the programs that load Qt's plugins. The blocks themselves are
// heap blocks that the threads' static TLS points to, and are still scanned as such.
const char* __asan_default_options()
{
    return "detect_leaks=1:check_initialization_order=1:strict_init_order=1"
           ":intercept_tls_get_addr=0"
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

// The sanitizers' own dlclose, which keeps their record of loaded modules.
int __interceptor_dlclose(void* handle);

// Mesa's DRI drivers (…/dri/swrast_dri.so and the like) stay loaded once loaded. Qt's Wayland
// plugin loads one through EGL for the window decorations and unloads it at exit, before the leak
// check, and the driver keeps a block of its own in its globals: scanned while the driver is
// loaded, the block is reachable; after the unload it is reported as a leak of "<unknown module>"
// that no suppression can name. Every other module is unloaded as usual, and nothing of ours is
// kept from the leak check.
int dlclose(void* handle)
{
    link_map* module = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &module) == 0 && module && module->l_name) {
        const std::string_view path = module->l_name;
        const auto slash = path.rfind('/');
        const std::string_view folder = path.substr(0, slash == path.npos ? 0 : slash);
        if (path.ends_with("_dri.so") && folder.ends_with("/dri"))
            return 0;
    }
    return __interceptor_dlclose(handle);
}

} // extern "C"
