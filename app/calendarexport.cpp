#include "calendarexport.h"

#include "core/errors.h"
#include "core/filesave.h"
#include "core/listfile.h"

#include <QCryptographicHash>
#include <QDate>
#include <QSet>

#include <libical/ical.h>

#include <cstdlib>
#include <memory>

namespace kerbelin {

namespace {
using Component = std::unique_ptr<icalcomponent, decltype(&icalcomponent_free)>;

icaltimetype dateOf(QDate day)
{
    icaltimetype date = icaltime_null_date();
    date.year = day.year();
    date.month = day.month();
    date.day = day.day();
    return date;
}

// The same person on the same day gets the same UID in every export.
QByteArray uidOf(const QString &name, QDate birthday)
{
    const QByteArray key = (name + u'|' + birthday.toString(QStringLiteral("yyyy-MM-dd"))).toUtf8();
    return "kerbelin-" + QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(20) + "@kerbelin";
}

icalcomponent *birthdayEvent(const QByteArray &uid, const QString &name, QDate birthday, icaltimetype stamp)
{
    icalcomponent *event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
    icalcomponent_add_property(event, icalproperty_new_uid(uid.constData()));
    icalcomponent_add_property(event, icalproperty_new_dtstamp(stamp));
    icalcomponent_add_property(event, icalproperty_new_dtstart(dateOf(birthday)));
    icalcomponent_add_property(event, icalproperty_new_dtend(dateOf(birthday.addDays(1))));
    icalrecurrencetype yearly;
    icalrecurrencetype_clear(&yearly);
    yearly.freq = ICAL_YEARLY_RECURRENCE;
    icalcomponent_add_property(event, icalproperty_new_rrule(yearly));
    icalcomponent_add_property(event, icalproperty_new_summary(("Geburtstag: " + name).toUtf8().constData()));
    icalcomponent_add_property(
        event, icalproperty_new_description(QStringLiteral("Geboren %1").arg(birthday.year()).toUtf8().constData()));
    icalcomponent_add_property(event, icalproperty_new_categories("Geburtstag"));
    icalcomponent_add_property(event, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
    return event;
}
} // namespace

QByteArray CalendarOfList(const QByteArray &listContent, int todayYear, ExportReport &report)
{
    report.skippedLines = BirthdayList(listContent, todayYear).errors();
    Component calendar(icalcomponent_vanew(ICAL_VCALENDAR_COMPONENT, icalproperty_new_version("2.0"),
                                           icalproperty_new_prodid("-//Kerbelin-Team//Kerbelin 3.2//DE"),
                                           icalproperty_new_calscale("GREGORIAN"), nullptr),
                       &icalcomponent_free);
    const icaltimetype stamp = icaltime_current_time_with_zone(icaltimezone_get_utc_timezone());
    const ListText text = ClassifyListBytes(listContent);
    QSet<QByteArray> written;
    ForEachListLine(text.bytes, [&](QByteArrayView line) {
        const ParsedLine parsed = ParseListLine(DecodeListBytes(line, text.encoding), todayYear, todayYear);
        const QDate birthday = QDate::fromString(parsed.entry.entryDateText, QStringLiteral("dd.MM.yyyy"));
        if (parsed.error || !birthday.isValid())
            return; // a heading, an empty line, or a date that does not exist
        const QString name = parsed.entry.displayName.simplified();
        const QByteArray uid = uidOf(name, birthday);
        if (written.contains(uid))
            return; // the same line twice
        written.insert(uid);
        icalcomponent_add_component(calendar.get(), birthdayEvent(uid, name, birthday, stamp));
        ++report.events;
    });
    char *ical = icalcomponent_as_ical_string_r(calendar.get());
    const QByteArray bytes(ical);
    std::free(ical);
    return bytes;
}

ExportReport ExportCalendar(const QString &listPath, const QString &icsPath, int todayYear)
{
    ExportReport report;
    const FileContent content = ReadWholeFile(listPath);
    const QByteArray calendar = CalendarOfList(content.bytes().toByteArray(), todayYear, report);
    if (ReplaceFileContent(icsPath, calendar) != SaveOutcome::Saved)
        throw KerbelinError(QStringLiteral("Datei %1 kann nicht erstellt werden").arg(icsPath));
    return report;
}

} // namespace kerbelin
