#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace kerbelin {

// A person of an address book and their birthday, as far as the book knows it.
struct Contact {
    QString name;
    int year = 0; // 0: the book gives no year
    int month = 0; // 0: no birthday
    int day = 0;
    bool hasBirthday() const { return month != 0; }
    bool operator==(const Contact &) const = default;
};

// A birthday as an address book writes it: "1950-03-12", "19500312", "1950-03-12T00:00:00Z",
// "--0312" and "--03-12" (no year), Outlook's "3/12/1950" and "12.03.1950". Nothing for no date
// (Outlook's "0/0/00", an empty field, a day that does not exist).
std::optional<Contact> ParseBirthday(QStringView text);

// The people of a vCard file (versions 2.1, 3.0 and 4.0, one card or many): the name from FN, else
// N as given name then family name; the birthday from BDAY. Folded lines, quoted-printable values,
// CHARSET= and escaped characters are undone. Nothing when the bytes hold no card.
std::optional<QList<Contact>> ReadVCards(const QByteArray &bytes);

// The people of a CSV export of Thunderbird ("Birth Year", "Birth Month", "Birth Day"), Google
// Contacts or Outlook ("Birthday"; German Outlook "Geburtstag"), told apart by the header row.
// UTF-8 with or without byte order mark, else Windows-1252. Nothing for any other CSV.
std::optional<QList<Contact>> ReadContactsCsv(const QByteArray &bytes);

// The line (1-based) where a quoted field opens that never closes, which would swallow every
// later row; 0 when every quote closes.
int UnclosedCsvQuoteLine(const QByteArray &bytes);

} // namespace kerbelin
