// SPDX-License-Identifier: GPL-3.0-or-later
// Any three texts as a base and two edits of it: the merge keeps every line either side added
// where the sides do not meet, invents none, and merging an edit with no edit gives that edit.
// No line of the base that the user kept is dropped unless the other side deleted that very
// line; and the editor's save takes a damaged other side (emptied, cut short inside a line, more
// than half its lines gone) as a conflict, never as an edit.
// Each input line's first byte says in which of the three texts the rest of it stands (bits 0 to
// 2), so that the texts share lines in one order, as edits of one list do.
#include "core/linemerge.h"
#include "core/listdocument.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cstdint>

using namespace kerbelin;

namespace {
qsizetype textLines(const QStringList &lines)
{
    return std::count_if(lines.cbegin(), lines.cend(), [](const QString &line) { return !line.trimmed().isEmpty(); });
}

// The editor's save of the same texts: a damaged other side is a conflict.
void checkSave(const QStringList &base, const QStringList &ours, const QStringList &theirs, size_t size)
{
    const QByteArray baseBytes = base.join(u'\n').toUtf8();
    // Theirs as written, or, for one input in four, the base cut short after any byte.
    const QByteArray theirBytes = size % 4 == 3 && !baseBytes.isEmpty() ? baseBytes.left(qsizetype(size / 4) % baseBytes.size())
                                                                        : theirs.join(u'\n').toUtf8();
    const ListDocument loaded = ListDocumentOf(QStringLiteral("KERBELIN.TXT"), baseBytes);
    const ListDocument other = ListDocumentOf(QStringLiteral("KERBELIN.TXT"), theirBytes);
    const ListMerge merge = MergeListEdit(loaded, ours.join(u'\n'), other);
    const bool baseHasText = textLines(base) > 0;
    if (merge.clean() && baseHasText && theirBytes.trimmed().isEmpty())
        __builtin_trap(); // an emptied list merged
    const bool cutInsideALine = theirBytes.size() < baseBytes.size() && baseBytes.startsWith(theirBytes)
        && !theirBytes.endsWith('\n') && !theirBytes.endsWith('\r') && !theirBytes.isEmpty();
    if (merge.clean() && cutInsideALine)
        __builtin_trap(); // a list cut short merged
    // Lines of the base the other side no longer has (at least as many as counting tells), as the
    // editor sees lines (a CR ends one too).
    QHash<QString, int> left;
    for (const QString &line : other.text.split(u'\n'))
        ++left[line];
    const QStringList baseLines = loaded.text.split(u'\n');
    qsizetype removed = 0;
    for (const QString &line : baseLines) {
        if (line.trimmed().isEmpty())
            continue;
        if (left.value(line) > 0)
            --left[line];
        else
            ++removed;
    }
    if (merge.clean() && removed * 2 > textLines(baseLines))
        __builtin_trap(); // most of the list gone, merged
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QStringList base, ours, theirs;
    // Up to 24 lines: enough for any shape of two edits, and the matching is quadratic.
    QByteArrayView rest(reinterpret_cast<const char *>(data), qsizetype(size));
    for (int count = 0; count < 24 && !rest.isEmpty(); ++count) {
        const qsizetype end = rest.indexOf('\n');
        const QByteArrayView line = end < 0 ? rest : rest.first(end);
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        if (line.isEmpty())
            continue;
        const QString text = QString::fromLatin1(line.sliced(1));
        if (line[0] & 1)
            base << text;
        if (line[0] & 2)
            ours << text;
        if (line[0] & 4)
            theirs << text;
    }
    // A merge whose outcome is plain, one of three for each input, by its length.
    const LineMerge plainMerge = size % 3 == 0 ? MergeLines(base, ours, base) // only ours changed
        : size % 3 == 1                        ? MergeLines(base, base, theirs) // only theirs changed
                                               : MergeLines(base, theirs, theirs); // both alike
    if (plainMerge.lines != (size % 3 == 0 ? ours : theirs) || !plainMerge.clean())
        __builtin_trap();

    const LineMerge merge = MergeLines(base, ours, theirs);
    // How often each line stands in the base, ours, theirs and the merge.
    enum { Base, Ours, Theirs, Merged };
    QHash<QString, std::array<int, 4>> count;
    const QStringList *const texts[] = {&base, &ours, &theirs, &merge.lines};
    for (const int where : {Base, Ours, Theirs, Merged}) {
        for (const QString &line : *texts[where])
            ++count[line][where];
    }
    for (const std::array<int, 4> &n : count) {
        if (n[Merged] > n[Ours] + n[Theirs])
            __builtin_trap(); // a line neither side has this often
        // What a side added is there: our additions always (our lines stand where the sides
        // meet), theirs where the sides do not meet.
        if (n[Ours] > n[Base] && n[Merged] == 0)
            __builtin_trap();
        if (merge.clean() && (n[Merged] < n[Ours] - n[Base] || n[Merged] < n[Theirs] - n[Base]))
            __builtin_trap();
    }
    // A line of the base that both sides kept (as their matching of lines tells) stays.
    const QList<qsizetype> ourMatch = MatchLines(base, ours), theirMatch = MatchLines(base, theirs);
    QList<bool> keptByUs(base.size(), false), keptByThem(base.size(), false);
    for (const qsizetype line : ourMatch) {
        if (line >= 0)
            keptByUs[line] = true;
    }
    for (const qsizetype line : theirMatch) {
        if (line >= 0)
            keptByThem[line] = true;
    }
    QHash<QString, int> keptByBoth;
    for (qsizetype line = 0; line < base.size(); ++line) {
        if (keptByUs[line] && keptByThem[line])
            ++keptByBoth[base[line]];
    }
    for (auto kept = keptByBoth.cbegin(); kept != keptByBoth.cend(); ++kept) {
        if (count.value(kept.key())[Merged] < kept.value())
            __builtin_trap();
    }
    checkSave(base, ours, theirs, size);
    return 0;
}
