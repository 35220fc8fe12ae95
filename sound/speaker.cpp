#include "speaker.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

#include <cstdio>
#include <optional>

#include <unistd.h>

namespace kerbelin {

namespace {
// What the sound module exports (soundmodule.cpp).
using HasAudioOutputFunction = bool (*)();
using PlayFunction = void (*)(const QList<AnnouncementSound> &);

struct SoundModule {
    HasAudioOutputFunction hasAudioOutput;
    PlayFunction play;
};

// Beside the program as installed (the same relative place in the build tree), or else where
// the build installs it.
QStringList moduleCandidates()
{
    return {QCoreApplication::applicationDirPath() + QStringLiteral("/" KERBELIN_SOUND_MODULE_FROM_BINDIR),
            QStringLiteral(KERBELIN_SOUND_MODULE_INSTALLED)};
}

std::optional<SoundModule> loadSoundModule()
{
    QString failures;
    for (const QString &candidate : moduleCandidates()) {
        QLibrary library(candidate);
        const auto hasAudioOutput = reinterpret_cast<HasAudioOutputFunction>(library.resolve("kerbelin_has_audio_output"));
        const auto play = reinterpret_cast<PlayFunction>(library.resolve("kerbelin_play_announcement"));
        if (hasAudioOutput && play)
            return SoundModule{hasAudioOutput, play}; // stays loaded until the program ends
        failures += u'\n' + library.errorString();
    }
    // The program goes on without sound; say why, as a broken installation is the only cause.
    std::fprintf(stderr, "Kerbelin: keine Sprachausgabe, das Tonmodul fehlt:%s\n", qPrintable(failures));
    return std::nullopt;
}

const SoundModule *soundModule()
{
    static const std::optional<SoundModule> module = loadSoundModule();
    return module ? &*module : nullptr;
}

// Qt Multimedia reaches the outputs through the sound server and complains on the terminal when
// there is none. Ask it only when a server may answer: one named by PULSE_SERVER, or a socket
// where the user's or the system's server (PulseAudio, PipeWire) listens.
bool soundServerMayAnswer()
{
    if (qEnvironmentVariableIsSet("PULSE_SERVER"))
        return true;
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        runtime = QStringLiteral("/run/user/%1").arg(getuid());
    return QFileInfo::exists(runtime + QStringLiteral("/pulse/native")) || QFileInfo::exists(QStringLiteral("/run/pulse/native"));
}
} // namespace

bool HasWaveOutput()
{
    if (!soundServerMayAnswer())
        return false;
    const SoundModule *module = soundModule();
    return module && module->hasAudioOutput();
}

void PlayAnnouncement(const QList<AnnouncementSound> &sounds)
{
    if (const SoundModule *module = soundModule())
        module->play(sounds);
}

} // namespace kerbelin
