// SPDX-License-Identifier: GPL-3.0-or-later
#include "reminder.h"

#include "autostart.h"
#include "contactsources.h"
#include "listplace.h"

#include "core/errors.h"
#include "core/index/filecontent.h"
#include "core/listfile.h"
#include "core/samepeople.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdlib>

namespace kerbelin {

namespace {
const QString Login = QStringLiteral("org.freedesktop.login1");
const QString LoginPath = QStringLiteral("/org/freedesktop/login1");
const QString LoginManager = QStringLiteral("org.freedesktop.login1.Manager");
constexpr qint64 MinuteMs = 60 * 1000;
// A wake-up later or earlier than the system's own count by more than this: the clock was set.
constexpr qint64 ClockJumpMs = 30 * 1000;
// What each notification's actions are remembered for: the last ones of this run.
constexpr qsizetype NotificationsRemembered = 16;

// The time of day on `day` lies after `from` and not after `to`.
bool comesBetween(const QDateTime &from, const QDateTime &to, QTime timeOfDay)
{
    for (const QDate day : {from.date(), to.date()}) {
        const QDateTime moment(day, timeOfDay);
        if (from < moment && moment <= to)
            return true;
    }
    return false;
}

// One reading of the list, on one thread, with the address books' entries beside it as the
// window shows them: the reminder keeps nothing between checks.
BirthdayList readList(const ReminderPlaces &places, const ContactSources &sources, int year)
{
    const QString listPath = FindListFile(ListFolderFor(places.startFolder, places.autostartEntry));
    FileContent content = ReadWholeFile(listPath, Parallelism::OneThread);
    if (sources.isEmpty())
        return BirthdayList(std::move(content), year, Parallelism::OneThread);
    return BirthdayList(ListWithEntriesBeside(content.bytes(), ReadContactSources(sources).lines, year), year,
                        Parallelism::OneThread);
}
} // namespace

Reminder::Reminder(ReminderPlaces places, QDBusConnection sessionBus, QDBusConnection systemBus)
    : m_places(std::move(places)), m_sessionBus(sessionBus), m_notifications(sessionBus)
{
    m_tick.setSingleShot(true);
    m_tick.setTimerType(Qt::VeryCoarseTimer); // a second either way: the system may wake it with others
    connect(&m_tick, &QTimer::timeout, this, &Reminder::tick);
    connect(&m_notifications, &DesktopNotifications::actionInvoked, this, &Reminder::takeAction);
    // Qt D-Bus reaches slots by their signature only. Without a system bus, the minute's wake-up
    // sees a resume all the same, at most a minute later.
    systemBus.connect(Login, LoginPath, LoginManager, QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
    systemBus.connect(Login, LoginPath, LoginManager, QStringLiteral("SessionRemoved"), this,
                      SLOT(sessionRemoved(QString, QDBusObjectPath)));
}

void Reminder::start()
{
    if (!stillWanted(ReadSettings(m_places.settingsPath))) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
        return;
    }
    m_lastTick = QDateTime::currentDateTime();
    m_sinceTick.start();
    check();
    scheduleTick();
}

// The reminder runs while the session starts it and the user wants its notifications.
bool Reminder::stillWanted(const StoredSettings &settings) const
{
    return m_sessionBus.isConnected() && AutostartEntryStartsSession(m_places.autostartEntry) && settings.choices.notifications;
}

void Reminder::scheduleTick()
{
    const qint64 intoMinute = QDateTime::currentDateTime().time().msecsSinceStartOfDay() % MinuteMs;
    m_tick.start(int(MinuteMs - intoMinute + 500)); // just after the full minute, when a time of day comes
}

void Reminder::tick()
{
    const StoredSettings settings = ReadSettings(m_places.settingsPath); // read once a tick
    if (!stillWanted(settings)) {
        QCoreApplication::quit();
        return;
    }
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 counted = m_sinceTick.restart();
    const bool clockJumped = std::abs(m_lastTick.msecsTo(now) - counted) > ClockJumpMs;
    const bool timeOfDay = comesBetween(m_lastTick, now, settings.choices.reminderTime);
    m_lastTick = now;
    if (clockJumped || timeOfDay || m_retry)
        check();
    scheduleTick();
}

void Reminder::prepareForSleep(bool sleeping)
{
    if (sleeping)
        return;
    m_lastTick = QDateTime::currentDateTime();
    m_sinceTick.restart();
    check();
    scheduleTick();
}

void Reminder::sessionRemoved(const QString &id, const QDBusObjectPath &)
{
    if (!id.isEmpty() && id == qEnvironmentVariable("XDG_SESSION_ID"))
        QCoreApplication::quit();
}

// Reads the settings, the state and the list anew; sends one notification of what is due.
void Reminder::check()
{
    if (m_sending) {
        m_checkAgain = true;
        return;
    }
    const StoredSettings settings = ReadSettings(m_places.settingsPath);
    const StoredChoices &choices = settings.choices;
    if (!choices.notifications)
        return;
    const QDateTime now = QDateTime::currentDateTime();
    ReminderState state = readState();
    try {
        const BirthdayList list = readList(m_places, settings.sources, now.date().year());
        state.listFailure.clear();
        const QList<ReminderItem> items = PlanReminder(list, state, now, choices);
        if (items.isEmpty())
            keepState(StateAfterNotifying(state, {}, now.date()));
        else
            notifyItems(items, state, now.date());
    } catch (const KerbelinError &error) {
        nameListFailure(error.message(), state);
    }
}

void Reminder::notifyItems(const QList<ReminderItem> &items, const ReminderState &state, QDate today)
{
    m_sending = true;
    m_notifications.send(ReminderText(items, today), true, [this, items, state, today](uint id) {
        if (id != 0) {
            keepState(StateAfterNotifying(state, items, today));
            m_shown.insert(id, items);
            if (m_shown.size() > NotificationsRemembered)
                m_shown.erase(m_shown.begin());
        }
        sent(id);
    });
}

// A list that cannot be read is named once, not at every check, until it reads again.
void Reminder::nameListFailure(const QString &failure, ReminderState state)
{
    if (state.listFailure == failure)
        return;
    m_sending = true;
    const NotificationText text{QStringLiteral("Die Geburtstagsliste kann nicht gelesen werden"), failure};
    m_notifications.send(text, false, [this, failure, state](uint id) mutable {
        if (id != 0) {
            state.listFailure = failure;
            keepState(state);
        }
        sent(id);
    });
}

void Reminder::sent(uint id)
{
    m_sending = false;
    m_retry = id == 0; // no server, or it refused: the next minute tries again
    if (std::exchange(m_checkAgain, false))
        check();
}

// The kept state, read once per check. One that cannot be read (a pipe, a folder, a file far too
// large) counts as empty, so the reminder goes on reminding; it is named once, and replaced at
// the next write where it can be.
ReminderState Reminder::readState()
{
    try {
        m_keptState = ReadReminderState(m_places.statePath);
    } catch (const KerbelinError &error) {
        m_keptState = {};
        if (!std::exchange(m_stateReadFailureNamed, true))
            m_notifications.send({QStringLiteral("Kerbelin kann nicht lesen, woran es erinnert hat"), error.message()}, false,
                                 [](uint) {});
    }
    return m_keptState;
}

// The state is written only where it changed. A state that cannot be written is named once; the
// same birthdays are then named again at the next check.
void Reminder::keepState(const ReminderState &state)
{
    if (m_keptState == state)
        return;
    try {
        WriteReminderState(m_places.statePath, state);
        m_keptState = state;
    } catch (const KerbelinError &error) {
        if (std::exchange(m_stateFailureNamed, true))
            return;
        m_notifications.send({QStringLiteral("Kerbelin kann sich nicht merken, woran es erinnert hat"), error.message()}, false,
                             [](uint) {});
    }
}

void Reminder::takeAction(uint id, const QString &action, const QString &activationToken)
{
    const auto shown = m_shown.constFind(id);
    if (shown == m_shown.cend())
        return; // another program's notification, or one of an earlier run
    if (action == DesktopNotifications::OpenAction) {
        openWindow(activationToken);
        return;
    }
    keepState(StateAfterSnoozing(readState(), *shown, QDate::currentDate()));
}

// A start as from the menu: it shows the window, once a day or not, or brings the running one
// to the front, with the server's token for the focus.
void Reminder::openWindow(const QString &activationToken) const
{
    QProcess start;
    start.setProgram(m_places.program);
    start.setWorkingDirectory(m_places.startFolder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!activationToken.isEmpty())
        environment.insert(qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ? QStringLiteral("XDG_ACTIVATION_TOKEN")
                                                                        : QStringLiteral("DESKTOP_STARTUP_ID"),
                           activationToken);
    start.setProcessEnvironment(environment);
    start.setStandardInputFile(QProcess::nullDevice());
    start.setStandardOutputFile(QProcess::nullDevice());
    start.setStandardErrorFile(QProcess::nullDevice());
    start.startDetached();
}

} // namespace kerbelin
