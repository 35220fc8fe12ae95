// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

namespace kerbelin {

// Text from a file or the command line as a message shows it: at most `count` characters, and
// "…" where more followed.
QString CutForDisplay(QStringView text, qsizetype count);

// The text as a terminal may print it: control characters (an escape sequence's start among
// them) written as \xNN, line breaks kept.
QString EscapeControlCharacters(const QString &text);

} // namespace kerbelin
