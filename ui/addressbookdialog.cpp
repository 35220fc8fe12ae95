// SPDX-License-Identifier: GPL-3.0-or-later
#include "addressbookdialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kerbelin {

// Lets the user tick address books and collect folders of vCard files, and returns both as a
// ContactSources. ask() runs the round trip: fill() loads the two lists from the caller's values,
// exec() lets the user edit them, and chosen() reads them back after OK. In between, the list
// widgets alone hold the choice, so cancelling discards it and leaves the caller's values
// untouched. A book or folder is identified by the text of its item.
AddressBookDialog::AddressBookDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AddressBookDialog"));
    setWindowTitle(QStringLiteral("Adressbücher"));
    setupControls();
}

void AddressBookDialog::setupControls()
{
    auto *layout = new QVBoxLayout(this);
    auto *booksLabel = new QLabel(QStringLiteral("&Evolution-Adressbücher (GNOME Kontakte), nur gelesen:"), this);
    m_books = new QListWidget(this);
    m_books->setObjectName(QStringLiteral("Books"));
    m_books->setAccessibleName(QStringLiteral("Evolution-Adressbücher"));
    booksLabel->setBuddy(m_books);
    auto *foldersLabel = new QLabel(QStringLiteral("&Ordner mit vCard-Dateien (.vcf), nur gelesen:"), this);
    m_folders = new QListWidget(this);
    m_folders->setObjectName(QStringLiteral("Folders"));
    m_folders->setAccessibleName(QStringLiteral("Ordner mit vCard-Dateien"));
    foldersLabel->setBuddy(m_folders);
    auto *add = new QPushButton(QStringLiteral("Ordner &hinzufügen…"), this);
    auto *remove = new QPushButton(QStringLiteral("Ordner &entfernen"), this);
    connect(add, &QPushButton::clicked, this, [this] {
        const QString folder =
            QFileDialog::getExistingDirectory(this, QStringLiteral("Ordner mit vCard-Dateien"), QDir::homePath());
        // The folder dialog returns an empty string when it is cancelled.
        if (!folder.isEmpty())
            addFolder(folder);
    });
    // Deleting an item also takes it out of its list. With no current item the pointer is null and
    // the delete does nothing.
    connect(remove, &QPushButton::clicked, this, [this] { delete m_folders->currentItem(); });
    auto *folderButtons = new QHBoxLayout;
    folderButtons->addWidget(add);
    folderButtons->addWidget(remove);
    folderButtons->addStretch();
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (QWidget *control : {static_cast<QWidget *>(booksLabel), static_cast<QWidget *>(m_books),
                             static_cast<QWidget *>(foldersLabel), static_cast<QWidget *>(m_folders)})
        layout->addWidget(control);
    layout->addLayout(folderButtons);
    layout->addWidget(buttons);
}

void AddressBookDialog::fill(const ContactSources &current, const QStringList &available)
{
    m_books->clear();
    QStringList offered = available;
    // With A and B available and B and C chosen, the list shows A, B and C, the last two ticked.
    // Without this step C would have no item, and confirming the dialog would silently drop it.
    for (const QString &book : current.books) {
        if (!offered.contains(book))
            offered << book;
    }
    for (const QString &book : offered) {
        auto *item = new QListWidgetItem(book, m_books);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(current.books.contains(book) ? Qt::Checked : Qt::Unchecked);
    }
    // Both lists are emptied before they are filled, so a second ask() does not add to the first
    // one's items.
    m_folders->clear();
    m_folders->addItems(current.folders);
}

std::optional<ContactSources> AddressBookDialog::ask(const ContactSources &current, const QStringList &available)
{
    fill(current, available);
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return chosen();
}

ContactSources AddressBookDialog::chosen() const
{
    ContactSources sources;
    for (int i = 0; i < m_books->count(); ++i) {
        if (m_books->item(i)->checkState() == Qt::Checked)
            sources.books << m_books->item(i)->text();
    }
    for (int i = 0; i < m_folders->count(); ++i)
        sources.folders << m_folders->item(i)->text();
    return sources;
}

void AddressBookDialog::addFolder(const QString &folder)
{
    // Compares the whole text, so a folder already listed is not added twice, while the same path
    // with and without a final "/" makes two entries.
    if (m_folders->findItems(folder, Qt::MatchExactly).isEmpty())
        m_folders->addItem(folder);
}

} // namespace kerbelin
