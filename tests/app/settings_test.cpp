// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/inifile.h"
#include "app/settings.h"

#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace kerbelin;
using kerbelin::test::readFile;
using kerbelin::test::thrownMessage;
using kerbelin::test::writeFile;

namespace {

// Each test gets its own temporary folder, a fixed clock and a fixed window, so whole files can be
// compared byte for byte. The config folder is not created here: a test that does not call
// writeSettings() starts with neither file nor folder.
class SettingsTest : public testing::Test {
protected:
    // Must stay above iniPath, whose initialiser uses it; members are initialised in the order of
    // their declaration.
    QTemporaryDir dir;
    QString iniPath = dir.filePath("config/Kerbelin.ini");
    const QString recordings = "/opt/kerbelin/share/kerbelin/Alphabet/";
    FixedClock clock{QDate(2026, 12, 15)};
    QRect window{353, 180, 669, 654}; // the design's place and size, in device pixels

    // Replaces the whole file, so a loop over cases carries no key from one case to the next.
    void writeSettings(const QByteArray &content)
    {
        QDir().mkpath(dir.filePath("config"));
        writeFile(iniPath, content);
    }
};

// The complete file after a first start, including section order and line ends.
// TheSourcesAreReadAndSavedApartFromTheRest builds on it too, so a change here reaches that test.
const char FirstStartFile[] =
    "[Aufrufdatum]\nDatum=15.12.2026\n[Top]\nTop=0\n[Left]\nLeft=0\n[Width]\nWidth=535\n[Height]\nHeight=523\n"
    "[Sprachausgabe-Pfad]\nPath=/opt/kerbelin/share/kerbelin/Alphabet/\n[Aufruf]\nAufruf=0\n";

TEST_F(SettingsTest, FirstStartWritesTheSevenKeysInOrder)
{
    // Nothing exists at this path yet: reading must give defaults, not an error, and must leave
    // the choice of a first start to the caller.
    const StoredSettings settings = ReadSettings(iniPath);
    EXPECT_TRUE(settings.isFirstStart());
    EXPECT_EQ(settings.lastCallText, "");
    // The folder defaults to the word "Path", which doubles as the mark of a first start; see
    // FirstStartMark.
    EXPECT_EQ(settings.choices, (StoredChoices{"Path", 0}));
    // The four numbers are optional, so a missing value is not mistaken for a stored 0.
    EXPECT_FALSE(settings.windowRect.top || settings.windowRect.left || settings.windowRect.width || settings.windowRect.height);
    // The config folder is missing as well, so this call has to create it. It returns the choices
    // it wrote, with the real folder in place of "Path".
    const StoredChoices written =
        WriteFirstStartSettings(iniPath, clock, {QSize(535, 523)}, recordings); // the design size at 96 dpi
    EXPECT_EQ(readFile(iniPath), FirstStartFile);
    EXPECT_EQ(written, (StoredChoices{"/opt/kerbelin/share/kerbelin/Alphabet/", 0}));
}

TEST_F(SettingsTest, SecondStartReadsTheValues)
{
    // Mixes the spellings the reader accepts: names in any case, blanks around "=", and
    // hexadecimal as $10 (16) or 0x2A8 (2*256 + 10*16 + 8 = 680).
    writeSettings("[aufrufdatum]\ndatum=14.12.2026 und mehr\n[TOP]\ntop = 12\n[Left]\nLeft=$10\n[Width]\nWidth=0x2A8\n"
                  "[Height]\nHeight=abc\n[Sprachausgabe-Pfad]\nPath=/home/anna/Stimmen/\n[Aufruf]\nAufruf=257\n");
    const StoredSettings settings = ReadSettings(iniPath);
    // Only the date is kept; the text after it is dropped.
    EXPECT_EQ(settings.lastCallText, "14.12.2026");
    EXPECT_EQ(settings.windowRect.top, 12);
    EXPECT_EQ(settings.windowRect.left, 16);
    EXPECT_EQ(settings.windowRect.width, 680);
    EXPECT_EQ(settings.windowRect.height, std::nullopt); // malformed: the window keeps its value
    // The stored number stays whole in the choices; callMode() alone narrows it, 257 - 256 = 1.
    EXPECT_EQ(settings.choices, (StoredChoices{"/home/anna/Stimmen/", 257}));
    EXPECT_EQ(settings.callMode(), 1); // the low 8 bits of 257
    EXPECT_FALSE(settings.isFirstStart());
}

TEST_F(SettingsTest, FirstStartMark)
{
    // A first start is a folder that reads exactly "Path", either stored so or by default because
    // the key is missing. In the third case the key is named Pfad, so the default applies although
    // Aufruf is set. The lower-case "path" and an empty value are real settings.
    const std::pair<const char *, bool> cases[] = {
        {"[Sprachausgabe-Pfad]\nPath=Path\n", true},
        {"[Sprachausgabe-Pfad]\nPath=path\n", false},
        {"[Sprachausgabe-Pfad]\nPfad=/x/\n[Aufruf]\nAufruf=2\n", true},
        {"[Sprachausgabe-Pfad]\nPath=\n", false},
    };
    for (const auto &[content, firstStart] : cases) {
        writeSettings(content);
        EXPECT_EQ(ReadSettings(iniPath).isFirstStart(), firstStart) << content;
    }
}

TEST_F(SettingsTest, RecordCallWritesFiveKeysAndKeepsEveryOtherLine)
{
    writeSettings("; Kommentar\n[Aufrufdatum]\nDatum=01.01.2026\n\n[Sprachausgabe-Pfad]\nPath=/x/\n[Aufruf]\nAufruf=1\n"
                  "[Fremd]\nSchluessel=Wert\n[Top]\nTop=5\n");
    // Shifts the window past the left screen edge without changing its size; the negative number
    // has to reach the file as it is.
    window.moveLeft(-7);
    RecordCall(window, clock, iniPath);
    // The five keys are the date, Top, Left, Width and Height. Those already there change where
    // they stand, and missing ones go to the end. The comment, the blank line, the unknown
    // section, the folder and the call mode stay.
    EXPECT_EQ(readFile(iniPath),
              "; Kommentar\n[Aufrufdatum]\nDatum=15.12.2026\n\n[Sprachausgabe-Pfad]\nPath=/x/\n[Aufruf]\nAufruf=1\n"
              "[Fremd]\nSchluessel=Wert\n[Top]\nTop=180\n[Left]\nLeft=-7\n[Width]\nWidth=669\n[Height]\nHeight=654\n");
}

// Where the program is not told its window's place (Wayland), a call records the size alone.
TEST_F(SettingsTest, ACallWithoutAPositionKeepsTheStoredOne)
{
    writeSettings("[Aufrufdatum]\nDatum=01.01.2026\n[Top]\nTop=5\n[Left]\nLeft=6\n[Sprachausgabe-Pfad]\nPath=/x/\n");
    // With `false` the position is unknown, so -3 and -30 must not appear in the file. Width and
    // Height are still recorded.
    RecordCall(RecordedRect(QRect(-3, -30, 535, 523), false), clock, iniPath);
    EXPECT_EQ(readFile(iniPath),
              "[Aufrufdatum]\nDatum=15.12.2026\n[Top]\nTop=5\n[Left]\nLeft=6\n[Sprachausgabe-Pfad]\nPath=/x/\n"
              "[Width]\nWidth=535\n[Height]\nHeight=523\n");
    // Saving from the dialog follows the same rule as a call: new size, old position.
    SaveSettings(RecordedRect(QRect(-3, -30, 600, 500), false), clock, iniPath, {"/x/", 1});
    const StoredSettings settings = ReadSettings(iniPath);
    EXPECT_EQ(settings.windowRect.top, 5);
    EXPECT_EQ(settings.windowRect.left, 6);
    EXPECT_EQ(settings.windowRect.width, 600);
}

// A size says at which device pixel ratio it was taken; a file of a desktop without scaling keeps
// its keys as they always were.
TEST_F(SettingsTest, TheSizeKeepsTheRatioItWasTakenAt)
{
    // The percentage is divided by 100, so 150 gives 1.5. Zero, a word or a value as large as 5000
    // is not used, and the ratio is then 1.0.
    const struct {
        const char *stored;
        double ratio;
    } reads[] = {
        {"", 1.0},
        {"[Skalierung]\nProzent=200\n", 2.0},
        {"[Skalierung]\nProzent=150\n", 1.5},
        {"[Skalierung]\nProzent=0\n", 1.0},
        {"[Skalierung]\nProzent=zwei\n", 1.0},
        {"[Skalierung]\nProzent=5000\n", 1.0},
    };
    for (const auto &r : reads) {
        writeSettings(QByteArray("[Width]\nWidth=535\n") + r.stored);
        EXPECT_EQ(ReadSettings(iniPath).windowRect.ratio, r.ratio) << r.stored;
    }

    // At ratio 1 no [Skalierung] section may appear. QRect takes left before top, hence Left=2 and
    // Top=1.
    const QByteArray unscaled =
        "[Aufrufdatum]\nDatum=15.12.2026\n[Top]\nTop=1\n[Left]\nLeft=2\n[Width]\nWidth=535\n[Height]\nHeight=523\n";
    writeSettings("");
    RecordCall(RecordedRect(QRect(2, 1, 535, 523)), clock, iniPath);
    EXPECT_EQ(readFile(iniPath), unscaled);
    // The same window at ratio 2: 2 * 535 = 1070 and 2 * 523 = 1046 device pixels.
    RecordCall(RecordedRect(QRect(2, 1, 1070, 1046), true, 2.0), clock, iniPath);
    EXPECT_EQ(ReadSettings(iniPath).windowRect.ratio, 2.0);
    EXPECT_TRUE(readFile(iniPath).endsWith("[Skalierung]\nProzent=200\n"));
    // Back at ratio 1, the key says so rather than going.
    SaveSettings(RecordedRect(QRect(2, 1, 535, 523)), clock, iniPath, {"/x/", 0});
    // If the key kept its 200, the next start would take the 535 for a size at ratio 2.
    EXPECT_EQ(ReadSettings(iniPath).windowRect.ratio, 1.0);
    EXPECT_TRUE(readFile(iniPath).contains("[Skalierung]\nProzent=100\n"));
    // A first start records the ratio of its size as well; this one goes to a second file, so
    // nothing stored above plays a part.
    WriteFirstStartSettings(dir.filePath("config/second.ini"), clock, {QSize(1070, 1046), 2.0}, recordings);
    EXPECT_EQ(ReadSettings(dir.filePath("config/second.ini")).windowRect.ratio, 2.0);
}

// A size says at which resolution it was taken, Xft.dpi included: written where it is not 96 a
// unit of the ratio, or where the file holds it already.
TEST_F(SettingsTest, TheSizeKeepsTheResolutionItWasTakenAt)
{
    // Without a DPI key the resolution is 96 times the ratio, so 200 percent gives 192. A usable
    // DPI key takes precedence: 288 beside 200 percent stays 288. Zero, a word or 99999 counts as
    // no key.
    const struct {
        const char *stored;
        double dpi;
    } reads[] = {
        {"", 96},
        {"[Skalierung]\nProzent=200\n", 192},
        {"[Skalierung]\nDPI=144\n", 144},
        {"[Skalierung]\nProzent=200\nDPI=288\n", 288},
        {"[Skalierung]\nDPI=0\n", 96},
        {"[Skalierung]\nDPI=viel\n", 96},
        {"[Skalierung]\nDPI=99999\n", 96},
    };
    for (const auto &r : reads) {
        writeSettings(QByteArray("[Width]\nWidth=535\n") + r.stored);
        EXPECT_EQ(ReadSettings(iniPath).windowRect.storedDpi(), r.dpi) << r.stored;
    }
    const QByteArray unscaled =
        "[Aufrufdatum]\nDatum=15.12.2026\n[Top]\nTop=1\n[Left]\nLeft=2\n[Width]\nWidth=535\n[Height]\nHeight=523\n";
    writeSettings("");
    // 96 at ratio 1 is what a reader assumes anyway, so a file without the key stays without it.
    RecordCall(RecordedRect(QRect(2, 1, 535, 523), true, 1.0, 96), clock, iniPath);
    EXPECT_EQ(readFile(iniPath), unscaled);
    // 144 is 1.5 * 96, and the size has grown with it: 535 * 1.5 = 802.5, rounded to 803. The
    // ratio is still 1, so the section gets a DPI key and no Prozent.
    RecordCall(RecordedRect(QRect(2, 1, 803, 785), true, 1.0, 144), clock, iniPath);
    EXPECT_TRUE(readFile(iniPath).endsWith("[Skalierung]\nDPI=144\n"));
    // Back at 96 the key is already in the file and must be overwritten, or the 144 would be
    // applied to the smaller size.
    RecordCall(RecordedRect(QRect(2, 1, 535, 523), true, 1.0, 96), clock, iniPath);
    EXPECT_TRUE(readFile(iniPath).endsWith("[Skalierung]\nDPI=96\n"));
    EXPECT_EQ(ReadSettings(iniPath).windowRect.storedDpi(), 96);
    // 120 is 1.25 * 96, which turns 535 by 523 into about 669 by 654.
    WriteFirstStartSettings(dir.filePath("config/second.ini"), clock, {QSize(669, 654), 1.0, 120}, recordings);
    EXPECT_EQ(ReadSettings(dir.filePath("config/second.ini")).windowRect.storedDpi(), 120);
}

TEST_F(SettingsTest, QuitKeepsWhatAnotherKerbelinSavedMeanwhile)
{
    writeSettings("[Aufrufdatum]\nDatum=01.01.2026\n[Sprachausgabe-Pfad]\nPath=/x/\n[Aufruf]\nAufruf=0\n");
    // A second window's settings dialog saves a new folder and call mode; then this one quits.
    SaveSettings(QRect(0, 0, 669, 654), clock, iniPath, {"/anders/", 1});
    // RecordCall is given the window and the clock but no choices, so quitting cannot put an older
    // folder or call mode over the newer one.
    RecordCall(window, clock, iniPath);
    const IniFile ini(iniPath);
    EXPECT_EQ(ini.readText("Sprachausgabe-Pfad", "Path", "-"), "/anders/");
    EXPECT_EQ(ini.readInteger("Aufruf", "Aufruf", -1), 1);
}

TEST_F(SettingsTest, SaveSettingsWritesTheFolderAsTyped)
{
    SaveSettings(window, clock, iniPath, {"  Stimmen ohne Schrägstrich", 1});
    const IniFile ini(iniPath);
    // No slash is added at the end and the umlaut survives. The two leading blanks do not come
    // back.
    EXPECT_EQ(ini.readText("Sprachausgabe-Pfad", "Path", "-"), "Stimmen ohne Schrägstrich");
    EXPECT_EQ(ini.readInteger("Aufruf", "Aufruf", -1), 1);
    EXPECT_EQ(ini.readText("Aufrufdatum", "Datum", "-"), "15.12.2026");
}

TEST_F(SettingsTest, ValuesCannotAddLines)
{
    // Written unchanged, this folder would open an [Aufruf] section of its own with the value 1.
    // The line breaks are taken out and the rest stays as one value.
    SaveSettings(window, clock, iniPath, {"/x/\n[Aufruf]\r\nAufruf=1", 0});
    const IniFile ini(iniPath);
    EXPECT_EQ(ini.readText("Sprachausgabe-Pfad", "Path", "-"), "/x/[Aufruf]Aufruf=1");
    EXPECT_EQ(ini.readInteger("Aufruf", "Aufruf", -1), 0);
    // Catches breaks the two reads above could overlook: with the value's own two line ends the
    // count would be 18.
    EXPECT_EQ(readFile(iniPath).count('\n'), 16);
}

// Where 29 February falls in other years: a missing key or a value the dialog cannot choose is
// the default, 28 February; the dialog's choice is saved and read back.
TEST_F(SettingsTest, TheLeapDayRuleIsReadAndSaved)
{
    // A number outside 0 to 2 and a word both fall back to 28 February. Names ignore case and a
    // blank before the number is allowed, as the fourth case shows.
    const std::pair<const char *, LeapDayRule> cases[] = {
        {"", LeapDayRule::OnFeb28},
        {"[Schaltjahr]\nSchaltjahr=0\n", LeapDayRule::OnFeb28},
        {"[Schaltjahr]\nSchaltjahr=1\n", LeapDayRule::OnMar1},
        {"[schaltjahr]\nSCHALTJAHR= 2\n", LeapDayRule::OnlyOnFeb29},
        {"[Schaltjahr]\nSchaltjahr=3\n", LeapDayRule::OnFeb28},
        {"[Schaltjahr]\nSchaltjahr=eins\n", LeapDayRule::OnFeb28},
    };
    for (const auto &[content, rule] : cases) {
        writeSettings("[Sprachausgabe-Pfad]\nPath=/x/\n" + QByteArray(content));
        EXPECT_EQ(ReadSettings(iniPath).leapDays(), rule) << content;
    }
    // The rule is kept in the choices as a plain number, hence the cast.
    SaveSettings(window, clock, iniPath, {"/x/", 0, int(LeapDayRule::OnMar1)});
    EXPECT_EQ(ReadSettings(iniPath).leapDays(), LeapDayRule::OnMar1);
    RecordCall(window, clock, iniPath); // Quit keeps it
    EXPECT_EQ(ReadSettings(iniPath).leapDays(), LeapDayRule::OnMar1);
}

TEST_F(SettingsTest, LongTextsAreReadCut)
{
    writeSettings("[Sprachausgabe-Pfad]\nPath=" + QByteArray(3000, 'a') + "\n");
    // Of 3000 characters 2047 are returned, and the rest is dropped without an error.
    EXPECT_EQ(IniFile(iniPath).readText("Sprachausgabe-Pfad", "Path", "-").size(), 2047);
}

TEST_F(SettingsTest, ARefusedWriteLeavesTheFileWhole)
{
    writeSettings("[Aufrufdatum]\nDatum=01.01.2026\n");
    const QByteArray before = readFile(iniPath);
    // Readable for all, but nobody may put a new file into the folder.
    const auto readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther;
    // A temporary folder is open to its owner only, so others must first be let in for the child
    // to get as far as the settings file.
    QFile::setPermissions(dir.path(), readOnly);
    QFile::setPermissions(dir.filePath("config"), readOnly);
    // Others may read the file but not write it, so writing in place is closed to the child as
    // well as replacing it.
    QFile::setPermissions(iniPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    // Captures by reference: the second use below runs with the new iniPath.
    const auto record = [&] { RecordCall(window, clock, iniPath); };
    // Runs in a child that has given up its user, so this process keeps the rights it needs to
    // look at the file and to clean up.
    EXPECT_EQ(kerbelin::test::messageInChild(kerbelin::test::becomeNobody, record),
              "In " + iniPath + " kann nicht geschrieben werden");
    EXPECT_EQ(readFile(iniPath), before);
    // Write permission returns before the next step creates a folder here, and so that the
    // temporary folder can be removed at the end.
    QFile::setPermissions(dir.filePath("config"), readOnly | QFile::WriteOwner);
    QFile::setPermissions(dir.path(), readOnly | QFile::WriteOwner);

    // A folder under the settings file's name.
    iniPath = dir.filePath("config/folder.ini");
    QDir().mkpath(iniPath);
    // The same message as for missing permissions, this time in the test's own process.
    EXPECT_EQ(thrownMessage(record), "In " + iniPath + " kann nicht geschrieben werden");
}

TEST_F(SettingsTest, AnUnreadableFileIsNeverReplaced)
{
    writeSettings("[Aufrufdatum]\nDatum=01.01.2026\n");
    // Takes all permissions from the file, its owner's included.
    QFile::setPermissions(iniPath, {});
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther);
    // Everyone may create files in this folder, so the permissions would allow a replacement. The
    // refusal has to come from the file being unreadable, since otherwise its content would be
    // lost unseen.
    QFile::setPermissions(dir.filePath("config"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::WriteOther
                              | QFile::ExeOther);
    const auto firstStart = [&] { WriteFirstStartSettings(iniPath, clock, {window.size()}, recordings); };
    EXPECT_EQ(kerbelin::test::messageInChild(kerbelin::test::becomeNobody, firstStart),
              "In " + iniPath + " kann nicht geschrieben werden");
    // Readable again, so that the comparison below can open it.
    QFile::setPermissions(iniPath, QFile::ReadOwner);
    EXPECT_EQ(readFile(iniPath), "[Aufrufdatum]\nDatum=01.01.2026\n");
}

TEST_F(SettingsTest, UnreadableOrOddFilesReadAsDefaults)
{
    QDir().mkpath(iniPath); // a folder where the file should be
    // 42 is the caller's default; getting it back shows that the folder was treated as a file
    // without keys.
    EXPECT_EQ(IniFile(iniPath).readInteger("Top", "Top", 42), 42);
    // The length is given because the first byte is NUL, which would end a C string at once. The
    // header has no closing bracket and the value is a control character, so no number can be
    // found.
    writeFile(dir.filePath("garbage.ini"), QByteArray("\x00\xff[Top\nTop=\x01\n=\n[", 17));
    EXPECT_EQ(IniFile(dir.filePath("garbage.ini")).readInteger("Top", "Top", 42), 42);
}

TEST_F(SettingsTest, DefaultPathFollowsTheConfigurationFolder)
{
    // The variable stays set for the rest of the process. The other tests here name their file
    // themselves and do not depend on it.
    qputenv("XDG_CONFIG_HOME", dir.filePath("xdg").toUtf8());
    EXPECT_EQ(DefaultSettingsPath(), dir.filePath("xdg/Kerbelin.ini"));
}

} // namespace

namespace {
// The reminder's choices: on at 09:00 with three days ahead where the file has no keys, what the
// file holds where it holds something readable, the lead time held to 0 to 30.
TEST_F(SettingsTest, TheReminderChoicesAreReadAndSaved)
{
    // A bad value falls back by itself and leaves the other keys alone. For notifications only 0
    // switches them off; 2 and a word leave them on. The lead time is clamped: 45 becomes 30 and
    // -2 becomes 0, and numbers too large for an int go to the same ends by their sign, while a
    // word gives the default 3.
    const struct {
        const char *keys;
        bool notifications;
        QTime time;
        int leadDays;
    } cases[] = {
        {"", true, QTime(9, 0), 3},
        {"[Benachrichtigung]\nBenachrichtigung=0\n", false, QTime(9, 0), 3},
        {"[Benachrichtigung]\nBenachrichtigung=2\n[Uhrzeit]\nUhrzeit=7:30\n[Vorlauf]\nTage=0\n", true, QTime(7, 30), 0},
        {"[Uhrzeit]\nUhrzeit=18:05\n[Vorlauf]\nTage=14\n", true, QTime(18, 5), 14},
        {"[Uhrzeit]\nUhrzeit=25:00\n[Vorlauf]\nTage=45\n", true, QTime(9, 0), 30},
        {"[Uhrzeit]\nUhrzeit=neun\n[Vorlauf]\nTage=-2\n", true, QTime(9, 0), 0},
        {"[Vorlauf]\nTage=drei\n", true, QTime(9, 0), 3},
        {"[Benachrichtigung]\nBenachrichtigung=nein\n[Uhrzeit]\nUhrzeit=25:99\n[Vorlauf]\nTage=99999999999999\n", true,
         QTime(9, 0), 30},
        {"[Vorlauf]\nTage=-99999999999999\n", true, QTime(9, 0), 0},
    };
    for (const auto &c : cases) {
        writeSettings("[Sprachausgabe-Pfad]\nPath=/x/\n" + QByteArray(c.keys));
        const StoredChoices read = ReadSettings(iniPath).choices;
        EXPECT_EQ(read.notifications, c.notifications) << c.keys;
        EXPECT_EQ(read.reminderTime, c.time) << c.keys;
        EXPECT_EQ(read.leadDays, c.leadDays) << c.keys;
    }
    writeSettings("[Sprachausgabe-Pfad]\nPath=/x/\n");
    // Only the first three values are given, so the reminder's fields keep their defaults.
    StoredChoices chosen{"/x/", 0, 0};
    SaveSettings(window, clock, iniPath, chosen);
    EXPECT_FALSE(readFile(iniPath).contains("Uhrzeit")) << "the defaults, untouched, add no keys";
    // All three now differ from their defaults, so each of their keys has to appear.
    chosen.notifications = false;
    chosen.reminderTime = QTime(20, 15);
    chosen.leadDays = 7;
    SaveSettings(window, clock, iniPath, chosen);
    EXPECT_TRUE(
        readFile(iniPath).contains("[Benachrichtigung]\nBenachrichtigung=0\n[Uhrzeit]\nUhrzeit=20:15\n[Vorlauf]\nTage=7\n"));
    // Compares the choices as a whole, so a field that is written but not read back fails here.
    EXPECT_EQ(ReadSettings(iniPath).choices, chosen);
}

// The address books beside the list: read from their two keys, items separated by "|", blanks
// around them dropped; saved without touching another key, and read back as saved.
TEST_F(SettingsTest, TheSourcesAreReadAndSavedApartFromTheRest)
{
    // The two bars at the end must not yield empty names, and the colon, the blank and the @
    // inside a name belong to it.
    writeSettings(QByteArray(FirstStartFile)
                  + "[Adressbuecher]\nEvolution=Persönlich | Google: "
                    "anna@example.org||\n[vCard-Ordner]\nOrdner=/home/a/.local/share/contacts\n");
    const ContactSources read = ReadSettings(iniPath).sources;
    EXPECT_EQ(read.books, (QStringList{"Persönlich", "Google: anna@example.org"}));
    EXPECT_EQ(read.folders, QStringList{"/home/a/.local/share/contacts"});
    EXPECT_FALSE(read.isEmpty());

    const ContactSources chosen{{"Persönlich"}, {"/a/karten", "/b/karten"}};
    // Takes the sources alone, without window, clock or choices. The date from the first start
    // must therefore still be there afterwards.
    SaveContactSources(iniPath, chosen);
    const StoredSettings settings = ReadSettings(iniPath);
    EXPECT_EQ(settings.sources, chosen);
    EXPECT_EQ(settings.lastCallText, "15.12.2026");
    // Empty sources must clear what was saved before; leaving the old keys as they are would bring
    // the books back at the next read.
    SaveContactSources(iniPath, {});
    EXPECT_TRUE(ReadSettings(iniPath).sources.isEmpty());
}

} // namespace
