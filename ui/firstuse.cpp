// SPDX-License-Identifier: GPL-3.0-or-later
#include "firstuse.h"

#include "core/errors.h"

#include <QMessageBox>
#include <QPushButton>

namespace kerbelin {

// Only asks and writes nothing itself: the caller has to create the list when the answer is true.
bool OfferExampleList(const QString &listPath)
{
    // FullPath is applied for the message alone.
    QMessageBox box(QMessageBox::Question, QStringLiteral("Kerbelin"),
                    QStringLiteral("Kerbelin hat keine Geburtstagsliste gefunden. Gesucht wurde:\n%1\n\n"
                                   "Die Liste ist eine Textdatei mit einer Person je Zeile, etwa:\n"
                                   "Hans Otto Meier,12.3.1950\n\n"
                                   "Soll dort eine Beispielliste als Anfang angelegt werden? Sie öffnet sich dann im "
                                   "Editor, damit Sie Ihre eigenen Leute eintragen. Ohne sie beginnt „Editor aufrufen“ "
                                   "eine leere Liste, die „Save/Ende“ dort anlegt.")
                        .arg(FullPath(listPath)));
    box.setObjectName(QStringLiteral("FirstUse"));
    box.setTextFormat(Qt::PlainText); // the folder's name is text
    QPushButton *create = box.addButton(QStringLiteral("Beispielliste anlegen"), QMessageBox::AcceptRole);
    QPushButton *later = box.addButton(QStringLiteral("Nicht jetzt"), QMessageBox::RejectRole);
    // "Nicht jetzt" is both the default and the Escape answer, so Return or closing the box
    // declines; creating a file takes a deliberate choice of the other button.
    box.setDefaultButton(later);
    box.setEscapeButton(later);
    box.exec();
    // Compared with the accepting button rather than the declining one, so any other outcome
    // counts as a no.
    return box.clickedButton() == create;
}

} // namespace kerbelin
