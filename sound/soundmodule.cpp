// The sound module: the player's entry points, looked up by name when the program first needs
// to say something (speaker.cpp). They take C types only: the program and the module need not
// share a compiler's or Qt's layout of a list.
#include "player.h"

#include <cstddef>

extern "C" {

Q_DECL_EXPORT bool kerbelin_has_audio_output()
{
    return kerbelin::HasAudioOutput();
}

// Starts `count` recordings, each a UTF-8 path ("" for the stand-in tone), as one stream, and
// returns at once; `heard(context)` runs on the event loop once the last has been heard, or once
// nothing can play.
Q_DECL_EXPORT void kerbelin_start_announcement(const char *const *paths, size_t count, void (*heard)(void *), void *context)
{
    QList<kerbelin::AnnouncementSound> sounds;
    for (size_t i = 0; i < count; ++i)
        sounds.append({QString::fromUtf8(paths[i])});
    kerbelin::StartOnDefaultOutput(sounds, [heard, context] { heard(context); });
}

} // extern "C"
