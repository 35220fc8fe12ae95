/*
 * Asks whether an example list should be created at the path that was searched, and returns the
 * answer. It writes nothing itself; creating the file after a true result is the caller's part.
 */
#include "firstuse.h"

#include "core/errors.h"

#include <QMessageBox>
#include <QPushButton>

namespace kerbelin {

bool OfferExampleList(const QString &listPath)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Kerbelin"),
                    QStringLiteral("Kerbelin hat keine Geburtstagsliste gefunden. Gesucht wurde:\n%1\n\n"
                                   "Die Liste ist eine Textdatei mit einer Person je Zeile, etwa:\n"
                                   "Hans Otto Meier,12.3.1950\n\n"
                                   "Soll dort eine Beispielliste als Anfang angelegt werden? Sie lässt sich danach "
                                   "mit einem Texteditor anpassen, an einem Geburtstag auch mit „Editor aufrufen“.")
                        .arg(FullPath(listPath)));
    box.setObjectName(QStringLiteral("FirstUse"));
    box.setTextFormat(Qt::PlainText); // the folder's name is text
    QPushButton *create = box.addButton(QStringLiteral("Beispielliste anlegen"), QMessageBox::AcceptRole);
    QPushButton *later = box.addButton(QStringLiteral("Nicht jetzt"), QMessageBox::RejectRole);
    // Enter and Escape both mean "Nicht jetzt", so a key pressed in haste agrees to nothing.
    box.setDefaultButton(later);
    box.setEscapeButton(later);
    box.exec();
    // Only a click on the first button gives true; closing the box in another way counts as a no.
    // The box owns both buttons, so they are compared while it still exists.
    return box.clickedButton() == create;
}

} // namespace kerbelin
