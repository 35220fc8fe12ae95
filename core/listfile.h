#pragma once

#include "bytesearch.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace kerbelin {

inline constexpr char ListFileName[] = "KERBELIN.TXT";

// The entry of `folder` named like the list file without regard to case; the exact name wins
// when several exist. Without any, the exact name (opening it then fails as a missing file).
QString FindListFile(const QString &folder);

// Zeroed memory for one array. A large one (a few MiB and more) is backed by huge pages where the
// system allows: on a virtual machine, faulting in a large buffer 4 KiB at a time costs more than
// the rest of the start-up together. A small one is ordinary memory: a huge page would be zeroed
// whole at its first touch.
class LargeBuffer {
public:
    LargeBuffer() = default;
    explicit LargeBuffer(qsizetype size); // throws FileError when no memory can be had
    LargeBuffer(LargeBuffer &&other) noexcept { swap(other); }
    LargeBuffer &operator=(LargeBuffer &&other) noexcept
    {
        LargeBuffer(std::move(other)).swap(*this);
        return *this;
    }
    ~LargeBuffer();

    char *data() const { return m_data; }
    qsizetype size() const { return m_size; }

private:
    void swap(LargeBuffer &other) noexcept;

    void *m_mapping = nullptr; // a mapping of m_mappingSize bytes, or memory from calloc when 0
    qsizetype m_mappingSize = 0;
    char *m_data = nullptr;
    qsizetype m_size = 0;
};

// The whole content of a file, held in memory.
class FileContent {
public:
    FileContent() = default;
    explicit FileContent(QByteArray bytes) : m_small(std::move(bytes)) {}

    QByteArrayView bytes() const
    {
        return m_large.data() ? QByteArrayView(m_large.data(), m_largeSize) : QByteArrayView(m_small);
    }

private:
    friend FileContent ReadWholeFile(const QString &path);

    QByteArray m_small;
    LargeBuffer m_large;
    qsizetype m_largeSize = 0;
};

// Reads a whole file. Throws FileError by the cause (missing, access denied, a folder, too many
// open files, a read error); the file is closed on every way out.
FileContent ReadWholeFile(const QString &path);

enum class TextEncoding { Utf8, Windows1252 };

// The byte order mark that may open a UTF-8 text.
inline constexpr QByteArrayView Utf8ByteOrderMark("\xEF\xBB\xBF", 3);

// The bytes of a list that are read, and how they are to be decoded: valid UTF-8 (a leading
// byte order mark skipped) is UTF-8, anything else Windows-1252. A Ctrl-Z where a line would
// begin ends the text.
struct ListText {
    QByteArrayView bytes;
    TextEncoding encoding;
};
ListText ClassifyListBytes(QByteArrayView fileContent);

// The same for a caller that checks the encoding and seeks the end-of-file mark itself, as a
// parse can, part by part: only a text with a byte order mark, whose skipping depends on the
// check, is checked and cut here, and gives `encoding`. Any other text comes whole.
struct ListTextToCheck {
    QByteArrayView bytes;
    std::optional<TextEncoding> encoding; // set once checked and cut
};
ListTextToCheck ListTextOf(QByteArrayView fileContent);

// Where in text[from, to) the first Ctrl-Z stands where a line would begin, or -1: the list's text
// ends there.
qsizetype EndOfFileMark(QByteArrayView text, qsizetype from, qsizetype to);

bool IsValidUtf8(QByteArrayView bytes);

// UTF-8 for bytes that are valid UTF-8, Windows-1252 for any others.
inline TextEncoding EncodingOf(QByteArrayView bytes)
{
    return IsValidUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Windows1252;
}

// Decodes text in the given encoding, every byte kept.
QString DecodeText(QByteArrayView bytes, TextEncoding encoding);

// Decodes one piece of the list; CR characters are dropped (a CR before LF belongs to the line
// end, and a CR alone ends nothing).
QString DecodeListBytes(QByteArrayView bytes, TextEncoding encoding);

// Calls `onLine(lineBytes)` for each line of the list text: a line ends at LF (a CR before it
// and any lone CR stay in the bytes for the caller to drop); the last line needs no line end.
template <typename OnLine> void ForEachListLine(QByteArrayView text, OnLine &&onLine)
{
    const char *pos = text.data();
    const char *const end = pos + text.size();
    while (pos < end) {
        const char *const lineEnd = FindByte(pos, end, '\n');
        onLine(QByteArrayView(pos, lineEnd - pos));
        pos = lineEnd == end ? end : lineEnd + 1;
    }
}

} // namespace kerbelin
