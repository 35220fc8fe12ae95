// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace kerbelin {

// The words that open an anniversary's entry: "Hochzeitstag Ingrid und Peter Schulz,14.03.1978".
inline constexpr QStringView AnniversaryPrefix = u"Hochzeitstag ";

// True when the entry's name is an anniversary's ("Hochzeitstag NAME").
bool IsAnniversary(QStringView displayName);

// True when two names of entries on the same day probably mean one person: both anniversaries
// or both birthdays, and the words of one, ignoring case and titles ("Dr.", "Prof.", "Frau"),
// stand together in the other ("Ingrid Schulz" in "Mama Ingrid Schulz", not "Anna" in "Hanna").
bool ProbablySamePerson(QStringView name, QStringView otherName);

// The list's text and entries from beside it ("Name,dd.mm.yyyy", an address book's) as one list
// text in UTF-8: the list's lines as they are, up to its end-of-file mark, then each entry that
// neither the list nor an entry before it has on its day (ProbablySamePerson): the list's line
// wins. The list's lines keep their numbers.
QByteArray ListWithEntriesBeside(QByteArrayView listContent, const QStringList &entries, int todayYear);

} // namespace kerbelin
