// SPDX-License-Identifier: GPL-3.0-or-later
#include "contactsources.h"

#include "addressbooksmodule.h"

#include "core/index/filecontent.h"
#include "core/programmodule.h"
#include "core/samepeople.h"

#include <QDir>
#include <QFileSystemWatcher>

#include <vector>

namespace kerbelin {

namespace {
// Shows the birthdays of address books and card folders together with those of the list, through a
// module loaded at run time. ReadContactSources has the module call back once per entry and turns
// each into a list line; EvaluateListAndSources takes such lines and merges them with the list's
// text in memory before the evaluation. SourceWatch reads no entries itself: it only signals that
// a source has changed. The calls into the module go through moduleEntries, which loads it once
// and keeps these pointers for the rest of the run.
struct Entries {
    decltype(&kerbelin_read_address_books) read;
    decltype(&kerbelin_list_address_books) list;
    decltype(&kerbelin_watch_address_books) watch;
    decltype(&kerbelin_unwatch_address_books) unwatch;
};

// The module's entry points, loaded on first use; null when it is missing, `failure` then says why.
const Entries *moduleEntries(QString &failure)
{
    // Static because the lambda below runs on the first call only: after a failed load, later
    // calls still give the reason, and the load is not tried again.
    static QString failures;
    static const std::optional<Entries> entries = []() -> std::optional<Entries> {
        const auto loaded = LoadProgramModule(QStringLiteral("kerbelin-addressbooks.so"),
                                              {"kerbelin_read_address_books", "kerbelin_list_address_books",
                                               "kerbelin_watch_address_books", "kerbelin_unwatch_address_books"},
                                              failures);
        if (!loaded)
            return std::nullopt;
        // The indexes follow the order of the names passed above. The casts hide a mix-up from the
        // compiler, so names, indexes and the fields of Entries must change together.
        return Entries{reinterpret_cast<decltype(&kerbelin_read_address_books)>((*loaded)[0]),
                       reinterpret_cast<decltype(&kerbelin_list_address_books)>((*loaded)[1]),
                       reinterpret_cast<decltype(&kerbelin_watch_address_books)>((*loaded)[2]),
                       reinterpret_cast<decltype(&kerbelin_unwatch_address_books)>((*loaded)[3])};
    }();
    if (!entries)
        failure = QStringLiteral("Die Adressbücher können nicht gelesen werden, das Adressbuchmodul fehlt:%1").arg(failures);
    return entries ? &*entries : nullptr;
}

// NUL-terminated UTF-16 of each text, valid while `texts` is unchanged.
std::vector<const char16_t *> utf16Of(const QStringList &texts)
{
    std::vector<const char16_t *> pointers;
    for (const QString &text : texts)
        pointers.push_back(reinterpret_cast<const char16_t *>(text.utf16()));
    return pointers;
}

// `length` counts UTF-16 units, so no terminating NUL is needed. The QString holds its own copy
// and can outlive the callback's pointer.
QString textOf(const char16_t *text, size_t length)
{
    return QString(reinterpret_cast<const QChar *>(text), qsizetype(length));
}

// "Muster, Max" with 1990, 3, 14 and no anniversary becomes "Muster Max,14.03.1990". With year 0
// the line ends after the month's dot: "Muster Max,14.03.".
QString entryLine(const char16_t *name, size_t length, int year, int month, int day, int anniversary)
{
    // A comma would end the name early in the list.
    const QString shown = textOf(name, length).replace(u',', u' ').simplified();
    const QString prefix = anniversary ? AnniversaryPrefix.toString() : QString();
    const QString yearText = year > 0 ? QStringLiteral("%1").arg(year, 4, 10, QChar(u'0')) : QString();
    return QStringLiteral("%1%2,%3.%4.%5")
        .arg(prefix, shown)
        .arg(day, 2, 10, QChar(u'0'))
        .arg(month, 2, 10, QChar(u'0'))
        .arg(yearText);
}
} // namespace

SourceEntries ReadContactSources(const ContactSources &sources)
{
    SourceEntries found;
    if (sources.isEmpty())
        return found;
    QString failure;
    const Entries *module = moduleEntries(failure);
    if (!module) {
        found.failures << failure;
        return found;
    }
    const std::vector<const char16_t *> books = utf16Of(sources.books);
    const std::vector<const char16_t *> folders = utf16Of(sources.folders);
    // The lambdas capture nothing, so that they convert to plain function pointers; `found`
    // reaches them as the context. It is a local variable, so the callbacks may use its address
    // only until this function returns.
    module->read(
        books.data(), books.size(), folders.data(), folders.size(), SourceConnectSeconds,
        [](void *context, const char16_t *name, size_t length, int year, int month, int day, int anniversary) {
            static_cast<SourceEntries *>(context)->lines << entryLine(name, length, year, month, day, anniversary);
        },
        [](void *context, const char16_t *text, size_t length) {
            static_cast<SourceEntries *>(context)->failures << textOf(text, length);
        },
        &found);
    return found;
}

QStringList AddressBookNames(QString &failure)
{
    const Entries *module = moduleEntries(failure);
    if (!module)
        return {};
    struct Answer {
        QStringList names;
        QString failure;
    } answer;
    module->list(
        SourceConnectSeconds,
        [](void *context, const char16_t *text, size_t length) { static_cast<Answer *>(context)->names << textOf(text, length); },
        [](void *context, const char16_t *text, size_t length) {
            static_cast<Answer *>(context)->failure = textOf(text, length);
        },
        &answer);
    // Set on success too: an empty answer clears whatever text the caller's string held before.
    // Names that arrived before a failure are still returned.
    failure = answer.failure;
    return answer.names;
}

QString DescribeSourceFailures(const QStringList &failures)
{
    if (failures.isEmpty())
        return {};
    return QStringLiteral("Nicht alles aus den Adressbüchern wird gezeigt:\n") + failures.join(u'\n');
}

void EvaluateListAndSources(const QString &listPath, const QStringList &sourceLines, QDate today, LeapDayRule leapDays,
                            const QString &lastCallText, ListEvaluation &found)
{
    if (sourceLines.isEmpty()) {
        EvaluateList(listPath, today, leapDays, lastCallText, found);
        return;
    }
    // The merged text exists in memory only; the list file is read here and not written.
    const FileContent content = ReadWholeFile(listPath);
    const BirthdayList list(ListWithEntriesBeside(content.bytes(), sourceLines, today.year()), today.year());
    EvaluateList(list, today, leapDays, lastCallText, found);
}

SourceWatch::SourceWatch(const ContactSources &sources, QObject *parent) : QObject(parent)
{
    m_settle.setSingleShot(true);
    // Starting a running timer begins the wait anew: changes at 0, 300 and 600 ms give one
    // changed(), at about 1100 ms.
    m_settle.setInterval(500);
    connect(&m_settle, &QTimer::timeout, this, &SourceWatch::changed);
    // Folders come before the module is asked for, so they are watched even when it is missing.
    watchFolders(sources.folders);
    QString failure;
    const Entries *module = sources.books.isEmpty() ? nullptr : moduleEntries(failure);
    if (!module)
        return;
    const std::vector<const char16_t *> books = utf16Of(sources.books);
    // The module holds the address of m_settle until unwatch. Its callback only restarts that
    // timer, so changes of books and of files share one wait.
    m_books = module->watch(
        books.data(), books.size(), SourceConnectSeconds, [](void *context) { static_cast<QTimer *>(context)->start(); },
        &m_settle);
}

SourceWatch::~SourceWatch()
{
    QString failure;
    // Runs before the members are destroyed, so the timer still exists while the watch ends. A set
    // m_books means that the module was loaded, so the pointer is not null here.
    if (m_books)
        moduleEntries(failure)->unwatch(m_books);
}

void SourceWatch::watchFolders(const QStringList &folders)
{
    if (folders.isEmpty())
        return;
    m_folders = new QFileSystemWatcher(this);
    const auto watchFiles = [this](const QString &folder) {
        const QStringList cards = QDir(folder).entryList({QStringLiteral("*.vcf"), QStringLiteral("*.VCF")}, QDir::Files);
        for (const QString &card : cards)
            m_folders->addPath(QDir(folder).filePath(card));
    };
    for (const QString &folder : folders) {
        // Watching the folder reports files that come and go, but not new content in an existing
        // card; for that each card is watched by itself.
        m_folders->addPath(folder);
        watchFiles(folder);
    }
    // A file added to a folder is watched from then on; a card rewritten in place says so too.
    connect(m_folders, &QFileSystemWatcher::directoryChanged, this, [this, watchFiles](const QString &folder) {
        // Paths already watched are not added twice, so the whole folder can be listed again. This
        // also picks up a card replaced by a new file of the same name, as the watcher drops a
        // path once its file is removed or renamed.
        watchFiles(folder);
        m_settle.start();
    });
    connect(m_folders, &QFileSystemWatcher::fileChanged, this, [this] { m_settle.start(); });
}

} // namespace kerbelin
