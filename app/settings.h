#pragma once

#include "core/conversions.h"
#include "core/scans.h"

#include <QString>

namespace kerbelin {

// The main window's outer position and size, as the settings store them.
class WindowGeometryAccess {
public:
    virtual ~WindowGeometryAccess() = default;
    virtual int windowTop() const = 0;
    virtual int windowLeft() const = 0;
    virtual int windowWidth() const = 0;
    virtual int windowHeight() const = 0;
    virtual void setWindowTop(int top) = 0;
    virtual void setWindowLeft(int left) = 0;
    virtual void setWindowWidth(int width) = 0;
    virtual void setWindowHeight(int height) = 0;
};

// Where the settings live and what a first start writes.
struct SettingsPlace {
    QString iniPath;                   // the settings file
    QString firstStartSpeechFolder;    // the installed recordings, with a final "/"
};

// "Kerbelin.ini" in the user's configuration folder, the same for every working directory.
QString DefaultSettingsPath();

// The once-a-day rule: in call mode 1 a start on the day of the last call ends at once.
bool EndsOnceADay(quint8 callMode, const QString &lastCallText, QDate today);

// True when a start would end once a day without writing anything: the rule holds and this is
// not a first start. Reads the settings file only, so the program can end before it builds any
// window.
bool DayAlreadyRecorded(const QString &iniPath, QDate today);

// The folder and call mode the settings file holds (the call mode as stored, all its bits), as
// the settings dialog shows and saves them.
struct StoredChoices {
    QString speechFolder;
    int callMode = 0;
    bool operator==(const StoredChoices &) const = default;
};

// Reads the seven settings, applies the geometry to the window at once, fills LastCallText,
// SpeechFolder and CallMode; on a first start writes the first-start values. Returns the folder
// and call mode the file then holds.
StoredChoices LoadSettings(ProgramState &state, WindowGeometryAccess &window, const Clock &clock, const SettingsPlace &place);

// Records today as the last call, with the window's position and size.
void RecordCall(const WindowGeometryAccess &window, const Clock &clock, const SettingsPlace &place);

// Records the call as RecordCall does, and the folder text and call mode as chosen.
void SaveSettings(const WindowGeometryAccess &window, const Clock &clock, const SettingsPlace &place,
                  const StoredChoices &chosen);

} // namespace kerbelin
