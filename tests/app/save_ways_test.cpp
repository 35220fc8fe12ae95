// SPDX-License-Identifier: GPL-3.0-or-later
// Which way each save goes: replaced in one step where the folder allows it, written in place
// where only the file is writable or the file has several hard links. Run as an ordinary user,
// so that the permissions count.
#include "support/shared_file.h"

#include <QTemporaryDir>

#include <sys/stat.h>

using namespace kerbelin;
using kerbelin::test::readFile;
using Saved = kerbelin::test::SavedFile;

namespace {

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
    QString path = test::savedFilePath(folder, GetParam().saved);
    QString otherLink = dir.filePath("other-link");

    void SetUp() override
    {
        test::openToEveryone(dir.path());
        QDir().mkpath(folder);
        test::writeSharedFile(path, GetParam().saved == Saved::List ? "Hans,1.2.1950\n" : "[Aufrufdatum]\nDatum=14.12.2026\n",
                              GetParam().hardLinked ? otherLink : QString());
        test::shareFolder(folder, GetParam().folder == Folder::Writable);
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
    const QString message = test::saveInChild(c.saved, path, test::becomeNobody, "Otto,1.1.1970\n", QDate(2026, 12, 15));
    const QByteArray expected = c.saved == Saved::List
        ? "Otto,1.1.1970\n"
        : "[Aufrufdatum]\nDatum=15.12.2026\n[Top]\nTop=180\n[Left]\nLeft=353\n[Width]\nWidth=669\n[Height]\nHeight=654\n";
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
