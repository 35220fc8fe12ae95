// SPDX-License-Identifier: GPL-3.0-or-later
// Any settings file: reading never fails, and writing two keys changes those two alone. The file's
// bytes are parsed in memory, as the program parses what it reads.
#include "app/inifile.h"

#include <cstdint>

using namespace kerbelin;

namespace {
const char *const Sections[][2] = {{"Aufrufdatum", "Datum"}, {"Top", "Top"},       {"Left", "Left"},
                                   {"Width", "Width"},       {"Height", "Height"}, {"Sprachausgabe-Pfad", "Path"},
                                   {"Aufruf", "Aufruf"}};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QStringList before;
    {
        const IniFile ini(QString(), bytes);
        for (const auto &[section, key] : Sections)
            before << ini.readText(section, key, "<none>");
        (void)ini.readInteger("Top", "Top", 0);
    }
    // The first half of the input is the new date text, the rest the new folder.
    const QString date = QString::fromUtf8(bytes.first(bytes.size() / 2));
    const QString folder = QString::fromUtf8(bytes.sliced(bytes.size() / 2));
    IniFile ini(QString(), bytes);
    ini.writeText("Aufrufdatum", "Datum", date);
    ini.writeText("Sprachausgabe-Pfad", "Path", folder);

    const IniFile after(QString(), ini.content());
    const auto stored = [](QString value) { return value.remove(u'\r').remove(u'\n').trimmed().left(2047); };
    if (after.readText("Aufrufdatum", "Datum", "<none>") != stored(date)
        || after.readText("Sprachausgabe-Pfad", "Path", "<none>") != stored(folder))
        __builtin_trap();
    for (int i = 1; i < 5; ++i) {
        if (after.readText(Sections[i][0], Sections[i][1], "<none>") != before[i])
            __builtin_trap();
    }
    return 0;
}
