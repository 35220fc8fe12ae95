// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/errors.h"
#include "core/scans.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace kerbelin::test {

// A birthday as the result lines show it: the name as decoded, the age as shown.
struct Hit {
    QString displayName;
    QString ageText;
    qsizetype lineStart = 0;
};

// The missed birthdays as a start's evaluation finds them, on a list already read.
inline MissedBirthdays searchMissed(const QString &lastCall, const BirthdayList &list, QDate today,
                                    Parallelism parallelism = Parallelism::BySize, LeapDayRule leapDays = LeapDayRule::OnFeb28)
{
    ListEvaluation found;
    EvaluateList(list, today, leapDays, lastCall, found, parallelism);
    return found.missed;
}

// Calls `onHit` for every line on `day`, as the scans find them (BirthdayList::forEachNameOnDay);
// a birthday without a year has an empty age text.
inline void forEachHit(const BirthdayList &list, QDate day, const std::function<void(const Hit &)> &onHit,
                       LeapDayRule leapDays = LeapDayRule::OnFeb28)
{
    list.forEachNameOnDay(day, leapDays, [&](const NameOnDay &hit) {
        onHit({DecodeListBytes(hit.name, list.encoding()), hit.age ? AgeTextOf(*hit.age).toString() : QString(), hit.lineStart});
    });
}

// A row of a table of cases, whose name says what it tests: in a failure's message and in the
// test's name (RowName) that ctest lists. Printed by that name, not as the row's bytes.
struct NamedCase {
    const char *name;
    friend std::ostream &operator<<(std::ostream &out, const NamedCase &row) { return out << row.name; }
};

// Names each test of a table after its row's `name`, so a failure says which row failed.
struct RowName {
    template <class Row> std::string operator()(const testing::TestParamInfo<Row> &row) const { return row.param.name; }
};

inline QByteArray readFixture(const char *name)
{
    QFile file(QStringLiteral(KERBELIN_FIXTURES "/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << name;
    return file.readAll();
}

// The file's bytes; "<missing>" when it cannot be read.
inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

inline void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// The message of the KerbelinError that `action` throws; empty when it throws none.
inline QString thrownMessage(const std::function<void()> &action)
{
    try {
        action();
    } catch (const KerbelinError &error) {
        return error.message();
    }
    return {};
}

// Runs `action` in a child process after `prepare` (which may drop privileges or limits) and
// returns the message the action's failure carried, or empty.
inline QString messageInChild(const std::function<void()> &prepare, const std::function<void()> &action)
{
    int channel[2];
    if (pipe(channel) != 0)
        return QStringLiteral("pipe failed");
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        prepare();
        const QByteArray message = thrownMessage(action).toUtf8();
        (void)!write(channel[1], message.constData(), message.size());
        _exit(0);
    }
    close(channel[1]);
    QByteArray message;
    char buffer[256];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, got);
    close(channel[0]);
    waitpid(child, nullptr, 0);
    return QString::fromUtf8(message);
}

// For messageInChild: root gives up its rights, so that permissions count.
inline void becomeNobody()
{
    if (geteuid() != 0)
        return;
    const gid_t nogroup = 65534;
    if (setgroups(0, nullptr) != 0 || setresgid(nogroup, nogroup, nogroup) != 0 || setresuid(65534, 65534, 65534) != 0)
        _exit(1);
    // The user's own folder for the journals of writes in place, as a home would give.
    char state[] = "/tmp/kerbelin-state-XXXXXX";
    if (!mkdtemp(state))
        _exit(1);
    setenv("XDG_STATE_HOME", state, 1);
}

// The lines of a text of result lines, each ended by a line break.
inline QStringList linesOf(const QByteArray &text)
{
    QStringList lines = QString::fromUtf8(text).split(u'\n');
    lines.removeLast(); // behind the last line break
    return lines;
}

} // namespace kerbelin::test
