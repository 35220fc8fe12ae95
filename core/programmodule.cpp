#include "programmodule.h"

#include <QFileInfo>
#include <QLibrary>

namespace kerbelin {

QString ProgramFolder()
{
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path();
}

std::optional<std::vector<QFunctionPointer>> LoadProgramModule(const QString &fileName, std::initializer_list<const char *> names,
                                                               QString &failures)
{
    const QString besideProgram = ProgramFolder() + QStringLiteral("/" KERBELIN_MODULE_DIR_FROM_BINDIR "/") + fileName;
    const QString installed = QStringLiteral(KERBELIN_MODULE_DIR_INSTALLED "/") + fileName;
    for (const QString &candidate : {besideProgram, installed}) {
        QLibrary library(candidate);
        std::vector<QFunctionPointer> entries;
        for (const char *name : names) {
            if (const QFunctionPointer entry = library.resolve(name))
                entries.push_back(entry);
        }
        if (entries.size() == names.size())
            return entries;
        failures += u'\n' + library.errorString();
    }
    return std::nullopt;
}

} // namespace kerbelin
