// SPDX-License-Identifier: GPL-3.0-or-later
// What keeps writers of one file apart and what a start replays: a reader's lock lets no two
// writers through, a link on any step of a path that someone else could have turned is refused,
// a journal replays only onto the torn result of its own write, from a folder of the user's own.
#include "core/fileaccess.h"
#include "core/filesave.h"
#include "core/writejournal.h"
#include "core/writelock.h"

#include "support/test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kerbelin;
using kerbelin::test::readFile;
using kerbelin::test::writeFile;

namespace {

struct ReaderCase : kerbelin::test::NamedCase {
    int command; // the read lock's kind
};

class ReaderLockTest : public testing::TestWithParam<ReaderCase> {};

// A reader's read lock (a POSIX or an open file description lock) holds no writer up, and the
// writer that went on still keeps every other writer out.
TEST_P(ReaderLockTest, HoldsNoWriterUpAndLetsNoSecondThrough)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("KERBELIN.TXT");
    writeFile(path, "Anna,15.12.1980\n");
    const int reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(reader, GetParam().command, &lock), 0);
    const std::unique_ptr<WriteLock> first = WriteLock::tryTake(path);
    EXPECT_NE(first, nullptr) << "a reader held the writer up";
    EXPECT_EQ(WriteLock::tryTake(path), nullptr) << "a second writer went on beside the first";
    ::close(reader);
}

INSTANTIATE_TEST_SUITE_P(Table, ReaderLockTest,
                         testing::Values(ReaderCase{"Posix", F_SETLK}, ReaderCase{"OpenFileDescription", F_OFD_SETLK}),
                         kerbelin::test::RowName());

struct WayCase : kerbelin::test::NamedCase {
    bool foreignLink; // the folder on the way is a link of another user's
    bool sharedFolder; // the folder holding that link may be written by others
    bool refused;
};

class LinkOnTheWayTest : public testing::TestWithParam<WayCase> {};

// "liste" in a folder is a link to a folder "privat" elsewhere: a read and a write of
// liste/KERBELIN.TXT follow it only when no one else could have turned it.
TEST_P(LinkOnTheWayTest, FollowsAFolderLinkOnlyWhenNoOneElseCouldTurnIt)
{
    const WayCase &c = GetParam();
    if (c.foreignLink && geteuid() != 0)
        GTEST_SKIP() << "giving a link away needs root";
    QTemporaryDir dir;
    const QString shared = dir.filePath("geteilt"), privat = dir.filePath("privat");
    QDir().mkpath(shared);
    QDir().mkpath(privat);
    writeFile(privat + "/KERBELIN.TXT", "Geheim,1.1.1970\n");
    const QString link = shared + "/liste";
    ASSERT_EQ(::symlink(QFile::encodeName(privat).constData(), QFile::encodeName(link).constData()), 0);
    if (c.foreignLink) {
        ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), 65534, 65534), 0);
    }
    ::chmod(QFile::encodeName(shared).constData(), c.sharedFolder ? 02775 : 0755);
    const QString path = link + "/KERBELIN.TXT";
    const QString read = test::thrownMessage([&] { ReadRegularFile(path); });
    const QString written = test::thrownMessage([&] { ReplaceFileContent(path, "Otto,1.1.1970\n"); });
    const QString refusal =
        link + " ist eine Verknüpfung auf " + privat + ", die ein anderer Benutzer angelegt oder umgelenkt haben kann. Kerbelin ";
    if (c.refused) {
        EXPECT_EQ(read, refusal + "liest dort nicht.");
        EXPECT_EQ(written, refusal + "schreibt nicht dorthin.");
        EXPECT_EQ(readFile(privat + "/KERBELIN.TXT"), "Geheim,1.1.1970\n");
    } else {
        EXPECT_EQ(read, "");
        EXPECT_EQ(written, "");
        EXPECT_EQ(readFile(privat + "/KERBELIN.TXT"), "Otto,1.1.1970\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Table, LinkOnTheWayTest,
                         testing::Values(WayCase{"OwnLinkInOwnFolder", false, false, false},
                                         WayCase{"OwnLinkInASharedFolderLeadingOut", false, true, true},
                                         WayCase{"AnotherUsersLink", true, false, true},
                                         WayCase{"AnotherUsersLinkInASharedFolder", true, true, true}),
                         kerbelin::test::RowName());

// A save in one step, by a member of the file's group, keeps the group and the mode.
TEST(SaveInOneStepTest, KeepsTheGroupAndTheMode)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a file of another group needs root";
    QTemporaryDir dir;
    const QString path = dir.filePath("KERBELIN.TXT");
    writeFile(path, "Otto,1.1.1970\n");
    const QByteArray name = QFile::encodeName(path);
    ASSERT_EQ(::chown(name.constData(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(name.constData(), 0660), 0);
    struct stat before {
    }, after{};
    ::stat(name.constData(), &before);
    ReplaceFileContent(path, "Otto,1.1.1970\nAnna,15.12.1980\n");
    ::stat(name.constData(), &after);
    EXPECT_NE(after.st_ino, before.st_ino) << "not replaced in one step";
    EXPECT_EQ(after.st_gid, gid_t(65534));
    EXPECT_EQ(after.st_mode & 07777, 0660u);
}

struct JournalCase : kerbelin::test::NamedCase {
    // What happens after the kill, before the next start: to the file, to the journal folder.
    std::function<void(const QString &file, const QString &journals)> meanwhile;
    QByteArray nextStart; // the file after the next start; "torn" for what the kill left
    bool journalKept;
};

class JournalReplayTest : public testing::TestWithParam<JournalCase> {};

// A write in place of a hard-linked file killed after half of it was written; what happens
// meanwhile decides what the next start does.
TEST_P(JournalReplayTest, ReplaysOnlyItsOwnTornWriteFromAFolderOfTheUsersOwn)
{
    const JournalCase &c = GetParam();
    QTemporaryDir dir;
    qputenv("XDG_STATE_HOME", dir.filePath("state").toUtf8());
    const QString path = dir.filePath("KERBELIN.TXT");
    const QByteArray before = "Anna,15.12.1980\nHans,1.2.1950\nGrete,2.3.1960\n";
    writeFile(path, before);
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(dir.filePath("zweit")).constData()), 0);
    const pid_t child = fork();
    if (child == 0) {
        WriteInPlace(path, "Otto,1.1.1970\nEva,3.3.1990\nIda,29.2.\n", [](InPlaceStep done) {
            if (done == InPlaceStep::Journaled)
                ::raise(SIGKILL);
        });
        _exit(0);
    }
    waitpid(child, nullptr, 0);
    // Half of the new content, as a kill in the middle of its write leaves it.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.write("Otto,1.1.1970\nEva,");
    file.close();
    const QByteArray torn = readFile(path);
    c.meanwhile(path, JournalFolder());
    RollBackInterruptedWrites();
    EXPECT_EQ(readFile(path), c.nextStart == "torn" ? torn : c.nextStart == "before" ? before : c.nextStart);
    EXPECT_EQ(!QDir(JournalFolder()).entryList({"*.journal"}, QDir::Files).isEmpty(), c.journalKept);
    qunsetenv("XDG_STATE_HOME");
}

// The file and its second name removed, the journals last changed `days` ago.
void removeFile(const QString &file, const QString &journals, int days)
{
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::remove(QFileInfo(file).absolutePath() + "/zweit"));
    for (const QString &name : QDir(journals).entryList(QDir::Files)) {
        const struct timeval then[2] = {{::time(nullptr) - days * 86400, 0}, {::time(nullptr) - days * 86400, 0}};
        ASSERT_EQ(::utimes(QFile::encodeName(journals + "/" + name).constData(), then), 0);
    }
}

void chownAll(const QString &folder)
{
    for (const QString &name : QDir(folder).entryList(QDir::Files))
        ASSERT_EQ(::chown(QFile::encodeName(folder + "/" + name).constData(), 65534, 65534), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, JournalReplayTest,
    testing::Values(
        JournalCase{"TornIsRolledBack", [](const QString &, const QString &) {}, "before", false},
        JournalCase{"EditedInPlaceSinceStays",
                    [](const QString &file, const QString &) {
                        QFile edited(file);
                        ASSERT_TRUE(edited.open(QIODevice::ReadWrite | QIODevice::Truncate));
                        edited.write("Anna,16.12.1980\n");
                    },
                    "Anna,16.12.1980\n", false},
        JournalCase{"OfAnotherUserIsNotReplayed",
                    [](const QString &, const QString &journals) {
                        if (geteuid() != 0)
                            GTEST_SKIP() << "giving a journal away needs root";
                        chownAll(journals);
                    },
                    "torn", true},
        JournalCase{"InAFolderBehindALinkIsNotReplayed",
                    [](const QString &, const QString &journals) {
                        ASSERT_TRUE(QDir().rename(journals, journals + "-anderswo"));
                        ASSERT_EQ(::symlink(QFile::encodeName(journals + "-anderswo").constData(),
                                            QFile::encodeName(journals).constData()),
                                  0);
                    },
                    "torn", true},
        JournalCase{"WhoseFileIsGoneLatelyIsKept",
                    [](const QString &file, const QString &journals) { removeFile(file, journals, 29); }, "<missing>", true},
        JournalCase{"WhoseFileIsGoneForAMonthIsDropped",
                    [](const QString &file, const QString &journals) { removeFile(file, journals, 31); }, "<missing>", false},
        JournalCase{"LargerThanAnyIsDroppedUnread",
                    [](const QString &, const QString &journals) {
                        for (const QString &name : QDir(journals).entryList(QDir::Files))
                            ASSERT_EQ(::truncate(QFile::encodeName(journals + "/" + name).constData(), LargestJournal + 1), 0);
                    },
                    "torn", false}),
    kerbelin::test::RowName());

} // namespace
