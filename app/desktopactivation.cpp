#include "desktopactivation.h"

#include "singleinstance.h"

#include "core/programmodule.h"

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

std::optional<ActivationModule> loadActivationModule()
{
    QString failures;
    if (const auto entries = LoadProgramModule(QStringLiteral("kerbelin-activation.so"),
                                               {"kerbelin_request_activation_token", "kerbelin_end_launch_feedback"}, failures))
        return ActivationModule{reinterpret_cast<RequestTokenFunction>((*entries)[0]),
                                reinterpret_cast<EndFeedbackFunction>((*entries)[1])};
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
