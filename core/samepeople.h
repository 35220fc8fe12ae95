#pragma once

#include <QString>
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

} // namespace kerbelin
