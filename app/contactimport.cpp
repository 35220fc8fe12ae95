// SPDX-License-Identifier: GPL-3.0-or-later
#include "contactimport.h"

#include "addressbook.h"

#include "core/birthdaylist.h"
#include "core/errors.h"
#include "core/fileaccess.h"
#include "core/listdocument.h"
#include "core/listfile.h"
#include "core/samepeople.h"
#include "core/writelock.h"

#include <QHash>

namespace kerbelin {

namespace {
// Tries vCard first, then CSV; a reader that returns nothing leaves the bytes to the next step.
QList<Contact> readContacts(const QString &path)
{
    QByteArray bytes;
    try {
        bytes = ReadRegularFile(path);
    } catch (const FileError &) {
        throw KerbelinError(QStringLiteral("Datei %1 kann nicht gelesen werden").arg(FullPath(path)));
    }
    if (auto cards = ReadVCards(bytes))
        return *cards;
    // 0 means no open quote. The check stands before the CSV reader, so such a file is refused
    // with its line number and none of its rows are taken.
    if (const int line = UnclosedCsvQuoteLine(bytes))
        throw KerbelinError(QStringLiteral("%1: Das Anführungszeichen in Zeile %2 wird nie geschlossen; "
                                           "nichts wurde importiert")
                                .arg(FullPath(path))
                                .arg(line));
    if (auto rows = ReadContactsCsv(bytes))
        return *rows;
    throw KerbelinError(QStringLiteral("%1 ist weder eine vCard-Datei noch ein bekannter CSV-Export "
                                       "(Thunderbird, Google Contacts, Outlook)")
                            .arg(FullPath(path)));
}

QString dayKeyOf(const BookDate &date)
{
    return QStringLiteral("%1.%2").arg(date.day, 2, 10, QChar(u'0')).arg(date.month, 2, 10, QChar(u'0'));
}

ListDocument documentToExtend(const WriteLock &lock)
{
    return ListDocumentOf(lock.path(), ReadRegularFile(lock.path(), EditorCapacity));
}

// The entries the list has, and those added so far, by day: the names on each.
class ListedPeople {
public:
    ListedPeople(const ListDocument &document, int todayYear)
    {
        for (const ListDocumentLine &line : document.lines) {
            const ParsedLine parsed = ParseListLine(line.text, todayYear, todayYear);
            if (!parsed.error)
                add(parsed.entry.displayName, parsed.entry.dayKey);
        }
    }

    void add(const QString &name, const QString &dayKey) { m_namesByDay[dayKey] << name.simplified(); }
    bool has(const QString &name, const QString &dayKey) const { return m_namesByDay.value(dayKey).contains(name); }

    // The name under which the day has the person probably; empty when none.
    QString probableNameOf(const QString &name, const QString &dayKey) const
    {
        for (const QString &listed : m_namesByDay.value(dayKey)) {
            if (ProbablySamePerson(name, listed))
                return listed;
        }
        return {};
    }

private:
    QHash<QString, QStringList> m_namesByDay;
};

// One entry of a contact, "Name,dd.mm.yyyy", added unless the list has the person.
void addEntry(ListedPeople &listed, const QString &name, const BookDate &date, ImportReport &report)
{
    const QString dayKey = dayKeyOf(date);
    if (listed.has(name, dayKey)) {
        ++report.alreadyListed;
        return;
    }
    if (const QString listedAs = listed.probableNameOf(name, dayKey); !listedAs.isEmpty()) {
        // The same contact in two files is named once.
        const QString note = QStringLiteral("%1 (%2.) ist schon als „%3“ eingetragen").arg(name, dayKey, listedAs);
        if (!report.probablyListed.contains(note))
            report.probablyListed << note;
        return;
    }
    listed.add(name, dayKey);
    // A date without a year is written as day and month alone, "Name,dd.mm.".
    const QString year = date.year == 0 ? QString() : QStringLiteral("%1").arg(date.year, 4, 10, QChar(u'0'));
    report.added << QStringLiteral("%1,%2.%3").arg(name, dayKey, year);
    if (IsAnniversary(name))
        ++report.anniversaries;
    else if (date.year == 0)
        ++report.withoutYear;
}

ImportReport addContacts(const ListDocument &document, const QList<Contact> &contacts, int todayYear)
{
    ListedPeople listed(document, todayYear);
    ImportReport report{document.path, {}, 0, 0, 0, 0, {}, {}, {}};
    for (const Contact &contact : contacts) {
        // A comma would end the name early in the list.
        const QString name = QString(contact.name).replace(u',', u' ').simplified();
        for (const QString &why : contact.unreadableDates)
            report.unreadableDates << name + QStringLiteral(": ") + why;
        if (contact.hasBirthday())
            addEntry(listed, name, BookDate{contact.year, contact.month, contact.day}, report);
        else
            ++report.withoutBirthday;
        if (contact.anniversary.isSet())
            addEntry(listed, AnniversaryPrefix.toString() + name, contact.anniversary, report);
    }
    return report;
}

// Writes the added lines behind the list's text; false when another program wrote the list
// since it was read.
bool writeAdded(const ListDocument &document, ImportReport &report, bool createdByUs)
{
    QString text = document.text;
    // Without a final line end the first added line would join the last entry.
    if (!text.isEmpty() && !text.endsWith(u'\n'))
        text += u'\n';
    text += report.added.join(u'\n') + u'\n';
    if (document.encoding == TextEncoding::Windows1252)
        report.newEncodingCause = CharacterWindows1252Lacks(report.added.join(u'\n'));
    // This branch writes without comparing and returns true unless the write throws, so the caller
    // does not retry.
    if (createdByUs) {
        WriteListDocument(document, text);
        return true;
    }
    return WriteListDocumentIfUnchanged(document, text);
}
} // namespace

ImportReport ImportContacts(const QString &listFolder, const QStringList &files, int todayYear)
{
    QList<Contact> contacts;
    for (const QString &file : files)
        contacts += readContacts(file);

    // The list is read and written under its write lock: a second import, or an editor saving,
    // waits for this one and then finds its lines. A program that takes no lock (a text editor
    // saving) may still write between the read and the write: then the import starts over.
    const WriteLock lock(FindListFile(listFolder));
    for (int tries = 1;; ++tries) {
        const ListDocument document = documentToExtend(lock);
        ImportReport report = addContacts(document, contacts, todayYear);
        // With nothing to add, the import ends before any write.
        if (report.added.isEmpty() || writeAdded(document, report, lock.createdFile() && tries == 1))
            return report;
        // The fifth refused write gives up, so a program that keeps saving cannot hold the import
        // in this loop.
        if (tries == 5)
            throw FileInUseError(lock.path());
    }
}

QString DescribeImport(const ImportReport &report)
{
    QString text = QStringLiteral("Import in %1:\n").arg(report.listPath)
        + QStringLiteral("  %1 hinzugefügt\n").arg(report.added.size())
        + QStringLiteral("  %1 schon in der Liste\n").arg(report.alreadyListed)
        + QStringLiteral("  %1 ohne Geburtstag\n").arg(report.withoutBirthday);
    if (report.withoutYear > 0)
        text += QStringLiteral("  davon %1 ohne Geburtsjahr, als „Name,TT.MM.“ (ohne Alter)\n").arg(report.withoutYear);
    if (report.anniversaries > 0)
        text += (report.anniversaries == 1 ? QStringLiteral("  davon 1 Hochzeitstag")
                                           : QStringLiteral("  davon %1 Hochzeitstage").arg(report.anniversaries))
            + QStringLiteral(", als „Hochzeitstag Name,TT.MM.JJJJ“\n");
    for (const QString &person : report.probablyListed)
        text += QStringLiteral("  ") + person + u'\n';
    for (const QString &date : report.unreadableDates)
        text += QStringLiteral("  ") + date + QStringLiteral(", nicht übernommen\n");
    if (!report.newEncodingCause.isEmpty())
        text += QStringLiteral("  Die Liste war in Windows-1252 geschrieben und ist jetzt UTF-8, "
                               "weil es „%1“ in Windows-1252 nicht gibt.\n")
                    .arg(report.newEncodingCause);
    return text;
}

} // namespace kerbelin
