// SPDX-License-Identifier: GPL-3.0-or-later
// What the program reads and writes must be a regular file: a pipe, a device or a socket is
// refused with its path, without a hang, a crash or a replaced node. A write in place never
// empties the file, wherever it is cut short.
#include "core/errors.h"
#include "core/fileaccess.h"
#include "core/filesave.h"
#include "core/listdocument.h"
#include "core/listfile.h"
#include "core/writejournal.h"
#include "core/writelock.h"

#include "support/test_support.h"

#include <QDir>
#include <QTemporaryDir>

#include <csignal>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kerbelin;
using kerbelin::test::messageInChild;
using kerbelin::test::readFile;
using kerbelin::test::writeFile;

namespace {

enum class Kind { Fifo, Socket, LinkToDevice, Folder };

struct KindCase : kerbelin::test::NamedCase {
    Kind kind;
    const char *message; // %1: the full path
};

// Makes `path` the thing of the given kind; false where this system does not allow it.
bool make(Kind kind, const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    switch (kind) {
    case Kind::Fifo: return ::mkfifo(name.constData(), 0644) == 0;
    case Kind::Socket: {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (name.size() >= qsizetype(sizeof address.sun_path))
            return false;
        std::copy(name.cbegin(), name.cend(), address.sun_path);
        return ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    }
    case Kind::LinkToDevice: return ::symlink("/dev/zero", name.constData()) == 0;
    case Kind::Folder: return QDir().mkpath(path);
    }
    return false;
}

// Every reader and writer of a file, run in a child that an alarm ends should it hang.
void failAfterTenSeconds()
{
    ::alarm(10);
}

class FileKindTest : public testing::TestWithParam<KindCase> {
protected:
    QTemporaryDir dir{QDir::tempPath() + "/k"}; // short: a socket's path has room for 107 bytes
    QString path = dir.filePath("KERBELIN.TXT");

    void SetUp() override { ASSERT_TRUE(make(GetParam().kind, path)); }
    QString expected() const { return QString::fromUtf8(GetParam().message).arg(path); }
};

TEST_P(FileKindTest, IsRefusedByEveryReader)
{
    EXPECT_EQ(messageInChild(failAfterTenSeconds, [&] { ReadWholeFile(path); }), expected()) << "the start-up's read";
    EXPECT_EQ(messageInChild(failAfterTenSeconds, [&] { ReadRegularFile(path); }), expected()) << "any other read";
}

TEST_P(FileKindTest, IsNeverReplaced)
{
    const QString message = messageInChild(failAfterTenSeconds, [&] { ReplaceFileContent(path, "Hans,1.2.1950\n"); });
    if (GetParam().kind == Kind::Folder)
        EXPECT_EQ(message, QStringLiteral("%1 ist keine gewöhnliche Datei, sondern ein Ordner").arg(path));
    else
        EXPECT_EQ(message, expected());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_FALSE(S_ISREG(info.st_mode));
}

INSTANTIATE_TEST_SUITE_P(Table, FileKindTest,
                         testing::Values(KindCase{"Fifo", Kind::Fifo, "%1 ist keine gewöhnliche Datei, sondern eine Pipe (FIFO)"},
                                         KindCase{"Socket", Kind::Socket, "%1 ist keine gewöhnliche Datei, sondern ein Socket"},
                                         KindCase{"LinkToDevZero", Kind::LinkToDevice,
                                                  "%1 ist keine gewöhnliche Datei, sondern ein Gerät"},
                                         KindCase{"Folder", Kind::Folder, "Dateizugriff verweigert: %1"}),
                         kerbelin::test::RowName());

TEST(FileAccessTest, ADeviceNodeIsNeverReplaced)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("KERBELIN.TXT");
    if (::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "making a device node needs root";
    EXPECT_EQ(test::thrownMessage([&] { ReplaceFileContent(path, "Hans,1.2.1950\n"); }),
              path + " ist keine gewöhnliche Datei, sondern ein Gerät");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
}

TEST(FileAccessTest, AFileLargerThanAnyListIsRefusedUnread)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("KERBELIN.TXT");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(LargestReadableFile + 1)); // sparse: no disk space taken
    file.close();
    const QString message = path + " ist größer als 1024 MiB und wird nicht gelesen";
    EXPECT_EQ(test::thrownMessage([&] { ReadWholeFile(path); }), message);
    EXPECT_EQ(test::thrownMessage([&] { ReadRegularFile(path); }), message);
    EXPECT_EQ(test::thrownMessage([&] { ReadRegularFile(path, 10); }), path + " ist größer als 0 MiB und wird nicht gelesen");
}

struct InPlaceCase : kerbelin::test::NamedCase {
    QByteArray before, after;
};

class InPlaceWriteTest : public testing::TestWithParam<InPlaceCase> {};

// A child writes in place and is killed right after one step: the file holds the old content,
// or the new one (followed by blank lines until it is shortened), never less; and once the next
// start has rolled back what the kill left, the old text or the new one exactly.
TEST_P(InPlaceWriteTest, KilledAfterAnyStepLeavesOldOrNewContent)
{
    const InPlaceCase &c = GetParam();
    QTemporaryDir dir;
    qputenv("XDG_STATE_HOME", dir.filePath("state").toUtf8());
    const QString path = dir.filePath("KERBELIN.TXT");
    const QByteArray padded = c.after + QByteArray(std::max<qsizetype>(c.before.size() - c.after.size(), 0), '\n');
    const struct {
        InPlaceStep step;
        QByteArray killed, nextStart;
    } steps[] = {{InPlaceStep::Opened, c.before, c.before},   {InPlaceStep::Journaled, c.before, c.before},
                 {InPlaceStep::Reserved, c.before, c.before}, {InPlaceStep::Written, padded, c.before},
                 {InPlaceStep::Synced, padded, c.before},     {InPlaceStep::Shortened, c.after, c.after}};
    for (const auto &[step, killed, nextStart] : steps) {
        writeFile(path, c.before);
        const pid_t child = fork();
        if (child == 0) {
            WriteInPlace(path, c.after, [step = step](InPlaceStep done) {
                if (done == step)
                    ::raise(SIGKILL);
            });
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status)) << int(step);
        EXPECT_EQ(readFile(path), killed) << "killed after step " << int(step);
        RollBackInterruptedWrites();
        EXPECT_EQ(readFile(path), nextStart) << "next start after a kill after step " << int(step);
        EXPECT_TRUE(QDir(JournalFolder()).entryList({"*.journal"}, QDir::Files).isEmpty());
    }
    qunsetenv("XDG_STATE_HOME");
}

// A journal that cannot be written refuses the write before any byte of the file changes.
TEST(InPlaceWrite, WithoutAJournalNothingIsWritten)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("state"), "a file where the journal's folder would be");
    qputenv("XDG_STATE_HOME", dir.filePath("state").toUtf8());
    const QString path = dir.filePath("KERBELIN.TXT");
    writeFile(path, "Hans,1.2.1950\n");
    const QString message = test::thrownMessage([&] { WriteInPlace(path, "Otto,1.1.1970\n"); });
    qunsetenv("XDG_STATE_HOME");
    EXPECT_TRUE(message.startsWith(path + " wird nicht geschrieben: Die Sicherungskopie")) << message.toStdString();
    EXPECT_EQ(readFile(path), "Hans,1.2.1950\n");
}

INSTANTIATE_TEST_SUITE_P(Table, InPlaceWriteTest,
                         testing::Values(InPlaceCase{"Longer", "Hans,1.2.1950\n", "Hans,1.2.1950\nGrete,2.3.1960\n"},
                                         InPlaceCase{"Shorter", "Hans,1.2.1950\nGrete,2.3.1960\n", "Otto,1.1.1970\n"},
                                         InPlaceCase{"Emptied", "Hans,1.2.1950\n", ""}),
                         kerbelin::test::RowName());

} // namespace

namespace {

// Which symbolic links a write goes through: the user's own, but none that someone else could
// have turned.
struct LinkCase : kerbelin::test::NamedCase {
    bool sharedFolder; // others may write to the link's folder
    bool targetInside; // the target lies in the link's folder
    bool linkOfAnother; // the link belongs to another user (only where the test may give it away)
    bool refused;
};

class WriteThroughLinkTest : public testing::TestWithParam<LinkCase> {};

TEST_P(WriteThroughLinkTest, FollowsOnlyLinksNoOneElseCouldTurn)
{
    const LinkCase &c = GetParam();
    if (c.linkOfAnother && geteuid() != 0)
        GTEST_SKIP() << "giving a link away needs root";
    QTemporaryDir dir;
    const QString folder = dir.filePath("liste"), elsewhere = dir.filePath("privat");
    QDir().mkpath(folder);
    QDir().mkpath(elsewhere);
    const QString target = (c.targetInside ? folder : elsewhere) + "/echt.txt";
    writeFile(target, "Hans,1.2.1950\n");
    const QString link = folder + "/KERBELIN.TXT";
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
    if (c.linkOfAnother) {
        ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), 65534, 65534), 0);
    }
    ::chmod(QFile::encodeName(folder).constData(), c.sharedFolder ? 01777 : 0755);
    const QString message = test::thrownMessage([&] { ReplaceFileContent(link, "Otto,1.1.1970\n"); });
    if (c.refused) {
        EXPECT_EQ(message,
                  link + " ist eine Verknüpfung auf " + target
                      + ", die ein anderer Benutzer angelegt oder umgelenkt haben kann. Kerbelin schreibt nicht dorthin.");
        EXPECT_EQ(readFile(target), "Hans,1.2.1950\n");
    } else {
        EXPECT_EQ(message, "");
        EXPECT_EQ(readFile(target), "Otto,1.1.1970\n");
        EXPECT_TRUE(QFileInfo(link).isSymLink());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, WriteThroughLinkTest,
                         testing::Values(LinkCase{"OwnLinkInOwnFolder", false, false, false, false},
                                         LinkCase{"OwnLinkInASharedFolderLeadingOut", true, false, false, true},
                                         LinkCase{"OwnLinkInASharedFolderLeadingWithin", true, true, false, false},
                                         LinkCase{"AnotherUsersLink", false, true, true, true}),
                         kerbelin::test::RowName());

} // namespace
