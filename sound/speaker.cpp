// SPDX-License-Identifier: GPL-3.0-or-later
#include "speaker.h"
#include "soundmodule.h"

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
// The sound module's entry points (soundmodule.h).
constexpr auto HasAudioOutputEntry = KERBELIN_MODULE_ENTRY(kerbelin_has_audio_output);
constexpr auto StartEntry = KERBELIN_MODULE_ENTRY(kerbelin_start_announcement);

struct SoundModule {
    decltype(&kerbelin_has_audio_output) hasAudioOutput;
    decltype(&kerbelin_start_announcement) start;
};

std::optional<SoundModule> loadSoundModule()
{
    QString failures;
    if (const auto entries =
            LoadProgramModule(QStringLiteral("kerbelin-sound.so"), {HasAudioOutputEntry.name, StartEntry.name}, failures))
        return SoundModule{HasAudioOutputEntry.of((*entries)[0]), StartEntry.of((*entries)[1])};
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
    // The paths' UTF-16, NUL-terminated, which `sounds` keeps until the call returns.
    std::vector<const char16_t *> paths;
    for (const AnnouncementSound &sound : sounds)
        paths.push_back(reinterpret_cast<const char16_t *>(sound.path.utf16()));
    // The module calls back once, with the callback's own copy, which it then frees.
    auto *context = new std::function<void()>(std::move(heard));
    const KerbelinHeard callHeard = [](void *own) {
        const std::unique_ptr<std::function<void()>> callback(static_cast<std::function<void()> *>(own));
        (*callback)();
    };
    module->start(paths.data(), paths.size(), callHeard, context);
}

} // namespace kerbelin
