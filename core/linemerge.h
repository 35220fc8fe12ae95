// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QStringList>

namespace kerbelin {

// For each line of `now`, the index of the line of `old` it leaves unchanged, or -1: the lines
// before the first and after the last difference, and between them the longest common run of
// lines (up to a few million line pairs; beyond that the lines between are taken as changed).
QList<qsizetype> MatchLines(const QStringList &old, const QStringList &now);

// The outcome of merging two edits of one text, line by line.
struct LineMerge {
    QStringList lines;
    // Where the two edits changed the same lines differently, 1-based in `lines`, which then
    // hold our side's lines there, followed by the lines theirs put there that ours do not hold.
    QList<qsizetype> conflicts;
    bool clean() const { return conflicts.isEmpty(); }
};

// Merges two edits of `base`, ours and theirs: a stretch of lines that only one side changed
// takes that side's lines, one both changed alike is taken once, and lines that both sides only
// added at the same place are all kept, ours first (the list's order means nothing). Where both
// changed the same lines differently, the place is a conflict: ours stand there, and the lines
// theirs wrote there follow, so that no line of either side is lost.
LineMerge MergeLines(const QStringList &base, const QStringList &ours, const QStringList &theirs);

} // namespace kerbelin
