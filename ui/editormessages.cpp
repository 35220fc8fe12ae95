// SPDX-License-Identifier: GPL-3.0-or-later
#include "editormessages.h"

#include "core/errors.h"
#include "core/showntext.h"

#include <QDateTime>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <iterator>

namespace kerbelin {

namespace {
// What the damage did to the list, as the end of "... ist seit dem Laden des Editors ...".
QString damageText(OtherDamage damage)
{
    // There is no default case, so a compiler that checks enum switches can point out a kind of
    // damage added later without a text. None leaves the switch and gives an empty string;
    // ConflictMessage asks only for the other kinds.
    switch (damage) {
    case OtherDamage::Emptied: return QStringLiteral("geleert worden");
    case OtherDamage::CutShort: return QStringLiteral("mitten in einer Zeile abgeschnitten worden");
    case OtherDamage::MostLinesRemoved: return QStringLiteral("um mehr als die Hälfte ihrer Zeilen gekürzt worden");
    case OtherDamage::Undecodable: return QStringLiteral("mit etwas überschrieben worden, das kein Text der Liste ist");
    case OtherDamage::None: break;
    }
    return {};
}

// The first lines of the list as the other program left it, each cut to a readable length.
QString firstLinesOf(const ListDocument &document)
{
    constexpr qsizetype ShownLines = 5, ShownCharacters = 80;
    QStringList shown;
    for (const ListDocumentLine &line : document.lines) {
        // Tested before the line is looked at, so the ellipsis appears only when something follows
        // the fifth shown line, and the result never has more than six entries.
        if (shown.size() == ShownLines) {
            shown << QStringLiteral("  …");
            break;
        }
        // Blank lines are neither shown nor counted: with two blank lines at the top, the excerpt
        // still holds five lines of text.
        if (!line.text.trimmed().isEmpty())
            shown << QStringLiteral("  ") + CutForDisplay(line.text, ShownCharacters);
    }
    // Nothing was collected when the list has no lines or only blank ones; both are reported as an
    // empty file.
    return shown.isEmpty() ? QStringLiteral("Die Datei ist jetzt leer.")
                           : QStringLiteral("Die Datei beginnt jetzt mit:\n") + shown.join(u'\n');
}

// `what` is the German word after the count and is read as Latin-1. A count of 1 takes the
// singular: 1 and "neu" give "1 Zeile neu", 3 and "entfernt" give "3 Zeilen entfernt".
QString linesCount(qsizetype count, const char *what)
{
    return count == 1 ? QStringLiteral("1 Zeile %1").arg(QLatin1String(what))
                      : QStringLiteral("%1 Zeilen %2").arg(count).arg(QLatin1String(what));
}
} // namespace

// The text says what the editor shows now, so it is true only once the editor holds the text of
// the save; ListEditor::saveUnderLock sets that text before it shows this notice.
QString ConflictMessage(const ListSave &save)
{
    const QString path = FullPath(save.document.path);
    // Damage is decided first and returns at once, so the line numbers in `conflicts` are used
    // only for a list that was not found damaged. The three values go into one arg() call, which
    // fills the markers in a single pass: a "%2" inside the path or the file's own lines stays as
    // it is.
    if (save.merge.damage != OtherDamage::None)
        return QStringLiteral("%1 ist seit dem Laden des Editors von einem anderen Programm %2. Das sieht nach einem "
                              "Fehler aus (etwa eines Synchronisationsprogramms) und nicht nach einer Bearbeitung; es "
                              "wurde nichts gespeichert.\n\n%3\n\nDer Editor zeigt weiter Ihren Text. „Save/Ende“ "
                              "speichert ihn so über die Datei, „Ende“ verwirft Ihre Änderungen.")
            .arg(path, damageText(save.merge.damage), firstLinesOf(save.document));
    // The numbers become one comma-separated text for the single marker %2: conflicts 4 and 7 read
    // "Zeile 4, 7".
    QStringList lines;
    for (const qsizetype line : save.merge.conflicts)
        lines << QString::number(line);
    return QStringLiteral("%1 wurde geändert, seit der Editor die Liste geladen hat, und zwar in Zeilen, die Sie "
                          "auch bearbeitet haben (Zeile %2). Es wurde nichts gespeichert.\n\n"
                          "Der Editor zeigt jetzt die Liste mit den Änderungen beider Seiten; wo beide dieselben "
                          "Zeilen geändert haben, stehen Ihre Zeilen und darunter die des anderen Programms. "
                          "„Save/Ende“ speichert den Text, wie er dann dasteht, „Ende“ verwirft Ihre Änderungen.")
        .arg(path, lines.join(QStringLiteral(", ")));
}

// The two counts are reported independently, and a count of zero is left out: 2 added and 1
// removed give "2 Zeilen neu, 1 Zeile entfernt".
QString MergedMessage(const ListSave &save)
{
    QStringList cameIn;
    if (save.merge.othersAdded > 0)
        cameIn << linesCount(save.merge.othersAdded, "neu");
    if (save.merge.othersRemoved > 0)
        cameIn << linesCount(save.merge.othersRemoved, "entfernt");
    // With both counts at zero the merge has no line to name, and the text speaks of line endings
    // alone instead of ending in an empty list.
    return QStringLiteral("Gespeichert, zusammen mit den Änderungen eines anderen Programms an %1: %2.")
        .arg(FullPath(save.document.path),
             cameIn.isEmpty() ? QStringLiteral("nur Zeilenenden") : cameIn.join(QStringLiteral(", ")));
}

// The text needs a cause to quote; ListEditor asks for it only when `newEncodingCause` is not
// empty.
QString NewEncodingMessage(const ListSave &save)
{
    return QStringLiteral("%1 war in Windows-1252 geschrieben und ist jetzt in UTF-8 gespeichert, weil es „%2“ in "
                          "Windows-1252 nicht gibt.")
        .arg(FullPath(save.document.path), save.newEncodingCause);
}

namespace {
// A button of a three-way question: its caption and the name tests find it by.
struct Answer {
    QString caption;
    const char *name;
};

// A question with three answers: `preferred` is the default, the last the Escape answer (also
// when the box is closed otherwise). Returns the index of the answer given.
int askThreeWays(QWidget *parent, const char *name, const QString &question, const Answer (&answers)[3], int preferred = 0)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Kerbelin"), question, QMessageBox::NoButton, parent);
    box.setObjectName(QLatin1String(name));
    // The question can carry a path or file name; without this Qt would guess the format and might
    // render such text as markup.
    box.setTextFormat(Qt::PlainText);
    // Roles go by position, so callers must pass their answers in this order: the accepting one,
    // the discarding one, the one that backs out. The platform may arrange the buttons differently
    // on screen, but the index returned stays that of `answers`.
    const QMessageBox::ButtonRole roles[] = {QMessageBox::AcceptRole, QMessageBox::DestructiveRole, QMessageBox::RejectRole};
    QPushButton *buttons[3];
    for (int i = 0; i < 3; ++i) {
        buttons[i] = box.addButton(answers[i].caption, roles[i]);
        buttons[i]->setObjectName(QLatin1String(answers[i].name));
    }
    // `preferred` indexes the array directly and must be 0, 1 or 2.
    box.setDefaultButton(buttons[preferred]);
    box.setEscapeButton(buttons[2]);
    box.exec();
    const auto given = std::find(std::begin(buttons), std::end(buttons), box.clickedButton());
    // A clicked button that is none of the three counts as index 2, the answer that backs out, so
    // callers can use the result as an array index unchecked.
    return given == std::end(buttons) ? 2 : int(given - std::begin(buttons));
}
} // namespace

bool AskToSaveLinesNeverShown(QWidget *parent, const SkippedLines &never)
{
    // Only the count of exactly 1 has its own wording; 3 gives "Diese 3 Zeilen zeigt Kerbelin nie
    // an:".
    const QString lines = never.count == 1 ? QStringLiteral("Diese Zeile zeigt Kerbelin nie an:")
                                           : QStringLiteral("Diese %1 Zeilen zeigt Kerbelin nie an:").arg(never.count);
    return AskGoOnOrBack(parent, false, QStringLiteral("NeverShownQuestion"),
                         lines + QStringLiteral("\n\n") + FormatSkippedLines(never, QStringLiteral("Zeile %1: %3\n    %2"))
                             + QStringLiteral("\n\nTrotzdem speichern?"),
                         {QStringLiteral("&Trotzdem speichern"), QStringLiteral("TrotzdemSpeichern")},
                         {QStringLiteral("&Zurück zum Editor"), QStringLiteral("ZurueckZumEditor")});
}

bool AskToSaveInReplacedFolder(QWidget *parent, const QString &listPath)
{
    // The path stands twice in the text under the same marker, and the one arg() call fills both
    // places.
    const QString text = QStringLiteral("Der Ordner von %1 ist nicht mehr der, aus dem der Editor die Liste geladen hat: "
                                        "Er wurde umbenannt oder durch einen anderen ersetzt, oder dort ist jetzt ein anderes "
                                        "Laufwerk eingehängt. Es wurde nichts gespeichert.\n\nIhre Änderungen in die Datei "
                                        "speichern, die jetzt unter %1 liegt?")
                             .arg(listPath);
    // On true, ListEditor takes the new folder as the document's own and tries the save again; on
    // false it returns to the text.
    return AskGoOnOrBack(parent, true, QStringLiteral("ReplacedFolderQuestion"), text,
                         {QStringLiteral("In diese Datei &speichern"), QStringLiteral("DorthinSpeichern")},
                         {QStringLiteral("&Abbrechen"), QStringLiteral("Abbrechen")});
}

bool AskGoOnOrBack(QWidget *parent, bool warning, const QString &objectName, const QString &text, const QuestionButton &goOn,
                   const QuestionButton &back)
{
    QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Question, QStringLiteral("Kerbelin"), text,
                    QMessageBox::NoButton, parent);
    box.setObjectName(objectName);
    box.setTextFormat(Qt::PlainText);
    QPushButton *goOnButton = box.addButton(goOn.caption, QMessageBox::AcceptRole);
    goOnButton->setObjectName(goOn.objectName);
    QPushButton *backButton = box.addButton(back.caption, QMessageBox::RejectRole);
    backButton->setObjectName(back.objectName);
    box.setDefaultButton(backButton);
    box.setEscapeButton(backButton);
    box.exec();
    // Only a click on the first button is true; every other way out of the box is false. The
    // comparison has to happen here, while the box that owns the buttons still exists.
    return box.clickedButton() == goOnButton;
}

RestoreChoice AskToRestoreEdits(QWidget *parent, const QString &listPath, const QDateTime &when)
{
    const QString question =
        QStringLiteral("Beim Beenden am %1 um %2 Uhr waren Änderungen an %3 noch nicht gespeichert. "
                       "Kerbelin hat sie aufbewahrt. Im Editor öffnen?")
            .arg(when.toString(QStringLiteral("dd.MM.yyyy")), when.toString(QStringLiteral("HH:mm")), listPath);
    // Parallel to the captions below: the index returned picks the choice, so both lists must be
    // reordered together. The preferred index 2 is "Später", which makes ListEditor leave the kept
    // edits where they are.
    const RestoreChoice choices[] = {RestoreChoice::Open, RestoreChoice::Discard, RestoreChoice::Later};
    return choices[askThreeWays(parent, "RestoreQuestion", question,
                                {{QStringLiteral("Im Editor &öffnen"), "Oeffnen"},
                                 {QStringLiteral("&Verwerfen"), "Verwerfen"},
                                 {QStringLiteral("&Später"), "Spaeter"}},
                                2)]; // Return writes nothing: edits found in the folder are looked at first
}

EditsChoice AskToSaveEdits(QWidget *parent, const QString &fileName)
{
    // Same order as the captions below. No preferred index is passed, so the default 0 makes
    // Return save, while Escape gives Keep.
    const EditsChoice choices[] = {EditsChoice::Save, EditsChoice::Discard, EditsChoice::Keep};
    return choices[askThreeWays(parent, "SaveQuestion", QStringLiteral("Änderungen an %1 speichern?").arg(fileName),
                                {{QStringLiteral("&Speichern"), "Speichern"},
                                 {QStringLiteral("&Verwerfen"), "Verwerfen"},
                                 {QStringLiteral("&Abbrechen"), "Abbrechen"}})];
}

} // namespace kerbelin
