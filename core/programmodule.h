#pragma once

#include <QFunctionPointer>
#include <QString>

#include <initializer_list>
#include <optional>
#include <vector>

namespace kerbelin {

// The folder of the program's own executable. Needs no application object.
QString ProgramFolder();

// A module of the program's own: a shared library loaded by name on first use, so that a start
// that never needs it never loads it or the libraries it links. It is looked for beside the
// program as installed (`fromProgramFolder`, relative to the program's folder, the same in the
// build tree), else at `installedPath`. Returns its entry points in the order of `names`, once
// all resolve; the module then stays loaded until the program ends. Otherwise nullopt, and
// `failures` says why, a line for each place tried.
std::optional<std::vector<QFunctionPointer>> LoadProgramModule(const QString &fromProgramFolder, const QString &installedPath,
                                                               std::initializer_list<const char *> names, QString &failures);

} // namespace kerbelin
