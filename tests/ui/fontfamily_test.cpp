// SPDX-License-Identifier: GPL-3.0-or-later
// The design's families drawn in installed ones: each design font finds, straight away, the face
// that Qt's own search through aliases and fallbacks finds for the design's name, with the same
// measures.
#include "ui/designscale.h"
#include "ui/fontconfiguration.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace kerbelin;

namespace {

struct DesignFont {
    const char *what;
    QString family;
    int pixels;
    bool bold;
    bool italic;
};

// Every font the windows are designed with.
const DesignFont DesignFonts[] = {
    {"the main window's text", CourierNew, 17, true, false},
    {"its buttons", CourierNew, 15, false, false},
    {"its headings", CourierNew, 23, true, false},
    {"its result lists and Quit", CourierNew, 17, true, true},
    {"the settings' choices", CourierNew, 18, false, false},
    {"the dialogs' text", MsSansSerif, 13, false, false},
    {"the info dialog's lines", MsSansSerif, 17, true, false},
};

// The font as the design names it, left to Qt's search.
QFont searchedFont(const QFont &designed, const QString &family)
{
    QFont font = designed;
    font.setFamilies({family});
    return font;
}

void expectSameFace(const QFont &searched, const QFont &resolved)
{
    const QFontInfo expected(searched), found(resolved);
    EXPECT_EQ(found.family(), expected.family());
    EXPECT_EQ(found.styleName(), expected.styleName());
    EXPECT_EQ(found.pixelSize(), expected.pixelSize());
    EXPECT_EQ(found.bold(), expected.bold());
    EXPECT_EQ(found.italic(), expected.italic());
    const QString sample = QStringLiteral("Geburtstag heute: Jürgen Weiß, 15.12.1950 (76)");
    EXPECT_EQ(QFontMetrics(resolved).horizontalAdvance(sample), QFontMetrics(searched).horizontalAdvance(sample));
    EXPECT_EQ(QFontMetrics(resolved).height(), QFontMetrics(searched).height());
}

TEST(InstalledFamilyTest, EachDesignFontIsTheFaceQtsSearchFindsForItsName)
{
    const DesignScale scale(QGuiApplication::primaryScreen(), QSize());
    for (const DesignFont &row : DesignFonts) {
        SCOPED_TRACE(row.what);
        const QFont resolved = scale.font(row.family, row.pixels, row.bold, row.italic);
        // Qt has the family asked for, so it need not search.
        EXPECT_TRUE(QFontDatabase::hasFamily(resolved.family())) << qPrintable(resolved.family());
        expectSameFace(searchedFont(resolved, row.family), resolved);
    }
}

TEST(InstalledFamilyTest, AFamilyNothingNamesIsTheStylesDefault)
{
    const struct {
        QFont::StyleHint hint;
        const char *generic;
    } rows[] = {{QFont::TypeWriter, "monospace"}, {QFont::SansSerif, "sans-serif"}, {QFont::Serif, "serif"}};
    const QString unknown = QStringLiteral("Kerbelin Nowhere Installed");
    for (const auto &row : rows) {
        SCOPED_TRACE(row.generic);
        const QString family = InstalledFamily(unknown, row.hint);
        EXPECT_TRUE(QFontDatabase::hasFamily(family)) << qPrintable(family);
        QFont resolved(family);
        resolved.setPixelSize(17);
        resolved.setStyleHint(row.hint);
        expectSameFace(searchedFont(resolved, unknown), resolved);
        // The style's default, as fontconfig names it.
        QFont generic(QString::fromLatin1(row.generic));
        generic.setPixelSize(17);
        // Qt names a family of several foundries with its foundry: "Nimbus Sans [urw]".
        EXPECT_EQ(QFontInfo(generic).family().section(QStringLiteral(" ["), 0, 0), family);
    }
}

TEST(InstalledFamilyTest, AnInstalledFamilyIsItself)
{
    // Qt's names for fontconfig's defaults are families without faces of their own.
    const QStringList defaults = {QStringLiteral("Serif"), QStringLiteral("Sans Serif"), QStringLiteral("Monospace")};
    for (const QString &family : QFontDatabase::families()) {
        if (family.contains(u'[') || defaults.contains(family))
            continue;
        EXPECT_EQ(InstalledFamily(family, QFont::SansSerif), family);
    }
    for (const QString &family : defaults) {
        SCOPED_TRACE(family.toStdString());
        const QString installed = InstalledFamily(family, QFont::AnyStyle);
        EXPECT_NE(installed, family);
        QFont resolved(installed);
        resolved.setPixelSize(17);
        expectSameFace(searchedFont(resolved, family), resolved);
    }
}

TEST(ApplicationFontWhileBuildingTest, GivesTheApplicationItsFontBack)
{
    const QFont before = QApplication::font();
    QFont building(InstalledFamily(CourierNew, QFont::TypeWriter));
    building.setPixelSize(31);
    {
        const ApplicationFontWhileBuilding whileBuilding(building);
        EXPECT_EQ(QApplication::font(), building);
    }
    EXPECT_EQ(QApplication::font(), before);
}

} // namespace
