// ALSA's library, loaded by the sound thread when it first opens a device rather than with the
// program, and the functions of it that the sound service calls.

#pragma once

#include <alsa/asoundlib.h>

// The sound service calls ALSA through these, by ALSA's own names: alsa::snd_pcm_open(...). None
// may be called before load() has returned true; after that they stay valid for the program's life.
namespace alsa {

// Loads libasound.so.2 and finds the functions below, once for the whole program; false where the
// library or one of its functions is missing, and then always. Any thread may call it.
//
// A function the program itself defines is taken instead of the library's, as a definition in the
// program would be taken for a library it was linked with: the tests' device faults are such
// definitions.
bool load();

inline decltype(&::snd_pcm_open) snd_pcm_open = nullptr;
inline decltype(&::snd_pcm_close) snd_pcm_close = nullptr;
inline decltype(&::snd_pcm_set_params) snd_pcm_set_params = nullptr;
inline decltype(&::snd_pcm_get_params) snd_pcm_get_params = nullptr;
inline decltype(&::snd_pcm_sw_params_sizeof) snd_pcm_sw_params_sizeof = nullptr;
inline decltype(&::snd_pcm_sw_params_current) snd_pcm_sw_params_current = nullptr;
inline decltype(&::snd_pcm_sw_params_set_start_threshold) snd_pcm_sw_params_set_start_threshold
    = nullptr;
inline decltype(&::snd_pcm_sw_params) snd_pcm_sw_params = nullptr;
inline decltype(&::snd_pcm_state) snd_pcm_state = nullptr;
inline decltype(&::snd_pcm_prepare) snd_pcm_prepare = nullptr;
inline decltype(&::snd_pcm_start) snd_pcm_start = nullptr;
inline decltype(&::snd_pcm_drop) snd_pcm_drop = nullptr;
inline decltype(&::snd_pcm_writei) snd_pcm_writei = nullptr;
inline decltype(&::snd_pcm_recover) snd_pcm_recover = nullptr;
inline decltype(&::snd_pcm_delay) snd_pcm_delay = nullptr;
inline decltype(&::snd_pcm_poll_descriptors_count) snd_pcm_poll_descriptors_count = nullptr;
inline decltype(&::snd_pcm_poll_descriptors) snd_pcm_poll_descriptors = nullptr;
inline decltype(&::snd_pcm_poll_descriptors_revents) snd_pcm_poll_descriptors_revents = nullptr;

} // namespace alsa
