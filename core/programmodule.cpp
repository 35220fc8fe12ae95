// SPDX-License-Identifier: GPL-3.0-or-later
#include "programmodule.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace kerbelin {

// Finds the program's helper programs and loads its modules by paths built from the real location
// of the running executable, read through /proc/self/exe, or from the folder fixed at build time.
// ProgramHelperPath only picks a path, while LoadProgramModule tries its places in turn and takes
// the first library that has all the names.
QString ProgramFolder()
{
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path();
}

namespace {
QString besideProgram(const QString &fileName)
{
    return ProgramFolder() + QStringLiteral("/" KERBELIN_MODULE_DIR_FROM_BINDIR "/") + fileName;
}
QString installed(const QString &fileName)
{
    return QStringLiteral(KERBELIN_MODULE_DIR_INSTALLED "/") + fileName;
}
} // namespace

QString ProgramHelperPath(const QString &fileName)
{
    const QString beside = QDir::cleanPath(besideProgram(fileName));
    const QString elsewhere = installed(fileName);
    return QFileInfo(elsewhere).isFile() && !QFileInfo(beside).isFile() ? elsewhere : beside;
}

std::optional<std::vector<QFunctionPointer>> LoadProgramModule(const QString &fileName, std::initializer_list<const char *> names,
                                                               QString &failures)
{
    // Last the program's own folder: the helper programs (the reminder) live among the modules.
    const QString amongModules = ProgramFolder() + u'/' + fileName;
    for (const QString &candidate : {besideProgram(fileName), installed(fileName), amongModules}) {
        // The end of a QLibrary object does not unload its library, so the entry points stay valid
        // after `library` is gone.
        QLibrary library(candidate);
        std::vector<QFunctionPointer> entries;
        for (const char *name : names) {
            if (const QFunctionPointer entry = library.resolve(name))
                entries.push_back(entry);
        }
        // A single name that does not resolve rejects the whole candidate, so a caller never gets
        // a shorter list.
        if (entries.size() == names.size())
            return entries;
        failures += u'\n' + library.errorString();
    }
    return std::nullopt;
}

} // namespace kerbelin
