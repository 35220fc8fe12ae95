// SPDX-License-Identifier: GPL-3.0-or-later
// The address-book module: Evolution Data Server's books (libebook) and folders of .vcf files,
// read beside the list, never written. Loaded by name only when the settings name a source
// (contactsources.cpp), so that a start without one never loads libebook.
//
// GLib's headers come before Qt's: Qt's "signals" keyword is a macro that GLib's names meet.
#include <libebook/libebook.h>

#include "addressbook.h"
#include "addressbooksmodule.h"

#include "core/errors.h"
#include "core/fileaccess.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace kerbelin {
namespace {

// A card is a few kilobytes, with a photo a few megabytes: a larger file is no card.
constexpr qint64 LargestCardFile = qint64(64) << 20;

struct Receiver {
    KerbelinAddressBookEntry entry;
    KerbelinAddressBookText failure;
    void *context;

    void fail(const QString &text) const
    {
        failure(context, reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size()));
    }
    // A date of a person, when it is a day of the calendar; else named.
    void add(const QString &name, int year, int month, int day, bool anniversary) const
    {
        if (name.isEmpty() || month == 0)
            return;
        if (!QDate(year > 0 ? year : 2000, month, day).isValid()) {
            fail(QStringLiteral("%1: %2 %3.%4.%5 ist kein Tag des Kalenders")
                     .arg(name, anniversary ? QStringLiteral("Hochzeitstag") : QStringLiteral("Geburtstag"))
                     .arg(day, 2, 10, QChar(u'0'))
                     .arg(month, 2, 10, QChar(u'0'))
                     .arg(year > 0 ? QString::number(year) : QString()));
            return;
        }
        entry(context, reinterpret_cast<const char16_t *>(name.utf16()), size_t(name.size()), year, month, day,
              anniversary ? 1 : 0);
    }
};

QStringList textsOf(const char16_t *const *texts, size_t count)
{
    QStringList list;
    for (size_t i = 0; i < count; ++i)
        list << QString::fromUtf16(texts[i]);
    return list;
}

// ---- vCard folders

// A link to a file of another user is not followed: that user could turn it to anything.
bool isForeignLink(const QString &path)
{
    struct stat link {
    }, target{};
    const QByteArray name = QFile::encodeName(path);
    return ::lstat(name.constData(), &link) == 0 && S_ISLNK(link.st_mode)
        && (::stat(name.constData(), &target) != 0 || target.st_uid != ::getuid());
}

void readCardFile(const QString &path, const Receiver &to)
{
    if (isForeignLink(path)) {
        to.fail(QStringLiteral("%1 übergangen: ein Verweis auf die Datei eines anderen Benutzers").arg(path));
        return;
    }
    QByteArray bytes;
    try {
        bytes = ReadRegularFile(path, LargestCardFile);
    } catch (const KerbelinError &error) {
        to.fail(QStringLiteral("%1 übergangen: %2").arg(path, error.message()));
        return;
    }
    const std::optional<QList<Contact>> cards = ReadVCards(bytes);
    if (!cards) {
        to.fail(QStringLiteral("%1 übergangen: keine vCard").arg(path));
        return;
    }
    for (const Contact &contact : *cards) {
        for (const QString &why : contact.unreadableDates)
            to.fail(QStringLiteral("%1: %2 (%3)").arg(contact.name, why, path));
        to.add(contact.name, contact.year, contact.month, contact.day, false);
        to.add(contact.name, contact.anniversary.year, contact.anniversary.month, contact.anniversary.day, true);
    }
}

void readCardFolder(const QString &folder, const Receiver &to)
{
    if (!QFileInfo(folder).isDir()) {
        to.fail(QStringLiteral("Der vCard-Ordner %1 fehlt oder ist kein Ordner").arg(folder));
        return;
    }
    // Files and what else is there by name (a pipe named .vcf is passed over, not opened).
    QDirIterator files(folder, {QStringLiteral("*.vcf"), QStringLiteral("*.VCF")},
                       QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    while (files.hasNext())
        readCardFile(files.next(), to);
}

// ---- Evolution Data Server

// Cancels `cancellable` when `seconds` have passed, unless ended before.
class Deadline {
public:
    Deadline(GCancellable *cancellable, unsigned seconds)
        : m_thread([this, cancellable, seconds] {
              std::unique_lock lock(m_mutex);
              if (!m_ended.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_done; }))
                  g_cancellable_cancel(cancellable);
          })
    {
    }
    ~Deadline()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_ended.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
    std::thread m_thread;
};

template <typename T> using GObjectRef = std::unique_ptr<T, decltype(&g_object_unref)>;

QString messageOf(GError *error)
{
    const QString text = error ? QString::fromUtf8(error->message) : QStringLiteral("unbekannter Fehler");
    g_clear_error(&error);
    return text;
}

// The enabled address books by display name; throws KerbelinError when the registry does not
// answer in time.
struct Registry {
    GObjectRef<ESourceRegistry> registry{nullptr, &g_object_unref};
    GList *books = nullptr;

    Registry(GCancellable *cancellable)
    {
        GError *error = nullptr;
        registry.reset(e_source_registry_new_sync(cancellable, &error));
        if (!registry)
            throw KerbelinError(QStringLiteral("Evolution Data Server antwortet nicht: %1").arg(messageOf(error)));
        books = e_source_registry_list_enabled(registry.get(), E_SOURCE_EXTENSION_ADDRESS_BOOK);
    }
    ~Registry() { g_list_free_full(books, g_object_unref); }

    ESource *find(const QString &displayName) const
    {
        for (GList *item = books; item; item = item->next) {
            if (QString::fromUtf8(e_source_get_display_name(E_SOURCE(item->data))) == displayName)
                return E_SOURCE(item->data);
        }
        return nullptr;
    }
};

GObjectRef<EBookClient> connectBook(const Registry &registry, const QString &book, GCancellable *cancellable)
{
    ESource *source = registry.find(book);
    if (!source)
        throw KerbelinError(QStringLiteral("Das Adressbuch „%1“ gibt es nicht (mehr)").arg(book));
    GError *error = nullptr;
    // e_book_client_connect_sync waits for the book to report itself connected, which a local
    // book never does where the network monitor sees no network (it waits the whole time given;
    // 0 waits for ever). Opening the book does not wait: its contacts, a remote book's as cached,
    // are what it has. The deadline (`cancellable`) bounds the opening.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    GObjectRef<EBookClient> client(e_book_client_new(source, &error), &g_object_unref);
    if (client && !e_client_open_sync(E_CLIENT(client.get()), TRUE, cancellable, &error))
        client.reset();
#pragma GCC diagnostic pop
    if (!client)
        throw KerbelinError(QStringLiteral("Das Adressbuch „%1“ antwortet nicht: %2").arg(book, messageOf(error)));
    return client;
}

// A date of a contact as the card writes it: EDS reads no date without a year ("--1221", which
// GNOME Contacts writes), the program's own reading does.
std::optional<BookDate> contactDate(EContact *contact, std::initializer_list<const char *> attributes)
{
    for (const char *name : attributes) {
        EVCardAttribute *attribute = e_vcard_get_attribute(E_VCARD(contact), name);
        if (!attribute)
            continue;
        char *value = e_vcard_attribute_get_value(attribute);
        const std::optional<Contact> date = ParseBirthday(QString::fromUtf8(value));
        g_free(value);
        if (date)
            return BookDate{date->year, date->month, date->day};
    }
    return std::nullopt;
}

void readContact(EContact *contact, const Receiver &to)
{
    const char *fullName = static_cast<const char *>(e_contact_get_const(contact, E_CONTACT_FULL_NAME));
    const QString name = QString::fromUtf8(fullName).simplified();
    if (const auto birthday = contactDate(contact, {EVC_BDAY}))
        to.add(name, birthday->year, birthday->month, birthday->day, false);
    if (const auto anniversary = contactDate(contact, {"ANNIVERSARY", EVC_X_ANNIVERSARY}))
        to.add(name, anniversary->year, anniversary->month, anniversary->day, true);
}

constexpr const char *WithADate = "(or (exists \"birth_date\") (exists \"anniversary\"))";

void readBook(const Registry &registry, const QString &book, unsigned seconds, const Receiver &to)
{
    GObjectRef<GCancellable> cancellable(g_cancellable_new(), &g_object_unref);
    const Deadline deadline(cancellable.get(), seconds);
    const GObjectRef<EBookClient> client = connectBook(registry, book, cancellable.get());
    GSList *contacts = nullptr;
    GError *error = nullptr;
    if (!e_book_client_get_contacts_sync(client.get(), WithADate, &contacts, cancellable.get(), &error))
        throw KerbelinError(QStringLiteral("Das Adressbuch „%1“ kann nicht gelesen werden: %2").arg(book, messageOf(error)));
    for (GSList *item = contacts; item; item = item->next)
        readContact(E_CONTACT(item->data), to);
    g_slist_free_full(contacts, g_object_unref);
}

void readBooks(const QStringList &books, unsigned seconds, const Receiver &to)
{
    if (books.isEmpty())
        return;
    std::unique_ptr<Registry> registry;
    try {
        GObjectRef<GCancellable> cancellable(g_cancellable_new(), &g_object_unref);
        const Deadline deadline(cancellable.get(), seconds);
        registry = std::make_unique<Registry>(cancellable.get());
    } catch (const KerbelinError &error) {
        to.fail(QStringLiteral("Die Adressbücher %1 fehlen: %2").arg(books.join(QStringLiteral(", ")), error.message()));
        return;
    }
    for (const QString &book : books) {
        try {
            readBook(*registry, book, seconds, to);
        } catch (const KerbelinError &error) {
            to.fail(error.message());
        }
    }
}

// ---- watching

struct Watch {
    KerbelinAddressBooksChanged changed;
    void *context;
    std::unique_ptr<Registry> registry;
    std::vector<GObjectRef<EBookClient>> clients;
    std::vector<GObjectRef<EBookClientView>> views;
};

void onObjects(EBookClientView *, GSList *, gpointer data)
{
    auto *watch = static_cast<Watch *>(data);
    watch->changed(watch->context);
}

void watchBook(Watch &watch, const QString &book, unsigned seconds)
{
    GObjectRef<GCancellable> cancellable(g_cancellable_new(), &g_object_unref);
    const Deadline deadline(cancellable.get(), seconds);
    GObjectRef<EBookClient> client = connectBook(*watch.registry, book, cancellable.get());
    EBookClientView *view = nullptr;
    GError *error = nullptr;
    if (!e_book_client_get_view_sync(client.get(), WithADate, &view, cancellable.get(), &error))
        throw KerbelinError(messageOf(error));
    for (const char *signal : {"objects-added", "objects-modified", "objects-removed"})
        g_signal_connect(view, signal, G_CALLBACK(onObjects), &watch);
    e_book_client_view_start(view, &error);
    if (error)
        g_clear_error(&error);
    watch.views.emplace_back(view, &g_object_unref);
    watch.clients.push_back(std::move(client));
}

} // namespace
} // namespace kerbelin

extern "C" {

void kerbelin_read_address_books(const char16_t *const *books, size_t bookCount, const char16_t *const *folders,
                                 size_t folderCount, unsigned timeoutSeconds, KerbelinAddressBookEntry entry,
                                 KerbelinAddressBookText failure, void *context)
{
    using namespace kerbelin;
    const Receiver to{entry, failure, context};
    readBooks(textsOf(books, bookCount), timeoutSeconds, to);
    for (const QString &folder : textsOf(folders, folderCount))
        readCardFolder(folder, to);
}

void kerbelin_list_address_books(unsigned timeoutSeconds, KerbelinAddressBookText name, KerbelinAddressBookText failure,
                                 void *context)
{
    using namespace kerbelin;
    try {
        GObjectRef<GCancellable> cancellable(g_cancellable_new(), &g_object_unref);
        const Deadline deadline(cancellable.get(), timeoutSeconds);
        const Registry registry(cancellable.get());
        for (GList *item = registry.books; item; item = item->next) {
            const QString displayName = QString::fromUtf8(e_source_get_display_name(E_SOURCE(item->data)));
            name(context, reinterpret_cast<const char16_t *>(displayName.utf16()), size_t(displayName.size()));
        }
    } catch (const KerbelinError &error) {
        const QString text = error.message();
        failure(context, reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size()));
    }
}

void *kerbelin_watch_address_books(const char16_t *const *books, size_t bookCount, unsigned timeoutSeconds,
                                   KerbelinAddressBooksChanged changed, void *context)
{
    using namespace kerbelin;
    auto watch = std::make_unique<Watch>(Watch{changed, context, nullptr, {}, {}});
    try {
        GObjectRef<GCancellable> cancellable(g_cancellable_new(), &g_object_unref);
        const Deadline deadline(cancellable.get(), timeoutSeconds);
        watch->registry = std::make_unique<Registry>(cancellable.get());
    } catch (const KerbelinError &) {
        return nullptr; // the read has named it
    }
    for (const QString &book : textsOf(books, bookCount)) {
        try {
            watchBook(*watch, book, timeoutSeconds);
        } catch (const KerbelinError &) {
            // The read names a book that fails; the others are still watched.
        }
    }
    return watch->views.empty() ? nullptr : watch.release();
}

void kerbelin_unwatch_address_books(void *watch)
{
    auto *ended = static_cast<kerbelin::Watch *>(watch);
    for (const auto &view : ended->views) {
        g_signal_handlers_disconnect_by_data(view.get(), ended);
        e_book_client_view_stop(view.get(), nullptr);
    }
    delete ended;
}

} // extern "C"
