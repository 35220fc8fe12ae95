// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/listdocument.h"

#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

using namespace kerbelin;
using kerbelin::test::messageInChild;
using kerbelin::test::readFile;
using kerbelin::test::thrownMessage;
using kerbelin::test::writeFile;

namespace {

struct RoundTripCase : kerbelin::test::NamedCase {
    QByteArray bytes;
    QString text; // as the editor shows it
    QString edited; // a changed text
    QByteArray afterEdit; // what saving the changed text writes
};

class ListDocumentRoundTripTest : public testing::TestWithParam<RoundTripCase> {};

TEST_P(ListDocumentRoundTripTest, KeepsTheFilesBytesAndStyle)
{
    const RoundTripCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("KERBELIN.TXT");
    writeFile(path, c.bytes);
    const ListDocument document = LoadListDocument(path);
    EXPECT_EQ(document.text, c.text);
    SaveListDocument(document, document.text);
    EXPECT_EQ(readFile(path), c.bytes) << "saving unchanged";
    SaveListDocument(document, c.edited);
    EXPECT_EQ(readFile(path), c.afterEdit) << "saving changed";
}

INSTANTIATE_TEST_SUITE_P(
    Table, ListDocumentRoundTripTest,
    testing::Values(RoundTripCase{"Lf", "Hans,1.2.1950\nGrete,2.3.1960\n", "Hans,1.2.1950\nGrete,2.3.1960\n",
                                  "Otto,1.1.1970\nAnna,2.2.1980", "Otto,1.1.1970\nAnna,2.2.1980"},
                    RoundTripCase{"CrLf", "Hans,1.2.1950\r\nGrete,2.3.1960", "Hans,1.2.1950\nGrete,2.3.1960", "Otto\nAnna\n",
                                  "Otto\r\nAnna\r\n"},
                    // Lines the edit left alone keep their ends, but a lone CR becomes CR LF; a new line gets the first end.
                    RoundTripCase{"MixedKeepsTheEndsOfUneditedLines", "A\r\nB\nC\rD", "A\nB\nC\nD", "A\nB\nC\nD\nE",
                                  "A\r\nB\nC\r\nD\r\nE"},
                    RoundTripCase{"ByteOrderMark", "\xEF\xBB\xBFJ\xC3\xBCrgen\n", "Jürgen\n", "Jürgen\nÖmer\n",
                                  "\xEF\xBB\xBFJ\xC3\xBCrgen\n\xC3\x96mer\n"},
                    RoundTripCase{"Windows1252", "J\xFCrgen\r\n\x80uro\r\n", "Jürgen\n€uro\n", "Jürgen\nStraße\n",
                                  "J\xFCrgen\r\nStra\xDF"
                                  "e\r\n"},
                    RoundTripCase{"Windows1252BecomesUtf8ForOtherCharacters", "J\xFCrgen\n", "Jürgen\n", "Jürgen\nŁukasz\n",
                                  "J\xC3\xBCrgen\n\xC5\x81ukasz\n"},
                    RoundTripCase{"Utf8", "Zo\xC3\xAB,1.2.1950", "Zoë,1.2.1950", "Zoë,1.2.1951", "Zo\xC3\xAB,1.2.1951"},
                    RoundTripCase{"EmptiedMemoGivesAnEmptyFile", "Hans,1.2.1950\n", "Hans,1.2.1950\n", "", ""}),
    kerbelin::test::RowName());

TEST(ListDocumentTest, SavingKeepsPermissionsAndLinks)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("liste.txt");
    const QString link = dir.filePath("KERBELIN.TXT");
    writeFile(target, "Hans,1.2.1950\n");
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    ASSERT_TRUE(QFile::link(target, link));
    SaveListDocument(LoadListDocument(link), "Otto,1.1.1970\n");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(target), "Otto,1.1.1970\n");
    EXPECT_EQ(QFile::permissions(target) & 0x7077, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
}

TEST(ListDocumentTest, AFolderIsNoList)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("KERBELIN.TXT");
    EXPECT_FALSE(ListFileExists(path));
    QDir(dir.path()).mkdir("KERBELIN.TXT");
    EXPECT_FALSE(ListFileExists(path));
}

// The editor saves over a list that another program wrote since it was loaded.
struct OtherWriterCase : kerbelin::test::NamedCase {
    QByteArray loaded; // the list when the editor loaded it
    QString edited; // the editor's text
    QByteArray meantime; // what another writer left in the file
    bool saved;
    QByteArray file; // the list afterwards
    QString text; // what the save reports as its text (on a conflict, the editor's new text:
                  // both sides' lines where they met)
    QList<qsizetype> conflicts;
    OtherDamage damage = OtherDamage::None; // the other side taken as damaged, not merged
};

class OtherWriterTest : public testing::TestWithParam<OtherWriterCase> {};

TEST_P(OtherWriterTest, KeepsBothEditsOrWritesNothing)
{
    const OtherWriterCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("KERBELIN.TXT");
    writeFile(path, c.loaded);
    const ListDocument loaded = LoadListDocument(path);
    writeFile(path, c.meantime);
    const ListSave save = SaveListDocument(loaded, c.edited);
    EXPECT_EQ(save.saved, c.saved);
    EXPECT_TRUE(save.mergedWithOthers);
    EXPECT_EQ(readFile(path), c.file);
    EXPECT_EQ(save.text, c.text);
    EXPECT_EQ(save.merge.conflicts, c.conflicts);
    EXPECT_EQ(save.merge.damage, c.damage);
    if (!c.saved) {
        // Saving the editor's new text again writes it over the list as the save found it.
        const ListSave again = SaveListDocument(save.document, save.text);
        EXPECT_TRUE(again.saved);
        EXPECT_FALSE(again.mergedWithOthers);
        EXPECT_EQ(ListDocumentOf(path, readFile(path)).text, save.text);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, OtherWriterTest,
                         testing::Values(
                             // An import appended two people while the editor changed a line: both, in the file's style.
                             OtherWriterCase{"ImportWhileEditing",
                                             "Hans,1.2.1950\r\nGrete,2.3.1960\r\n",
                                             "Hans,1.2.1951\nGrete,2.3.1960\n",
                                             "Hans,1.2.1950\r\nGrete,2.3.1960\r\nOtto,1.1.1970\r\nAnna,2.2.1980\r\n",
                                             true,
                                             "Hans,1.2.1951\r\nGrete,2.3.1960\r\nOtto,1.1.1970\r\nAnna,2.2.1980\r\n",
                                             "Hans,1.2.1951\nGrete,2.3.1960\nOtto,1.1.1970\nAnna,2.2.1980\n",
                                             {}},
                             OtherWriterCase{"BothAddedPeopleAtTheEnd",
                                             "Hans,1.2.1950\n",
                                             "Hans,1.2.1950\nEva,3.3.1990\n",
                                             "Hans,1.2.1950\nOtto,1.1.1970\n",
                                             true,
                                             "Hans,1.2.1950\nEva,3.3.1990\nOtto,1.1.1970\n",
                                             "Hans,1.2.1950\nEva,3.3.1990\nOtto,1.1.1970\n",
                                             {}},
                             OtherWriterCase{"OtherDeletedALineTheEditorLeftAlone",
                                             "A,1.1.1950\nB,2.2.1960\nC,3.3.1970",
                                             "A,1.1.1951\nB,2.2.1960\nC,3.3.1970",
                                             "A,1.1.1950\nC,3.3.1970",
                                             true,
                                             "A,1.1.1951\nC,3.3.1970",
                                             "A,1.1.1951\nC,3.3.1970",
                                             {}},
                             OtherWriterCase{"BothChangedTheSameLine",
                                             "Hans,1.2.1950\nGrete,2.3.1960\n",
                                             "Hans,1.2.1951\nGrete,2.3.1960\n",
                                             "Hans,1.2.1952\nGrete,2.3.1960\nOtto,1.1.1970\n",
                                             false,
                                             "Hans,1.2.1952\nGrete,2.3.1960\nOtto,1.1.1970\n",
                                             "Hans,1.2.1951\nHans,1.2.1952\nGrete,2.3.1960\nOtto,1.1.1970\n",
                                             {1}},
                             // Only the lines theirs changed follow ours in a conflict: Grete's old line does not
                             // come back.
                             OtherWriterCase{"TheyChangedOneOfTheLinesTheEditorChanged",
                                             "Hans,1.2.1950\nGrete,2.3.1960\n",
                                             "Hans,1.2.1951\nGrete,2.3.1961\n",
                                             "Hans,1.2.1952\nGrete,2.3.1960\n",
                                             false,
                                             "Hans,1.2.1952\nGrete,2.3.1960\n",
                                             "Hans,1.2.1951\nGrete,2.3.1961\nHans,1.2.1952\n",
                                             {1}},
                             // Each added a last line where the list ended with a line end: no conflict.
                             OtherWriterCase{"BothTypedALastLine",
                                             "Hans,1.2.1950\n",
                                             "Hans,1.2.1950\nEva,3.3.1990",
                                             "Hans,1.2.1950\nOtto,1.1.1970",
                                             true,
                                             "Hans,1.2.1950\nEva,3.3.1990\nOtto,1.1.1970",
                                             "Hans,1.2.1950\nEva,3.3.1990\nOtto,1.1.1970",
                                             {}},
                             // What a sync client or a crash leaves is no edit: nothing is written, the editor keeps
                             // its text.
                             OtherWriterCase{"Emptied",
                                             "Hans,1.2.1950\nGrete,2.3.1960\nOtto,1.1.1970\n",
                                             "Hans,1.2.1950\nGrete,2.3.1960\nOtto,1.1.1970\nEva,3.3.1990\n",
                                             "",
                                             false,
                                             "",
                                             "Hans,1.2.1950\nGrete,2.3.1960\nOtto,1.1.1970\nEva,3.3.1990\n",
                                             {},
                                             OtherDamage::Emptied},
                             OtherWriterCase{"CutShortInsideALine",
                                             "Hans,1.2.1950\nGrete,2.3.1960\nOtto,1.1.1970\n",
                                             "Hans,1.2.1950\nGrete,2.3.1960\nOtto,1.1.1970\nEva,3.3.1990\n",
                                             "Hans,1.2.1950\nGr",
                                             false,
                                             "Hans,1.2.1950\nGr",
                                             "Hans,1.2.1950\nGrete,2.3.1960\nOtto,1.1.1970\nEva,3.3.1990\n",
                                             {},
                                             OtherDamage::CutShort},
                             OtherWriterCase{"MostLinesRemoved",
                                             "Hans,1.2.1950\nGrete,2.3.1960\nOtto,1.1.1970\nAnna,2.2.1980\n",
                                             "Hans,1.2.1950\nGrete,2.3.1960\nOtto,1.1.1970\nAnna,2.2.1981\n",
                                             "Hans,1.2.1950\n",
                                             false,
                                             "Hans,1.2.1950\n",
                                             "Hans,1.2.1950\nGrete,2.3.1960\nOtto,1.1.1970\nAnna,2.2.1981\n",
                                             {},
                                             OtherDamage::MostLinesRemoved},
                             OtherWriterCase{"NoLongerUtf8",
                                             "J\xC3\xBCrgen,1.2.1950\n",
                                             "Jürgen,1.2.1950\nEva,3.3.1990\n",
                                             "J\xFCrgen,1.2.1950\n\xFF\xFE",
                                             false,
                                             "J\xFCrgen,1.2.1950\n\xFF\xFE",
                                             "Jürgen,1.2.1950\nEva,3.3.1990\n",
                                             {},
                                             OtherDamage::Undecodable}),
                         kerbelin::test::RowName());

// A deletion that meets another's change of the same line is a conflict, though the merged text
// then equals the file: the editor is to keep it marked as changed.
TEST(ListDocumentTest, ADeletionMeetingAChangeIsAConflict)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("KERBELIN.TXT");
    writeFile(path, "Hans,1.2.1950\nGrete,2.3.1960\n");
    const ListDocument loaded = LoadListDocument(path);
    writeFile(path, "Hans,1.2.1952\nGrete,2.3.1960\n");
    const ListSave save = SaveListDocument(loaded, "Grete,2.3.1960\n");
    EXPECT_FALSE(save.saved);
    EXPECT_EQ(save.text, save.document.text);
}

// The list renamed by another program while the editor was open: the save finds it under its
// new spelling and writes there, taking in the other program's change.
TEST(ListDocumentTest, ARenamedListIsSavedWhereItNowIs)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("KERBELIN.TXT"), "Hans,1.2.1950\nGrete,2.3.1960\n");
    const ListDocument loaded = LoadListDocument(dir.filePath("KERBELIN.TXT"));
    QFile::rename(dir.filePath("KERBELIN.TXT"), dir.filePath("kerbelin.txt"));
    writeFile(dir.filePath("kerbelin.txt"), "Hans,1.2.1950\nGrete,2.3.1960\nOtto,1.1.1970\n");
    const ListSave save = SaveListDocument(loaded, "Hans,1.2.1951\nGrete,2.3.1960\n");
    EXPECT_TRUE(save.saved);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"kerbelin.txt"});
    EXPECT_EQ(readFile(dir.filePath("kerbelin.txt")), "Hans,1.2.1951\nGrete,2.3.1960\nOtto,1.1.1970\n");
    EXPECT_EQ(save.merge.othersAdded, 1);
}

// Another writer that put a new file in the list's place (an import) is merged, as any change.
TEST(ListDocumentTest, AFileReplacedInItsFolderIsMerged)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("KERBELIN.TXT");
    writeFile(path, "Hans,1.2.1950\nGrete,2.3.1960\n");
    const ListDocument loaded = LoadListDocument(path);
    writeFile(dir.filePath("neu"), "Hans,1.2.1950\nGrete,2.3.1960\nOtto,1.1.1970\n");
    ASSERT_EQ(::rename(QFile::encodeName(dir.filePath("neu")).constData(), QFile::encodeName(path).constData()), 0);
    const ListSave save = SaveListDocument(loaded, "Hans,1.2.1951\nGrete,2.3.1960\n");
    EXPECT_TRUE(save.saved);
    EXPECT_FALSE(save.folderReplaced);
    EXPECT_EQ(readFile(path), "Hans,1.2.1951\nGrete,2.3.1960\nOtto,1.1.1970\n");
}

// The list's folder renamed away and another put at its path, with a copy of the list: the save
// writes nothing until told to write there, and never into the folder it no longer loaded from.
TEST(ListDocumentTest, AReplacedFolderIsWrittenOnlyWhenTold)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("liste"), path = folder + "/KERBELIN.TXT";
    const QByteArray before = "Hans,1.2.1950\nGrete,2.3.1960\n", other = before + "Otto,1.1.1970\n";
    ASSERT_TRUE(QDir().mkdir(folder));
    writeFile(path, before);
    ListDocument loaded = LoadListDocument(path);
    ASSERT_TRUE(QDir().rename(folder, dir.filePath("liste.alt")));
    ASSERT_TRUE(QDir().mkdir(folder));
    writeFile(path, other);
    const QString edited = "Hans,1.2.1951\nGrete,2.3.1960\n";

    const ListSave refused = SaveListDocument(loaded, edited);
    EXPECT_TRUE(refused.folderReplaced);
    EXPECT_FALSE(refused.saved);
    EXPECT_FALSE(thrownMessage([&] { WriteListDocument(loaded, edited); }).isEmpty()) << "the write itself checks";
    EXPECT_EQ(readFile(path), other);
    EXPECT_EQ(readFile(dir.filePath("liste.alt/KERBELIN.TXT")), before);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"KERBELIN.TXT"});

    loaded.folder = refused.folderNow;
    const ListSave told = SaveListDocument(loaded, edited);
    EXPECT_TRUE(told.saved);
    EXPECT_EQ(readFile(path), "Hans,1.2.1951\nGrete,2.3.1960\nOtto,1.1.1970\n");
    EXPECT_EQ(readFile(dir.filePath("liste.alt/KERBELIN.TXT")), before);
}

TEST(ListDocumentTest, AListDeletedMeanwhileIsWrittenAnew)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("KERBELIN.TXT");
    writeFile(path, "Hans,1.2.1950\n");
    const ListDocument loaded = LoadListDocument(path);
    QFile::remove(path);
    EXPECT_TRUE(SaveListDocument(loaded, "Hans,1.2.1950\nOtto,1.1.1970\n").saved);
    EXPECT_EQ(readFile(path), "Hans,1.2.1950\nOtto,1.1.1970\n");
}

TEST(ListDocumentTest, AWindows1252ListThatBecomesUtf8SaysWhy)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("KERBELIN.TXT");
    writeFile(path, "J\xFCrgen,1.2.1950\n");
    const ListDocument loaded = LoadListDocument(path);
    EXPECT_EQ(SaveListDocument(loaded, "Jürgen,1.2.1950\nStraße,1.1.1970\n").newEncodingCause, "");
    const ListSave save = SaveListDocument(LoadListDocument(path), "Jürgen,1.2.1950\nŁukasz 😀,1.1.1970\n");
    EXPECT_EQ(save.newEncodingCause, "Ł");
    EXPECT_EQ(readFile(path), "J\xC3\xBCrgen,1.2.1950\n\xC5\x81ukasz \xF0\x9F\x98\x80,1.1.1970\n");
    EXPECT_EQ(CharacterWindows1252Lacks("Zoë 😀"), "😀");
}

// A load or save that fails: its message, and the list as it was.
struct FailureCase : kerbelin::test::NamedCase {
    QByteArray list; // the list file before
    std::function<void(QString)> prepare; // on the list's folder, in the test
    std::function<void()> inChild; // limits for the failing step, in a child process
    bool save; // the step: a save of "Otto,1.1.1970", else a load
    QString message; // "%1" is the list's path
};

class ListDocumentFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(ListDocumentFailureTest, ReportsAndKeepsTheList)
{
    const FailureCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("KERBELIN.TXT");
    if (!c.list.isNull())
        writeFile(path, c.list);
    const ListDocument document = c.save ? LoadListDocument(path) : ListDocument{};
    if (c.prepare)
        c.prepare(dir.path());
    const auto step = [&] {
        if (c.save)
            SaveListDocument(document, "Otto,1.1.1970\n");
        else
            LoadListDocument(path);
    };
    EXPECT_EQ(c.inChild ? messageInChild(c.inChild, step) : thrownMessage(step),
              c.message.contains(u'%') ? c.message.arg(path) : c.message);
    EXPECT_EQ(readFile(path), c.list.isNull() ? QByteArray("<missing>") : c.list);
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The list can be read but its folder not written: an ordinary user may load it, not replace it.
void readOnlyList(const QString &folder)
{
    QFile::setPermissions(folder + "/KERBELIN.TXT", QFile::ReadOwner | QFile::ReadOther);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
}

// A disk that fills up part way.
void smallFiles()
{
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4, 4};
    setrlimit(RLIMIT_FSIZE, &limit);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ListDocumentFailureTest,
    testing::Values(
        FailureCase{"MissingListCannotBeOpened", QByteArray(), {}, {}, false, "Datei %1 kann nicht geöffnet werden"},
        FailureCase{
            "TooLargeForTheEditor", QByteArray(EditorCapacity + 1, 'x'), {}, {}, false, "Text überschreitet Memo-Kapazität"},
        FailureCase{"ReadOnlyListLoads", "Hans,1.2.1950\n", readOnlyList, kerbelin::test::becomeNobody, false, ""},
        FailureCase{"ReadOnlyListCannotBeReplaced", "Hans,1.2.1950\n", readOnlyList, kerbelin::test::becomeNobody, true,
                    "Datei %1 kann nicht erstellt werden"},
        FailureCase{"FullDiskLeavesThePreviousListWhole",
                    "Hans,1.2.1950\n",
                    {},
                    smallFiles,
                    true,
                    "Stream-Schreibfehler in %1: die Datei wäre zu groß; die Datei ist unverändert"}),
    kerbelin::test::RowName());

} // namespace
