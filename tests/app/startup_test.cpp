#include "app/startup.h"

#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace kerbelin;
using kerbelin::test::writeFile;

namespace {

class FakeStartupWindow final : public StartupWindow {
public:
    test::RecordingResults results;
    QString todayCaption = "Label1", callModeCaption;
    bool editorClosed = false, saveAndDiscardDisabled = false;
    int top = 180, left = 353, width = 669, height = 654;

    void showTodaysBirthday(const QString &line) override { results.showTodaysBirthday(line); }
    void showUpcomingBirthday(const QString &line) override { results.showUpcomingBirthday(line); }
    void showMissedBirthdays(QByteArrayView lines) override { results.showMissedBirthdays(lines); }
    void showMissedSearchCaption(const QString &caption) override { results.showMissedSearchCaption(caption); }
    void scheduleAnnouncement() override { results.scheduleAnnouncement(); }
    void closeListEditor() override { editorClosed = true; }
    void disableSaveAndDiscard() override { saveAndDiscardDisabled = true; }
    void showTodayCaption(const QString &caption) override { todayCaption = caption; }
    void showCallModeCaption(const QString &caption) override { callModeCaption = caption; }
    int windowTop() const override { return top; }
    int windowLeft() const override { return left; }
    int windowWidth() const override { return width; }
    int windowHeight() const override { return height; }
    void setWindowTop(int value) override { top = value; }
    void setWindowLeft(int value) override { left = value; }
    void setWindowWidth(int value) override { width = value; }
    void setWindowHeight(int value) override { height = value; }
};

class StartupTest : public testing::Test {
protected:
    QTemporaryDir dir;
    StartupPlaces places{{dir.filePath("Kerbelin.ini"), "/usr/share/kerbelin/Alphabet/"}, dir.path()};
    FixedClock clock{QDate(2026, 12, 15)};
    ProgramState state;
    FakeStartupWindow window;

    void writeSettings(const QString &lastCall, int callMode)
    {
        writeFile(places.settings.iniPath, QStringLiteral("[Aufrufdatum]\nDatum=%1\n[Sprachausgabe-Pfad]\nPath=/x/\n"
                                                          "[Aufruf]\nAufruf=%2\n").arg(lastCall).arg(callMode).toUtf8());
    }
    QByteArray settingsFile() const { return test::readFile(places.settings.iniPath); }
    StartupResult start() { return FormCreate(state, window, clock, places); }
};

TEST_F(StartupTest, FirstStartShowsTodayAndUpcomingWithoutAnError)
{
    writeFile(dir.filePath("kerbelin.txt"), "Anna Berg,15.12.1990\nOtto,16.12.1980\n");
    const StartupResult result = start();
    EXPECT_FALSE(result.exitQuietly);
    EXPECT_TRUE(result.messages.isEmpty());
    EXPECT_EQ(window.todayCaption, "Heute ist der 15.12.2026");
    EXPECT_EQ(window.callModeCaption, "bei jedem Start");
    EXPECT_EQ(window.results.today, QStringList{"Anna Berg  36 Jahre"});
    EXPECT_EQ(window.results.upcoming, QStringList{"Otto  46 Jahre am 16.12."});
    EXPECT_TRUE(window.results.missedCaption.isEmpty());
    EXPECT_TRUE(window.editorClosed && window.saveAndDiscardDisabled);
    EXPECT_TRUE(settingsFile().startsWith("[Aufrufdatum]\nDatum=15.12.2026\n"));
    // The first-start values take effect at the next start only.
    EXPECT_EQ(std::tie(window.top, window.left, window.width, window.height), std::make_tuple(180, 353, 669, 654));
}

struct CallModeCase {
    const char *name;
    friend void PrintTo(const CallModeCase &c, std::ostream *out) { *out << c.name; }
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
    const StartupResult result = start();
    EXPECT_EQ(result.exitQuietly, c.exits);
    EXPECT_TRUE(result.messages.isEmpty());
    EXPECT_EQ(window.callModeCaption, c.callModeCaption);
    EXPECT_EQ(window.todayCaption, c.exits ? "Label1" : "Heute ist der 15.12.2026");
    EXPECT_EQ(window.results.today.size(), c.exits ? 0 : 1);
    EXPECT_EQ(settingsFile(), before);
}

INSTANTIATE_TEST_SUITE_P(Table, CallModeTest, testing::Values(
    CallModeCase{"EveryStart", "15.12.2026", 0, false, "bei jedem Start"},
    CallModeCase{"OnceADayRecorded", "15.12.2026", 1, true, "Nur beim ersten Start"},
    CallModeCase{"OnceADayNotYetRecorded", "14.12.2026", 1, false, "Nur beim ersten Start"},
    CallModeCase{"ModeTwoNeverExits", "15.12.2026", 2, false, "Nur beim ersten Start"}),
    kerbelin::test::RowName());

TEST_F(StartupTest, DayAlreadyRecordedOnlyWhenTheSequenceWouldExitQuietly)
{
    const QDate today(2026, 12, 15);
    EXPECT_FALSE(DayAlreadyRecorded(places.settings.iniPath, today)); // no settings: a first start writes
    const std::tuple<QString, int, bool> cases[] = {
        {"15.12.2026", 1, true}, {"14.12.2026", 1, false}, {"15.12.2026", 0, false}, {"15.12.2026", 2, false},
        {"15.12.2026", 257, true}};
    for (const auto &[lastCall, callMode, recorded] : cases) {
        writeSettings(lastCall, callMode);
        EXPECT_EQ(DayAlreadyRecorded(places.settings.iniPath, today), recorded) << callMode;
    }
    writeFile(places.settings.iniPath, "[Aufrufdatum]\nDatum=15.12.2026\n[Aufruf]\nAufruf=1\n");
    EXPECT_FALSE(DayAlreadyRecorded(places.settings.iniPath, today)); // no folder yet: a first start
}

TEST_F(StartupTest, FailuresEndTheSequenceAtTheirStep)
{
    writeSettings("14.12.2026", 0);
    EXPECT_EQ(start().messages, QStringList{"Datei nicht gefunden: " + dir.filePath("KERBELIN.TXT")});
    EXPECT_EQ(window.todayCaption, "Heute ist der 15.12.2026");
    EXPECT_EQ(window.callModeCaption, "bei jedem Start");

    writeFile(dir.filePath("KERBELIN.TXT"), "Hans Meier,\nAnna,15.12.1990\nOtto,14.12.1980\n");
    writeSettings("kaputt", 0);
    window = FakeStartupWindow();
    EXPECT_EQ(start().messages, (QStringList{"Zeile 1: 'Hans Meier,': '' ist kein gültiger Integerwert",
                                             "Kerbelin.ini, [Aufrufdatum] Datum: 'kaputt' ist kein gültiges Datum"}));
    EXPECT_EQ(window.results.today, QStringList{"Anna  36 Jahre"});
    EXPECT_EQ(window.results.upcoming.size(), 1);
    EXPECT_TRUE(window.results.missed.isEmpty());
}

TEST_F(StartupTest, FirstStartThatCannotWriteStopsAtOnce)
{
    writeFile(dir.filePath("KERBELIN.TXT"), "Anna,15.12.1990\n");
    places.settings.iniPath = dir.filePath("folder");
    QDir().mkpath(places.settings.iniPath);
    EXPECT_EQ(start().messages, QStringList{"In " + places.settings.iniPath + " kann nicht geschrieben werden"});
    EXPECT_FALSE(window.editorClosed);
    EXPECT_EQ(window.todayCaption, "Label1");
    EXPECT_TRUE(window.results.today.isEmpty());
}

} // namespace
