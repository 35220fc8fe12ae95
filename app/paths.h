// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace kerbelin {

// The program's data folder, found from its own executable (bin/../share/kerbelin), so that the
// build tree, an installation and a package all find their data. With a final "/". Needs no
// application object: a start reads it before the display is opened.
QString InstalledDataFolder();

// The recordings that ship with the program, in its data folder: the first-start value of the
// speech folder.
inline QString RecordingsIn(const QString &dataFolder)
{
    return dataFolder + QStringLiteral("Alphabet/");
}

// The example list that ships with the program, in its data folder.
inline QString ExampleListIn(const QString &dataFolder)
{
    return dataFolder + QStringLiteral("KERBELIN.TXT");
}

} // namespace kerbelin
