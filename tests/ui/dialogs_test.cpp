// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/autostart.h"
#include "ui/InfoFormular.h"
#include "ui/Unit3.h"
#include "ui/designscale.h"
#include "ui/errordisplay.h"
#include "ui/mainwindow.h"

#include "support/test_support.h"
#include "ui_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

using namespace kerbelin;
using kerbelin::test::MessageBoxAnswerer;
using kerbelin::test::onNextModal;
using kerbelin::test::writeFile;

namespace {

// Holds no sections for the leap day or the reminder, so tests starting from it meet the defaults
// for those. Several tests compare the whole file byte for byte, so the order of the sections and
// the line ends count.
const QByteArray StoredSettings = "[Aufrufdatum]\nDatum=14.12.2026\n[Top]\nTop=30\n[Left]\nLeft=40\n[Width]\nWidth=700\n"
                                  "[Height]\nHeight=500\n[Sprachausgabe-Pfad]\nPath=/home/anna/Stimmen/\n[Aufruf]\nAufruf=1\n";

// Starts a real main window on a temporary folder and works the dialogs through their controls, as
// a user would; what was saved is then read back from the file. Each test gets fresh files and a
// fresh window.
class DialogsTest : public testing::Test {
protected:
    // The fixture's folders hold no recordings: the warning before a save is answered.
    test::QuestionAnswerer folderWarnings{"OrdnerWarnung", "TrotzdemSpeichern"};
    QTemporaryDir dir;
    QString iniPath = dir.filePath("Kerbelin.ini");
    // Lies in the temporary folder, so switching the autostart on and off in a test leaves the
    // session's own entry alone.
    QString autostartEntry = dir.filePath("autostart/kerbelin.desktop");
    FixedClock clock{QDate(2026, 12, 15)};
    // Declared after the folder and the clock, so the window is destroyed before them.
    std::unique_ptr<MainWindow> form;
    // These two point to the dialogs of the window made in SetUp. A test that puts another window
    // into `form` must use the dialog that openSettings hands to `act` instead.
    TForm2 *info = nullptr;
    TForm3 *settings = nullptr;

    // The settings file the program starts with.
    virtual QByteArray initialSettings() const { return StoredSettings; }

    void SetUp() override
    {
        // Called here and not in a constructor, where the override of a derived fixture would not
        // yet be in force. The files have to exist before the window starts, as it reads them
        // then.
        writeFile(iniPath, initialSettings());
        writeFile(dir.filePath("KERBELIN.TXT"), "Anna,16.12.1990\n");
        form = test::startMainWindow(clock, StartupPlaces{iniPath, dir.path(), autostartEntry, "/x/"});
        form->show();
        EXPECT_EQ(form->findChild<QDialog *>(), nullptr); // built when first opened
        info = form->infoDialog();
        settings = form->settingsDialog();
    }
    QByteArray settingsFile() const { return test::readFile(iniPath); }
    // Opens the settings dialog and lets `act` close it.
    void openSettings(const std::function<void(TForm3 *)> &act)
    {
        // The handler has to be set before the click, because the click returns only when the
        // modal dialog has closed. `act` must therefore close the dialog in every case, or the
        // test hangs. Capturing by reference is enough, since `act` has run by the time click()
        // returns.
        onNextModal([&](QWidget *modal) { act(qobject_cast<TForm3 *>(modal)); });
        test::button(*form, "Einstellungen")->click();
    }
};

// A save with nothing changed still writes today's date, the window's present place and size, and
// the leap day section; every other byte stays as it was.
TEST_F(DialogsTest, SavingUnchangedKeepsTheStoredChoices)
{
    QPoint openedAt;
    openSettings([&](TForm3 *dialog) {
        // Noted while the dialog is open; the comparison with the main window follows after it has
        // closed.
        openedAt = dialog->pos();
        EXPECT_EQ(test::namedChild<QLineEdit>(*dialog, "Edit1")->text(), "/home/anna/Stimmen/");
        EXPECT_EQ(test::callModeIndex(*dialog), 1);
        test::namedChild<QPushButton>(*dialog, "Button1")->click();
    });
    EXPECT_EQ(openedAt, form->pos());
    QByteArray expected = StoredSettings;
    expected.replace("Datum=14.12.2026", "Datum=15.12.2026");
    // The expected numbers come from the window itself, frame included, because the window system
    // may place or size it differently from the stored values. The line end in the search text
    // makes the whole value match, not just its beginning.
    expected.replace("Top=30\n", "Top=" + QByteArray::number(form->frameGeometry().top()) + "\n");
    expected.replace("Left=40\n", "Left=" + QByteArray::number(form->frameGeometry().left()) + "\n");
    expected.replace("Width=700\n", "Width=" + QByteArray::number(form->frameGeometry().width()) + "\n");
    expected.replace("Height=500\n", "Height=" + QByteArray::number(form->frameGeometry().height()) + "\n");
    expected += "[Schaltjahr]\nSchaltjahr=0\n"; // the default, as it was read
    EXPECT_EQ(settingsFile(), expected);
}

TEST_F(DialogsTest, NewChoicesAreWrittenAndTakeEffectAtTheNextStart)
{
    openSettings([](TForm3 *dialog) {
        test::namedChild<QLineEdit>(*dialog, "Edit1")->setText("");
        test::namedChild<QRadioButton>(*dialog, "RadioGroup1Item0")->click();
        test::namedChild<QPushButton>(*dialog, "Button1")->click();
    });
    // Searched as one piece, so the test also holds the two sections to this order with nothing
    // between them.
    EXPECT_TRUE(settingsFile().contains("[Sprachausgabe-Pfad]\nPath=\n[Aufruf]\nAufruf=0\n"));
    EXPECT_EQ(test::label(*form, "Label3")->text(), "bei jedem Start"); // the saved call mode, at once
    // The next opening shows what was saved.
    openSettings([](TForm3 *dialog) {
        EXPECT_EQ(test::namedChild<QLineEdit>(*dialog, "Edit1")->text(), "");
        EXPECT_EQ(test::callModeIndex(*dialog), 0);
        test::namedChild<QPushButton>(*dialog, "Button2")->click();
    });
}

TEST_F(DialogsTest, CancelAndTitleBarCloseWriteNothing)
{
    // The comparison after this shows two things: "Abbrechen" writes nothing, and neither did the
    // start itself in call mode 1, since even the date is still the old one.
    openSettings([](TForm3 *dialog) {
        test::namedChild<QLineEdit>(*dialog, "Edit1")->setText("/tmp/anders/");
        test::namedChild<QPushButton>(*dialog, "Button2")->click();
    });
    EXPECT_EQ(settingsFile(), StoredSettings);
    openSettings([](TForm3 *dialog) {
        EXPECT_EQ(test::namedChild<QLineEdit>(*dialog, "Edit1")->text(), "/tmp/anders/"); // what was typed before "Abbrechen"
        test::namedChild<QPushButton>(*dialog, "Button1")->click();
    });
    // The save just above wrote /tmp/anders/ into the file; the stored content is put back so that
    // the loop compares with a known state.
    writeFile(iniPath, StoredSettings);
    // Opened twice, so that closing by the title bar is also shown to leave no pending change for
    // the next opening.
    for (int opening = 0; opening < 2; ++opening) {
        openSettings([](TForm3 *dialog) { dialog->close(); }); // the title bar's close button
        EXPECT_EQ(settingsFile(), StoredSettings) << opening;
    }
}

// Enter in the folder field closes nothing; Escape closes as "Abbrechen" does.
TEST_F(DialogsTest, SettingsDialogIgnoresEnterAndEscapeCancels)
{
    // Has to be noted inside the handler: by the time openSettings returns, Escape has closed the
    // dialog anyway.
    bool openAfterEnter = false;
    openSettings([&](TForm3 *dialog) {
        test::namedChild<QLineEdit>(*dialog, "Edit1")->setText("/tmp/getippt/");
        // Return goes to the field, not to the dialog. By default a QDialog lets Return press its
        // default button, which here would save or cancel.
        QTest::keyClick(test::namedChild<QLineEdit>(*dialog, "Edit1"), Qt::Key_Return);
        openAfterEnter = dialog->isVisible();
        EXPECT_EQ(dialog->windowTitle(), "Einstellungen");
        EXPECT_EQ(test::namedChild<QPushButton>(*dialog, "Button1")->text(), "Speichern und  beenden");
        EXPECT_EQ(test::namedChild<QGroupBox>(*dialog, "RadioGroup1")->toolTip(),
                  "Aufruf des Programms beim Starten des Rechners");
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    EXPECT_TRUE(openAfterEnter);
    EXPECT_FALSE(settings->isVisible());
    EXPECT_EQ(settingsFile(), StoredSettings);
    openSettings([](TForm3 *dialog) {
        EXPECT_EQ(test::namedChild<QLineEdit>(*dialog, "Edit1")->text(), "/tmp/getippt/"); // as after "Abbrechen"
        test::namedChild<QPushButton>(*dialog, "Button2")->click();
    });
}

// Before saving, a folder the announcement would find nothing in is named: "Zurück" keeps the
// dialog open and writes nothing, "Trotzdem speichern" saves. A folder typed without its final
// "/" is that folder.
TEST_F(DialogsTest, AFolderWithoutRecordingsIsNamedBeforeSaving)
{
    // The file names probe the search: "m.WAV" has to count as the recording for M despite its
    // case, while "Musik.wav" is a wav file but none of those the announcement uses, so its folder
    // still brings the warning.
    QDir().mkpath(dir.filePath("Stimme"));
    writeFile(dir.filePath("Stimme/m.WAV"), "RIFF");
    QDir().mkpath(dir.filePath("Leer"));
    writeFile(dir.filePath("Leer/Musik.wav"), "RIFF");
    const struct {
        QString typed;
        QString warning; // empty: none
        QString saved;
    } rows[] = {
        {dir.filePath("Stimme"), "", dir.filePath("Stimme/")},
        {dir.filePath("Stimme/"), "", dir.filePath("Stimme/")},
        {dir.filePath("Fehlt/"), "Den Ordner " + dir.filePath("Fehlt/") + " gibt es nicht.", dir.filePath("Fehlt/")},
        {dir.filePath("Leer"),
         "Im Ordner " + dir.filePath("Leer/")
             + " liegt keine der Wav-Dateien der Ansage (Kerbelin.wav, Und.wav und eine Datei je Buchstabe, etwa M.wav).",
         dir.filePath("Leer/")},
        {"", "Es ist kein Ordner für die Wav-Dateien angegeben.", ""},
    };
    for (const auto &row : rows) {
        // Both answers are tried for every row. Where no warning is due the answer is never asked
        // for, and the save has to go through either way.
        for (const char *answer : {"Zurueck", "TrotzdemSpeichern"}) {
            // Puts the file and the list of seen warnings back for each pass; otherwise a path
            // saved in the pass before could make a missing write look like a success.
            writeFile(iniPath, StoredSettings);
            folderWarnings.seen.clear();
            folderWarnings.answer = answer;
            bool openAfterSave = false;
            openSettings([&](TForm3 *dialog) {
                test::namedChild<QLineEdit>(*dialog, "Edit1")->setText(row.typed);
                test::namedChild<QPushButton>(*dialog, "Button1")->click();
                openAfterSave = dialog->isVisible();
                // After "Zurück" the dialog is still open and has to be cancelled here, or the
                // click that opened it would never return.
                if (openAfterSave)
                    test::namedChild<QPushButton>(*dialog, "Button2")->click();
            });
            // The dialog stays open only if a warning came and was answered with "Zurueck".
            // Wrapping `answer` in a QByteArray compares the characters rather than two pointers.
            const bool back = !row.warning.isEmpty() && QByteArray(answer) == "Zurueck";
            EXPECT_EQ(folderWarnings.seen.size(), row.warning.isEmpty() ? 0 : 1) << row.typed.toStdString();
            // The check above does not end the test, so first() is reached only when a warning was
            // really seen.
            if (!row.warning.isEmpty() && !folderWarnings.seen.isEmpty()) {
                EXPECT_TRUE(folderWarnings.seen.first().startsWith(row.warning)) << folderWarnings.seen.first().toStdString();
            }
            EXPECT_EQ(openAfterSave, back) << row.typed.toStdString();
            // For "Leer" typed without its slash, "Trotzdem speichern" must give the path ending
            // in "Leer/", while "Zurück" must leave the file without that line.
            EXPECT_EQ(settingsFile().contains("Path=" + row.saved.toUtf8() + "\n"), !back) << settingsFile().toStdString();
        }
    }
}

// "Durchsuchen…" picks a folder, which the field then shows with its final "/".
TEST_F(DialogsTest, ThePickedFolderEndsInASlash)
{
    QDir().mkpath(dir.filePath("Stimme"));
    QString picked;
    openSettings([&](TForm3 *dialog) {
        // Set from within the settings dialog's own handler, so the next modal window is the
        // folder picker opened by the click below.
        onNextModal([&](QWidget *modal) {
            auto *picker = qobject_cast<QFileDialog *>(modal);
            // Returns from this handler only, not from the test, when the modal window is not a
            // QFileDialog.
            ASSERT_NE(picker, nullptr);
            EXPECT_EQ(picker->fileMode(), QFileDialog::Directory);
            // Nothing is selected in the picker, so accepting it picks the folder it currently
            // shows.
            picker->setDirectory(dir.filePath("Stimme"));
            // QFileDialog declares accept() as protected, while QDialog has it public. The call
            // through the base class still reaches the picker's own version, as the function is
            // virtual.
            static_cast<QDialog *>(picker)->accept(); // as its "Auswählen" does
        });
        test::namedChild<QPushButton>(*dialog, "Durchsuchen")->click();
        picked = test::namedChild<QLineEdit>(*dialog, "Edit1")->text();
        test::namedChild<QPushButton>(*dialog, "Button2")->click();
    });
    EXPECT_EQ(picked, dir.filePath("Stimme/"));
}

// The day of 29 February in other years: shown as stored, saved as chosen, kept when untouched.
TEST_F(DialogsTest, TheLeapDayChoiceIsShownAndSaved)
{
    writeFile(iniPath, StoredSettings + "[Schaltjahr]\nSchaltjahr=1\n");
    // The window from SetUp has already read a file without this section, so a second one is
    // started after the write. It is built before the assignment destroys the first.
    form = test::startMainWindow(clock, StartupPlaces{iniPath, dir.path(), autostartEntry, "/x/"});
    openSettings([](TForm3 *dialog) {
        // The stored number is the position in the list: 0 is "am 28.02.", 1 is "am 01.03." and 2
        // is "nur am 29.02.", so the entries cannot be reordered without changing what existing
        // files mean.
        auto *choice = test::namedChild<QComboBox>(*dialog, "Schaltjahr");
        EXPECT_EQ(choice->currentText(), "am 01.03.");
        EXPECT_EQ(choice->count(), 3);
        EXPECT_EQ(choice->itemText(0), "am 28.02.");
        EXPECT_EQ(choice->itemText(2), "nur am 29.02.");
        test::namedChild<QPushButton>(*dialog, "Button1")->click();
    });
    // Saved without touching the choice, so 1 has to survive and not fall back to the default 0.
    EXPECT_TRUE(settingsFile().endsWith("[Schaltjahr]\nSchaltjahr=1\n"));
    openSettings([](TForm3 *dialog) {
        test::namedChild<QComboBox>(*dialog, "Schaltjahr")->setCurrentIndex(2);
        test::namedChild<QPushButton>(*dialog, "Button1")->click();
    });
    EXPECT_TRUE(settingsFile().endsWith("[Schaltjahr]\nSchaltjahr=2\n"));
    // Reads the file through the program's own reader, to see that the written 2 comes back as the
    // rule it stands for.
    EXPECT_EQ(ReadSettings(iniPath).leapDays(), LeapDayRule::OnlyOnFeb29);
}

// The reminder's three choices: shown as stored (the defaults for a file without them), saved as
// chosen; the time and the lead time can be set only while notifications are on.
TEST_F(DialogsTest, TheReminderChoicesAreShownAndSaved)
{
    openSettings([](TForm3 *dialog) {
        auto *notifications = test::namedChild<QCheckBox>(*dialog, "Benachrichtigung");
        auto *time = test::namedChild<QTimeEdit>(*dialog, "Uhrzeit");
        auto *lead = test::namedChild<QSpinBox>(*dialog, "Vorlauf");
        // The stored file has none of the three sections, so these are the defaults: on, 9:00 and
        // 3 days.
        EXPECT_TRUE(notifications->isChecked());
        EXPECT_EQ(time->time(), QTime(9, 0));
        EXPECT_EQ(lead->value(), 3);
        EXPECT_EQ(lead->maximum(), 30);
        EXPECT_EQ(lead->minimum(), 0);
        // Time and lead time are set before the notifications go off, as a user would have to do
        // it. The disabled fields still keep their values, and the save writes 07:45 and 10 beside
        // the 0.
        time->setTime(QTime(7, 45));
        lead->setValue(10);
        notifications->click();
        EXPECT_FALSE(time->isEnabled());
        EXPECT_FALSE(lead->isEnabled());
        test::namedChild<QPushButton>(*dialog, "Button1")->click();
    });
    EXPECT_TRUE(
        settingsFile().endsWith("[Benachrichtigung]\nBenachrichtigung=0\n[Uhrzeit]\nUhrzeit=07:45\n[Vorlauf]\nTage=10\n"));
    openSettings([](TForm3 *dialog) {
        EXPECT_FALSE(test::namedChild<QCheckBox>(*dialog, "Benachrichtigung")->isChecked());
        EXPECT_EQ(test::namedChild<QTimeEdit>(*dialog, "Uhrzeit")->time(), QTime(7, 45));
        EXPECT_EQ(test::namedChild<QSpinBox>(*dialog, "Vorlauf")->value(), 10);
        test::namedChild<QPushButton>(*dialog, "Button2")->click();
    });
    // The reader has to understand what the dialog wrote, including the switched-off state.
    const StoredChoices stored = ReadSettings(iniPath).choices;
    EXPECT_FALSE(stored.notifications);
    EXPECT_EQ(stored.reminderTime, QTime(7, 45));
    EXPECT_EQ(stored.leadDays, 10);
}

// After a save the window shows the saved call mode and evaluates the list under the saved 29
// February rule at once, for the same day and last call.
TEST_F(DialogsTest, ASaveShowsTheNewCallModeAndRuleAtOnce)
{
    // Seen from 15.12.2026, Lena's next birthday falls in 2027, which has no 29 February: 2027 -
    // 1960 = 67, on 28.02. or 01.03. by the rule. Otto's was yesterday, so his next makes him 2027
    // - 1970 = 57.
    writeFile(dir.filePath("KERBELIN.TXT"), "Lena,29.2.1960\nOtto,14.12.1970\n");
    // Moves the last call back to 13.12., so that Otto's birthday on the 14th lies between it and
    // today and counts as missed.
    writeFile(iniPath, QByteArray(StoredSettings).replace("Datum=14.12.2026", "Datum=13.12.2026"));
    form = test::startMainWindow(clock, StartupPlaces{iniPath, dir.path(), autostartEntry, "/x/"});
    form->show();
    // Reads the memo anew at each call, which the wait below depends on.
    const auto upcoming = [&] { return test::memo(*form, "Memo3")->toPlainText(); };
    EXPECT_EQ(upcoming(), "Lena  67 Jahre am 28.02.\nOtto  57 Jahre am 14.12.\n");
    EXPECT_EQ(test::label(*form, "Label3")->text(), "Nur beim ersten Start");
    openSettings([](TForm3 *dialog) {
        test::namedChild<QComboBox>(*dialog, "Schaltjahr")->setCurrentIndex(1);
        test::namedChild<QRadioButton>(*dialog, "RadioGroup1Item0")->click();
        test::namedChild<QPushButton>(*dialog, "Button1")->click();
    });
    EXPECT_EQ(test::label(*form, "Label3")->text(), "bei jedem Start");
    // Gives the list up to two seconds to be evaluated again, while the call mode's label is
    // expected straight after the save.
    EXPECT_TRUE(QTest::qWaitFor([&] { return upcoming() == "Lena  67 Jahre am 01.03.\nOtto  57 Jahre am 14.12.\n"; }, 2000))
        << upcoming().toStdString();
    // The save writes 15.12. as the date into the file, but the running window must go on counting
    // from 13.12.; with the new date Otto's missed birthday would vanish from the list.
    EXPECT_EQ(test::memo(*form, "Memo4")->toPlainText(), "Otto  56 Jahre am 14.12.\n"); // the same last call
    EXPECT_EQ(test::label(*form, "Label5")->text(), "verschlafene Termine seit 13.12.2026");
}

// "Beim Anmelden starten" as --autostart and --no-autostart: this list's folder, refused without
// a list; an entry for another folder is named, and left alone unless the box is clicked.
TEST_F(DialogsTest, TheStartWithTheSessionIsShownAndSwitched)
{
    // These helpers take the dialog as an argument, so they work for any opening and hold no
    // pointer from one to the next.
    const auto autostart = [](TForm3 *dialog) { return test::namedChild<QCheckBox>(*dialog, "Autostart"); };
    const auto folderNote = [](TForm3 *dialog) { return test::namedChild<QLabel>(*dialog, "AutostartOrdner")->text(); };
    const auto save = [](TForm3 *dialog) { test::namedChild<QPushButton>(*dialog, "Button1")->click(); };
    // No entry exists yet, so the box starts unchecked, and clicking and saving creates one for
    // this list's folder.
    openSettings([&](TForm3 *dialog) {
        EXPECT_FALSE(autostart(dialog)->isChecked());
        autostart(dialog)->click();
        save(dialog);
    });
    EXPECT_EQ(AutostartFolder(autostartEntry), dir.path());
    // The program's path has to follow an opening quote, so that a path with blanks stays one
    // argument.
    EXPECT_TRUE(test::readFile(autostartEntry).contains("Exec=\"" + QCoreApplication::applicationFilePath().toUtf8()));
    openSettings([&](TForm3 *dialog) {
        EXPECT_TRUE(autostart(dialog)->isChecked());
        EXPECT_EQ(folderNote(dialog), "");
        save(dialog);
    });
    // Replaces the entry from outside the dialog with one for another folder. The box has to be
    // checked again, as an autostart exists, and the note beside it names where it starts.
    WriteAutostartEntry(autostartEntry, "/usr/bin/kerbelin", "/home/anna/Liste");
    openSettings([&](TForm3 *dialog) {
        EXPECT_TRUE(autostart(dialog)->isChecked());
        EXPECT_EQ(folderNote(dialog), "startet zurzeit in /home/anna/Liste");
        save(dialog);
    });
    EXPECT_EQ(AutostartFolder(autostartEntry), "/home/anna/Liste") << "not clicked: left alone";
    // Now the box is clicked from checked to unchecked, which removes the entry even though it
    // names another folder.
    openSettings([&](TForm3 *dialog) {
        autostart(dialog)->click();
        save(dialog);
    });
    EXPECT_FALSE(QFile::exists(autostartEntry));

    // Created only here, so it collects the messages of the last step and nothing from the
    // openings before.
    MessageBoxAnswerer boxes;
    // Without the list the autostart has to be refused: exactly one message, and no entry written.
    QFile::remove(dir.filePath("KERBELIN.TXT"));
    openSettings([&](TForm3 *dialog) {
        autostart(dialog)->click();
        save(dialog);
    });
    EXPECT_EQ(boxes.texts(),
              QStringList{QStringLiteral("Im Ordner %1 liegt keine KERBELIN.TXT; der Autostart startet Kerbelin im Ordner "
                                         "der Liste.")
                              .arg(dir.path())});
    EXPECT_FALSE(QFile::exists(autostartEntry));
}

// The controls that came later sit below the design's, which keep their rectangles.
TEST_F(DialogsTest, TheDesignsControlsKeepTheirRectangles)
{
    openSettings([](TForm3 *dialog) {
        // Converts design units into this dialog's pixels, so the same numbers hold at every
        // resolution.
        const DesignScale scale(dialog, QSize(424, 481));
        // Scales the edges, not width and height, so rounding cannot shift a right or lower edge
        // away from where the design puts it. QRect takes its lower right corner as inclusive,
        // hence the -1: at a scale of one, `designed(48, 536, 75, 25)` runs from 48,536 to
        // 122,560.
        const auto designed = [&](int left, int top, int width, int height) {
            return QRect(QPoint(scale.length(left), scale.length(top)),
                         QPoint(scale.length(left + width) - 1, scale.length(top + height) - 1));
        };
        // The folder's field wider, beside it the picker; the buttons below every other control.
        EXPECT_EQ(test::namedChild<QLineEdit>(*dialog, "Edit1")->geometry(), designed(56, 224, 249, 24));
        EXPECT_EQ(test::namedChild<QPushButton>(*dialog, "Durchsuchen")->geometry(), designed(313, 223, 95, 26));
        EXPECT_EQ(test::namedChild<QGroupBox>(*dialog, "RadioGroup1")->geometry(), designed(40, 32, 241, 129));
        EXPECT_EQ(test::namedChild<QPushButton>(*dialog, "Button1")->geometry(), designed(144, 536, 161, 25));
        EXPECT_EQ(test::namedChild<QPushButton>(*dialog, "Button2")->geometry(), designed(48, 536, 75, 25));
        // The lower edge of the folder field, 248 in design units. The later controls must start
        // below it and end above 536, where the two buttons begin.
        const int designBottom = scale.length(224 + 24);
        for (const char *later :
             {"LabelSchaltjahr", "Schaltjahr", "Autostart", "AutostartOrdner", "Benachrichtigung", "Uhrzeit", "Vorlauf"}) {
            const QWidget *control = dialog->findChild<QWidget *>(later);
            EXPECT_GT(control->y(), designBottom) << later;
            EXPECT_LT(control->geometry().bottom(), scale.length(536)) << later;
        }
        test::namedChild<QPushButton>(*dialog, "Button2")->click();
    });
}

TEST_F(DialogsTest, InfoDialogClosesByEnterEscapeAndTitleBar)
{
    QPoint openedAt;
    // The dialog runs modally inside the click below, so the handler has to be set before each of
    // the three openings.
    onNextModal([&](QWidget *modal) {
        openedAt = modal->pos();
        QTest::keyClick(modal, Qt::Key_Return);
    });
    test::button(*form, "Ini_Info")->click();
    // `info` was taken in SetUp, yet it has to be the very dialog the button opens. Closing hides
    // it without destroying it, so its title, labels and colour can still be read further down.
    EXPECT_FALSE(info->isVisible());
    onNextModal([&](QWidget *modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    test::button(*form, "Ini_Info")->click();
    EXPECT_FALSE(info->isVisible());
    EXPECT_EQ(openedAt, form->pos());
    EXPECT_EQ(info->windowTitle(), "Programm - Info");
    EXPECT_EQ(test::namedChild<QLabel>(*info, "Label3")->text(), "Autor: Kerbelin-Team");
    EXPECT_EQ(test::namedChild<QLabel>(*info, "Label4")->text(), "© 2026 Kerbelin-Team");
    EXPECT_EQ(info->palette().color(QPalette::Window), QColor(0, 255, 0));

    onNextModal([](QWidget *modal) { modal->close(); });
    test::button(*form, "Ini_Info")->click();
    EXPECT_FALSE(info->isVisible());
    // Opening and closing the info dialog three times leaves the settings file as it was.
    EXPECT_EQ(settingsFile(), StoredSettings);
}

} // namespace

namespace {

// A call mode the dialog has no button for, and what "Abbrechen" keeps.
struct CallModeCase : kerbelin::test::NamedCase {
    // Given without its line end, which the fixture and the check add themselves.
    QByteArray stored; // the Aufruf line in the settings file
    std::function<void(TForm3 *)> choose; // what the user does before saving
    QByteArray written; // the Aufruf line afterwards
};

// Runs the same fixture with another call mode in the file. It has to be in place before SetUp
// starts the window, so it comes in through the virtual function rather than by a later write.
class SettingsDialogCallModeTest : public DialogsTest, public testing::WithParamInterface<CallModeCase> {
protected:
    QByteArray initialSettings() const override
    {
        // Replaces in a copy of the shared constant. The line end in the search text takes the
        // whole value line, and the header "[Aufruf]" does not match.
        return QByteArray(StoredSettings).replace("Aufruf=1\n", GetParam().stored + "\n");
    }
};

TEST_P(SettingsDialogCallModeTest, KeepsWhatTheUserDidNotPick)
{
    const CallModeCase &c = GetParam();
    openSettings([&](TForm3 *dialog) {
        c.choose(dialog);
        test::namedChild<QPushButton>(*dialog, "Button1")->click();
    });
    // The line end after the value keeps a longer number from passing: "Aufruf=2" must not be
    // found in "Aufruf=255".
    EXPECT_TRUE(settingsFile().contains("[Aufruf]\n" + c.written + "\n")) << settingsFile().toStdString();
}

// Mode 2 shows as the first button, but saving keeps the 2 as long as no button is clicked.
// Clicking that first button, although it already looks chosen, counts as a choice and writes 0;
// clicking the other writes 1. The dialog therefore cannot simply save the index it shows.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsDialogCallModeTest,
    testing::Values(CallModeCase{"ModeTwoShownAsEveryStartAndKept", "Aufruf=2",
                                 [](TForm3 *d) { EXPECT_EQ(test::callModeIndex(*d), 0); }, "Aufruf=2"},
                    CallModeCase{"Mode255Kept", "Aufruf=255", [](TForm3 *) {}, "Aufruf=255"},
                    CallModeCase{"ModeTwoReplacedByAPickedButton", "Aufruf=2",
                                 [](TForm3 *d) { d->findChild<QRadioButton *>("RadioGroup1Item0")->click(); }, "Aufruf=0"},
                    CallModeCase{"ModeTwoReplacedByTheOtherButton", "Aufruf=2",
                                 [](TForm3 *d) { d->findChild<QRadioButton *>("RadioGroup1Item1")->click(); }, "Aufruf=1"},
                    CallModeCase{"ModeOneShownAndKept", "Aufruf=1", [](TForm3 *d) { EXPECT_EQ(test::callModeIndex(*d), 1); },
                                 "Aufruf=1"}),
    kerbelin::test::RowName());

TEST_F(DialogsTest, EveryOpeningPutsTheFocusInTheFolderField)
{
    // The first pass leaves the focus on the button it clicked, so the second shows that each
    // opening puts it back and does not merely keep the state the dialog was built with.
    for (int opening = 0; opening < 2; ++opening) {
        openSettings([&](TForm3 *dialog) {
            EXPECT_EQ(dialog->focusWidget(), test::namedChild<QLineEdit>(*dialog, "Edit1")) << opening;
            // A simulated mouse press rather than click(), because click() triggers the button
            // without moving the focus.
            QTest::mouseClick(test::namedChild<QPushButton>(*dialog, "Button2"),
                              Qt::LeftButton); // a click that takes the focus along
        });
    }
}

TEST_F(DialogsTest, AbbrechenKeepsTheTypedTextAndChoiceForTheNextOpening)
{
    openSettings([](TForm3 *dialog) {
        test::namedChild<QLineEdit>(*dialog, "Edit1")->setText("/tmp/neu/");
        dialog->findChild<QRadioButton *>("RadioGroup1Item0")->click();
        test::namedChild<QPushButton>(*dialog, "Button2")->click();
    });
    // Both the text and the picked button have to come back, although neither reached the file;
    // the dialog alone remembers them.
    openSettings([](TForm3 *dialog) {
        EXPECT_EQ(test::namedChild<QLineEdit>(*dialog, "Edit1")->text(), "/tmp/neu/");
        EXPECT_EQ(test::callModeIndex(*dialog), 0);
        test::namedChild<QPushButton>(*dialog, "Button2")->click();
    });
    EXPECT_EQ(settingsFile(), StoredSettings);
    // After a save the stored values show again.
    openSettings([](TForm3 *dialog) { test::namedChild<QPushButton>(*dialog, "Button1")->click(); });
    // Puts the old path, /home/anna/Stimmen/, back into the file behind the program's back. The
    // next opening must still show /tmp/neu/, so the dialog fills its fields from what the running
    // program holds and does not read the file again.
    writeFile(iniPath, StoredSettings);
    openSettings([](TForm3 *dialog) {
        EXPECT_EQ(test::namedChild<QLineEdit>(*dialog, "Edit1")->text(), "/tmp/neu/"); // what that save stored in this run
        EXPECT_EQ(test::callModeIndex(*dialog), 0);
        test::namedChild<QPushButton>(*dialog, "Button2")->click();
    });
}

} // namespace

namespace {

// One message and what is displayed for it; where the two are equal, nothing may be added.
struct FullStopCase : kerbelin::test::NamedCase {
    QString message;
    QString shown;
};

class FullStopTest : public testing::TestWithParam<FullStopCase> {};

// A full stop is added when the last character sorts after ".".
TEST_P(FullStopTest, AddedAfterCharactersThatSortAfterTheDot)
{
    // By character code "." is 46. "/" (47), digits and letters come after it and get the full
    // stop; the blank (32), "!" (33), the apostrophe (39), "," (44) and "-" (45) come before it
    // and do not.
    EXPECT_EQ(MessageWithFullStop(GetParam().message), GetParam().shown);
}

// "." does not sort after itself, so a finished sentence gets no second one. An empty message has
// no last character and has to come back empty.
INSTANTIATE_TEST_SUITE_P(
    Table, FullStopTest,
    testing::Values(FullStopCase{"Letter", "Datei nicht gefunden", "Datei nicht gefunden."},
                    FullStopCase{"Digit", "E/A-Fehler 5", "E/A-Fehler 5."}, FullStopCase{"Slash", "In /tmp/", "In /tmp/."},
                    FullStopCase{"Umlaut", "Größe", "Größe."},
                    FullStopCase{"Quote", "'x' ist kein gültiges Datum '", "'x' ist kein gültiges Datum '"},
                    FullStopCase{"FullStop", "Schon da.", "Schon da."}, FullStopCase{"Hyphen", "Bindestrich-", "Bindestrich-"},
                    FullStopCase{"Comma", "Komma,", "Komma,"}, FullStopCase{"ExclamationMark", "Achtung!", "Achtung!"},
                    FullStopCase{"Blank", "Blank ", "Blank "}, FullStopCase{"Empty", "", ""}),
    kerbelin::test::RowName());

} // namespace
