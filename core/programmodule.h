// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFunctionPointer>
#include <QString>

#include <initializer_list>
#include <optional>
#include <vector>

namespace kerbelin {

// The folder of the program's own executable. Needs no application object.
QString ProgramFolder();

// The path of a helper program of the program's own (`fileName`, "kerbelin-reminder") in the
// modules' folder beside the program, else where the build installs it; where neither has it, the
// one beside the program, which a message then names.
QString ProgramHelperPath(const QString &fileName);

// A module of the program's own: a shared library loaded by name on first use, so that a start
// that never needs it never loads it or the libraries it links. `fileName` ("kerbelin-sound.so")
// is looked for in the modules' folder beside the program as installed (lib/kerbelin/ next to
// bin/, the same in the build tree), else where the build installs the modules. Returns its
// entry points in the order of `names`, once all resolve; the module then stays loaded until the
// program ends. Otherwise nullopt, and `failures` says why, a line for each place tried.
std::optional<std::vector<QFunctionPointer>> LoadProgramModule(const QString &fileName, std::initializer_list<const char *> names,
                                                               QString &failures);

// An entry point of a module, its name and its type taken from one declaration: the module's own
// header declares it (extern "C") for the module, which defines it, and for the loader, which
// names it by KERBELIN_MODULE_ENTRY(function). A definition, a name or a call that does not
// match the declaration fails to compile.
template <typename Function> struct ModuleEntry {
    const char *name;
    Function of(QFunctionPointer resolved) const { return reinterpret_cast<Function>(resolved); }
};
#define KERBELIN_MODULE_ENTRY(function) (::kerbelin::ModuleEntry<decltype(&function)>{#function})

} // namespace kerbelin
