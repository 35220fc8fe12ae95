// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the address-book module (kerbelin-addressbooks.so, addressbooksmodule.cpp) exports,
// declared once for the module and for its loader (contactsources.cpp). C types only: the
// program and the module need not share a compiler's or Qt's layout of a list. Texts cross as
// UTF-16, the way QString holds them; a text the module passes is the module's, valid only
// during the call.

#include <stddef.h>

extern "C" {

// One entry of a source: a person's birthday (`anniversary` 0) or wedding anniversary (1), the
// year 0 when the book gives none. Called on the thread that runs kerbelin_read_address_books.
typedef void (*KerbelinAddressBookEntry)(void *context, const char16_t *name, size_t nameLength, int year, int month, int day,
                                         int anniversary);

// A text for the user: a source that could not be read, with why, or a card passed over.
typedef void (*KerbelinAddressBookText)(void *context, const char16_t *text, size_t length);

// Reads, never writes, the Evolution Data Server address books whose display names are `books`
// and the folders of .vcf files `folders` (NUL-terminated UTF-16, the caller's, read only during
// the call), on the calling thread, each book's connection bounded by `timeoutSeconds`. Every
// entry goes to `entry`; every source that fails, and every card or file passed over, once to
// `failure`, the other sources still read.
__attribute__((visibility("default"))) void kerbelin_read_address_books(const char16_t *const *books, size_t bookCount,
                                                                        const char16_t *const *folders, size_t folderCount,
                                                                        unsigned timeoutSeconds, KerbelinAddressBookEntry entry,
                                                                        KerbelinAddressBookText failure, void *context);

// The display names of the Evolution Data Server address books, one call of `name` each; a
// registry that cannot be reached within `timeoutSeconds` goes to `failure`.
__attribute__((visibility("default"))) void kerbelin_list_address_books(unsigned timeoutSeconds, KerbelinAddressBookText name,
                                                                        KerbelinAddressBookText failure, void *context);

// Called when a watched book's contacts change, on the thread that started the watch, from its
// GLib main context (Qt's event loop on the window's thread).
typedef void (*KerbelinAddressBooksChanged)(void *context);

// Watches the books `books` for changes: a handle for kerbelin_unwatch_address_books, or null
// when none of them can be watched. `changed(context)` comes until the watch ends.
__attribute__((visibility("default"))) void *kerbelin_watch_address_books(const char16_t *const *books, size_t bookCount,
                                                                          unsigned timeoutSeconds,
                                                                          KerbelinAddressBooksChanged changed, void *context);
__attribute__((visibility("default"))) void kerbelin_unwatch_address_books(void *watch);

} // extern "C"
