// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/birthdaylist.h"
#include "core/conversions.h"

#include <QDate>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

namespace kerbelin {

// "Kerbelin.ini" in the user's configuration folder, the same for every working directory.
QString DefaultSettingsPath();

// The once-a-day rule: in call mode 1 a start on the day of the last call ends at once.
bool EndsOnceADay(quint8 callMode, const QString &lastCallText, QDate today);

// The reminder's defaults: notifications on, at 09:00, of the birthdays of the next three days.
inline const QTime DefaultReminderTime{9, 0};
inline constexpr int DefaultLeadDays = 3;
inline constexpr int LongestLeadDays = 30;

// The folder, call mode and 29 February rule the settings file holds (the call mode as stored,
// all its bits; the rule as stored, LeapDayRuleOf reading it), as the settings dialog shows and
// saves them.
struct StoredChoices {
    QString speechFolder;
    int callMode = 0;
    int leapDays = 0; // "[Schaltjahr] Schaltjahr"; a missing key reads as 0, "am 28.02."
    // The reminder: "[Benachrichtigung] Benachrichtigung" (0 off, else on), "[Uhrzeit] Uhrzeit"
    // (hh:mm) and "[Vorlauf] Tage" (days ahead, 0 to 30); a missing or unreadable value reads as
    // the default, a lead time out of range as the nearest in range.
    bool notifications = true;
    QTime reminderTime = DefaultReminderTime;
    int leadDays = DefaultLeadDays;
    bool operator==(const StoredChoices &) const = default;
};

// The window's outer rectangle in device pixels, each value when the settings file holds a number.
struct StoredRect {
    std::optional<qint32> top, left, width, height;
    // The device pixel ratio the size was stored at: "[Skalierung] Prozent", a hundredth each.
    // A file without it was written at 1, which the X11 desktops of old had everywhere.
    double ratio = 1.0;
    // The resolution it was stored at, in device pixels per inch: "[Skalierung] DPI" (Xft.dpi
    // 144 at ratio 1 is 144; Xft.dpi 192, ratio 2, is 192). A file without it was written at 96
    // for each unit of the ratio.
    int dpi = 0; // 0: none stored
    double storedDpi() const { return dpi > 0 ? dpi : 96 * ratio; }
};

// A window size in device pixels, and the device pixel ratio and resolution (device pixels per
// inch, 0 for 96 a unit of the ratio) of the screen it was measured on.
struct DeviceSize {
    QSize size;
    double ratio = 1.0;
    int dpi = 0;
};

// The address books read beside the list, never written: "[Adressbuecher] Evolution", the
// Evolution Data Server books by display name, and "[vCard-Ordner] Ordner", folders of .vcf files;
// each a list whose items "|" separates.
struct ContactSources {
    QStringList books;
    QStringList folders;
    bool isEmpty() const { return books.isEmpty() && folders.isEmpty(); }
    bool operator==(const ContactSources &) const = default;
};

// What a start reads from the settings file, once.
struct StoredSettings {
    QString lastCallText; // the last recorded call; empty before any
    StoredRect windowRect;
    StoredChoices choices; // the folder is FirstStartMark when the file never had one
    ContactSources sources;

    bool isFirstStart() const;
    quint8 callMode() const { return quint8(choices.callMode); } // the low 8 bits decide
    LeapDayRule leapDays() const { return LeapDayRuleOf(choices.leapDays); }
};

// What the folder reads as when it was never written: the mark of a first start.
inline const QString FirstStartMark = QStringLiteral("Path");

// Reads the settings file; a missing or unreadable one reads as a first start's.
StoredSettings ReadSettings(const QString &iniPath);

// A first start writes the defaults: today as the last call, the window at the top left corner
// with its design size (device pixels), `speechFolder` (the installed recordings), a call at
// every start. They take effect at the next start. Returns the choices written.
StoredChoices WriteFirstStartSettings(const QString &iniPath, const Clock &clock, DeviceSize designSize,
                                      const QString &speechFolder);

// The window's outer rectangle as a call records it, in device pixels, and the device pixel ratio
// and resolution it was measured at (each written where it is not the default, 1 and 96 a unit of
// the ratio, or where the file already holds one, so that a file of a desktop without scaling
// keeps its seven keys). Where the program is never told where its window is (Wayland: the
// compositor places it), only the size is recorded, and the stored position stays as it was.
struct RecordedRect {
    RecordedRect(const QRect &outer, bool positionKnown = true, double deviceRatio = 1.0, int deviceDpi = 0)
        : rect(outer), withPosition(positionKnown), ratio(deviceRatio), dpi(deviceDpi)
    {
    }
    QRect rect;
    bool withPosition;
    double ratio;
    int dpi; // 0: 96 a unit of the ratio
};

// Records today as the last call, with the window's outer rectangle.
void RecordCall(const RecordedRect &windowRect, const Clock &clock, const QString &iniPath);

// Records the call as RecordCall does, and the folder text, call mode and 29 February rule as chosen.
void SaveSettings(const RecordedRect &windowRect, const Clock &clock, const QString &iniPath, const StoredChoices &chosen);

// Writes the sources (their two keys alone), under the file's write lock.
void SaveContactSources(const QString &iniPath, const ContactSources &sources);

// The run's way to record its call: the settings file and the run's clock.
class SettingsRecorder {
public:
    SettingsRecorder() = default;
    SettingsRecorder(QString iniPath, const Clock &clock) : m_iniPath(std::move(iniPath)), m_clock(&clock) {}

    void recordCall(const RecordedRect &windowRect) const { RecordCall(windowRect, *m_clock, m_iniPath); }
    void save(const RecordedRect &windowRect, const StoredChoices &chosen) const
    {
        SaveSettings(windowRect, *m_clock, m_iniPath, chosen);
    }
    const QString &iniPath() const { return m_iniPath; }

private:
    QString m_iniPath;
    const Clock *m_clock = nullptr;
};

} // namespace kerbelin
