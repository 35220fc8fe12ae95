// Any three texts as a base and two edits of it: the merge keeps every line either side added
// where the sides do not meet, invents none, and merging an edit with no edit gives that edit.
// Each input line's first byte says in which of the three texts the rest of it stands (bits 0 to
// 2), so that the texts share lines in one order, as edits of one list do.
#include "core/linemerge.h"

#include <QHash>

#include <array>
#include <cstdint>

using namespace kerbelin;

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
    return 0;
}
