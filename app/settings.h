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

// The settings a start reads before any window exists.
struct CallSettings {
    QString lastCallText;
    quint8 callMode = 0;
    bool firstStart = true; // no speech folder stored yet
};
CallSettings ReadCallSettings(const QString &iniPath);

// The folder and call mode the settings file holds.
struct StoredChoices {
    QString speechFolder;
    int callMode = 0;
};

// Reads the seven settings, applies the geometry to the window at once, fills LastCallText,
// SpeechFolder and CallMode; on a first start writes the first-start values. Returns the folder
// and call mode the file then holds.
StoredChoices LoadSettings(ProgramState &state, WindowGeometryAccess &window, const Clock &clock, const SettingsPlace &place);

// Records today as the last call, with the window's position and size.
void RecordCall(ProgramState &state, const WindowGeometryAccess &window, const Clock &clock, const SettingsPlace &place);

// Records the call as RecordCall does, and the folder text and call-mode index as given.
void SaveSettings(ProgramState &state, const WindowGeometryAccess &window, const Clock &clock, const SettingsPlace &place,
                  const QString &speechFolder, int callModeIndex);

} // namespace kerbelin
