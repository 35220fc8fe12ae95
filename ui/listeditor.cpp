// SPDX-License-Identifier: GPL-3.0-or-later
#include "listeditor.h"

#include "editormessages.h"
#include "errordisplay.h"

#include "app/unsavededits.h"
#include "core/birthdaylist.h"
#include "core/errors.h"
#include "core/writelock.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextDocument>
#include <QTimer>

#include <memory>

namespace kerbelin {

namespace {
// How often a save that waits for the list's lock tries again.
constexpr int LockRetryMs = 25;
} // namespace

ListEditor::ListEditor(QWidget *window, const EditorControls &controls)
    : QObject(window), m_window(window), m_controls(controls), m_lockWait(new QTimer(this))
{
    m_lockWait->setSingleShot(true);
    m_lockWait->setInterval(LockRetryMs);
    connect(m_lockWait, &QTimer::timeout, this, &ListEditor::tryToSave);
    // Ctrl+S saves while the text shows, as in any editor.
    auto *saveKey = new QShortcut(QKeySequence::Save, controls.text);
    saveKey->setContext(Qt::WidgetShortcut);
    connect(saveKey, &QShortcut::activated, this, [this] {
        if (m_controls.save->isEnabled() && m_controls.group->isEnabled())
            save();
    });
}

void ListEditor::take(const QString &listPath, QDate today)
{
    m_listPath = listPath;
    m_today = today;
    m_startsNewList = !listPath.isEmpty() && !QFileInfo::exists(listPath);
}

void ListEditor::startClosed()
{
    m_controls.text->hide();
    m_controls.save->setEnabled(false);
    m_controls.discard->setEnabled(false);
}

void ListEditor::open()
{
    RunHandler(m_window, [this] {
        // Without a list at the start (the example declined) the editor starts an empty one,
        // which its save creates where the start looked for it.
        if (!ListFileExists(m_listPath)) {
            if (m_startsNewList && !QFileInfo::exists(m_listPath))
                openDocument(ListDocumentOf(m_listPath, QByteArray()), std::nullopt);
            return; // a list gone since the start is not made anew
        }
        m_controls.text->show(); // a list that cannot be loaded leaves the editor open and empty
        emit opened();
        openDocument(LoadListDocument(m_listPath), std::nullopt);
    });
}

void ListEditor::openDocument(ListDocument document, const std::optional<QString> &edited)
{
    m_lockWait->stop(); // a save that waited is replaced by the list loaded anew
    m_controls.text->show();
    emit opened();
    m_document = std::move(document);
    m_markedChanged = edited.has_value(); // kept edits stay to be saved
    m_controls.text->setPlainText(edited.value_or(m_document.text));
    m_controls.text->setFocus();
    m_controls.save->setEnabled(true);
    m_controls.discard->setEnabled(true);
}

void ListEditor::offerKeptEdits()
{
    RunHandler(m_window, [this] {
        const std::optional<KeptEdits> kept = FindKeptEdits(m_listPath);
        if (!kept)
            return;
        switch (AskToRestoreEdits(m_window, FullPath(m_listPath), kept->when)) {
        case RestoreChoice::Later: return;
        case RestoreChoice::Discard: break;
        case RestoreChoice::Open:
            m_controls.group->setEnabled(true); // Save/Ende, whatever the day
            ListDocument base = ListDocumentOf(m_listPath, kept->base);
            base.folder = FolderIdentityOf(m_listPath, false); // where a save of them may write
            openDocument(std::move(base), kept->text);
            break;
        }
        DiscardKeptEdits(m_listPath);
    });
}

// The save waits for the list's write lock without holding the window up: it tries at once,
// then every few milliseconds, for as long as a writer waits. When another program holds the
// list for longer, the save fails as any failed save: the edits stay, to be saved again.
void ListEditor::save()
{
    if (m_lockWait->isActive())
        return; // a save is already waiting
    if (!confirmLinesNeverShown())
        return; // back to the editor
    m_controls.text->hide();
    m_lockWaitEnds = std::chrono::steady_clock::now() + WriteLockPatience;
    tryToSave();
}

// A typo in a date would be saved and never shown: the lines with a comma that no start will
// show are named first, to be saved anyway or mended.
bool ListEditor::confirmLinesNeverShown()
{
    const SkippedLines never = LinesNeverShown(text().toUtf8(), m_today.year());
    if (never.isEmpty() || AskToSaveLinesNeverShown(m_window, never))
        return true;
    m_controls.text->setFocus();
    return false;
}

void ListEditor::tryToSave()
{
    RunHandler(m_window, [this] {
        const QString path = SavePathOf(m_document);
        std::optional<FileIdentity> replacedBy;
        if (const std::unique_ptr<WriteLock> lock = WriteLock::tryTake(path)) {
            replacedBy = saveUnderLock(*lock);
        } else if (std::chrono::steady_clock::now() < m_lockWaitEnds) {
            m_lockWait->start();
        } else {
            m_closeWindowAfterSave = false;
            throw FileInUseError(path);
        }
        if (replacedBy)
            askAboutReplacedFolder(path, *replacedBy); // the lock given back: others write meanwhile
    });
}

// The folder the list came from when the path leads elsewhere now, and nothing was written.
std::optional<FileIdentity> ListEditor::saveUnderLock(const WriteLock &lock)
{
    const ListSave saving = SaveListDocument(m_document, text(), lock);
    if (saving.folderReplaced)
        return saving.folderNow;
    if (!saving.saved) {
        // Another program changed the same lines, or left the list damaged: the editor holds
        // both edits (or the user's, unmerged), and saving again writes that over the list as
        // the save found it. It stays marked as changed, even where it now equals the file.
        m_document = saving.document;
        m_markedChanged = true;
        m_controls.text->setPlainText(saving.text);
        backToEditing();
        ShowNotice(m_window, true, ConflictMessage(saving));
        return std::nullopt;
    }
    m_markedChanged = false;
    close();
    emit saved(lock.path());
    if (saving.mergedWithOthers)
        ShowNotice(m_window, false, MergedMessage(saving));
    if (!saving.newEncodingCause.isEmpty())
        ShowNotice(m_window, false, NewEncodingMessage(saving));
    if (m_closeWindowAfterSave) {
        m_closeWindowAfterSave = false;
        QMetaObject::invokeMethod(m_window, &QWidget::close, Qt::QueuedConnection);
    }
    return std::nullopt;
}

// A list at the path that is not the one loaded (its folder renamed, swapped or mounted over) is
// written only when the user says so; then merged with what is there as any other writer's list.
void ListEditor::askAboutReplacedFolder(const QString &path, const FileIdentity &folderNow)
{
    if (!AskToSaveInReplacedFolder(m_window, FullPath(path))) {
        backToEditing();
        return;
    }
    m_document.folder = folderNow;
    m_lockWaitEnds = std::chrono::steady_clock::now() + WriteLockPatience;
    tryToSave();
}

// Nothing saved: the text shows again, to be saved later or discarded.
void ListEditor::backToEditing()
{
    m_closeWindowAfterSave = false;
    m_controls.text->show();
    m_controls.text->setFocus();
}

void ListEditor::close()
{
    m_controls.text->hide();
    m_controls.save->setEnabled(false);
    m_controls.discard->setEnabled(false);
    emit closed();
    m_controls.open->setFocus(); // not into the missed-birthdays area, where typing would edit it
}

// "Ende" with changes asks first, as a close of the window does: save, discard, or back.
void ListEditor::closeUnsaved()
{
    if (hasUnsavedEdits()) {
        switch (AskToSaveEdits(m_window, QFileInfo(m_document.path).fileName())) {
        case EditsChoice::Save: save(); return;
        case EditsChoice::Discard: break;
        case EditsChoice::Keep: m_controls.text->setFocus(); return;
        }
    }
    m_lockWait->stop();
    m_markedChanged = false;
    m_closeWindowAfterSave = false;
    close();
}

bool ListEditor::hasUnsavedEdits() const
{
    return m_controls.save->isEnabled() && (m_markedChanged || text() != m_document.text);
}

bool ListEditor::allowsWindowToClose()
{
    if (!hasUnsavedEdits())
        return true;
    switch (AskToSaveEdits(m_window, QFileInfo(m_document.path).fileName())) {
    case EditsChoice::Save:
        save();
        if (m_lockWait->isActive()) {
            m_closeWindowAfterSave = true; // once the save is written, after the wait for the lock
            return false;
        }
        return !m_controls.save->isEnabled(); // not saved: the edits stay
    case EditsChoice::Discard: m_markedChanged = false; return true;
    case EditsChoice::Keep: return false;
    }
    return false;
}

bool ListEditor::keepUnsavedEdits()
{
    if (!hasUnsavedEdits())
        return true;
    bool kept = false;
    try {
        const WriteLock lock(SavePathOf(m_document));
        kept = SaveListDocument(m_document, text(), lock).saved;
    } catch (const KerbelinError &) {
        // Not saved: kept for the next start instead.
    }
    try {
        if (!kept)
            KeepUnsavedEdits(m_document, text());
        kept = true;
    } catch (const KerbelinError &) {
    }
    if (kept) {
        m_markedChanged = false;
        close(); // nothing left to ask about
    }
    return kept;
}

QString ListEditor::text() const
{
    // The document's raw text, whose paragraph separators are the line breaks: toPlainText()
    // would also turn no-break spaces into blanks and U+2028 into line breaks.
    QString text = m_controls.text->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

} // namespace kerbelin
