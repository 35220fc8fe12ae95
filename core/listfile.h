// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace kerbelin {

inline constexpr char ListFileName[] = "KERBELIN.TXT";

// The entry of `folder` named like the list file without regard to case; the exact name wins
// when several exist. Without any, the exact name (opening it then fails as a missing file).
QString FindListFile(const QString &folder);

} // namespace kerbelin
