// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings.h"

#include "core/scans.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>

class QFileSystemWatcher;

namespace kerbelin {

// What the address books beside the list hold: their entries as list lines ("Name,dd.mm.yyyy",
// "Hochzeitstag Name,dd.mm." without a year), and a text for each source that failed and each
// card passed over.
struct SourceEntries {
    QStringList lines;
    QStringList failures;
};

// How long a start waits for one address book before it goes on without it.
inline constexpr unsigned SourceConnectSeconds = 3;

// Reads the sources through the address-book module (kerbelin-addressbooks.so, libebook), which
// is loaded only here, the first time there is a source to read: a start without one never loads
// it. A missing module is a failure that says so.
SourceEntries ReadContactSources(const ContactSources &sources);

// The display names of Evolution Data Server's address books, for the settings dialog to offer;
// a failure (no Evolution Data Server, no module) in `failure`.
QStringList AddressBookNames(QString &failure);

// The one message of a start that names every source that failed ("Nicht gelesen: …"); empty
// when all were read.
QString DescribeSourceFailures(const QStringList &failures);

// The evaluation of the list at `listPath` with the entries beside it (ListWithEntriesBeside:
// a person the list has shows once, as the list has them), sorted into the same areas: what the
// start, an editor's save, a change of a source and a reminder run. Without entries the list's
// own evaluation, unchanged. Throws as EvaluateList does.
void EvaluateListAndSources(const QString &listPath, const QStringList &sourceLines, QDate today, LeapDayRule leapDays,
                            const QString &lastCallText, ListEvaluation &found);

// Watches the sources while the window is open: a .vcf file added, changed or removed in a
// folder, a contact of a book added, changed or removed. Says so by changed(), once for a burst
// of changes, within half a second of the last.
class SourceWatch : public QObject {
    Q_OBJECT
public:
    explicit SourceWatch(const ContactSources &sources, QObject *parent = nullptr);
    ~SourceWatch() override;

signals:
    void changed();

private:
    void watchFolders(const QStringList &folders);
    QFileSystemWatcher *m_folders = nullptr;
    QTimer m_settle;
    void *m_books = nullptr; // the module's watch
};

} // namespace kerbelin
