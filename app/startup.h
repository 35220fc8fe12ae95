#pragma once

#include "settings.h"

#include "core/conversions.h"
#include "core/scans.h"

#include <QStringList>

namespace kerbelin {

// What the start-up sequence does to the main window.
class StartupWindow : public BirthdayResults, public WindowGeometryAccess {
public:
    // The list editor starts closed, with nothing to save or discard.
    virtual void closeListEditor() = 0;
    virtual void disableSaveAndDiscard() = 0;
    // "Heute ist der dd.mm.yyyy".
    virtual void showTodayCaption(const QString &caption) = 0;
    // The call mode in words.
    virtual void showCallModeCaption(const QString &caption) = 0;
};

struct StartupPlaces {
    SettingsPlace settings;
    QString listFolder; // where the list file is looked up: the working directory
};

struct StartupResult {
    bool exitQuietly = false; // once a day, and the day is already recorded
    QStringList messages;     // for the error display, in the order they arose
    StoredChoices stored;     // what the settings file holds after the start
};

// The start-up sequence, run while the main window is created: settings, control states, the
// once-a-day exit, today's date, the today scan and both searches. A failure ends it at the
// failing step; its message, and the report of skipped list lines, are returned for display.
StartupResult FormCreate(ProgramState &state, StartupWindow &window, const Clock &clock, const StartupPlaces &places);

} // namespace kerbelin
