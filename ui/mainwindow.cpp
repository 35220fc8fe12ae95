#include "mainwindow.h"

#include "InfoFormular.h"
#include "Unit3.h"
#include "designgroupbox.h"
#include "designscale.h"
#include "editormessages.h"
#include "errordisplay.h"
#include "windowplacement.h"

#include "app/autostart.h"
#include "app/desktopactivation.h"
#include "app/unsavededits.h"
#include "core/listtext.h"
#include "sound/speaker.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace kerbelin {

namespace {
const QColor Green(0, 128, 0);
const QColor Red(255, 0, 0);
// How long, and how often, the window looks for the frame a window manager gives it.
constexpr int FrameWaitMs = 1000;
constexpr int FrameWatchIntervalMs = 20;
constexpr qsizetype LongestShownLine = 1000;
// How often a save that waits for the list's lock tries again.
constexpr int LockRetryMs = 25;
// The window's outer size as designed, in design pixels. Its inside is the outer size at the
// desktop's scale less a slim frame, in screen pixels (borders of one, a title bar of 20, a
// bottom edge of 5: openbox's). A window that opens at the design size gets that inside, and the
// frame the window manager draws (GNOME's title bar of 37 pixels, KDE's of 41) comes on top.
constexpr QSize DesignOuterSize(669, 654);
constexpr QMargins DesignFrame(1, 20, 1, 5);

// How many result lines a memo takes before the window shows, and then in each slice: both
// well above what a memo shows at once, and a slice inserts in about a hundredth of a second.
constexpr qsizetype LinesShownAtOnce = 200;
constexpr qsizetype LinesPerSlice = 2000;

// Result lines in UTF-8, each ended by a line break.
QByteArray utf8Lines(const QStringList &lines)
{
    QByteArray text;
    for (const QString &line : lines)
        text += line.toUtf8() + '\n';
    return text;
}

// Where the `count` lines from `from` end (behind their line breaks), or the end of `text`.
qsizetype endOfLines(QByteArrayView text, qsizetype from, qsizetype count)
{
    for (qsizetype end = from; count > 0; --count) {
        end = text.indexOf('\n', end);
        if (end < 0)
            return text.size();
        from = ++end;
    }
    return from;
}

// Result lines (UTF-8, each ended by a line break) as a memo shows them: a memo lays out a line
// of megabytes for minutes, and no name is that long but in a broken list.
QString shownLines(QByteArrayView lines)
{
    QString text = DecodeUtf8(lines);
    for (qsizetype start = 0, end; start < text.size(); start = end + 1) {
        end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        if (end - start > LongestShownLine) {
            text.replace(start + LongestShownLine, end - start - LongestShownLine, u'…');
            end = start + LongestShownLine + 1;
        }
    }
    return text;
}

void setTextColor(QWidget *widget, QPalette::ColorRole role, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
}
// Qt's Wayland plugin ("wayland", or a variant such as "wayland-egl"): the compositor places the
// window and gives the front only with an activation token.
bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}
} // namespace

MainWindow::MainWindow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Kerbelin   V3.2"));
    setupControls();
    setupTabOrder();
}

void MainWindow::take(const Session &session)
{
    m_announcement = session.announcement;
    m_speechFolder = session.settings.choices.speechFolder;
    m_listPath = session.listPath;
    m_evaluator = session.evaluator;
    m_autostartEntry = session.autostartEntry;
    m_settingsFile = session.recorder;
    m_choices = session.storedChoices();
    showFound(session);
}

DeviceSize MainWindow::designOuterSize()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return {DesignScale(screen, DesignOuterSize).deviceOuterSize(), screen->devicePixelRatio()};
}

void MainWindow::setupControls()
{
    const DesignScale scale(this, DesignOuterSize);
    const auto at = [&scale](QWidget *control, int left, int top, int width, int height) {
        scale.place(control, left, top, width, height);
    };
    const auto designFont = [&scale](const QString &family, int pixels, bool bold = false, bool italic = false) {
        return scale.font(family, pixels, bold, italic);
    };
    setFont(designFont(CourierNew, 17, true));
    const ApplicationFontWhileBuilding buildingFont(font());

    // The controls scroll when the window is smaller than the area they take.
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    m_scrollArea->setWidgetResizable(true);
    m_client = new QWidget;
    m_scrollArea->setWidget(m_client);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scrollArea);

    // A label sizes itself to its text, keeping its left edge: fonts do not grow exactly with the
    // scale, and a label of the design's width would cut its text at some resolutions.
    const auto label = [&](const char *name, const QString &text, const QFont &font, int left, int top, int width, int height,
                           QWidget *parent) {
        auto *control = new QLabel(text, parent);
        control->setObjectName(QLatin1String(name));
        control->setTextFormat(Qt::PlainText);
        control->setFont(font);
        at(control, left, top, width, height);
        if (!text.isEmpty())
            SizeToText(control);
        return control;
    };
    const auto memo = [&](const char *name, const QString &accessibleName, int left, int top, int width, int height) {
        auto *control = new QPlainTextEdit(m_client);
        control->setObjectName(QLatin1String(name));
        control->setAccessibleName(accessibleName);
        control->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        control->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        control->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        control->setTabChangesFocus(true);
        control->setFocusPolicy(Qt::StrongFocus);
        at(control, left, top, width, height);
        return control;
    };
    const QFont buttonFont = designFont(CourierNew, 15);
    const auto button = [&](const char *name, const QString &text, const QString &hint, const QFont &font, int left, int top,
                            int width, int height, QWidget *parent) {
        auto *control = new QPushButton(text, parent);
        control->setObjectName(QLatin1String(name));
        control->setToolTip(hint);
        // A screen reader and voice control name a button by its visible caption; the hint
        // describes it.
        control->setAccessibleName(QString(text).remove(u'&'));
        control->setAccessibleDescription(hint);
        control->setFont(font);
        control->setAutoDefault(true); // Enter presses the focused button
        at(control, left, top, width, height);
        FitCaption(control);
        return control;
    };

    // In the order of creation: a later control lies above an earlier one.
    const QFont headingFont = designFont(CourierNew, 23, true);
    Label1 = label("Label1", QStringLiteral("Label1"), headingFont, 32, 8, 84, 27, m_client);
    Label2 = label("Label2", QStringLiteral("Geburtstag heute:"), headingFont, 48, 40, 238, 27, m_client);
    Label4 = label("Label4", QStringLiteral("...kommende Geburtstage"), headingFont, 128, 176, 322, 27, m_client);
    setTextColor(Label4, QPalette::WindowText, Green);
    Label5 = label("Label5", Label5DesignCaption, headingFont, 60, 344, 504, 27, m_client);
    setTextColor(Label5, QPalette::WindowText, Red);

    Memo4 = memo("Memo4", QStringLiteral("Verschlafene Geburtstage"), 24, 376, 609, 113);
    Memo4->setFont(designFont(CourierNew, 17, true));
    Memo3 = memo("Memo3", QStringLiteral("Kommende Geburtstage"), 24, 208, 609, 113);
    Memo3->setFont(designFont(CourierNew, 17, true, true));
    Memo3->setReadOnly(true);
    setTextColor(Memo3, QPalette::Text, Green);
    Memo1 = memo("Memo1", QStringLiteral("Geburtstage heute"), 24, 72, 609, 97);
    Memo1->setFont(designFont(CourierNew, 17, true, true));
    Memo1->setReadOnly(true);
    Memo2 = memo("Memo2", QStringLiteral("Geburtstagsliste bearbeiten"), 24, 72, 609, 417);
    QPalette editorPalette = Memo2->palette(); // the selection stays marked without the focus
    editorPalette.setColor(QPalette::Inactive, QPalette::Highlight, editorPalette.color(QPalette::Active, QPalette::Highlight));
    editorPalette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                           editorPalette.color(QPalette::Active, QPalette::HighlightedText));
    Memo2->setPalette(editorPalette);

    Quit = button("Quit", QStringLiteral("&Quit"), QStringLiteral("Programm beenden"), designFont(CourierNew, 17, true, true),
                  552, 568, 73, 25, m_client);
    Ini_Info = button("Ini_Info", QStringLiteral("Info"), QStringLiteral("Informationen zum Programm"), buttonFont, 560, 520, 57,
                      25, m_client);
    Einstellungen = button("Einstellungen", QStringLiteral("Einstellungen"), QString(), buttonFont, 520, 8, 129, 25, m_client);

    GroupBox1 = new DesignGroupBox(QStringLiteral("Editor"), m_client);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    at(GroupBox1, 24, 512, 225, 97);
    GroupBox1->setEnabled(false);
    Ende = button("Ende", QStringLiteral("Ende"), QStringLiteral("Editor ohne speichern beenden"), buttonFont, 126, 56, 75, 25,
                  GroupBox1);
    Editor = button("Editor", QStringLiteral("Editor aufrufen"), QStringLiteral("Editor aufrufen"), buttonFont, 40, 24, 153, 25,
                    GroupBox1);
    Save_Ende = button("Save_Ende", QStringLiteral("Save/Ende"), QStringLiteral("Editor speichern"), buttonFont, 16, 56, 97, 25,
                       GroupBox1);

    GroupBox2 = new DesignGroupBox(QStringLiteral("Aufruf-Info"), m_client);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    at(GroupBox2, 264, 520, 225, 49);
    Label3 = label("Label3", QString(), font(), 8, 24, 10, 20, GroupBox2);

    connect(Quit, &QPushButton::clicked, this, [this] { afterAnnouncement([this] { recordCallAndClose(); }); });
    Quit->installEventFilter(this); // Alt+Q
    connect(Editor, &QPushButton::clicked, this, &MainWindow::openListInEditor);
    connect(Save_Ende, &QPushButton::clicked, this, &MainWindow::saveEditedList);
    m_lockWait = new QTimer(this);
    m_lockWait->setSingleShot(true);
    m_lockWait->setInterval(LockRetryMs);
    connect(m_lockWait, &QTimer::timeout, this, &MainWindow::tryToSave);
    connect(Ende, &QPushButton::clicked, this, &MainWindow::closeEditorUnsaved);
    connect(Ini_Info, &QPushButton::clicked, this, [this] { afterAnnouncement([this] { showInfo(); }); });
    connect(Einstellungen, &QPushButton::clicked, this, [this] { afterAnnouncement([this] { editSettings(); }); });

    const QRect occupied = m_client->childrenRect();
    m_client->setMinimumSize(occupied.right() + 1, occupied.bottom() + 1);

    // The design's place and outer size, in device pixels; the settings replace them during the
    // start-up. The size is scaled like the controls, so that the window fits them.
    m_designOuterRect = QRect(QPoint(353, 180), scale.deviceOuterSize());
    m_designClientSize = ScaledRect(QRect(QPoint(), scale.deviceOuterSize()) - DesignFrame, 1.0 / devicePixelRatioF()).size();
    setOuterRect(m_designOuterRect);
}

void MainWindow::setupTabOrder()
{
    const QList<QWidget *> order = {Quit, Memo1, Memo3, Memo2, Ini_Info, Einstellungen, Ende, Editor, Save_Ende, Memo4};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    Quit->setFocus();
}

// Shows what the start-up found, as far as it got.
void MainWindow::showFound(const Session &session)
{
    applyStoredRect(session.settings.windowRect);
    if (session.settingsApplied()) {
        Memo2->hide();
        Save_Ende->setEnabled(false);
        Ende->setEnabled(false);
        Label3->setText(session.callModeCaption);
        SizeToText(Label3);
    }
    if (!session.todayCaption.isEmpty()) {
        Label1->setText(session.todayCaption);
        SizeToText(Label1);
    }
    showEvaluation(session.found);
    if (!session.settingsApplied())
        return; // the editor's memo stands over the areas: not a state to edit in
    // The editor is there on every day: once the window is up, and after the announcement when
    // there is one. A list just made from the example opens in it, to replace the strangers.
    if (session.announces())
        QMetaObject::invokeMethod(this, &MainWindow::announceTodaysBirthdays, Qt::QueuedConnection);
    else
        GroupBox1->setEnabled(true);
    if (session.exampleListTaken)
        QMetaObject::invokeMethod(
            this, [this] { afterAnnouncement([this] { openListInEditor(); }); }, Qt::QueuedConnection);
}

// The three areas and the missed heading, as an evaluation found them.
void MainWindow::showEvaluation(const ListEvaluation &found)
{
    showResultLines(Memo1, {utf8Lines(found.today.lines)});
    showResultLines(Memo3, {utf8Lines(found.upcoming)});
    Label5->setText(found.missed.caption.isEmpty() ? Label5DesignCaption : found.missed.caption);
    SizeToText(Label5);
    showResultLines(Memo4, found.missed.days);
}

// After a save the areas show the saved list, evaluated as at the start, on a thread of its own
// (a large list takes a while): the last call stays as it was, and nothing is announced.
void MainWindow::evaluateSavedList(const QString &listPath)
{
    m_savedListEvaluation = std::jthread([this, listPath, evaluator = m_evaluator] {
        auto found = std::make_shared<ListEvaluation>();
        QString failure;
        try {
            evaluator.evaluate(listPath, *found);
        } catch (const KerbelinError &error) {
            failure = error.message();
        } catch (const std::bad_alloc &) {
            failure = QStringLiteral("Nicht genügend Speicher, um die Liste auszuwerten");
        }
        QMetaObject::invokeMethod(
            this, [this, found, failure] { showSavedListEvaluation(found, failure); }, Qt::QueuedConnection);
    });
}

void MainWindow::showSavedListEvaluation(const std::shared_ptr<ListEvaluation> &found, const QString &failure)
{
    for (QPlainTextEdit *memo : {Memo1, Memo3, Memo4}) {
        memo->clear();
        m_laterLines.removeIf([memo](const LaterLines &later) { return later.memo == memo; });
    }
    showEvaluation(*found);
    if (!m_laterLines.isEmpty())
        QTimer::singleShot(0, this, &MainWindow::appendLaterSlice);
    if (!failure.isEmpty())
        ShowError(this, failure);
}

// The stored values replace the design's, each where the settings hold one. A length stored at
// another device pixel ratio is converted to this one, and is no smaller than the design's here:
// the user never made the window smaller at this scale.
void MainWindow::applyStoredRect(const StoredRect &stored)
{
    const double conversion = devicePixelRatioF() / stored.ratio;
    const bool sameScale = qFuzzyCompare(conversion, 1.0);
    const auto length = [&](std::optional<qint32> storedLength, int designLength) {
        if (!storedLength)
            return designLength;
        return sameScale ? *storedLength : std::max(qRound(*storedLength * conversion), designLength);
    };
    QRect rect = m_outerRect;
    rect.moveTop(stored.top.value_or(rect.top()));
    rect.moveLeft(stored.left.value_or(rect.left()));
    rect.setWidth(length(stored.width, rect.width()));
    rect.setHeight(length(stored.height, rect.height()));
    setOuterRect(rect);
}

void MainWindow::bringToFront(const QString &activationToken)
{
    // Qt's Wayland plugin sends the token in the environment with the window's activation.
    const bool wayland = onWayland();
    if (wayland) {
        const QString token = activationToken.isEmpty() ? RequestActivationToken() : activationToken;
        if (!token.isEmpty())
            qputenv("XDG_ACTIVATION_TOKEN", token.toLatin1());
    }
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
    if (wayland)
        qunsetenv("XDG_ACTIVATION_TOKEN"); // this request's alone
}

void MainWindow::recordCallAndClose()
{
    RunHandler(this, [this] {
        m_settingsFile.recordCall(rectToRecord());
        close();
    });
}

TForm2 *MainWindow::infoDialog()
{
    if (!m_info)
        m_info = new TForm2(this);
    return m_info;
}

TForm3 *MainWindow::settingsDialog()
{
    if (!m_settings)
        m_settings = new TForm3(this);
    return m_settings;
}

void MainWindow::openListInEditor()
{
    RunHandler(this, [this] {
        if (!ListFileExists(m_listPath))
            return; // the editor never creates the list
        Memo2->show(); // a list that cannot be loaded leaves the editor open and empty
        Quit->setEnabled(false);
        openEditor(LoadListDocument(m_listPath), std::nullopt);
    });
}

void MainWindow::openEditor(ListDocument document, const std::optional<QString> &edited)
{
    m_lockWait->stop(); // a save that waited is replaced by the list loaded anew
    Memo2->show();
    Quit->setEnabled(false);
    m_listDocument = std::move(document);
    m_markedChanged = edited.has_value(); // kept edits stay to be saved
    Memo2->setPlainText(edited.value_or(m_listDocument.text));
    Memo2->setFocus();
    Save_Ende->setEnabled(true);
    Ende->setEnabled(true);
}

void MainWindow::offerKeptEdits()
{
    RunHandler(this, [this] {
        const std::optional<KeptEdits> kept = FindKeptEdits(m_listPath);
        if (!kept)
            return;
        switch (AskToRestoreEdits(this, FullPath(m_listPath), kept->when)) {
        case RestoreChoice::Later: return;
        case RestoreChoice::Discard: break;
        case RestoreChoice::Open:
            GroupBox1->setEnabled(true); // Save/Ende, whatever the day
            openEditor(ListDocumentOf(m_listPath, kept->base), kept->text);
            break;
        }
        DiscardKeptEdits(m_listPath);
    });
}

// The save waits for the list's write lock without holding the window up: it tries at once,
// then every few milliseconds, for as long as a writer waits. When another program holds the
// list for longer, the save fails as any failed save: the edits stay, to be saved again.
void MainWindow::saveEditedList()
{
    if (m_lockWait->isActive())
        return; // a save is already waiting
    if (!confirmLinesNeverShown())
        return; // back to the editor
    Memo2->hide();
    m_lockWaitEnds = std::chrono::steady_clock::now() + WriteLockPatience;
    tryToSave();
}

// A typo in a date would be saved and never shown: the lines with a comma that no start will
// show are named first, to be saved anyway or mended.
bool MainWindow::confirmLinesNeverShown()
{
    const SkippedLines never = LinesNeverShown(editorText().toUtf8(), m_evaluator.today().year());
    if (never.isEmpty() || AskToSaveLinesNeverShown(this, never))
        return true;
    Memo2->setFocus();
    return false;
}

void MainWindow::tryToSave()
{
    RunHandler(this, [this] {
        const QString path = SavePathOf(m_listDocument);
        if (const std::unique_ptr<WriteLock> lock = WriteLock::tryTake(path)) {
            saveUnderLock(*lock);
        } else if (std::chrono::steady_clock::now() < m_lockWaitEnds) {
            m_lockWait->start();
        } else {
            m_closeAfterSave = false;
            throw FileInUseError(path);
        }
    });
}

void MainWindow::saveUnderLock(const WriteLock &lock)
{
    const ListSave save = SaveListDocument(m_listDocument, editorText(), lock);
    if (!save.saved) {
        // Another program changed the same lines, or left the list damaged: the editor holds
        // both edits (or the user's, unmerged), and saving again writes that over the list as
        // the save found it. It stays marked as changed, even where it now equals the file.
        m_listDocument = save.document;
        m_markedChanged = true;
        m_closeAfterSave = false;
        Memo2->setPlainText(save.text);
        Memo2->show();
        Memo2->setFocus();
        ShowNotice(this, true, ConflictMessage(save));
        return;
    }
    m_markedChanged = false;
    closeEditor();
    evaluateSavedList(lock.path());
    if (save.mergedWithOthers)
        ShowNotice(this, false, MergedMessage(save));
    if (!save.newEncodingCause.isEmpty())
        ShowNotice(this, false, NewEncodingMessage(save));
    if (m_closeAfterSave) {
        m_closeAfterSave = false;
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

void MainWindow::closeEditor()
{
    Memo2->hide();
    Save_Ende->setEnabled(false);
    Ende->setEnabled(false);
    Quit->setEnabled(true);
    Editor->setFocus(); // not into the missed-birthdays area, where typing would edit it
}

bool MainWindow::hasUnsavedEdits() const
{
    return Save_Ende->isEnabled() && (m_markedChanged || editorText() != m_listDocument.text);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_announcing) { // closed by its frame: once the announcement has been heard
        event->ignore();
        afterAnnouncement([this] { close(); });
        return;
    }
    if (!hasUnsavedEdits()) {
        QWidget::closeEvent(event);
        return;
    }
    switch (AskToSaveEdits(this, QFileInfo(m_listDocument.path).fileName())) {
    case EditsChoice::Save:
        saveEditedList();
        if (m_lockWait->isActive()) {
            m_closeAfterSave = true; // once the save is written, after the wait for the lock
            event->ignore();
        } else if (Save_Ende->isEnabled()) {
            event->ignore(); // not saved: the edits stay
        } else {
            event->accept();
        }
        return;
    case EditsChoice::Discard:
        m_markedChanged = false;
        event->accept();
        return;
    case EditsChoice::Keep: event->ignore(); return;
    }
}

bool MainWindow::keepUnsavedEdits()
{
    if (!hasUnsavedEdits())
        return true;
    bool kept = false;
    try {
        const WriteLock lock(SavePathOf(m_listDocument));
        kept = SaveListDocument(m_listDocument, editorText(), lock).saved;
    } catch (const KerbelinError &) {
        // Not saved: kept for the next start instead.
    }
    try {
        if (!kept)
            KeepUnsavedEdits(m_listDocument, editorText());
        kept = true;
    } catch (const KerbelinError &) {
    }
    if (kept) {
        m_markedChanged = false;
        closeEditor(); // nothing left to ask about
    }
    return kept;
}

QString MainWindow::editorText() const
{
    // The document's raw text, whose paragraph separators are the line breaks: toPlainText()
    // would also turn no-break spaces into blanks and U+2028 into line breaks.
    QString text = Memo2->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

void MainWindow::closeEditorUnsaved()
{
    m_lockWait->stop();
    m_markedChanged = false;
    m_closeAfterSave = false;
    closeEditor();
}

void MainWindow::showInfo()
{
    TForm2 *info = infoDialog();
    info->move(pos());
    info->exec();
}

void MainWindow::editSettings()
{
    TForm3 *settings = settingsDialog();
    settings->move(pos());
    // Given the stored choices, so that saving unchanged changes nothing.
    const std::optional<SettingsAnswer> answer = settings->ask(m_choices, autostartState());
    if (!answer)
        return;
    RunHandler(this, [this, &answer] {
        m_settingsFile.save(rectToRecord(), answer->choices);
        m_choices = answer->choices;
        if (answer->startWithSession)
            applyAutostartChoice(*answer->startWithSession);
    });
}

QString MainWindow::listFolder() const
{
    return QFileInfo(m_listPath).absolutePath();
}

AutostartState MainWindow::autostartState() const
{
    if (!QFileInfo(m_autostartEntry).isFile())
        return {};
    const QString folder = AutostartFolder(m_autostartEntry);
    const bool sameFolder = !folder.isEmpty() && QFileInfo(folder) == QFileInfo(listFolder());
    return {true, sameFolder ? QString() : folder};
}

// As "--autostart" in the list's folder, or "--no-autostart".
void MainWindow::applyAutostartChoice(bool startWithSession)
{
    if (startWithSession)
        EnableAutostart(m_autostartEntry, QCoreApplication::applicationFilePath(), listFolder());
    else
        RemoveAutostartEntry(m_autostartEntry);
}

// The announcement plays on the event loop: the window repaints and answers meanwhile. The
// editor opens once it has been heard.
void MainWindow::announceTodaysBirthdays()
{
    m_announcing = true;
    QList<AnnouncementSound> sounds;
    if (HasWaveOutput())
        sounds = AnnouncementSequence(m_speechFolder, m_announcement.keys, m_announcement.count);
    StartAnnouncement(sounds, [window = QPointer(this)] {
        if (window)
            window->announcementHeard();
    });
}

void MainWindow::announcementHeard()
{
    m_announcing = false;
    GroupBox1->setEnabled(true);
    for (const std::function<void()> &action : std::exchange(m_waitingForAnnouncement, {}))
        action();
}

void MainWindow::afterAnnouncement(const std::function<void()> &action)
{
    if (m_announcing)
        m_waitingForAnnouncement.append(action);
    else
        action();
}

void MainWindow::setVisible(bool visible)
{
    // Only the first show: a restore after minimising keeps the size the user gave the window.
    const bool firstShow = visible && !m_placed;
    if (firstShow)
        placeBeforeFirstShow();
    QWidget::setVisible(visible);
    if (firstShow)
        windowHandle()->installEventFilter(this); // the first exposure
    if (firstShow && !m_settled)
        watchForFrame();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Alt+Q quits at once; a button's own mnemonic shows it pressed for a tenth of a second first.
    if (watched == Quit && event->type() == QEvent::Shortcut) {
        Quit->click();
        return true;
    }
    // The first exposure is painted at once; the long lists' slices follow it.
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
        windowHandle()->removeEventFilter(this);
        if (!m_laterLines.isEmpty())
            QTimer::singleShot(0, this, &MainWindow::appendLaterSlice);
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    fitToFrame();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitToFrame();
}

void MainWindow::placeBeforeFirstShow()
{
    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens << ScaledRect(screen->availableGeometry(), screen->devicePixelRatio());
    // At least a title bar and a control, at this display's resolution.
    const DesignScale scale(this, DesignOuterSize);
    m_outerRect =
        UsableOuterRect(m_outerRect, screens, {m_designOuterRect.size(), {scale.deviceLength(200), scale.deviceLength(100)}});
    m_opensWithDesignInside = m_outerRect.size() == m_designOuterRect.size();
    m_placed = true;
    // Before the window exists, a position is the frame's: the window manager places the frame
    // there once it has made one.
    move(ScaledRect(m_outerRect, 1.0 / devicePixelRatioF()).topLeft());
    fitOuterSize();
}

void MainWindow::watchForFrame()
{
    // No event tells when a window manager has framed the window: look until it has, or for a
    // while without one.
    auto *frameWatch = new QTimer(this);
    frameWatch->setInterval(FrameWatchIntervalMs);
    connect(frameWatch, &QTimer::timeout, this, [this, frameWatch, ticks = 0]() mutable {
        fitToFrame();
        if (m_settled || ++ticks * FrameWatchIntervalMs >= FrameWaitMs) {
            m_settled = true;
            frameWatch->deleteLater();
        }
    });
    frameWatch->start();
}

// The frame fits around the inside: the design's where the frame then fits on the screen (it
// opens at the design size), else the stored or fitted outer size's.
void MainWindow::fitOuterSize()
{
    m_appliedMargins = frameMargins();
    m_settled = !m_appliedMargins.isNull();
    const QRect logicalOuter = ScaledRect(m_outerRect, 1.0 / devicePixelRatioF());
    if (m_opensWithDesignInside && fitsOnScreen(QRect(logicalOuter.topLeft(), m_designClientSize.grownBy(m_appliedMargins))))
        resize(m_designClientSize);
    else
        resize(logicalOuter.size().shrunkBy(m_appliedMargins));
}

// Whether the outer rectangle `logical` lies within the screen's work area; on Wayland, where the
// compositor places the window, whether its size fits there.
bool MainWindow::fitsOnScreen(const QRect &logical) const
{
    const QRect available = screen()->availableGeometry();
    if (onWayland())
        return available.width() >= logical.width() && available.height() >= logical.height();
    return available.contains(logical);
}

void MainWindow::fitToFrame()
{
    if (m_placed && !m_settled && frameMargins() != m_appliedMargins)
        fitOuterSize();
}

QMargins MainWindow::frameMargins() const
{
    return windowHandle() ? windowHandle()->frameMargins() : QMargins();
}

QRect MainWindow::outerRect() const
{
    return m_placed ? ScaledRect(frameGeometry(), devicePixelRatioF()) : m_outerRect;
}

// On Wayland the compositor places the window and never tells where: what Qt reports there as the
// position is its own decoration's offset, not a place on the screen.
RecordedRect MainWindow::rectToRecord() const
{
    return {outerRect(), !onWayland(), devicePixelRatioF()};
}

void MainWindow::setOuterRect(const QRect &rect)
{
    m_outerRect = rect;
    // Until the first show the frame is unknown: the hidden window just takes the values.
    const QRect logical = ScaledRect(m_outerRect, 1.0 / devicePixelRatioF());
    move(logical.topLeft());
    resize(logical.size());
}

// The first screenfuls go into the memo at once, in one insertion (a memo lays itself out anew
// after every insertion). A memo takes seconds to hold hundreds of thousands of lines (a huge
// list, a year missed): the rest follows slice by slice once the window is on the screen
// (eventFilter), while it answers.
void MainWindow::showResultLines(QPlainTextEdit *memo, const QByteArrayList &parts)
{
    QByteArray firstLines;
    qsizetype linesLeft = LinesShownAtOnce;
    for (const QByteArray &part : parts) {
        const qsizetype firstPart = endOfLines(part, 0, linesLeft);
        const QByteArrayView shownNow = QByteArrayView(part).first(firstPart);
        firstLines += shownNow;
        linesLeft -= std::count(shownNow.begin(), shownNow.end(), '\n');
        if (firstPart < part.size())
            m_laterLines.append({memo, part, firstPart});
    }
    if (!firstLines.isEmpty())
        memo->insertPlainText(shownLines(firstLines)); // at the caret
}

void MainWindow::appendLaterSlice()
{
    if (m_laterLines.isEmpty())
        return; // taken away by the lines of a saved list
    LaterLines &later = m_laterLines.first();
    const qsizetype end = endOfLines(later.lines, later.done, LinesPerSlice);
    QTextCursor cursor(later.memo->document());
    cursor.movePosition(QTextCursor::End); // behind what came before, wherever the caret is now
    cursor.insertText(shownLines(QByteArrayView(later.lines).sliced(later.done, end - later.done)));
    later.done = end;
    if (later.done == later.lines.size())
        m_laterLines.removeFirst();
    if (!m_laterLines.isEmpty())
        QTimer::singleShot(0, this, &MainWindow::appendLaterSlice);
}

} // namespace kerbelin
