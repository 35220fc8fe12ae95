// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/inifile.h"

#include "support/test_support.h"

#include <QTemporaryDir>

using namespace kerbelin;
using kerbelin::test::readFile;
using kerbelin::test::writeFile;

namespace {

// One key read and then written as "NEU": what the reader finds, and the whole file afterwards.
struct IniCase : kerbelin::test::NamedCase {
    // The whole file before the test, byte for byte, so a case can start with a byte order mark or
    // keep blank lines.
    QByteArray file;
    QString section, key;
    // An empty string means a key that was found with an empty value, as in EmptyValue, so it must
    // stay distinct from "-".
    QString read; // "-" when the key is not found
    QByteArray written;
};

// Read and write go through one IniFile object, so a row shows that both pick the same line, or
// that the write adds a line where the read found none.
class IniFileTest : public testing::TestWithParam<IniCase> {};

TEST_P(IniFileTest, ReadsAndWritesOnlyTheKeyOfItsSection)
{
    const IniCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("Kerbelin.ini");
    writeFile(path, c.file);
    IniFile ini(path);
    EXPECT_EQ(ini.readText(c.section, c.key, "-"), c.read);
    ini.writeText(c.section, c.key, "NEU");
    // The file is compared only after commit(), and in full, so a change to a neighbouring line or
    // section fails the row too.
    ini.commit();
    EXPECT_EQ(readFile(path), c.written);
}

// A rewritten key line loses its blanks but keeps its stored spelling: "  Datum =  1 2  " reads as
// "1 2" and becomes "Datum=NEU", while DATUM stays DATUM and the header "[ A ]" is left alone.
INSTANTIATE_TEST_SUITE_P(
    Table, IniFileTest,
    testing::Values(IniCase{"AByteOrderMarkIsNoPartOfTheFirstSection", "\xEF\xBB\xBF[A]\nx=1\n", "A", "x", "1", "[A]\nx=NEU\n"},
                    IniCase{"KeyOfTheNextSectionIsNotFound", "[A]\nx=1\n[B]\nDatum=2\n", "A", "Datum", "-",
                            "[A]\nx=1\nDatum=NEU\n[B]\nDatum=2\n"},
                    IniCase{"SameKeyInTwoSections", "[A]\nDatum=1\n[B]\nDatum=2\n", "B", "Datum", "2",
                            "[A]\nDatum=1\n[B]\nDatum=NEU\n"},
                    IniCase{"NamesIgnoreCaseAndTheStoredSpellingStays", "[aufrufdatum]\nDATUM=1\n", "Aufrufdatum", "Datum", "1",
                            "[aufrufdatum]\nDATUM=NEU\n"},
                    IniCase{"BlanksAroundNamesAndValue", "[ A ]\n  Datum =  1 2  \n", "A", "Datum", "1 2", "[ A ]\nDatum=NEU\n"},
                    IniCase{"CommentIsNoKey", "[A]\n;Datum=1\nDatum=2\n", "A", "Datum", "2", "[A]\n;Datum=1\nDatum=NEU\n"},
                    IniCase{"KeyWithoutEqualsIsNoKey", "[A]\nDatum\nx=1\n", "A", "Datum", "-", "[A]\nDatum\nx=1\nDatum=NEU\n"},
                    IniCase{"MissingSectionIsAddedAtTheEnd", "[A]\nx=1\n", "B", "y", "-", "[A]\nx=1\n[B]\ny=NEU\n"},
                    IniCase{"NewKeyGoesBeforeTheBlankLinesOfItsSection", "[A]\nx=1\n\n[B]\ny=2\n", "A", "z", "-",
                            "[A]\nx=1\nz=NEU\n\n[B]\ny=2\n"},
                    IniCase{"EmptyValue", "[A]\nx=\n", "A", "x", "", "[A]\nx=NEU\n"}),
    kerbelin::test::RowName());

} // namespace
