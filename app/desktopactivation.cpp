#include "desktopactivation.h"

#include "paths.h"
#include "singleinstance.h"

#include <QLibrary>

#include <array>
#include <cstdio>
#include <optional>

namespace kerbelin {

namespace {
// What the activation module exports (desktopactivationmodule.cpp).
using RequestTokenFunction = size_t (*)(char *token, size_t size);
using EndFeedbackFunction = void (*)(void *xcbConnection, const char *id);

struct ActivationModule {
    RequestTokenFunction requestToken;
    EndFeedbackFunction endFeedback;
};

// Beside the program as installed (the same relative place in the build tree), or else where
// the build installs it.
QStringList moduleCandidates()
{
    return {ProgramFolder() + QStringLiteral("/" KERBELIN_ACTIVATION_MODULE_FROM_BINDIR),
            QStringLiteral(KERBELIN_ACTIVATION_MODULE_INSTALLED)};
}

std::optional<ActivationModule> loadActivationModule()
{
    QString failures;
    for (const QString &candidate : moduleCandidates()) {
        QLibrary library(candidate);
        const auto requestToken = reinterpret_cast<RequestTokenFunction>(library.resolve("kerbelin_request_activation_token"));
        const auto endFeedback = reinterpret_cast<EndFeedbackFunction>(library.resolve("kerbelin_end_launch_feedback"));
        if (requestToken && endFeedback)
            return ActivationModule{requestToken, endFeedback}; // stays loaded until the program ends
        failures += u'\n' + library.errorString();
    }
    std::fprintf(stderr, "Kerbelin: das Fenster kann nicht nach vorn geholt werden, das Aktivierungsmodul fehlt:%s\n",
                 qPrintable(failures));
    return std::nullopt;
}

const ActivationModule *activationModule()
{
    static const std::optional<ActivationModule> module = loadActivationModule();
    return module ? &*module : nullptr;
}
} // namespace

QString RequestActivationToken()
{
    const ActivationModule *module = activationModule();
    std::array<char, 256> token{};
    if (!module || module->requestToken(token.data(), token.size()) == 0)
        return {};
    return QString::fromLatin1(token.data());
}

void EndLaunchFeedback(void *xcbConnection, const QString &id)
{
    if (const ActivationModule *module = IsActivationToken(id) ? activationModule() : nullptr)
        module->endFeedback(xcbConnection, id.toLatin1().constData());
}

} // namespace kerbelin
