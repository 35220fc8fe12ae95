// SPDX-License-Identifier: GPL-3.0-or-later
#include "reminderplan.h"

#include "core/errors.h"
#include "core/fileaccess.h"
#include "core/filesave.h"
#include "core/pathwalk.h"
#include "core/showntext.h"
#include "core/writelock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kerbelin {

namespace {
// Decides which birthdays a reminder check names, words the notification, and keeps what was named
// in a small text file. A check reads the state, lets PlanReminder choose items, shows them
// through ReminderText and stores what StateAfterNotifying returns; StateAfterSnoozing puts items
// back for the next day. These planning steps touch no file, so nothing is remembered until
// WriteReminderState runs. Keys, file lines and birthdayOfText share the text form of birthdayText
// and must change together.
const QString IsoDate = QStringLiteral("yyyy-MM-dd");
const QString Weekdays[] = {QStringLiteral("Mo"), QStringLiteral("Di"), QStringLiteral("Mi"), QStringLiteral("Do"),
                            QStringLiteral("Fr"), QStringLiteral("Sa"), QStringLiteral("So")};

// A birthday as the state file keeps it: "yyyy-mm-dd AGE NAME" ("-" for no age).
QString birthdayText(const BirthdayOnDay &birthday)
{
    return birthday.day.toString(IsoDate) + u' ' + (birthday.age ? QString::number(*birthday.age) : QStringLiteral("-")) + u' '
        + birthday.name;
}

// Reads birthdayText's form by fixed places: in "2024-03-14 75 Hans Otto Meier" the day fills 0 to
// 9, the age starts at 11, and the blank at 13 ends it. Everything after that blank is the name,
// so a name may hold blanks itself. Malformed text gives nullopt rather than a half-filled
// birthday.
std::optional<BirthdayOnDay> birthdayOfText(QStringView text)
{
    const qsizetype ageEnd = text.indexOf(u' ', 11);
    if (text.size() < 12 || text[10] != u' ' || ageEnd < 0)
        return std::nullopt;
    BirthdayOnDay birthday{QDate::fromString(text.first(10).toString(), IsoDate), text.sliced(ageEnd + 1).toString(), {}};
    const QStringView age = text.sliced(11, ageEnd - 11);
    bool isNumber = false;
    if (age != u"-")
        birthday.age = age.toLongLong(&isNumber);
    if (!birthday.day.isValid() || (birthday.age && !isNumber))
        return std::nullopt;
    return birthday;
}

// "heute", "morgen", "in 3 Tagen", "gestern", "vor 2 Tagen".
// The state's folder, as the journals' (the same one by default): the user's own, no link, mode
// 0700 (made so where the user's own folder was more open), and the state in it no link. Throws
// KerbelinError otherwise: what another user planted in a shared $XDG_STATE_HOME is neither read
// nor written. `create` makes the folder where the folders above it are the user's own.
void checkOwnFolder(const QString &path, bool create)
{
    const QString folder = QFileInfo(path).absolutePath();
    QString existing = folder;
    while (!QFileInfo::exists(existing) && existing != QFileInfo(existing).absolutePath())
        existing = QFileInfo(existing).absolutePath();
    if (create && existing != folder && QFileInfo(existing).ownerId() == ::geteuid())
        QDir().mkpath(folder);
    // The checks below and fchmod work on this open descriptor, so they concern the very folder
    // that was opened, even if the path is changed meanwhile.
    const Descriptor fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    // The owner is tested before fchmod, so a foreign folder is refused and not altered. The mask
    // covers the set-id and sticky bits too: 0755 and 01700 both become 0700.
    if (!fd.valid() || ::fstat(fd.fd(), &info) != 0 || info.st_uid != ::geteuid()
        || ((info.st_mode & 07777) != 0700 && ::fchmod(fd.fd(), 0700) != 0))
        throw KerbelinError(QStringLiteral("%1 ist kein Ordner, der nur Ihnen gehört").arg(folder));
    const QByteArray name = QFile::encodeName(QFileInfo(path).fileName());
    if (::fstatat(fd.fd(), name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode))
        throw KerbelinError(QStringLiteral("%1 ist eine Verknüpfung, keine Datei").arg(path));
}

QString howFar(qint64 days)
{
    switch (days) {
    case 0: return QStringLiteral("heute");
    case 1: return QStringLiteral("morgen");
    case -1: return QStringLiteral("gestern");
    default: return days > 0 ? QStringLiteral("in %1 Tagen").arg(days) : QStringLiteral("vor %1 Tagen").arg(-days);
    }
}

bool sameBirthday(const BirthdayOnDay &a, const BirthdayOnDay &b)
{
    return a.day == b.day && a.name == b.name && a.age == b.age;
}

bool listed(const QList<ReminderItem> &items, const BirthdayOnDay &birthday)
{
    return std::any_of(items.begin(), items.end(),
                       [&](const ReminderItem &item) { return sameBirthday(item.birthday, birthday); });
}

// Needs items to hold the regular finds already, as a snoozed birthday listed there is skipped.
// One due from the 15th with a reminder time of 09:00 still waits at 08:59 on the 15th, but is due
// at any hour from the 16th on.
void addSnoozedDue(QList<ReminderItem> &items, const ReminderState &state, const QDateTime &now, const StoredChoices &choices)
{
    const QDate today = now.date();
    for (const SnoozedBirthday &snoozed : state.again) {
        if (snoozed.from > today || (snoozed.from == today && now.time() < choices.reminderTime)
            || listed(items, snoozed.birthday))
            continue;
        // The kind follows from today, not from the notification that was snoozed: today's
        // birthday snoozed yesterday has days = -1 and comes back as Missed.
        const qint64 days = today.daysTo(snoozed.birthday.day);
        items.append({snoozed.birthday,
                      days < 0        ? ReminderKind::Missed
                          : days == 0 ? ReminderKind::Today
                                      : ReminderKind::Ahead,
                      true});
    }
}

QString summaryOf(const QList<ReminderItem> &items)
{
    const auto count = [&](ReminderKind kind) {
        // Items named again are left to the "erneut" part, so each item is counted once: two of
        // today's and one snoozed give "Geburtstage: 1 erneut, 2 heute".
        return std::count_if(items.begin(), items.end(),
                             [kind](const ReminderItem &item) { return item.kind == kind && !item.again; });
    };
    QStringList parts;
    if (const qsizetype again = std::count_if(items.begin(), items.end(), [](const ReminderItem &item) { return item.again; }))
        parts << QStringLiteral("%1 erneut").arg(again);
    if (const qsizetype today = count(ReminderKind::Today))
        parts << QStringLiteral("%1 heute").arg(today);
    if (const qsizetype missed = count(ReminderKind::Missed))
        parts << QStringLiteral("%1 verpasst").arg(missed);
    if (const qsizetype ahead = count(ReminderKind::Ahead))
        parts << QStringLiteral("%1 demnächst").arg(ahead);
    return (items.size() == 1 ? QStringLiteral("Geburtstag: ") : QStringLiteral("Geburtstage: "))
        + parts.join(QStringLiteral(", "));
}
} // namespace

// Missed and Today share "heute ", so a birthday named on its day is not named as missed later.
// "bald " is separate, so one announced ahead is still named on its day. The year in the key keeps
// next year's birthday apart.
QString ReminderKey(ReminderKind kind, const BirthdayOnDay &birthday)
{
    return (kind == ReminderKind::Ahead ? QStringLiteral("bald ") : QStringLiteral("heute ")) + birthdayText(birthday);
}

// With a last check on 10 March and today the 14th, missed birthdays are sought from the 10th to
// the 13th. Including the 10th finds an entry added to the list after that check; the keys leave
// out those already named. Without a valid last check nothing counts as missed.
QList<ReminderItem> PlanReminder(const BirthdayList &list, const ReminderState &state, const QDateTime &now,
                                 const StoredChoices &choices)
{
    const QDate today = now.date();
    const LeapDayRule leapDays = LeapDayRuleOf(choices.leapDays);
    QList<ReminderItem> items;
    const auto add = [&](QDate first, QDate last, ReminderKind kind, ReminderKind keptAs) {
        for (const BirthdayOnDay &birthday : BirthdaysOnDays(list, first, last, leapDays)) {
            if (!state.notified.contains(ReminderKey(keptAs, birthday)))
                items.append({birthday, kind});
        }
    };
    add(today, today, ReminderKind::Today, ReminderKind::Today);
    // A clock set back finds a last check after today: nothing counts as missed then.
    if (state.checked.isValid() && state.checked < today)
        add(std::max(state.checked, today.addDays(-MissedDaysRemindedAtMost)), today.addDays(-1), ReminderKind::Missed,
            ReminderKind::Today);
    if (choices.leadDays > 0)
        add(today.addDays(1), today.addDays(std::min(choices.leadDays, LongestLeadDays)), ReminderKind::Ahead,
            ReminderKind::Ahead);
    addSnoozedDue(items, state, now, choices);
    return items;
}

ReminderState StateAfterNotifying(ReminderState state, const QList<ReminderItem> &notified, QDate today)
{
    for (const ReminderItem &item : notified) {
        state.again.removeIf([&](const SnoozedBirthday &snoozed) { return sameBirthday(snoozed.birthday, item.birthday); });
        if (item.kind != ReminderKind::Missed)
            state.notified.insert(ReminderKey(item.kind, item.birthday));
    }
    // A check recorded after today (the clock was ahead) counts as today's: today's keys stay, and
    // no day counts as missed.
    state.checked = today;
    // The missed search starts at the last check's day: what was named before it is asked about no more.
    state.notified.removeIf([&](const QString &key) {
        // Cuts off the "heute " or "bald " prefix to get at the day. A key that does not parse,
        // such as a damaged line of the file, is dropped as well; keys of today and later stay.
        const std::optional<BirthdayOnDay> birthday = birthdayOfText(QStringView(key).sliced(key.indexOf(u' ') + 1));
        return !birthday || birthday->day < state.checked;
    });
    return state;
}

// Leaves the notified keys in place, so PlanReminder does not name these birthdays again as the
// same kind before the snooze is due. Replacing an older entry keeps one per birthday, however
// often the action is taken.
ReminderState StateAfterSnoozing(ReminderState state, const QList<ReminderItem> &items, QDate today)
{
    for (const ReminderItem &item : items) {
        state.again.removeIf([&](const SnoozedBirthday &snoozed) { return sameBirthday(snoozed.birthday, item.birthday); });
        state.again.append({today.addDays(1), item.birthday});
    }
    return state;
}

// The day must be valid: dayOfWeek() gives 0 for an invalid date, and the weekday index would be
// -1.
QString ReminderLine(const BirthdayOnDay &birthday, QDate today)
{
    const qint64 days = today.daysTo(birthday.day);
    const QString what = birthday.age ? (days >= 0 ? QStringLiteral("wird %1") : QStringLiteral("wurde %1")).arg(*birthday.age)
                                      : (days >= 0 ? QStringLiteral("hat Geburtstag") : QStringLiteral("hatte Geburtstag"));
    // One arg call fills all places at once, so a "%1" inside a name is not taken for a place.
    // Escaping comes before cutting, so the length limit applies to the escaped text.
    return QStringLiteral("%1, %2, %3: %4 %5")
        .arg(Weekdays[birthday.day.dayOfWeek() - 1], birthday.day.toString(QStringLiteral("dd.MM.")), howFar(days),
             CutForDisplay(EscapeControlCharacters(birthday.name), LongestShownName), what);
}

NotificationText ReminderText(const QList<ReminderItem> &items, QDate today)
{
    // Today's first, then the missed ones, then those ahead, each by their day.
    QList<ReminderItem> ordered = items;
    std::stable_sort(ordered.begin(), ordered.end(), [](const ReminderItem &a, const ReminderItem &b) {
        const auto rank = [](ReminderKind kind) {
            return kind == ReminderKind::Today ? 0 : kind == ReminderKind::Missed ? 1 : 2;
        };
        return rank(a.kind) != rank(b.kind) ? rank(a.kind) < rank(b.kind) : a.birthday.day < b.birthday.day;
    });
    QStringList lines;
    for (qsizetype i = 0; i < ordered.size() && i < ShownReminderLines; ++i)
        lines << ReminderLine(ordered[i].birthday, today);
    // Twelve items give ten lines and "und 2 weitere". Those two are still recorded as notified,
    // as notifyItems hands the full list to StateAfterNotifying.
    if (ordered.size() > ShownReminderLines)
        lines << QStringLiteral("und %1 weitere").arg(ordered.size() - ShownReminderLines);
    return {summaryOf(ordered), lines.join(u'\n')};
}

ReminderState ReadReminderState(const QString &path)
{
    ReminderState state;
    if (!QFileInfo::exists(QFileInfo(path).absolutePath())) // none yet
        return state;
    checkOwnFolder(path, false);
    QByteArray content;
    try {
        content = ReadRegularFile(path, LargestReminderState);
    } catch (const FileError &) {
        if (!QFileInfo::exists(path)) // none yet
            return state;
        throw;
    }
    for (const QString &line : QString::fromUtf8(content).split(u'\n', Qt::SkipEmptyParts)) {
        // A line without a blank has blank = -1: the word is empty and matches nothing below, so
        // the line is skipped, like one with an unknown word.
        const qsizetype blank = line.indexOf(u' ');
        const QStringView word = QStringView(line).first(std::max<qsizetype>(blank, 0));
        const QStringView rest = QStringView(line).sliced(blank + 1);
        if (word == u"geprüft") {
            state.checked = QDate::fromString(rest.toString(), IsoDate);
        } else if (word == u"gemeldet") {
            state.notified.insert(rest.toString());
        } else if (word == u"erneut" && rest.size() > 11) {
            const QDate from = QDate::fromString(rest.first(10).toString(), IsoDate);
            // The rest holds two parts: in "2024-03-15 2024-03-14 75 Hans" the day to name it from
            // starts at 0 and the birthday at 11.
            if (const std::optional<BirthdayOnDay> birthday = birthdayOfText(rest.sliced(11)); birthday && from.isValid())
                state.again.append({from, *birthday});
        } else if (word == u"fehler") {
            state.listFailure = rest.toString().replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        }
    }
    return state;
}

void WriteReminderState(const QString &path, const ReminderState &state)
{
    QString text;
    if (state.checked.isValid())
        text += QStringLiteral("geprüft ") + state.checked.toString(IsoDate) + u'\n';
    // A QSet has no fixed order; sorted, the same keys give the same lines.
    QStringList keys(state.notified.begin(), state.notified.end());
    keys.sort();
    for (const QString &key : keys)
        text += QStringLiteral("gemeldet ") + key + u'\n';
    for (const SnoozedBirthday &snoozed : state.again)
        text += QStringLiteral("erneut ") + snoozed.from.toString(IsoDate) + u' ' + birthdayText(snoozed.birthday) + u'\n';
    // Each entry takes one line, so line breaks in the message are written as \n and turned back
    // on reading, before nameListFailure compares it with a new message.
    if (!state.listFailure.isEmpty())
        text += QStringLiteral("fehler ") + QString(state.listFailure).replace(u'\n', QStringLiteral("\\n")) + u'\n';
    checkOwnFolder(path, true);
    const WriteLock lock(path); // a second reminder of another session writes it too
    ReplaceFileContent(lock.path(), text.toUtf8());
}

QString DefaultReminderStatePath()
{
    QString folder = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(folder)) // unset or relative: the desktop's usual place
        folder = QDir::homePath() + QStringLiteral("/.local/state");
    return folder + QStringLiteral("/kerbelin/erinnert");
}

} // namespace kerbelin
