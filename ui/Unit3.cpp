// SPDX-License-Identifier: GPL-3.0-or-later
#include "Unit3.h"

#include "designgroupbox.h"
#include "designscale.h"
#include "editormessages.h"

#include "sound/announcement.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace kerbelin {

namespace {
// The design's 326 x 339, wider for the folder's picker beside its field; below the design's
// controls the day of 29 February, the autostart and the reminder, and below every control the
// two buttons.
constexpr int ButtonsTop = 536;
// Sums up the outermost controls plus a margin of 16: the picker ends at 313 + 95 = 408, which
// gives 424, and the buttons, 25 high, end at 561, which gives 577. A control placed further out
// needs a larger size here, as the window is sized from it.
constexpr QSize DesignClientSize(424, ButtonsTop + 25 + 16);
// The order carries meaning: LeapDayRuleOf() of the stored value, taken as a number, selects the
// item, and the index of a newly picked item is what gets saved. Reordering the texts would change
// what existing settings mean.
const QString LeapDayItems[] = {QStringLiteral("am 28.02."), QStringLiteral("am 01.03."), QStringLiteral("nur am 29.02.")};
} // namespace

TForm3::TForm3(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Einstellungen"));
    setWindowFlags(Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setupControls();
}

void TForm3::setupControls()
{
    const DesignScale scale(this, DesignClientSize);
    setFont(scale.font(MsSansSerif, 13));

    Label1 = new QLabel(QStringLiteral("Sprachausgabe-Pfad (Wav-Dateien)"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    scale.place(Label1, 48, 200, 219, 16);
    SizeToText(Label1);

    Edit1 = new QLineEdit(QStringLiteral("C:\\Alphabet\\"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(QStringLiteral("Sprachausgabe-Pfad"));
    scale.place(Edit1, 56, 224, 249, 24);
    Label1->setBuddy(Edit1);

    m_pickFolder = new QPushButton(QStringLiteral("Durchsuchen…"), this);
    m_pickFolder->setObjectName(QStringLiteral("Durchsuchen"));
    // A push button in a QDialog is auto-default unless told otherwise, and Enter in the path
    // field could then open the folder picker.
    m_pickFolder->setAutoDefault(false);
    scale.place(m_pickFolder, 313, 223, 95, 26);
    FitCaption(m_pickFolder);
    connect(m_pickFolder, &QPushButton::clicked, this, &TForm3::pickFolder);

    RadioGroup1 = new DesignGroupBox(QStringLiteral("Programm-Aufruf"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setFont(scale.font(CourierNew, 18));
    RadioGroup1->setToolTip(QStringLiteral("Aufruf des Programms beim Starten des Rechners"));
    scale.place(RadioGroup1, 40, 32, 241, 129);
    auto *items = new QVBoxLayout(RadioGroup1);
    auto *group = new QButtonGroup(this);
    const QString texts[] = {QStringLiteral("immer beim Start"), QStringLiteral("einmal am Tag  ")};
    for (int index = 0; index < 2; ++index) {
        m_callModeItems[index] = new QRadioButton(texts[index], RadioGroup1);
        m_callModeItems[index]->setObjectName(QStringLiteral("RadioGroup1Item%1").arg(index));
        group->addButton(m_callModeItems[index], index);
        items->addWidget(m_callModeItems[index]);
    }
    m_callModeItems[0]->setChecked(true);
    items->activate(); // the items' widths, for their captions to fit
    for (QRadioButton *item : m_callModeItems)
        FitCaption(item);
    // buttonClicked comes from a click and not from setChecked(), so checkCallMode() leaves the
    // flag alone. A click on the button that is already selected counts too, which lets the user
    // replace a stored mode that is merely shown as the first item.
    connect(group, &QButtonGroup::buttonClicked, this, [this] { m_modePicked = true; });

    const auto button = [&](const char *name, const QString &text, int left, int width) {
        auto *control = new QPushButton(text, this);
        control->setObjectName(QLatin1String(name));
        control->setAutoDefault(false); // Enter closes nothing here
        scale.place(control, left, ButtonsTop, width, 25);
        FitCaption(control);
        return control;
    };
    Button1 = button("Button1", QStringLiteral("Speichern und  beenden"), 144, 161);
    Button2 = button("Button2", QStringLiteral("Abbrechen"), 48, 75);
    connect(Button1, &QPushButton::clicked, this, &TForm3::closeAsSaved);
    connect(Button2, &QPushButton::clicked, this, &TForm3::closeAsCancelled);

    // Both calls have to precede the tab order below, which links the controls they create.
    setupAdditions(scale);
    setupReminderControls(scale);

    // The design's order, the later controls before the buttons, which come last as they stand.
    setTabOrder(Edit1, m_pickFolder);
    setTabOrder(m_pickFolder, m_callModeItems[0]);
    setTabOrder(m_callModeItems[0], m_callModeItems[1]);
    setTabOrder(m_callModeItems[1], m_leapDays);
    setTabOrder(m_leapDays, m_autostart);
    setTabOrder(m_autostart, m_notifications);
    setTabOrder(m_notifications, m_reminderTime);
    setTabOrder(m_reminderTime, m_leadDays);
    setTabOrder(m_leadDays, Button1);
    setTabOrder(Button1, Button2);

    // Scaled like the controls, so that it holds them.
    resize(scale.length(DesignClientSize.width()), scale.length(DesignClientSize.height()));
    // Lets the window be made smaller than its content. The dialog itself has no layout, so the
    // controls stay where they were placed while it is resized.
    setMinimumSize(1, 1);
}

// The controls that came after the design, below its own, which keep their places.
void TForm3::setupAdditions(const DesignScale &scale)
{
    auto *leapDayLabel = new QLabel(QStringLiteral("29. Februar in anderen Jahren:"), this);
    leapDayLabel->setObjectName(QStringLiteral("LabelSchaltjahr"));
    scale.place(leapDayLabel, 48, 320, 219, 16);
    SizeToText(leapDayLabel);

    m_leapDays = new QComboBox(this);
    m_leapDays->setObjectName(QStringLiteral("Schaltjahr"));
    m_leapDays->setAccessibleName(QStringLiteral("29. Februar in anderen Jahren"));
    for (const QString &item : LeapDayItems)
        m_leapDays->addItem(item);
    scale.place(m_leapDays, 56, 344, 193, 24);
    leapDayLabel->setBuddy(m_leapDays);

    m_autostart = new QCheckBox(QStringLiteral("Beim Anmelden starten und erinnern"), this);
    m_autostart->setObjectName(QStringLiteral("Autostart"));
    m_autostart->setToolTip(QStringLiteral("Kerbelin mit der Sitzung starten, im Ordner dieser Liste: das Fenster (\u201eeinmal "
                                           "am Tag\u201c nur beim ersten Start des Tages) und die Erinnerung, die im "
                                           "Hintergrund benachrichtigt"));
    // Wide enough for its caption in the dialog's font at every scale, as the reminder's box
    // below it: FitCaption would shrink it otherwise.
    scale.place(m_autostart, 48, 384, 360, 20);
    FitCaption(m_autostart);
    // As with the call mode, clicked leaves out the setChecked() in showAutostart(), so that only
    // the user's own action makes ask() return a value for the autostart.
    connect(m_autostart, &QCheckBox::clicked, this, [this] { m_autostartPicked = true; });

    m_autostartFolder = new QLabel(this);
    m_autostartFolder->setObjectName(QStringLiteral("AutostartOrdner"));
    m_autostartFolder->setTextFormat(Qt::PlainText);
    scale.place(m_autostartFolder, 48, 408, 257, 16);
}

// The reminder's choices, a block of their own below the autostart, which starts the reminder.
void TForm3::setupReminderControls(const DesignScale &scale)
{
    m_notifications = new QCheckBox(QStringLiteral("Benachrichtigungen zeigen"), this);
    m_notifications->setObjectName(QStringLiteral("Benachrichtigung"));
    m_notifications->setToolTip(QStringLiteral("An Geburtstage mit den Benachrichtigungen des Desktops erinnern, solange die "
                                               "Sitzung läuft (mit \u201eBeim Anmelden starten\u201c)"));
    scale.place(m_notifications, 48, 436, 360, 20);
    FitCaption(m_notifications);

    // Puts a label and its field on one line. The label is 16 high and the field 24, so an offset
    // of 4 centres it: for top 462 the field spans 462 to 486 and the label 466 to 482. The buddy
    // makes the label's "&" shortcut focus the field, so the field must exist before the call.
    const auto row = [&](const char *name, const QString &text, QWidget *control, int top) {
        auto *label = new QLabel(text, this);
        label->setObjectName(QLatin1String(name));
        scale.place(label, 64, top + 4, 108, 16);
        SizeToText(label);
        label->setBuddy(control);
        scale.place(control, 184, top, 81, 24);
    };
    m_reminderTime = new QTimeEdit(this);
    m_reminderTime->setObjectName(QStringLiteral("Uhrzeit"));
    m_reminderTime->setDisplayFormat(QStringLiteral("HH:mm"));
    m_reminderTime->setAccessibleName(QStringLiteral("Uhrzeit der Erinnerung"));
    row("LabelUhrzeit", QStringLiteral("&Uhrzeit:"), m_reminderTime, 462);

    m_leadDays = new QSpinBox(this);
    m_leadDays->setObjectName(QStringLiteral("Vorlauf"));
    // setValue() clamps to this range, so a stored number beyond it is shown, and later saved, as
    // the nearest limit.
    m_leadDays->setRange(0, LongestLeadDays);
    m_leadDays->setSpecialValueText(QStringLiteral("keine")); // 0: no birthdays ahead
    m_leadDays->setAccessibleName(QStringLiteral("Tage im Voraus"));
    row("LabelVorlauf", QStringLiteral("&Tage im Voraus:"), m_leadDays, 494);

    // Keeps the two fields in step while the dialog is open. toggled is emitted only when the
    // state changes, so showReminderChoices() does not rely on it.
    connect(m_notifications, &QCheckBox::toggled, this, [this](bool on) {
        m_reminderTime->setEnabled(on);
        m_leadDays->setEnabled(on);
    });
}

void TForm3::showReminderChoices(const StoredChoices &stored)
{
    m_notifications->setChecked(stored.notifications);
    m_reminderTime->setTime(stored.reminderTime);
    m_leadDays->setValue(stored.leadDays);
    // Needed beside the toggled handler: the box starts unchecked and the fields enabled, so
    // showing stored notifications that are off changes nothing in the box, emits no signal and
    // would leave the fields enabled.
    m_reminderTime->setEnabled(stored.notifications);
    m_leadDays->setEnabled(stored.notifications);
}

// Reads the time and the lead days even while their fields are disabled, so switching the
// notifications off does not lose them.
void TForm3::takeReminderChoices(StoredChoices &chosen) const
{
    chosen.notifications = m_notifications->isChecked();
    chosen.reminderTime = m_reminderTime->time();
    chosen.leadDays = m_leadDays->value();
}

// An entry that starts the program in another folder is named, cut in its middle to fit.
void TForm3::showAutostart(const AutostartState &autostart)
{
    m_autostart->setChecked(autostart.enabled);
    // What is shown now is the stored state, so an earlier click no longer counts.
    m_autostartPicked = false;
    const QString text =
        autostart.otherFolder.isEmpty() ? QString() : QStringLiteral("startet zurzeit in %1").arg(autostart.otherFolder);
    // Elided to one pixel less than the label's width, which therefore has to be set before. The
    // tool tip and the accessible name below carry the uncut text; with no other folder all three
    // become empty, which clears what an earlier opening showed.
    m_autostartFolder->setText(
        m_autostartFolder->fontMetrics().elidedText(text, Qt::ElideMiddle, m_autostartFolder->width() - 1));
    m_autostartFolder->setToolTip(text);
    m_autostartFolder->setAccessibleName(text);
}

int TForm3::checkedCallMode() const
{
    return m_callModeItems[1]->isChecked() ? 1 : 0;
}

void TForm3::checkCallMode(int index)
{
    // Any index but 1 selects the first item, so an unknown mode cannot reach beyond the array.
    // The button group unchecks the other item.
    m_callModeItems[index == 1 ? 1 : 0]->setChecked(true);
}

// The dialog object is reused, and its members carry state from one call to the next. The stored
// values are shown and remembered as a baseline, exec() runs until one of the closing paths has
// set m_cancelled, and the controls are then compared with the baseline, so that values the user
// left alone are returned as they were stored.
std::optional<SettingsAnswer> TForm3::ask(const StoredChoices &stored, const AutostartState &autostart)
{
    // After a cancelled opening the controls, the baselines and the picked flags are kept
    // together. A choice made before the cancel therefore still counts as a change when the next
    // opening is saved.
    if (!m_keepTyped) {
        Edit1->setText(stored.speechFolder);
        m_shownCallMode = stored.callMode == 1 ? 1 : 0;
        checkCallMode(m_shownCallMode);
        m_modePicked = false;
        m_shownLeapDays = int(LeapDayRuleOf(stored.leapDays));
        m_leapDays->setCurrentIndex(m_shownLeapDays);
        showAutostart(autostart);
        showReminderChoices(stored);
    }
    Edit1->setFocus(); // typing a folder works at once, whatever was clicked last time
    exec();
    m_keepTyped = m_cancelled;
    // The result of exec() cannot decide this: both buttons end in close(), which QDialog treats
    // as a rejection, after saving as well.
    if (m_cancelled)
        return std::nullopt;
    // For a stored mode of 7 the first item is shown. Untouched, the answer is 7 again; after a
    // click on that same item it is 0. The comparison also catches a selection that changed
    // without a click.
    const bool picked = m_modePicked || checkedCallMode() != m_shownCallMode;
    // Only a different index counts here, so, unlike with the call mode, picking the item already
    // shown keeps the stored number.
    const int leapDays = m_leapDays->currentIndex() != m_shownLeapDays ? m_leapDays->currentIndex() : stored.leapDays;
    // The autostart is given once its box was clicked, even if a second click brought it back to
    // the state shown; otherwise it stays empty.
    SettingsAnswer answer{{chosenFolder(), picked ? checkedCallMode() : stored.callMode, leapDays},
                          m_autostartPicked ? std::optional<bool>(m_autostart->isChecked()) : std::nullopt};
    takeReminderChoices(answer.choices);
    return answer;
}

// A folder typed without its final separator is that folder, not a prefix of its files' names.
QString TForm3::chosenFolder() const
{
    QString folder = Edit1->text();
    // "/wav" becomes "/wav/" and "/wav/" stays as it is. An empty field stays empty: with a
    // separator added it would name the root folder, and folderProblem() could no longer tell that
    // nothing was entered.
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

void TForm3::pickFolder()
{
    const QString typed = Edit1->text();
    // Opens at the typed folder if it exists, otherwise at the home folder. Cancelling the picker
    // leaves the field as it was.
    QFileDialog picker(this, QStringLiteral("Ordner der Wav-Dateien wählen"),
                       QFileInfo(typed).isDir() ? typed : QDir::homePath());
    picker.setObjectName(QStringLiteral("Ordnerwahl"));
    picker.setFileMode(QFileDialog::Directory);
    picker.setOption(QFileDialog::ShowDirsOnly);
    if (picker.exec() != QDialog::Accepted || picker.selectedFiles().isEmpty())
        return;
    // chosenFolder() works on the field's text, so the picked path goes in first and is then
    // replaced by itself with the final separator.
    Edit1->setText(picker.selectedFiles().first());
    Edit1->setText(chosenFolder());
}

// What would leave the announcement with the stand-in tones alone; empty when nothing.
QString TForm3::folderProblem() const
{
    // The checks go from the general to the particular and the first that fails gives the message,
    // so the recordings are looked for only in a folder that exists.
    const QString folder = chosenFolder();
    if (folder.isEmpty())
        return QStringLiteral("Es ist kein Ordner für die Wav-Dateien angegeben.");
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("Den Ordner %1 gibt es nicht.").arg(folder);
    if (!SpeechFolder(folder).holdsRecordings())
        return QStringLiteral("Im Ordner %1 liegt keine der Wav-Dateien der Ansage (Kerbelin.wav, Und.wav und eine "
                              "Datei je Buchstabe, etwa M.wav).")
            .arg(folder);
    return {};
}

// A folder the announcement would find nothing in is named before it is saved.
bool TForm3::confirmFolder()
{
    // A problem only leads to a question, as the user may save such a folder all the same. True
    // lets closeAsSaved() go on, false keeps the dialog open.
    const QString problem = folderProblem();
    if (problem.isEmpty())
        return true;
    return AskGoOnOrBack(this, true, QStringLiteral("OrdnerWarnung"),
                         problem
                             + QStringLiteral("\n\nOhne diese Dateien spielt die Ansage an einem Geburtstag nur kurze "
                                              "Töne statt der Stimme. Trotzdem speichern?"),
                         {QStringLiteral("&Trotzdem speichern"), QStringLiteral("TrotzdemSpeichern")},
                         {QStringLiteral("&Zurück"), QStringLiteral("Zurueck")});
}

void TForm3::closeAsSaved()
{
    // Asked before any flag changes, so going back leaves the dialog open and its state as it was,
    // with the focus on the folder to correct.
    if (!confirmFolder()) {
        Edit1->setFocus();
        return;
    }
    m_cancelled = false;
    // Must be set before close(), which runs closeEvent() at once; without it the event would
    // count as the title bar's and turn the save into a cancel.
    m_closingByButton = true;
    close();
}

void TForm3::closeAsCancelled()
{
    m_cancelled = true;
    m_closingByButton = true;
    close();
}

void TForm3::closeEvent(QCloseEvent *event)
{
    // Closing by the title bar never saves: it counts as "Abbrechen".
    if (!m_closingByButton)
        m_cancelled = true;
    // Reset for the next opening of the same object; left set, it would let a later close by the
    // title bar keep the m_cancelled of an earlier opening.
    m_closingByButton = false;
    QDialog::closeEvent(event);
}

void TForm3::keyPressEvent(QKeyEvent *event)
{
    // Taken before QDialog sees the key, so that m_cancelled is set whatever QDialog would do with
    // it: a false left from an earlier save would make ask() return an answer.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        closeAsCancelled(); // as "Abbrechen"
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace kerbelin
