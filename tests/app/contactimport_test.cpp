// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/addressbook.h"
#include "app/calendarexport.h"
#include "app/commandline.h"
#include "app/contactimport.h"

#include "support/test_support.h"

#include <QDir>
#include <QTemporaryDir>

#include <libical/ical.h>

#include <memory>

#include <sys/stat.h>

using namespace kerbelin;
using kerbelin::test::readFile;
using kerbelin::test::thrownMessage;
using kerbelin::test::writeFile;

namespace {

// The path is joined from string literals at compile time, so KERBELIN_FIXTURES has to be a quoted
// literal without a trailing slash. The name is read as Latin-1, which suits plain ASCII file
// names.
QString fixture(const char *name)
{
    return QStringLiteral(KERBELIN_FIXTURES "/addressbook/") + QLatin1String(name);
}

// GoogleTest builds a new object of this class for each test, so a test starts with an empty
// folder of its own, which is deleted with the object. No test can see a list another one left
// behind.
class ContactImportTest : public testing::Test {
protected:
    QTemporaryDir dir;
    // Built from dir, so it must be declared after it. This is a path only: the file does not
    // exist until a test writes it or an import creates it.
    QString list = dir.filePath("KERBELIN.TXT");
};

TEST_F(ContactImportTest, CreatesTheListAsUtf8WithLf)
{
    // The year is a fixed argument here and in the other calls, so the expected texts don't move
    // with the date the tests run on.
    const ImportReport report = ImportContacts(dir.path(), {fixture("iphone.vcf"), fixture("evolution-4.0.vcf")}, 2026);
    // Comparing the raw bytes of the whole file checks the order of the lines, the UTF-8 umlauts
    // and the bare LF ends at once.
    EXPECT_EQ(readFile(list), "Hans Otto Meier,12.03.1950\nSören Groß,19.11.1969\nGrete Müller,01.02.1962\nAnna Weiß,15.06.\n");
    EXPECT_EQ(report.added.size(), 4);
    EXPECT_EQ(report.alreadyListed, 0);
    EXPECT_EQ(report.withoutBirthday, 2); // the firm and the circa date
    // Counted among the four added, not beside them: it is Anna Weiß, whose line ends after the
    // month.
    EXPECT_EQ(report.withoutYear, 1);
    // The circa date shows up twice in the text: in the count of those without a birthday, and in
    // a line of its own that quotes what the card said, so that the user can add it by hand.
    EXPECT_EQ(DescribeImport(report),
              QStringLiteral("Import in %1:\n  4 hinzugefügt\n  0 schon in der Liste\n"
                             "  2 ohne Geburtstag\n  davon 1 ohne Geburtsjahr, als „Name,TT.MM.“ "
                             "(ohne Alter)\n  Opa Karl: Geburtstag „circa 1934“ ist kein Datum, nicht übernommen\n")
                  .arg(list));
}

// Birthdays without a year as address books write them: vCard 4.0's "--MMDD", Apple's and
// Nextcloud's placeholder year named by X-APPLE-OMIT-YEAR (a real year stays one), Google's
// "--MM-DD". They become "Name,dd.mm.", and a second import adds none of them again.
TEST_F(ContactImportTest, BirthdaysWithoutAYearAreAddedWithoutOne)
{
    const ImportReport report = ImportContacts(dir.path(), {fixture("apple-ohne-jahr.vcf"), fixture("google.csv")}, 2026);
    EXPECT_EQ(readFile(list),
              "Klaus Müller Bäckerei,21.12.\nIda Schalt,29.02.\nTom Ohne,21.12.\nPaul Echt,21.12.1948\n"
              "Anna Berg,20.03.1980\nMeier Otto,10.03.\n");
    // Klaus, Ida, Tom and Meier Otto. Paul Echt keeps 1948 although he shares the 21.12. with two
    // of them, and Anna Berg has her own year, which makes the six lines.
    EXPECT_EQ(report.withoutYear, 4);
    const QByteArray once = readFile(list);
    // The files come in the opposite order this time, so recognising a person can't depend on
    // where their line stands in the list.
    const ImportReport again = ImportContacts(dir.path(), {fixture("google.csv"), fixture("apple-ohne-jahr.vcf")}, 2026);
    EXPECT_TRUE(again.added.isEmpty());
    EXPECT_EQ(again.alreadyListed, 6);
    EXPECT_EQ(readFile(list), once);
}

TEST_F(ContactImportTest, TheSameFileTwiceChangesNothing)
{
    ImportContacts(dir.path(), {fixture("google.csv"), fixture("outlook.csv")}, 2026);
    const QByteArray once = readFile(list);
    // Again in reverse order: were anything appended or sorted anew, the bytes would differ from
    // the first result.
    const ImportReport again = ImportContacts(dir.path(), {fixture("outlook.csv"), fixture("google.csv")}, 2026);
    EXPECT_EQ(readFile(list), once);
    EXPECT_TRUE(again.added.isEmpty());
    EXPECT_EQ(again.alreadyListed, 3); // Otto's birthday without a year too
}

TEST_F(ContactImportTest, KeepsTheListsEncodingByteOrderMarkAndLineEnds)
{
    // Windows-1252 with CR LF and no final line end; a person already there under the same day.
    writeFile(dir.filePath("kerbelin.txt"), "J\xfcrgen K\xe4the,24.12.1988\r\nAnna,1.1.1990");
    ImportContacts(dir.path(), {fixture("outlook-deutsch.csv")}, 2026);
    // The old lines stay byte for byte, so 1.1.1990 is not padded to 01.01.1990. The missing line
    // end after it is supplied as CR LF before the new line is added, and ß is the single byte DF.
    // The literal is split after \xdf because the following "e" is a hex digit and would be read
    // as part of the escape.
    EXPECT_EQ(readFile(dir.filePath("kerbelin.txt")),
              "J\xfcrgen K\xe4the,24.12.1988\r\nAnna,1.1.1990\r\nStra\xdf"
              "e Test,01.01.2000\r\n");
    // The import must go on with the kerbelin.txt it finds. On a file system that tells upper from
    // lower case, a second list named KERBELIN.TXT would show here.
    EXPECT_FALSE(QFile::exists(list)) << "found under its own spelling";

    // Replaces the list of the first half. Now the encoding is marked by a byte order mark, which
    // must stay at the very start and occur once, with the new lines behind it in UTF-8 and with
    // LF.
    writeFile(dir.filePath("kerbelin.txt"), "\xEF\xBB\xBFOtto,1.1.1950\n");
    ImportContacts(dir.path(), {fixture("thunderbird.csv")}, 2026);
    EXPECT_EQ(readFile(dir.filePath("kerbelin.txt")),
              "\xEF\xBB\xBFOtto,1.1.1950\nJürgen Schröder,24.12.1988\nPaul Jahrlos,15.03.\n");
}

TEST_F(ContactImportTest, ACommaInANameBecomesABlank)
{
    const ImportReport report = ImportContacts(dir.path(), {fixture("google.csv")}, 2026);
    // The comma divides the name from the date in a list line, so a name can't bring one along.
    // The name with the comma ends up as "Meier Otto", its two parts in the order they had.
    EXPECT_EQ(readFile(list), "Anna Berg,20.03.1980\nMeier Otto,10.03.\n");
    EXPECT_EQ(report.withoutYear, 1);
}

TEST_F(ContactImportTest, AFileThatFailsWritesNothing)
{
    writeFile(list, "Otto,1.1.1950\n");
    // The readable file stands first on purpose. An import that wrote file by file would already
    // have added the iPhone contacts when it reached the unknown CSV; the list can stay unchanged
    // only if the sources are read before anything is written.
    EXPECT_EQ(thrownMessage([&] {
                  ImportContacts(dir.path(), {fixture("iphone.vcf"), fixture("unbekannt.csv")}, 2026);
              }),
              fixture("unbekannt.csv")
                  + " ist weder eine vCard-Datei noch ein bekannter CSV-Export (Thunderbird, Google "
                    "Contacts, Outlook)");
    // The same with a source that doesn't exist, so a failure to open is covered as well as an
    // unknown format.
    EXPECT_EQ(thrownMessage([&] {
                  ImportContacts(dir.path(), {fixture("iphone.vcf"), dir.filePath("fehlt.vcf")}, 2026);
              }),
              "Datei " + dir.filePath("fehlt.vcf") + " kann nicht gelesen werden");
    // Checked once after both failures: neither may have added a line or rewritten the date as
    // 01.01.1950.
    EXPECT_EQ(readFile(list), "Otto,1.1.1950\n");
}

// A phone's twenty contacts (vCard 2.1, 3.0 and 4.0, and Google's CSV) into a list the user
// typed: the people it has under a longer name are named and left out, anniversaries become lines
// of their own, every date that is no day is named with its card, and a second import adds nothing.
TEST_F(ContactImportTest, APhonesAddressBookAddsNoOneTwiceAndKeepsAnniversaries)
{
    // The names carry a word in front, "Mama" and "Schwester", that the phone's cards lack. Equal
    // names alone would not find these two; the day and the rest of the name have to.
    const QByteArray typed = "Mama Ingrid Schulz,14.03.1950\nSchwester Katrin Wagner,02.07.1979\n";
    writeFile(list, typed);
    const QStringList files{fixture("telefon.vcf"), fixture("telefon-google.csv")};
    const ImportReport report = ImportContacts(dir.path(), files, 2026);
    // Fifteen lines in the order of the sources. Peter Schulz is added although the list has a
    // Schulz, because neither his first name nor his day fits hers. A person with both dates gets
    // the birthday first and the anniversary right after it.
    const QByteArray added = "Thomas Becker,05.09.1972\nPeter Schulz,30.11.1948\nHochzeitstag Peter Schulz,10.06.1972\n"
                             "Dr. Jonas Krüger,22.01.1985\nSabine Hoffmann,19.08.\nLukas Schmidt,24.12.2015\n"
                             "Oma Hilde,08.05.1931\nJana Fischer,17.04.1993\nHochzeitstag Jana Fischer,21.07.2018\n"
                             "Hochzeitstag Familie Neumann,12.09.\nFelix Braun,03.10.\nClara Wolf,06.06.1999\n"
                             "Anna Berg,20.03.1980\nHochzeitstag Anna Berg,14.05.2005\nPaul Lange,09.09.1966\n";
    EXPECT_EQ(readFile(list), typed + added);
    // The two without a birth year are Sabine Hoffmann and Felix Braun. The Neumanns' anniversary
    // lacks a year too, but counts among the four anniversaries and not here. An impossible date
    // such as 2001-13-01 is quoted as the card has it, not moved to a neighbouring day.
    EXPECT_EQ(DescribeImport(report),
              QStringLiteral("Import in %1:\n  15 hinzugefügt\n  0 schon in der Liste\n  6 ohne Geburtstag\n"
                             "  davon 2 ohne Geburtsjahr, als „Name,TT.MM.“ (ohne Alter)\n"
                             "  davon 4 Hochzeitstage, als „Hochzeitstag Name,TT.MM.JJJJ“\n"
                             "  Ingrid Schulz (14.03.) ist schon als „Mama Ingrid Schulz“ eingetragen\n"
                             "  Katrin Wagner (02.07.) ist schon als „Schwester Katrin Wagner“ eingetragen\n"
                             "  Max Muster: Geburtstag „1990-02-29“ ist kein Tag des Kalenders, nicht übernommen\n"
                             "  Moritz Klein: Geburtstag „2001-13-01“ ist kein Tag des Kalenders, nicht übernommen\n"
                             "  Eva Roth: Hochzeitstag „1999-02-30“ ist kein Tag des Kalenders, nicht übernommen\n")
                  .arg(list));

    const ImportReport again = ImportContacts(dir.path(), files, 2026);
    EXPECT_TRUE(again.added.isEmpty());
    // The 15 lines of the first run are now exact matches. Ingrid and Katrin are not among them:
    // they are reported as probable matches again, since their own names never entered the list.
    EXPECT_EQ(again.alreadyListed, 15);
    EXPECT_EQ(again.probablyListed, report.probablyListed);
    EXPECT_EQ(readFile(list), typed + added);
}

// The calendar read back with libical: every event, its fields and how it recurs.
struct Event {
    QString uid, summary, description;
    QDate start;
    // True when the start is a date without a time of day and the event has a rule with yearly
    // frequency; an event without a rule gives false.
    bool yearly;
    // Compares every field, so a test can check a whole event against an expected one in a single
    // step.
    bool operator==(const Event &) const = default;
};

QList<Event> eventsOf(const QByteArray &calendar)
{
    // The root owns the events below it, and freeing it frees them too. The texts are therefore
    // copied into QStrings before the function returns.
    const std::unique_ptr<icalcomponent, decltype(&icalcomponent_free)> root(icalparser_parse_string(calendar.constData()),
                                                                             &icalcomponent_free);
    QList<Event> events;
    // Text that libical can't parse gives an empty list, so the caller sees a wrong number of
    // events instead of a crash.
    if (!root)
        return events;
    // libical keeps the position of this walk inside the root component. Another walk over the
    // root's components within the loop would disturb it; looking up a property of the event does
    // not.
    for (icalcomponent *event = icalcomponent_get_first_component(root.get(), ICAL_VEVENT_COMPONENT); event;
         event = icalcomponent_get_next_component(root.get(), ICAL_VEVENT_COMPONENT)) {
        const icaltimetype start = icalcomponent_get_dtstart(event);
        icalproperty *rule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
        // A property the event lacks comes back as a null pointer, which fromUtf8 turns into a
        // null string. That compares equal to "", so an empty description and a missing one look
        // the same to the tests.
        events << Event{QString::fromUtf8(icalcomponent_get_uid(event)), QString::fromUtf8(icalcomponent_get_summary(event)),
                        QString::fromUtf8(icalcomponent_get_description(event)), QDate(start.year, start.month, start.day),
                        start.is_date && rule && icalproperty_get_rrule(rule).freq == ICAL_YEARLY_RECURRENCE};
    }
    return events;
}

// The days an event comes round on from `from` to `to`.
QList<QDate> occurrences(const QByteArray &calendar, int index, QDate from, QDate to)
{
    const std::unique_ptr<icalcomponent, decltype(&icalcomponent_free)> root(icalparser_parse_string(calendar.constData()),
                                                                             &icalcomponent_free);
    icalcomponent *event = icalcomponent_get_first_component(root.get(), ICAL_VEVENT_COMPONENT);
    // The index counts events from 0 in the order of the calendar. It must name an existing event
    // with a recurrence rule, because neither is checked here; the tests assert the number of
    // events first.
    for (int i = 0; i < index; ++i)
        event = icalcomponent_get_next_component(root.get(), ICAL_VEVENT_COMPONENT);
    const icalrecurrencetype rule = icalproperty_get_rrule(icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY));
    // The iterator begins at the event's start, not at `from`: for a birthday in 1950 it passes
    // through decades of days before the first one that is kept.
    icalrecur_iterator *iterator = icalrecur_iterator_new(rule, icalcomponent_get_dtstart(event));
    QList<QDate> days;
    for (icaltimetype day = icalrecur_iterator_next(iterator); !icaltime_is_null_time(day);
         day = icalrecur_iterator_next(iterator)) {
        const QDate date(day.year, day.month, day.day);
        // A yearly rule without an end never yields the null time that stops the loop, so this
        // break is what ends it. It may stop at the first day past `to` because the days come in
        // ascending order.
        if (date > to)
            break;
        if (date >= from)
            days << date;
    }
    // The iterator is a plain pointer that must be freed by hand. Both ways out of the loop, the
    // break and the null time, lead here.
    icalrecur_iterator_free(iterator);
    return days;
}

TEST(CalendarExportTest, OneYearlyAllDayEventPerGoodLine)
{
    ExportReport report;
    // Seven lines give three events. The club line has no date and is passed over silently,
    // 3.4.19z8 is reported as bad, 31.2.1970 is no day and yields neither event nor report, and
    // the last line repeats the first person with the same date.
    const QByteArray calendar =
        CalendarOfList("Hans Otto Meier,12.3.1950\nFreunde aus dem Verein\nKaputt,3.4.19z8\n"
                       "Lena J\xc3\xa4ger,29.2.1996\nOpa,3.10.34\nFalsch,31.2.1970\nHans Otto Meier,12.3.1950\n",
                       2026, LeapDayRule::OnlyOnFeb29, report);
    EXPECT_TRUE(calendar.startsWith("BEGIN:VCALENDAR\r\n")) << "lines end with CR LF";
    const QList<Event> events = eventsOf(calendar);
    // An assertion that stops the test, because the lines below index into the events.
    ASSERT_EQ(events.size(), 3);
    EXPECT_EQ(report.events, 3);
    EXPECT_EQ(events[0].summary, "Geburtstag: Hans Otto Meier");
    EXPECT_EQ(events[0].description, "Geboren 1950");
    EXPECT_EQ(events[0].start, QDate(1950, 3, 12));
    EXPECT_EQ(events[1].summary, "Geburtstag: Lena Jäger");
    EXPECT_EQ(events[2].start, QDate(1934, 10, 3)); // a two-digit year as the program reads it
    for (const Event &event : events)
        EXPECT_TRUE(event.yearly) << event.summary.toStdString();
    ASSERT_EQ(report.skippedLines.count, 1);
    // Line numbers start at 1 and count the lines without a date too: Hans is 1, the club 2 and
    // the bad date 3.
    EXPECT_EQ(report.skippedLines.shown[0].lineNumber, 3);

    // A set drops duplicates, so it has as many members as there are events only if no two share a
    // UID.
    EXPECT_EQ(events.size(), QSet<QString>({events[0].uid, events[1].uid, events[2].uid}).size());

    // 29 February comes round in leap years only, where the settings say so.
    EXPECT_EQ(occurrences(calendar, 1, QDate(2026, 1, 1), QDate(2029, 12, 31)), QList<QDate>{QDate(2028, 2, 29)});
    EXPECT_EQ(occurrences(calendar, 0, QDate(2026, 1, 1), QDate(2027, 12, 31)),
              (QList<QDate>{QDate(2026, 3, 12), QDate(2027, 3, 12)}));
}

// An anniversary is an event of its own: named as its line is, without "Geburtstag", with the
// year of the wedding, and with a UID apart from the birthday's.
TEST(CalendarExportTest, AnAnniversaryIsNoBirthday)
{
    ExportReport report;
    const QByteArray calendar = CalendarOfList("Peter Schulz,30.11.1948\nHochzeitstag Peter Schulz,10.6.1972\n"
                                               "Hochzeitstag Familie Neumann,12.9.\n",
                                               2026, LeapDayRule::OnFeb28, report);
    const QList<Event> events = eventsOf(calendar);
    ASSERT_EQ(events.size(), 3);
    EXPECT_EQ(report.events, 3);
    // The anniversaries are part of the three events above, not added to them.
    EXPECT_EQ(report.anniversaries, 2);
    EXPECT_EQ(events[0].summary, "Geburtstag: Peter Schulz");
    // The event's own UID is put into the expected value, so this line compares the other fields
    // and leaves the UID to the check further down.
    EXPECT_EQ(events[1], (Event{events[1].uid, "Hochzeitstag Peter Schulz", "Geheiratet 1972", QDate(1972, 6, 10), true}));
    EXPECT_EQ(events[2].summary, "Hochzeitstag Familie Neumann");
    // Without a year there is nothing to say about when they married, so no text with a made-up
    // year may appear.
    EXPECT_EQ(events[2].description, "");
    EXPECT_NE(events[0].uid, events[1].uid);
    EXPECT_FALSE(calendar.contains("Geburtstag: Hochzeitstag"));
}

// Each person once a year on the day a start shows them: a 29 February in the other years where
// the settings put it, a birthday without a year from a leap year on, without a year in its text.
TEST(CalendarExportTest, EveryPersonEveryYearOnTheChosenDay)
{
    struct Row {
        LeapDayRule leapDays;
        QList<QDate> leapDayPerson; // Lena, born 29.2.1996, and Ida, a 29 February without a year
    };
    // 2028 is the leap year in the range, so the 29th stands in all three rows. The rules differ
    // in 2026, 2027 and 2029: the day before, the day after, or no day at all.
    const Row rows[] = {
        {LeapDayRule::OnFeb28, {QDate(2026, 2, 28), QDate(2027, 2, 28), QDate(2028, 2, 29), QDate(2029, 2, 28)}},
        {LeapDayRule::OnMar1, {QDate(2026, 3, 1), QDate(2027, 3, 1), QDate(2028, 2, 29), QDate(2029, 3, 1)}},
        {LeapDayRule::OnlyOnFeb29, {QDate(2028, 2, 29)}},
    };
    for (const Row &row : rows) {
        ExportReport report;
        // Five lines give three events: 31.2. exists in no year, and the second Klaus repeats the
        // first. Neither counts as a skipped line. The literals are split after \xa4 because the
        // "c" that follows is a hex digit.
        const QByteArray calendar = CalendarOfList("Lena J\xc3\xa4ger,29.2.1996\nKlaus M\xc3\xbcller B\xc3\xa4"
                                                   "ckerei,21.12.\nIda,29.2.\nOhne Tag,31.2.\nKlaus M\xc3\xbcller B\xc3\xa4"
                                                   "ckerei,21.12.\n",
                                                   2026, row.leapDays, report);
        const QList<Event> events = eventsOf(calendar);
        ASSERT_EQ(events.size(), 3);
        EXPECT_TRUE(report.skippedLines.isEmpty());
        // The start is the real birthday under each of the three settings. The shift to 28
        // February or 1 March must therefore come from the recurrence rule, not from a moved
        // start.
        EXPECT_EQ(events[0].start, QDate(1996, 2, 29));
        EXPECT_EQ(events[1].summary, "Geburtstag: Klaus Müller Bäckerei");
        EXPECT_EQ(events[1].description, "") << "no birth year, no age";
        // Birthdays without a year start in 2024, the last leap year before 2026. Klaus doesn't
        // need one, but Ida's 29 February would be no valid start in 2025 or 2026.
        EXPECT_EQ(events[1].start, QDate(2024, 12, 21));
        EXPECT_EQ(events[2].start, QDate(2024, 2, 29));
        EXPECT_EQ(occurrences(calendar, 1, QDate(2026, 1, 1), QDate(2028, 12, 31)),
                  (QList<QDate>{QDate(2026, 12, 21), QDate(2027, 12, 21), QDate(2028, 12, 21)}));
        // Lena's event starts in 1996 and Ida's in 2024, yet both must fall on the same days
        // within the range: a missing birth year changes the text, not the dates.
        for (const int leapDayEvent : {0, 2})
            EXPECT_EQ(occurrences(calendar, leapDayEvent, QDate(2026, 1, 1), QDate(2029, 12, 31)), row.leapDayPerson)
                << int(row.leapDays) << ' ' << leapDayEvent;
    }
}

// The export reads the list once, line by line, and reports the bad lines a start reports.
TEST(CalendarExportTest, ReportsTheLinesAStartSkips)
{
    QByteArray badLines;
    for (int i = 1; i <= 25; ++i)
        badLines += "Ohne Jahr " + QByteArray::number(i) + ",1.2.x" + QByteArray(i % 3, '\r') + "\n";
    for (const char *fixture : {"windows1252.txt", "bom_utf8.txt", "bom_then_windows1252.txt", "cr_alone.txt", "ctrl_z.txt"}) {
        // Each fixture is used once before and once after the bad lines, so its first bytes stand
        // at the start of the content in one case and in the middle in the other.
        for (const QByteArray &content : {test::readFixture(fixture) + "\n" + badLines, badLines + test::readFixture(fixture)}) {
            ExportReport report;
            CalendarOfList(content, 2026, LeapDayRule::OnFeb28, report);
            // The expected text is not written out but taken from BirthdayList, reading the same
            // bytes with the same year. If the rules for bad lines change, list and export have to
            // change together.
            EXPECT_EQ(FormatSkippedLines(report.skippedLines), FormatSkippedLines(BirthdayList(content, 2026).errors()))
                << fixture;
        }
    }
}

// A person keeps their UID when their date is corrected or their line moves, so that a calendar
// importing the new export moves their event; namesakes keep theirs by their order.
TEST(CalendarExportTest, APersonKeepsTheirUid)
{
    ExportReport report;
    const QList<Event> before = eventsOf(CalendarOfList(
        "Opa,3.10.1934\nAnna,1.2.1990\nLena J\xc3\xa4ger,29.2.1996\nAnna,5.6.2001\n", 2026, LeapDayRule::OnFeb28, report));
    // Compared with the first list, Lena and the first Anna have a corrected date, Opa moves from
    // first to fourth place and Neu is inserted. The two Annas keep their order, on which their
    // UIDs rest.
    const QList<Event> after =
        eventsOf(CalendarOfList("Lena J\xc3\xa4ger,28.2.1996\nNeu,1.1.2000\nAnna,1.3.1990\nOpa,3.10.1934\nAnna,5.6.2001\n", 2026,
                                LeapDayRule::OnFeb28, report));
    ASSERT_EQ(before.size(), 4);
    ASSERT_EQ(after.size(), 5);
    // Finds the n-th event with this summary, counting from 1. The counter goes down only at a
    // matching summary, because && skips the decrement otherwise, and as a copy it starts afresh
    // with each call. If there is no such event, the result is an empty string.
    const auto uidOf = [](const QList<Event> &events, const QString &summary, int namesake = 1) {
        for (const Event &event : events) {
            if (event.summary == summary && --namesake == 0)
                return event.uid;
        }
        return QString();
    };
    for (const QString &summary : {QStringLiteral("Geburtstag: Opa"), QStringLiteral("Geburtstag: Lena Jäger")})
        EXPECT_EQ(uidOf(after, summary), uidOf(before, summary)) << summary.toStdString();
    // The first Anna's date changed from 1.2. to 1.3.1990, so her UID can't be derived from the
    // date; the second Anna's date stayed.
    EXPECT_EQ(uidOf(after, "Geburtstag: Anna"), uidOf(before, "Geburtstag: Anna"));
    EXPECT_EQ(uidOf(after, "Geburtstag: Anna", 2), uidOf(before, "Geburtstag: Anna", 2));
    EXPECT_NE(uidOf(after, "Geburtstag: Anna"), uidOf(after, "Geburtstag: Anna", 2));
    EXPECT_EQ(QSet<QString>({after[0].uid, after[1].uid, after[2].uid, after[3].uid, after[4].uid}).size(), 5);
}

TEST(CalendarExportTest, AListThatCannotBeReadOrACalendarThatCannotBeWritten)
{
    QTemporaryDir dir;
    // The list is missing here, while the target could be written. Below it is the other way
    // round: the list exists, but the target's folder does not, and the export doesn't create it.
    EXPECT_EQ(
        thrownMessage([&] { ExportCalendar(dir.filePath("KERBELIN.TXT"), dir.filePath("k.ics"), 2026, LeapDayRule::OnFeb28); }),
        "Datei nicht gefunden: " + dir.filePath("KERBELIN.TXT"));
    writeFile(dir.filePath("KERBELIN.TXT"), "Otto,1.1.1950\n");
    EXPECT_EQ(thrownMessage(
                  [&] { ExportCalendar(dir.filePath("KERBELIN.TXT"), dir.filePath("fehlt/k.ics"), 2026, LeapDayRule::OnFeb28); }),
              "Datei " + dir.filePath("fehlt/k.ics") + " kann nicht erstellt werden");
    // The same list with a target that can be written succeeds, which shows that the two failures
    // came from the paths and not from the list.
    EXPECT_EQ(ExportCalendar(dir.filePath("KERBELIN.TXT"), dir.filePath("k.ics"), 2026, LeapDayRule::OnFeb28).events, 1);
    EXPECT_EQ(eventsOf(readFile(dir.filePath("k.ics"))).size(), 1);
}

// Export writes calendars only: never the list, under any spelling or link, nor another file.
TEST(CalendarExportTest, WritesOnlyCalendars)
{
    QTemporaryDir dir;
    const QString list = dir.filePath("KERBELIN.TXT");
    const QByteArray people = "Otto,1.1.1950\n";
    writeFile(list, people);
    writeFile(dir.filePath("notiz.txt"), "Einkaufen\n");
    // A link whose name looks like a calendar but which leads to the list. A check of the name
    // alone would let the export write through it.
    QFile::link(list, dir.filePath("verweis.ics"));
    // Gives the message of the error thrown, or an empty string if the export went through; the
    // successful exports below rely on that.
    const auto exportTo = [&](const QString &name) {
        return thrownMessage([&] { ExportCalendar(list, dir.filePath(name), 2026, LeapDayRule::OnFeb28); });
    };
    const QString isTheList = QStringLiteral("%1 ist die Geburtstagsliste und wird nicht überschrieben; der Kalender "
                                             "braucht einen eigenen Namen, etwa geburtstage.ics");
    EXPECT_EQ(exportTo("KERBELIN.TXT"), isTheList.arg(list));
    // No file of this spelling was written, but the program takes kerbelin.txt for the list as
    // well. A calendar there could later be read as the list, so the name is refused too.
    EXPECT_EQ(exportTo("kerbelin.txt"), isTheList.arg(dir.filePath("kerbelin.txt")));
    EXPECT_EQ(exportTo("verweis.ics"), isTheList.arg(dir.filePath("verweis.ics")));
    EXPECT_EQ(exportTo("notiz.txt"), dir.filePath("notiz.txt") + " ist keine iCalendar-Datei und wird nicht überschrieben");
    // Read after all four refusals, since any one of them could have emptied the file before it
    // failed.
    EXPECT_EQ(readFile(list), people);
    EXPECT_EQ(readFile(dir.filePath("notiz.txt")), "Einkaufen\n");

    // A new file, then the earlier export replaced.
    EXPECT_EQ(exportTo("geburtstage.ics"), "");
    // The list grows between the two exports, so the two events at the end prove that the earlier
    // calendar was replaced and not merely left in place.
    writeFile(list, people + "Anna,2.2.1960\n");
    EXPECT_EQ(exportTo("geburtstage.ics"), "");
    EXPECT_EQ(eventsOf(readFile(dir.filePath("geburtstage.ics"))).size(), 2);
}

// Another program's calendar is replaced only when asked (--force); Kerbelin's own, of any
// version, whenever.
TEST(CalendarExportTest, ReplacesAnotherProgramsCalendarOnlyWhenAsked)
{
    QTemporaryDir dir;
    const QString list = dir.filePath("KERBELIN.TXT"), calendar = dir.filePath("termine.ics");
    writeFile(list, "Otto,1.1.1950\n");
    // A complete calendar, so it passes as iCalendar; what sets it apart is the PRODID, which
    // names another program.
    const QByteArray theirs = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Anderer//Kalender//DE\r\nEND:VCALENDAR\r\n";
    writeFile(calendar, theirs);
    const auto exportTo = [&](bool force) {
        return thrownMessage([&] { ExportCalendar(list, calendar, 2026, LeapDayRule::OnFeb28, force); });
    };
    EXPECT_EQ(exportTo(false),
              calendar
                  + " ist ein Kalender, den nicht Kerbelin geschrieben hat, und wird nicht überschrieben; "
                    "mit --force ersetzt Kerbelin ihn durch die Geburtstage der Liste");
    EXPECT_EQ(readFile(calendar), theirs);
    EXPECT_EQ(exportTo(true), "");
    EXPECT_EQ(eventsOf(readFile(calendar)).size(), 1);
    // The forced export has just made this file Kerbelin's own, and here its version is changed to
    // 3.1. The text searched for must match what the export writes: after a change of version the
    // replacement would find nothing, and the next check would no longer cover an older version.
    writeFile(calendar, QByteArray(readFile(calendar)).replace("Kerbelin 3.2", "Kerbelin 3.1"));
    EXPECT_EQ(exportTo(false), "");
    EXPECT_EQ(ParseCommandLine({"--export-ics", "k.ics", "--force"}).force, true);
    EXPECT_EQ(ParseCommandLine({"--export-ics", "k.ics"}).force, false);
}

TEST_F(ContactImportTest, ACsvWhoseQuoteNeverClosesIsRefusedWhole)
{
    QByteArray csv = "First Name,Last Name,Birthday\n\"Hans,Meier,1950-03-12\n";
    for (int i = 0; i < 100; ++i)
        csv += "Person,Nummer" + QByteArray::number(i) + ",1960-01-01\n";
    writeFile(dir.filePath("kontakte.csv"), csv);
    writeFile(list, "Otto,1.1.1950\n");
    // The message names the line where the quote opens, not the end of the file where the reader
    // notices it.
    EXPECT_EQ(thrownMessage([&] { ImportContacts(dir.path(), {dir.filePath("kontakte.csv")}, 2026); }),
              dir.filePath("kontakte.csv") + ": Das Anführungszeichen in Zeile 2 wird nie geschlossen; nichts wurde importiert");
    EXPECT_EQ(readFile(list), "Otto,1.1.1950\n");
}

TEST(UnclosedCsvQuoteTest, FollowsTheCsvReadersRules)
{
    const struct {
        QByteArray csv;
        int line;
    } cases[] = {
        {"a,b\n\"x,y\n", 2},
        {"a,b\n\"x\"\"y\",z\n", 0}, // a doubled quote inside
        {"a,b\nx\"y,z\n", 0}, // a quote inside an unquoted field
        {"a;b\n1; \"zwei\n\ndrei;4\n", 2}, // after blanks, with ";" as the separator
        {"a,b\n\"x\ny\",z\n\"offen\n", 4}, // a quoted field over two lines, then an open one
        {"a,b\n\"x\"y,z\n", 2}, // a quote then text goes on with the quoted field
        {"a,b\n\"x\" \"y\n", 2},
    };
    for (const auto &[csv, line] : cases)
        EXPECT_EQ(UnclosedCsvQuoteLine(csv), line) << csv.toStdString();
}

TEST_F(ContactImportTest, AWindows1252ListThatMustBecomeUtf8SaysWhy)
{
    // The byte FC alone is ü in Windows-1252 but not valid UTF-8, which marks the list's encoding.
    // The card below brings Ł as the UTF-8 bytes C5 81, a letter Windows-1252 has no byte for.
    writeFile(list, "J\xfcrgen,24.12.1988\n");
    writeFile(dir.filePath("k.vcf"), "BEGIN:VCARD\nVERSION:3.0\nFN:\xC5\x81ukasz Nowak\nBDAY:1990-05-04\nEND:VCARD\n");
    const ImportReport report = ImportContacts(dir.path(), {dir.filePath("k.vcf")}, 2026);
    EXPECT_EQ(report.newEncodingCause, "Ł");
    EXPECT_TRUE(DescribeImport(report).endsWith(
        "  Die Liste war in Windows-1252 geschrieben und ist jetzt UTF-8, weil es „Ł“ in Windows-1252 nicht gibt.\n"));
    // The old line is converted along with the new one: FC becomes C3 BC. Appending UTF-8 to the
    // unchanged bytes would leave a file in two encodings.
    EXPECT_EQ(readFile(list), "J\xC3\xBCrgen,24.12.1988\n\xC5\x81ukasz Nowak,04.05.1990\n");
}

TEST_F(ContactImportTest, ASourceThatIsNoFileIsRefused)
{
    const QString fifo = dir.filePath("kontakte.vcf");
    // Without the pipe the import would fail with the message for a missing file, so the test
    // stops here if it can't be made.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    // Opening a pipe nobody writes to can block, and /dev/zero never ends. The kind of file has to
    // be checked before reading; otherwise this test would hang instead of failing.
    EXPECT_EQ(thrownMessage([&] { ImportContacts(dir.path(), {fifo}, 2026); }),
              fifo + " ist keine gewöhnliche Datei, sondern eine Pipe (FIFO)");
    EXPECT_EQ(thrownMessage([&] { ImportContacts(dir.path(), {"/dev/zero"}, 2026); }),
              "/dev/zero ist keine gewöhnliche Datei, sondern ein Gerät");
    // A folder is refused as well, but with the general message for sources that can't be read.
    EXPECT_EQ(thrownMessage([&] { ImportContacts(dir.path(), {dir.path()}, 2026); }),
              "Datei " + dir.path() + " kann nicht gelesen werden");
    EXPECT_FALSE(QFile::exists(list));
}

} // namespace
