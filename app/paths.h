#pragma once

#include <QString>

namespace kerbelin {

// The program's data folder, found from its own executable (bin/../share/kerbelin), so that the
// build tree, an installation and a package all find their data. With a final "/".
QString InstalledDataFolder();

// The recordings that ship with the program: the first-start value of the speech folder.
QString InstalledSpeechFolder();

} // namespace kerbelin
