// SPDX-License-Identifier: GPL-3.0-or-later
// A program killed at any moment while it saves leaves the old or the new file, never a mix.
#include "app/inifile.h"
#include "core/listdocument.h"

#include "support/test_support.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace kerbelin;
using kerbelin::test::readFile;
using kerbelin::test::writeFile;

namespace {

// How long the kills go on: up to the rounds asked for, but a busy machine, whose saves are slow,
// stops after TimeForKills once both contents were seen, and after TimeForKillsAtMost in any case.
constexpr qint64 TimeForKills = 20'000;
constexpr qint64 TimeForKillsAtMost = 60'000;

// Kills a child that saves `first` and `second` in turn, `rounds` times at random moments,
// and checks after each kill that the file holds one of the two, byte for byte.
void killWhileSaving(const QString &path, const std::function<void(bool)> &save, const QByteArray &first,
                     const QByteArray &second, int rounds)
{
    QElapsedTimer running;
    running.start();
    // Kill moments spread over a few save cycles, however fast this build saves.
    QElapsedTimer cycle;
    cycle.start();
    save(true);
    save(false);
    const auto window = quint32(std::max<qint64>(4 * cycle.nsecsElapsed() / 1000, 1000)) + 2000;
    QRandomGenerator random(20261215);
    int mixed = 0, firstSeen = 0, secondSeen = 0;
    int round = 0;
    for (; round < rounds; ++round) {
        const bool bothSeen = firstSeen > 0 && secondSeen > 0;
        if ((bothSeen && running.elapsed() > TimeForKills) || running.elapsed() > TimeForKillsAtMost)
            break;
        const pid_t child = fork();
        if (child == 0) {
            for (bool toggle = false;; toggle = !toggle)
                save(toggle);
        }
        usleep(random.bounded(200u, window));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        const QByteArray content = readFile(path);
        firstSeen += content == first;
        secondSeen += content == second;
        mixed += content != first && content != second;
    }
    EXPECT_EQ(mixed, 0) << "in " << round << " rounds";
    // The kills landed in both saves, not only before the first.
    EXPECT_GT(firstSeen, 0);
    EXPECT_GT(secondSeen, 0);
}

TEST(CrashSafetyTest, KilledWhileSavingTheList)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("KERBELIN.TXT");
    QByteArray first, second;
    for (int i = 0; i < 3000; ++i) {
        first += "Hans Meier " + QByteArray::number(i) + ",1.2.1950\r\n";
        second += "Grete Müller " + QByteArray::number(i) + ",2.3.1960\r\n";
    }
    writeFile(path, first);
    const ListDocument document = LoadListDocument(path);
    const QString texts[] = {document.text, QString::fromUtf8(second).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))};
    killWhileSaving(
        path, [&](bool toggle) { WriteListDocument(document, texts[toggle ? 1 : 0]); }, first,
        EncodeListDocument(document, texts[1]), 200);
}

TEST(CrashSafetyTest, KilledWhileWritingTheSettings)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Kerbelin.ini");
    QByteArray padding(50000, 'x');
    writeFile(path, "[Fremd]\nLang=" + padding + "\n[Top]\nTop=1\n");
    const QByteArray first = readFile(path);
    const QByteArray second = "[Fremd]\nLang=" + padding + "\n[Top]\nTop=2\n";
    const auto save = [&](bool toggle) {
        IniFile ini(path);
        ini.writeInteger("Top", "Top", toggle ? 2 : 1);
        ini.commit();
    };
    killWhileSaving(path, save, first, second, 200);
}

} // namespace
