// SPDX-License-Identifier: GPL-3.0-or-later
// Bad inputs meet the real windows: each gives a clear German message or the quiet default,
// and no file changes that the user did not save.
#include "ui/mainwindow.h"

#include "support/test_support.h"
#include "ui_test_support.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>

using namespace kerbelin;
using kerbelin::test::MessageBoxAnswerer;
using kerbelin::test::writeFile;

namespace {

// One table row. `prepare` runs after a valid settings file has been written and before the
// fingerprints are taken, so what it creates, replaces or removes belongs to the starting state
// and is not counted as a change.
struct BadInput : kerbelin::test::NamedCase {
    std::function<void(const QString &folder, const QString &iniPath)> prepare;
    QStringList messages; // an entry ending in "*" matches a message's start; "{folder}" and "{ini}" are the places
    QString memo1; // what the today area shows
    // Loosens the check for the settings folder alone; the list's folder must stay unchanged in
    // every row.
    bool settingsMayChange = false;
};

// The last call lies one day before the test clock's 15.12.2026, so birthdays on 15.12. fall on
// today and show in Memo1.
const QByteArray Settings = "[Aufrufdatum]\nDatum=14.12.2026\n[Sprachausgabe-Pfad]\nPath=/x/\n[Aufruf]\nAufruf=0\n";

void list(const QString &folder, const QByteArray &content)
{
    writeFile(folder + "/KERBELIN.TXT", content);
}

// A fingerprint of every file under `folder`, to see that nothing changed.
QByteArray fingerprint(const QString &folder)
{
    // Takes in files, not folders, so the empty folder made by FolderNamedLikeTheList adds nothing
    // to the hash.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList paths;
    while (files.hasNext())
        paths << files.next();
    // QDirIterator promises no order; without sorting, the same files could hash differently on
    // the second pass.
    paths.sort();
    for (const QString &path : paths) {
        QFile file(path);
        // The path goes in as well as the content, so a renamed file or a new empty one also
        // changes the result.
        hash.addData(path.toUtf8());
        if (file.open(QIODevice::ReadOnly))
            hash.addData(file.readAll());
    }
    return hash.result();
}

class BadInputTest : public testing::TestWithParam<BadInput> {};

TEST_P(BadInputTest, ClearMessageOrQuietDefault)
{
    const BadInput &c = GetParam();
    QTemporaryDir dir;
    // List and settings lie in separate folders, so each has its own fingerprint and a row may
    // allow changes to one without the other.
    const QString folder = dir.filePath("liste");
    const QString iniPath = dir.filePath("config/Kerbelin.ini");
    QDir().mkpath(folder);
    QDir().mkpath(dir.filePath("config"));
    writeFile(iniPath, Settings);
    c.prepare(folder, iniPath);
    const QByteArray listBefore = fingerprint(folder);
    const QByteArray settingsBefore = fingerprint(dir.filePath("config"));

    FixedClock clock{QDate(2026, 12, 15)};
    // Must stand before the window starts, because the messages are raised during the start and
    // read right after it.
    MessageBoxAnswerer boxes;
    const auto form = test::startMainWindow(clock, {iniPath, folder, "", "/x/"});

    const QStringList seen = boxes.texts();
    // An ASSERT, not an EXPECT: the loop below indexes `c.messages` by positions in `seen`, so the
    // two lengths must agree.
    ASSERT_EQ(seen.size(), c.messages.size()) << seen.join(" | ").toStdString();
    for (qsizetype i = 0; i < seen.size(); ++i) {
        // Replaces in a copy, since the row is const. With "Zeile 2: *" the star is chopped off
        // and the message must begin with "Zeile 2: ".
        const QString expected = QString(c.messages[i]).replace("{folder}", folder).replace("{ini}", iniPath);
        if (expected.endsWith(u'*')) {
            EXPECT_TRUE(seen[i].startsWith(expected.chopped(1))) << seen[i].toStdString();
        } else {
            EXPECT_EQ(seen[i], expected);
        }
    }
    EXPECT_EQ(test::memo(*form, "Memo1")->toPlainText(), c.memo1);
    EXPECT_EQ(fingerprint(folder), listBefore);
    if (!c.settingsMayChange) {
        EXPECT_EQ(fingerprint(dir.filePath("config")), settingsBefore);
    }
}

// A linear congruential generator with a fixed seed: the bytes look random but are the same in
// every run, so a failure can be repeated. The unsigned state wraps at 32 bits by definition.
QByteArray garbage(int size)
{
    QByteArray bytes(size, '\0');
    quint32 state = 12345;
    for (char &byte : bytes) {
        state = state * 1103515245 + 12345;
        // Takes bits 16 to 23, since the lowest bits of such a generator repeat after very few
        // steps.
        byte = char(state >> 16);
    }
    return bytes;
}

// The expected ages are the clock's year less the birth year: 2026 - 1990 = 36, 2026 - 1980 = 46.
// In the Windows-1252 row the bytes fc, ff and fe must come out as ü, ÿ and þ.
INSTANTIATE_TEST_SUITE_P(
    Table, BadInputTest,
    testing::Values(
        BadInput{"ListMissing", [](const QString &, const QString &) {}, {"Datei nicht gefunden: {folder}/KERBELIN.TXT."}, ""},
        BadInput{"FolderNamedLikeTheList",
                 [](const QString &f, const QString &) { QDir(f).mkdir("Kerbelin.txt"); },
                 {"Dateizugriff verweigert: {folder}/Kerbelin.txt."},
                 ""},
        BadInput{"EmptyList", [](const QString &f, const QString &) { list(f, ""); }, {}, ""},
        BadInput{"BinaryGarbage", [](const QString &f, const QString &) { list(f, garbage(200000)); }, {"Zeile *"}, ""},
        BadInput{"NulBytes",
                 [](const QString &f, const QString &) {
                     // The array's size less one drops the closing NUL and keeps the inner ones;
                     // built from the pointer alone, the content would end after "Ha".
                     static const char withNuls[] = "Ha\0ns,15.12.1990\n\0\0,\0\n";
                     list(f, QByteArray(withNuls, sizeof withNuls - 1));
                 },
                 {"Zeile 2: *"},
                 QStringLiteral("Ha\u0000ns  36 Jahre\n")},
        BadInput{"TenMegabyteLine",
                 [](const QString &f, const QString &) {
                     // The first line has no comma and is passed over without a message. The
                     // second has a name of 10 MiB, shown as 1000 characters and "…" with no age
                     // after it; the third shows that reading goes on normally.
                     list(f,
                          QByteArray(10 * 1024 * 1024, 'a') + "\n" + QByteArray(10 * 1024 * 1024, 'b')
                              + ",15.12.1990\nOtto,15.12.1980\n");
                 },
                 {},
                 QString(1000, u'b') + u'…' + "\nOtto  46 Jahre\n"},
        BadInput{"InvalidUtf8IsWindows1252",
                 [](const QString &f, const QString &) { list(f, "M\xfcller,15.12.1990\n\xff\xfe,x\n"); },
                 {"Zeile 2: 'ÿþ,x': '' ist kein gültiger Integerwert."},
                 "Müller  36 Jahre\n"},
        BadInput{"ByteOrderMark",
                 [](const QString &f, const QString &) { list(f, "\xEF\xBB\xBFJ\xC3\xBCrgen,15.12.1990\n"); },
                 {},
                 "Jürgen  36 Jahre\n"},
        BadInput{"SettingsGarbage",
                 [](const QString &f, const QString &ini) {
                     list(f, "Otto,15.12.1980\n");
                     writeFile(ini, garbage(5000));
                 },
                 {},
                 "Otto  46 Jahre\n",
                 true},
        BadInput{"SettingsHuge",
                 [](const QString &f, const QString &ini) {
                     list(f, "Otto,15.12.1980\n");
                     // The huge foreign section must neither disturb the start nor be rewritten,
                     // as this row leaves `settingsMayChange` false.
                     writeFile(ini, Settings + "[Fremd]\nLang=" + QByteArray(30 * 1024 * 1024, 'x') + "\n");
                 },
                 {},
                 "Otto  46 Jahre\n"},
        BadInput{"SettingsAFolder",
                 [](const QString &f, const QString &ini) {
                     list(f, "Otto,15.12.1980\n");
                     // The file has to go first, because mkpath cannot make a folder where a file
                     // of that name stands.
                     QFile::remove(ini);
                     QDir().mkpath(ini);
                 },
                 {"In {ini} kann nicht geschrieben werden."},
                 ""},
        BadInput{"SpeechFolderWithOddCharacters",
                 [](const QString &f, const QString &ini) {
                     list(f, "Otto Karl Ä/..*?,15.12.1980\n");
                     // Replaces the usual settings with a path full of blanks, wildcards and "..",
                     // and leaves out the [Aufruf] section; the start must still raise no message.
                     writeFile(ini, "[Aufrufdatum]\nDatum=14.12.2026\n[Sprachausgabe-Pfad]\nPath=/tmp/ä ö*?[x]/../\n");
                 },
                 {},
                 "Otto Karl Ä/..*?  46 Jahre\n"}),
    kerbelin::test::RowName());

} // namespace
