// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "announcement.h"

#include <QAudioFormat>
#include <QByteArray>

#include <functional>

namespace kerbelin {

// Decoding and playing, with Qt Multimedia, libsndfile and libsamplerate. The program reaches
// these through the sound module (speaker.h), loaded only when there is something to say.

// True when the sound server offers an output.
bool HasAudioOutput();

// The sounds decoded and joined into one stream of `format`, back to back without a pause.
// A file that cannot be decoded is passed over; the stand-in is a short tone.
QByteArray RenderAnnouncement(const QList<AnnouncementSound> &sounds, const QAudioFormat &format);

// Starts the sounds as one stream on the default output and returns at once: the event loop
// plays them. `heard` runs on the event loop once the last has been heard, or once nothing can
// play (no output, nothing decoded, a server that stopped answering).
void StartOnDefaultOutput(const QList<AnnouncementSound> &sounds, std::function<void()> heard);

} // namespace kerbelin
