#include "listdocument.h"

#include "errors.h"
#include "filesave.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

namespace kerbelin {

namespace {
constexpr char ParagraphSeparatorUtf8[] = "\xE2\x80\xA9";
// Edits further apart than this many lines on both sides are not matched line by line: the
// lines between them are written as new.
constexpr qsizetype MatchedAtMost = 4'000'000;

// Windows-1252 bytes for `text`, or nothing when it holds a character that code page lacks.
std::optional<QByteArray> encodeWindows1252(const QString &text)
{
    QStringEncoder encoder("windows-1252", QStringEncoder::Flag::Stateless);
    if (!encoder.isValid())
        return std::nullopt;
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return std::nullopt;
    // ICU replaces what it cannot write by a substitute instead of failing: check the way back.
    QStringDecoder decoder("windows-1252");
    if (QString(decoder.decode(bytes)) != text)
        return std::nullopt;
    return bytes;
}

// The length of the line end at `at`, or 0: CR LF, a lone CR, LF, and in UTF-8 the paragraph
// separator U+2029, which the editor shows as a line break too.
qsizetype lineEndAt(QByteArrayView bytes, qsizetype at, TextEncoding encoding)
{
    if (bytes[at] == '\r')
        return at + 1 < bytes.size() && bytes[at + 1] == '\n' ? 2 : 1;
    if (bytes[at] == '\n')
        return 1;
    if (encoding == TextEncoding::Utf8 && bytes.sliced(at).startsWith(ParagraphSeparatorUtf8))
        return 3;
    return 0;
}

QList<ListDocumentLine> linesOf(QByteArrayView bytes, TextEncoding encoding)
{
    QList<ListDocumentLine> lines;
    qsizetype start = 0;
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype end = lineEndAt(bytes, at, encoding);
        if (end == 0) {
            ++at;
            continue;
        }
        const QByteArrayView content = bytes.sliced(start, at - start);
        lines.append({DecodeText(content, encoding), content.toByteArray(), bytes.sliced(at, end).toByteArray()});
        at += end;
        start = at;
    }
    const QByteArrayView last = bytes.sliced(start);
    lines.append({DecodeText(last, encoding), last.toByteArray(), {}});
    return lines;
}

// The line end for new lines: the file's first one, where a lone CR becomes CR LF (a lone CR
// ends no line for the list's readers); LF when the file has none.
QByteArray lineEndForNewLines(const QList<ListDocumentLine> &lines)
{
    for (const ListDocumentLine &line : lines) {
        if (line.end == "\r" || line.end == "\r\n")
            return "\r\n";
        if (line.end == "\n")
            return "\n";
    }
    return "\n";
}

// For each new line, the index of the old line it leaves unchanged, or -1: the lines before the
// first and after the last edit, and between them the longest common run of lines.
QList<qsizetype> unchangedLines(const QList<ListDocumentLine> &old, const QStringList &now)
{
    QList<qsizetype> match(now.size(), -1);
    qsizetype front = 0;
    while (front < old.size() && front < now.size() && old[front].text == now[front]) {
        match[front] = front;
        ++front;
    }
    qsizetype back = 0;
    while (back < old.size() - front && back < now.size() - front
           && old[old.size() - 1 - back].text == now[now.size() - 1 - back]) {
        match[now.size() - 1 - back] = old.size() - 1 - back;
        ++back;
    }
    const qsizetype oldCount = old.size() - front - back, nowCount = now.size() - front - back;
    if (oldCount == 0 || nowCount == 0 || oldCount * nowCount > MatchedAtMost)
        return match;
    // Longest common subsequence of the edited middle, from its end.
    QList<qint32> longest((oldCount + 1) * (nowCount + 1), 0);
    const auto at = [&](qsizetype i, qsizetype j) -> qint32 & { return longest[i * (nowCount + 1) + j]; };
    for (qsizetype i = oldCount - 1; i >= 0; --i) {
        for (qsizetype j = nowCount - 1; j >= 0; --j) {
            at(i, j) = old[front + i].text == now[front + j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
        }
    }
    for (qsizetype i = 0, j = 0; i < oldCount && j < nowCount;) {
        if (old[front + i].text == now[front + j]) {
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
} // namespace

bool ListFileExists(const QString &path)
{
    return QFileInfo(path).isFile();
}

ListDocument ListDocumentOf(const QString &path, QByteArray bytes)
{
    ListDocument document;
    document.path = path;
    document.originalBytes = std::move(bytes);
    QByteArrayView content = document.originalBytes;
    document.byteOrderMark = content.startsWith(Utf8ByteOrderMark) && IsValidUtf8(content.sliced(Utf8ByteOrderMark.size()));
    if (document.byteOrderMark)
        content = content.sliced(Utf8ByteOrderMark.size());
    // Behind a byte order mark the text was just found valid UTF-8: no second check.
    document.encoding = document.byteOrderMark ? TextEncoding::Utf8 : EncodingOf(content);
    document.lines = linesOf(content, document.encoding);
    document.lineEnd = lineEndForNewLines(document.lines);
    QStringList texts;
    for (const ListDocumentLine &line : document.lines)
        texts << line.text;
    document.text = texts.join(u'\n');
    return document;
}

ListDocument LoadListDocument(const QString &path)
{
    QFile file(path);
    const auto notOpened = [&] { return KerbelinError(QStringLiteral("Datei %1 kann nicht geöffnet werden").arg(path)); };
    if (!file.open(QIODevice::ReadOnly))
        throw notOpened();
    if (file.size() > EditorCapacity)
        throw KerbelinError(QStringLiteral("Text überschreitet Memo-Kapazität"));
    QByteArray bytes = file.read(EditorCapacity + 1);
    if (bytes.size() > EditorCapacity)
        throw KerbelinError(QStringLiteral("Text überschreitet Memo-Kapazität"));
    if (file.error() != QFileDevice::NoError)
        throw notOpened();
    return ListDocumentOf(path, std::move(bytes));
}

QByteArray EncodeListDocument(const ListDocument &document, const QString &text)
{
    if (text == document.text)
        return document.originalBytes;
    const QStringList now = text.split(u'\n');
    // A character Windows-1252 lacks turns the whole file into UTF-8.
    TextEncoding encoding = document.encoding;
    if (encoding == TextEncoding::Windows1252 && !encodeWindows1252(text))
        encoding = TextEncoding::Utf8;
    const auto encoded = [&](const QString &line) {
        return encoding == TextEncoding::Windows1252 ? *encodeWindows1252(line) : line.toUtf8();
    };

    const QList<qsizetype> unchanged = unchangedLines(document.lines, now);
    QByteArray bytes = document.byteOrderMark ? Utf8ByteOrderMark.toByteArray() : QByteArray();
    for (qsizetype i = 0; i < now.size(); ++i) {
        const ListDocumentLine *old = unchanged[i] >= 0 ? &document.lines[unchanged[i]] : nullptr;
        bytes += old && encoding == document.encoding ? old->content : encoded(now[i]);
        if (i + 1 == now.size())
            break; // no line end after the last line
        const bool keptEnd = old && !old->end.isEmpty() && old->end != "\r";
        bytes += keptEnd ? old->end : document.lineEnd;
    }
    return bytes;
}

void SaveListDocument(const ListDocument &document, const QString &text)
{
    switch (ReplaceFileContent(document.path, EncodeListDocument(document, text))) {
    case SaveOutcome::Saved:
        return;
    case SaveOutcome::NotOpened:
        throw KerbelinError(QStringLiteral("Datei %1 kann nicht erstellt werden").arg(document.path));
    case SaveOutcome::NotWritten:
        throw KerbelinError(QStringLiteral("Stream-Schreibfehler"));
    }
}

} // namespace kerbelin
