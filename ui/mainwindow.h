// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Unit3.h"

#include "app/startup.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <thread>

class QAction;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

namespace kerbelin {

// The heading of the missed birthdays as designed, kept while no search ran.
inline const QString Label5DesignCaption = QStringLiteral("... verschlafene Geburtstage \"keine\"");

class DesignScale;
class ListEditor;
class TForm2;
class TForm3;
class SourceWatch;
class WindowFrame;

// The main window (Form1 of the design): shows what the start-up found in its three result areas,
// and routes its buttons: Quit, the dialogs, and the list editor (ListEditor) over the areas. Its
// construction builds the design's controls (a start builds them while the list is evaluated);
// take() then gives it what the start-up found. It reads and writes nothing until a handler runs.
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

    // "Importieren…" of the window's menu without its file dialog: adds the address-book exports
    // `files` to the list the window reads, shows the report in a message box and the list's
    // evaluation again.
    void importFiles(const QStringList &files);
    // "Exportieren…" without its file dialog: the list as a calendar in `icsPath`, with a report.
    void exportTo(const QString &icsPath);

    // The first show places the window where the settings asked, on a screen (WindowFrame).
    void setVisible(bool visible) override;

protected:
    // Closing with unsaved edits in the editor asks whether to save them.
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Building the window, area by area, in the design's order of creation.
    void setupControls();
    void setupScrolling();
    void setupHeadings(const DesignScale &scale);
    void setupResultAreas(const DesignScale &scale);
    void setupEditorText(const DesignScale &scale);
    void setupButtons(const DesignScale &scale);
    void setupEditorGroup(const DesignScale &scale);
    void setupCallInfo(const DesignScale &scale);
    void connectButtons();
    void growWithWindow();
    void setupExchangeMenu();
    void showWhatIsRead();
    void watchSources();
    void chooseAddressBooks();
    void setupTabOrder();

    // The handlers, named for what they do. While today's birthdays are announced, what the user
    // clicks waits, and takes effect once the announcement has been heard.
    void recordCallAndClose();
    void recordCallOnClose();
    void showInfo();
    void editSettings();
    void showSavedChoices(const StoredChoices &saved);
    void announceTodaysBirthdays();
    void announcementHeard();
    void afterAnnouncement(const std::function<void()> &action);
    void importAddressBooks();
    void exportCalendar();
    void showExchangeReport(const QString &title, bool done, const QString &text);

    // What the start-up found, and after a save what the saved list holds.
    void showFound(const Session &session);
    void showTodayCaption(const QString &caption);
    void showCallMode(const QString &caption);
    void showEvaluation(const ListEvaluation &found);
    void showToday(const QStringList &lines);
    void showUpcoming(const QStringList &lines);
    void showMissed(const MissedBirthdays &missed);
    void evaluateSavedList(const QString &listPath);
    void showSavedListEvaluation(const std::shared_ptr<ListEvaluation> &found, const QString &failure);
    void clearResultAreas();
    void showResultLines(QPlainTextEdit *area, const QByteArrayList &parts);
    void appendLaterSlice();

    QString listFolder() const;
    AutostartState autostartState() const;
    void applyAutostartChoice(bool startWithSession);

    // The controls, under their design names, in the design's order, each with its role.
    QLabel *Label1 = nullptr; // today's date: "Heute ist der ..."
    QPushButton *Quit = nullptr; // records the call and ends the program
    QPlainTextEdit *Memo1 = nullptr; // today's birthdays
    QPlainTextEdit *Memo3 = nullptr; // the upcoming birthdays
    QLabel *Label2 = nullptr; // the heading of today's birthdays
    QLabel *Label4 = nullptr; // the heading of the upcoming ones
    QPlainTextEdit *Memo2 = nullptr; // the list editor's text, over the three result areas
    QPushButton *Ini_Info = nullptr; // opens the info dialog (TForm2)
    QPushButton *Einstellungen = nullptr; // opens the settings dialog (TForm3)
    QGroupBox *GroupBox1 = nullptr; // the editor group, usable once the announcement has been heard
    QPushButton *Ende = nullptr; // closes the editor without saving
    QPushButton *Editor = nullptr; // opens the list in the editor
    QPushButton *Save_Ende = nullptr; // saves the edited list and closes the editor
    QGroupBox *GroupBox2 = nullptr; // "Aufruf-Info", around the call mode
    QLabel *Label3 = nullptr; // the call mode in words
    QLabel *Label5 = nullptr; // the heading of the missed ones: since when they were missed
    QPlainTextEdit *Memo4 = nullptr; // the birthdays missed since the last recorded call

    // What the start-up found (take()).
    TodaysAnnouncement m_announcement;
    QString m_speechFolder; // the recordings' folder as the start read it
    QString m_listPath; // the list the start read: the editor opens it
    ListEvaluator m_evaluator; // how the start evaluated it: a save shows the saved list so
    QString m_autostartEntry;
    SettingsRecorder m_settingsFile;
    StoredChoices m_choices; // what the settings dialog opens with
    bool m_announcing = false;
    bool m_callRecorded = false; // by Quit, or by the close
    bool m_recordsOnClose = false; // the start-up wrote or read its settings
    QList<std::function<void()>> m_waitingForAnnouncement; // clicks during the announcement
    // The client's controls as designed (at this scale), for a window made larger.
    struct DesignRect {
        QWidget *control;
        QRect rect;
    };
    QList<DesignRect> m_designRects;
    int m_areasBottom = 0; // the lowest design pixel of the areas, at this scale
    QScrollArea *m_scrollArea = nullptr;
    QWidget *m_client = nullptr;
    WindowFrame *m_frame = nullptr; // the outer rectangle, fitted to the window manager's frame
    ListEditor *m_editor = nullptr;
    TForm2 *m_info = nullptr;
    TForm3 *m_settings = nullptr;
    SourceWatch *m_sourceWatch = nullptr; // the address books beside the list, while any is set
    QList<QAction *> m_readEntries; // the menu's lines naming what the window reads
    // What a long result list still has to add once the window shows (see showResultLines).
    struct LaterLines {
        QPlainTextEdit *area;
        QByteArray lines;
        qsizetype done = 0;
    };
    QList<LaterLines> m_laterLines;
    // The evaluation of a saved list, off the window thread; the last member, so that it has
    // ended before anything it reports to is taken down.
    std::jthread m_savedListEvaluation;
};

} // namespace kerbelin
