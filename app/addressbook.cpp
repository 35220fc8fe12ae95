#include "addressbook.h"

#include "core/listfile.h"
#include "core/listtext.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

#include <csv.h>

#include <functional>

namespace kerbelin {

namespace {

QByteArrayView withoutBom(QByteArrayView bytes)
{
    return bytes.startsWith(Utf8ByteOrderMark) ? bytes.sliced(Utf8ByteOrderMark.size()) : bytes;
}

// A day that exists; a birthday without a year may be 29 February.
std::optional<Contact> birthdayOf(int year, int month, int day)
{
    if (!QDate(year > 0 ? year : 2000, month, day).isValid())
        return std::nullopt;
    return Contact{{}, year, month, day};
}

// ---- vCard

// A content line. Its parts are views of `text`: the file's own bytes (not copied), or the line
// with its folding undone.
struct ContentLine {
    QByteArray text;
    QByteArrayView name; // without its group
    bool quotedPrintable = false; // the last ENCODING=QUOTED-PRINTABLE, or 2.1's bare QUOTED-PRINTABLE
    QByteArrayView charset; // CHARSET=, as given
    QByteArrayView omitYear; // X-APPLE-OMIT-YEAR=: the placeholder year of a birthday without one
    QByteArrayView value;
    bool is(const char *wanted) const { return name.compare(wanted, Qt::CaseInsensitive) == 0; }
};

ContentLine parsedLine(QByteArray text)
{
    ContentLine line;
    line.text = std::move(text);
    const QByteArrayView bytes = line.text;
    bool quoted = false;
    qsizetype colon = -1;
    for (qsizetype i = 0; i < bytes.size() && colon < 0; ++i) {
        if (bytes[i] == '"')
            quoted = !quoted;
        else if (bytes[i] == ':' && !quoted)
            colon = i;
    }
    if (colon < 0)
        return line;
    // The name, then its parameters, each up to the next ";".
    QByteArrayView rest = bytes.first(colon);
    bool bareQuotedPrintable = false;
    for (bool first = true; first || !rest.isEmpty(); first = false) {
        const qsizetype semicolon = rest.indexOf(';');
        const QByteArrayView part = semicolon < 0 ? rest : rest.first(semicolon);
        rest = semicolon < 0 ? QByteArrayView() : rest.sliced(semicolon + 1);
        if (first) {
            line.name = part.sliced(part.lastIndexOf('.') + 1).trimmed();
            continue;
        }
        const qsizetype equals = part.indexOf('=');
        const QByteArrayView name = (equals < 0 ? part : part.first(equals)).trimmed();
        const QByteArrayView value = equals < 0 ? QByteArrayView() : part.sliced(equals + 1).trimmed();
        if (name.compare("ENCODING", Qt::CaseInsensitive) == 0)
            line.quotedPrintable = value.compare("QUOTED-PRINTABLE", Qt::CaseInsensitive) == 0;
        else if (name.compare("CHARSET", Qt::CaseInsensitive) == 0)
            line.charset = value;
        else if (name.compare("QUOTED-PRINTABLE", Qt::CaseInsensitive) == 0)
            bareQuotedPrintable = true;
        else if (name.compare("X-APPLE-OMIT-YEAR", Qt::CaseInsensitive) == 0)
            line.omitYear = value;
    }
    line.quotedPrintable = line.quotedPrintable || bareQuotedPrintable;
    line.value = bytes.sliced(colon + 1);
    return line;
}

// The content lines with folding undone: a line starting with a blank or tab continues the one
// before, and so does the line after a quoted-printable line ending in "=" (a soft break). Each
// line is parsed once, and once more after a continuation. `bytes` must outlive the lines.
QList<ContentLine> contentLines(QByteArrayView bytes)
{
    QList<ContentLine> lines;
    lines.reserve(bytes.count('\n') + 1);
    QByteArray logical; // the last line's text with its continuations
    bool unfolded = false;
    const auto settle = [&] {
        if (unfolded)
            lines.last() = parsedLine(logical);
        unfolded = false;
    };
    for (qsizetype start = 0; start <= bytes.size();) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        QByteArrayView physical = bytes.sliced(start, end - start);
        start = end + 1;
        if (physical.endsWith('\r'))
            physical.chop(1);
        if (!lines.isEmpty() && (physical.startsWith(' ') || physical.startsWith('\t'))) {
            if (!unfolded)
                logical = lines.last().text;
            logical += physical.sliced(1);
            unfolded = true;
        } else if (!lines.isEmpty() && lines.last().quotedPrintable && (unfolded ? logical : lines.last().text).endsWith('=')) {
            if (!unfolded)
                logical = lines.last().text;
            logical.chop(1);
            logical += physical;
            unfolded = true;
        } else {
            settle();
            lines << parsedLine(QByteArray::fromRawData(physical.data(), physical.size()));
        }
    }
    settle();
    return lines;
}

QByteArray quotedPrintableDecoded(QByteArrayView text)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        bool hex = false;
        const int value = text[i] == '=' && i + 2 < text.size() ? text.sliced(i + 1, 2).toInt(&hex, 16) : 0;
        if (hex) {
            bytes += char(value);
            i += 2;
        } else {
            bytes += text[i];
        }
    }
    return bytes;
}

// The value as text: quoted-printable undone, decoded by its CHARSET, else as the file is.
QString valueText(const ContentLine &line, TextEncoding fileEncoding)
{
    const QByteArray bytes = line.quotedPrintable ? quotedPrintableDecoded(line.value) : line.value.toByteArray();
    if (!line.charset.isEmpty()) {
        QStringDecoder decoder(line.charset.toByteArray().constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    return DecodeText(bytes, line.quotedPrintable ? EncodingOf(bytes) : fileEncoding);
}

// The components of a text value, split at each unescaped `separator` (none: one component),
// with the escapes "\\,", "\\;", "\\\\" undone and a line break ("\\n") as a blank.
QStringList components(const QString &value, QChar separator = QChar())
{
    QStringList parts{QString()};
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\\' && i + 1 < value.size()) {
            const QChar next = value[++i];
            parts.last() += next == u'n' || next == u'N' ? QChar(u' ') : next;
        } else if (c == separator) {
            parts << QString();
        } else {
            parts.last() += c;
        }
    }
    for (QString &part : parts)
        part = part.simplified();
    return parts;
}

QString nameFromN(const QString &value)
{
    const QStringList parts = components(value, u';'); // family; given; additional; prefix; suffix
    QStringList name;
    if (parts.size() > 1)
        name << parts[1];
    name << parts[0];
    name.removeAll(QString());
    return name.join(u' ');
}

// ---- CSV

struct CsvRows {
    QList<QStringList> rows;
    QStringList current;
    TextEncoding encoding;
};

void csvField(void *field, size_t size, void *data)
{
    auto *rows = static_cast<CsvRows *>(data);
    rows->current << DecodeText(QByteArrayView(static_cast<const char *>(field), qsizetype(size)), rows->encoding);
}

void csvRowEnd(int, void *data)
{
    auto *rows = static_cast<CsvRows *>(data);
    rows->rows << rows->current;
    rows->current.clear();
}

// German exports separate by ";" where others use ",": the header row tells.
char delimiterOf(QByteArrayView bytes)
{
    const QByteArrayView header = bytes.first(std::max<qsizetype>(bytes.indexOf('\n'), 0));
    return header.count(';') > header.count(',') ? ';' : ',';
}

// The rows of a CSV text; none when its header row (the first) is not `wanted`, which is
// checked before the rest is read.
QList<QStringList> csvRows(QByteArrayView bytes, const std::function<bool(const QStringList &)> &wanted)
{
    CsvRows rows{{}, {}, EncodingOf(bytes)};
    csv_parser parser;
    if (csv_init(&parser, 0) != 0)
        return {};
    csv_set_delim(&parser, delimiterOf(bytes));
    // Line by line up to the end of the header row (a quoted field may hold a line break).
    qsizetype read = 0;
    while (rows.rows.isEmpty() && read < bytes.size()) {
        const qsizetype lineEnd = bytes.indexOf('\n', read);
        const qsizetype next = lineEnd < 0 ? bytes.size() : lineEnd + 1;
        csv_parse(&parser, bytes.data() + read, size_t(next - read), csvField, csvRowEnd, &rows);
        read = next;
    }
    if (rows.rows.isEmpty() || wanted(rows.rows.first()))
        csv_parse(&parser, bytes.data() + read, size_t(bytes.size() - read), csvField, csvRowEnd, &rows);
    else
        rows.rows.clear();
    csv_fini(&parser, csvField, csvRowEnd, &rows);
    csv_free(&parser);
    if (!rows.rows.isEmpty() && !wanted(rows.rows.first()))
        return {};
    return rows.rows;
}

// The index of the first header that is one of `names`, or -1.
qsizetype columnOf(const QStringList &header, std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        for (qsizetype i = 0; i < header.size(); ++i) {
            if (header[i].trimmed().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return i;
        }
    }
    return -1;
}

QString field(const QStringList &row, qsizetype column)
{
    return column >= 0 && column < row.size() ? row[column].simplified() : QString();
}
} // namespace

std::optional<Contact> ParseBirthday(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    const QString date = trimmed.first(trimmed.indexOf(u'T') < 0 ? trimmed.size() : trimmed.indexOf(u'T')).toString();
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-?(\\d{2})-?(\\d{2})$"));
    static const QRegularExpression noYear(QStringLiteral("^--(\\d{2})-?(\\d{2})$"));
    static const QRegularExpression american(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    static const QRegularExpression german(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})$"));
    if (const auto m = iso.match(date); m.hasMatch())
        return birthdayOf(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (const auto m = noYear.match(date); m.hasMatch())
        return birthdayOf(0, m.captured(1).toInt(), m.captured(2).toInt());
    if (const auto m = american.match(date); m.hasMatch())
        return birthdayOf(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
    if (const auto m = german.match(date); m.hasMatch())
        return birthdayOf(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    return std::nullopt;
}

std::optional<QList<Contact>> ReadVCards(const QByteArray &bytes)
{
    const QByteArrayView content = withoutBom(bytes);
    const TextEncoding encoding = EncodingOf(content);
    QList<Contact> contacts;
    bool inCard = false, sawCard = false;
    QString fullName, structuredName;
    Contact card;
    const auto isVCard = [](const ContentLine &line) { return line.value.trimmed().compare("VCARD", Qt::CaseInsensitive) == 0; };
    for (const ContentLine &line : contentLines(content)) {
        if (line.is("BEGIN") && isVCard(line)) {
            inCard = sawCard = true;
            fullName.clear();
            structuredName.clear();
            card = Contact();
        } else if (line.is("END") && inCard && isVCard(line)) {
            inCard = false;
            card.name = fullName.isEmpty() ? structuredName : fullName;
            if (!card.name.isEmpty())
                contacts << card;
        } else if (inCard && line.is("FN")) {
            fullName = components(valueText(line, encoding)).first();
        } else if (inCard && line.is("N")) {
            structuredName = nameFromN(valueText(line, encoding));
        } else if (inCard && line.is("BDAY")) {
            if (const auto birthday = ParseBirthday(valueText(line, encoding))) {
                // Apple and Nextcloud write a birthday without a year in a placeholder year (1604),
                // which they name: it is no year of birth.
                const bool placeholderYear = !line.omitYear.isEmpty() && QByteArray::number(birthday->year) == line.omitYear;
                card.year = placeholderYear ? 0 : birthday->year;
                card.month = birthday->month;
                card.day = birthday->day;
            }
        }
    }
    if (!sawCard)
        return std::nullopt;
    return contacts;
}

int UnclosedCsvQuoteLine(const QByteArray &bytes)
{
    // The CSV reader's own rules: a quote opens a quoted field only where the field begins
    // (after blanks); inside, two quotes are one, and a quote followed by anything but a
    // delimiter, a line end or blanks goes on with the quoted field.
    enum class State { FieldStart, Unquoted, Quoted, QuoteSeen } state = State::FieldStart;
    const QByteArrayView text = withoutBom(bytes);
    const char delimiter = delimiterOf(text);
    int line = 1, openedOn = 0;
    bool blanksAfterQuote = false;
    for (const char c : text) {
        const bool lineEnd = c == '\n' || c == '\r';
        const bool blank = c == ' ' || c == '\t';
        switch (state) {
        case State::FieldStart:
            if (c == '"') {
                state = State::Quoted;
                openedOn = line;
            } else if (!blank && !lineEnd && c != delimiter) {
                state = State::Unquoted;
            }
            break;
        case State::Unquoted:
            if (lineEnd || c == delimiter)
                state = State::FieldStart;
            break;
        case State::Quoted:
            if (c == '"') {
                state = State::QuoteSeen;
                blanksAfterQuote = false;
            }
            break;
        case State::QuoteSeen:
            if (lineEnd || c == delimiter)
                state = State::FieldStart;
            else if (blank)
                blanksAfterQuote = true;
            else if (c != '"' || !blanksAfterQuote)
                state = State::Quoted;
            break;
        }
        line += c == '\n';
    }
    return state == State::Quoted ? openedOn : 0;
}

std::optional<QList<Contact>> ReadContactsCsv(const QByteArray &bytes)
{
    const auto thunderbirdColumns = [](const QStringList &header) {
        return columnOf(header, {"Birth Year"}) >= 0 && columnOf(header, {"Birth Month"}) >= 0
            && columnOf(header, {"Birth Day"}) >= 0;
    };
    const auto birthdayColumn = [](const QStringList &header) { return columnOf(header, {"Birthday", "Geburtstag"}); };
    const QList<QStringList> rows = csvRows(
        withoutBom(bytes), [&](const QStringList &header) { return thunderbirdColumns(header) || birthdayColumn(header) >= 0; });
    if (rows.isEmpty())
        return std::nullopt;
    const QStringList &header = rows.first();
    const qsizetype birthYear = columnOf(header, {"Birth Year"});
    const qsizetype birthMonth = columnOf(header, {"Birth Month"});
    const qsizetype birthDay = columnOf(header, {"Birth Day"});
    const qsizetype birthday = birthdayColumn(header);
    const bool thunderbird = thunderbirdColumns(header);
    const qsizetype fullName = columnOf(header, {"Display Name", "Name", "Anzeigename"});
    const qsizetype given = columnOf(header, {"First Name", "Given Name", "Vorname"});
    const qsizetype middle = columnOf(header, {"Middle Name", "Additional Name", "Weitere Vornamen"});
    const qsizetype family = columnOf(header, {"Last Name", "Family Name", "Nachname"});

    QList<Contact> contacts;
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const QStringList &row = rows[r];
        Contact contact;
        contact.name = field(row, fullName);
        if (contact.name.isEmpty()) {
            QStringList parts{field(row, given), field(row, middle), field(row, family)};
            parts.removeAll(QString());
            contact.name = parts.join(u' ');
        }
        if (contact.name.isEmpty())
            continue; // an empty row, or a contact without a name
        const std::optional<Contact> date = thunderbird
            ? birthdayOf(field(row, birthYear).toInt(), field(row, birthMonth).toInt(), field(row, birthDay).toInt())
            : ParseBirthday(field(row, birthday));
        if (date) {
            contact.year = date->year;
            contact.month = date->month;
            contact.day = date->day;
        }
        contacts << contact;
    }
    return contacts;
}

} // namespace kerbelin
