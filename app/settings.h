#pragma once

#include "core/conversions.h"

#include <QDate>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

namespace kerbelin {

// Where the settings live and what a first start writes.
struct SettingsPlace {
    QString iniPath; // the settings file
    QString firstStartSpeechFolder; // the installed recordings, with a final "/"
};

// "Kerbelin.ini" in the user's configuration folder, the same for every working directory.
QString DefaultSettingsPath();

// The once-a-day rule: in call mode 1 a start on the day of the last call ends at once.
bool EndsOnceADay(quint8 callMode, const QString &lastCallText, QDate today);

// The folder and call mode the settings file holds (the call mode as stored, all its bits), as
// the settings dialog shows and saves them.
struct StoredChoices {
    QString speechFolder;
    int callMode = 0;
    bool operator==(const StoredChoices &) const = default;
};

// What a start reads from the settings file, once.
struct StoredSettings {
    QString lastCallText; // the last recorded call; empty before any
    // The window's outer rectangle in device pixels, each value when the file holds a number.
    std::optional<qint32> top, left, width, height;
    StoredChoices choices; // the folder is FirstStartMark when the file never had one

    bool isFirstStart() const;
    quint8 callMode() const { return quint8(choices.callMode); } // the low 8 bits decide
};

// What the folder reads as when it was never written: the mark of a first start.
inline const QString FirstStartMark = QStringLiteral("Path");

// Reads the settings file; a missing or unreadable one reads as a first start's.
StoredSettings ReadSettings(const QString &iniPath);

// True when a start would end once a day without writing anything: the rule holds and this is
// not a first start.
bool DayAlreadyRecorded(const StoredSettings &settings, QDate today);

// A first start writes the defaults: today as the last call, the window at the top left corner
// with its design size (device pixels), the installed recordings, a call at every start. They
// take effect at the next start. Returns the choices written.
StoredChoices WriteFirstStartSettings(const SettingsPlace &place, const Clock &clock, QSize designSize);

// Records today as the last call, with the window's outer rectangle in device pixels.
void RecordCall(const QRect &windowRect, const Clock &clock, const SettingsPlace &place);

// Records the call as RecordCall does, and the folder text and call mode as chosen.
void SaveSettings(const QRect &windowRect, const Clock &clock, const SettingsPlace &place, const StoredChoices &chosen);

} // namespace kerbelin
