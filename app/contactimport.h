// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace kerbelin {

// What an import did.
struct ImportReport {
    QString listPath;
    QStringList added; // the list lines added
    int alreadyListed = 0; // same name and day as a line of the list (or of an earlier file)
    int withoutBirthday = 0;
    int withoutYear = 0; // of those added, the birthdays without a year ("Name,dd.mm.")
    int anniversaries = 0; // of those added, the anniversaries ("Hochzeitstag Name,dd.mm.yyyy")
    // The people left out as probably listed under another name: "Ingrid Schulz (14.03.) ist
    // schon als „Mama Ingrid Schulz“ eingetragen".
    QStringList probablyListed;
    // The dates of cards that were not taken, each with the card's name and why:
    // "Max Muster: Geburtstag „1990-02-29“ ist kein Tag des Kalenders".
    QStringList unreadableDates;
    QString newEncodingCause; // the character for which a Windows-1252 list became UTF-8
};

// Adds the birthdays of address-book exports (vCard or a known CSV, see addressbook.h) to the
// list file of `listFolder`, found as the program finds it, or created there as UTF-8 with LF:
// one line "Name,dd.mm.yyyy" per person with a birthday, "Name,dd.mm." without a year (a comma in
// the name as a blank), and "Hochzeitstag Name,dd.mm.yyyy" per anniversary. A person on a day
// where the list (or an earlier contact) has them under the same name is counted, under a name
// of which one stands in the other (ProbablySamePerson) named; neither is added again.
// appended through the editor's writer, so that the list keeps its encoding, byte order mark and
// line ends. The list is read and written under its write lock (WriteLock), so that imports
// at the same time add all their people, and written only while it is still what was read. Every file is read before anything is
// written; throws KerbelinError naming the file when one cannot be read, is no regular file, is no address-book export or is a
// CSV whose quote never closes, and writes nothing then.
ImportReport ImportContacts(const QString &listFolder, const QStringList &files, int todayYear);

// The report in German, one fact a line.
QString DescribeImport(const ImportReport &report);

} // namespace kerbelin
