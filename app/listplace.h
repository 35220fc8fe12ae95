// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace kerbelin {

// The folder whose list a start with a window reads. The menu entry starts the program in the
// home folder, the autostart entry in the folder where "--autostart" was given; so that both
// read the same list: the folder the program starts in when it holds a list, else the autostart
// entry's folder when that holds one, else the folder it starts in (where a first use may create
// one).
QString ListFolderFor(const QString &startFolder, const QString &autostartEntry);

// Writes the example list that ships with the program as the list file `listPath`, which does not
// exist; throws KerbelinError when it cannot.
void CreateListFromExample(const QString &examplePath, const QString &listPath);

} // namespace kerbelin
