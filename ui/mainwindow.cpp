// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow.h"

#include "InfoFormular.h"
#include "Unit3.h"
#include "addressbookdialog.h"
#include "designgroupbox.h"
#include "designscale.h"
#include "errordisplay.h"
#include "listeditor.h"
#include "windowframe.h"

#include "app/autostart.h"
#include "app/contactsources.h"
#include "app/desktopactivation.h"
#include "app/listexchange.h"
#include "app/reminderstart.h"
#include "core/listdocument.h"
#include "core/listtext.h"
#include "sound/speaker.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTextBlock>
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
constexpr qsizetype LongestShownLine = 1000;
// The window's design place and outer size, frame included, in design pixels.
constexpr QPoint DesignPlace(353, 180);
constexpr QSize DesignOuterSize(669, 654);
// The areas' design heights: how they share the room of a taller window.
constexpr int Memo1Share = 97, Memo3Share = 113, AreasShare = 97 + 113 + 113;

// How many result lines an area takes before the window shows, and then in each slice: both
// well above what an area shows at once, and a slice inserts in about a hundredth of a second.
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

// Result lines (UTF-8, each ended by a line break) as an area shows them: a memo lays out a line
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

// A label sizes itself to its text, keeping its left edge: fonts do not grow exactly with the
// scale, and a label of the design's width would cut its text at some resolutions. `design` is
// its rectangle in design pixels, as are the others below.
QLabel *newLabel(const DesignScale &scale, const char *name, const QString &text, const QFont &font, QRect design,
                 QWidget *parent)
{
    auto *control = new QLabel(text, parent);
    control->setObjectName(QLatin1String(name));
    control->setTextFormat(Qt::PlainText);
    control->setFont(font);
    scale.place(control, design.x(), design.y(), design.width(), design.height());
    if (!text.isEmpty())
        SizeToText(control);
    return control;
}

// A result area's text ends in a line break: the empty line behind its last line need not fit, so
// the scroll bar shows only while a line with text is out of view (the design shows five lines
// without one). A line not laid out yet counts as out of view.
void ScrollOnlyForHiddenLines(QPlainTextEdit *area)
{
    const QTextDocument *document = area->document();
    const QAbstractTextDocumentLayout *layout = document->documentLayout();
    qreal height = 2 * document->documentMargin();
    bool known = true;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block == document->lastBlock() && block.text().isEmpty())
            break;
        const qreal blockHeight = layout->blockBoundingRect(block).height();
        known = known && blockHeight > 0;
        height += blockHeight;
    }
    const bool fits = known && height <= area->viewport()->height();
    area->setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

QPlainTextEdit *newMemo(const DesignScale &scale, const char *name, const QString &accessibleName, QRect design, QWidget *parent)
{
    auto *control = new QPlainTextEdit(parent);
    control->setObjectName(QLatin1String(name));
    control->setAccessibleName(accessibleName);
    control->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded); // none while its lines fit
    control->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    control->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    control->setTabChangesFocus(true);
    control->setFocusPolicy(Qt::StrongFocus);
    scale.place(control, design.x(), design.y(), design.width(), design.height());
    return control;
}

QPushButton *newButton(const DesignScale &scale, const char *name, const QString &text, const QString &hint, const QFont &font,
                       QRect design, QWidget *parent)
{
    auto *control = new QPushButton(text, parent);
    control->setObjectName(QLatin1String(name));
    control->setToolTip(hint);
    // A screen reader and voice control name a button by its visible caption; the hint
    // describes it.
    control->setAccessibleName(QString(text).remove(u'&'));
    control->setAccessibleDescription(hint);
    control->setFont(font);
    control->setAutoDefault(true); // Enter presses the focused button
    scale.place(control, design.x(), design.y(), design.width(), design.height());
    FitCaption(control);
    return control;
}

QGroupBox *newGroupBox(const DesignScale &scale, const char *name, const QString &title, QRect design, QWidget *parent)
{
    auto *control = new DesignGroupBox(title, parent);
    control->setObjectName(QLatin1String(name));
    scale.place(control, design.x(), design.y(), design.width(), design.height());
    return control;
}
} // namespace

MainWindow::MainWindow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Kerbelin   V3.2"));
    setupControls();
    m_frame = new WindowFrame(this, DesignPlace, DesignOuterSize);
    m_editor = new ListEditor(this, {GroupBox1, Memo2, Editor, Save_Ende, Ende});
    connectButtons();
    setupExchangeMenu();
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
    m_editor->take(session.listPath, session.evaluator.today());
    m_recordsOnClose = session.settingsApplied(); // a failed first write leaves nothing to record into
    showWhatIsRead();
    showFound(session);
    // The address books beside the list are watched once the window shows.
    if (!session.listPath.isEmpty())
        QTimer::singleShot(0, this, &MainWindow::watchSources);
}

DeviceSize MainWindow::designOuterSize()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return {DesignScale(screen, DesignOuterSize).deviceOuterSize(), screen->devicePixelRatio(),
            qRound(screen->logicalDotsPerInch() * screen->devicePixelRatio())};
}

// In the order of creation: a later control lies above an earlier one.
void MainWindow::setupControls()
{
    const DesignScale scale(this, DesignOuterSize);
    setFont(scale.font(CourierNew, 17, true));
    const ApplicationFontWhileBuilding buildingFont(font());
    setupScrolling();
    setupHeadings(scale);
    setupResultAreas(scale);
    setupEditorText(scale);
    setupButtons(scale);
    setupEditorGroup(scale);
    setupCallInfo(scale);
    const QRect occupied = m_client->childrenRect();
    m_client->setMinimumSize(occupied.right() + 1, occupied.bottom() + 1);
    for (QWidget *control : m_client->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        m_designRects.append({control, control->geometry()});
    m_areasBottom = Memo4->geometry().bottom();
    m_client->installEventFilter(this); // its resizes: the areas grow with the window
}

// A window made larger than its controls' area gives the room to the areas and the editor: the
// three areas share the height as designed, the controls below them move down, those at the
// right edge move right. At the design size every control keeps its design rectangle.
void MainWindow::growWithWindow()
{
    // The design's inside, from which on the window counts as larger (the controls' own area ends
    // a little above and left of it).
    const QSize design = m_frame ? m_client->minimumSize().expandedTo(m_frame->designClientSize()) : m_client->minimumSize();
    const int wider = std::max(0, m_client->width() - design.width());
    const int taller = std::max(0, m_client->height() - design.height());
    const int todayTaller = taller * Memo1Share / AreasShare;
    const int upcomingTaller = taller * Memo3Share / AreasShare;
    const int belowUpcoming = todayTaller + upcomingTaller;
    for (const DesignRect &designed : std::as_const(m_designRects)) {
        QWidget *control = designed.control;
        QRect rect = designed.rect;
        if (control == Memo1 || control == Memo3 || control == Memo4 || control == Memo2)
            rect.setWidth(rect.width() + wider);
        if (control == Memo1)
            rect.setHeight(rect.height() + todayTaller);
        else if (control == Label4)
            rect.translate(0, todayTaller);
        else if (control == Memo3)
            rect.adjust(0, todayTaller, 0, belowUpcoming);
        else if (control == Label5)
            rect.translate(0, belowUpcoming);
        else if (control == Memo4)
            rect.adjust(0, belowUpcoming, 0, taller);
        else if (control == Memo2)
            rect.setHeight(rect.height() + taller);
        else if (rect.top() > m_areasBottom)
            rect.translate(0, taller); // below the areas
        if (control == Einstellungen || control == Ini_Info || control == Quit)
            rect.translate(wider, 0);
        if (qobject_cast<QLabel *>(control))
            control->move(rect.topLeft()); // a label keeps the size of its text
        else
            control->setGeometry(rect);
    }
    for (QPlainTextEdit *area : {Memo1, Memo3, Memo4})
        ScrollOnlyForHiddenLines(area);
}

// The controls scroll when the window is smaller than the area they take.
void MainWindow::setupScrolling()
{
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    m_scrollArea->setWidgetResizable(true);
    m_client = new QWidget;
    m_scrollArea->setWidget(m_client);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scrollArea);
}

// Today's date, and the headings of the three result areas.
void MainWindow::setupHeadings(const DesignScale &scale)
{
    const QFont headingFont = scale.font(CourierNew, 23, true);
    Label1 = newLabel(scale, "Label1", QStringLiteral("Label1"), headingFont, {32, 8, 84, 27}, m_client);
    Label2 = newLabel(scale, "Label2", QStringLiteral("Geburtstag heute:"), headingFont, {48, 40, 238, 27}, m_client);
    Label4 = newLabel(scale, "Label4", QStringLiteral("...kommende Geburtstage"), headingFont, {128, 176, 322, 27}, m_client);
    setTextColor(Label4, QPalette::WindowText, Green);
    Label5 = newLabel(scale, "Label5", Label5DesignCaption, headingFont, {60, 344, 504, 27}, m_client);
    setTextColor(Label5, QPalette::WindowText, Red);
}

// The missed, the upcoming and today's birthdays; only the missed area takes typing.
void MainWindow::setupResultAreas(const DesignScale &scale)
{
    Memo4 = newMemo(scale, "Memo4", QStringLiteral("Verschlafene Geburtstage"), {24, 376, 609, 113}, m_client);
    Memo4->setFont(scale.font(CourierNew, 17, true));
    Memo3 = newMemo(scale, "Memo3", QStringLiteral("Kommende Geburtstage"), {24, 208, 609, 113}, m_client);
    Memo3->setFont(scale.font(CourierNew, 17, true, true));
    Memo3->setReadOnly(true);
    setTextColor(Memo3, QPalette::Text, Green);
    Memo1 = newMemo(scale, "Memo1", QStringLiteral("Geburtstage heute"), {24, 72, 609, 97}, m_client);
    Memo1->setFont(scale.font(CourierNew, 17, true, true));
    Memo1->setReadOnly(true);
    for (QPlainTextEdit *area : {Memo1, Memo3, Memo4})
        connect(
            area->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, area,
            [area] { ScrollOnlyForHiddenLines(area); }, Qt::QueuedConnection);
}

// The editor's text lies over the three areas; its selection stays marked without the focus.
void MainWindow::setupEditorText(const DesignScale &scale)
{
    Memo2 = newMemo(scale, "Memo2", QStringLiteral("Geburtstagsliste bearbeiten"), {24, 72, 609, 417}, m_client);
    QPalette palette = Memo2->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, palette.color(QPalette::Active, QPalette::HighlightedText));
    Memo2->setPalette(palette);
}

void MainWindow::setupButtons(const DesignScale &scale)
{
    const QFont buttonFont = scale.font(CourierNew, 15);
    Quit = newButton(scale, "Quit", QStringLiteral("&Quit"), QStringLiteral("Programm beenden"),
                     scale.font(CourierNew, 17, true, true), {552, 568, 73, 25}, m_client);
    Ini_Info = newButton(scale, "Ini_Info", QStringLiteral("Info"), QStringLiteral("Informationen zum Programm"), buttonFont,
                         {560, 520, 57, 25}, m_client);
    Einstellungen =
        newButton(scale, "Einstellungen", QStringLiteral("Einstellungen"), QString(), buttonFont, {520, 8, 129, 25}, m_client);
}

// Disabled until the start-up is done (and the announcement heard).
void MainWindow::setupEditorGroup(const DesignScale &scale)
{
    const QFont buttonFont = scale.font(CourierNew, 15);
    GroupBox1 = newGroupBox(scale, "GroupBox1", QStringLiteral("Editor"), {24, 512, 225, 97}, m_client);
    GroupBox1->setEnabled(false);
    Ende = newButton(scale, "Ende", QStringLiteral("Ende"), QStringLiteral("Editor ohne speichern beenden"), buttonFont,
                     {126, 56, 75, 25}, GroupBox1);
    Editor = newButton(scale, "Editor", QStringLiteral("Editor aufrufen"), QStringLiteral("Editor aufrufen"), buttonFont,
                       {40, 24, 153, 25}, GroupBox1);
    Save_Ende = newButton(scale, "Save_Ende", QStringLiteral("Save/Ende"), QStringLiteral("Editor speichern"), buttonFont,
                          {16, 56, 97, 25}, GroupBox1);
}

void MainWindow::setupCallInfo(const DesignScale &scale)
{
    GroupBox2 = newGroupBox(scale, "GroupBox2", QStringLiteral("Aufruf-Info"), {264, 520, 225, 49}, m_client);
    Label3 = newLabel(scale, "Label3", QString(), font(), {8, 24, 10, 20}, GroupBox2);
}

// Quit and the dialogs wait for the announcement; the editor group is disabled while it plays.
void MainWindow::connectButtons()
{
    connect(Quit, &QPushButton::clicked, this, [this] { afterAnnouncement([this] { recordCallAndClose(); }); });
    Quit->installEventFilter(this); // Alt+Q
    connect(Ini_Info, &QPushButton::clicked, this, [this] { afterAnnouncement([this] { showInfo(); }); });
    connect(Einstellungen, &QPushButton::clicked, this, [this] { afterAnnouncement([this] { editSettings(); }); });
    connect(Editor, &QPushButton::clicked, m_editor, &ListEditor::open);
    connect(Save_Ende, &QPushButton::clicked, m_editor, &ListEditor::save);
    connect(Ende, &QPushButton::clicked, m_editor, &ListEditor::closeUnsaved);
    // While the editor is open, Quit waits: the edits are saved or ended first.
    connect(m_editor, &ListEditor::opened, this, [this] { Quit->setEnabled(false); });
    connect(m_editor, &ListEditor::closed, this, [this] { Quit->setEnabled(true); });
    connect(m_editor, &ListEditor::saved, this, &MainWindow::evaluateSavedList);
}

// Import and export sit in the window's menu (a right click on the window, or their keys),
// which leaves the design's buttons as they are.
void MainWindow::setupExchangeMenu()
{
    auto *importing = new QAction(QStringLiteral("&Importieren…"), this);
    importing->setObjectName(QStringLiteral("Importieren"));
    importing->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    connect(importing, &QAction::triggered, this, [this] { afterAnnouncement([this] { importAddressBooks(); }); });
    auto *exporting = new QAction(QStringLiteral("&Exportieren…"), this);
    exporting->setObjectName(QStringLiteral("Exportieren"));
    exporting->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    connect(exporting, &QAction::triggered, this, [this] { afterAnnouncement([this] { exportCalendar(); }); });
    auto *sources = new QAction(QStringLiteral("&Adressbücher…"), this);
    sources->setObjectName(QStringLiteral("Adressbuecher"));
    sources->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    connect(sources, &QAction::triggered, this, [this] { afterAnnouncement([this] { chooseAddressBooks(); }); });
    addActions({importing, exporting, sources});
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

// A change in an address book beside the list shows as a save of the list does.
void MainWindow::watchSources()
{
    delete m_sourceWatch;
    m_sourceWatch = nullptr;
    if (m_evaluator.sources().isEmpty())
        return;
    m_sourceWatch = new SourceWatch(m_evaluator.sources(), this);
    connect(m_sourceWatch, &SourceWatch::changed, this, [this] { evaluateSavedList(m_listPath); });
}

// Chosen sources are saved and read at once, and watched from then on.
void MainWindow::chooseAddressBooks()
{
    QString unavailable; // without Evolution Data Server only folders can be chosen
    const QStringList books = AddressBookNames(unavailable);
    AddressBookDialog dialog(this);
    const std::optional<ContactSources> chosen = dialog.ask(m_evaluator.sources(), books);
    if (!chosen || *chosen == m_evaluator.sources())
        return;
    SaveContactSources(m_settingsFile.iniPath(), *chosen);
    m_evaluator = m_evaluator.withSources(*chosen);
    showWhatIsRead();
    watchSources();
    evaluateSavedList(m_listPath);
}

// The menu's first entries say what the window reads: the list and the address books beside it.
void MainWindow::showWhatIsRead()
{
    const ContactSources &sources = m_evaluator.sources();
    QStringList read{QStringLiteral("Liste: %1").arg(m_listPath)};
    if (!sources.books.isEmpty())
        read << QStringLiteral("Adressbücher: %1").arg(sources.books.join(QStringLiteral(", ")));
    if (!sources.folders.isEmpty())
        read << QStringLiteral("vCard-Ordner: %1").arg(sources.folders.join(QStringLiteral(", ")));
    qDeleteAll(m_readEntries);
    m_readEntries.clear();
    for (const QString &text : read) {
        auto *entry = new QAction(text, this);
        entry->setEnabled(false);
        m_readEntries << entry;
    }
    auto *separator = new QAction(this);
    separator->setSeparator(true);
    m_readEntries << separator;
    insertActions(actions().value(0), m_readEntries);
}

void MainWindow::importAddressBooks()
{
    const QStringList files =
        QFileDialog::getOpenFileNames(this, QStringLiteral("Importieren"), QDir::homePath(),
                                      QStringLiteral("Adressbücher (*.vcf *.csv *.VCF *.CSV);;Alle Dateien (*)"));
    if (!files.isEmpty())
        importFiles(files);
}

void MainWindow::exportCalendar()
{
    const QString target = QFileDialog::getSaveFileName(this, QStringLiteral("Exportieren"),
                                                        QDir::home().filePath(QStringLiteral("geburtstage.ics")),
                                                        QStringLiteral("Kalender (*.ics)"));
    if (!target.isEmpty())
        exportTo(target);
}

void MainWindow::importFiles(const QStringList &files)
{
    const ExchangeOutcome outcome = ImportIntoList(m_listPath, files, m_evaluator.today().year());
    showExchangeReport(QStringLiteral("Import"), outcome.done, outcome.text);
    if (outcome.done)
        evaluateSavedList(m_listPath);
}

void MainWindow::exportTo(const QString &icsPath)
{
    const ExchangeOutcome outcome = ExportListCalendar(m_listPath, icsPath, m_evaluator.today().year(), m_evaluator.leapDays());
    showExchangeReport(QStringLiteral("Export"), outcome.done, outcome.text);
}

// The report in a box of its own, not waited for: the window goes on answering meanwhile.
void MainWindow::showExchangeReport(const QString &title, bool done, const QString &text)
{
    if (!done) {
        ShowError(this, text);
        return;
    }
    auto *box = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("ExchangeReport"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

// Top to bottom, left to right, as the window shows its controls (the editor's text where the
// areas it covers are); Quit keeps the first focus.
void MainWindow::setupTabOrder()
{
    const QList<QWidget *> order = {Einstellungen, Memo1, Memo2, Memo3, Memo4, Editor, Save_Ende, Ende, Ini_Info, Quit};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    Quit->setFocus();
}

// Shows what the start-up found, as far as it got.
void MainWindow::showFound(const Session &session)
{
    m_frame->applyStored(session.settings.windowRect);
    if (session.settingsApplied()) {
        m_editor->startClosed();
        showCallMode(session.callModeCaption);
    }
    if (!session.todayCaption.isEmpty())
        showTodayCaption(session.todayCaption);
    showEvaluation(session.found);
    if (!session.settingsApplied())
        return; // the editor's text stands over the areas: not a state to edit in
    // The editor is there on every day: once the window is up, and after the announcement when
    // there is one. A list just made from the example opens in it, to replace the strangers.
    if (session.announces())
        QMetaObject::invokeMethod(this, &MainWindow::announceTodaysBirthdays, Qt::QueuedConnection);
    else
        GroupBox1->setEnabled(true);
    if (session.exampleListTaken)
        QMetaObject::invokeMethod(
            this, [this] { afterAnnouncement([this] { m_editor->open(); }); }, Qt::QueuedConnection);
}

void MainWindow::showTodayCaption(const QString &caption)
{
    Label1->setText(caption);
    SizeToText(Label1);
}

void MainWindow::showCallMode(const QString &caption)
{
    Label3->setText(caption);
    SizeToText(Label3);
}

// The three areas and the missed heading, as an evaluation found them.
void MainWindow::showEvaluation(const ListEvaluation &found)
{
    showToday(found.today.lines);
    showUpcoming(found.upcoming);
    showMissed(found.missed);
}

void MainWindow::showToday(const QStringList &lines)
{
    showResultLines(Memo1, {utf8Lines(lines)});
}

void MainWindow::showUpcoming(const QStringList &lines)
{
    showResultLines(Memo3, {utf8Lines(lines)});
}

// The heading keeps its design caption while no search ran.
void MainWindow::showMissed(const MissedBirthdays &missed)
{
    Label5->setText(missed.caption.isEmpty() ? Label5DesignCaption : missed.caption);
    SizeToText(Label5);
    showResultLines(Memo4, missed.days);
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
    clearResultAreas();
    showEvaluation(*found);
    if (!m_laterLines.isEmpty())
        QTimer::singleShot(0, this, &MainWindow::appendLaterSlice);
    if (!failure.isEmpty())
        ShowError(this, failure);
}

// Today's, the upcoming and the missed areas emptied, with what they still had to add.
void MainWindow::clearResultAreas()
{
    for (QPlainTextEdit *area : {Memo1, Memo3, Memo4}) {
        area->clear();
        m_laterLines.removeIf([area](const LaterLines &later) { return later.area == area; });
    }
}

void MainWindow::bringToFront(const QString &activationToken)
{
    // Qt's Wayland plugin sends the token in the environment with the window's activation.
    const bool wayland = OnWayland();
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
        m_settingsFile.recordCall(m_frame->rectToRecord());
        m_callRecorded = true;
        close();
    });
}

// A close by the frame records the call as Quit does: the birthdays it showed have been seen, and
// are not missed at the next start. A failure is shown; the window closes all the same, since
// a settings file that cannot be written must not keep it open.
void MainWindow::recordCallOnClose()
{
    if (m_callRecorded || !m_frame->isPlaced() || !m_recordsOnClose)
        return;
    m_callRecorded = true;
    RunHandler(this, [this] { m_settingsFile.recordCall(m_frame->rectToRecord()); });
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

void MainWindow::offerKeptEdits()
{
    m_editor->offerKeptEdits();
}

bool MainWindow::keepUnsavedEdits()
{
    return m_editor->keepUnsavedEdits();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_announcing) { // closed by its frame: once the announcement has been heard
        event->ignore();
        afterAnnouncement([this] { close(); });
        return;
    }
    if (!m_editor->allowsWindowToClose()) {
        event->ignore();
        return;
    }
    recordCallOnClose();
    QWidget::closeEvent(event);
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
        m_settingsFile.save(m_frame->rectToRecord(), answer->choices);
        m_choices = answer->choices;
        showSavedChoices(answer->choices);
        if (answer->startWithSession)
            applyAutostartChoice(*answer->startWithSession);
        // The reminder runs from now on where the session starts it; one already running stays.
        if (answer->choices.notifications && AutostartEntryStartsSession(m_autostartEntry))
            if (const QString failure = StartReminder(); !failure.isEmpty())
                throw KerbelinError(failure);
    });
}

// The window shows saved choices at once: the call mode, and the list under the 29 February rule
// (evaluated as after an editor's save: the same day and last call, nothing announced).
void MainWindow::showSavedChoices(const StoredChoices &saved)
{
    showCallMode(CallModeCaption(quint8(saved.callMode)));
    const LeapDayRule leapDays = LeapDayRuleOf(saved.leapDays);
    if (leapDays == m_evaluator.leapDays())
        return;
    m_evaluator = m_evaluator.withLeapDays(leapDays);
    if (ListFileExists(m_listPath))
        evaluateSavedList(m_listPath);
}

QString MainWindow::listFolder() const
{
    return QFileInfo(m_listPath).absolutePath();
}

AutostartState MainWindow::autostartState() const
{
    if (!HasAutostartEntry(m_autostartEntry))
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
    const bool firstShow = visible && !m_frame->isPlaced();
    if (firstShow)
        m_frame->placeBeforeFirstShow();
    QWidget::setVisible(visible);
    if (!firstShow)
        return;
    windowHandle()->installEventFilter(this); // the first exposure
    m_frame->watchForFrame();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Alt+Q quits at once; a button's own mnemonic shows it pressed for a tenth of a second first.
    if (watched == Quit && event->type() == QEvent::Shortcut) {
        Quit->click();
        return true;
    }
    if (watched == m_client && event->type() == QEvent::Resize)
        growWithWindow();
    // The first exposure is painted at once; the long lists' slices follow it.
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
        windowHandle()->removeEventFilter(this);
        if (!m_laterLines.isEmpty())
            QTimer::singleShot(0, this, &MainWindow::appendLaterSlice);
    }
    return QWidget::eventFilter(watched, event);
}

// The first screenfuls go into the area at once, in one insertion (a memo lays itself out anew
// after every insertion). A memo takes seconds to hold hundreds of thousands of lines (a huge
// list, a year missed): the rest follows slice by slice once the window is on the screen
// (eventFilter), while it answers.
void MainWindow::showResultLines(QPlainTextEdit *area, const QByteArrayList &parts)
{
    QByteArray firstLines;
    qsizetype linesLeft = LinesShownAtOnce;
    for (const QByteArray &part : parts) {
        const qsizetype firstPart = endOfLines(part, 0, linesLeft);
        const QByteArrayView shownNow = QByteArrayView(part).first(firstPart);
        firstLines += shownNow;
        linesLeft -= std::count(shownNow.begin(), shownNow.end(), '\n');
        if (firstPart < part.size())
            m_laterLines.append({area, part, firstPart});
    }
    if (!firstLines.isEmpty())
        area->insertPlainText(shownLines(firstLines)); // at the caret
}

void MainWindow::appendLaterSlice()
{
    if (m_laterLines.isEmpty())
        return; // taken away by the lines of a saved list
    LaterLines &later = m_laterLines.first();
    const qsizetype end = endOfLines(later.lines, later.done, LinesPerSlice);
    QTextCursor cursor(later.area->document());
    cursor.movePosition(QTextCursor::End); // behind what came before, wherever the caret is now
    cursor.insertText(shownLines(QByteArrayView(later.lines).sliced(later.done, end - later.done)));
    later.done = end;
    if (later.done == later.lines.size())
        m_laterLines.removeFirst();
    if (!m_laterLines.isEmpty())
        QTimer::singleShot(0, this, &MainWindow::appendLaterSlice);
}

} // namespace kerbelin
