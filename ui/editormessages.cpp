#include "editormessages.h"

#include "core/errors.h"

#include <QMessageBox>
#include <QPushButton>

namespace kerbelin {

QString ConflictMessage(const ListSave &save)
{
    QStringList lines;
    for (const qsizetype line : save.conflictLines)
        lines << QString::number(line);
    return QStringLiteral("%1 wurde geändert, seit der Editor die Liste geladen hat, und zwar in Zeilen, die Sie "
                          "auch bearbeitet haben (Zeile %2). Es wurde nichts gespeichert.\n\n"
                          "Der Editor zeigt jetzt die Liste mit den Änderungen beider Seiten; wo beide dieselben "
                          "Zeilen geändert haben, stehen Ihre Zeilen und darunter die des anderen Programms. "
                          "„Save/Ende“ speichert den Text, wie er dann dasteht, „Ende“ verwirft Ihre Änderungen.")
        .arg(FullPath(save.document.path), lines.join(QStringLiteral(", ")));
}

QString NewEncodingMessage(const ListSave &save)
{
    return QStringLiteral("%1 war in Windows-1252 geschrieben und ist jetzt in UTF-8 gespeichert, weil es „%2“ in "
                          "Windows-1252 nicht gibt.")
        .arg(FullPath(save.document.path), save.newEncodingCause);
}

EditsChoice AskToSaveEdits(QWidget *parent, const QString &fileName)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Kerbelin"),
                    QStringLiteral("Änderungen an %1 speichern?").arg(fileName), QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("SaveQuestion"));
    QPushButton *save = box.addButton(QStringLiteral("&Speichern"), QMessageBox::AcceptRole);
    QPushButton *discard = box.addButton(QStringLiteral("&Verwerfen"), QMessageBox::DestructiveRole);
    QPushButton *keep = box.addButton(QStringLiteral("&Abbrechen"), QMessageBox::RejectRole);
    save->setObjectName(QStringLiteral("Speichern"));
    discard->setObjectName(QStringLiteral("Verwerfen"));
    keep->setObjectName(QStringLiteral("Abbrechen"));
    box.setDefaultButton(save);
    box.setEscapeButton(keep);
    box.exec();
    if (box.clickedButton() == save)
        return EditsChoice::Save;
    if (box.clickedButton() == discard)
        return EditsChoice::Discard;
    return EditsChoice::Keep;
}

} // namespace kerbelin
