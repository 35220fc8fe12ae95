// SPDX-License-Identifier: GPL-3.0-or-later
#include "addressbook.h"

#include "core/listfile.h"
#include "core/listtext.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

#include <csv.h>

#include <functional>
#include <tuple>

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

// The year, month and day a text writes in one of the forms of ParseBirthday, whether or not
// that day exists.
std::optional<BookDate> dateShapeOf(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    const QString date = trimmed.first(trimmed.indexOf(u'T') < 0 ? trimmed.size() : trimmed.indexOf(u'T')).toString();
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-?(\\d{2})-?(\\d{2})$"));
    static const QRegularExpression noYear(QStringLiteral("^--(\\d{2})-?(\\d{2})$"));
    static const QRegularExpression american(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    static const QRegularExpression german(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})$"));
    const auto number = [](const QRegularExpressionMatch &m, int i) { return m.captured(i).toInt(); };
    if (const auto m = iso.match(date); m.hasMatch())
        return BookDate{number(m, 1), number(m, 2), number(m, 3)};
    if (const auto m = noYear.match(date); m.hasMatch())
        return BookDate{0, number(m, 1), number(m, 2)};
    if (const auto m = american.match(date); m.hasMatch())
        return BookDate{number(m, 3), number(m, 1), number(m, 2)};
    if (const auto m = german.match(date); m.hasMatch())
        return BookDate{number(m, 3), number(m, 2), number(m, 1)};
    return std::nullopt;
}

// ---- vCard

// A content line. Its parts are views of `text`: the file's own bytes (not copied), or the line
// with its folding undone.
struct ContentLine {
    QByteArray text;
    QByteArrayView group; // "item1" of "item1.X-ABDATE"; empty without one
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
            const qsizetype dot = part.lastIndexOf('.');
            line.group = dot < 0 ? QByteArrayView() : part.first(dot).trimmed();
            line.name = part.sliced(dot + 1).trimmed();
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

// A date of a card: Apple and Nextcloud write one without a year in a placeholder year (1604),
// which they name: it is no year of birth.
std::optional<BookDate> cardDateOf(const ContentLine &line, const QString &text)
{
    const std::optional<Contact> date = ParseBirthday(text);
    if (!date)
        return std::nullopt;
    const bool placeholderYear = !line.omitYear.isEmpty() && QByteArray::number(date->year) == line.omitYear;
    return BookDate{placeholderYear ? 0 : date->year, date->month, date->day};
}

bool namesAnAnniversary(const QString &label)
{
    return label.contains(QLatin1String("anniversary"), Qt::CaseInsensitive)
        || label.contains(QLatin1String("hochzeitstag"), Qt::CaseInsensitive)
        || label.contains(QLatin1String("jahrestag"), Qt::CaseInsensitive);
}

// One card as its lines come: the names, the dates, and Apple's X-ABDATE lines, whose meaning
// an X-ABLabel of the same group gives, before or after them.
class CardReading {
public:
    void take(const ContentLine &line, TextEncoding encoding)
    {
        if (line.is("FN")) {
            m_fullName = components(valueText(line, encoding)).first();
        } else if (line.is("N")) {
            m_structuredName = nameFromN(valueText(line, encoding));
        } else if (line.is("BDAY")) {
            takeDate(line, valueText(line, encoding), QStringLiteral("Geburtstag"));
        } else if (line.is("ANNIVERSARY") || line.is("X-EVOLUTION-ANNIVERSARY") || line.is("X-ANNIVERSARY")) {
            takeDate(line, valueText(line, encoding), QStringLiteral("Hochzeitstag"));
        } else if (line.is("X-ABDATE") && !line.group.isEmpty()) {
            m_labelledDates.insert(line.group.toByteArray().toLower(), {line, valueText(line, encoding)});
        } else if (line.is("X-ABLABEL") && !line.group.isEmpty() && namesAnAnniversary(valueText(line, encoding))) {
            m_anniversaryGroups << line.group.toByteArray().toLower();
        }
    }

    // The card's person; nothing for a card without a name.
    std::optional<Contact> finished()
    {
        for (const QByteArray &group : std::as_const(m_anniversaryGroups)) {
            if (const auto date = m_labelledDates.constFind(group); date != m_labelledDates.cend())
                takeDate(date->first, date->second, QStringLiteral("Hochzeitstag"));
        }
        m_contact.name = m_fullName.isEmpty() ? m_structuredName : m_fullName;
        if (m_contact.name.isEmpty())
            return std::nullopt;
        return m_contact;
    }

private:
    // The first readable date of each kind; one that is no day is named.
    void takeDate(const ContentLine &line, const QString &text, const QString &what)
    {
        const bool birthday = what == QLatin1String("Geburtstag");
        if (birthday ? m_contact.hasBirthday() : m_contact.anniversary.isSet())
            return;
        const std::optional<BookDate> date = cardDateOf(line, text);
        if (!date) {
            if (const QString why = WhyNoDate(what, text); !why.isEmpty())
                m_contact.unreadableDates << why;
        } else if (birthday) {
            std::tie(m_contact.year, m_contact.month, m_contact.day) = std::tuple(date->year, date->month, date->day);
        } else {
            m_contact.anniversary = *date;
        }
    }

    QString m_fullName, m_structuredName;
    Contact m_contact;
    QHash<QByteArray, std::pair<ContentLine, QString>> m_labelledDates;
    QList<QByteArray> m_anniversaryGroups;
};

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

// The columns of a known export, found by its header row.
class CsvColumns {
public:
    explicit CsvColumns(const QStringList &header)
        : m_birthYear(columnOf(header, {"Birth Year"})), m_birthMonth(columnOf(header, {"Birth Month"})),
          m_birthDay(columnOf(header, {"Birth Day"})), m_birthday(columnOf(header, {"Birthday", "Geburtstag"})),
          m_fullName(columnOf(header, {"Display Name", "Name", "Anzeigename"})),
          m_given(columnOf(header, {"First Name", "Given Name", "Vorname"})),
          m_middle(columnOf(header, {"Middle Name", "Additional Name", "Weitere Vornamen"})),
          m_family(columnOf(header, {"Last Name", "Family Name", "Nachname"}))
    {
        // Google numbers its events: "Event 1 - Type" (newer exports: "- Label"), "Event 1 - Value".
        for (int n = 1;; ++n) {
            const QByteArray prefix = "Event " + QByteArray::number(n) + " - ";
            const qsizetype type = columnOf(header, {(prefix + "Type").constData(), (prefix + "Label").constData()});
            const qsizetype value = columnOf(header, {(prefix + "Value").constData()});
            if (type < 0 || value < 0)
                break;
            m_events.append({type, value});
        }
    }

    bool thunderbird() const { return m_birthYear >= 0 && m_birthMonth >= 0 && m_birthDay >= 0; }
    bool known() const { return thunderbird() || m_birthday >= 0; }

    QString nameIn(const QStringList &row) const
    {
        if (const QString name = field(row, m_fullName); !name.isEmpty())
            return name;
        QStringList parts{field(row, m_given), field(row, m_middle), field(row, m_family)};
        parts.removeAll(QString());
        return parts.join(u' ');
    }

    void readBirthday(const QStringList &row, Contact &contact) const
    {
        const QString given = thunderbird()
            ? QStringList{field(row, m_birthDay), field(row, m_birthMonth), field(row, m_birthYear)}.join(u'.')
            : field(row, m_birthday);
        const std::optional<Contact> date = thunderbird()
            ? birthdayOf(field(row, m_birthYear).toInt(), field(row, m_birthMonth).toInt(), field(row, m_birthDay).toInt())
            : ParseBirthday(given);
        if (date) {
            std::tie(contact.year, contact.month, contact.day) = std::tuple(date->year, date->month, date->day);
        } else if (given != QLatin1String("..")) {
            if (const QString why = WhyNoDate(QStringLiteral("Geburtstag"), given); !why.isEmpty())
                contact.unreadableDates << why;
        }
    }

    void readAnniversary(const QStringList &row, Contact &contact) const
    {
        for (const auto &[type, value] : m_events) {
            if (!namesAnAnniversary(field(row, type)) || contact.anniversary.isSet())
                continue;
            if (const std::optional<Contact> date = ParseBirthday(field(row, value)))
                contact.anniversary = BookDate{date->year, date->month, date->day};
            else if (const QString why = WhyNoDate(QStringLiteral("Hochzeitstag"), field(row, value)); !why.isEmpty())
                contact.unreadableDates << why;
        }
    }

private:
    qsizetype m_birthYear, m_birthMonth, m_birthDay, m_birthday, m_fullName, m_given, m_middle, m_family;
    QList<std::pair<qsizetype, qsizetype>> m_events; // type and value
};
} // namespace

std::optional<Contact> ParseBirthday(QStringView text)
{
    const std::optional<BookDate> date = dateShapeOf(text);
    return date ? birthdayOf(date->year, date->month, date->day) : std::nullopt;
}

QString WhyNoDate(const QString &what, QStringView text)
{
    static const QRegularExpression outlookNone(QStringLiteral("^0+/0+/0+$"));
    const QString given = text.trimmed().toString();
    if (given.isEmpty() || outlookNone.match(given).hasMatch())
        return {};
    return dateShapeOf(given) ? QStringLiteral("%1 „%2“ ist kein Tag des Kalenders").arg(what, given)
                              : QStringLiteral("%1 „%2“ ist kein Datum").arg(what, given);
}

std::optional<QList<Contact>> ReadVCards(const QByteArray &bytes)
{
    const QByteArrayView content = withoutBom(bytes);
    const TextEncoding encoding = EncodingOf(content);
    QList<Contact> contacts;
    bool inCard = false, sawCard = false;
    CardReading card;
    const auto isVCard = [](const ContentLine &line) { return line.value.trimmed().compare("VCARD", Qt::CaseInsensitive) == 0; };
    for (const ContentLine &line : contentLines(content)) {
        if (line.is("BEGIN") && isVCard(line)) {
            inCard = sawCard = true;
            card = CardReading();
        } else if (line.is("END") && inCard && isVCard(line)) {
            inCard = false;
            if (const std::optional<Contact> contact = card.finished())
                contacts << *contact;
        } else if (inCard) {
            card.take(line, encoding);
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
    const QList<QStringList> rows =
        csvRows(withoutBom(bytes), [](const QStringList &header) { return CsvColumns(header).known(); });
    if (rows.isEmpty())
        return std::nullopt;
    const CsvColumns columns(rows.first());
    QList<Contact> contacts;
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const QStringList &row = rows[r];
        Contact contact;
        contact.name = columns.nameIn(row);
        if (contact.name.isEmpty())
            continue; // an empty row, or a contact without a name
        columns.readBirthday(row, contact);
        columns.readAnniversary(row, contact);
        contacts << contact;
    }
    return contacts;
}

} // namespace kerbelin
