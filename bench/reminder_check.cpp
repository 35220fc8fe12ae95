// SPDX-License-Identifier: GPL-3.0-or-later
// Times the reminder's check on a list file as the reminder makes it (app/reminder.cpp): the list
// read on one thread and parsed, what is due worked out (PlanReminder) and its notification's text
// (ReminderText); the best of RUNS runs in ms, with a lead time of 30 days and a month missed, the
// most a check looks at.
//
// Usage: reminder_check LIST [RUNS]

#include "app/reminderplan.h"

#include "core/index/filecontent.h"

#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

using namespace kerbelin;

int main(int argc, char *argv[])
{
    if (argc < 2)
        return 2;
    const QString listPath = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::atoi(argv[2]) : 20;
    const QDateTime now = QDateTime::currentDateTime();
    ReminderState state;
    state.checked = now.date().addDays(-MissedDaysRemindedAtMost);
    StoredChoices choices;
    choices.leadDays = LongestLeadDays;
    qint64 best = -1;
    qsizetype named = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const BirthdayList list(ReadWholeFile(listPath, Parallelism::OneThread), now.date().year(), Parallelism::OneThread);
        const QList<ReminderItem> items = PlanReminder(list, state, now, choices);
        const NotificationText text = ReminderText(items, now.date());
        const qint64 took = timer.nsecsElapsed();
        named = text.body.isEmpty() ? 0 : items.size();
        if (best < 0 || took < best)
            best = took;
    }
    std::printf("%.2f ms %lld birthdays\n", double(best) / 1e6, static_cast<long long>(named));
    return 0;
}
