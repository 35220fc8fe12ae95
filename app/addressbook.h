// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kerbelin {

// A day of a year, as an address book gives it; year 0: no year given, month 0: no day.
struct BookDate {
    int year = 0;
    int month = 0;
    int day = 0;
    bool isSet() const { return month != 0; }
    bool operator==(const BookDate &) const = default;
};

// A person of an address book and their birthday, as far as the book knows it, and their
// wedding anniversary.
struct Contact {
    QString name;
    int year = 0; // 0: the book gives no year
    int month = 0; // 0: no birthday
    int day = 0;
    BookDate anniversary{};
    // Why a date the card gives was not taken ("Geburtstag „1990-02-29“ ist kein Tag des
    // Kalenders"), one text a date; empty when every date was read.
    QStringList unreadableDates{};
    bool hasBirthday() const { return month != 0; }
    bool operator==(const Contact &) const = default;
};

// A birthday as an address book writes it: "1950-03-12", "19500312", "1950-03-12T00:00:00Z",
// "--0312" and "--03-12" (no year), Outlook's "3/12/1950" and "12.03.1950". Nothing for no date
// (Outlook's "0/0/00", an empty field, a day that does not exist).
std::optional<Contact> ParseBirthday(QStringView text);

// Why `text`, a date that ParseBirthday does not read, is taken as none, for the report of an
// import: "Geburtstag „1990-02-29“ ist kein Tag des Kalenders" (`what` "Geburtstag"), "… ist
// kein Datum"; empty for a field that says there is no date (empty, Outlook's "0/0/00").
QString WhyNoDate(const QString &what, QStringView text);

// The people of a vCard file (versions 2.1, 3.0 and 4.0, one card or many): the name from FN, else
// N as given name then family name; the birthday from BDAY; the anniversary from ANNIVERSARY,
// X-EVOLUTION-ANNIVERSARY, X-ANNIVERSARY or an X-ABDATE whose X-ABLabel of the same group
// names an anniversary. Folded lines, quoted-printable values,
// CHARSET= and escaped characters are undone. Nothing when the bytes hold no card.
std::optional<QList<Contact>> ReadVCards(const QByteArray &bytes);

// The people of a CSV export of Thunderbird ("Birth Year", "Birth Month", "Birth Day"), Google
// Contacts or Outlook ("Birthday"; German Outlook "Geburtstag"), told apart by the header row;
// Google's events ("Event 1 - Type" or "- Label", "Event 1 - Value") of type Anniversary.
// UTF-8 with or without byte order mark, else Windows-1252. Nothing for any other CSV.
std::optional<QList<Contact>> ReadContactsCsv(const QByteArray &bytes);

// The line (1-based) where a quoted field opens that never closes, which would swallow every
// later row; 0 when every quote closes.
int UnclosedCsvQuoteLine(const QByteArray &bytes);

} // namespace kerbelin
