// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reminderplan.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>

namespace kerbelin {

// The desktop's notifications (org.freedesktop.Notifications) on the session bus: one
// notification at a time, as the program's ("Kerbelin", its icon, the desktop-entry hint), with
// the actions "Öffnen" (also the default action) and "Morgen erinnern" where the server shows
// actions. Every call is asynchronous: a server that is missing or slow holds nothing up.
class DesktopNotifications : public QObject {
    Q_OBJECT

public:
    // The keys of the two actions.
    static inline const QString OpenAction = QStringLiteral("oeffnen");
    static inline const QString SnoozeAction = QStringLiteral("morgen");

    explicit DesktopNotifications(QDBusConnection bus);

    // Asks the server's capabilities, then shows `text`; `done` gets the notification's id, or 0
    // when there is no server or it refused. With `offerActions` false (a notice of a failure),
    // no buttons.
    void send(const NotificationText &text, bool offerActions, std::function<void(uint id)> done);

signals:
    // An action of a notification of this program: OpenAction (the default action too) or
    // SnoozeAction; `activationToken` is what the server handed for it, when it did.
    void actionInvoked(uint id, const QString &action, const QString &activationToken);

private slots:
    void takeAction(uint id, const QString &action);
    void takeActivationToken(uint id, const QString &token);

private:
    void notify(const NotificationText &text, const QStringList &capabilities, bool offerActions,
                const std::function<void(uint id)> &done);

    QDBusConnection m_bus;
    uint m_tokenFor = 0; // the notification the last activation token came for
    QString m_token;
};

} // namespace kerbelin
