#pragma once

#include "announcement.h"

#include <QAudioFormat>
#include <QByteArray>

namespace kerbelin {

// True when the system has a sound output (a sound server is reachable and offers one).
bool HasWaveOutput();

// The sounds decoded and joined into one stream of `format`, back to back without a pause.
// A file that cannot be decoded is passed over; the stand-in is a short tone.
QByteArray RenderAnnouncement(const QList<AnnouncementSound> &sounds, const QAudioFormat &format);

// Plays the sounds as one stream on the default output and returns once the last has been
// heard. Meanwhile the window repaints; clicks and keys wait until the end.
void PlayAnnouncement(const QList<AnnouncementSound> &sounds);

} // namespace kerbelin
