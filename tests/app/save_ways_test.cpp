// Which way each save goes: replaced in one step where the folder allows it, written in place
// where only the file is writable or the file has several hard links. Run as an ordinary user,
// so that the permissions count.
#include "app/settings.h"
#include "core/listdocument.h"

#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace kerbelin;
using kerbelin::test::messageInChild;
using kerbelin::test::readFile;
using kerbelin::test::writeFile;

namespace {

enum class Saved { List, Settings };
enum class Folder { Writable, ReadOnly };

struct SaveWayCase : kerbelin::test::NamedCase {
    Saved saved;
    Folder folder;
    bool hardLinked; // a second name for the file, elsewhere
    bool replaced; // a new file was put in place (a new inode), not written in place
};

class SaveWayTest : public testing::TestWithParam<SaveWayCase> {
protected:
    QTemporaryDir dir;
    QString folder = dir.filePath("shared");
    QString path = folder + (GetParam().saved == Saved::List ? "/KERBELIN.TXT" : "/Kerbelin.ini");
    QString otherLink = dir.filePath("other-link");

    void SetUp() override
    {
        // Everyone may enter and read; the file itself is writable by everyone.
        QFile::setPermissions(dir.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
        QDir().mkpath(folder);
        writeFile(path, GetParam().saved == Saved::List ? "Hans,1.2.1950\n" : "[Aufrufdatum]\nDatum=14.12.2026\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther);
        if (GetParam().hardLinked) {
            ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(otherLink).constData()), 0);
        }
        const auto others = GetParam().folder == Folder::ReadOnly ? QFile::ReadOther | QFile::ExeOther
                                                                  : QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | others);
    }
};

TEST_P(SaveWayTest, SavesAndKeepsEveryName)
{
    const SaveWayCase &c = GetParam();
    const auto inode = [&] {
        struct stat info {};
        ::stat(QFile::encodeName(path).constData(), &info);
        return info.st_ino;
    };
    const auto before = inode();
    QByteArray expected;
    QString message;
    if (c.saved == Saved::List) {
        const ListDocument document = LoadListDocument(path);
        message = messageInChild(test::becomeNobody, [&] { SaveListDocument(document, "Otto,1.1.1970\n"); });
        expected = "Otto,1.1.1970\n";
    } else {
        const FixedClock clock{QDate(2026, 12, 15)};
        message = messageInChild(test::becomeNobody, [&] { RecordCall(QRect(353, 180, 669, 654), clock, path); });
        expected =
            "[Aufrufdatum]\nDatum=15.12.2026\n[Top]\nTop=180\n[Left]\nLeft=353\n[Width]\nWidth=669\n[Height]\nHeight=654\n";
    }
    EXPECT_EQ(message, "");
    EXPECT_EQ(readFile(path), expected);
    EXPECT_EQ(inode() != before, c.replaced);
    if (c.hardLinked) {
        EXPECT_EQ(readFile(otherLink), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SaveWayTest,
    testing::Values(SaveWayCase{"ListInAWritableFolderIsReplacedInOneStep", Saved::List, Folder::Writable, false, true},
                    SaveWayCase{"ListInAReadOnlyFolderIsWrittenInPlace", Saved::List, Folder::ReadOnly, false, false},
                    SaveWayCase{"HardLinkedListIsWrittenInPlace", Saved::List, Folder::Writable, true, false},
                    SaveWayCase{"SettingsInAWritableFolderAreReplacedInOneStep", Saved::Settings, Folder::Writable, false, true},
                    SaveWayCase{"SettingsInAReadOnlyConfigFolderAreWrittenInPlace", Saved::Settings, Folder::ReadOnly, false,
                                false},
                    SaveWayCase{"HardLinkedSettingsAreWrittenInPlace", Saved::Settings, Folder::Writable, true, false}),
    kerbelin::test::RowName());

} // namespace
