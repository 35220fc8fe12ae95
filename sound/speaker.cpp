#include "speaker.h"

#include "core/programmodule.h"

#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include <unistd.h>

namespace kerbelin {

namespace {
// What the sound module exports (soundmodule.cpp).
using HasAudioOutputFunction = bool (*)();
using HeardCallback = void (*)(void *context);
using StartFunction = void (*)(const char *const *paths, size_t count, HeardCallback heard, void *context);

struct SoundModule {
    HasAudioOutputFunction hasAudioOutput;
    StartFunction start;
};

std::optional<SoundModule> loadSoundModule()
{
    QString failures;
    if (const auto entries = LoadProgramModule(QStringLiteral("kerbelin-sound.so"),
                                               {"kerbelin_has_audio_output", "kerbelin_start_announcement"}, failures))
        return SoundModule{reinterpret_cast<HasAudioOutputFunction>((*entries)[0]),
                           reinterpret_cast<StartFunction>((*entries)[1])};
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

void StartAnnouncement(const QList<AnnouncementSound> &sounds, std::function<void()> heard)
{
    // Nothing to say loads nothing: the module comes only with a sound to play.
    const SoundModule *module = sounds.isEmpty() ? nullptr : soundModule();
    if (!module) {
        QTimer::singleShot(0, std::move(heard)); // on the event loop, as after a sound
        return;
    }
    QByteArrayList utf8Paths;
    std::vector<const char *> paths;
    for (const AnnouncementSound &sound : sounds)
        utf8Paths << sound.path.toUtf8();
    for (const QByteArray &path : utf8Paths)
        paths.push_back(path.constData());
    // The module calls back once, with the callback's own copy, which it then frees.
    auto *context = new std::function<void()>(std::move(heard));
    const HeardCallback callHeard = [](void *own) {
        const std::unique_ptr<std::function<void()>> callback(static_cast<std::function<void()> *>(own));
        (*callback)();
    };
    module->start(paths.data(), paths.size(), callHeard, context);
}

} // namespace kerbelin
