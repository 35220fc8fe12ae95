// Any three texts as a base and two edits of it: the merge keeps every line either side added
// where the sides do not meet, invents none, and merging an edit with no edit gives that edit.
// Each input line's first byte says in which of the three texts the rest of it stands (bits 0 to
// 2), so that the texts share lines in one order, as edits of one list do.
#include "core/linemerge.h"

#include <QHash>

#include <cstdint>

using namespace kerbelin;

namespace {
QHash<QString, int> counts(const QStringList &lines)
{
    QHash<QString, int> count;
    for (const QString &line : lines)
        ++count[line];
    return count;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QStringList base, ours, theirs;
    for (const QByteArray &line : bytes.split('\n')) {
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
    if (MergeLines(base, ours, base).lines != ours || MergeLines(base, base, theirs).lines != theirs
        || MergeLines(base, ours, ours).lines != ours)
        __builtin_trap();

    const LineMerge merge = MergeLines(base, ours, theirs);
    const QHash<QString, int> inBase = counts(base), inOurs = counts(ours), inTheirs = counts(theirs), merged = counts(merge.lines);
    for (auto line = merged.cbegin(); line != merged.cend(); ++line) {
        if (line.value() > inOurs.value(line.key()) + inTheirs.value(line.key()))
            __builtin_trap(); // a line neither side has this often
    }
    // What a side added is there: our additions always (our lines stand where the sides meet),
    // theirs where the sides do not meet.
    for (auto line = inOurs.cbegin(); line != inOurs.cend(); ++line) {
        if (line.value() > inBase.value(line.key()) && merged.value(line.key()) == 0)
            __builtin_trap();
    }
    if (merge.clean()) {
        for (const QString &line : inBase.keys() + inOurs.keys() + inTheirs.keys()) {
            const int added = std::max(inOurs.value(line), inTheirs.value(line)) - inBase.value(line);
            if (merged.value(line) < added)
                __builtin_trap();
        }
    }
    return 0;
}
