// The sound module: the player's entry points, looked up by name when the program first needs
// to say something (speaker.cpp).
#include "player.h"

extern "C" {

Q_DECL_EXPORT bool kerbelin_has_audio_output()
{
    return kerbelin::HasAudioOutput();
}

Q_DECL_EXPORT void kerbelin_play_announcement(const QList<kerbelin::AnnouncementSound> &sounds)
{
    kerbelin::PlayOnDefaultOutput(sounds);
}

} // extern "C"
