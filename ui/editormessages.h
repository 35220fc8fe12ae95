// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/birthdaylist.h"
#include "core/listdocument.h"

#include <QString>

class QDateTime;
class QWidget;

namespace kerbelin {

// What a save that met another writer's changes in the same lines tells the user.
QString ConflictMessage(const ListSave &save);

// The one line a save tells when it took in another program's changes.
QString MergedMessage(const ListSave &save);

// What a save tells when a Windows-1252 list had to become UTF-8.
QString NewEncodingMessage(const ListSave &save);

// A button of a question: its caption (with its accelerator) and the name tests find it by.
struct QuestionButton {
    QString caption;
    QString objectName;
};

// Asks in a box of its own whether to go on (`goOn`) or back (`back`, the default and Escape's,
// so that a key pressed by habit goes back). True for going on.
bool AskGoOnOrBack(QWidget *parent, bool warning, const QString &objectName, const QString &text, const QuestionButton &goOn,
                   const QuestionButton &back);

enum class EditsChoice { Save, Discard, Keep };

// "Änderungen an <file> speichern?" with Speichern, Verwerfen and Abbrechen (Escape: keep the
// window and the edits).
EditsChoice AskToSaveEdits(QWidget *parent, const QString &fileName);

// Lines of the edited list that no start will show (LinesNeverShown), named before a save:
// true for "Trotzdem speichern", false for "Zurück zum Editor" (the default, and Escape).
bool AskToSaveLinesNeverShown(QWidget *parent, const SkippedLines &never);

// The path of the edited list now leads into another folder than the one it was loaded from:
// true for "In diese Datei speichern", false for "Abbrechen" (the default, and Escape: nothing
// is written).
bool AskToSaveInReplacedFolder(QWidget *parent, const QString &listPath);

enum class RestoreChoice { Open, Discard, Later };

// Edits kept at an earlier end: "Im Editor öffnen", "Verwerfen" or "Später" (the default, and
// Escape: a key pressed by habit writes nothing).
RestoreChoice AskToRestoreEdits(QWidget *parent, const QString &listPath, const QDateTime &when);

} // namespace kerbelin
