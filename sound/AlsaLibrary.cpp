// Loading ALSA's library on first use and finding its functions.

#include "sound/AlsaLibrary.h"

#include <dlfcn.h>

namespace alsa {

namespace {

// ALSA reports its failures on stderr as well as in its results; the results are enough.
void quietAlsaErrors(const char*, int, const char*, int, const char*, ...) { }

// Finds `name` where a call of it from the program would land: in the program first, then in the
// libraries in the order they were loaded.
template <typename Function> bool find(Function& function, const char* name)
{
    function = reinterpret_cast<Function>(::dlsym(RTLD_DEFAULT, name));
    return function != nullptr;
}

bool loadOnce()
{
    // Into the global scope, where a library the program was linked with would be, so that every
    // later lookup of its names sees the same definitions as before. It is never unloaded.
    if (!::dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL))
        return false;
    decltype(&::snd_lib_error_set_handler) setErrorHandler = nullptr;
    const bool found = find(setErrorHandler, "snd_lib_error_set_handler")
        && find(snd_pcm_open, "snd_pcm_open") && find(snd_pcm_close, "snd_pcm_close")
        && find(snd_pcm_set_params, "snd_pcm_set_params")
        && find(snd_pcm_get_params, "snd_pcm_get_params")
        && find(snd_pcm_sw_params_sizeof, "snd_pcm_sw_params_sizeof")
        && find(snd_pcm_sw_params_current, "snd_pcm_sw_params_current")
        && find(snd_pcm_sw_params_set_start_threshold, "snd_pcm_sw_params_set_start_threshold")
        && find(snd_pcm_sw_params, "snd_pcm_sw_params") && find(snd_pcm_state, "snd_pcm_state")
        && find(snd_pcm_prepare, "snd_pcm_prepare") && find(snd_pcm_start, "snd_pcm_start")
        && find(snd_pcm_drop, "snd_pcm_drop") && find(snd_pcm_writei, "snd_pcm_writei")
        && find(snd_pcm_recover, "snd_pcm_recover") && find(snd_pcm_delay, "snd_pcm_delay")
        && find(snd_pcm_poll_descriptors_count, "snd_pcm_poll_descriptors_count")
        && find(snd_pcm_poll_descriptors, "snd_pcm_poll_descriptors")
        && find(snd_pcm_poll_descriptors_revents, "snd_pcm_poll_descriptors_revents");
    if (found)
        setErrorHandler(quietAlsaErrors);
    return found;
}

} // namespace

bool load()
{
    static const bool loaded = loadOnce();
    return loaded;
}

} // namespace alsa
