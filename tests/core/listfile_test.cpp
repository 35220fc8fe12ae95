// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/birthdaylist.h"
#include "core/listfile.h"

#include "support/test_support.h"

#include <QDir>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/resource.h>

using namespace kerbelin;
using kerbelin::test::messageInChild;
using kerbelin::test::readFixture;
using kerbelin::test::thrownMessage;
using kerbelin::test::writeFile;

namespace {

// The names of the lines falling on 1 February, as the today scan of 2024 lists them.
QStringList linesOnFirstOfFebruary(const QByteArray &content)
{
    QStringList lines;
    test::forEachHit(BirthdayList(content, 2026), QDate(2024, 2, 1),
                     [&](const test::Hit &hit) { lines << hit.displayName + u'/' + hit.ageText; });
    return lines;
}

struct LineRuleCase {
    const char *fixture;
    qsizetype lineCount;
    QStringList hits;
    friend void PrintTo(const LineRuleCase &c, std::ostream *out) { *out << c.fixture; }
};

class ListLineRulesTest : public testing::TestWithParam<LineRuleCase> {};

TEST_P(ListLineRulesTest, ReadsTheLinesAsWritten)
{
    const QByteArray content = readFixture(GetParam().fixture);
    EXPECT_EQ(BirthdayList(content, 2026).lineCount(), GetParam().lineCount);
    EXPECT_EQ(linesOnFirstOfFebruary(content), GetParam().hits);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ListLineRulesTest,
                         testing::Values(
                             // A lone CR is dropped from the line; CR LF and LF end lines; the last needs no line end.
                             LineRuleCase{"cr_alone.txt", 4, {"HansMeier/74", "Grete Bauer/64", "Otto/54"}},
                             // A Ctrl-Z where a line begins ends the file; inside a line it is an ordinary character.
                             LineRuleCase{"ctrl_z.txt", 2, {"An\x1ana/84", "Hans/74"}},
                             LineRuleCase{"no_final_line_end.txt", 2, {"Hans/74", "Grete/64"}},
                             // UTF-8 with its byte order mark skipped; Windows-1252 when not valid UTF-8.
                             LineRuleCase{"bom_utf8.txt", 2, {"Jürgen Müller/74", "Ömer Äß/64"}},
                             LineRuleCase{"windows1252.txt", 2, {"Jürgen Müller/74", "€uro Straße/64"}},
                             LineRuleCase{"bom_then_windows1252.txt", 2, {"ï»¿Hans/74", "Müller/64"}}),
                         [](const auto &row) {
                             std::string name = row.param.fixture;
                             return name.substr(0, name.find('.'));
                         });

TEST(ListFileTest, EmptyFileHasNoLines)
{
    EXPECT_EQ(BirthdayList(QByteArray(), 2026).lineCount(), 0);
    EXPECT_EQ(BirthdayList(QByteArray("\x1aHans,1.2.1950\n"), 2026).lineCount(), 0);
}

TEST(ListFileTest, LinesOfAnyLength)
{
    const QByteArray longName(3 * 1024 * 1024, 'a');
    const QByteArray content = "Hans,1.2.1950\n" + longName + ",1.2.1960\n" + longName + longName + "\nOtto,1.2.1970";
    const QStringList hits = linesOnFirstOfFebruary(content);
    ASSERT_EQ(hits.size(), 3);
    EXPECT_EQ(hits[1], QString::fromLatin1(longName) + "/64");
    EXPECT_EQ(hits[2], "Otto/54");
}

TEST(ListFileTest, ReadsSmallAndLargeFilesWhole)
{
    QTemporaryDir dir;
    // A large file is read in pieces side by side, split at huge pages where each piece gets one;
    // the plain read on one thread and the pieces of any file give the same bytes.
    for (const qsizetype size : {qsizetype(0), qsizetype(1), qsizetype(10), qsizetype(2 * 1024 * 1024),
                                 qsizetype(5 * 1024 * 1024 + 3), qsizetype(MostThreads) * 2 * 1024 * 1024 + 5}) {
        QByteArray content(size, 'x');
        for (qsizetype i = 0; i < size; i += 4093)
            content[i] = char('a' + i % 26);
        writeFile(dir.filePath("list"), content);
        for (const Parallelism parallelism : {Parallelism::BySize, Parallelism::OneThread, Parallelism::TwoThreads})
            EXPECT_TRUE(ReadWholeFile(dir.filePath("list"), parallelism).bytes() == content) << size << ' ' << int(parallelism);
    }
}

TEST(ListFileTest, Utf8Validation)
{
    EXPECT_TRUE(IsValidUtf8("plain ASCII text, long enough for the quick path"));
    EXPECT_TRUE(IsValidUtf8(QByteArrayView()));
    EXPECT_TRUE(IsValidUtf8("M\xc3\xbcller \xe2\x82\xac \xf0\x9f\x8e\x82"));
    EXPECT_FALSE(IsValidUtf8("M\xfcller"));
    EXPECT_FALSE(IsValidUtf8("\xc0\xaf")); // overlong
    EXPECT_FALSE(IsValidUtf8("\xed\xa0\x80")); // surrogate
    EXPECT_FALSE(IsValidUtf8("\xf4\x90\x80\x80")); // beyond U+10FFFF
    EXPECT_FALSE(IsValidUtf8("abc\xe2\x82")); // cut short at the end
}

TEST(ListFileTest, Utf8CheckAgreesWithQtsAtEveryPlaceInABlock)
{
    // The check goes sixty-four, thirty-two or sixteen bytes at a time through ASCII and two-byte
    // characters, and on quickly again behind any other character: each piece, valid or not, at
    // every offset of two 64-byte blocks between umlauts and plain text, behind a euro sign or
    // not, must be judged as Qt judges it.
    const QByteArray pieces[] = {"\xc3\xbc", "\xc3",         "\xbc",     "\xc3\xbc\xc3", "\xdf\xbf",         "\xc2\x80",
                                 "\xc1\xbf", "\xe2\x82\xac", "\xe2\x82", "\xed\xa0\x80", "\xf0\x9f\x8e\x82", "\xf4\x90\x80\x80",
                                 "\xff",     "\xc3\xc3\xbc"};
    const QByteArray german = QByteArray("M\xc3\xbcller J\xc3\xa4ger Wei\xc3\x9f ").repeated(12);
    for (const QByteArray &piece : pieces) {
        for (int offset = 0; offset < 140; ++offset) {
            for (const QByteArray &around : {QByteArray(220, 'a'), german, "\xe2\x82\xac" + german}) {
                const QByteArray text = around.first(offset) + piece + around.sliced(offset);
                EXPECT_EQ(IsValidUtf8(text), QByteArrayView(text).isValidUtf8()) << text.toHex().constData();
            }
        }
    }
}

TEST(ListFileTest, TheMarkAndTheEncodingInOnePassAreWhatEachFindsAlone)
{
    // A part's end-of-file mark and its encoding, found in one pass: a Ctrl-Z at a line's start
    // or within a line, bytes that are no UTF-8 before the mark or behind it, a euro sign that
    // leaves the quick way, at every place of two blocks: the mark is where EndOfFileMark puts
    // it, and the bytes are UTF-8 exactly where the bytes before it are.
    const QByteArray pieces[] = {"\n\x1a", "\x1a", "\n\x1a\xfc", "\xfc\n\x1a", "\xe2\x82\xac\n\x1a", "\xfc", "\n\x1a\x1a"};
    const QByteArray german = QByteArray("M\xc3\xbcller J\xc3\xa4ger\n").repeated(14);
    for (const QByteArray &piece : pieces) {
        for (int offset = 0; offset < 140; ++offset) {
            for (const QByteArray &around : {QByteArray(220, 'a'), german}) {
                const QByteArray text = "Anna,1.2.1990\n" + around.first(offset) + piece + around.sliced(offset);
                for (const qsizetype from : {qsizetype(0), qsizetype(14)}) {
                    const qsizetype mark = EndOfFileMark(text, from, text.size());
                    const TextUpToMark found = CheckTextUpToEndOfFileMark(text, from, text.size());
                    EXPECT_EQ(found.endOfFileMark, mark) << text.toHex().constData();
                    EXPECT_EQ(found.isUtf8,
                              IsValidUtf8(QByteArrayView(text).sliced(from, (mark < 0 ? text.size() : mark) - from)))
                        << text.toHex().constData();
                }
            }
        }
    }
}

// Every line and its first comma, as the list's lines are read one by one: "start-comma-end,"
// in offsets.
QString linesOneByOne(QByteArrayView text)
{
    QString found;
    ForEachListLine(text, [&](QByteArrayView line) {
        const char *comma = FindByte(line.data(), line.end(), ',');
        found +=
            QStringLiteral("%1-%2-%3,").arg(line.data() - text.data()).arg(comma - text.data()).arg(line.end() - text.data());
    });
    return found;
}

TEST(ListFileTest, TheLinesFoundInBlocksAreTheLinesFoundOneByOne)
{
    // A long list's parts find line ends and commas 64 bytes at a time (sixteen or thirty-two
    // bytes to a step), the last bytes one by one. Line ends and commas at every place of two
    // blocks, a line without a comma, an empty line, a last line without a line end: each way
    // finds what reading the lines one by one finds.
    const QByteArray pieces[] = {"\n", ",", ",,", "\n\n", ",\n", "\n,", "x"};
    const QByteArray around = QByteArray("Anna M\xc3\xbcller,1.2.1990\nOtto\n").repeated(6);
    for (const QByteArray &piece : pieces) {
        for (int offset = 0; offset < 140; ++offset) {
            for (const QByteArray &text : {around.first(offset) + piece + around.sliced(offset), around.first(offset) + piece}) {
                const QString expected = linesOneByOne(text);
                const auto collect = [&](QString &found) {
                    return [&](const char *start, const char *comma, const char *end) {
                        found +=
                            QStringLiteral("%1-%2-%3,").arg(start - text.data()).arg(comma - text.data()).arg(end - text.data());
                    };
                };
                QString inBlocks, byteByByte;
                ForEachLineWithComma(text.cbegin(), text.cend(), collect(inBlocks));
                LineWalk{text.cbegin()}.takeRest(text.cbegin(), text.cend(), collect(byteByByte));
                EXPECT_EQ(inBlocks, expected) << text.toHex().constData();
                EXPECT_EQ(byteByByte, expected) << text.toHex().constData();
                // The walk that checks the bytes on the way finds the same, unless it walks no line
                // on this processor; no Ctrl-Z stops it.
                QString checking;
                const CheckedWalk walked = ForEachLineWithCommaChecked(text.cbegin(), text.cend(), true, collect(checking));
                if (walked.stoppedAt != text.cbegin() || text.isEmpty()) {
                    EXPECT_EQ(walked.stoppedAt, text.cend());
                    EXPECT_EQ(checking, expected) << text.toHex().constData();
                }
#ifdef __SSE2__
                QString sixteenAtATime;
                ForEachLineWithCommaSse2(text.cbegin(), text.cend(), collect(sixteenAtATime));
                EXPECT_EQ(sixteenAtATime, expected) << text.toHex().constData();
#endif
            }
        }
    }
}

TEST(ListFileTest, FindsTheListFileWithoutRegardToCase)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    EXPECT_EQ(FindListFile(folder), folder + "/KERBELIN.TXT");
    writeFile(folder + "/Kerbelin.txt", "a");
    EXPECT_EQ(FindListFile(folder), folder + "/Kerbelin.txt");
    writeFile(folder + "/KERBELIN.TXT", "b");
    EXPECT_EQ(FindListFile(folder), folder + "/KERBELIN.TXT");
}

int openDescriptorCount()
{
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size();
}

TEST(ListFileTest, OpenErrorsByCause)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("plain"), "x");
    QDir(dir.path()).mkdir("folder");
    const int descriptorsBefore = openDescriptorCount();

    // Each message names the path that was looked for.
    EXPECT_EQ(thrownMessage([&] { ReadWholeFile(dir.filePath("KERBELIN.TXT")); }),
              "Datei nicht gefunden: " + dir.filePath("KERBELIN.TXT"));
    EXPECT_EQ(thrownMessage([&] { ReadWholeFile(dir.filePath("plain/KERBELIN.TXT")); }),
              "Ungültiger Dateiname: " + dir.filePath("plain/KERBELIN.TXT"));
    EXPECT_EQ(thrownMessage([&] { ReadWholeFile(dir.filePath("folder")); }),
              "Dateizugriff verweigert: " + dir.filePath("folder"));
    // Reading address 0 of one's own memory fails with EIO.
    EXPECT_EQ(thrownMessage([&] { ReadWholeFile("/proc/self/mem"); }), "E/A-Fehler 5: /proc/self/mem");

    EXPECT_EQ(openDescriptorCount(), descriptorsBefore);
}

TEST(ListFileTest, AccessDeniedAndTooManyOpenFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("KERBELIN.TXT");
    writeFile(path, "Hans,1.2.1950\n");
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther);
    QFile::setPermissions(path, {});

    const auto read = [&] { ReadWholeFile(path); };
    EXPECT_EQ(messageInChild(kerbelin::test::becomeNobody, read), "Dateizugriff verweigert: " + path);

    const auto noFreeHandle = [] {
        // The sanitizers' runtime checks an error's type through files of its own: once, now.
        (void)thrownMessage([] { throw FileError(EMFILE); });
        const rlimit limit{64, 64};
        setrlimit(RLIMIT_NOFILE, &limit);
        while (open("/dev/null", O_RDONLY) >= 0) {
        } // every handle taken
    };
    QFile::setPermissions(path, QFile::ReadOwner);
    EXPECT_EQ(messageInChild(noFreeHandle, read), "Zu viele geöffnete Dateien: " + path);
}

} // namespace
