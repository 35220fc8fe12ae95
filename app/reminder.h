// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "notifications.h"
#include "reminderplan.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QTimer>

namespace kerbelin {

// Where the reminder reads and writes.
struct ReminderPlaces {
    QString settingsPath; // Kerbelin.ini: on or off, the time of day, the lead time, 29 February
    QString startFolder; // the list is found as a start of the window finds it
    QString autostartEntry;
    QString statePath; // what was notified (DefaultReminderStatePath)
    QString program; // the program, started plainly for "Öffnen"
};

// The reminder that stays in the session, without a window: a check at its start, at the time
// of day, after a resume (logind's PrepareForSleep(false) on the system bus) and after a change
// of the clock; each check reads the settings, the state and the list anew and sends at most one
// notification. Between checks it sleeps until the next full minute of the clock, where it sees
// whether the time of day has come, the clock jumped or a failed notification is to be sent
// again. It ends when the autostart or the notifications are switched off, and with the session
// (logind's SessionRemoved of its session, the session bus gone).
class Reminder : public QObject {
    Q_OBJECT

public:
    Reminder(ReminderPlaces places, QDBusConnection sessionBus, QDBusConnection systemBus);

    // The check at the session's start, then the minute's wake-ups.
    void start();

private slots:
    void prepareForSleep(bool sleeping);
    void sessionRemoved(const QString &id, const QDBusObjectPath &path);

private:
    bool stillWanted(const StoredSettings &settings) const;
    void tick();
    void scheduleTick();
    void check();
    void notifyItems(const QList<ReminderItem> &items, const ReminderState &state, QDate today);
    void nameListFailure(const QString &failure, ReminderState state);
    void sent(uint id);
    ReminderState readState();
    void keepState(const ReminderState &state);
    void takeAction(uint id, const QString &action, const QString &activationToken);
    void openWindow(const QString &activationToken) const;

    ReminderPlaces m_places;
    QDBusConnection m_sessionBus;
    DesktopNotifications m_notifications;
    QTimer m_tick;
    QDateTime m_lastTick; // the clock at the last wake-up
    QElapsedTimer m_sinceTick; // the time gone by since, as the system counts it (not in suspend)
    bool m_retry = false; // the last notification found no server: again at the next minute
    bool m_sending = false; // a notification is on its way
    bool m_checkAgain = false; // a check was asked for meanwhile
    QHash<uint, QList<ReminderItem>> m_shown; // what each notification of this run named
    ReminderState m_keptState; // as last read or written
    bool m_stateFailureNamed = false;
    bool m_stateReadFailureNamed = false;
};

} // namespace kerbelin
