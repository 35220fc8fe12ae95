#include "contactimport.h"

#include "addressbook.h"

#include "core/birthdaylist.h"
#include "core/errors.h"
#include "core/fileaccess.h"
#include "core/listdocument.h"
#include "core/listfile.h"
#include "core/writelock.h"

#include <QSet>

namespace kerbelin {

namespace {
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

// A person as the list compares them: the name as shown and the day dd.mm.
QString personKey(const QString &name, const QString &dayKey)
{
    return name.simplified() + u'|' + dayKey;
}

QString dayKeyOf(const Contact &contact)
{
    return QStringLiteral("%1.%2").arg(contact.day, 2, 10, QChar(u'0')).arg(contact.month, 2, 10, QChar(u'0'));
}

ListDocument documentToExtend(const WriteLock &lock)
{
    return ListDocumentOf(lock.path(), ReadRegularFile(lock.path(), EditorCapacity));
}

QSet<QString> peopleListed(const ListDocument &document, int todayYear)
{
    QSet<QString> listed;
    for (const ListDocumentLine &line : document.lines) {
        const ParsedLine parsed = ParseListLine(line.text, todayYear, todayYear);
        if (!parsed.error)
            listed.insert(personKey(parsed.entry.displayName, parsed.entry.dayKey));
    }
    return listed;
}

ImportReport addContacts(const ListDocument &document, const QList<Contact> &contacts, int todayYear)
{
    QSet<QString> listed = peopleListed(document, todayYear);
    ImportReport report{document.path, {}, 0, 0, {}, {}};
    for (const Contact &contact : contacts) {
        // A comma would end the name early in the list.
        const QString name = QString(contact.name).replace(u',', u' ').simplified();
        const QString dayKey = dayKeyOf(contact);
        if (!contact.hasBirthday()) {
            ++report.withoutBirthday;
        } else if (listed.contains(personKey(name, dayKey))) {
            ++report.alreadyListed;
        } else {
            listed.insert(personKey(name, dayKey));
            // A birthday without a year is written as day and month alone, "Name,dd.mm.".
            const QString year = contact.year == 0 ? QString() : QStringLiteral("%1").arg(contact.year, 4, 10, QChar(u'0'));
            report.added << QStringLiteral("%1,%2.%3").arg(name, dayKey, year);
            if (contact.year == 0)
                ++report.withoutYear;
        }
    }
    return report;
}

// Writes the added lines behind the list's text; false when another program wrote the list
// since it was read.
bool writeAdded(const ListDocument &document, ImportReport &report, bool createdByUs)
{
    QString text = document.text;
    if (!text.isEmpty() && !text.endsWith(u'\n'))
        text += u'\n';
    text += report.added.join(u'\n') + u'\n';
    if (document.encoding == TextEncoding::Windows1252)
        report.newEncodingCause = CharacterWindows1252Lacks(report.added.join(u'\n'));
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
        if (report.added.isEmpty() || writeAdded(document, report, lock.createdFile() && tries == 1))
            return report;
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
    if (!report.newEncodingCause.isEmpty())
        text += QStringLiteral("  Die Liste war in Windows-1252 geschrieben und ist jetzt UTF-8, "
                               "weil es „%1“ in Windows-1252 nicht gibt.\n")
                    .arg(report.newEncodingCause);
    return text;
}

} // namespace kerbelin
