// SPDX-License-Identifier: GPL-3.0-or-later
// The sound module: the player's entry points, looked up by name when the program first needs
// to say something (speaker.cpp). They are declared in soundmodule.h, which the loader includes
// too.
#include "soundmodule.h"

#include "player.h"

extern "C" {

bool kerbelin_has_audio_output()
{
    return kerbelin::HasAudioOutput();
}

void kerbelin_start_announcement(const char16_t *const *paths, size_t count, KerbelinHeard heard, void *context)
{
    QList<kerbelin::AnnouncementSound> sounds;
    for (size_t i = 0; i < count; ++i)
        sounds.append({QStringView(paths[i]).toString()});
    kerbelin::StartOnDefaultOutput(sounds, [heard, context] { heard(context); });
}

} // extern "C"
