// SPDX-License-Identifier: GPL-3.0-or-later
#include "listdocument.h"

#include "errors.h"
#include "fileaccess.h"
#include "filesave.h"
#include "lineend.h"
#include "linemerge.h"
#include "listfile.h"

#include <QFile>

#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>

namespace kerbelin {

namespace {
// Windows-1252 bytes for `text`, or nothing when it holds a character that code page lacks.
std::optional<QByteArray> encodeWindows1252(const QString &text)
{
    // One encoder and decoder for the thread: looking up the code page costs more than a line.
    thread_local QStringEncoder encoder("windows-1252", QStringEncoder::Flag::Stateless);
    thread_local QStringDecoder decoder("windows-1252", QStringDecoder::Flag::Stateless);
    if (!encoder.isValid())
        return std::nullopt;
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError()) {
        encoder = QStringEncoder("windows-1252", QStringEncoder::Flag::Stateless); // the error stays with it
        return std::nullopt;
    }
    // ICU replaces what it cannot write by a substitute instead of failing: check the way back.
    if (QString(decoder.decode(bytes)) != text)
        return std::nullopt;
    return bytes;
}

// The line end as one of four constants: a list has as many line ends as lines.
QByteArray lineEndOf(QByteArrayView end)
{
    static const QByteArray ends[] = {QByteArray::fromRawData("\r\n", 2), QByteArray::fromRawData("\r", 1),
                                      QByteArray::fromRawData("\n", 1),
                                      QByteArray::fromRawData(ParagraphSeparatorUtf8.data(), ParagraphSeparatorUtf8.size())};
    for (const QByteArray &known : ends) {
        if (end == known)
            return known;
    }
    return end.toByteArray();
}

QList<ListDocumentLine> linesOf(QByteArrayView bytes, TextEncoding encoding)
{
    QList<ListDocumentLine> lines;
    qsizetype start = 0;
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype end = EditorLineEndAt(bytes, at, encoding == TextEncoding::Utf8);
        if (end == 0) {
            ++at;
            continue;
        }
        const QByteArrayView content = bytes.sliced(start, at - start);
        lines.append({DecodeText(content, encoding), content.toByteArray(), lineEndOf(bytes.sliced(at, end))});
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

QStringList textsOf(const QList<ListDocumentLine> &lines)
{
    QStringList texts;
    texts.reserve(lines.size());
    for (const ListDocumentLine &line : lines)
        texts << line.text;
    return texts;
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
    document.text = textsOf(document.lines).join(u'\n');
    return document;
}

ListDocument LoadListDocument(const QString &path)
{
    QByteArray bytes;
    FileIdentity folder;
    try {
        // The folder first: one swapped during the read makes the save ask, never write elsewhere.
        folder = FolderIdentityOf(path, false);
        bytes = ReadRegularFile(path, EditorCapacity);
    } catch (const FileTooLargeError &) {
        throw KerbelinError(QStringLiteral("Text überschreitet Memo-Kapazität"));
    } catch (const NotAFileError &) {
        throw;
    } catch (const KerbelinError &) {
        throw KerbelinError(QStringLiteral("Datei %1 kann nicht geöffnet werden").arg(FullPath(path)));
    }
    ListDocument document = ListDocumentOf(path, std::move(bytes));
    document.folder = folder;
    return document;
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

    const QList<qsizetype> unchanged = MatchLines(textsOf(document.lines), now);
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

QString CharacterWindows1252Lacks(const QString &text)
{
    if (encodeWindows1252(text))
        return {};
    for (const QString &line : text.split(u'\n')) {
        if (encodeWindows1252(line))
            continue;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const qsizetype length = line[i].isHighSurrogate() && i + 1 < line.size() ? 2 : 1;
            const QString character = line.sliced(i, length);
            if (!encodeWindows1252(character))
                return character;
            i += length - 1;
        }
    }
    return {};
}

void WriteListDocument(const ListDocument &document, const QString &text)
{
    ReplaceFileContent(document.path, EncodeListDocument(document, text), document.folder);
}

namespace {
qsizetype countTextLines(const QStringList &lines)
{
    return std::count_if(lines.cbegin(), lines.cend(), [](const QString &line) { return !line.trimmed().isEmpty(); });
}

// Their version cut off inside a line: the start of the old bytes, ending where no line ends.
bool isCutShort(const QByteArray &old, const QByteArray &now)
{
    return now.size() < old.size() && old.startsWith(now) && !now.endsWith('\n') && !now.endsWith('\r');
}

bool hasNonAscii(QByteArrayView bytes)
{
    return std::any_of(bytes.cbegin(), bytes.cend(), [](char byte) { return (byte & 0x80) != 0; });
}

OtherDamage damageOf(const ListDocument &loaded, const ListDocument &theirs, const QStringList &base,
                     const QList<qsizetype> &kept)
{
    if (theirs.originalBytes.trimmed().isEmpty() && !loaded.originalBytes.trimmed().isEmpty())
        return OtherDamage::Emptied;
    if (isCutShort(loaded.originalBytes, theirs.originalBytes))
        return OtherDamage::CutShort;
    // A UTF-8 list that is no UTF-8 any more, or bytes no text holds: not the list's text.
    if (theirs.originalBytes.contains('\0')
        || (loaded.encoding == TextEncoding::Utf8 && hasNonAscii(loaded.originalBytes) && theirs.encoding != TextEncoding::Utf8))
        return OtherDamage::Undecodable;
    QList<bool> stays(base.size(), false);
    for (const qsizetype line : kept) {
        if (line >= 0)
            stays[line] = true;
    }
    qsizetype removed = 0;
    for (qsizetype line = 0; line < base.size(); ++line)
        removed += !stays[line] && !base[line].trimmed().isEmpty();
    return removed * 2 > countTextLines(base) ? OtherDamage::MostLinesRemoved : OtherDamage::None;
}

// A text's lines, without the empty line after a final line end, which the editor shows as a
// place to type: two programs that each add a last line have not changed the same line.
QStringList linesWithoutFinalEnd(const QString &text, bool &finalEnd)
{
    QStringList lines = text.split(u'\n');
    finalEnd = lines.size() > 1 && lines.last().isEmpty();
    if (finalEnd)
        lines.removeLast();
    return lines;
}
} // namespace

ListMerge MergeListEdit(const ListDocument &loaded, const QString &ours, const ListDocument &theirs)
{
    bool baseEnd = false, ourEnd = false, theirEnd = false;
    const QStringList base = linesWithoutFinalEnd(loaded.text, baseEnd);
    const QStringList ourLines = linesWithoutFinalEnd(ours, ourEnd);
    const QStringList theirLines = linesWithoutFinalEnd(theirs.text, theirEnd);
    const QList<qsizetype> kept = MatchLines(base, theirLines);

    ListMerge merge;
    merge.othersAdded = std::count(kept.cbegin(), kept.cend(), qsizetype(-1));
    merge.othersRemoved = base.size() - (kept.size() - merge.othersAdded);
    merge.damage = damageOf(loaded, theirs, base, kept);
    if (merge.damage != OtherDamage::None) {
        merge.text = ours;
        return merge;
    }
    const LineMerge lines = MergeLines(base, ourLines, theirLines);
    merge.conflicts = lines.conflicts;
    merge.text = lines.lines.join(u'\n');
    if (ourEnd != baseEnd ? ourEnd : theirEnd)
        merge.text += u'\n';
    return merge;
}

QString SavePathOf(const ListDocument &loaded)
{
    if (QFileInfo::exists(loaded.path))
        return loaded.path;
    const QString renamed = FindListFile(QFileInfo(loaded.path).absolutePath());
    return ListFileExists(renamed) ? renamed : loaded.path;
}

ListSave SaveListDocument(const ListDocument &loaded, const QString &text, const WriteLock &lock)
{
    // Another program that takes no lock may write between our read and our write: then once
    // more, a few times.
    for (int tries = 1;; ++tries) {
        ListSave save;
        save.text = text;
        save.document = loaded;
        save.document.path = lock.path();
        // A file put in the list's place within its folder is another writer's: merged. Another
        // folder at the path is another list's: the user decides.
        save.folderNow = FolderIdentityOf(lock.path());
        if (loaded.folder.known() && save.folderNow != loaded.folder) {
            save.folderReplaced = true;
            return save;
        }
        QByteArray now = ReadRegularFile(lock.path(), EditorCapacity);
        const bool writtenAnew = lock.createdFile();
        if (!writtenAnew && now != loaded.originalBytes) {
            // Another program wrote the list since the editor loaded it: both edits, line by line.
            save.document = ListDocumentOf(lock.path(), std::move(now));
            save.document.folder = loaded.folder;
            save.merge = MergeListEdit(loaded, text, save.document);
            save.text = save.merge.text;
            save.mergedWithOthers = true;
            if (!save.merge.clean())
                return save;
        }
        if (save.document.encoding == TextEncoding::Windows1252 && save.text != save.document.text)
            save.newEncodingCause = CharacterWindows1252Lacks(save.text);
        if (writtenAnew) {
            WriteListDocument(save.document, save.text); // the list deleted meanwhile, written anew
        } else if (!WriteListDocumentIfUnchanged(save.document, save.text)) {
            if (tries == 5)
                throw FileInUseError(lock.path());
            continue;
        }
        save.saved = true;
        return save;
    }
}

ListSave SaveListDocument(const ListDocument &loaded, const QString &text)
{
    const WriteLock lock(SavePathOf(loaded));
    return SaveListDocument(loaded, text, lock);
}

bool WriteListDocumentIfUnchanged(const ListDocument &document, const QString &text)
{
    const QByteArray bytes = EncodeListDocument(document, text);
    if (ReadRegularFile(document.path, EditorCapacity) != document.originalBytes)
        return false;
    ReplaceFileContent(document.path, bytes, document.folder);
    return true;
}

} // namespace kerbelin
