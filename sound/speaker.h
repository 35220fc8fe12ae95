// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "announcement.h"

#include <functional>

namespace kerbelin {

// The announcement's output. Decoding and playing live in the sound module, a shared library
// that is loaded on the first call that needs it, so a start without a birthday loads neither
// Qt Multimedia nor the decoders nor the sound server's client.

// True when the system has a sound output: a sound server may answer, the sound module loads
// and the server offers an output.
bool HasWaveOutput();

// Starts the sounds as one stream on the default output and returns at once; the event loop
// plays them, so the window goes on painting and answering. `heard` runs on the event loop once
// the last has been heard, or once nothing can play (no sound module, no output).
void StartAnnouncement(const QList<AnnouncementSound> &sounds, std::function<void()> heard);

} // namespace kerbelin
