#include "linemerge.h"

#include <algorithm>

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

// For each line of `base`, the index of the line of `other` that keeps it, or -1.
QList<qsizetype> keptLines(const QStringList &base, const QStringList &other)
{
    QList<qsizetype> kept(base.size(), -1);
    const QList<qsizetype> match = MatchLines(base, other);
    for (qsizetype i = 0; i < match.size(); ++i) {
        if (match[i] >= 0)
            kept[match[i]] = i;
    }
    return kept;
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
    // Longest common subsequence of the differing middle, from its end.
    QList<qint32> longest((oldCount + 1) * (nowCount + 1), 0);
    const auto at = [&](qsizetype i, qsizetype j) -> qint32 & { return longest[i * (nowCount + 1) + j]; };
    for (qsizetype i = oldCount - 1; i >= 0; --i) {
        for (qsizetype j = nowCount - 1; j >= 0; --j)
            at(i, j) = old[front + i] == now[front + j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
    }
    for (qsizetype i = 0, j = 0; i < oldCount && j < nowCount;) {
        if (old[front + i] == now[front + j]) {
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

// The classic three-way merge: the base lines that both sides keep, in order, are the stable
// points; between two of them each side has its stretch of lines, and the stretches decide.
LineMerge MergeLines(const QStringList &base, const QStringList &ours, const QStringList &theirs)
{
    const QList<qsizetype> inOurs = keptLines(base, ours);
    const QList<qsizetype> inTheirs = keptLines(base, theirs);
    LineMerge merge;
    qsizetype b = 0, o = 0, t = 0;
    const auto mergeStretch = [&](qsizetype bEnd, qsizetype oEnd, qsizetype tEnd) {
        const QStringList baseLines = base.mid(b, bEnd - b);
        const QStringList ourLines = ours.mid(o, oEnd - o);
        const QStringList theirLines = theirs.mid(t, tEnd - t);
        if (ourLines == baseLines) {
            merge.lines += theirLines;
        } else if (theirLines == baseLines || theirLines == ourLines) {
            merge.lines += ourLines;
        } else if (baseLines.isEmpty()) {
            merge.lines += bothAdded(ourLines, theirLines);
        } else {
            merge.conflicts << merge.lines.size() + 1;
            merge.lines += ourLines;
        }
    };
    for (qsizetype i = 0; i <= base.size(); ++i) {
        const bool end = i == base.size();
        // A stable point: kept by both sides, past where each side stands.
        if (!end && (inOurs[i] < o || inTheirs[i] < t))
            continue;
        const qsizetype oEnd = end ? ours.size() : inOurs[i];
        const qsizetype tEnd = end ? theirs.size() : inTheirs[i];
        if (i > b || oEnd > o || tEnd > t)
            mergeStretch(i, oEnd, tEnd);
        if (end)
            break;
        merge.lines << base[i];
        b = i + 1;
        o = oEnd + 1;
        t = tEnd + 1;
    }
    return merge;
}

} // namespace kerbelin
