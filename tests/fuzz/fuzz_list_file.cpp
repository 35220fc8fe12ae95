// SPDX-License-Identifier: GPL-3.0-or-later
// A whole list file (any bytes, encodings, line ends, Ctrl-Z): the indexed reading lists exactly
// what parsing every line on its own lists, and reports the same bad lines, read a line at a time
// and in parts 64 bytes at a time; the editor writes an unchanged text back byte for byte, and
// after an edit at the end every line before it keeps its bytes.
#include "core/birthdaylist.h"
#include "core/listdocument.h"

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace kerbelin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray content(reinterpret_cast<const char *>(data), qsizetype(size));
    const BirthdayList list(content, 2026);
    const BirthdayList inParts(content, 2026, Parallelism::TwoThreads);
    const ListText text = ClassifyListBytes(content);

    // Every line on its own, for the first day that one falls on, and the bad lines among them.
    std::vector<ParsedLine> lines;
    SkippedLines badLines;
    ForEachListLine(text.bytes, [&](QByteArrayView line) {
        const QString decoded = DecodeListBytes(line, text.encoding);
        lines.push_back(ParseListLine(decoded, 2024, 2026));
        if (decoded.contains(u',') && lines.back().error)
            badLines.add(qsizetype(lines.size()), decoded, lines.back().entry.yearText);
    });
    if (qsizetype(lines.size()) != list.lineCount() || inParts.lineCount() != list.lineCount()
        || FormatSkippedLines(list.errors()) != FormatSkippedLines(badLines)
        || FormatSkippedLines(inParts.errors()) != FormatSkippedLines(badLines))
        __builtin_trap();
    // The day of a line's day key dd.mm in 2024 (a leap year); scans search real days only.
    const auto dayOf = [](const ParsedLine &line) {
        return line.error || !BirthdayList::bucketOf(line.entry.dayKey)
            ? QDate()
            : QDate(2024, line.entry.dayKey.sliced(3, 2).toInt(), line.entry.dayKey.first(2).toInt());
    };
    const auto onADay = [&](const ParsedLine &line) { return dayOf(line).isValid(); };
    if (const auto first = std::find_if(lines.cbegin(), lines.cend(), onADay); first != lines.cend()) {
        std::vector<QString> expected;
        for (const ParsedLine &line : lines) {
            if (!line.error && line.entry.dayKey == first->entry.dayKey)
                expected.push_back(line.entry.displayName + u'|' + line.entry.ageText);
        }
        // 2024 has a 29 February: every rule finds the day's own lines and nothing else.
        const auto listedIn = [&](const BirthdayList &read) {
            std::vector<QString> listed;
            read.forEachNameOnDay(dayOf(*first), LeapDayRule::OnFeb28, [&](const NameOnDay &hit) {
                listed.push_back(DecodeListBytes(hit.name, read.encoding()) + u'|'
                                 + (hit.age ? AgeTextOf(*hit.age).toString() : QString()));
            });
            return listed;
        };
        if (expected != listedIn(list) || expected != listedIn(inParts))
            __builtin_trap();
    }

    const ListDocument document = ListDocumentOf(QString(), content);
    if (EncodeListDocument(document, document.text) != content)
        __builtin_trap();
    // A line added at the end leaves every earlier byte as it was (lone CRs aside, which become
    // CR LF), unless the file had to turn from Windows-1252 into UTF-8.
    const QByteArray edited = EncodeListDocument(document, document.text + QStringLiteral("\nÄnderung"));
    const bool loneCr = std::any_of(document.lines.cbegin(), document.lines.cend(),
                                    [](const ListDocumentLine &line) { return line.end == "\r"; });
    const bool stillWindows1252 = document.encoding == TextEncoding::Windows1252 && !IsValidUtf8(edited);
    const bool encodingKept = document.encoding == TextEncoding::Utf8 || stillWindows1252;
    if (!loneCr && encodingKept && !edited.startsWith(content + document.lineEnd))
        __builtin_trap();
    return 0;
}
