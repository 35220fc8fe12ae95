// SPDX-License-Identifier: GPL-3.0-or-later
#include "paths.h"

#include "core/programmodule.h"

#include <QDir>

namespace kerbelin {

// Builds the data folder's path; cleanPath drops a final slash, so it is appended afterwards.
QString InstalledDataFolder()
{
    return QDir::cleanPath(ProgramFolder() + QStringLiteral("/../share/kerbelin")) + u'/';
}

} // namespace kerbelin
