#pragma once

#include "settings.h"

#include "core/conversions.h"
#include "core/scans.h"

#include <QSize>
#include <QStringList>

namespace kerbelin {

// The one record of a run: what the start found and what the announcement plays.
struct ProgramState {
    QString todayText; // today's date text
    QString lastCallText; // the last recorded call; empty before any
    quint8 callMode = 0; // 0: show at every start, 1: only at the first start of a day
    QString speechFolder; // prefix of every recording's file name
    QStringList announceQueue; // spoken keys of today's birthdays, in list order
    int announceCount = 0; // one more than the number of keys to announce; 0 without a list
};

struct StartupPlaces {
    SettingsPlace settings;
    QString listFolder; // where the list file is looked up: the working directory
};

// What the start-up found, for the main window to show. A failure ends the start-up at its
// step: the steps after it leave the window as designed.
struct Session {
    const Clock *clock = nullptr; // the run's clock, for the calls that Quit and the settings record
    StartupPlaces places;
    ProgramState state;
    StoredSettings settings; // as the start read them: the window's stored rectangle among them
    StoredChoices stored; // what the settings file holds after the start
    bool exitQuietly = false; // once a day, and the day is already recorded: nothing to show
    bool settingsApplied = false; // the editor is closed and the call mode shown
    QString callModeCaption; // the call mode in words
    QString todayCaption; // "Heute ist der dd.mm.yyyy"; empty when not reached
    ListEvaluation found; // today's, the upcoming and the missed birthdays
    QStringList messages; // for the error display, in the order they arose

    bool announces() const { return !found.today.lines.isEmpty(); }
};

// The start-up sequence on the settings as read: a first start's settings, the once-a-day exit,
// today's date, the today scan and both searches. `designSize` is the main window's outer size
// as designed, in device pixels, which a first start stores.
Session StartSession(const StoredSettings &settings, const Clock &clock, const StartupPlaces &places, QSize designSize);

} // namespace kerbelin
