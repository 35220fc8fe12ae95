// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/addressbookdialog.h"
#include "ui/designscale.h"
#include "ui/mainwindow.h"

#include "support/test_support.h"
#include "ui_test_support.h"

#include <QAccessible>
#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace kerbelin;
using kerbelin::test::MessageBoxAnswerer;
using kerbelin::test::writeFile;

namespace {

// Each test gets its own temporary folder, writes a list and settings into it, and calls start()
// to run the real start-up on a fixed day. What the window shows, the message boxes noted in
// `boxes` and the settings file are then compared as exact text.
class MainWindowTest : public testing::Test {
protected:
    QTemporaryDir dir;
    // Built from `dir`, so it must stay declared after it. The config folder does not exist until
    // a test makes it.
    StartupPlaces places{dir.filePath("config/Kerbelin.ini"), dir.path(), "", "/usr/share/kerbelin/"};
    // Begins polling with the fixture, before start() can show a message. A modal box would
    // otherwise hold the test until somebody pressed OK.
    MessageBoxAnswerer boxes;

    void writeList(const QByteArray &content) { writeFile(dir.filePath("KERBELIN.TXT"), content); }
    // `lastCall` goes in as plain text, so a test can also store something that is no date. It
    // must not contain a marker such as %2, which the second arg() would fill.
    void writeSettings(const QString &lastCall, int callMode = 0)
    {
        QDir().mkpath(dir.filePath("config"));
        writeFile(places.settingsPath,
                  QStringLiteral("[Aufrufdatum]\nDatum=%1\n[Top]\nTop=10\n[Left]\nLeft=20\n[Width]\nWidth=700\n"
                                 "[Height]\nHeight=500\n[Sprachausgabe-Pfad]\nPath=/x/\n[Aufruf]\nAufruf=%2\n")
                      .arg(lastCall)
                      .arg(callMode)
                      .toUtf8());
    }
    QByteArray settingsFile() const { return test::readFile(places.settingsPath); }
    // Runs the start-up on whatever the files hold at that moment, so a test can rewrite them and
    // start again. Each call replaces the clock of the call before.
    std::unique_ptr<MainWindow> start(QDate today)
    {
        m_clock = std::make_unique<FixedClock>(today);
        return test::startMainWindow(*m_clock, places);
    }

private:
    std::unique_ptr<FixedClock> m_clock;
};

struct CaptionCase : kerbelin::test::NamedCase {
    QByteArray list;
    QDate today;
    QString lastCall;
    // What the areas must hold: memo1 today's birthdays, memo3 the coming ones, memo4 those missed
    // since the last call. Each filled line ends in a newline.
    QString memo1, memo3, memo4, label5;
};

// MainWindowTest already brings testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second testing::Test base.
class CaptionsTest : public MainWindowTest, public testing::WithParamInterface<CaptionCase> {};

// Nothing is shown or awaited here: the captions and these short lists must be complete when
// start() returns.
TEST_P(CaptionsTest, AfterStartUp)
{
    const CaptionCase &c = GetParam();
    writeList(c.list);
    writeSettings(c.lastCall);
    const auto form = start(c.today);
    EXPECT_EQ(test::label(*form, "Label1")->text(), "Heute ist der " + DateToStr(c.today));
    EXPECT_EQ(test::label(*form, "Label3")->text(), "bei jedem Start");
    EXPECT_EQ(test::memo(*form, "Memo1")->toPlainText(), c.memo1);
    EXPECT_EQ(test::memo(*form, "Memo3")->toPlainText(), c.memo3);
    EXPECT_EQ(test::memo(*form, "Memo4")->toPlainText(), c.memo4);
    EXPECT_EQ(test::label(*form, "Label5")->text(), c.label5);
    EXPECT_TRUE(boxes.seen.isEmpty());
}

// In MissedOverNewYear the call before was on 30.12.2024 and today is 2.1.2025. Silvester, born in
// 1960, was missed at 64 and comes next at 65; Neujahr's year 70 is read as 1970, giving 55 missed
// and 56 to come. Both areas run in date order across the year's end, not by day and month.
// CalledToday keeps the design caption, while EmptyList still names the last call although nobody
// was missed.
INSTANTIATE_TEST_SUITE_P(
    Table, CaptionsTest,
    testing::Values(
        CaptionCase{"TypicalStart", "Hans Otto Meier,12.3.1950\nAnna,20.3.1980\n", QDate(2024, 3, 12), "10.03.2024",
                    "Hans Otto Meier  74 Jahre\n", "Anna  44 Jahre am 20.03.\n", "", "verschlafene Termine seit 10.03.2024"},
        CaptionCase{"MissedOverNewYear", "Silvester,31.12.1960\nNeujahr,1.1.70\n", QDate(2025, 1, 2), "30.12.2024", "",
                    "Silvester  65 Jahre am 31.12.\nNeujahr  56 Jahre am 01.01.\n",
                    "Silvester  64 Jahre am 31.12.\nNeujahr  55 Jahre am 01.01.\n", "verschlafene Termine seit 30.12.2024"},
        CaptionCase{"CalledToday", "Anna,1.1.1980\n", QDate(2025, 6, 1), "01.06.2025", "", "Anna  46 Jahre am 01.01.\n", "",
                    Label5DesignCaption},
        CaptionCase{"EmptyList", "", QDate(2025, 6, 1), "30.05.2025", "", "", "", "verschlafene Termine seit 30.05.2025"}),
    kerbelin::test::RowName());

// Anna's birthday is today, so there is something to announce, and the editor group stays closed
// until that is over.
TEST_F(MainWindowTest, ControlStatesByPhase)
{
    writeList("Anna,15.12.1990\n");
    writeSettings("14.12.2026");
    const auto form = start(QDate(2026, 12, 15));
    form->show();
    EXPECT_EQ(qobject_cast<MainWindow *>(test::button(*form, "Quit")->window()), form.get());
    // Start-up done: the announcement is due, the editor group not yet usable.
    EXPECT_TRUE(test::memo(*form, "Memo2")->isHidden());
    EXPECT_FALSE(test::button(*form, "Save_Ende")->isEnabled());
    EXPECT_FALSE(test::button(*form, "Ende")->isEnabled());
    EXPECT_FALSE(test::group(*form, "GroupBox1")->isEnabled());
    EXPECT_FALSE(test::button(*form, "Editor")->isEnabled());
    EXPECT_TRUE(test::button(*form, "Quit")->isEnabled());
    EXPECT_TRUE(test::memo(*form, "Memo1")->isReadOnly() && test::memo(*form, "Memo3")->isReadOnly()
                && !test::memo(*form, "Memo4")->isReadOnly());
    // Ready: the announcement (silent here, without a sound output) opened the editor group.
    EXPECT_TRUE(QTest::qWaitFor([&] { return test::group(*form, "GroupBox1")->isEnabled(); }, 2000));
    EXPECT_TRUE(test::button(*form, "Editor")->isEnabled());
    // Still disabled although its group is now open, so the button is switched off in its own
    // right and not just through its parent.
    EXPECT_FALSE(test::button(*form, "Save_Ende")->isEnabled());
}

// A list is edited on any day: without a birthday today the editor is there from the start.
TEST_F(MainWindowTest, NoBirthdayTodayOpensTheEditorGroupAtOnce)
{
    writeList("Anna,16.12.1990\n");
    writeSettings("14.12.2026");
    const auto form = start(QDate(2026, 12, 15));
    // Read without showing the window or waiting: with the one birthday tomorrow, the group must
    // already be open when start() returns.
    EXPECT_TRUE(test::group(*form, "GroupBox1")->isEnabled());
    EXPECT_TRUE(test::button(*form, "Editor")->isEnabled());
    EXPECT_FALSE(test::button(*form, "Save_Ende")->isEnabled());
}

TEST_F(MainWindowTest, QuitRecordsTheCallWithFiveKeys)
{
    writeList("Anna,16.12.1990\n");
    writeSettings("14.12.2026", 1);
    const auto form = start(QDate(2026, 12, 15));
    EXPECT_EQ(form->pos(), QPoint(20, 10)); // the stored place
    form->show();
    form->move(33, 44);
    // The move may arrive later through the event loop. Quitting before it has would store the old
    // place.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->frameGeometry().topLeft() == QPoint(33, 44); }, 2000));
    // Taken while the window is still open, because the stored size is that of the outer frame.
    const QSize size = form->frameGeometry().size();
    // Alt+Q is a shortcut, and Qt matches shortcuts against the active window.
    QApplication::setActiveWindow(form.get());
    QTest::keyClick(form.get(), Qt::Key_Q, Qt::AltModifier);
    EXPECT_FALSE(form->isVisible()); // at once, not after the button has shown itself pressed
    // The whole file is compared, so a lost or added key fails too. The date becomes today's, Top
    // and Left follow the move to (33, 44), and the speech path and call mode 1 stay as they were.
    EXPECT_EQ(settingsFile(),
              QStringLiteral("[Aufrufdatum]\nDatum=15.12.2026\n[Top]\nTop=44\n[Left]\nLeft=33\n[Width]\n"
                             "Width=%1\n[Height]\nHeight=%2\n[Sprachausgabe-Pfad]\nPath=/x/\n[Aufruf]\n"
                             "Aufruf=1\n")
                  .arg(size.width())
                  .arg(size.height())
                  .toUtf8());
}

// All 5000 people had their birthday yesterday, one day after the last call, so all belong in the
// missed area at 2026 - 1990 = 36 years.
TEST_F(MainWindowTest, ALongMissedListShowsItsFirstLinesAtOnceAndTheRestInOrder)
{
    QByteArray list;
    QStringList expected;
    for (int i = 0; i < 5000; ++i) {
        list += "Person " + QByteArray::number(i) + ",14.12.1990\n";
        expected << QStringLiteral("Person %1  36 Jahre am 14.12.").arg(i);
    }
    // A broken line far down is cut short there too.
    list.replace("Person 3000,", QByteArray(1500, 'x') + ',');
    // The cut applies to the line as shown: 1000 characters and an ellipsis remain of it, and the
    // age and date behind the long name fall away.
    expected[3000] = QString(1000, u'x') + u'…';
    writeList(list);
    writeSettings("13.12.2026");
    const auto form = start(QDate(2026, 12, 15));
    // The text ends in a newline, so the block count is one more than the lines: shownAtOnce - 1
    // lines are compared below, and 5000 people make 5001 blocks.
    const int shownAtOnce = test::memo(*form, "Memo4")->blockCount();
    EXPECT_GT(shownAtOnce, 100);
    EXPECT_LT(shownAtOnce, 1000);
    EXPECT_TRUE(test::memo(*form, "Memo4")->toPlainText().startsWith(expected.first(shownAtOnce - 1).join(u'\n')));
    form->show();
    // Waiting runs the event loop, in which the remaining lines are added. The full comparison
    // after it catches a line lost, doubled or out of order where the portions meet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return test::memo(*form, "Memo4")->blockCount() == 5001; }, 10000));
    EXPECT_EQ(test::memo(*form, "Memo4")->toPlainText(), expected.join(u'\n') + u'\n');
}

// An area shows a scroll bar when its lines do not fit, none when they do; the areas and the
// editor grow with the window, and at the design size every control is where it was designed.
TEST_F(MainWindowTest, AreasScrollWhenTheirLinesDoNotFitAndGrowWithTheWindow)
{
    QByteArray list = "Heute,15.12.1990\n";
    for (int day = 8; day <= 14; ++day)
        list += "Gast " + QByteArray::number(day) + "a," + QByteArray::number(day) + ".12.1990\nGast " + QByteArray::number(day)
            + "b," + QByteArray::number(day) + ".12.1980\n";
    writeList(list);
    writeSettings("07.12.2026");
    const auto form = start(QDate(2026, 12, 15));
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const auto scrolls = [&](const char *area) { return test::memo(*form, area)->verticalScrollBar()->isVisible(); };
    EXPECT_EQ(test::memo(*form, "Memo4")->blockCount(), 15); // a week of two a day, and the empty last line
    EXPECT_TRUE(QTest::qWaitFor([&] { return scrolls("Memo4"); }, 2000));
    EXPECT_FALSE(scrolls("Memo1"));
    // The next birthdays after today are on 8, 9 and 10 December 2027, two people each. The fifth
    // person falls on the tenth, and that day is not split, so the sixth is listed as well.
    EXPECT_TRUE(scrolls("Memo3")); // the fifth's day has two: six lines
    // Five lines and the empty one behind the last fit the design's area: no scroll bar.
    {
        writeList("Eins,16.12.1990\nZwei,17.12.1990\nDrei,18.12.1990\nVier,19.12.1990\nFuenf,20.12.1990\n");
        const auto five = start(QDate(2026, 12, 15));
        five->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(five.get()));
        QPlainTextEdit *upcoming = test::memo(*five, "Memo3");
        EXPECT_TRUE(QTest::qWaitFor([&] { return upcoming->blockCount() == 6; }, 2000));
        // An absent scroll bar proves nothing until a late layout has had time to bring one, hence
        // the fixed wait before the check.
        QTest::qWait(100);
        EXPECT_FALSE(upcoming->verticalScrollBar()->isVisible());
    }
    QWidget *client = test::memo(*form, "Memo4")->parentWidget();
    // The design's inside: the design size less a slim frame of 2 x 25 pixels.
    const DesignScale scale(form.get(), QSize(669, 654));
    const QSize design = scale.deviceOuterSize() / form->devicePixelRatioF() - QSize(2, 25);
    // With a larger minimum height the inside could not shrink to the design size, and the
    // comparisons below would measure something else.
    ASSERT_GE(design.height(), client->minimumHeight());
    const auto rects = [&] {
        QList<QRect> found;
        // The order of these names gives the indexes used below: 0 is Memo1, 3 is Memo4, 6 is
        // Quit, 8 is GroupBox1.
        for (const char *name : {"Memo1", "Memo2", "Memo3", "Memo4", "Label4", "Label5", "Quit", "Ini_Info", "GroupBox1"})
            found << form->findChild<QWidget *>(name)->geometry();
        return found;
    };
    const auto windowAt = [&](QSize size) {
        form->resize(size); // the areas' window: no frame around them
        // Waits for the inside to follow the resize; geometries read earlier could still belong to
        // the old size.
        EXPECT_TRUE(QTest::qWaitFor([&] { return client->size() == size; }, 2000)) << client->width() << ' ' << client->height();
    };
    windowAt(design);
    const QList<QRect> designed = rects();
    // Scales the edges and not the width and height, so that rounding cannot open a gap between
    // neighbours. QRect's two-point form includes its last pixel, hence the - 1.
    const auto designRect = [&](int left, int top, int width, int height) {
        return QRect(QPoint(scale.length(left), scale.length(top)),
                     QPoint(scale.length(left + width) - 1, scale.length(top + height) - 1));
    };
    EXPECT_EQ(designed[3], designRect(24, 376, 609, 113)) << "the missed area at the design size";
    EXPECT_EQ(designed[6], designRect(552, 568, 73, 25)) << "Quit at the design size";
    // The 323 extra pixels of height are shared among the three areas as 97 + 113 + 113, and each
    // area takes the full 200 of width.
    windowAt(design + QSize(200, 323));
    const QList<QRect> grown = rects();
    EXPECT_EQ(grown[0], designed[0].adjusted(0, 0, 200, 97)) << "today's area";
    EXPECT_EQ(grown[1], designed[1].adjusted(0, 0, 200, 323)) << "the editor";
    // adjusted() moves the edges: the top goes down by the 97 that today's area gained and the
    // bottom by 210, so this area itself grows by 113.
    EXPECT_EQ(grown[2], designed[2].adjusted(0, 97, 200, 97 + 113)) << "the upcoming area";
    EXPECT_EQ(grown[3], designed[3].adjusted(0, 97 + 113, 200, 323)) << "the missed area";
    EXPECT_EQ(grown[4].topLeft(), designed[4].topLeft() + QPoint(0, 97));
    EXPECT_EQ(grown[5].topLeft(), designed[5].topLeft() + QPoint(0, 97 + 113));
    EXPECT_EQ(grown[6], designed[6].translated(200, 323)) << "Quit";
    EXPECT_EQ(grown[7], designed[7].translated(200, 323)) << "Info";
    EXPECT_EQ(grown[8], designed[8].translated(0, 323)) << "the editor group";
    windowAt(design);
    // Returning to the design size must restore every rectangle exactly, with no rounding left
    // over from the larger layout.
    EXPECT_EQ(rects(), designed);
}

// A close by the frame records the call as Quit does: today's birthdays have been seen.
TEST_F(MainWindowTest, ClosingByTheFrameRecordsTheCall)
{
    writeList("Anna,15.12.1990\n");
    writeSettings("14.12.2026");
    const auto form = start(QDate(2026, 12, 15));
    form->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return test::group(*form, "GroupBox1")->isEnabled(); }, 2000)); // announced
    QCloseEvent close;
    // Sent directly, so the test keeps the event and can read whether the window accepted it.
    QApplication::sendEvent(form.get(), &close);
    EXPECT_TRUE(close.isAccepted());
    const StoredSettings stored = ReadSettings(places.settingsPath);
    EXPECT_EQ(stored.lastCallText, "15.12.2026");
    EXPECT_EQ(stored.windowRect.width, form->frameGeometry().width());
    EXPECT_EQ(stored.windowRect.height, form->frameGeometry().height());
}

TEST_F(MainWindowTest, ErrorBoxes)
{
    // Compares all texts since the last call, in order, then clears them, so that the next step
    // sees just its own boxes.
    const auto expectBoxes = [&](const QStringList &texts) {
        ASSERT_EQ(boxes.texts(), texts);
        for (const auto &box : boxes.seen) {
            EXPECT_EQ(box.title, "Kerbelin");
            EXPECT_EQ(box.icon, QMessageBox::Critical);
        }
        boxes.seen.clear();
    };
    // No list has been written yet, so this start reports it missing and must still fill in
    // today's date.
    writeSettings("14.12.2026");
    auto form = start(QDate(2026, 12, 15));
    expectBoxes({"Datei nicht gefunden: " + places.startFolder + "/KERBELIN.TXT."});
    EXPECT_EQ(test::label(*form, "Label1")->text(), "Heute ist der 15.12.2026");

    writeList("Hans Meier,\nAnna,15.12.1990\n");
    writeSettings("gestern");
    form = start(QDate(2026, 12, 15));
    expectBoxes({"Zeile 1: 'Hans Meier,': '' ist kein gültiger Integerwert.",
                 "Kerbelin.ini, [Aufrufdatum] Datum: 'gestern' ist kein gültiges Datum."});
    EXPECT_EQ(test::memo(*form, "Memo1")->toPlainText(), "Anna  36 Jahre\n");
    EXPECT_EQ(test::label(*form, "Label5")->text(), Label5DesignCaption);

    // Quit that cannot write leaves the window open.
    writeList("Anna,15.12.1990\n");
    writeSettings("14.12.2026");
    form = start(QDate(2026, 12, 15));
    form->show();
    QFile::remove(places.settingsPath);
    // A folder in the place of the settings file makes the write fail. It is put there after the
    // start, which could still read the file normally.
    QDir().mkpath(places.settingsPath);
    test::button(*form, "Quit")->click();
    expectBoxes({"In " + places.settingsPath + " kann nicht geschrieben werden."});
    EXPECT_TRUE(form->isVisible());
}

// A folder at the settings path means there is nothing to read and nothing can be written. The
// controls then stay as designed: Memo2 not hidden, Label1 with its own name as text and Save_Ende
// not disabled, unlike after a start that succeeds.
TEST_F(MainWindowTest, FailedFirstStartWriteLeavesTheDesignState)
{
    writeList("Anna,15.12.1990\n");
    QDir().mkpath(places.settingsPath);
    const auto form = start(QDate(2026, 12, 15));
    EXPECT_EQ(boxes.texts(), QStringList{"In " + places.settingsPath + " kann nicht geschrieben werden."});
    EXPECT_FALSE(test::memo(*form, "Memo2")->isHidden());
    EXPECT_EQ(test::label(*form, "Label1")->text(), "Label1");
    EXPECT_TRUE(
        test::button(*form, "Save_Ende")->isEnabledTo(test::group(*form, "GroupBox1"))); // its own state; the group is disabled
}

TEST_F(MainWindowTest, FocusNamesAndScrolling)
{
    writeList("");
    writeSettings("15.12.2026");
    const auto form = start(QDate(2026, 12, 15));
    form->show();
    QApplication::setActiveWindow(form.get());
    EXPECT_TRUE(QTest::qWaitFor([&] { return test::button(*form, "Quit")->hasFocus(); }, 1000));
    // Tab goes top to bottom, left to right, and skips the hidden editor memo and the editor's
    // disabled buttons.
    for (const char *next : {"Einstellungen", "Memo1", "Memo3", "Memo4", "Editor", "Ini_Info", "Quit"}) {
        // Focus starts on Quit, so the first Tab wraps to the top and the seventh comes back. A
        // QPlainTextEdit takes Tab as input by default, so the memos must be set to pass it on,
        // above all Memo4, which is not read-only.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), next);
    }
    // What a screen reader says: buttons by their captions, with their hints as descriptions.
    const auto spoken = [&](const char *name, QAccessible::Text text) {
        return QAccessible::queryAccessibleInterface(form->findChild<QWidget *>(name))->text(text);
    };
    EXPECT_EQ(spoken("Memo1", QAccessible::Name), "Geburtstage heute");
    EXPECT_EQ(spoken("Quit", QAccessible::Name), "Quit");
    EXPECT_EQ(spoken("Quit", QAccessible::Description), "Programm beenden");
    EXPECT_EQ(spoken("Save_Ende", QAccessible::Name), "Save/Ende");
    // A window smaller than its controls scrolls.
    form->resize(200, 150);
    // The memos are not QScrollArea objects, so this finds the area around the controls and not a
    // memo's own scroll bar.
    const QScrollBar *scrollBar = form->findChild<QScrollArea *>()->verticalScrollBar();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !scrollBar->isHidden(); }, 2000));
}

} // namespace

namespace {

// "Importieren…" adds a phone's address book to the list the window reads: its report names the
// list, the person typed under a longer name and the impossible date; the areas show the new
// people at once. "Exportieren…" writes the calendar and says so.
TEST_F(MainWindowTest, ImportAndExportFromTheWindowReportAndShow)
{
    writeList("Mama Ingrid Schulz,14.03.1950\n");
    writeSettings("11.03.2027");
    const auto form = start(QDate(2027, 3, 12));
    QStringList menu;
    for (const QAction *entry : form->actions())
        menu << entry->text();
    // The empty text is the separator between the list's path and the commands.
    EXPECT_EQ(menu,
              (QStringList{"Liste: " + dir.filePath("KERBELIN.TXT"), "", "&Importieren…", "&Exportieren…", "&Adressbücher…"}));
    const QString fixtures = QStringLiteral(KERBELIN_FIXTURES "/addressbook/");
    form->importFiles({fixtures + "telefon.vcf", fixtures + "telefon-google.csv"});
    QTRY_COMPARE(boxes.seen.size(), 1);
    EXPECT_EQ(boxes.seen[0].title, "Import");
    const QString report = boxes.seen[0].text;
    EXPECT_TRUE(report.startsWith("Import in " + dir.filePath("KERBELIN.TXT") + ":\n  16 hinzugefügt")) << report.toStdString();
    EXPECT_TRUE(report.contains("Ingrid Schulz (14.03.) ist schon als „Mama Ingrid Schulz“ eingetragen"));
    EXPECT_TRUE(report.contains("Max Muster: Geburtstag „1990-02-29“ ist kein Tag des Kalenders"));
    // The import changes the file first and the window shows it afterwards, so the area is polled
    // and not read once.
    QTRY_VERIFY(test::memo(*form, "Memo3")->toPlainText().contains("Hochzeitstag Anna Berg  22 Jahre am 14.05."));

    form->exportTo(dir.filePath("geburtstage.ics"));
    QTRY_COMPARE(boxes.seen.size(), 2);
    // The 13 and 4 make 17 entries: the 16 just added and the one the list already held.
    EXPECT_EQ(boxes.seen[1].text, "13 Geburtstage und 4 Hochzeitstage in " + dir.filePath("geburtstage.ics") + " geschrieben.");
    EXPECT_TRUE(test::readFile(dir.filePath("geburtstage.ics")).contains("SUMMARY:Hochzeitstag Anna Berg"));
}

// A file that cannot be imported is named in an error box, and the list stays as it was.
TEST_F(MainWindowTest, AnImportThatFailsSaysWhyAndChangesNothing)
{
    writeList("Anna,16.12.1990\n");
    writeSettings("14.12.2026");
    const auto form = start(QDate(2026, 12, 15));
    // This file was never created, so reading it fails before there is anybody to add.
    form->importFiles({dir.filePath("fehlt.vcf")});
    QTRY_COMPARE(boxes.seen.size(), 1);
    EXPECT_EQ(boxes.seen[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(boxes.seen[0].text.contains("Datei " + dir.filePath("fehlt.vcf") + " kann nicht gelesen werden"));
    EXPECT_EQ(test::readFile(dir.filePath("KERBELIN.TXT")), "Anna,16.12.1990\n");
}

} // namespace

namespace {

// "Adressbücher…": the books offered by name, a chosen one that is gone still offered ticked,
// folders added once; the choice as confirmed, nothing when cancelled.
TEST(AddressBookDialogTest, OffersTheBooksAndFoldersAndAnswersWithTheChoice)
{
    AddressBookDialog dialog;
    // ask() does not return until the dialog is closed, so the user's part is queued beforehand
    // and runs inside its event loop.
    QTimer::singleShot(0, &dialog, [&] {
        auto *books = dialog.findChild<QListWidget *>("Books");
        ASSERT_EQ(books->count(), 3);
        EXPECT_EQ(books->item(2)->text(), "Alt");
        EXPECT_EQ(books->item(2)->checkState(), Qt::Checked);
        books->item(0)->setCheckState(Qt::Checked);
        books->item(2)->setCheckState(Qt::Unchecked);
        dialog.addFolder("/home/a/karten");
        dialog.addFolder("/home/a/karten");
        dialog.accept();
    });
    // The first argument is the choice so far, the second the books that exist now. Alt is in the
    // first alone and so becomes the third entry; Google is in both and stays ticked without being
    // touched.
    const std::optional<ContactSources> chosen = dialog.ask({{"Alt", "Google"}, {"/srv/karten"}}, {"Personal", "Google"});
    ASSERT_TRUE(chosen);
    // The books come in the order of the list, not of ticking, and the added folder follows the
    // one already chosen, once.
    EXPECT_EQ(*chosen, (ContactSources{{"Personal", "Google"}, {"/srv/karten", "/home/a/karten"}}));

    QTimer::singleShot(0, &dialog, [&] { dialog.reject(); });
    EXPECT_FALSE(dialog.ask({}, {"Personal"}));
}

} // namespace
