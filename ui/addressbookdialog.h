// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/settings.h"

#include <QDialog>

#include <optional>

class QListWidget;

namespace kerbelin {

// "Adressbücher": which address books Kerbelin reads beside the list. The Evolution Data Server
// books by their display names, each ticked or not, and the folders of .vcf files, added by a
// folder dialog and removed again.
class AddressBookDialog : public QDialog {
    Q_OBJECT

public:
    explicit AddressBookDialog(QWidget *parent = nullptr);

    // Opens with `current` chosen among the books `available` (a chosen book that is not
    // available is still offered, ticked); the choice when the user confirms it.
    std::optional<ContactSources> ask(const ContactSources &current, const QStringList &available);

    // The choice as the dialog holds it.
    ContactSources chosen() const;
    // Adds a folder to the list, as the folder dialog does.
    void addFolder(const QString &folder);

private:
    void setupControls();
    void fill(const ContactSources &current, const QStringList &available);

    QListWidget *m_books = nullptr;
    QListWidget *m_folders = nullptr;
};

} // namespace kerbelin
