#include "programmodule.h"

#include <QFileInfo>
#include <QLibrary>

namespace kerbelin {

QString ProgramFolder()
{
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path();
}

std::optional<std::vector<QFunctionPointer>> LoadProgramModule(const QString &fromProgramFolder, const QString &installedPath,
                                                               std::initializer_list<const char *> names, QString &failures)
{
    for (const QString &candidate : {QString(ProgramFolder() + u'/' + fromProgramFolder), installedPath}) {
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
