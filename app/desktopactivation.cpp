// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktopactivation.h"
#include "desktopactivationmodule.h"

#include "singleinstance.h"

#include "core/programmodule.h"

#include <array>
#include <cstdio>
#include <optional>

namespace kerbelin {

namespace {
// The activation module's entry points (desktopactivationmodule.h).
constexpr auto RequestTokenEntry = KERBELIN_MODULE_ENTRY(kerbelin_request_activation_token);
constexpr auto EndFeedbackEntry = KERBELIN_MODULE_ENTRY(kerbelin_end_launch_feedback);

struct ActivationModule {
    decltype(&kerbelin_request_activation_token) requestToken;
    decltype(&kerbelin_end_launch_feedback) endFeedback;
};

std::optional<ActivationModule> loadActivationModule()
{
    QString failures;
    // The pointers come back in the order of the names, so index 0 belongs to RequestTokenEntry
    // and index 1 to EndFeedbackEntry.
    if (const auto entries = LoadProgramModule(QStringLiteral("kerbelin-activation.so"),
                                               {RequestTokenEntry.name, EndFeedbackEntry.name}, failures))
        return ActivationModule{RequestTokenEntry.of((*entries)[0]), EndFeedbackEntry.of((*entries)[1])};
    std::fprintf(stderr, "Kerbelin: das Fenster kann nicht nach vorn geholt werden, das Aktivierungsmodul fehlt:%s\n",
                 qPrintable(failures));
    return std::nullopt;
}

const ActivationModule *activationModule()
{
    // The result is kept even when loading failed, so the message on the terminal appears once at
    // most and later calls get null at once.
    static const std::optional<ActivationModule> module = loadActivationModule();
    return module ? &*module : nullptr;
}
} // namespace

QString RequestActivationToken()
{
    const ActivationModule *module = activationModule();
    // Room for 255 characters and the NUL; for a longer token the module returns 0, which gives an
    // empty string here, not a cut token.
    std::array<char, 256> token{};
    if (!module || module->requestToken(token.data(), token.size()) == 0)
        return {};
    return QString::fromLatin1(token.data());
}

void EndLaunchFeedback(void *xcbConnection, const QString &id)
{
    // The id is checked first, so that without a valid one the module is not loaded. The temporary
    // Latin-1 bytes last until the call returns, and the module copies them into its message.
    if (const ActivationModule *module = IsActivationToken(id) ? activationModule() : nullptr)
        module->endFeedback(xcbConnection, id.toLatin1().constData());
}

} // namespace kerbelin
