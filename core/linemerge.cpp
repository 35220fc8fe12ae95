// SPDX-License-Identifier: GPL-3.0-or-later
#include "linemerge.h"

#include <QHash>

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

namespace kerbelin {

namespace {
// Edits further apart than this many line pairs are not matched line by line.
constexpr qsizetype MatchedAtMost = 4'000'000;

bool startsWith(const QStringList &lines, const QStringList &prefix)
{
    return lines.size() >= prefix.size() && std::equal(prefix.cbegin(), prefix.cend(), lines.cbegin());
}

bool endsWith(const QStringList &lines, const QStringList &suffix)
{
    return lines.size() >= suffix.size() && std::equal(suffix.cbegin(), suffix.cend(), lines.cend() - suffix.size());
}

// Lines both sides added at one place: all of them, once where one side's contain the other's.
QStringList bothAdded(const QStringList &ours, const QStringList &theirs)
{
    if (startsWith(ours, theirs) || endsWith(ours, theirs))
        return ours;
    if (startsWith(theirs, ours) || endsWith(theirs, ours))
        return theirs;
    return ours + theirs;
}

// One side's change of the base: the base lines [from, to) replaced by `lines` (an insertion when
// the range is empty).
struct Hunk {
    qsizetype from, to;
    QStringList lines;
};

QList<Hunk> hunksOf(const QStringList &base, const QStringList &side)
{
    const QList<qsizetype> match = MatchLines(base, side);
    QList<Hunk> hunks;
    qsizetype b = 0;
    for (qsizetype j = 0; j < side.size() || b < base.size();) {
        if (j < side.size() && match[j] == b) {
            ++b;
            ++j;
            continue;
        }
        const qsizetype added = j;
        while (j < side.size() && match[j] < 0)
            ++j;
        Hunk hunk{b, j < side.size() ? match[j] : base.size(), side.sliced(added, j - added)};
        hunks << hunk;
        b = hunk.to;
    }
    return hunks;
}

// Whether a hunk touches the stretch [from, to) of base lines that other hunks change: it
// changes one of its lines, inserts between two of them, or inserts where the stretch inserts.
bool touches(const Hunk &hunk, qsizetype from, qsizetype to)
{
    if (std::max(hunk.from, from) < std::min(hunk.to, to))
        return true;
    if (hunk.from == hunk.to && from < hunk.from && hunk.from < to)
        return true;
    if (from == to && hunk.from < from && from < hunk.to)
        return true;
    return hunk.from == hunk.to && from == to && hunk.from == from;
}

using Hunks = std::span<const Hunk>;

// Appends the base lines [from, to) with a side's hunks among them applied.
void appendApplied(QStringList &lines, const QStringList &base, qsizetype from, qsizetype to, Hunks hunks)
{
    qsizetype at = from;
    for (const Hunk &hunk : hunks) {
        lines.append(base.sliced(at, hunk.from - at));
        lines.append(hunk.lines);
        at = hunk.to;
    }
    lines.append(base.sliced(at, to - at));
}

QStringList applied(const QStringList &base, qsizetype from, qsizetype to, Hunks hunks)
{
    QStringList lines;
    appendApplied(lines, base, from, to, hunks);
    return lines;
}

// Whether `a` comes first: the earlier start, and an insertion before a change at the same line.
bool before(const Hunk &a, const Hunk &b)
{
    return a.from < b.from || (a.from == b.from && a.from == a.to && b.from != b.to);
}
} // namespace

QList<qsizetype> MatchLines(const QStringList &old, const QStringList &now)
{
    QList<qsizetype> match(now.size(), -1);
    qsizetype front = 0;
    while (front < old.size() && front < now.size() && old[front] == now[front]) {
        match[front] = front;
        ++front;
    }
    qsizetype back = 0;
    while (back < old.size() - front && back < now.size() - front && old[old.size() - 1 - back] == now[now.size() - 1 - back]) {
        match[now.size() - 1 - back] = old.size() - 1 - back;
        ++back;
    }
    const qsizetype oldCount = old.size() - front - back, nowCount = now.size() - front - back;
    if (oldCount == 0 || nowCount == 0 || oldCount * nowCount > MatchedAtMost)
        return match;
    // Longest common subsequence of the differing middle, from its end; lines compared by their
    // hash first.
    std::vector<size_t> oldHash(oldCount), nowHash(nowCount);
    for (qsizetype i = 0; i < oldCount; ++i)
        oldHash[i] = qHash(old[front + i]);
    for (qsizetype j = 0; j < nowCount; ++j)
        nowHash[j] = qHash(now[front + j]);
    const auto same = [&](qsizetype i, qsizetype j) { return oldHash[i] == nowHash[j] && old[front + i] == now[front + j]; };
    std::vector<qint32> longest((oldCount + 1) * (nowCount + 1), 0);
    const auto at = [&, row = nowCount + 1](qsizetype i, qsizetype j) -> qint32 & { return longest[i * row + j]; };
    for (qsizetype i = oldCount - 1; i >= 0; --i) {
        for (qsizetype j = nowCount - 1; j >= 0; --j)
            at(i, j) = same(i, j) ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
    }
    for (qsizetype i = 0, j = 0; i < oldCount && j < nowCount;) {
        if (same(i, j)) {
            match[front + j] = front + i;
            ++i;
            ++j;
        } else if (at(i + 1, j) >= at(i, j + 1)) {
            ++i;
        } else {
            ++j;
        }
    }
    return match;
}

// Each side's changes are hunks of the base. Hunks of the two sides that touch form a group;
// where the sides' versions of a group's base lines differ, both changed the same lines.
LineMerge MergeLines(const QStringList &base, const QStringList &ours, const QStringList &theirs)
{
    const QList<Hunk> ourHunks = hunksOf(base, ours), theirHunks = hunksOf(base, theirs);
    LineMerge merge;
    merge.lines.reserve(std::max(ours.size(), theirs.size()));
    qsizetype o = 0, t = 0, at = 0;
    while (o < ourHunks.size() || t < theirHunks.size()) {
        // A group: the next hunk, and every hunk of either side that touches what it has.
        const qsizetype ourStart = o, theirStart = t;
        const bool oursFirst = t == theirHunks.size() || (o < ourHunks.size() && !before(theirHunks[t], ourHunks[o]));
        const Hunk &first = oursFirst ? ourHunks[o++] : theirHunks[t++];
        qsizetype from = first.from, to = first.to;
        for (bool grown = true; grown;) {
            grown = false;
            for (auto [hunks, next] : {std::pair(&ourHunks, &o), std::pair(&theirHunks, &t)}) {
                if (*next < hunks->size() && touches((*hunks)[*next], from, to)) {
                    const Hunk &hunk = (*hunks)[(*next)++];
                    from = std::min(from, hunk.from);
                    to = std::max(to, hunk.to);
                    grown = true;
                }
            }
        }
        const Hunks ourGroup(ourHunks.constData() + ourStart, ourHunks.constData() + o);
        const Hunks theirGroup(theirHunks.constData() + theirStart, theirHunks.constData() + t);
        merge.lines.append(base.sliced(at, from - at));
        at = to;
        if (theirGroup.empty() || ourGroup.empty()) {
            appendApplied(merge.lines, base, from, to, theirGroup.empty() ? ourGroup : theirGroup);
            continue;
        }
        const QStringList ourLines = applied(base, from, to, ourGroup);
        const QStringList theirLines = applied(base, from, to, theirGroup);
        if (ourLines == theirLines) {
            merge.lines += ourLines;
        } else if (from == to) {
            merge.lines += bothAdded(ourLines, theirLines);
        } else {
            // Nothing is dropped: our lines, then the lines theirs put there that ours do not
            // hold (a base line they left alone is not theirs to bring back).
            merge.conflicts << merge.lines.size() + 1;
            merge.lines += ourLines;
            for (const Hunk &hunk : theirGroup) {
                for (const QString &line : hunk.lines) {
                    if (!ourLines.contains(line))
                        merge.lines << line;
                }
            }
        }
    }
    merge.lines.append(base.sliced(at));
    return merge;
}

} // namespace kerbelin
