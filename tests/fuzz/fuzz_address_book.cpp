// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a vCard file and as a CSV export: the readers never fail, every person they
// return has a name, and every birthday is a day that exists (29 February when no year is given).
#include "app/addressbook.h"

#include <QDate>

#include <cstdint>

using namespace kerbelin;

namespace {
void checkContacts(const std::optional<QList<Contact>> &contacts)
{
    if (!contacts)
        return;
    for (const Contact &contact : *contacts) {
        if (contact.name.isEmpty())
            __builtin_trap();
        if (contact.hasBirthday() && !QDate(contact.year > 0 ? contact.year : 2000, contact.month, contact.day).isValid())
            __builtin_trap();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    checkContacts(ReadVCards(bytes));
    checkContacts(ReadContactsCsv(bytes));
    (void)ParseBirthday(QString::fromUtf8(bytes));
    return 0;
}
