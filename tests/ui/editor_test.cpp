// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editormessages.h"
#include "ui/mainwindow.h"
#include "ui/qtgermantexts.h"

#include "core/birthdaylist.h"
#include "core/listdocument.h"

#include "support/test_support.h"
#include "ui_test_support.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

using namespace kerbelin;
using kerbelin::test::MessageBoxAnswerer;
using kerbelin::test::writeFile;

namespace {

// Drives the main window's list editor through its own buttons against real files in temporary
// folders, then compares widgets, message boxes and file bytes with what is expected. EditorTest
// walks a table of state changes: enter brings the window to a starting state, apply performs one
// event, and current reads the resulting state back from the widgets. The fixtures after it cover
// saving without touching unedited lines, closing with edits, and saves that meet another
// program's change. A fixed clock keeps the ages in the expected texts constant. The list and
// settings must be on disk before the window starts, and an answer to a question must be
// registered before the click or close that raises it.
enum class State { Closed, Open, SaveFailed, LoadFailed };
// The three Editor events press the same button, and so do the two Save events; what tells them
// apart is the state of the disk while apply makes the click.
enum class Event { EditorMissing, EditorLoads, EditorFails, SaveSucceeds, SaveFails, Ende };

// The names are picked by the enum's numeric value, so their order must follow State: LoadFailed
// has the value 3 and takes the fourth entry. A new state needs its name at the same position.
const char *stateName(State state)
{
    const char *names[] = {"Closed", "Open", "SaveFailed", "LoadFailed"};
    return names[int(state)];
}

// One row of the table: a starting state, one event, and what must hold afterwards. The rows are
// filled by position, with the case name of the base first, so reordering the fields changes the
// meaning of the rows.
struct Transition : kerbelin::test::NamedCase {
    State from;
    Event event;
    State to;
    // True stands for exactly one message box during the event, false for none; boxes raised on
    // the way to the starting state are not counted.
    bool errorShown;
    QByteArray fileAfter; // the list file's content afterwards
    // This is compared while Memo2 is hidden too, which is why the rows that end in Closed after a
    // save still expect the edited text.
    QString memo2After; // Memo2's text afterwards
};

// Line ends are CRLF and the last line has none, so a save that normalised either would show up in
// the byte comparison. Grete's birthday falls on the clock's day, which gives Memo1 something to
// show.
const QByteArray FileText = "Hans,1.2.1950\r\nGrete,15.12.1960";
// The same list as the text widget returns it: line ends inside the editor are a plain \n,
// whatever the file uses.
const QString Loaded = "Hans,1.2.1950\nGrete,15.12.1960";
// Shares no line with the loaded list and has no birthday on the clock's day, so a save is visible
// both in the file and in an emptied Memo1.
const QString Edited = "Otto,3.3.1970";
const QByteArray EditedBytes = "Otto,3.3.1970";

// The members build on each other in the order of declaration: folder needs root, and listPath
// needs folder. Destruction runs backwards, so the window is gone before the clock and the
// temporary folder are.
class EditorTest : public testing::TestWithParam<Transition> {
protected:
    QTemporaryDir root;
    // The list has a subfolder of its own so that SaveFails can rename it away while the settings
    // in the neighbouring config folder stay reachable.
    QString folder = root.filePath("liste");
    QString listPath = folder + "/KERBELIN.TXT";
    FixedClock clock{QDate(2026, 12, 15)};
    std::unique_ptr<MainWindow> form;
    std::unique_ptr<MessageBoxAnswerer> boxes = std::make_unique<MessageBoxAnswerer>();
    // "Ende" with edits asks first; these transitions discard them.
    test::QuestionAnswerer discardOnEnde{"SaveQuestion", "Verwerfen"};

    // The folders, the settings and the list are written before the window is created, because its
    // start reads them. A failed assertion here keeps the test body from running.
    void SetUp() override
    {
        QDir().mkpath(folder);
        QDir().mkpath(root.filePath("config"));
        // The last call is dated one day before the clock's day, so no day lies between it and
        // today.
        writeFile(root.filePath("config/Kerbelin.ini"), "[Aufrufdatum]\nDatum=14.12.2026\n[Sprachausgabe-Pfad]\nPath=/x/\n");
        writeFile(listPath, FileText);
        form = test::startMainWindow(clock, StartupPlaces{root.filePath("config/Kerbelin.ini"), folder, "", "/x/"});
        form->show();
        // A click on a disabled button does nothing in Qt, and disabling a group disables the
        // buttons in it, so the events have to wait until the group is enabled.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return test::group(*form, "GroupBox1")->isEnabled(); }, 2000)); // the announcement step ran
    }

    // Derives the state from three signs: Quit enabled, Memo2 visible, Save_Ende enabled. Open is
    // no, yes, yes; SaveFailed is no, no, yes; LoadFailed is no, yes, no; Closed is yes, no, no.
    // The window must have been shown, since isVisible() is false for a child of a hidden window.
    State current() const
    {
        const bool shown = test::memo(*form, "Memo2")->isVisible();
        const bool buttons = test::button(*form, "Save_Ende")->isEnabled();
        // One flag can stand for both buttons below only because they are checked here to be
        // enabled or disabled together.
        EXPECT_EQ(buttons, test::button(*form, "Ende")->isEnabled());
        if (!test::button(*form, "Quit")->isEnabled() && shown && buttons)
            return State::Open;
        if (!test::button(*form, "Quit")->isEnabled() && !shown && buttons)
            return State::SaveFailed;
        if (!test::button(*form, "Quit")->isEnabled() && shown && !buttons)
            return State::LoadFailed;
        // Any combination left over is reported here and still returned as Closed. It has to be an
        // EXPECT, as gtest's ASSERT macros cannot be used in a function that returns a value.
        EXPECT_TRUE(test::button(*form, "Quit")->isEnabled() && !shown && !buttons);
        return State::Closed;
    }

    // Prepares the disk, presses the button, and puts the disk back before returning. The checks
    // that follow can therefore read the list at its usual path, and only the click itself sees
    // the disturbed state.
    void apply(Event event)
    {
        switch (event) {
        // The list is absent just for the click. The rows with this event expect state, text and
        // file to stay as they were, without a message box.
        case Event::EditorMissing: {
            QFile::rename(listPath, folder + "/anders.txt");
            test::button(*form, "Editor")->click();
            QFile::rename(folder + "/anders.txt", listPath);
            break;
        }
        case Event::EditorLoads: test::button(*form, "Editor")->click(); break;
        case Event::EditorFails: {
            // The list is read before it is overwritten, so that after the failed load it again
            // holds what the row expects and not the oversized filler.
            const QByteArray kept = readList();
            // One byte more than EditorCapacity, so the load fails because of the size and not
            // because the file is missing or unreadable.
            writeFile(listPath, QByteArray(EditorCapacity + 1, 'x'));
            test::button(*form, "Editor")->click();
            writeFile(listPath, kept);
            break;
        }
        case Event::SaveSucceeds: test::button(*form, "Save_Ende")->click(); break;
        case Event::SaveFails:
            // The folder is gone (a removed stick, say) while the editor is open.
            QDir().rename(folder, folder + ".weg");
            test::button(*form, "Save_Ende")->click();
            // Without the folder back in place readList could not show that the failed save left
            // the old content alone, and a SaveSucceeds starting from SaveFailed would have
            // nowhere to write.
            QDir().rename(folder + ".weg", folder);
            break;
        case Event::Ende: test::button(*form, "Ende")->click(); break;
        }
    }

    // Reaches the state by the same events the table tests, starting from the Closed window SetUp
    // leaves. SaveFailed passes through Open with edits, so its rows begin with the edited text in
    // Memo2; LoadFailed comes from a failed load and begins with an empty one.
    void enter(State wanted)
    {
        if (wanted == State::Closed)
            return;
        if (wanted == State::LoadFailed) {
            apply(Event::EditorFails);
        } else {
            apply(Event::EditorLoads);
            test::memo(*form, "Memo2")->setPlainText(Edited); // the user's edits
            if (wanted == State::SaveFailed)
                apply(Event::SaveFails);
        }
        // The way to SaveFailed or LoadFailed has already raised an error box. Dropping it here
        // lets the test count only the boxes of the event under test.
        boxes->seen.clear();
        ASSERT_EQ(current(), wanted);
    }

    QByteArray readList() const { return test::readFile(listPath); }
};

// Enters the row's state, applies its one event, and compares all outcomes. Most checks are
// EXPECTs, so one run reports the differences in state, boxes, file and text together.
TEST_P(EditorTest, Transition)
{
    const Transition &t = GetParam();
    enter(t.from);
    apply(t.event);
    EXPECT_EQ(current(), t.to) << stateName(current());
    EXPECT_EQ(boxes->seen.size(), t.errorShown ? 1 : 0);
    EXPECT_EQ(readList(), t.fileAfter);
    EXPECT_EQ(test::memo(*form, "Memo2")->toPlainText(), t.memo2After);
    // Picks the rows in which a load succeeded; others, such as OpenEditorMissing, also end in
    // Open without an error but loaded nothing that would move the focus.
    if (t.to == State::Open && !t.errorShown && t.event == Event::EditorLoads) {
        EXPECT_EQ(form->focusWidget(),
                  test::memo(*form, "Memo2")); // the window's focus, also while a closed box left it inactive
    }
    if (t.from != State::Closed && t.to == State::Closed) {
        EXPECT_EQ(form->focusWidget(), test::button(*form, "Editor")); // not the editable missed-birthdays area
    }
    // The result areas show the list as saved, else as the start found it.
    const QString today = t.fileAfter == FileText ? "Grete  66 Jahre\n" : "";
    // Grete, born 15.12.1960, turns 66 on the clock's day as long as the file is unchanged. After
    // a save of the edited list nobody has a birthday, and the area must become empty. The wait
    // allows for the area being filled after the click has returned.
    EXPECT_TRUE(QTest::qWaitFor([&] { return test::memo(*form, "Memo1")->toPlainText() == today; }, 2000))
        << test::memo(*form, "Memo1")->toPlainText().toStdString();
}

// Closed and LoadFailed have no Save or Ende rows because those buttons are disabled there. A
// failed load ends differently depending on where it starts: from Closed it gives LoadFailed, but
// from Open or SaveFailed it gives Open with the edits kept and the buttons enabled. A successful
// load replaces the edits with the file's text.
INSTANTIATE_TEST_SUITE_P(
    Table, EditorTest,
    testing::Values(
        Transition{"ClosedEditorMissing", State::Closed, Event::EditorMissing, State::Closed, false, FileText, ""},
        Transition{"ClosedEditorLoads", State::Closed, Event::EditorLoads, State::Open, false, FileText, Loaded},
        Transition{"ClosedEditorFails", State::Closed, Event::EditorFails, State::LoadFailed, true, FileText, ""},
        Transition{"OpenEditorMissing", State::Open, Event::EditorMissing, State::Open, false, FileText, Edited},
        Transition{"OpenEditorLoads", State::Open, Event::EditorLoads, State::Open, false, FileText, Loaded},
        Transition{"OpenEditorFails", State::Open, Event::EditorFails, State::Open, true, FileText, Edited},
        Transition{"OpenSaveSucceeds", State::Open, Event::SaveSucceeds, State::Closed, false, "Otto,3.3.1970", Edited},
        Transition{"OpenSaveFails", State::Open, Event::SaveFails, State::SaveFailed, true, FileText, Edited},
        Transition{"OpenEnde", State::Open, Event::Ende, State::Closed, false, FileText, Edited},
        Transition{"SaveFailedSaveSucceeds", State::SaveFailed, Event::SaveSucceeds, State::Closed, false, EditedBytes, Edited},
        Transition{"SaveFailedSaveFails", State::SaveFailed, Event::SaveFails, State::SaveFailed, true, FileText, Edited},
        Transition{"SaveFailedEnde", State::SaveFailed, Event::Ende, State::Closed, false, FileText, Edited},
        Transition{"SaveFailedEditorMissing", State::SaveFailed, Event::EditorMissing, State::SaveFailed, false, FileText,
                   Edited},
        Transition{"SaveFailedEditorLoads", State::SaveFailed, Event::EditorLoads, State::Open, false, FileText, Loaded},
        Transition{"SaveFailedEditorFails", State::SaveFailed, Event::EditorFails, State::Open, true, FileText, Edited},
        Transition{"LoadFailedEditorMissing", State::LoadFailed, Event::EditorMissing, State::LoadFailed, false, FileText, ""},
        Transition{"LoadFailedEditorLoads", State::LoadFailed, Event::EditorLoads, State::Open, false, FileText, Loaded},
        Transition{"LoadFailedEditorFails", State::LoadFailed, Event::EditorFails, State::LoadFailed, true, FileText, ""}),
    kerbelin::test::RowName());

// The editor on a day without a birthday: a person added with today's date is saved, and the
// three areas then show the saved list as a start would, with the last call unchanged.
TEST(EditorOnAnyDayTest, ASaveShowsTheSavedList)
{
    QTemporaryDir root;
    const QString iniPath = root.filePath("Kerbelin.ini");
    // The last call lies five days back, so Otto's 11.12. falls between it and the clock's day.
    // The same bytes are compared at the end to show that a save leaves the settings file alone.
    const QByteArray settings = "[Aufrufdatum]\nDatum=10.12.2026\n[Sprachausgabe-Pfad]\nPath=/x/\n";
    writeFile(iniPath, settings);
    writeFile(root.filePath("KERBELIN.TXT"), "Anna,20.12.1990\nOtto,11.12.1980\n");
    FixedClock clock{QDate(2026, 12, 15)};
    const auto form = test::startMainWindow(clock, {iniPath, root.path(), "", "/x/"});
    form->show();
    // Nobody has a birthday on the clock's day here, and the group is expected to be enabled
    // without waiting.
    ASSERT_TRUE(test::group(*form, "GroupBox1")->isEnabled());
    EXPECT_EQ(test::memo(*form, "Memo4")->toPlainText(), "Otto  46 Jahre am 11.12.\n");
    test::button(*form, "Editor")->click();
    // The loaded text ends with a line end, so the appended paragraph comes after an empty line;
    // the saved list contains that blank line, and the areas must cope with it.
    test::memo(*form, "Memo2")->appendPlainText("Neu Person,15.12.1990\nIda,21.12.");
    test::button(*form, "Save_Ende")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return test::memo(*form, "Memo1")->toPlainText() == "Neu Person  36 Jahre\n"; }, 2000));
    // The entries run from the clock's day onwards, across the turn of the year. Otto's next
    // birthday is 11.12.2027, so he comes last and with 47 years, while Memo4 keeps 46 for the one
    // just past. Ida has no year and so no age.
    EXPECT_EQ(test::memo(*form, "Memo3")->toPlainText(), "Anna  36 Jahre am 20.12.\nIda am 21.12.\nOtto  47 Jahre am 11.12.\n");
    EXPECT_EQ(test::memo(*form, "Memo4")->toPlainText(), "Otto  46 Jahre am 11.12.\n");
    EXPECT_EQ(test::label(*form, "Label5")->text(), "verschlafene Termine seit 10.12.2026");
    EXPECT_EQ(test::readFile(iniPath), settings);
}

// A save names the lines meant as birthdays that no start will show, before it writes: back to the
// editor keeps everything as it was; "Trotzdem speichern" writes.
TEST(EditorOnAnyDayTest, ASaveAsksAboutLinesNeverShown)
{
    QTemporaryDir root;
    writeFile(root.filePath("KERBELIN.TXT"), "Anna,20.12.1990\n");
    FixedClock clock{QDate(2026, 12, 15)};
    const auto form = test::startMainWindow(clock, {root.filePath("Kerbelin.ini"), root.path(), "", "/x/"});
    form->show();
    test::button(*form, "Editor")->click();
    // "Familie" has neither a comma nor a date and must not be named in the question, yet it
    // counts as a line: the first faulty entry is therefore Zeile 3.
    const QString edited =
        "Familie\nAnna,20.12.1990\nOtto Test,31.13.1990\nErna Neumann,3.4.19z8\nTante Erna 23.05.1950\nCousine Jana,25.5";
    test::memo(*form, "Memo2")->setPlainText(edited);
    // The order matters: going back to the editor leaves it open with the same text, so the second
    // save raises the same question. Saving first would have closed the editor.
    for (const char *answer : {"ZurueckZumEditor", "TrotzdemSpeichern"}) {
        QString question;
        test::onNextModal([&](QWidget *modal) {
            // The text is taken before the click, since the answer closes the box. The button is
            // found by its object name, which does not depend on its label.
            question = qobject_cast<QMessageBox *>(modal)->text();
            modal->findChild<QPushButton *>(answer)->click();
        });
        test::button(*form, "Save_Ende")->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !question.isEmpty(); }, 2000));
        EXPECT_TRUE(question.contains("Diese 4 Zeilen zeigt Kerbelin nie an:\n\n"
                                      "Zeile 3: „31.13.1990“ ist kein Tag des Kalenders; das Datum als Tag.Monat.Jahr "
                                      "schreiben, etwa „23.05.1950“\n    Otto Test,31.13.1990\n"
                                      "Zeile 4: das Jahr „19z8“ ist keine Zahl\n    Erna Neumann,3.4.19z8\n"
                                      "Zeile 5: das Komma zwischen Name und Datum fehlt; „Tante Erna,23.05.1950“ "
                                      "schreiben\n    Tante Erna 23.05.1950\n"
                                      "Zeile 6: das Jahr fehlt; für einen Geburtstag ohne Jahr „25.05.“ schreiben\n"
                                      "    Cousine Jana,25.5"))
            << question.toStdString();
        EXPECT_FALSE(question.contains("Familie"));
        // Wrapping the answer in a QByteArray compares the characters; comparing two const char
        // pointers would compare addresses.
        if (QByteArray(answer) == "ZurueckZumEditor") {
            EXPECT_TRUE(test::memo(*form, "Memo2")->isVisible());
            EXPECT_EQ(test::memo(*form, "Memo2")->toPlainText(), edited);
            EXPECT_EQ(test::readFile(root.filePath("KERBELIN.TXT")), "Anna,20.12.1990\n");
        } else {
            EXPECT_FALSE(test::memo(*form, "Memo2")->isVisible());
            EXPECT_EQ(test::readFile(root.filePath("KERBELIN.TXT")), edited.toUtf8());
        }
    }
    // A list the start reads without a word is saved without a question.
    test::button(*form, "Editor")->click();
    // The blank line and the date without a year must both pass. Ida's "29.2." ends with a dot,
    // unlike the "25.5" above, which is taken as a date whose year is missing.
    test::memo(*form, "Memo2")->setPlainText("Anna,20.12.1990\n\nIda,29.2.");
    test::button(*form, "Save_Ende")->click();
    EXPECT_EQ(test::readFile(root.filePath("KERBELIN.TXT")), "Anna,20.12.1990\n\nIda,29.2.");
}

// Return at the question about kept edits opens nothing and writes nothing: edits found in the
// journal folder are looked at before a key pressed by habit saves them.
TEST(EditorMessagesTest, ReturnAtTheKeptEditsQuestionSaysLater)
{
    QWidget parent;
    // Return pressed on a dialog triggers its default button, so this pins down which choice is
    // the default.
    test::onNextModal([](QWidget *modal) { QTest::keyClick(modal, Qt::Key_Return); });
    EXPECT_EQ(AskToRestoreEdits(&parent, "/home/anna/KERBELIN.TXT", QDateTime(QDate(2026, 12, 14), QTime(18, 30))),
              RestoreChoice::Later);
}

// Qt's own texts in the editor are German while the program's translations are installed, and
// English again once they are gone.
TEST(EditorOnAnyDayTest, TheEditorsContextMenuIsGerman)
{
    QTemporaryDir root;
    writeFile(root.filePath("KERBELIN.TXT"), "Anna,20.12.1990\n");
    FixedClock clock{QDate(2026, 12, 15)};
    const auto form = test::startMainWindow(clock, {root.filePath("Kerbelin.ini"), root.path(), "", "/x/"});
    // The menu is built anew for each call because its texts are fixed when it is created; one
    // made earlier would keep the old language. The caller owns the menu Qt returns, hence the
    // unique_ptr.
    const auto firstItems = [&] {
        const std::unique_ptr<QMenu> menu(test::memo(*form, "Memo2")->createStandardContextMenu());
        QStringList texts;
        // The first three entries are undo, redo and a separator, whose text is empty. Only the
        // part before the tab is kept, as the shortcut follows it.
        for (const QAction *action : menu->actions().first(3))
            texts << action->text().section(u'\t', 0, 0);
        return texts;
    };
    {
        // The translations last as long as this object. The inner block ends its life before the
        // second call of firstItems, which must find the English texts again.
        const QtGermanTexts german;
        ASSERT_TRUE(german.loaded());
        EXPECT_EQ(firstItems(), (QStringList{"&Rückgängig", "Wieder&herstellen", ""}));
    }
    EXPECT_EQ(firstItems(), (QStringList{"&Undo", "&Redo", ""}));
}

// "Ende" with changes asks as a close of the window does: save, discard, or back to the editor;
// without changes it closes at once. Ctrl+S saves.
TEST(EditorOnAnyDayTest, EndeWithChangesAsksAndCtrlSSaves)
{
    QTemporaryDir root;
    const QString listPath = root.filePath("KERBELIN.TXT");
    FixedClock clock{QDate(2026, 12, 15)};
    const struct {
        const char *answer; // none: no change, no question
        bool editorOpen;
        QByteArray file;
    } rows[] = {
        {nullptr, false, "Anna,20.12.1990\n"},
        {"Abbrechen", true, "Anna,20.12.1990\n"},
        {"Verwerfen", false, "Anna,20.12.1990\n"},
        {"Speichern", false, "Anna,20.12.1990\nOtto,3.3.1970"},
    };
    for (const auto &row : rows) {
        // Each row starts from the same file and a new window, so the order of the rows does not
        // matter even though "Speichern" changes the list.
        writeFile(listPath, "Anna,20.12.1990\n");
        const auto form = test::startMainWindow(clock, {root.filePath("Kerbelin.ini"), root.path(), "", "/x/"});
        form->show();
        // The answerer is also set up for the row without an answer. There its list must stay
        // empty, which proves that no question came.
        test::QuestionAnswerer question("SaveQuestion", row.answer ? row.answer : "Abbrechen");
        test::button(*form, "Editor")->click();
        if (row.answer)
            test::memo(*form, "Memo2")->setPlainText("Anna,20.12.1990\nOtto,3.3.1970");
        test::button(*form, "Ende")->click();
        EXPECT_EQ(question.seen, row.answer ? QStringList{"Änderungen an KERBELIN.TXT speichern?"} : QStringList{})
            << (row.answer ? row.answer : "-");
        EXPECT_EQ(test::memo(*form, "Memo2")->isVisible(), row.editorOpen) << (row.answer ? row.answer : "-");
        EXPECT_EQ(test::readFile(listPath), row.file) << (row.answer ? row.answer : "-");
    }
    const auto form = test::startMainWindow(clock, {root.filePath("Kerbelin.ini"), root.path(), "", "/x/"});
    form->show();
    // Qt matches a window's shortcuts only while that window is active, so without this line
    // Ctrl+S could go unheard.
    QApplication::setActiveWindow(form.get());
    test::button(*form, "Editor")->click();
    test::memo(*form, "Memo2")->setPlainText("Ida,29.2.");
    QTest::keyClick(test::memo(*form, "Memo2"), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(test::readFile(listPath), "Ida,29.2.");
    EXPECT_FALSE(test::memo(*form, "Memo2")->isVisible());
}

// Without a list at the start (the example list declined), "Editor aufrufen" opens an empty
// editor, whose save creates the list where the start looked for it.
TEST(EditorOnAnyDayTest, WithoutAListTheEditorStartsOne)
{
    QTemporaryDir root;
    const QString listPath = root.filePath("KERBELIN.TXT");
    FixedClock clock{QDate(2026, 12, 15)};
    // The callback declines the offered example list, so the start leaves no file behind and the
    // save further down has to create it.
    const auto form = test::startMainWindow(clock, {root.filePath("Kerbelin.ini"), root.path(), "", "/x/"},
                                            [](const QString &) { return false; });
    form->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return test::group(*form, "GroupBox1")->isEnabled(); }, 2000));
    test::button(*form, "Editor")->click();
    EXPECT_TRUE(test::memo(*form, "Memo2")->isVisible());
    EXPECT_EQ(test::memo(*form, "Memo2")->toPlainText(), "");
    test::memo(*form, "Memo2")->setPlainText("Anna,15.12.1990");
    test::button(*form, "Save_Ende")->click();
    EXPECT_EQ(test::readFile(listPath), "Anna,15.12.1990");
    EXPECT_TRUE(QTest::qWaitFor([&] { return test::memo(*form, "Memo1")->toPlainText() == "Anna  36 Jahre\n"; }, 2000))
        << test::memo(*form, "Memo1")->toPlainText().toStdString();
}

// Provokes a failed load and then a failed save in one window, and compares both messages word for
// word and in order. The successful load between them must add none.
TEST(EditorMessagesTest, LoadAndSaveErrorsKeepThePlatformTexts)
{
    QTemporaryDir root;
    const QString folder = root.filePath("liste");
    QDir().mkpath(folder);
    // The expected message names the file in this spelling, so the name found on disk has to be
    // carried through to the error text.
    writeFile(folder + "/Kerbelin.txt", "Anna,15.12.1990\n");
    FixedClock clock{QDate(2026, 12, 15)};
    MessageBoxAnswerer boxes;
    const auto form = test::startMainWindow(clock, {root.filePath("Kerbelin.ini"), folder, "", "/x/"});
    form->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return test::group(*form, "GroupBox1")->isEnabled(); }, 2000));
    boxes.seen.clear();
    writeFile(folder + "/Kerbelin.txt", QByteArray(EditorCapacity + 1, 'x'));
    test::button(*form, "Editor")->click();
    writeFile(folder + "/Kerbelin.txt", "Anna,15.12.1990\n");
    // A failed load leaves Save_Ende disabled, so the list has to load properly before a save can
    // be attempted and fail.
    test::button(*form, "Editor")->click();
    QDir().rename(folder, folder + ".weg");
    test::button(*form, "Save_Ende")->click();
    EXPECT_EQ(boxes.texts(),
              (QStringList{"Text überschreitet Memo-Kapazität.",
                           QStringLiteral("Datei %1/Kerbelin.txt kann nicht erstellt werden.").arg(folder)}));
}

} // namespace

namespace {

// What the user does in the editor between opening and saving.
enum class Edit { None, NewFirstLine, ReplaceSecondLine };

// One list file, one edit, and the exact bytes expected after the save. The bytes are written out
// in full because line ends and encoding are what the cases are about.
struct RoundTripCase : kerbelin::test::NamedCase {
    QByteArray file;
    Edit edit;
    QByteArray saved; // the list file after Save/Ende
    // The default of -1 skips the check; the rows that set it pin down where the list's readers
    // see a line end.
    qsizetype linesAfter = -1; // the lines the list's readers then see, where it matters
};

class EditorRoundTripTest : public testing::TestWithParam<RoundTripCase> {
protected:
    QTemporaryDir root;
    QString listPath = root.filePath("KERBELIN.TXT");
    FixedClock clock{QDate(2026, 12, 15)};
    MessageBoxAnswerer boxes;
    std::unique_ptr<MainWindow> form;

    void SetUp() override
    {
        writeFile(root.filePath("Kerbelin.ini"), "[Aufrufdatum]\nDatum=14.12.2026\n[Sprachausgabe-Pfad]\nPath=/x/\n");
        writeFile(listPath, GetParam().file + "\nAnna,15.12.1990"); // a birthday today opens the editor group
        form = test::startMainWindow(clock, StartupPlaces{root.filePath("Kerbelin.ini"), root.path(), "", "/x/"});
        form->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return test::group(*form, "GroupBox1")->isEnabled(); }, 2000));
        // The start needed a birthday today, but the case must be tested without that extra line.
        // Pressing Editor reads the file again, so swapping it here is enough.
        writeFile(listPath, GetParam().file);
    }

    // Edits through a text cursor, as typing does, so the untouched lines stay the same blocks.
    // Replacing the whole text would not show whether only edited lines change.
    void edit(Edit what)
    {
        // A new cursor stands at the very start of the document, so inserting there puts the text
        // before the first line.
        QTextCursor cursor(test::memo(*form, "Memo2")->document());
        if (what == Edit::NewFirstLine) {
            cursor.insertText("Otto,3.3.1970\n");
        } else if (what == Edit::ReplaceSecondLine) {
            cursor.movePosition(QTextCursor::NextBlock);
            // The selection stops before the line's end, so the insertion replaces only the words
            // and joins no lines.
            cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            cursor.insertText("Neu,4.4.1980");
        }
    }
};

// Opens and saves twice: first without an edit, which must give back the identical bytes, then
// with the case's edit. The first round also covers files the editor's own text cannot represent
// exactly.
TEST_P(EditorRoundTripTest, OnlyEditedLinesChange)
{
    const RoundTripCase &c = GetParam();
    test::button(*form, "Editor")->click();
    test::button(*form, "Save_Ende")->click();
    EXPECT_EQ(test::readFile(listPath), c.file) << "opened and saved without an edit";

    test::button(*form, "Editor")->click();
    edit(c.edit);
    test::button(*form, "Save_Ende")->click();
    EXPECT_EQ(test::readFile(listPath), c.saved) << "saved after the edit";
    EXPECT_TRUE(boxes.seen.isEmpty());
    if (c.linesAfter >= 0) {
        EXPECT_EQ(BirthdayList(test::readFile(listPath), 2026).lineCount(), c.linesAfter);
    }
}

// Qt's plain text turns no-break spaces into ordinary ones and the U+2028 and U+2029 separators
// into line breaks, so these must come from the original bytes. A new or replaced line takes the
// file's first kind of line end: in the mixed case Neu gets CRLF though the line it replaces ended
// in LF. With a lone CR first, the edit writes CRLF for the new line and for A's. The byte order
// mark stays in front of an inserted first line, and a missing final line end stays missing.
INSTANTIATE_TEST_SUITE_P(
    Table, EditorRoundTripTest,
    testing::Values(
        RoundTripCase{"NoBreakSpaceInWindows1252", "Hans Otto\xA0Meier,1.1.1960\nAnna,2.2.1970\n", Edit::NewFirstLine,
                      "Otto,3.3.1970\nHans Otto\xA0Meier,1.1.1960\nAnna,2.2.1970\n"},
        RoundTripCase{"NoBreakSpaceInUtf8", "Hans Otto\xC2\xA0Meier,1.1.1960\r\n", Edit::NewFirstLine,
                      "Otto,3.3.1970\r\nHans Otto\xC2\xA0Meier,1.1.1960\r\n"},
        RoundTripCase{"LineSeparatorU2028", "Otto\xE2\x80\xA8M\xC3\xBCller,1.1.1960\nAnna,2.2.1970\n", Edit::NewFirstLine,
                      "Otto,3.3.1970\nOtto\xE2\x80\xA8M\xC3\xBCller,1.1.1960\nAnna,2.2.1970\n", 3},
        RoundTripCase{"ParagraphSeparatorU2029", "Otto\xE2\x80\xA9M\xC3\xBCller,1.1.1960\n", Edit::NewFirstLine,
                      "Otto,3.3.1970\nOtto\xE2\x80\xA9M\xC3\xBCller,1.1.1960\n"},
        RoundTripCase{"LoneCrBeforeTheFirstLf", "A,1.1.1950\rB,2.2.1960\nC,3.3.1970\n", Edit::NewFirstLine,
                      "Otto,3.3.1970\r\nA,1.1.1950\r\nB,2.2.1960\nC,3.3.1970\n", 4},
        RoundTripCase{"Lf", "A,1.1.1950\nB,2.2.1960\n", Edit::NewFirstLine, "Otto,3.3.1970\nA,1.1.1950\nB,2.2.1960\n"},
        RoundTripCase{"CrLf", "A,1.1.1950\r\nB,2.2.1960\r\n", Edit::NewFirstLine,
                      "Otto,3.3.1970\r\nA,1.1.1950\r\nB,2.2.1960\r\n"},
        RoundTripCase{"MixedKeepsEachLinesEnd", "A,1.1.1950\r\nB,2.2.1960\nC,3.3.1970\r\n", Edit::ReplaceSecondLine,
                      "A,1.1.1950\r\nNeu,4.4.1980\r\nC,3.3.1970\r\n"},
        RoundTripCase{"ByteOrderMark", "\xEF\xBB\xBFJ\xC3\xBCrgen,1.1.1950\n", Edit::NewFirstLine,
                      "\xEF\xBB\xBFOtto,3.3.1970\nJ\xC3\xBCrgen,1.1.1950\n"},
        RoundTripCase{"NoFinalLineEnd", "A,1.1.1950\nB,2.2.1960", Edit::NewFirstLine, "Otto,3.3.1970\nA,1.1.1950\nB,2.2.1960"}),
    kerbelin::test::RowName());

} // namespace

namespace {

// The editor open on a list with today's birthday, so that the editor group is usable.
class OpenEditorTest : public testing::Test {
protected:
    QTemporaryDir root;
    QString listPath = root.filePath("KERBELIN.TXT");
    FixedClock clock{QDate(2026, 12, 15)};
    std::unique_ptr<MainWindow> form;

    void SetUp() override
    {
        writeFile(root.filePath("Kerbelin.ini"), "[Aufrufdatum]\nDatum=14.12.2026\n[Sprachausgabe-Pfad]\nPath=/x/\n");
        writeFile(listPath, "Anna,15.12.1990\nHans,1.2.1950\n");
        form = test::startMainWindow(clock, StartupPlaces{root.filePath("Kerbelin.ini"), root.path(), "", "/x/"});
        form->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return test::group(*form, "GroupBox1")->isEnabled(); }, 2000));
        test::button(*form, "Editor")->click();
    }
};

struct CloseCase : kerbelin::test::NamedCase {
    const char *answer; // the button pressed in the question
    // Checked twice: as the result of close(), and inverted as the window's visibility afterwards.
    bool closed;
    QByteArray fileAfter;
};

// The parameter is mixed in here and not in OpenEditorTest, so that the plain TEST_F cases can
// share the same fixture.
class CloseWithEditsTest : public OpenEditorTest, public testing::WithParamInterface<CloseCase> {};

TEST_P(CloseWithEditsTest, AsksWhetherToSave)
{
    const CloseCase &c = GetParam();
    test::memo(*form, "Memo2")->appendPlainText("Otto,3.3.1970");
    QString question;
    test::onNextModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        question = box->text();
        box->findChild<QPushButton *>(c.answer)->click();
    });
    // close() returns only after the question has been answered, so its result already reflects
    // the button pressed; the handler must be in place before this call.
    EXPECT_EQ(form->close(), c.closed);
    EXPECT_EQ(question, "Änderungen an KERBELIN.TXT speichern?");
    EXPECT_EQ(form->isVisible(), !c.closed);
    EXPECT_EQ(test::readFile(listPath), c.fileAfter);
    if (!c.closed) {
        EXPECT_EQ(test::memo(*form, "Memo2")->toPlainText(), "Anna,15.12.1990\nHans,1.2.1950\n\nOtto,3.3.1970"); // the edits stay
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CloseWithEditsTest,
    testing::Values(CloseCase{"SpeichernSaves", "Speichern", true, "Anna,15.12.1990\nHans,1.2.1950\n\nOtto,3.3.1970"},
                    CloseCase{"VerwerfenDiscards", "Verwerfen", true, "Anna,15.12.1990\nHans,1.2.1950\n"},
                    CloseCase{"AbbrechenKeepsTheWindow", "Abbrechen", false, "Anna,15.12.1990\nHans,1.2.1950\n"}),
    kerbelin::test::RowName());

TEST_F(OpenEditorTest, ClosesWithoutAQuestionWhenNothingWasEdited)
{
    MessageBoxAnswerer boxes;
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(boxes.seen.isEmpty());
}

TEST_F(OpenEditorTest, ASaveThatMeetsAnotherWritersChangeInTheSameLineWritesNothing)
{
    MessageBoxAnswerer boxes;
    test::memo(*form, "Memo2")->setPlainText("Anna,15.12.1990\nHans,1.2.1951\n");
    writeFile(listPath, "Anna,15.12.1990\nHans,1.2.1952\nOtto,3.3.1970\n"); // another program, meanwhile
    test::button(*form, "Save_Ende")->click();
    ASSERT_EQ(boxes.seen.size(), 1);
    EXPECT_EQ(boxes.seen[0].icon, QMessageBox::Warning);
    EXPECT_EQ(boxes.seen[0].text,
              listPath
                  + " wurde geändert, seit der Editor die Liste geladen hat, und zwar in Zeilen, die Sie auch "
                    "bearbeitet haben (Zeile 2). Es wurde nichts gespeichert.\n\nDer Editor zeigt jetzt die Liste "
                    "mit den Änderungen beider Seiten; wo beide dieselben Zeilen geändert haben, stehen Ihre Zeilen "
                    "und darunter die des anderen Programms. „Save/Ende“ speichert den Text, wie er dann dasteht, "
                    "„Ende“ verwirft Ihre Änderungen.");
    EXPECT_EQ(test::readFile(listPath), "Anna,15.12.1990\nHans,1.2.1952\nOtto,3.3.1970\n");
    EXPECT_TRUE(test::memo(*form, "Memo2")->isVisible());
    EXPECT_EQ(test::memo(*form, "Memo2")->toPlainText(), "Anna,15.12.1990\nHans,1.2.1951\nHans,1.2.1952\nOtto,3.3.1970\n");

    // The user keeps their date and saves again.
    test::memo(*form, "Memo2")->setPlainText("Anna,15.12.1990\nHans,1.2.1951\nOtto,3.3.1970\n");
    test::button(*form, "Save_Ende")->click();
    // Still one box: the version read at the first attempt now counts as the loaded one, so the
    // 1952 on disk is no longer a foreign change and the user's text replaces it.
    EXPECT_EQ(boxes.seen.size(), 1);
    EXPECT_EQ(test::readFile(listPath), "Anna,15.12.1990\nHans,1.2.1951\nOtto,3.3.1970\n");
    EXPECT_FALSE(test::memo(*form, "Memo2")->isVisible());
}

// The user deleted Hans, another program changed him: the editor then holds what the file holds,
// and still counts as changed, so that closing asks instead of dropping the deletion unseen.
TEST_F(OpenEditorTest, ADeletionThatMeetsAChangeStaysToBeSaved)
{
    MessageBoxAnswerer boxes;
    test::memo(*form, "Memo2")->setPlainText("Anna,15.12.1990\n");
    writeFile(listPath, "Anna,15.12.1990\nHans,1.2.1952\n");
    test::button(*form, "Save_Ende")->click();
    ASSERT_EQ(boxes.seen.size(), 1);
    // The other program's line is back, and the text now equals the file. Comparing the two would
    // find no edit, so the pending deletion has to be remembered separately for the close below to
    // ask.
    EXPECT_EQ(test::memo(*form, "Memo2")->toPlainText(), "Anna,15.12.1990\nHans,1.2.1952\n");
    QString question;
    test::onNextModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        question = box->text();
        box->findChild<QPushButton *>("Abbrechen")->click();
    });
    EXPECT_FALSE(form->close());
    EXPECT_EQ(question, "Änderungen an KERBELIN.TXT speichern?");
}

TEST_F(OpenEditorTest, AListThatBecomesUtf8IsSaid)
{
    // The single byte FC is ü in Windows-1252 but not valid UTF-8, which settles how the file is
    // read.
    writeFile(listPath, "Anna,15.12.1990\nJ\xFCrgen,1.2.1950\n");
    // SetUp loaded the earlier list, so the editor has to read the file again before the new bytes
    // count as its starting point.
    test::button(*form, "Editor")->click();
    MessageBoxAnswerer boxes;
    test::memo(*form, "Memo2")->appendPlainText("Łukasz,3.3.1970");
    test::button(*form, "Save_Ende")->click();
    ASSERT_EQ(boxes.seen.size(), 1);
    // The save succeeded and only the encoding changed, so the box informs and does not warn. Its
    // text names the character that forced the change, here the first letter of the appended line.
    EXPECT_EQ(boxes.seen[0].icon, QMessageBox::Information);
    EXPECT_EQ(boxes.seen[0].text,
              listPath
                  + " war in Windows-1252 geschrieben und ist jetzt in UTF-8 gespeichert, weil es "
                    "„Ł“ in Windows-1252 nicht gibt.");
}

} // namespace
