// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/reminderplan.h"

#include "support/test_support.h"

#include "core/errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <sys/stat.h>

using namespace kerbelin;
using namespace kerbelin::test;

namespace {

// The lines are deliberately not in date order: Hans comes first here but last in the expected
// texts, which run 12, 13, 14 March. Eva has no year and so no age, and Lea's day does not exist
// in 2027.
const QByteArray List = "Hans Otto Meier,14.3.1952\nAnna Berg,12.3.1980\nOtto Lang,13.3.1970\nEva Roth,25.3.\n"
                        "Lea Sprung,29.2.2000\n";

// The year is fixed because the expected weekdays and ages depend on it: 14 March 2027 is a
// Sunday, and a birth in 1952 gives 75.
QDateTime at(int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2027, month, day), QTime(hour, minute));
}

// A check's notification as the user reads it: its summary, then its lines.
QString shown(const ReminderState &state, const QDateTime &now, const StoredChoices &choices = {}, const QByteArray &list = List)
{
    // The list is built for the year of `now`, the same year the plan works in.
    const QList<ReminderItem> items = PlanReminder(BirthdayList(list, now.date().year()), state, now, choices);
    // An empty plan gets a word of its own, so "nothing to notify" can be compared like a text and
    // ReminderText is not asked for one.
    if (items.isEmpty())
        return QStringLiteral("nichts");
    const NotificationText text = ReminderText(items, now.date());
    return text.summary + u'|' + text.body;
}

// The state after a check at `now` that was notified.
ReminderState notified(const ReminderState &state, const QDateTime &now, const StoredChoices &choices = {})
{
    // Plans again with the same state, time and choices as the matching shown() call, so what is
    // recorded is what that notification named. It works on List alone; a test with an edited list
    // passes that to shown() only.
    return StateAfterNotifying(state, PlanReminder(BirthdayList(List, 2027), state, now, choices), now.date());
}

TEST(ReminderPlanTest, EachBirthdayIsNamedOnceAheadOnceOnItsDayAndAsMissedWhenItsDayPassedUnseen)
{
    const ReminderState first;
    // The default lead time is three days, so 11 March reaches up to and including 14 March. Eva
    // on 25 March is still too far off.
    EXPECT_EQ(shown(first, at(3, 11, 10)),
              "Geburtstage: 3 demnächst|Fr, 12.03., morgen: Anna Berg wird 47\n"
              "Sa, 13.03., in 2 Tagen: Otto Lang wird 57\nSo, 14.03., in 3 Tagen: Hans Otto Meier wird 75");
    const ReminderState afterFirst = notified(first, at(3, 11, 10));
    EXPECT_EQ(shown(afterFirst, at(3, 11, 18)), "nichts") << "none again that day";
    // No check ran between 11 and 14 March, so Anna and Otto count as missed although they were
    // named ahead. Today's birthday comes before the missed ones, even though its date is later.
    EXPECT_EQ(shown(afterFirst, at(3, 14, 10)),
              "Geburtstage: 1 heute, 2 verpasst|So, 14.03., heute: Hans Otto Meier wird 75\n"
              "Fr, 12.03., vor 2 Tagen: Anna Berg wurde 47\nSa, 13.03., gestern: Otto Lang wurde 57");
    const ReminderState onTheDay = notified(afterFirst, at(3, 14, 10));
    EXPECT_EQ(shown(onTheDay, at(3, 14, 23)), "nichts");
    EXPECT_EQ(shown(onTheDay, at(3, 15, 9)), "nichts") << "seen on its day, not missed the next";
    // This check still starts from the state of 14 March, so 25 March is the first day on which
    // Eva can be named.
    EXPECT_EQ(shown(onTheDay, at(3, 25, 9)), "Geburtstag: 1 heute|Do, 25.03., heute: Eva Roth hat Geburtstag")
        << "no year, no age";
    // Again from the state of 14 March, not from a check on the 25th, so Eva's day passed unseen.
    EXPECT_EQ(shown(onTheDay, at(3, 26, 9)), "Geburtstag: 1 verpasst|Do, 25.03., gestern: Eva Roth hatte Geburtstag");
    // A clock set back to before the last check misses nothing.
    EXPECT_EQ(shown(onTheDay, at(3, 10, 9), {"", 0, 0, true, QTime(9, 0), 0}), "nichts");
    // The lead time: none, or as far as chosen.
    EXPECT_EQ(shown(first, at(3, 11, 10), {"", 0, 0, true, QTime(9, 0), 0}), "nichts");
    // One day ahead of 11 March ends at 12 March and leaves out Otto on the 13th and Hans on the
    // 14th.
    EXPECT_EQ(shown(first, at(3, 11, 10), {"", 0, 0, true, QTime(9, 0), 1}),
              "Geburtstag: 1 demnächst|Fr, 12.03., morgen: Anna Berg wird 47");
}

// A birthday written on the day of the last check after that check is missed, not lost.
TEST(ReminderPlanTest, ALineAddedAfterTheDaysCheckIsNamedAsMissed)
{
    // This check names Hans, and he must not come back below: the state has to tell birthdays of
    // one day apart, not merely remember the day.
    const ReminderState checked = notified({}, at(3, 14, 9));
    const QByteArray edited = List + "Neu Dazu,14.3.2000\n";
    EXPECT_EQ(shown(checked, at(3, 15, 9), {}, edited), "Geburtstag: 1 verpasst|So, 14.03., gestern: Neu Dazu wurde 27");
}

TEST(ReminderPlanTest, MorgenErinnernNamesTheSameBirthdaysTheNextDayAtTheTimeOfDayNotBefore)
{
    const ReminderState state = notified({}, at(3, 14, 10));
    // The items are planned from an empty state because a plan from `state` at this time would be
    // empty: its birthdays have already been notified.
    const QList<ReminderItem> items = PlanReminder(BirthdayList(List, 2027), {}, at(3, 14, 10), {});
    const ReminderState snoozed = StateAfterSnoozing(state, items, QDate(2027, 3, 14));
    const StoredChoices atEight{"", 0, 0, true, QTime(8, 0), 3};
    EXPECT_EQ(shown(snoozed, at(3, 14, 23)), "nichts");
    // One minute before the chosen time the snoozed item is still held back; at 8:00 it is due.
    EXPECT_EQ(shown(snoozed, at(3, 15, 7, 59), atEight), "nichts");
    const QString again = shown(snoozed, at(3, 15, 8), atEight);
    EXPECT_TRUE(again.startsWith("Geburtstag: 1 erneut|")) << again.toStdString();
    // The snoozed birthday is worded from the new day: "heute ... wird 75" has become "gestern ...
    // wurde 75".
    EXPECT_TRUE(again.contains("So, 14.03., gestern: Hans Otto Meier wurde 75")) << again.toStdString();
    // Notifying has to empty `again`, or the snoozed birthday would be shown at the next check as
    // well.
    const ReminderState delivered =
        StateAfterNotifying(snoozed, PlanReminder(BirthdayList(List, 2027), snoozed, at(3, 15, 8), atEight), QDate(2027, 3, 15));
    EXPECT_TRUE(delivered.again.isEmpty());
    EXPECT_EQ(shown(delivered, at(3, 15, 9), atEight), "nichts");
}

// 29 February in 2027 under each rule, as the window finds it.
TEST(ReminderPlanTest, TheTwentyNinthOfFebruaryFollowsTheRule)
{
    // The third value is the leap day rule, 0 to 2, and the last is a lead time of one day, so on
    // 28 February a birthday on 1 March is just within reach.
    const StoredChoices choices[] = {
        {"", 0, 0, true, QTime(9, 0), 1}, {"", 0, 1, true, QTime(9, 0), 1}, {"", 0, 2, true, QTime(9, 0), 1}};
    EXPECT_EQ(shown({}, at(2, 28, 10), choices[0]), "Geburtstag: 1 heute|So, 28.02., heute: Lea Sprung wird 27");
    EXPECT_EQ(shown({}, at(2, 28, 10), choices[1]), "Geburtstag: 1 demnächst|Mo, 01.03., morgen: Lea Sprung wird 27");
    // Under rule 2 the birthday needs a real 29 February. 2027 has none, so neither 28 February
    // nor 1 March names Lea.
    EXPECT_EQ(shown({}, at(2, 28, 10), choices[2]), "nichts");
}

TEST(ReminderPlanTest, ALongNotificationNamesTenAndCountsTheRest)
{
    QByteArray list;
    for (int i = 1; i <= 13; ++i)
        list += "Person " + QByteArray::number(i) + ",11.3.1990\n";
    const QStringList lines = shown({}, at(3, 11, 10), {}, list).split(u'\n');
    // Eleven lines are ten names and the count of the other 3 of 13. The summary adds no line,
    // since shown() joins it to the first name with "|".
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines.first(), "Geburtstage: 13 heute|Do, 11.03., heute: Person 1 wird 37");
    EXPECT_EQ(lines.last(), "und 3 weitere");
}

TEST(ReminderPlanTest, TheStateIsKeptAsItWas)
{
    QTemporaryDir dir;
    // Neither folder exists yet. Reading gives an empty state instead of failing, and the write
    // below has to create both folders.
    const QString path = dir.filePath("state/kerbelin/erinnert");
    EXPECT_EQ(ReadReminderState(path), ReminderState()) << "none yet";
    ReminderState state = notified({}, at(3, 11, 10));
    // Planned from an empty state, so the snoozed items are the three that were just notified.
    state = StateAfterSnoozing(state, PlanReminder(BirthdayList(List, 2027), {}, at(3, 11, 10), {}), QDate(2027, 3, 11));
    // The text contains a line break, which must come back as part of this one value.
    state.listFailure = QStringLiteral("Datei nicht gefunden:\n/home/anna/KERBELIN.TXT");
    WriteReminderState(path, state);
    EXPECT_EQ(ReadReminderState(path), state);
    // Anna, Otto and Hans fall within three days of 11 March. Without these counts the comparison
    // above would also hold for two empty lists.
    EXPECT_EQ(state.notified.size(), 3);
    EXPECT_EQ(state.again.size(), 3);
}

TEST(ReminderPlanTest, AClockThatWasAheadLeavesTodaysBirthdaysNamedOnce)
{
    ReminderState ahead;
    // The last check lies eight days after the `now` used next, as after a clock that ran ahead
    // and was corrected.
    ahead.checked = QDate(2027, 3, 20);
    const ReminderState first = notified(ahead, at(3, 12, 10));
    // The date goes back to the real day. Were it left at 20 March, Otto's birthday on the 13th
    // would lie before the last check and not be found as missed below.
    EXPECT_EQ(first.checked, QDate(2027, 3, 12));
    EXPECT_EQ(shown(first, at(3, 12, 11)), "nichts");
    StoredChoices noLead;
    noLead.leadDays = 0;
    EXPECT_EQ(shown(notified(first, at(3, 12, 11), noLead), at(3, 14, 10), noLead),
              "Geburtstage: 1 heute, 1 verpasst|So, 14.03., heute: Hans Otto Meier wird 75\n"
              "Sa, 13.03., gestern: Otto Lang wurde 57")
        << "missed ones are found again";
}

// A name is shown as text, whatever bytes it holds: a NUL hides no later line, no control
// character reaches the server, and a long one is cut.
TEST(ReminderPlanTest, NamesAreShownWithoutControlCharactersAndCut)
{
    // The NUL name needs its length given, since a C string would end at the NUL. Control bytes
    // appear as four visible characters, 0x1b as \x1b, and a cut name is LongestShownName
    // characters plus an ellipsis.
    const struct {
        QByteArray name;
        QString shownName;
    } cases[] = {
        {QByteArray("Null\0Byte", 9), QStringLiteral("Null\\x00Byte")},
        {"Esc\x1b[31mRot\x01\x7f", QStringLiteral("Esc\\x1b[31mRot\\x01\\x7f")},
        {QByteArray(300000, 'A'), QString(LongestShownName, u'A') + u'…'},
    };
    for (const auto &c : cases) {
        // Hans follows on the next line to prove that the list is still read to its end after the
        // odd name.
        const QString text = shown({}, at(3, 11, 10), {}, c.name + ",12.3.1980\nHans Otto Meier,14.3.1952\n");
        EXPECT_EQ(text,
                  "Geburtstage: 2 demnächst|Fr, 12.03., morgen: " + c.shownName
                      + " wird 47\nSo, 14.03., in 3 Tagen: Hans Otto Meier wird 75");
    }
}

// A state that is no regular file, or far too large, is refused at once: never waited for (a
// pipe without a writer), never read whole.
TEST(ReminderPlanTest, AStateThatIsNoFileOrTooLargeIsRefusedWithoutWaiting)
{
    // Opening a pipe for reading normally blocks until a writer comes, so a reader without a check
    // would hang here rather than fail.
    const std::function<void(const QString &)> makes[] = {
        [](const QString &path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
        [](const QString &path) { ASSERT_TRUE(QDir().mkpath(path)); },
        [](const QString &path) {
            // The file starts with a valid line and is then grown to one byte over the limit.
            writeFile(path, "geprüft 2027-03-10\n");
            ASSERT_TRUE(QFile::resize(path, LargestReminderState + 1));
        },
    };
    for (const auto &make : makes) {
        // A fresh folder for each kind, because pipe, folder and file all take the same name.
        QTemporaryDir dir;
        const QString path = dir.filePath("erinnert");
        make(path);
        EXPECT_THROW(ReadReminderState(path), KerbelinError);
    }
    QTemporaryDir dir;
    // The same line without the padding is accepted, so its content is not what was refused above.
    writeFile(dir.filePath("erinnert"), "geprüft 2027-03-10\n");
    EXPECT_EQ(ReadReminderState(dir.filePath("erinnert")).checked, QDate(2027, 3, 10)) << "a small one is read";
}

// The state's folder is the user's own, as the journals' is: a link to the state or to its folder
// (planted in a shared $XDG_STATE_HOME) is neither read nor written through, and a folder more
// open than 0700 is tightened.
TEST(ReminderPlanTest, TheStateIsKeptOnlyInAFolderOfTheUsersOwnAndNeverThroughALink)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("precious"), "geprüft 2027-03-10\n");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("own")));
    // Two traps: the state file itself is a link to `precious`, and `linked` is a link to the
    // folder `own`. The loop takes one path through each.
    ASSERT_TRUE(QFile::link(dir.filePath("precious"), dir.filePath("own/erinnert")));
    ASSERT_TRUE(QFile::link(dir.filePath("own"), dir.filePath("linked")));
    ReminderState state;
    state.checked = QDate(2027, 3, 11);
    for (const char *path : {"own/erinnert", "linked/other"}) {
        EXPECT_THROW(ReadReminderState(dir.filePath(path)), KerbelinError) << path;
        EXPECT_THROW(WriteReminderState(dir.filePath(path), state), KerbelinError) << path;
    }
    EXPECT_EQ(readFile(dir.filePath("precious")), "geprüft 2027-03-10\n");
    // Writing through `linked` would have created its file here, in the real folder.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("own/other")));
    // Sets 0705, a folder that others can list and enter; the write below must bring it to 0700.
    ASSERT_TRUE(QFile::setPermissions(dir.filePath("own"),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                          | QFileDevice::ReadOther | QFileDevice::ExeOther));
    WriteReminderState(dir.filePath("own/state"), state);
    EXPECT_EQ(ReadReminderState(dir.filePath("own/state")), state);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(dir.filePath("own")).constData(), &info), 0);
    // The mask drops the file type and keeps the permission bits with setuid, setgid and sticky,
    // so a stray special bit would fail too.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
}

} // namespace
