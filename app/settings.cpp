// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings.h"

#include "inifile.h"

#include "core/datetext.h"
#include "core/writelock.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <memory>

namespace kerbelin {

namespace {
// Reads and writes the program's ini settings file, turning its texts into checked values and
// back. ReadSettings goes through the file once without taking the lock; its small readers turn
// missing or unusable text into a default or an empty value. The four writers share one sequence:
// lockSettings, then a fresh IniFile, then their own keys, then commit(). Three of them record the
// call through writeCall. The reminder's readers also serve writing, where they tell which keys
// have changed.
const QString DateSection = QStringLiteral("Aufrufdatum");
const QString DateKey = QStringLiteral("Datum");
// Each of these four is both section and key, as in "[Top] Top", so readNumber needs only one
// name.
const QString Top = QStringLiteral("Top");
const QString Left = QStringLiteral("Left");
const QString Width = QStringLiteral("Width");
const QString Height = QStringLiteral("Height");
const QString SpeechSection = QStringLiteral("Sprachausgabe-Pfad");
const QString SpeechKey = QStringLiteral("Path");
const QString CallModeKey = QStringLiteral("Aufruf");
const QString LeapDayKey = QStringLiteral("Schaltjahr");
const QString NotificationKey = QStringLiteral("Benachrichtigung");
const QString ReminderTimeKey = QStringLiteral("Uhrzeit");
const QString LeadSection = QStringLiteral("Vorlauf");
const QString LeadKey = QStringLiteral("Tage");
const QString TimeFormat = QStringLiteral("hh:mm");
const QString BooksSection = QStringLiteral("Adressbuecher");
const QString BooksKey = QStringLiteral("Evolution");
const QString CardFoldersSection = QStringLiteral("vCard-Ordner");
const QString CardFoldersKey = QStringLiteral("Ordner");
const QChar SourceSeparator = u'|';
const QString RatioSection = QStringLiteral("Skalierung");
const QString RatioKey = QStringLiteral("Prozent");
const QString DpiKey = QStringLiteral("DPI");
// Resolutions a screen can have: anything else in the file reads as none stored.
constexpr int SmallestDpi = 24;
constexpr int LargestDpi = 2400;
// Ratios Qt can report, in hundredths: anything else in the file reads as 1.
constexpr int SmallestRatioPercent = 25;
constexpr int LargestRatioPercent = 1000;

// Tells a missing key from an empty one by passing a fallback that the file cannot contain. It
// looks in RatioSection only.
bool holds(const IniFile &ini, const QString &key)
{
    const QString missing = QStringLiteral("\n"); // no value can hold a line break
    return ini.readText(RatioSection, key, missing) != missing;
}

int readDpi(const IniFile &ini)
{
    const std::optional<qint32> dpi = ParseInteger(ini.readText(RatioSection, DpiKey, QString()));
    // 144 reads as 144; 10 and 9600 lie outside 24 to 2400 and read as 0, from which
    // StoredRect::storedDpi() falls back to 96 times the ratio.
    return dpi && *dpi >= SmallestDpi && *dpi <= LargestDpi ? *dpi : 0;
}

double readRatio(const IniFile &ini)
{
    const std::optional<qint32> percent = ParseInteger(ini.readText(RatioSection, RatioKey, QString()));
    if (!percent || *percent < SmallestRatioPercent || *percent > LargestRatioPercent)
        return 1.0;
    // Stored as a whole percentage: 125 reads as 1.25, while 20 has already gone back as 1.0
    // above.
    return *percent / 100.0;
}

// Changes the keys in memory only; the caller holds the lock and commits.
void writeCall(IniFile &ini, const RecordedRect &windowRect, const Clock &clock)
{
    ini.writeText(DateSection, DateKey, DateTextOf(clock.today()));
    if (windowRect.withPosition) {
        ini.writeInteger(Top, Top, windowRect.rect.top());
        ini.writeInteger(Left, Left, windowRect.rect.left());
    }
    ini.writeInteger(Width, Width, windowRect.rect.width());
    ini.writeInteger(Height, Height, windowRect.rect.height());
    const int percent = qRound(windowRect.ratio * 100);
    // A ratio of 1 is normally left out, but a key already there must be overwritten: a file
    // holding 200 would otherwise keep ratio 2 beside a size measured at 1.
    if (percent != 100 || holds(ini, RatioKey))
        ini.writeInteger(RatioSection, RatioKey, percent);
    // Left out when it follows from the ratio: at 1.5, 144 equals 96 * 1.5 and adds no key, while
    // 120 at ratio 1 is written. A resolution of 0 means none is known and writes nothing.
    if (windowRect.dpi > 0 && (windowRect.dpi != qRound(96 * windowRect.ratio) || holds(ini, DpiKey)))
        ini.writeInteger(RatioSection, DpiKey, windowRect.dpi);
}

// The settings file's write lock, its folder made first. A file that cannot be opened for
// writing is reported as a write of it would be.
std::unique_ptr<WriteLock> lockSettings(const QString &iniPath)
{
    const QString path = FullPath(iniPath);
    try {
        QDir().mkpath(QFileInfo(path).absolutePath());
        return std::make_unique<WriteLock>(path);
    } catch (const FileWriteError &) {
        throw KerbelinError(QStringLiteral("In %1 kann nicht geschrieben werden").arg(path));
    }
}

QTime readReminderTime(const IniFile &ini)
{
    // Reading takes the hour with one digit or two, so "9:05" is accepted, though TimeFormat
    // writes it as "09:05". Text such as "25:00" gives an invalid time and so the default.
    const QTime time =
        QTime::fromString(ini.readText(ReminderTimeKey, ReminderTimeKey, QString()).trimmed(), QStringLiteral("H:mm"));
    return time.isValid() ? time : DefaultReminderTime;
}

// A number out of range, however large, is held to 0 to 30; what is no number reads as the default.
int readLeadDays(const IniFile &ini)
{
    const QString text = ini.readText(LeadSection, LeadKey, QString()).trimmed();
    if (const std::optional<qint32> days = ParseInteger(text))
        return std::clamp(*days, 0, LongestLeadDays);
    static const QRegularExpression tooLarge(QStringLiteral("^[+-]?[0-9]+$")); // beyond 32 bits
    // Only the sign matters here: "99999999999" gives 30, "-99999999999" gives 0, and "abc" falls
    // through to the default of 3.
    if (tooLarge.match(text).hasMatch())
        return text.startsWith(u'-') ? 0 : LongestLeadDays;
    return DefaultLeadDays;
}

// Fills the three reminder members and leaves the others as they are. ReadSettings and
// writeReminderChoices share it, so both see the same defaults and limits.
void readReminderChoices(const IniFile &ini, StoredChoices &choices)
{
    choices.notifications = ini.readInteger(NotificationKey, NotificationKey, 1) != 0;
    choices.reminderTime = readReminderTime(ini);
    choices.leadDays = readLeadDays(ini);
}

// Each where it is not what the file reads as already: a file whose user never touched them keeps
// the keys it had.
void writeReminderChoices(IniFile &ini, const StoredChoices &chosen)
{
    // The comparison is with values as read, not with the raw text: a stored lead time of 45 reads
    // as 30, so choosing 30 leaves the 45 in the file.
    StoredChoices stored;
    readReminderChoices(ini, stored);
    if (chosen.notifications != stored.notifications)
        ini.writeInteger(NotificationKey, NotificationKey, chosen.notifications ? 1 : 0);
    if (chosen.reminderTime != stored.reminderTime)
        ini.writeText(ReminderTimeKey, ReminderTimeKey, chosen.reminderTime.toString(TimeFormat));
    if (chosen.leadDays != stored.leadDays)
        ini.writeInteger(LeadSection, LeadKey, std::clamp(chosen.leadDays, 0, LongestLeadDays));
}

std::optional<qint32> readNumber(const IniFile &ini, const QString &key)
{
    return ParseInteger(ini.readText(key, key, QString()));
}
} // namespace

QString DefaultSettingsPath()
{
    // The generic location has no subfolder for the application; on Linux it is usually ~/.config.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Kerbelin.ini");
}

bool EndsOnceADay(quint8 callMode, const QString &lastCallText, QDate today)
{
    // The stored date is compared as text and not parsed, so today's has to come from DateTextOf,
    // as it does in writeCall. Only mode 1 counts; 2 does not end the start.
    return callMode == 1 && TextsEqual(DateTextOf(today), lastCallText);
}

bool StoredSettings::isFirstStart() const
{
    // Holds until another folder text is stored. An empty folder text is not the mark and does not
    // count as a first start.
    return choices.speechFolder == FirstStartMark;
}

StoredSettings ReadSettings(const QString &iniPath)
{
    const IniFile ini(iniPath);
    StoredSettings settings;
    settings.lastCallText = FirstCharacters(ini.readText(DateSection, DateKey, QString()), DateTextCapacity).toString();
    // The values are matched by position, so their order must follow the members of StoredRect.
    settings.windowRect = {readNumber(ini, Top),    readNumber(ini, Left), readNumber(ini, Width),
                           readNumber(ini, Height), readRatio(ini),        readDpi(ini)};
    settings.choices = {ini.readText(SpeechSection, SpeechKey, FirstStartMark), ini.readInteger(CallModeKey, CallModeKey, 0),
                        ini.readInteger(LeapDayKey, LeapDayKey, int(LeapDayRule::OnFeb28))};
    // Has to follow the assignment above, which sets the reminder members back to their defaults.
    readReminderChoices(ini, settings.choices);
    const auto items = [&](const QString &section, const QString &key) {
        QStringList list = ini.readText(section, key, QString()).split(SourceSeparator, Qt::SkipEmptyParts);
        for (QString &item : list)
            item = item.trimmed();
        // The split drops only parts that are empty before trimming. "a | | b" still yields a
        // blank one, which trimming empties and this removes, leaving "a" and "b".
        list.removeAll(QString());
        return list;
    };
    settings.sources = {items(BooksSection, BooksKey), items(CardFoldersSection, CardFoldersKey)};
    return settings;
}

StoredChoices WriteFirstStartSettings(const QString &iniPath, const Clock &clock, DeviceSize designSize,
                                      const QString &speechFolder)
{
    // Taken before the file is read and, being declared first, released after ini is gone. Reading
    // earlier could put old values over what another process wrote in between.
    const auto lock = lockSettings(iniPath);
    IniFile ini(iniPath);
    // The window's design size: a smaller one would hide Quit behind scroll bars at the next start.
    writeCall(ini, RecordedRect(QRect(QPoint(0, 0), designSize.size), true, designSize.ratio, designSize.dpi), clock);
    ini.writeText(SpeechSection, SpeechKey, speechFolder);
    ini.writeInteger(CallModeKey, CallModeKey, 0);
    ini.commit();
    // The reminder members keep their initial values, which is also how a file without those keys
    // reads.
    return {speechFolder, 0, int(LeapDayRule::OnFeb28)};
}

void SaveContactSources(const QString &iniPath, const ContactSources &sources)
{
    const auto lock = lockSettings(iniPath);
    IniFile ini(iniPath);
    // An empty list is stored as empty text, which ReadSettings splits back into an empty list.
    ini.writeText(BooksSection, BooksKey, sources.books.join(SourceSeparator));
    ini.writeText(CardFoldersSection, CardFoldersKey, sources.folders.join(SourceSeparator));
    ini.commit();
}

// Quit and the settings dialog write their own keys over the file as it is at that moment, under
// the file's write lock: what another Kerbelin wrote meanwhile stays.
void RecordCall(const RecordedRect &windowRect, const Clock &clock, const QString &iniPath)
{
    const auto lock = lockSettings(iniPath);
    IniFile ini(iniPath);
    writeCall(ini, windowRect, clock);
    ini.commit();
}

void SaveSettings(const RecordedRect &windowRect, const Clock &clock, const QString &iniPath, const StoredChoices &chosen)
{
    const auto lock = lockSettings(iniPath);
    IniFile ini(iniPath);
    writeCall(ini, windowRect, clock);
    ini.writeText(SpeechSection, SpeechKey, chosen.speechFolder);
    ini.writeInteger(CallModeKey, CallModeKey, chosen.callMode);
    // Written even when unchanged, unlike the reminder's keys below, so a save always leaves this
    // key in the file.
    ini.writeInteger(LeapDayKey, LeapDayKey, chosen.leapDays);
    writeReminderChoices(ini, chosen);
    ini.commit();
}

} // namespace kerbelin
