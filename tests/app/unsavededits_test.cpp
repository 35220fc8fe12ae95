// SPDX-License-Identifier: GPL-3.0-or-later
// Edits kept at an end are found again for the same list, through a link too, and only for it.
#include "app/unsavededits.h"
#include "core/listdocument.h"
#include "core/writejournal.h"

#include "support/test_support.h"

#include <QDir>
#include <QTemporaryDir>

#include <unistd.h>

using namespace kerbelin;
using kerbelin::test::writeFile;

namespace {

TEST(KeptEditsTest, AreFoundForTheirListAndGoneOnceDiscarded)
{
    QTemporaryDir dir;
    // Points the place for kept edits into the temporary folder; it must be set before the first
    // call that keeps or looks for edits.
    qputenv("XDG_STATE_HOME", dir.filePath("state").toUtf8());
    const QString list = dir.filePath("KERBELIN.TXT"), link = dir.filePath("liste.txt");
    writeFile(list, "Hans,1.2.1950\r\n");
    ASSERT_EQ(::symlink(QFile::encodeName(list).constData(), QFile::encodeName(link).constData()), 0);
    writeFile(dir.filePath("andere.txt"), "Otto,1.1.1970\n");

    // The document is loaded from disk first, so base holds the file's own bytes with \r\n, while
    // text keeps the editor's plain \n.
    KeepUnsavedEdits(LoadListDocument(list), "Hans,1.2.1950\nEva,3.3.1990");
    for (const QString &name : {list, link}) {
        const std::optional<KeptEdits> kept = FindKeptEdits(name);
        ASSERT_TRUE(kept) << name.toStdString();
        EXPECT_EQ(kept->base, "Hans,1.2.1950\r\n");
        EXPECT_EQ(kept->text, "Hans,1.2.1950\nEva,3.3.1990");
    }
    EXPECT_FALSE(FindKeptEdits(dir.filePath("andere.txt")));
    // Kept under the real name and discarded through the link: both names must lead to the same
    // entry.
    DiscardKeptEdits(link);
    EXPECT_FALSE(FindKeptEdits(list));
    qunsetenv("XDG_STATE_HOME");
}

// Edits in a journal folder that is no folder of the user's own (a link to another's) are never
// offered: saving them would write what someone else planted.
TEST(KeptEditsTest, AreNotTakenFromAFolderBehindALink)
{
    QTemporaryDir dir;
    qputenv("XDG_STATE_HOME", dir.filePath("state").toUtf8());
    const QString list = dir.filePath("KERBELIN.TXT");
    writeFile(list, "Hans,1.2.1950\n");
    KeepUnsavedEdits(LoadListDocument(list), "Hans,1.2.1950\nEva,3.3.1990");
    ASSERT_TRUE(FindKeptEdits(list));
    const QString folder = JournalFolder();
    ASSERT_TRUE(QDir().rename(folder, folder + "-anderswo"));
    ASSERT_EQ(::symlink(QFile::encodeName(folder + "-anderswo").constData(), QFile::encodeName(folder).constData()), 0);
    EXPECT_FALSE(FindKeptEdits(list));
    qunsetenv("XDG_STATE_HOME");
}

} // namespace
