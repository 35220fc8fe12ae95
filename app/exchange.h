// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "commandline.h"

#include <QTextStream>

namespace kerbelin {

// --import and --export-ics, which live in a module of their own (kerbelin-exchange.so, with
// libcsv and libical), loaded only by these two options: a start that shows the window never
// loads those libraries. Prints what RunCommand prints for them and returns the exit status; a
// missing module is a failure (status 1) that says so.
int RunExchange(const Command &command, const CommandPlaces &places, QTextStream &out, QTextStream &err);

} // namespace kerbelin
