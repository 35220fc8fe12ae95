#pragma once

#include "Unit3.h"

#include "app/startup.h"
#include "core/listdocument.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTimer;

namespace kerbelin {

// The heading of the missed birthdays as designed, kept while no search ran.
inline const QString Label5DesignCaption = QStringLiteral("... verschlafene Geburtstage \"keine\"");

class TForm2;
class TForm3;

// The main window (Form1 of the design): shows what the start-up found, and holds the list
// editor. Its construction builds the design's controls (a start builds them while the list is
// evaluated); take() then gives it what the start-up found. It reads and writes nothing until a
// handler runs.
class MainWindow : public QWidget {
    Q_OBJECT

public:
    // The design's controls, empty.
    explicit MainWindow(QWidget *parent = nullptr);
    // Built from what the start-up found.
    MainWindow(QWidget *parent, const Session &session) : MainWindow(parent) { take(session); }

    // Takes what the start-up found, once, before the window is shown: what it shows and plays,
    // where the list is, the stored window rectangle and choices, and the way to record the call.
    void take(const Session &session);

    // The window's outer size as designed, in device pixels, on the screen a new window opens on,
    // and that screen's device pixel ratio.
    static DeviceSize designOuterSize();
    // The dialogs, built when first opened: a start shows the main window without waiting for them.
    TForm2 *infoDialog();
    TForm3 *settingsDialog();
    // Shows the window in front, restored if minimised: a second start of the program asks for it.
    // On Wayland the request goes with `activationToken`, the second start's launcher's, or else
    // with a token of the program's own, which earns what the compositor grants a start without
    // one (often only a mark that the window wants attention).
    void bringToFront(const QString &activationToken);

    // Unsaved edits of the editor at a logout or a signal to end: saved where the merge is
    // clean, else kept for the next start (KeepUnsavedEdits). False when neither worked.
    bool keepUnsavedEdits();
    // Edits kept at an earlier end: offered to be opened in the editor.
    void offerKeptEdits();

    // The first show places the window where the settings asked, on a screen.
    void setVisible(bool visible) override;

protected:
    // Closing with unsaved edits in the editor asks whether to save them.
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The handlers, named for what they do. While today's birthdays are announced, what the user
    // clicks waits, and takes effect once the announcement has been heard.
    void recordCallAndClose();
    void openListInEditor();
    void saveEditedList();
    void closeEditorUnsaved();
    void showInfo();
    void editSettings();
    void announceTodaysBirthdays();
    void announcementHeard();
    void afterAnnouncement(const std::function<void()> &action);

    void setupControls();
    void setupTabOrder();
    void showFound(const Session &session);
    void showEvaluation(const ListEvaluation &found);
    void evaluateSavedList(const QString &listPath);
    void showSavedListEvaluation(const std::shared_ptr<ListEvaluation> &found, const QString &failure);
    bool confirmLinesNeverShown();
    QString listFolder() const;
    AutostartState autostartState() const;
    void applyAutostartChoice(bool startWithSession);
    void applyStoredRect(const StoredRect &stored);
    void placeBeforeFirstShow();
    void watchForFrame();
    void fitOuterSize();
    bool fitsOnScreen(const QRect &logical) const;
    void fitToFrame();
    QMargins frameMargins() const;
    QRect outerRect() const;
    RecordedRect rectToRecord() const;
    void setOuterRect(const QRect &rect);
    void showResultLines(QPlainTextEdit *memo, const QByteArrayList &parts);
    void appendLaterSlice();
    QString editorText() const;
    void openEditor(ListDocument document, const std::optional<QString> &edited);
    void closeEditor();
    void tryToSave();
    void saveUnderLock(const WriteLock &lock);
    bool hasUnsavedEdits() const;

    // The controls, under their design names.
    QLabel *Label1 = nullptr;
    QPushButton *Quit = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QPlainTextEdit *Memo3 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label4 = nullptr;
    QPlainTextEdit *Memo2 = nullptr;
    QPushButton *Ini_Info = nullptr;
    QPushButton *Einstellungen = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QPushButton *Ende = nullptr;
    QPushButton *Editor = nullptr;
    QPushButton *Save_Ende = nullptr;
    QGroupBox *GroupBox2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label5 = nullptr;
    QPlainTextEdit *Memo4 = nullptr;

    // What the start-up found (take()).
    TodaysAnnouncement m_announcement;
    QString m_speechFolder; // the recordings' folder as the start read it
    QString m_listPath; // the list the start read: the editor opens it
    ListEvaluator m_evaluator; // how the start evaluated it: a save shows the saved list so
    QString m_autostartEntry;
    SettingsRecorder m_settingsFile;
    StoredChoices m_choices; // what the settings dialog opens with
    bool m_announcing = false;
    QList<std::function<void()>> m_waitingForAnnouncement; // clicks during the announcement
    QScrollArea *m_scrollArea = nullptr;
    QWidget *m_client = nullptr;
    // The outer frame rectangle in device pixels, as the settings store it. The values asked for
    // are kept here and applied once, at the first show; the frame's size is known only later,
    // when the window manager has framed the window, and the size is then fitted to it once.
    QRect m_outerRect;
    QRect m_designOuterRect; // at the desktop's scale, fitted to the screen
    QSize m_designClientSize; // the design's inside, in logical pixels
    bool m_opensWithDesignInside = false; // the window opens at the design size: frame on top
    bool m_placed = false; // the first show applied m_outerRect
    bool m_settled = false; // the frame is known, or never came
    QMargins m_appliedMargins;
    TForm2 *m_info = nullptr;
    TForm3 *m_settings = nullptr;
    ListDocument m_listDocument; // the list as the editor loaded it
    // The editor's text counts as changed even where it equals the file: after a conflict (a
    // deletion of a line the other program changed) and for edits kept from an earlier end.
    bool m_markedChanged = false;
    QTimer *m_lockWait = nullptr; // the next try of a save that waits for the list's lock
    std::chrono::steady_clock::time_point m_lockWaitEnds;
    bool m_closeAfterSave = false; // the window closes once the save is written
    // What a long result list still has to add once the window shows (see showResultLines).
    struct LaterLines {
        QPlainTextEdit *memo;
        QByteArray lines;
        qsizetype done = 0;
    };
    QList<LaterLines> m_laterLines;
    // The evaluation of a saved list, off the window thread; the last member, so that it has
    // ended before anything it reports to is taken down.
    std::jthread m_savedListEvaluation;
};

} // namespace kerbelin
