#include "app/startup.h"

#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace kerbelin;
using kerbelin::test::writeFile;

namespace {

class StartupTest : public testing::Test {
protected:
    QTemporaryDir dir;
    StartupPlaces places{{dir.filePath("Kerbelin.ini"), "/usr/share/kerbelin/Alphabet/"}, dir.path()};
    FixedClock clock{QDate(2026, 12, 15)};
    Session session;

    void writeSettings(const QString &lastCall, int callMode)
    {
        writeFile(places.settings.iniPath,
                  QStringLiteral("[Aufrufdatum]\nDatum=%1\n[Sprachausgabe-Pfad]\nPath=/x/\n"
                                 "[Aufruf]\nAufruf=%2\n")
                      .arg(lastCall)
                      .arg(callMode)
                      .toUtf8());
    }
    QByteArray settingsFile() const { return test::readFile(places.settings.iniPath); }
    // A start as the program makes one: the settings read once, then the start-up on them.
    const Session &start()
    {
        session = StartSession(ReadSettings(places.settings.iniPath), clock, places, QSize(669, 654));
        return session;
    }
};

TEST_F(StartupTest, FirstStartShowsTodayAndUpcomingWithoutAnError)
{
    writeFile(dir.filePath("kerbelin.txt"), "Anna Berg,15.12.1990\nOtto,16.12.1980\n");
    start();
    EXPECT_FALSE(session.exitQuietly);
    EXPECT_TRUE(session.messages.isEmpty());
    EXPECT_EQ(session.todayCaption, "Heute ist der 15.12.2026");
    EXPECT_EQ(session.callModeCaption, "bei jedem Start");
    EXPECT_EQ(session.found.today.lines, QStringList{"Anna Berg  36 Jahre"});
    EXPECT_EQ(session.found.upcoming, QStringList{"Otto  46 Jahre am 16.12."});
    EXPECT_TRUE(session.found.missed.caption.isEmpty());
    EXPECT_TRUE(session.settingsApplied);
    EXPECT_TRUE(session.announces());
    EXPECT_EQ(session.state.announceQueue, QStringList{"Berg"});
    EXPECT_EQ(session.state.announceCount, 2);
    EXPECT_EQ(session.stored, (StoredChoices{"/usr/share/kerbelin/Alphabet/", 0}));
    EXPECT_EQ(settingsFile(),
              "[Aufrufdatum]\nDatum=15.12.2026\n[Top]\nTop=0\n[Left]\nLeft=0\n[Width]\nWidth=669\n"
              "[Height]\nHeight=654\n[Sprachausgabe-Pfad]\nPath=/usr/share/kerbelin/Alphabet/\n"
              "[Aufruf]\nAufruf=0\n");
    // The first-start values take effect at the next start only.
    EXPECT_EQ(session.state.speechFolder, "Path");
    EXPECT_FALSE(session.settings.top || session.settings.left || session.settings.width || session.settings.height);
}

struct CallModeCase : kerbelin::test::NamedCase {
    QString lastCall;
    int callMode;
    bool exits;
    QString callModeCaption;
};

class CallModeTest : public StartupTest, public testing::WithParamInterface<CallModeCase> {};

TEST_P(CallModeTest, OnceADayExitOnlyInModeOne)
{
    const CallModeCase &c = GetParam();
    writeFile(dir.filePath("KERBELIN.TXT"), "Anna,15.12.1990\n");
    writeSettings(c.lastCall, c.callMode);
    const QByteArray before = settingsFile();
    start();
    EXPECT_EQ(session.exitQuietly, c.exits);
    EXPECT_EQ(DayAlreadyRecorded(ReadSettings(places.settings.iniPath), clock.today()), c.exits);
    EXPECT_TRUE(session.messages.isEmpty());
    EXPECT_EQ(session.callModeCaption, c.callModeCaption);
    EXPECT_EQ(session.todayCaption, c.exits ? "" : "Heute ist der 15.12.2026");
    EXPECT_EQ(session.found.today.lines.size(), c.exits ? 0 : 1);
    EXPECT_EQ(settingsFile(), before);
}

INSTANTIATE_TEST_SUITE_P(Table, CallModeTest,
                         testing::Values(CallModeCase{"EveryStart", "15.12.2026", 0, false, "bei jedem Start"},
                                         CallModeCase{"OnceADayRecorded", "15.12.2026", 1, true, "Nur beim ersten Start"},
                                         CallModeCase{"OnceADayNotYetRecorded", "14.12.2026", 1, false, "Nur beim ersten Start"},
                                         CallModeCase{"ModeTwoNeverExits", "15.12.2026", 2, false, "Nur beim ersten Start"}),
                         kerbelin::test::RowName());

TEST_F(StartupTest, DayAlreadyRecordedOnlyWhenTheSequenceWouldExitQuietly)
{
    const QDate today(2026, 12, 15);
    const auto recorded = [&] { return DayAlreadyRecorded(ReadSettings(places.settings.iniPath), today); };
    EXPECT_FALSE(recorded()); // no settings: a first start writes
    const std::tuple<QString, int, bool> cases[] = {{"15.12.2026", 1, true},
                                                    {"14.12.2026", 1, false},
                                                    {"15.12.2026", 0, false},
                                                    {"15.12.2026", 2, false},
                                                    {"15.12.2026", 257, true}};
    for (const auto &[lastCall, callMode, isRecorded] : cases) {
        writeSettings(lastCall, callMode);
        EXPECT_EQ(recorded(), isRecorded) << callMode;
    }
    writeFile(places.settings.iniPath, "[Aufrufdatum]\nDatum=15.12.2026\n[Aufruf]\nAufruf=1\n");
    EXPECT_FALSE(recorded()); // no folder yet: a first start
}

TEST_F(StartupTest, FailuresEndTheSequenceAtTheirStep)
{
    writeSettings("14.12.2026", 0);
    EXPECT_EQ(start().messages, QStringList{"Datei nicht gefunden: " + dir.filePath("KERBELIN.TXT")});
    EXPECT_EQ(session.todayCaption, "Heute ist der 15.12.2026");
    EXPECT_EQ(session.callModeCaption, "bei jedem Start");
    EXPECT_FALSE(session.announces());
    EXPECT_EQ(session.state.announceCount, 0);

    writeFile(dir.filePath("KERBELIN.TXT"), "Hans Meier,\nAnna,15.12.1990\nOtto,14.12.1980\n");
    writeSettings("kaputt", 0);
    EXPECT_EQ(start().messages,
              (QStringList{"Zeile 1: 'Hans Meier,': '' ist kein gültiger Integerwert",
                           "Kerbelin.ini, [Aufrufdatum] Datum: 'kaputt' ist kein gültiges Datum"}));
    EXPECT_EQ(session.found.today.lines, QStringList{"Anna  36 Jahre"});
    EXPECT_EQ(session.found.upcoming.size(), 1);
    EXPECT_TRUE(session.found.missed.days.isEmpty() && session.found.missed.caption.isEmpty());
    EXPECT_TRUE(session.announces());
}

TEST_F(StartupTest, FirstStartThatCannotWriteStopsAtOnce)
{
    writeFile(dir.filePath("KERBELIN.TXT"), "Anna,15.12.1990\n");
    places.settings.iniPath = dir.filePath("folder");
    QDir().mkpath(places.settings.iniPath);
    EXPECT_EQ(start().messages, QStringList{"In " + places.settings.iniPath + " kann nicht geschrieben werden"});
    EXPECT_FALSE(session.settingsApplied);
    EXPECT_EQ(session.callModeCaption, "");
    EXPECT_EQ(session.todayCaption, "");
    EXPECT_TRUE(session.found.today.lines.isEmpty());
}

} // namespace
