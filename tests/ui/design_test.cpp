// SPDX-License-Identifier: GPL-3.0-or-later
// The windows at the resolution of the display they run on; the build runs these tests at 96,
// 108, 120, 144, 168 and 192 dpi (QT_FONT_DPI). Nothing may be cut: no caption beyond its control, no control
// beyond the box or window that holds it, no control on a group box's caption.
#include "ui/InfoFormular.h"
#include "ui/Unit3.h"
#include "ui/designgroupbox.h"
#include "ui/mainwindow.h"
#include "ui_test_support.h"

#include "support/test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace kerbelin;
using kerbelin::test::writeFile;

namespace {

// Control names such as Button1 and Label3 occur in more than one window, so a failure names the
// window too.
QString nameOf(const QWidget *control)
{
    return control->objectName() + QStringLiteral(" in ") + control->window()->objectName();
}

// Written as left,top widthxheight, for example "48,536 75x25".
QString rectText(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// Picks the measure by the control's class. A control of a class not listed here passes without a
// check, so a new kind of captioned control needs its own branch.
void expectTextFits(const QWidget *control)
{
    const QFontMetrics metrics = control->fontMetrics();
    if (const auto *label = qobject_cast<const QLabel *>(control)) {
        // A wrapping label grows downwards, so the height its text needs at the present width is
        // compared; a single line is measured by its width.
        if (label->wordWrap())
            EXPECT_LE(label->heightForWidth(label->width()), label->height()) << qPrintable(nameOf(control));
        else
            EXPECT_LE(metrics.horizontalAdvance(label->text()), label->contentsRect().width()) << qPrintable(nameOf(control));
    } else if (qobject_cast<const QRadioButton *>(control) || qobject_cast<const QCheckBox *>(control)
               || qobject_cast<const QComboBox *>(control)) {
        // The size hint also counts the indicator or the arrow beside the text, which the text's
        // width alone would miss.
        EXPECT_LE(control->sizeHint().width(), control->width()) << qPrintable(nameOf(control));
    } else if (const auto *button = qobject_cast<const QPushButton *>(control)) {
        // The "&" marks the shortcut letter and is not drawn, so it is taken out before measuring.
        EXPECT_LT(metrics.horizontalAdvance(QString(button->text()).remove(u'&')), button->width())
            << qPrintable(nameOf(control));
    } else if (const auto *box = qobject_cast<const DesignGroupBox *>(control)) {
        EXPECT_TRUE(box->rect().contains(box->captionRect())) << qPrintable(nameOf(control));
        // Direct children only: y() is relative to the parent, so a control nested deeper has to
        // be compared with its own box. bottom() is the caption's last pixel row, hence "greater
        // than".
        for (const QWidget *inside : box->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            EXPECT_GT(inside->y(), box->captionRect().bottom()) << qPrintable(nameOf(inside));
    }
}

// Every visible control's caption fits, and it lies within the widget that holds it.
void expectNothingCut(const QWidget *window)
{
    for (const QWidget *control : window->findChildren<QWidget *>()) {
        // isHidden speaks of the control itself, not of a hidden ancestor. Widgets without an
        // object name are left out, as a failure could not name them.
        if (control->isHidden() || control->objectName().isEmpty())
            continue;
        expectTextFits(control);
        const QWidget *holder = control->parentWidget();
        // geometry() is in the parent's coordinates, as is the holder's rect(). Controls in other
        // holders, such as a scroll area's content, get the text check alone; for the main window
        // the scroll bar checks cover the rest.
        if (holder == window || qobject_cast<const QGroupBox *>(holder)) {
            EXPECT_TRUE(holder->rect().contains(control->geometry())) << qPrintable(
                nameOf(control) + u' ' + rectText(control->geometry()) + QStringLiteral(" in ") + rectText(holder->rect()));
        }
    }
}

class DesignTest : public testing::Test {
protected:
    QTemporaryDir dir;
    // Built from `dir`, which must therefore be declared first.
    StartupPlaces places{dir.filePath("Kerbelin.ini"), dir.path(), "", "/usr/share/kerbelin/"};
    FixedClock clock{QDate(2026, 12, 15)};

    // Writes both files afresh before the window reads them, so a second start in the same test
    // does not depend on what the first one left.
    std::unique_ptr<MainWindow> start(int callMode)
    {
        writeFile(dir.filePath("KERBELIN.TXT"), "Hans Otto Meier,15.12.1950\nAnna Berg,20.12.1980\n");
        writeFile(places.settingsPath,
                  QStringLiteral("[Aufrufdatum]\nDatum=14.12.2026\n[Sprachausgabe-Pfad]\n"
                                 "Path=/x/\n[Aufruf]\nAufruf=%1\n")
                      .arg(callMode)
                      .toUtf8());
        auto form = test::startMainWindow(clock, places);
        form->show();
        // Visible regions and final geometry can be relied on only once the window is on the
        // screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }
};

TEST_F(DesignTest, MainWindowInBothCallModes)
{
    // The window of the first pass is destroyed at the end of the loop body, before the second is
    // started.
    for (const int callMode : {0, 1}) {
        const auto form = start(callMode);
        SCOPED_TRACE(test::label(*form, "Label3")->text().toStdString());
        // Whole device pixels per logical pixel: no line is drawn between two pixels.
        EXPECT_EQ(form->devicePixelRatioF(), qRound(form->devicePixelRatioF()));
        expectNothingCut(form.get());
        // The design size holds the controls without scroll bars.
        const auto *area = form->findChild<QScrollArea *>();
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
        EXPECT_FALSE(area->verticalScrollBar()->isVisible());
        // The visible region leaves out what an ancestor clips, so equality with the button's
        // rectangle means that it shows in full.
        EXPECT_TRUE(test::button(*form, "Quit")->visibleRegion().boundingRect() == test::button(*form, "Quit")->rect());
    }
}

TEST_F(DesignTest, Dialogs)
{
    // The dialogs are taken from this window, which has to live as long as they are used.
    const auto form = start(0);
    TForm2 &info = *form->infoDialog();
    // The casts give the two dialog classes a common pointer type, which the braced list needs.
    // show() returns at once, unlike exec(), so the loop can measure the open dialog.
    for (QDialog *dialog : {static_cast<QDialog *>(&info), static_cast<QDialog *>(form->settingsDialog())}) {
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        expectNothingCut(dialog);
        dialog->hide();
    }
    // The reminder's boxes in the dialog's font, neither shrunk to fit its caption.
    for (const char *box : {"Autostart", "Benachrichtigung"})
        EXPECT_EQ(test::namedChild<QCheckBox>(*form->settingsDialog(), box)->font().pixelSize(),
                  form->settingsDialog()->font().pixelSize())
            << box;
    const int ok = test::namedChild<QPushButton>(info, "Button1")->geometry().center().x();
    // Compares doubled values to avoid half pixels. For a width of 560 the tolerance is 2 * 2 = 4,
    // so the button's centre may lie between 278 and 282.
    EXPECT_LE(std::abs(2 * ok - info.width()), 2 * qRound(info.width() / 280.0)) << "OK is centred";
    // The mask drops the vertical flags, which alignment() returns along with the horizontal ones.
    for (const QLabel *label : {test::namedChild<QLabel>(info, "Label1"), test::namedChild<QLabel>(info, "Label2"),
                                test::namedChild<QLabel>(info, "Label3"), test::namedChild<QLabel>(info, "Label4")})
        EXPECT_EQ(label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

} // namespace
