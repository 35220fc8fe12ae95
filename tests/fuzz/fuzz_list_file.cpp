// A whole list file (any bytes, encodings, line ends, Ctrl-Z): the indexed reading lists exactly
// what parsing every line on its own lists, and the editor's encoding never fails.
#include "core/birthdaylist.h"
#include "core/listdocument.h"

#include <cstdint>
#include <vector>

using namespace kerbelin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray content(reinterpret_cast<const char *>(data), qsizetype(size));
    const BirthdayList list(content, 2026);
    const ListText text = ClassifyListBytes(content);

    // Every line on its own, for the days its entries fall on.
    std::vector<QString> lines;
    ForEachListLine(text.bytes, [&](QByteArrayView line) { lines.push_back(DecodeListBytes(line, text.encoding)); });
    if (qsizetype(lines.size()) != list.lineCount())
        __builtin_trap();
    for (const QString &line : lines) {
        const ParsedLine parsed = ParseListLine(line, 2024, 2026);
        if (parsed.error || !BirthdayList::bucketOf(parsed.entry.dayKey))
            continue;
        std::vector<QString> expected, listed;
        for (const QString &other : lines) {
            const ParsedLine candidate = ParseListLine(other, 2024, 2026);
            if (!candidate.error && candidate.entry.dayKey == parsed.entry.dayKey)
                expected.push_back(candidate.entry.displayName + u'|' + candidate.entry.ageText);
        }
        list.forEachOnDay(parsed.entry.dayKey, 2024, [&](const DayHit &hit) { listed.push_back(hit.displayName + u'|' + hit.ageText); });
        if (expected != listed)
            __builtin_trap();
        break; // one day per input keeps the run fast
    }

    ListDocument document;
    document.originalBytes = content;
    document.text = QString::fromUtf8(content);
    document.encoding = text.encoding;
    document.lineEnd = size % 2 ? "\r\n" : "\n";
    (void)EncodeListDocument(document, document.text + QStringLiteral("\nÄnderung"));
    return 0;
}
