// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/autostart.h"
#include "app/commandline.h"
#include "app/listplace.h"

#include "core/errors.h"

#include "support/test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace kerbelin;
using kerbelin::test::readFile;
using kerbelin::test::writeFile;

namespace {

struct ParseCase : kerbelin::test::NamedCase {
    QStringList arguments;
    CommandKind kind;
    QString complaint;
    // Has a default so that the rows without files can leave it out.
    QStringList files = {};
};

class ParseCommandLineTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseCommandLineTest, NamesTheCommand)
{
    const Command command = ParseCommandLine(GetParam().arguments);
    // All three parts are compared in every row, so a valid command must also carry no complaint,
    // and a refused one no files: "--export-ics a.ics b.ics" expects an empty list although a.ics
    // came first.
    EXPECT_EQ(command.kind, GetParam().kind);
    EXPECT_EQ(command.complaint, GetParam().complaint);
    EXPECT_EQ(command.files, GetParam().files);
}

// A complaint names the first argument that does not fit: "b.ics" after a complete export,
// "--help" after "--autostart". Only a leading --help or --version makes the rest irrelevant.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseCommandLineTest,
    testing::Values(
        ParseCase{"NoArgumentShowsTheWindow", {}, CommandKind::ShowWindow, {}},
        ParseCase{"Help", {"--help"}, CommandKind::Help, {}}, ParseCase{"ShortHelp", {"-h"}, CommandKind::Help, {}},
        ParseCase{"Version", {"--version"}, CommandKind::Version, {}},
        ParseCase{"Autostart", {"--autostart"}, CommandKind::EnableAutostart, {}},
        ParseCase{"NoAutostart", {"--no-autostart"}, CommandKind::DisableAutostart, {}},
        ParseCase{"UnknownOption", {"--autostrat"}, CommandKind::Invalid, "unbekannte Option „--autostrat“"},
        ParseCase{"PlainWord", {"KERBELIN.TXT"}, CommandKind::Invalid, "unbekannte Option „KERBELIN.TXT“"},
        ParseCase{"SecondOption", {"--autostart", "--help"}, CommandKind::Invalid, "unbekannte Option „--help“"},
        // --help and --version win over anything after them.
        ParseCase{"HelpBeforeVersion", {"--help", "--version"}, CommandKind::Help, {}},
        ParseCase{"VersionBeforeAnything", {"--version", "--bunt", "x"}, CommandKind::Version, {}},
        ParseCase{"QtOption", {"-platform"}, CommandKind::Invalid, "unbekannte Option „-platform“"},
        ParseCase{"ImportOneFile", {"--import", "a.vcf"}, CommandKind::Import, {}, {"a.vcf"}},
        ParseCase{"ImportSeveralFiles", {"--import", "a.vcf", "b.csv"}, CommandKind::Import, {}, {"a.vcf", "b.csv"}},
        ParseCase{"ImportWithoutAFile", {"--import"}, CommandKind::Invalid, "--import braucht eine Datei"},
        ParseCase{"ExportCalendar", {"--export-ics", "k.ics"}, CommandKind::ExportCalendar, {}, {"k.ics"}},
        ParseCase{"ExportWithoutAFile", {"--export-ics"}, CommandKind::Invalid, "--export-ics braucht eine Datei"},
        ParseCase{"ExportToTwoFiles", {"--export-ics", "a.ics", "b.ics"}, CommandKind::Invalid, "unbekannte Option „b.ics“"}),
    kerbelin::test::RowName());

// The Exec and Path lines of an entry, as a launcher reads them back.
struct EntryCase : kerbelin::test::NamedCase {
    // The program and the folder are plain paths; the two members after them hold the escaped text
    // expected in the entry. The Exec text includes its surrounding quotes but not the session
    // option, which the test appends.
    QString program;
    QString folder;
    QString exec;
    QString path;
};

class AutostartEntryTest : public testing::TestWithParam<EntryCase> {};

TEST_P(AutostartEntryTest, QuotesAndEscapesThePaths)
{
    // Splitting at line breaks also checks the escaping: a raw line break in a path would tear its
    // line in two, and the whole line would not be found.
    const QStringList lines = AutostartEntryText(GetParam().program, GetParam().folder).split(u'\n');
    // The session's start, with its option.
    EXPECT_TRUE(lines.contains(QStringLiteral("Exec=") + GetParam().exec + QStringLiteral(" --session-start")))
        << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Path=") + GetParam().path)) << lines.join(u'|').toStdString();
    EXPECT_EQ(lines.first(), QStringLiteral("[Desktop Entry]"));
    // Read back, the entry names the folder it was written with.
    QTemporaryDir dir;
    WriteAutostartEntry(dir.filePath("kerbelin.desktop"), GetParam().program, GetParam().folder);
    // Only the folder is read back, so this covers undoing the escapes of Path, not those of Exec.
    EXPECT_EQ(AutostartFolder(dir.filePath("kerbelin.desktop")), GetParam().folder);
}

// Exec is escaped twice: quoting puts a backslash before a quote, a backtick, "$" or a backslash,
// then the file format doubles every backslash. One backslash in the program's path thus becomes
// four, while "$" gets two before it. Path takes only the second step, so its backslash becomes
// two. "%" is doubled in Exec alone, and a leading blank of the folder is written as "\s". The C++
// literals double the backslashes once more.
INSTANTIATE_TEST_SUITE_P(
    Table, AutostartEntryTest,
    testing::Values(EntryCase{"PlainPaths", "/usr/bin/kerbelin", "/home/anna", "\"/usr/bin/kerbelin\"", "/home/anna"},
                    EntryCase{"Blanks", "/opt/mein programm/kerbelin", "/home/anna/Meine Daten",
                              "\"/opt/mein programm/kerbelin\"", "/home/anna/Meine Daten"},
                    EntryCase{"ShellCharacters", "/a/$HOME/`x`/\"q\"/kerbelin", "/a/$b",
                              "\"/a/\\\\$HOME/\\\\`x\\\\`/\\\\\"q\\\\\"/kerbelin\"", "/a/$b"},
                    EntryCase{"FieldCodes", "/a/100%u/kerbelin", "/a/100%u", "\"/a/100%%u/kerbelin\"", "/a/100%u"},
                    EntryCase{"Backslash", "/a\\b/kerbelin", "/a\\b", "\"/a\\\\\\\\b/kerbelin\"", "/a\\\\b"},
                    EntryCase{"LineBreak", "/a\nb/kerbelin", "/a\nb", "\"/a\\nb/kerbelin\"", "/a\\nb"},
                    EntryCase{"LeadingBlankOfTheFolder", "/k", " x", "\"/k\"", "\\sx"},
                    EntryCase{"Umlauts", "/home/jürgen/kerbelin", "/home/jürgen", "\"/home/jürgen/kerbelin\"", "/home/jürgen"}),
    kerbelin::test::RowName());

// The menu entry starts in the home folder, the autostart entry in the list's folder: a start in a
// folder without a list reads the autostart entry's list.
TEST(ListFolderTest, TheStartFolderOrElseTheAutostartEntrysFolder)
{
    QTemporaryDir dir;
    const QString home = dir.filePath("home"), lists = dir.filePath("Meine Listen"), entry = dir.filePath("kerbelin.desktop");
    ASSERT_TRUE(QDir().mkpath(home) && QDir().mkpath(lists));
    EXPECT_EQ(ListFolderFor(home, entry), home) << "no list anywhere, no entry: where it starts";
    WriteAutostartEntry(entry, "/usr/bin/kerbelin", lists);
    EXPECT_EQ(ListFolderFor(home, entry), home) << "the entry's folder has no list either";
    // The mixed case is deliberate: a list is found whatever the case of its name.
    writeFile(lists + "/Kerbelin.txt", "Otto,1.1.1950\n");
    EXPECT_EQ(ListFolderFor(home, entry), lists);
    writeFile(home + "/KERBELIN.TXT", "Anna,2.2.1990\n");
    EXPECT_EQ(ListFolderFor(home, entry), home) << "a list where it starts comes first";
}

TEST(ListFolderTest, TheExampleListIsNeverWrittenOverAList)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("example.txt"), "Hans Otto Meier,12.3.1950\n");
    CreateListFromExample(dir.filePath("example.txt"), dir.filePath("KERBELIN.TXT"));
    EXPECT_EQ(readFile(dir.filePath("KERBELIN.TXT")), "Hans Otto Meier,12.3.1950\n");
    writeFile(dir.filePath("KERBELIN.TXT"), "Anna,2.2.1990\n");
    // The refusal must come as an exception and before anything is written: the next line expects
    // the old list byte for byte.
    EXPECT_THROW(CreateListFromExample(dir.filePath("example.txt"), dir.filePath("KERBELIN.TXT")), KerbelinError);
    EXPECT_EQ(readFile(dir.filePath("KERBELIN.TXT")), "Anna,2.2.1990\n");
}

// Runs commands against a temporary folder, with the exit status as the result and both outputs
// caught in strings. The statuses tested are 0 for success, 1 for a command that failed and 2 for
// a wrong call.
class RunCommandTest : public testing::Test {
protected:
    // Must stay the first member: the initializer of the places below already asks it for paths.
    QTemporaryDir dir;
    CommandPlaces places{"/usr/bin/kerbelin", dir.filePath("list"), dir.filePath("config/autostart/kerbelin.desktop"), 2026};
    // Each run appends to these, so a test that compares a whole text or its start after a second
    // run has to clear them first.
    QString out, err;

    // Passes no files, so a command that needs one, such as the export, has to go through
    // ParseCommandLine and RunCommand directly.
    int run(CommandKind kind, const QString &complaint = {})
    {
        QTextStream outStream(&out), errStream(&err);
        return RunCommand({kind, complaint, {}}, places, outStream, errStream);
    }

    // Creates the list's folder, but neither a list in it nor the folder of the autostart entry.
    // Enabling autostart must therefore create config/autostart itself.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(places.currentFolder)); }
};

TEST_F(RunCommandTest, HelpAndVersionPrintAndSucceed)
{
    EXPECT_EQ(run(CommandKind::Help), 0);
    EXPECT_TRUE(out.contains(QStringLiteral("--no-autostart"))) << out.toStdString();
    out.clear();
    EXPECT_EQ(run(CommandKind::Version), 0);
    // Compares the full text, so this line has to follow a change of the program's version.
    EXPECT_EQ(out, QStringLiteral("Kerbelin 3.2\n"));
    EXPECT_TRUE(err.isEmpty());
}

TEST_F(RunCommandTest, AWrongCallSaysWhatIsWrong)
{
    EXPECT_EQ(run(ParseCommandLine({"--bunt"}).kind, ParseCommandLine({"--bunt"}).complaint), 2);
    EXPECT_TRUE(err.startsWith(QStringLiteral("kerbelin: unbekannte Option „--bunt“\nAufruf: kerbelin"))) << err.toStdString();
    EXPECT_TRUE(out.isEmpty());
    // Without this the next check would still see the first complaint at the start of the text.
    err.clear();
    EXPECT_EQ(run(CommandKind::Invalid, ParseCommandLine({"--import"}).complaint), 2);
    EXPECT_TRUE(err.startsWith(QStringLiteral("kerbelin: --import braucht eine Datei\nAufruf: kerbelin"))) << err.toStdString();
}

TEST_F(RunCommandTest, AnExportCountsItsBirthdays)
{
    const QString calendar = dir.filePath("k.ics");
    // One and two birthdays cover the singular and the plural of the message. Both rounds export
    // to the same path, so the second also shows that an existing calendar file does not make the
    // export fail.
    for (const auto &[list, written] :
         {std::pair{"Otto,1.1.1950\n", "1 Geburtstag"}, {"Otto,1.1.1950\nAnna,2.2.1990\n", "2 Geburtstage"}}) {
        writeFile(places.currentFolder + "/KERBELIN.TXT", list);
        out.clear();
        {
            QTextStream outStream(&out), errStream(&err);
            EXPECT_EQ(RunCommand(ParseCommandLine({"--export-ics", calendar}), places, outStream, errStream), 0)
                << err.toStdString();
        }
        // Both values go into one call of arg, which replaces the places in a single pass; a "%1"
        // within the path would not be filled in again.
        EXPECT_EQ(out, QStringLiteral("%1 in %2 geschrieben.\n").arg(written, calendar));
    }
}

TEST_F(RunCommandTest, AutostartNeedsAListInTheFolder)
{
    // The folder exists but is empty, so the command fails for want of a list, and no entry may be
    // left behind.
    EXPECT_EQ(run(CommandKind::EnableAutostart), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("Im Ordner %1 liegt keine KERBELIN.TXT").arg(places.currentFolder)))
        << err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(places.autostartEntry));
}

TEST_F(RunCommandTest, AutostartWritesTheEntryAndNoAutostartRemovesIt)
{
    writeFile(places.currentFolder + "/Kerbelin.txt", "Otto,1.1.1950\n"); // any letter case
    EXPECT_EQ(run(CommandKind::EnableAutostart), 0) << err.toStdString();
    EXPECT_EQ(readFile(places.autostartEntry), AutostartEntryText(places.program, places.currentFolder).toUtf8());

    EXPECT_EQ(run(CommandKind::DisableAutostart), 0);
    EXPECT_FALSE(QFileInfo::exists(places.autostartEntry));
    EXPECT_EQ(run(CommandKind::DisableAutostart), 0); // nothing to remove is no failure
    // Checks only the end, as the output of all three runs has gathered in the string.
    EXPECT_TRUE(out.endsWith(QStringLiteral("gibt es nicht).\n"))) << out.toStdString();
}

// A link at the entry's place (to a notes file) is neither written through nor taken for an entry.
TEST_F(RunCommandTest, ALinkAtTheEntryIsRefused)
{
    writeFile(places.currentFolder + "/KERBELIN.TXT", "Otto,1.1.1950\n");
    writeFile(dir.filePath("notizen.txt"), "Notizen\n");
    // The link needs its folder, which otherwise only a successful write would create.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(places.autostartEntry).absolutePath()));
    ASSERT_TRUE(QFile::link(dir.filePath("notizen.txt"), places.autostartEntry));
    // The link leads to a file that exists, so a mere test for existence would say yes here.
    EXPECT_FALSE(HasAutostartEntry(places.autostartEntry));
    EXPECT_EQ(run(CommandKind::EnableAutostart), 1);
    EXPECT_TRUE(err.contains(places.autostartEntry + " ist eine Verknüpfung")) << err.toStdString();
    EXPECT_EQ(readFile(dir.filePath("notizen.txt")), "Notizen\n");
}

TEST_F(RunCommandTest, AnEntryThatCannotBeWrittenFails)
{
    writeFile(places.currentFolder + "/KERBELIN.TXT", "Otto,1.1.1950\n");
    // A plain file named "config" keeps the folder config/autostart from being created. Unlike
    // withdrawn permissions, this also stops a test run as root.
    writeFile(dir.filePath("config"), "a file where the folder should be");
    EXPECT_EQ(run(CommandKind::EnableAutostart), 1);
    EXPECT_EQ(err, QStringLiteral("kerbelin: %1 kann nicht geschrieben werden\n").arg(places.autostartEntry));
}

// An entry an earlier version wrote (the program alone) gains the session's option at the next
// start, every other byte kept; an entry up to date, one another hand wrote, a link and no entry
// stay as they are.
TEST(AutostartUpdateTest, OnlyAnEntryOfAnEarlierVersionGainsTheOption)
{
    QTemporaryDir dir;
    const QString entry = dir.filePath("kerbelin.desktop");
    // The path holds a blank, quotes, "$" and a backslash, so an earlier entry is recognised only
    // if its Exec line is read with both layers of escaping.
    const QString program = QStringLiteral("/opt/mein \"Kerbelin\" $HOME\\/bin/kerbelin");
    // The added line is one the program does not write itself; it must survive the update.
    const QByteArray current = AutostartEntryText(program, dir.path()).toUtf8() + "X-Eigenes=ja\n";
    const QByteArray earlier = QByteArray(current).replace(" --session-start", "");
    // Guards the test's own premise: if the option were spelled differently, the replacement would
    // find nothing and the update would be tried on an entry already up to date.
    ASSERT_NE(earlier, current);
    EXPECT_FALSE(UpdateAutostartEntry(entry)) << "no entry";
    kerbelin::test::writeFile(entry, earlier);
    EXPECT_FALSE(AutostartEntryStartsSession(entry));
    EXPECT_TRUE(UpdateAutostartEntry(entry));
    EXPECT_EQ(kerbelin::test::readFile(entry), current);
    EXPECT_TRUE(AutostartEntryStartsSession(entry));
    EXPECT_FALSE(UpdateAutostartEntry(entry)) << "up to date";
    EXPECT_EQ(kerbelin::test::readFile(entry), current);
    // Three Exec lines that must not be touched: a bare command without quotes, the program with
    // another option, and a shell command that merely contains the program's path.
    for (const QByteArray &exec : {QByteArray("Exec=kerbelin"), QByteArray("Exec=\"/usr/bin/kerbelin\" --import x.vcf"),
                                   QByteArray("Exec=sh -c \"cd /tmp; \\\\\"/usr/bin/kerbelin\\\\\"\"")}) {
        const QByteArray other = "[Desktop Entry]\nType=Application\n" + exec + "\n";
        kerbelin::test::writeFile(entry, other);
        EXPECT_FALSE(UpdateAutostartEntry(entry)) << exec.constData();
        EXPECT_EQ(kerbelin::test::readFile(entry), other);
    }
    kerbelin::test::writeFile(dir.filePath("elsewhere.desktop"), earlier);
    // QFile::link does not replace an existing file, so the entry of the last round has to go
    // first.
    QFile::remove(entry);
    QFile::link(dir.filePath("elsewhere.desktop"), entry);
    // The link leads to an entry that would be updated if it stood here itself, so only the link
    // can be the reason for the refusal. The file behind it must stay unchanged.
    EXPECT_FALSE(UpdateAutostartEntry(entry)) << "a link";
    EXPECT_EQ(kerbelin::test::readFile(dir.filePath("elsewhere.desktop")), earlier);
}

} // namespace
