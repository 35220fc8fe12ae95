#include "ui/mainwindow.h"

#include "support/test_support.h"
#include "ui_test_support.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace kerbelin;
using kerbelin::test::MessageBoxAnswerer;
using kerbelin::test::writeFile;

namespace {

enum class State { Closed, Open, SaveFailed, LoadFailed };
enum class Event { EditorMissing, EditorLoads, EditorFails, SaveSucceeds, SaveFails, Ende };

const char *stateName(State state)
{
    const char *names[] = {"Closed", "Open", "SaveFailed", "LoadFailed"};
    return names[int(state)];
}

struct Transition {
    const char *name;
    State from;
    Event event;
    State to;
    bool errorShown;
    QByteArray fileAfter; // the list file's content afterwards
    QString memo2After;   // Memo2's text afterwards
    friend void PrintTo(const Transition &t, std::ostream *out) { *out << t.name; }
};

const QByteArray FileText = "Hans,1.2.1950\r\nGrete,15.12.1960";
const QString Loaded = "Hans,1.2.1950\nGrete,15.12.1960";
const QString Edited = "Otto,3.3.1970";
const QByteArray EditedBytes = "Otto,3.3.1970";

class EditorTest : public testing::TestWithParam<Transition> {
protected:
    QTemporaryDir root;
    QString folder = root.filePath("liste");
    QString listPath = folder + "/KERBELIN.TXT";
    ProgramState state;
    FixedClock clock{QDate(2026, 12, 15)};
    std::unique_ptr<TForm1> form;
    std::unique_ptr<MessageBoxAnswerer> boxes = std::make_unique<MessageBoxAnswerer>();

    void SetUp() override
    {
        QDir().mkpath(folder);
        QDir().mkpath(root.filePath("config"));
        writeFile(root.filePath("config/Kerbelin.ini"), "[Aufrufdatum]\nDatum=14.12.2026\n[Sprachausgabe-Pfad]\nPath=/x/\n");
        writeFile(listPath, FileText);
        form = std::make_unique<TForm1>(state, clock, StartupPlaces{{root.filePath("config/Kerbelin.ini"), "/x/"}, folder});
        form->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->GroupBox1->isEnabled(); }, 2000)); // the announcement step ran
    }

    State current() const
    {
        const bool shown = form->Memo2->isVisible();
        const bool buttons = form->Save_Ende->isEnabled();
        EXPECT_EQ(buttons, form->Ende->isEnabled());
        if (!form->Quit->isEnabled() && shown && buttons)
            return State::Open;
        if (!form->Quit->isEnabled() && !shown && buttons)
            return State::SaveFailed;
        if (!form->Quit->isEnabled() && shown && !buttons)
            return State::LoadFailed;
        EXPECT_TRUE(form->Quit->isEnabled() && !shown && !buttons);
        return State::Closed;
    }

    void apply(Event event)
    {
        switch (event) {
        case Event::EditorMissing: {
            QFile::rename(listPath, folder + "/anders.txt");
            form->Editor->click();
            QFile::rename(folder + "/anders.txt", listPath);
            break;
        }
        case Event::EditorLoads:
            form->Editor->click();
            break;
        case Event::EditorFails: {
            const QByteArray kept = readList();
            writeFile(listPath, QByteArray(EditorCapacity + 1, 'x'));
            form->Editor->click();
            writeFile(listPath, kept);
            break;
        }
        case Event::SaveSucceeds:
            form->Save_Ende->click();
            break;
        case Event::SaveFails:
            // The folder is gone (a removed stick, say) while the editor is open.
            QDir().rename(folder, folder + ".weg");
            form->Save_Ende->click();
            QDir().rename(folder + ".weg", folder);
            break;
        case Event::Ende:
            form->Ende->click();
            break;
        }
    }

    void enter(State wanted)
    {
        if (wanted == State::Closed)
            return;
        if (wanted == State::LoadFailed) {
            apply(Event::EditorFails);
        } else {
            apply(Event::EditorLoads);
            form->Memo2->setPlainText(Edited); // the user's edits
            if (wanted == State::SaveFailed)
                apply(Event::SaveFails);
        }
        boxes->seen.clear();
        ASSERT_EQ(current(), wanted);
    }

    QByteArray readList() const { return test::readFile(listPath); }
};

TEST_P(EditorTest, Transition)
{
    const Transition &t = GetParam();
    enter(t.from);
    apply(t.event);
    EXPECT_EQ(current(), t.to) << stateName(current());
    EXPECT_EQ(boxes->seen.size(), t.errorShown ? 1 : 0);
    EXPECT_EQ(readList(), t.fileAfter);
    EXPECT_EQ(form->Memo2->toPlainText(), t.memo2After);
    if (t.to == State::Open && !t.errorShown && t.event == Event::EditorLoads) {
        EXPECT_EQ(form->focusWidget(), form->Memo2); // the window's focus, also while a closed box left it inactive
    }
    // The result areas are never recomputed.
    EXPECT_EQ(form->Memo1->toPlainText(), "Grete  66 Jahre\n");
}

INSTANTIATE_TEST_SUITE_P(Table, EditorTest, testing::Values(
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
    Transition{"SaveFailedEditorMissing", State::SaveFailed, Event::EditorMissing, State::SaveFailed, false, FileText, Edited},
    Transition{"SaveFailedEditorLoads", State::SaveFailed, Event::EditorLoads, State::Open, false, FileText, Loaded},
    Transition{"SaveFailedEditorFails", State::SaveFailed, Event::EditorFails, State::Open, true, FileText, Edited},
    Transition{"LoadFailedEditorMissing", State::LoadFailed, Event::EditorMissing, State::LoadFailed, false, FileText, ""},
    Transition{"LoadFailedEditorLoads", State::LoadFailed, Event::EditorLoads, State::Open, false, FileText, Loaded},
    Transition{"LoadFailedEditorFails", State::LoadFailed, Event::EditorFails, State::LoadFailed, true, FileText, ""}),
    kerbelin::test::RowName());

TEST(EditorMessagesTest, LoadAndSaveErrorsKeepThePlatformTexts)
{
    QTemporaryDir root;
    const QString folder = root.filePath("liste");
    QDir().mkpath(folder);
    writeFile(folder + "/Kerbelin.txt", "Anna,15.12.1990\n");
    ProgramState state;
    FixedClock clock{QDate(2026, 12, 15)};
    MessageBoxAnswerer boxes;
    TForm1 form(state, clock, {{root.filePath("Kerbelin.ini"), "/x/"}, folder});
    form.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.GroupBox1->isEnabled(); }, 2000));
    boxes.seen.clear();
    writeFile(folder + "/Kerbelin.txt", QByteArray(EditorCapacity + 1, 'x'));
    form.Editor->click();
    writeFile(folder + "/Kerbelin.txt", "Anna,15.12.1990\n");
    form.Editor->click();
    QDir().rename(folder, folder + ".weg");
    form.Save_Ende->click();
    EXPECT_EQ(boxes.texts(), (QStringList{"Text überschreitet Memo-Kapazität.", "Datei Kerbelin.txt kann nicht erstellt werden."}));
}

} // namespace
