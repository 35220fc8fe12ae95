#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Evolution Data Server's personal address book, as GNOME Contacts changes it, for the tests.

Usage: eds_contacts.py book            the personal book's display name
       eds_contacts.py add VCARD_TEXT  adds a contact, prints its UID
       eds_contacts.py set UID NAME VALUE   sets a card's attribute (BDAY, FN)
       eds_contacts.py fill COUNT      adds COUNT contacts with birthdays at once
"""
import sys

import gi

gi.require_version('EDataServer', '1.2')
gi.require_version('EBook', '1.2')
gi.require_version('EBookContacts', '1.2')
from gi.repository import EBook, EBookContacts, EDataServer  # noqa: E402

registry = EDataServer.SourceRegistry.new_sync(None)
source = registry.ref_builtin_address_book()
command = sys.argv[1]
if command == 'book':
    print(source.get_display_name())
    sys.exit(0)
client = EBook.BookClient.connect_sync(source, 1, None)  # a local book never reports itself connected here
flags = EBookContacts.BookOperationFlags.NONE
if command == 'add':
    contact = EBookContacts.Contact.new_from_vcard(sys.argv[2].replace('\\n', '\n'))
    ok, uid = client.add_contact_sync(contact, flags, None)
    print(uid)
elif command == 'set':
    ok, contact = client.get_contact_sync(sys.argv[2], None)
    # The card's own attribute, as the date is written (EContactDate cannot cross into Python).
    contact.remove_attributes(None, sys.argv[3])
    contact.add_attribute_with_value(EBookContacts.VCardAttribute.new(None, sys.argv[3]), sys.argv[4])
    client.modify_contact_sync(contact, flags, None)
elif command == 'fill':
    contacts = []
    for i in range(int(sys.argv[2])):
        contacts.append(EBookContacts.Contact.new_from_vcard(
            'BEGIN:VCARD\nVERSION:3.0\nFN:Kontakt %d\nBDAY:19%02d-%02d-%02d\nEND:VCARD' % (i, i % 100, i % 12 + 1, i % 28 + 1)))
    client.add_contacts_sync(contacts, flags, None)
