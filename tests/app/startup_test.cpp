// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup.h"

#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace kerbelin;
using kerbelin::test::writeFile;

namespace {

// Gives each test a temporary folder of its own, a fixed day and the result of its latest start.
// Tests prepare files in the folder, call start(), and read `session`.
class StartupTest : public testing::Test {
protected:
    QTemporaryDir dir;
    // Built from `dir`, so it must stay declared behind it: members are initialised in the order
    // of their declaration.
    StartupPlaces places{dir.filePath("Kerbelin.ini"), dir.path(), dir.filePath("kerbelin.desktop"), dir.filePath("data/")};
    // The day that the tables lean on: a last call of "15.12.2026" is a day already recorded,
    // "14.12.2026" is yesterday, and someone born on 15.12.1990 turns 36.
    FixedClock clock{QDate(2026, 12, 15)};
    // Replaced by each start(). The reference that start() returns is to this member, so it shows
    // the next start's result once there is one.
    Session session;
    int meanwhileCalls = 0; // how often a start ran its work beside the list's evaluation
    StartKind kind = StartKind::WithSession; // the autostart entry's start, where the once-a-day rule holds

    // Fills in a speech folder as well, so that a start takes the settings as they stand. A file
    // without that path gets one written by a start that shows the window, which would spoil
    // comparisons of the file.
    void writeSettings(const QString &lastCall, int callMode)
    {
        writeFile(places.settingsPath,
                  QStringLiteral("[Aufrufdatum]\nDatum=%1\n[Sprachausgabe-Pfad]\nPath=/x/\n"
                                 "[Aufruf]\nAufruf=%2\n")
                      .arg(lastCall)
                      .arg(callMode)
                      .toUtf8());
    }
    QByteArray settingsFile() const { return test::readFile(places.settingsPath); }
    // A start as the program makes one, with the first use answered by `answer` (none: not asked),
    // the window built meanwhile.
    const Session &start(const FirstUseQuestion &answer = {})
    {
        // Counts for this start alone; without the reset a second start in a test would report the
        // sum.
        meanwhileCalls = 0;
        // A new Startup each time, from `kind` and `places` as they are now, so a test may change
        // either between two starts. The size is what a first start writes as Width and Height.
        session = Startup(clock, places, kind).run(answer, {QSize(669, 654)}, [this] { ++meanwhileCalls; });
        return session;
    }
};

// The window is built beside the list's evaluation exactly when a list is read, whatever the
// evaluation finds; what it finds is what a start without that finds.
TEST_F(StartupTest, TheWindowIsBuiltWhileAListIsEvaluated)
{
    const struct {
        const char *name;
        const char *list; // nullptr: none
        QString lastCall;
        int callMode;
        int calls;
    } cases[] = {
        {"a list", "Anna Berg,15.12.1990\nOtto,16.12.1980\nKaputt,3.4.19z8\n", "14.12.2026", 0, 1},
        {"a year missed", "Anna Berg,15.12.1990\nOtto,16.12.1980\n", "14.12.2025", 0, 1},
        {"a last call that is no date", "Anna Berg,15.12.1990\n", "gestern", 0, 1},
        {"no list (no first use asked: the evaluation says so)", nullptr, "14.12.2026", 0, 1},
        {"the day already recorded", "Anna Berg,15.12.1990\n", "15.12.2026", 1, 0},
    };
    for (const auto &c : cases) {
        // The list of the row before would otherwise still be there for the row that wants none.
        QFile::remove(dir.filePath("kerbelin.txt"));
        if (c.list)
            writeFile(dir.filePath("kerbelin.txt"), c.list);
        writeSettings(c.lastCall, c.callMode);
        // Both starts must see the same input. The settings are written once for the two, which
        // works because a start that has its speech folder leaves the file alone, as CallModeTest
        // checks; the plain start doesn't use up the last call's date.
        const Session plain = Startup(clock, places, kind).run({}, {QSize(669, 654)});
        start();
        // Only the last row gives 0: mode 1 on a recorded day ends before the list is read. A
        // missing list still counts as 1, because the evaluation is what finds it missing.
        EXPECT_EQ(meanwhileCalls, c.calls) << c.name;
        EXPECT_EQ(session.messages, plain.messages) << c.name;
        EXPECT_EQ(session.found.today.lines, plain.found.today.lines) << c.name;
        EXPECT_EQ(session.found.upcoming, plain.found.upcoming) << c.name;
        EXPECT_EQ(session.found.missed.days, plain.found.missed.days) << c.name;
        EXPECT_EQ(session.found.missed.caption, plain.found.missed.caption) << c.name;
    }
}

TEST_F(StartupTest, FirstStartShowsTodayAndUpcomingWithoutAnError)
{
    // No settings are written here, which is what makes this a first start. On 15.12.2026 Anna is
    // 2026 - 1990 = 36 today, and Otto turns 46 on the next day, so he is upcoming.
    writeFile(dir.filePath("kerbelin.txt"), "Anna Berg,15.12.1990\nOtto,16.12.1980\n");
    start();
    EXPECT_FALSE(session.exitQuietly);
    EXPECT_TRUE(session.messages.isEmpty());
    EXPECT_EQ(session.todayCaption, "Heute ist der 15.12.2026");
    EXPECT_EQ(session.callModeCaption, "bei jedem Start");
    EXPECT_EQ(session.found.today.lines, QStringList{"Anna Berg  36 Jahre"});
    EXPECT_EQ(session.found.upcoming, QStringList{"Otto  46 Jahre am 16.12."});
    EXPECT_TRUE(session.found.missed.caption.isEmpty());
    EXPECT_TRUE(session.settingsApplied());
    EXPECT_TRUE(session.announces());
    // The key is the last name of today's one entry. The count is 2, as many as today's and the
    // upcoming lines together.
    EXPECT_EQ(session.announcement.keys, QStringList{"Berg"});
    EXPECT_EQ(session.announcement.count, 2);
    EXPECT_EQ(session.listPath, dir.filePath("kerbelin.txt"));
    EXPECT_EQ(session.storedChoices(), (StoredChoices{dir.filePath("data/Alphabet/"), 0}));
    // Compared byte for byte, so the order of the sections is part of what is checked. The date is
    // today's, so the next start measures from here.
    EXPECT_EQ(settingsFile(),
              "[Aufrufdatum]\nDatum=15.12.2026\n[Top]\nTop=0\n[Left]\nLeft=0\n[Width]\nWidth=669\n"
              "[Height]\nHeight=654\n[Sprachausgabe-Pfad]\nPath="
                  + dir.filePath("data/Alphabet/").toUtf8() + "\n[Aufruf]\nAufruf=0\n");
    // The recordings just chosen speak at once; the window keeps its design rectangle.
    const StoredRect &rect = session.settings.windowRect;
    EXPECT_EQ(session.settings.choices.speechFolder, dir.filePath("data/Alphabet/"));
    EXPECT_FALSE(rect.top || rect.left || rect.width || rect.height);
}

// The row's name belongs to the base, which is initialised first, so it leads each row's braces.
struct CallModeCase : kerbelin::test::NamedCase {
    QString lastCall;
    int callMode;
    bool exits;
    QString callModeCaption;
};

// StartupTest is already a testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second one.
class CallModeTest : public StartupTest, public testing::WithParamInterface<CallModeCase> {};

TEST_P(CallModeTest, OnceADayExitOnlyInModeOne)
{
    const CallModeCase &c = GetParam();
    // Capitals here, small letters in other tests: the list is found in either spelling.
    writeFile(dir.filePath("KERBELIN.TXT"), "Anna,15.12.1990\n");
    writeSettings(c.lastCall, c.callMode);
    const QByteArray before = settingsFile();
    start();
    // The early answer and the full start must agree, or the program would ask for a display it
    // doesn't need or end without its window. Asking after the start is sound only because the
    // start leaves the settings unchanged.
    EXPECT_EQ(Startup(clock, places, kind).endsBeforeWindow(), c.exits);
    EXPECT_EQ(session.exitQuietly, c.exits);
    EXPECT_TRUE(session.messages.isEmpty());
    EXPECT_EQ(session.callModeCaption, c.callModeCaption);
    // The quiet exit falls between the two captions: the call mode is already read and set, the
    // day's caption is not.
    EXPECT_EQ(session.todayCaption, c.exits ? "" : "Heute ist der 15.12.2026");
    EXPECT_EQ(session.found.today.lines.size(), c.exits ? 0 : 1);
    // Holds for the row with 14.12.2026 too: showing the window doesn't by itself record the day
    // in the file.
    EXPECT_EQ(settingsFile(), before);
}

// Mode 2 shares its caption with mode 1 but not its exit, so the caption can't tell whether a
// start ends early.
INSTANTIATE_TEST_SUITE_P(Table, CallModeTest,
                         testing::Values(CallModeCase{"EveryStart", "15.12.2026", 0, false, "bei jedem Start"},
                                         CallModeCase{"OnceADayRecorded", "15.12.2026", 1, true, "Nur beim ersten Start"},
                                         CallModeCase{"OnceADayNotYetRecorded", "14.12.2026", 1, false, "Nur beim ersten Start"},
                                         CallModeCase{"ModeTwoNeverExits", "15.12.2026", 2, false, "Nur beim ersten Start"}),
                         kerbelin::test::RowName());

TEST_F(StartupTest, EndsBeforeTheWindowOnlyOnADayRecordedOnceADay)
{
    const auto endsBeforeWindow = [&] { return Startup(clock, places, kind).endsBeforeWindow(); };
    EXPECT_FALSE(endsBeforeWindow()); // no settings: a first start writes
    // 257 ends the start as 1 does, while 2 doesn't. 257 is 256 + 1, so its lowest byte is 1;
    // comparing the whole number with 1 would fail the last row, and testing for "not 0" would
    // fail the row with 2.
    const std::tuple<QString, int, bool> cases[] = {{"15.12.2026", 1, true},
                                                    {"14.12.2026", 1, false},
                                                    {"15.12.2026", 0, false},
                                                    {"15.12.2026", 2, false},
                                                    {"15.12.2026", 257, true}};
    for (const auto &[lastCall, callMode, recorded] : cases) {
        writeSettings(lastCall, callMode);
        EXPECT_EQ(endsBeforeWindow(), recorded) << callMode;
    }
    // No folder yet: the session's start ends all the same, before a display is needed; the
    // first start's settings wait for a start that shows the window.
    writeFile(places.settingsPath, "[Aufrufdatum]\nDatum=15.12.2026\n[Aufruf]\nAufruf=1\n");
    EXPECT_TRUE(endsBeforeWindow());
    // With the session's kind this start would exit again and write nothing. The deliberate one
    // goes on and stores the missing speech folder.
    kind = StartKind::Deliberate;
    EXPECT_FALSE(start().exitQuietly);
    EXPECT_TRUE(settingsFile().contains("Path=" + dir.filePath("data/Alphabet/").toUtf8()));
}

// Once a day is the session's start's rule: a start from the menu or a terminal shows the window
// on a day already recorded too, and brings an autostart entry of an earlier version up to date.
TEST_F(StartupTest, ADeliberateStartAlwaysShowsTheWindow)
{
    writeFile(dir.filePath("KERBELIN.TXT"), "Anna,15.12.1990\n");
    writeSettings("15.12.2026", 1);
    kind = StartKind::WithSession;
    EXPECT_TRUE(Startup(clock, places, kind).endsBeforeWindow());
    EXPECT_FALSE(start().autostartUpdated) << "the session's start has its option";
    kind = StartKind::Deliberate;
    // The same files as three lines above; only `kind` differs, so the other answer comes from it
    // alone.
    EXPECT_FALSE(Startup(clock, places, kind).endsBeforeWindow());
    EXPECT_FALSE(start().exitQuietly);
    EXPECT_EQ(session.found.today.lines, QStringList{"Anna  36 Jahre"});
    EXPECT_FALSE(session.autostartUpdated) << "no entry";
    writeFile(places.autostartEntry, "[Desktop Entry]\nExec=\"/usr/bin/kerbelin\"\nPath=/x\n");
    // The option goes behind the quoted program on the Exec line, and the lines around it stay as
    // they were.
    EXPECT_TRUE(start().autostartUpdated);
    EXPECT_EQ(test::readFile(places.autostartEntry), "[Desktop Entry]\nExec=\"/usr/bin/kerbelin\" --session-start\nPath=/x\n");
    EXPECT_TRUE(session.messages.isEmpty());
}

TEST_F(StartupTest, TheFirstUseIsAStepOfTheSequence)
{
    writeSettings("14.12.2026", 0);
    // The example list lies in the data folder, while the folder of the list itself has none; both
    // are needed for the question to come up.
    QDir().mkpath(dir.filePath("data"));
    writeFile(dir.filePath("data/KERBELIN.TXT"), "Anna,15.12.1990\n");
    QStringList asked;
    // Makes a question that notes the path it was asked about. `take` is captured by value because
    // the inner lambda outlives the call that made it; `asked` by reference, so that the test sees
    // the notes.
    const auto answer = [&](bool take) {
        return [&asked, take](const QString &listPath) {
            asked << listPath;
            return take;
        };
    };
    // Declined: nothing written, nothing read, nothing to report.
    EXPECT_TRUE(start(answer(false)).messages.isEmpty());
    // The path asked about is where the list would be put, not where the example lies. Declining
    // is no error, whereas a start without a question reports the missing file.
    EXPECT_EQ(asked, QStringList{dir.filePath("KERBELIN.TXT")});
    EXPECT_FALSE(QFile::exists(dir.filePath("KERBELIN.TXT")));
    EXPECT_FALSE(session.announces());
    EXPECT_EQ(meanwhileCalls, 0); // no list read: the window is built after the start-up
    // Taken: the example list is the list, read at once.
    EXPECT_TRUE(start(answer(true)).messages.isEmpty());
    EXPECT_EQ(meanwhileCalls, 1);
    EXPECT_EQ(session.found.today.lines, QStringList{"Anna  36 Jahre"});
    EXPECT_EQ(session.listPath, dir.filePath("KERBELIN.TXT"));
    // A list is there now: no question.
    asked.clear();
    start(answer(false));
    EXPECT_TRUE(asked.isEmpty());
    // An example list that cannot be read says why, and the start goes on without a list.
    QFile::remove(dir.filePath("KERBELIN.TXT"));
    // Both files must go: the list, so that the question is asked again, and the example, so that
    // taking it fails.
    QFile::remove(dir.filePath("data/KERBELIN.TXT"));
    EXPECT_EQ(start(answer(true)).messages,
              QStringList{"Die Beispielliste " + dir.filePath("data/KERBELIN.TXT") + " kann nicht gelesen werden"});
    EXPECT_EQ(session.todayCaption, "Heute ist der 15.12.2026");
}

TEST_F(StartupTest, TheListIsFoundOnceAndItsPathCarried)
{
    writeSettings("14.12.2026", 0);
    QDir().mkpath(dir.filePath("lists"));
    writeFile(dir.filePath("lists/Kerbelin.Txt"), "Anna,15.12.1990\n");
    // The folder in `places` holds no list, so it is the entry's Path that leads to this one. The
    // result keeps the file's own spelling, "Kerbelin.Txt".
    writeFile(places.autostartEntry, "[Desktop Entry]\nPath=" + dir.filePath("lists").toUtf8() + "\n");
    EXPECT_EQ(start().listPath, dir.filePath("lists/Kerbelin.Txt"));
    EXPECT_EQ(session.found.today.lines, QStringList{"Anna  36 Jahre"});
}

TEST_F(StartupTest, FailuresEndTheSequenceAtTheirStep)
{
    writeSettings("14.12.2026", 0);
    // No question was given, so the missing list is reported, under its name in capitals. The
    // captions are set all the same, but nothing is announced.
    EXPECT_EQ(start().messages, QStringList{"Datei nicht gefunden: " + dir.filePath("KERBELIN.TXT")});
    EXPECT_EQ(session.todayCaption, "Heute ist der 15.12.2026");
    EXPECT_EQ(session.callModeCaption, "bei jedem Start");
    EXPECT_FALSE(session.announces());
    EXPECT_EQ(session.announcement.count, 0);

    // Two faults in one start, a list line without a date and an unreadable last call. The list's
    // message comes before that of the settings, and neither keeps Anna from being found.
    writeFile(dir.filePath("KERBELIN.TXT"), "Hans Meier,\nAnna,15.12.1990\nOtto,14.12.1980\n");
    writeSettings("kaputt", 0);
    EXPECT_EQ(start().messages,
              (QStringList{"Zeile 1: 'Hans Meier,': '' ist kein gültiger Integerwert",
                           "Kerbelin.ini, [Aufrufdatum] Datum: 'kaputt' ist kein gültiges Datum"}));
    EXPECT_EQ(session.found.today.lines, QStringList{"Anna  36 Jahre"});
    EXPECT_EQ(session.found.upcoming.size(), 1);
    // Missed days are counted from the last call, so without a valid date there are none, and no
    // caption either.
    EXPECT_TRUE(session.found.missed.days.isEmpty() && session.found.missed.caption.isEmpty());
    EXPECT_TRUE(session.announces());
}

TEST_F(StartupTest, FirstStartThatCannotWriteStopsAtOnce)
{
    // The list has a birthday today, so the empty result below comes from the stop and not from a
    // lack of entries.
    writeFile(dir.filePath("KERBELIN.TXT"), "Anna,15.12.1990\n");
    // A folder in the place of the settings file makes writing fail whatever rights the user has,
    // which taking away permissions would not do for root.
    places.settingsPath = dir.filePath("folder");
    QDir().mkpath(places.settingsPath);
    EXPECT_EQ(start().messages, QStringList{"In " + places.settingsPath + " kann nicht geschrieben werden"});
    EXPECT_FALSE(session.settingsApplied());
    EXPECT_EQ(session.callModeCaption, "");
    EXPECT_EQ(session.todayCaption, "");
    EXPECT_TRUE(session.found.today.lines.isEmpty());
}

} // namespace
