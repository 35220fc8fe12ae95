// SPDX-License-Identifier: GPL-3.0-or-later
// A full disk under a file that must be written in place (several hard links, or a folder the
// user may not write): the save is refused before the first byte changes, and the message names
// the file. A small tmpfs stands for the disk; mounting it needs root.
#include "support/shared_file.h"

#include "core/filesave.h"

#include <QTemporaryDir>

#include <sys/mount.h>

using namespace kerbelin;
using kerbelin::test::readFile;
using Saved = kerbelin::test::SavedFile;

namespace {

enum class Why { HardLinked, ReadOnlyFolder };

struct FullDiskCase : kerbelin::test::NamedCase {
    Saved saved;
    Why why;
};

class FullDiskTest : public testing::TestWithParam<FullDiskCase> {
protected:
    QTemporaryDir dir;
    QString disk = dir.filePath("disk");
    QString folder = disk + "/shared";
    QString path = test::savedFilePath(folder, GetParam().saved);

    void SetUp() override
    {
        test::openToEveryone(dir.path()); // a save in a read-only folder runs as an ordinary user
        QDir().mkpath(disk);
        if (::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=256k") != 0)
            GTEST_SKIP() << "mounting a small disk needs root";
        QDir().mkpath(folder);
    }
    void TearDown() override { ::umount2(QFile::encodeName(disk).constData(), MNT_DETACH); }

    // Fills what is left of the disk.
    void fill()
    {
        QFile filler(disk + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
    }
};

TEST_P(FullDiskTest, LeavesTheFileAsItWasAndSaysWhich)
{
    const FullDiskCase &c = GetParam();
    // Just under one page of the disk, so that the new content needs another one.
    const QByteArray before = c.saved == Saved::List
        ? QByteArray("Hans Meier,1.2.1950\n").repeated(210).left(4070) + "\nGrete Wagner,2.3.1960"
        : "[Fremd]\nLang=" + QByteArray(4000, 'x') + "\n[Aufrufdatum]\nDatum=01.01.2026\n";
    test::writeSharedFile(path, before, c.why == Why::HardLinked ? disk + "/link" : QString());
    fill();
    // Others may not write in the folder: to the ordinary user who saves, it is read-only.
    test::shareFolder(folder, false);
    const auto asUser = c.why == Why::ReadOnlyFolder ? test::becomeNobody : [] {};

    const QString message =
        test::saveInChild(c.saved, path, asUser, QString::fromUtf8(before) + "\nOtto Schulz,1.1.1970", QDate(2026, 12, 16));
    if (c.saved == Saved::List) {
        EXPECT_EQ(message,
                  "Stream-Schreibfehler in " + path + ": kein Platz mehr auf dem Datenträger; die Datei ist unverändert");
    } else {
        EXPECT_EQ(message,
                  "In " + path
                      + " kann nicht geschrieben werden: kein Platz mehr auf dem Datenträger; die Datei "
                        "ist unverändert");
    }
    EXPECT_EQ(readFile(path), before);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The journal's disk full, the list's not: the save is refused with the full disk named.
TEST(FullJournalDiskTest, NamesTheFullDisk)
{
    QTemporaryDir dir;
    const QString disk = dir.filePath("state");
    QDir().mkpath(disk);
    if (::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "mounting a small disk needs root";
    qputenv("XDG_STATE_HOME", disk.toUtf8());
    const QString path = dir.filePath("KERBELIN.TXT");
    const QByteArray before = QByteArray("Hans Meier,1.2.1950\n").repeated(4000);
    test::writeSharedFile(path, before, dir.filePath("zweiter-name"));
    QFile filler(disk + "/filler");
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    while (filler.write(QByteArray(4096, 'x')) > 0) {
    }
    const QString message = test::thrownMessage([&] { ReplaceFileContent(path, before + "Otto,1.1.1970\n"); });
    EXPECT_TRUE(message.contains("(kein Platz mehr auf dem Datenträger)")) << message.toStdString();
    EXPECT_EQ(readFile(path), before);
    qunsetenv("XDG_STATE_HOME");
    ::umount2(QFile::encodeName(disk).constData(), MNT_DETACH);
}

INSTANTIATE_TEST_SUITE_P(Table, FullDiskTest,
                         testing::Values(FullDiskCase{"HardLinkedList", Saved::List, Why::HardLinked},
                                         FullDiskCase{"ListInAReadOnlyFolder", Saved::List, Why::ReadOnlyFolder},
                                         FullDiskCase{"HardLinkedSettings", Saved::Settings, Why::HardLinked},
                                         FullDiskCase{"SettingsInAReadOnlyConfigFolder", Saved::Settings, Why::ReadOnlyFolder}),
                         kerbelin::test::RowName());

} // namespace
