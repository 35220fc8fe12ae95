// SPDX-License-Identifier: GPL-3.0-or-later
#include "notifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace kerbelin {

namespace {
// Sends notifications over D-Bus and turns the server's signals into actionInvoked. send asks for
// the capabilities, and their reply starts notify, which fits the message to them; its reply then
// gives done the id. In the other direction takeActivationToken stores a token and takeAction
// passes it on when the ids match, so the token has to arrive first.
const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");
constexpr int CallTimeoutMs = 10000;

QDBusMessage call(const QString &method)
{
    return QDBusMessage::createMethodCall(Service, Path, Interface, method);
}

// Calls `method` and hands its reply to `onReply` on the event loop.
template <typename Reply>
void callAsync(QDBusConnection &bus, QObject *context, const QDBusMessage &message, std::function<void(const Reply &)> onReply)
{
    // The context owns the watcher: if it is destroyed before the reply, the watcher goes too and
    // onReply never runs, so callbacks may capture the context.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, CallTimeoutMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, onReply = std::move(onReply)] {
        // Deferred, because this runs inside the watcher's own signal and the next line still
        // reads the reply from it.
        watcher->deleteLater();
        onReply(Reply(*watcher));
    });
}
} // namespace

DesktopNotifications::DesktopNotifications(QDBusConnection bus) : m_bus(std::move(bus))
{
    // Qt D-Bus reaches slots by their signature only.
    m_bus.connect(Service, Path, Interface, QStringLiteral("ActionInvoked"), this, SLOT(takeAction(uint, QString)));
    m_bus.connect(Service, Path, Interface, QStringLiteral("ActivationToken"), this, SLOT(takeActivationToken(uint, QString)));
}

void DesktopNotifications::send(const NotificationText &text, bool offerActions, std::function<void(uint id)> done)
{
    // The capabilities first: a server without actions shows no buttons, one without markup
    // shows the body as it is.
    callAsync<QDBusPendingReply<QStringList>>(m_bus, this, call(QStringLiteral("GetCapabilities")),
                                              [this, text, offerActions, done](const QDBusPendingReply<QStringList> &reply) {
                                                  // A timeout arrives as an error too: done gets 0 and
                                                  // Notify is not sent.
                                                  if (reply.isError())
                                                      return done(0);
                                                  notify(text, reply.value(), offerActions, done);
                                              });
}

void DesktopNotifications::notify(const NotificationText &text, const QStringList &capabilities, bool offerActions,
                                  const std::function<void(uint id)> &done)
{
    QStringList actions;
    // The list alternates key and label, so entries are added in pairs; it stays empty when no
    // buttons are wanted or supported.
    if (offerActions && capabilities.contains(QStringLiteral("actions")))
        actions = {QStringLiteral("default"),        QStringLiteral("Öffnen"), OpenAction, QStringLiteral("Öffnen"), SnoozeAction,
                   QStringLiteral("Morgen erinnern")};
    // The names are the user's text: where the server reads markup, "<" and "&" are theirs.
    const QString body = capabilities.contains(QStringLiteral("body-markup")) ? text.body.toHtmlEscaped() : text.body;
    // The urgency has to travel as a D-Bus byte, hence uchar; a plain int would go out as a 32-bit
    // integer.
    const QVariantMap hints = {{QStringLiteral("desktop-entry"), QStringLiteral("kerbelin")},
                               {QStringLiteral("urgency"), QVariant::fromValue(uchar(1))},
                               {QStringLiteral("category"), QStringLiteral("x-kerbelin.birthday")}};
    QDBusMessage message = call(QStringLiteral("Notify"));
    // Notify takes its arguments by position and type. The id 0 replaces no earlier notification,
    // and -1 leaves the display time to the server.
    message << QStringLiteral("Kerbelin") << uint(0) << QStringLiteral("kerbelin") << text.summary << body << actions << hints
            << int(-1);
    callAsync<QDBusPendingReply<uint>>(
        m_bus, this, message, [done](const QDBusPendingReply<uint> &reply) { done(reply.isError() ? 0 : reply.value()); });
}

void DesktopNotifications::takeActivationToken(uint id, const QString &token)
{
    // Only the latest token is kept; a new one overwrites a token not yet used.
    m_tokenFor = id;
    m_token = token;
}

// A token is handed out once: after one for id 7, the first action on 7 carries it and a second
// carries an empty string, while an action on 8 leaves it stored.
void DesktopNotifications::takeAction(uint id, const QString &action)
{
    // The server sends the token for an action just before the action itself.
    const QString token = m_tokenFor == id ? std::exchange(m_token, QString()) : QString();
    // The default action is reported as OpenAction, so receivers handle two keys; an unknown key
    // emits nothing.
    if (action == QLatin1String("default") || action == OpenAction)
        emit actionInvoked(id, OpenAction, token);
    else if (action == SnoozeAction)
        emit actionInvoked(id, SnoozeAction, token);
}

} // namespace kerbelin
