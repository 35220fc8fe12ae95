// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings.h"

#include "core/conversions.h"
#include "core/scans.h"

#include <QSize>
#include <QStringList>

#include <functional>
#include <optional>

namespace kerbelin {

// Where a start looks for what it reads.
struct StartupPlaces {
    QString settingsPath; // Kerbelin.ini
    QString startFolder; // the working directory
    QString autostartEntry; // its Path names the list's folder when the start folder holds none
    QString dataFolder; // what ships with the program: the example list, the recordings; with a final "/"
};

// The places of a start of the program as installed, in the current working directory.
StartupPlaces DefaultStartupPlaces();

// The first use: asked with the path where the list belongs, when no list is there. True when
// the user takes the example list.
using FirstUseQuestion = std::function<bool(const QString &listPath)>;

// The spoken keys of today's birthdays, in list order, as the announcement says them.
struct TodaysAnnouncement {
    QStringList keys;
    int count = 0; // one more than the number of keys to announce; 0 without a list
};

// The list's evaluation as the start-up makes it: for the day of the start, under the 29 February
// rule and with the last call that it read. The editor's save evaluates the saved list so again.
class ListEvaluator {
public:
    ListEvaluator() = default;
    ListEvaluator(QDate today, LeapDayRule leapDays, QString lastCallText, QString settingsName, ContactSources sources = {})
        : m_today(today), m_leapDays(leapDays), m_lastCallText(std::move(lastCallText)), m_settingsName(std::move(settingsName)),
          m_sources(std::move(sources))
    {
    }

    QDate today() const { return m_today; }
    LeapDayRule leapDays() const { return m_leapDays; }
    // The same evaluation under another 29 February rule (the settings dialog saved one).
    ListEvaluator withLeapDays(LeapDayRule leapDays) const
    {
        ListEvaluator changed = *this;
        changed.m_leapDays = leapDays;
        return changed;
    }
    // The address books read beside the list.
    const ContactSources &sources() const { return m_sources; }
    // The same evaluation with other address books beside the list.
    ListEvaluator withSources(ContactSources sources) const
    {
        ListEvaluator changed = *this;
        changed.m_sources = std::move(sources);
        return changed;
    }
    // Fills `found` as far as it gets, with the entries of the sources as they are now
    // (EvaluateListAndSources); throws KerbelinError, a last call that is no date named as the
    // settings file's value. What a source could not give goes to `sourceFailures` when given.
    void evaluate(const QString &listPath, ListEvaluation &found, QStringList *sourceFailures = nullptr) const;

private:
    QDate m_today;
    LeapDayRule m_leapDays = LeapDayRule::OnFeb28;
    QString m_lastCallText;
    QString m_settingsName; // the settings file's name, for the message
    ContactSources m_sources;
};

// What the start-up hands to the window, each value once: what it shows, what it plays, where
// the list is, the settings as read, and the way to record the call. A failure ends the start-up
// at its step: the values after it stay as designed (empty).
struct Session {
    bool exitQuietly = false; // once a day, and the day is already recorded: nothing to show
    QString callModeCaption; // the call mode in words; empty when the settings were not applied
    QString todayCaption; // "Heute ist der dd.mm.yyyy"; empty when not reached
    ListEvaluation found; // today's, the upcoming and the missed birthdays
    TodaysAnnouncement announcement;
    QString listPath; // the list file the start read, which the editor opens
    bool exampleListTaken = false; // a first use made it from the example list: the editor opens it
    // An autostart entry of an earlier version was brought up to date: the reminder it now
    // starts is not running yet in this session.
    bool autostartUpdated = false;
    ListEvaluator evaluator; // how the start evaluated the list
    QString autostartEntry; // the user's autostart entry, which the settings dialog writes
    // The settings as the start read them, in effect for this run: the recordings' folder (on a
    // first start the one it wrote), the call mode and the window's stored rectangle.
    StoredSettings settings;
    // What a first start wrote instead, in effect from the next start on.
    std::optional<StoredChoices> firstStartChoices;
    SettingsRecorder recorder; // records the call, and the choices of the dialog
    QStringList messages; // for the error display, in the order they arose
    QStringList sourceFailures; // what the address books beside the list could not give

    bool settingsApplied() const { return !callModeCaption.isEmpty(); } // the editor is closed
    bool announces() const { return !found.today.lines.isEmpty(); }
    // What the settings file holds after the start: what the settings dialog opens with, so
    // that saving unchanged keeps it.
    StoredChoices storedChoices() const { return firstStartChoices.value_or(settings.choices); }
};

// Who started the program: the autostart entry with the session (SessionStartOption), for which
// alone the once-a-day rule holds, or the user (the menu, a terminal), whose start always shows
// the window.
enum class StartKind { Deliberate, WithSession };

// The call mode in words, as the window's "Aufruf-Info" shows it.
QString CallModeCaption(quint8 callMode);

// The start-up sequence. Its construction reads the clock and the settings, once each, and
// decides the once-a-day rule; run() then does the rest on what it read.
class Startup {
public:
    Startup(const Clock &clock, StartupPlaces places, StartKind kind);

    // The session's start, once a day, this day already recorded: the start ends before any
    // window (and without a display), having written nothing. A file without the recordings'
    // folder gets a first start's settings at the next start that shows the window.
    bool endsBeforeWindow() const { return m_dayRecorded; }

    // A first start's settings (sized to `designSize`, the main window's outer size in device
    // pixels), the once-a-day exit, today's date, the list found once (with the first use, when
    // there is none and `askFirstUse` is given), the today scan and both searches. While a list
    // found is evaluated on a thread of its own, `meanwhile` runs on this one (the window's
    // controls are built then, on the second core): once, or not at all where no list is read.
    Session run(const FirstUseQuestion &askFirstUse, DeviceSize designSize, const std::function<void()> &meanwhile = {}) const;

private:
    bool findList(Session &session, const FirstUseQuestion &askFirstUse) const;
    static void evaluateMeanwhile(Session &session, const std::function<void()> &meanwhile);

    void updateAutostartEntry(Session &session) const;

    const Clock &m_clock;
    StartupPlaces m_places;
    StartKind m_kind;
    QDate m_today; // one reading, so that a start at midnight sees one day
    StoredSettings m_settings;
    bool m_dayRecorded; // the once-a-day rule holds: call mode 1, and today is the last call
};

} // namespace kerbelin
