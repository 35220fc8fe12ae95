// SPDX-License-Identifier: GPL-3.0-or-later
// Writers of the list take turns: while another process holds the list's write lock, an import
// or an editor's save waits, and then writes over what the other one left.
#include "app/contactimport.h"
#include "core/listdocument.h"
#include "core/writelock.h"

#include "support/test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

using namespace kerbelin;
using kerbelin::test::readFile;
using kerbelin::test::writeFile;

namespace {

struct WriterCase : kerbelin::test::NamedCase {
    std::function<void(const QString &folder)> write; // in a child process
    QByteArray file; // the list afterwards
};

class WriteLockTest : public testing::TestWithParam<WriterCase> {};

// True once the process `pid` has the file `path` open (a writer that tries for its lock), within
// ten seconds.
bool hasOpen(pid_t pid, const QString &path)
{
    for (int tries = 0; tries < 1000; ++tries) {
        const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(pid));
        for (const QFileInfo &fd : descriptors.entryInfoList(QDir::AllEntries | QDir::System)) {
            if (fd.symLinkTarget() == path)
                return true;
        }
        usleep(10'000);
    }
    return false;
}

TEST_P(WriteLockTest, AWriterWaitsForTheLockAndKeepsTheOtherWrite)
{
    QTemporaryDir dir;
    const QString list = dir.filePath("KERBELIN.TXT");
    writeFile(list, "Anna,15.12.1980\n");
    writeFile(dir.filePath("k.vcf"), "BEGIN:VCARD\nVERSION:3.0\nFN:Eva Neu\nBDAY:1990-03-03\nEND:VCARD\n");
    // Another process holds the lock until told to write and let go.
    int locked[2], release[2];
    ASSERT_EQ(pipe(locked), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        const WriteLock lock(list);
        char byte = 'y';
        (void)!write(locked[1], &byte, 1);
        (void)!read(release[0], &byte, 1);
        writeFile(list, "Anna,15.12.1980\nOtto,1.1.1970\n");
        _exit(0);
    }
    char held = 0;
    ASSERT_EQ(read(locked[0], &held, 1), 1);
    ASSERT_EQ(held, 'y');
    const pid_t writer = fork();
    if (writer == 0) {
        GetParam().write(dir.path());
        _exit(0);
    }
    EXPECT_TRUE(hasOpen(writer, QFileInfo(list).canonicalFilePath())) << "the writer did not wait for the lock";
    int status = 0;
    EXPECT_EQ(waitpid(writer, &status, WNOHANG), 0) << "the writer did not wait for the lock";
    ASSERT_EQ(write(release[1], "x", 1), 1);
    waitpid(holder, nullptr, 0);
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    EXPECT_EQ(readFile(list), GetParam().file);
    for (const int fd : {locked[0], locked[1], release[0], release[1]})
        close(fd);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WriteLockTest,
    testing::Values(WriterCase{"Import", [](const QString &folder) { ImportContacts(folder, {folder + "/k.vcf"}, 2026); },
                               "Anna,15.12.1980\nOtto,1.1.1970\nEva Neu,03.03.1990\n"},
                    WriterCase{"EditorSave",
                               [](const QString &folder) {
                                   // Loaded before the lock was taken; saved after the other write.
                                   static const ListDocument loaded =
                                       ListDocumentOf(folder + "/KERBELIN.TXT", "Anna,15.12.1980\n");
                                   SaveListDocument(loaded, "Anna,15.12.1981\n");
                               },
                               "Anna,15.12.1981\nOtto,1.1.1970\n"}),
    kerbelin::test::RowName());

} // namespace
