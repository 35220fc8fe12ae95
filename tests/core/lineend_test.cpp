// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/index/bytesearch.h"
#include "core/lineend.h"
#include "core/listdocument.h"
#include "core/listtext.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace kerbelin;

namespace {

// A piece of a list at a line's start, the lines the list's readers find in it, and the lines the
// editor shows of it (core/lineend.h).
struct LineEndCase {
    const char *name;
    QByteArray piece;
    QStringList listLines;
    bool endsText; // nothing behind the piece is read
    QStringList editorLines;
};

QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

const LineEndCase Cases[] = {
    {"Lf", "Anna\nOtto", {"Anna", "Otto"}, false, {"Anna", "Otto"}},
    {"CrLf", "Anna\r\nOtto", {"Anna", "Otto"}, false, {"Anna", "Otto"}},
    {"LoneCr", "Anna\rOtto", {"AnnaOtto"}, false, {"Anna", "Otto"}},
    {"CrBeforeCrLf", "Anna\r\r\nOtto", {"Anna", "Otto"}, false, {"Anna", "", "Otto"}},
    {"LineSeparator", "Anna\xe2\x80\xa8Otto", {utf8("Anna\u2028Otto")}, false, {utf8("Anna\u2028Otto")}},
    {"ParagraphSeparator", "Anna\xe2\x80\xa9Otto", {utf8("Anna\u2029Otto")}, false, {"Anna", "Otto"}},
    // Windows-1252 has no paragraph separator: its three bytes are three characters there.
    {"ParagraphSeparatorBytesInWindows1252",
     "M\xfcller\xe2\x80\xa9Otto",
     {utf8("Müllerâ€©Otto")},
     false,
     {utf8("Müllerâ€©Otto")}},
    {"CtrlZAtLineStart",
     "\x1a"
     "Anna\nOtto",
     {},
     true,
     {"\x1a"
      "Anna",
      "Otto"}},
    {"CtrlZAfterLf", "Anna\n\x1aOtto", {"Anna"}, true, {"Anna", "\x1aOtto"}},
    {"CtrlZAfterCrLf", "Anna\r\n\x1aOtto", {"Anna"}, true, {"Anna", "\x1aOtto"}},
    {"CtrlZAfterLoneCr", "Anna\r\x1aOtto", {"Anna\x1aOtto"}, false, {"Anna", "\x1aOtto"}},
    {"CtrlZAfterParagraphSeparator", "Anna\xe2\x80\xa9\x1aOtto", {utf8("Anna\u2029\x1aOtto")}, false, {"Anna", "\x1aOtto"}},
    {"CtrlZInLine", "Anna\x1aOtto", {"Anna\x1aOtto"}, false, {"Anna\x1aOtto"}},
};

void PrintTo(const LineEndCase &lineEnds, std::ostream *out)
{
    *out << lineEnds.name;
}

class LineEndTest : public testing::TestWithParam<LineEndCase> {};

using OnLine = std::function<void(const char *start, const char *comma, const char *end)>;

// The lines a walker hands to `onLine`, decoded as the list's lines are.
QStringList walkedLines(TextEncoding encoding, const std::function<void(const OnLine &)> &walk)
{
    QStringList lines;
    walk([&](const char *start, const char *, const char *end) {
        lines << DecodeListBytes(QByteArrayView(start, end), encoding);
    });
    return lines;
}

TEST_P(LineEndTest, EveryWalkerEndsTheLinesAlike)
{
    // The piece after a first line of every length up to two 64-byte blocks, so that its line ends
    // fall at every place of a block, and before lines enough for the walks in blocks.
    const LineEndCase &lineEnds = GetParam();
    const QByteArray tail = QByteArray("Otto,3.4.1950\n").repeated(9) + "Eva,5.6.1960";
    const QStringList tailLines = QString::fromLatin1(tail).split(u'\n');
    for (int first = 0; first < 130; ++first) {
        const QByteArray text = QByteArray(first, 'x') + '\n' + lineEnds.piece + '\n' + tail;
        const QStringList listLines =
            QStringList{QString(first, u'x')} + lineEnds.listLines + (lineEnds.endsText ? QStringList() : tailLines);
        const ListText list = ClassifyListBytes(text);
        const char *const begin = list.bytes.data();
        const char *const end = list.bytes.data() + list.bytes.size();
        QStringList oneByOne;
        ForEachListLine(list.bytes, [&](QByteArrayView line) { oneByOne << DecodeListBytes(line, list.encoding); });
        EXPECT_EQ(oneByOne, listLines) << first;
        EXPECT_EQ(walkedLines(list.encoding, [&](const OnLine &onLine) { ForEachLineWithComma(begin, end, onLine); }), listLines)
            << first;
        EXPECT_EQ(walkedLines(list.encoding, [&](const OnLine &onLine) { LineWalk{begin}.takeRest(begin, end, onLine); }),
                  listLines)
            << first;
#ifdef __SSE2__
        EXPECT_EQ(walkedLines(list.encoding, [&](const OnLine &onLine) { ForEachLineWithCommaSse2(begin, end, onLine); }),
                  listLines)
            << first;
#endif
        // The walk that checks the bytes stops before a Ctrl-Z; a part goes on from there up to
        // its end-of-file mark. On a processor where it walks no line, the part's walk is the rest.
        const QStringList checked = walkedLines(list.encoding, [&](const OnLine &onLine) {
            const CheckedWalk walked = ForEachLineWithCommaChecked(text.cbegin(), text.cend(), true, onLine);
            const qsizetype mark = EndOfFileMark(text, walked.stoppedAt - text.cbegin(), text.size());
            ForEachLineWithComma(walked.stoppedAt, mark < 0 ? text.cend() : text.cbegin() + mark, onLine);
        });
        EXPECT_EQ(checked, listLines) << first;
        const QStringList editorLines = QStringList{QString(first, u'x')} + lineEnds.editorLines + tailLines;
        QStringList shown;
        for (const ListDocumentLine &line : ListDocumentOf(QStringLiteral("KERBELIN.TXT"), text).lines)
            shown << line.text;
        EXPECT_EQ(shown, editorLines) << first;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, LineEndTest, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<LineEndCase> &tested) { return std::string(tested.param.name); });

} // namespace
