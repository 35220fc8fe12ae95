#pragma once

#include "announcement.h"

namespace kerbelin {

// The announcement's output. Decoding and playing live in the sound module, a shared library
// that is loaded on the first call that needs it, so a start without a birthday loads neither
// Qt Multimedia nor the decoders nor the sound server's client.

// True when the system has a sound output: a sound server may answer, the sound module loads
// and the server offers an output.
bool HasWaveOutput();

// Plays the sounds as one stream on the default output and returns once the last has been
// heard. Meanwhile the window repaints; clicks and keys wait until the end.
void PlayAnnouncement(const QList<AnnouncementSound> &sounds);

} // namespace kerbelin
