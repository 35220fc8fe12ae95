// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/listdocument.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QWidget;

namespace kerbelin {

class WriteLock;

// The main window's controls that the list editor drives; MainWindow declares them.
struct EditorControls {
    QGroupBox *group; // GroupBox1, "Editor"
    QPlainTextEdit *text; // Memo2, the list's text over the three result areas
    QPushButton *open; // Editor, "Editor aufrufen"
    QPushButton *save; // Save_Ende, "Save/Ende"
    QPushButton *discard; // Ende, "Ende": closes the editor without saving
};

// The list editor of the main window: the list as it loaded it, its save (the lines no start
// will show named first, the write lock tried without holding the window up, the merge with
// another writer's changes), the question on closing the window, and edits kept at an end.
// Its failures are shown at its handlers, over the window.
class ListEditor : public QObject {
    Q_OBJECT

public:
    ListEditor(QWidget *window, const EditorControls &controls);

    // The list the start read, which the editor opens (and, where there was none, creates from an
    // empty text), and today, whose year decides which lines a start will never show.
    void take(const QString &listPath, QDate today);
    // The start-up's state: the text hidden, nothing to save or to end.
    void startClosed();

    // The handlers of the editor group's buttons.
    void open();
    void save();
    void closeUnsaved();

    // Edits kept at an earlier end: offered to be opened in the editor.
    void offerKeptEdits();
    // Unsaved edits at a logout or a signal to end: saved where the merge is clean, else kept for
    // the next start (KeepUnsavedEdits). False when neither worked.
    bool keepUnsavedEdits();
    // The window is closing: with unsaved edits the user is asked whether to save them. True when
    // the window may close now; after a save that waits for the lock, the editor closes it.
    bool allowsWindowToClose();

signals:
    // The text shows: the window's Quit waits until it is closed again.
    void opened();
    void closed();
    // The list at `listPath` was written: the result areas show it anew.
    void saved(const QString &listPath);

private:
    void openDocument(ListDocument document, const std::optional<QString> &edited);
    void close();
    bool confirmLinesNeverShown();
    void tryToSave();
    std::optional<FileIdentity> saveUnderLock(const WriteLock &lock);
    void askAboutReplacedFolder(const QString &path, const FileIdentity &folderNow);
    void backToEditing();
    bool hasUnsavedEdits() const;
    QString text() const;

    QWidget *m_window; // the parent of the questions and notices, closed after a save that waited
    EditorControls m_controls;
    QString m_listPath;
    QDate m_today;
    bool m_startsNewList = false; // there was no list at the start: the editor may create it
    ListDocument m_document; // the list as the editor loaded it
    // The text counts as changed even where it equals the file: after a conflict (a deletion of a
    // line the other program changed) and for edits kept from an earlier end.
    bool m_markedChanged = false;
    QTimer *m_lockWait = nullptr; // the next try of a save that waits for the list's lock
    std::chrono::steady_clock::time_point m_lockWaitEnds;
    bool m_closeWindowAfterSave = false; // the window closes once the save is written
};

} // namespace kerbelin
