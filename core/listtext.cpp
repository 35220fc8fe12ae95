// SPDX-License-Identifier: GPL-3.0-or-later
#include "listtext.h"

#include <QStringDecoder>

namespace kerbelin {

// Whether the Ctrl-Z at `at` is an end-of-file mark: one at a line's start.
static bool isEndOfFileMark(QByteArrayView text, qsizetype at)
{
    return at == 0 || text[at - 1] == LineEnd;
}

qsizetype EndOfFileMark(QByteArrayView text, qsizetype from, qsizetype to)
{
    const QByteArrayView searched = text.first(to);
    for (qsizetype mark = searched.indexOf(EndOfFileMarkByte, from); mark >= 0;
         mark = searched.indexOf(EndOfFileMarkByte, mark + 1)) {
        if (isEndOfFileMark(text, mark))
            return mark;
    }
    return -1;
}

TextUpToMark CheckTextUpToEndOfFileMark(QByteArrayView text, qsizetype from, qsizetype to)
{
    for (qsizetype pos = from;;) {
        const BytesBeforeCtrlZ checked = CheckUtf8UpToCtrlZ(text.sliced(pos, to - pos));
        const qsizetype ctrlZ = pos + checked.ctrlZ;
        if (!checked.isUtf8) // the mark lies at this Ctrl-Z or behind it
            return {EndOfFileMark(text, ctrlZ, to), false};
        if (ctrlZ == to)
            return {-1, true};
        if (isEndOfFileMark(text, ctrlZ))
            return {ctrlZ, true};
        pos = ctrlZ + 1; // a Ctrl-Z inside a line is a character like any other
    }
}

static QByteArrayView cutAtEndOfFileMark(QByteArrayView text)
{
    const qsizetype mark = EndOfFileMark(text, 0, text.size());
    return mark < 0 ? text : text.first(mark);
}

ListTextToCheck ListTextOf(QByteArrayView fileContent)
{
    if (fileContent.startsWith(Utf8ByteOrderMark)) {
        const QByteArrayView text = cutAtEndOfFileMark(fileContent.sliced(Utf8ByteOrderMark.size()));
        if (IsValidUtf8(text))
            return {text, TextEncoding::Utf8};
        // Starts over from the whole content: its first three bytes now count as text, so a Ctrl-Z
        // right behind them no longer begins a line.
        return {cutAtEndOfFileMark(fileContent), TextEncoding::Windows1252};
    }
    return {fileContent, std::nullopt};
}

ListText ClassifyListBytes(QByteArrayView fileContent)
{
    const ListTextToCheck text = ListTextOf(fileContent);
    if (text.encoding)
        return {text.bytes, *text.encoding};
    // Cut first, so that bytes behind the mark have no say in the encoding.
    const QByteArrayView bytes = cutAtEndOfFileMark(text.bytes);
    return {bytes, EncodingOf(bytes)};
}

QString DecodeUtf8(QByteArrayView bytes)
{
    // QString::fromUtf8 would drop a U+FEFF that opens the bytes, as if it were a byte order mark.
    thread_local QStringDecoder decoder(QStringDecoder::Utf8,
                                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

QString DecodeText(QByteArrayView bytes, TextEncoding encoding)
{
    if (encoding == TextEncoding::Utf8)
        return DecodeUtf8(bytes);
    // One decoder for the thread: looking up the code page is dearer than decoding a name.
    thread_local QStringDecoder decoder("windows-1252", QStringDecoder::Flag::Stateless);
    // Latin-1 stands in where Qt offers no windows-1252 decoder.
    return decoder.isValid() ? QString(decoder.decode(bytes)) : QString::fromLatin1(bytes);
}

QString DecodeListBytes(QByteArrayView bytes, TextEncoding encoding)
{
    QString text = DecodeText(bytes, encoding);
    text.remove(QLatin1Char(CarriageReturn));
    return text;
}

} // namespace kerbelin
