// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the sound module (kerbelin-sound.so, soundmodule.cpp) exports, declared once for the
// module and for its loader (speaker.cpp), which looks the entry points up by name when the
// program first has something to say. C types only: the program and the module need not share a
// compiler's or Qt's layout of a list. Paths cross as UTF-16, the way QString holds them, so that
// neither side converts them.

#include <stddef.h>

extern "C" {

// Whether the sound server offers an output. Asks the server, on the calling thread.
__attribute__((visibility("default"))) bool kerbelin_has_audio_output();

// Called once when the announcement has been heard, or when nothing can play.
typedef void (*KerbelinHeard)(void *context);

// Starts `count` recordings, each a NUL-terminated UTF-16 path ("" for the stand-in tone), as
// one stream on the default output, and returns at once. The paths are the caller's, read only
// during the call. The calling thread's Qt event loop plays them, and `heard(context)` runs on
// it, once, after the last has been heard or once nothing can play; `context` stays the
// caller's, for `heard` to free.
__attribute__((visibility("default"))) void kerbelin_start_announcement(const char16_t *const *paths, size_t count,
                                                                        KerbelinHeard heard, void *context);

} // extern "C"
