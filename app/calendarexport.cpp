// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendarexport.h"

#include "core/errors.h"
#include "core/fileaccess.h"
#include "core/filesave.h"
#include "core/index/filecontent.h"
#include "core/listfile.h"
#include "core/listtext.h"
#include "core/samepeople.h"

#include <QCryptographicHash>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <libical/ical.h>

#include <cstdlib>
#include <memory>
#include <sys/stat.h>

namespace kerbelin {

namespace {
using Component = std::unique_ptr<icalcomponent, decltype(&icalcomponent_free)>;

constexpr char ProductId[] = "-//Kerbelin-Team//Kerbelin 3.2//DE";
// What every calendar of Kerbelin's says of its maker, whatever its version.
constexpr char ProductIdStart[] = "PRODID:-//Kerbelin-Team//Kerbelin ";

icaltimetype dateOf(QDate day)
{
    // The null date is marked as a date without a time of day, which makes the event an all-day
    // one in no time zone.
    icaltimetype date = icaltime_null_date();
    date.year = day.year();
    date.month = day.month();
    date.day = day.day();
    return date;
}

// A person keeps their UID in every export, whatever their birth date or their line's place: it
// comes from the name and, for namesakes, which of them it is (the first, the second, ...), so a
// calendar that imports a new export moves the event of a corrected date instead of adding one.
QByteArray uidOf(const QString &name, int namesake)
{
    // The first Anna is hashed as "Anna", the second as "Anna|2". Changing this key or the
    // shortening to 20 hex digits would give everybody a new UID, and calendars would show each
    // event twice after the next import.
    const QByteArray key = (namesake == 1 ? name : name + u'|' + QString::number(namesake)).toUtf8();
    return "kerbelin-" + QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(20) + "@kerbelin";
}

// Yearly; a 29 February in the years without one on the day the settings give it, by a rule that
// calendars read the same way (libical, khal): the last day of February, or the year's 60th day.
icalrecurrencetype yearlyRule(QDate start, LeapDayRule leapDays)
{
    icalrecurrencetype yearly;
    icalrecurrencetype_clear(&yearly);
    yearly.freq = ICAL_YEARLY_RECURRENCE;
    if (start.month() != 2 || start.day() != 29)
        return yearly;
    switch (leapDays) {
    case LeapDayRule::OnFeb28:
        yearly.by_month[0] = 2;
        yearly.by_month_day[0] = -1;
        break;
    case LeapDayRule::OnMar1: yearly.by_year_day[0] = 60; break;
    case LeapDayRule::OnlyOnFeb29: break; // a yearly 29 February comes round in leap years only
    }
    return yearly;
}

// A birthday without a year starts in the latest leap year up to the export's, so that a 29
// February is a day of its first year.
QDate firstDayWithoutYear(int day, int month, int todayYear)
{
    int year = todayYear;
    while (!QDate::isLeapYear(year))
        --year;
    return QDate(year, month, day);
}

struct Birthday {
    QDate start;
    bool hasYear;
};

// The day an entry's event starts on, when its date is a day of the calendar.
std::optional<Birthday> birthdayOf(const BirthdayEntry &entry, int todayYear)
{
    if (!entry.hasYear) {
        const std::optional<DayOfYear> day = CalendarDayOf(entry);
        if (!day)
            return std::nullopt;
        return Birthday{firstDayWithoutYear(day->day, day->month, todayYear), false};
    }
    const QDate birthday = QDate::fromString(entry.entryDateText, QStringLiteral("dd.MM.yyyy"));
    if (!birthday.isValid())
        return std::nullopt;
    return Birthday{birthday, true};
}

icalcomponent *birthdayEvent(const QByteArray &uid, const QString &name, const Birthday &birthday, LeapDayRule leapDays,
                             icaltimetype stamp)
{
    icalcomponent *event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
    icalcomponent_add_property(event, icalproperty_new_uid(uid.constData()));
    icalcomponent_add_property(event, icalproperty_new_dtstamp(stamp));
    icalcomponent_add_property(event, icalproperty_new_dtstart(dateOf(birthday.start)));
    icalcomponent_add_property(event, icalproperty_new_dtend(dateOf(birthday.start.addDays(1))));
    icalcomponent_add_property(event, icalproperty_new_rrule(yearlyRule(birthday.start, leapDays)));
    // An anniversary's entry names itself ("Hochzeitstag Ingrid Schulz"): its event is no birthday.
    const bool anniversary = IsAnniversary(name);
    const QString summary = anniversary ? name : QStringLiteral("Geburtstag: ") + name;
    icalcomponent_add_property(event, icalproperty_new_summary(summary.toUtf8().constData()));
    if (birthday.hasYear) // without a year the start's year is no year of birth or wedding
        icalcomponent_add_property(
            event,
            icalproperty_new_description((anniversary ? QStringLiteral("Geheiratet %1") : QStringLiteral("Geboren %1"))
                                             .arg(birthday.start.year())
                                             .toUtf8()
                                             .constData()));
    icalcomponent_add_property(event, icalproperty_new_categories(anniversary ? "Jahrestag" : "Geburtstag"));
    icalcomponent_add_property(event, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
    return event;
}
} // namespace

QByteArray CalendarOfList(QByteArrayView listContent, int todayYear, LeapDayRule leapDays, ExportReport &report)
{
    Component calendar(icalcomponent_vanew(ICAL_VCALENDAR_COMPONENT, icalproperty_new_version("2.0"),
                                           icalproperty_new_prodid(ProductId), icalproperty_new_calscale("GREGORIAN"), nullptr),
                       &icalcomponent_free);
    const icaltimetype stamp = icaltime_current_time_with_zone(icaltimezone_get_utc_timezone());
    QSet<QString> written; // name and birth date
    QHash<QString, int> namesakes;
    ForEachParsedLine(listContent, todayYear, [&](const ListLine &line) {
        if (line.parsed.error) {
            report.skippedLines.add(line.number, line.text, line.parsed.entry.yearText);
            return;
        }
        const std::optional<Birthday> birthday = birthdayOf(line.parsed.entry, todayYear);
        if (!birthday)
            return; // a heading, an empty line, or a date that does not exist
        const QString name = line.parsed.entry.displayName.simplified();
        const QString person = name + u'|'
            + (birthday->hasYear ? birthday->start.toString(Qt::ISODate) : birthday->start.toString(QStringLiteral("--MM-dd")));
        if (written.contains(person))
            return; // the same line twice
        written.insert(person);
        const QByteArray uid = uidOf(name, ++namesakes[name]);
        icalcomponent_add_component(calendar.get(), birthdayEvent(uid, name, *birthday, leapDays, stamp));
        ++report.events;
        report.anniversaries += IsAnniversary(name);
    });
    char *ical = icalcomponent_as_ical_string_r(calendar.get());
    const QByteArray bytes(ical);
    std::free(ical);
    return bytes;
}

void CheckCalendarTarget(const QString &listPath, const QString &icsPath, bool force)
{
    const QFileInfo target(icsPath);
    const auto sameFile = [](const QString &a, const QString &b) {
        struct stat first {
        }, second{};
        return ::stat(QFile::encodeName(a).constData(), &first) == 0 && ::stat(QFile::encodeName(b).constData(), &second) == 0
            && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    };
    // The list under any spelling, or through a link, is never overwritten by its calendar.
    if (target.fileName().compare(QLatin1String(ListFileName), Qt::CaseInsensitive) == 0 || sameFile(listPath, icsPath))
        throw KerbelinError(QStringLiteral("%1 ist die Geburtstagsliste und wird nicht überschrieben; "
                                           "der Kalender braucht einen eigenen Namen, etwa geburtstage.ics")
                                .arg(FullPath(icsPath)));
    if (!target.exists())
        return;
    if (target.isDir())
        throw NotAFileError(icsPath, S_IFDIR);
    // An earlier export may be replaced, but no other file: its first bytes tell.
    const QByteArray start = ReadableFile(icsPath).readUpTo(4096);
    if (!start.isEmpty() && !QByteArray(start).replace("\xEF\xBB\xBF", "").trimmed().toUpper().startsWith("BEGIN:VCALENDAR"))
        throw KerbelinError(QStringLiteral("%1 ist keine iCalendar-Datei und wird nicht überschrieben").arg(FullPath(icsPath)));
    // Another program's calendar (its events, its alarms) only when asked.
    if (!start.isEmpty() && !force && !start.contains(ProductIdStart))
        throw KerbelinError(QStringLiteral("%1 ist ein Kalender, den nicht Kerbelin geschrieben hat, und wird nicht "
                                           "überschrieben; mit --force ersetzt Kerbelin ihn durch die Geburtstage der "
                                           "Liste")
                                .arg(FullPath(icsPath)));
}

ExportReport ExportCalendar(const QString &listPath, const QString &icsPath, int todayYear, LeapDayRule leapDays, bool force)
{
    CheckCalendarTarget(listPath, icsPath, force);
    ExportReport report;
    const FileContent content = ReadWholeFile(listPath);
    const QByteArray calendar = CalendarOfList(content.bytes(), todayYear, leapDays, report);
    ReplaceFileContent(icsPath, calendar);
    return report;
}

} // namespace kerbelin
