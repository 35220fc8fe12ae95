#include "listdocument.h"

#include "errors.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace kerbelin {

namespace {
constexpr char Utf8Bom[] = "\xEF\xBB\xBF";

QString displayName(const QString &path)
{
    return QFileInfo(path).fileName();
}

QByteArray firstLineEnd(QByteArrayView bytes)
{
    const qsizetype end = bytes.indexOf('\n');
    const qsizetype cr = bytes.indexOf('\r');
    if (cr >= 0 && (end < 0 || cr < end))
        return cr + 1 < bytes.size() && bytes[cr + 1] == '\n' ? QByteArray("\r\n") : QByteArray("\r");
    return "\n";
}

QString withLineBreaks(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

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
} // namespace

bool ListFileExists(const QString &path)
{
    return QFileInfo(path).isFile();
}

ListDocument LoadListDocument(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw KerbelinError(QStringLiteral("Datei %1 kann nicht geöffnet werden").arg(displayName(path)));
    if (file.size() > EditorCapacity)
        throw KerbelinError(QStringLiteral("Text überschreitet Memo-Kapazität"));
    ListDocument document;
    document.path = path;
    document.originalBytes = file.read(EditorCapacity + 1);
    if (document.originalBytes.size() > EditorCapacity)
        throw KerbelinError(QStringLiteral("Text überschreitet Memo-Kapazität"));
    if (file.error() != QFileDevice::NoError)
        throw KerbelinError(QStringLiteral("Datei %1 kann nicht geöffnet werden").arg(displayName(path)));

    QByteArrayView bytes = document.originalBytes;
    document.byteOrderMark = bytes.startsWith(Utf8Bom) && IsValidUtf8(bytes.sliced(3));
    if (document.byteOrderMark)
        bytes = bytes.sliced(3);
    document.encoding = IsValidUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Windows1252;
    document.lineEnd = firstLineEnd(bytes);
    if (document.encoding == TextEncoding::Utf8) {
        document.text = withLineBreaks(QString::fromUtf8(bytes));
    } else {
        QStringDecoder decoder("windows-1252");
        document.text = withLineBreaks(decoder.isValid() ? QString(decoder.decode(bytes)) : QString::fromLatin1(bytes));
    }
    return document;
}

QByteArray EncodeListDocument(const ListDocument &document, const QString &text)
{
    if (text == document.text)
        return document.originalBytes;
    QString withEnds = text;
    withEnds.replace(u'\n', QString::fromLatin1(document.lineEnd));
    std::optional<QByteArray> bytes;
    if (document.encoding == TextEncoding::Windows1252)
        bytes = encodeWindows1252(withEnds);
    if (!bytes)
        bytes = withEnds.toUtf8();
    return document.byteOrderMark ? QByteArray(Utf8Bom) + *bytes : *bytes;
}

void SaveListDocument(const ListDocument &document, const QString &text)
{
    const QByteArray bytes = EncodeListDocument(document, text);
    // QSaveFile writes through a symbolic link and keeps it.
    QSaveFile file(document.path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw KerbelinError(QStringLiteral("Datei %1 kann nicht erstellt werden").arg(displayName(document.path)));
    // Unbuffered, so that a write cut short (a full disk) shows in the count written; only a
    // complete file replaces the list.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw KerbelinError(QStringLiteral("Stream-Schreibfehler"));
}

} // namespace kerbelin
