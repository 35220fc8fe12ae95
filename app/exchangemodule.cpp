// The exchange module: --import (vCard and CSV address books, libcsv) and --export-ics (libical),
// loaded by name only for these two options (exchange.cpp). Its entry point takes C types: the
// program and the module need not share a compiler's or Qt's layout of a list.
#include "calendarexport.h"
#include "contactimport.h"

#include "core/errors.h"
#include "core/listfile.h"
#include "core/showntext.h"

#include <QFileInfo>
#include <QTextStream>

namespace kerbelin {
namespace {

int importContacts(const QString &folder, const QStringList &files, int todayYear, QTextStream &out)
{
    out << EscapeControlCharacters(DescribeImport(ImportContacts(folder, files, todayYear)));
    return 0;
}

int exportCalendar(const QString &folder, const QString &icsPath, int todayYear, LeapDayRule leapDays, QTextStream &out,
                   QTextStream &err)
{
    const ExportReport report = ExportCalendar(FindListFile(folder), icsPath, todayYear, leapDays);
    if (!report.skippedLines.isEmpty())
        err << EscapeControlCharacters(FormatSkippedLines(report.skippedLines)) << u'\n';
    const int birthdays = report.events - report.anniversaries;
    QString written = birthdays == 1 ? QStringLiteral("1 Geburtstag") : QStringLiteral("%1 Geburtstage").arg(birthdays);
    if (report.anniversaries > 0)
        written += report.anniversaries == 1 ? QStringLiteral(" und 1 Hochzeitstag")
                                             : QStringLiteral(" und %1 Hochzeitstage").arg(report.anniversaries);
    out << EscapeControlCharacters(QStringLiteral("%1 in %2 geschrieben.\n").arg(written, FullPath(icsPath)));
    return 0;
}

} // namespace
} // namespace kerbelin

extern "C" {

// Runs --import (`kind` 0, the address books in `files`) or --export-ics (`kind` 1, the calendar
// file in `files[0]`) on the list in `currentFolder`. `write(context, stream, text)` receives
// what the option prints, in UTF-8, stream 1 for the output and 2 for the errors. Returns the
// exit status: 1 after a failure, which has been written.
__attribute__((visibility("default"))) int kerbelin_run_exchange(int kind, const char *currentFolder, const char *const *files,
                                                                 size_t fileCount, int todayYear, int leapDays,
                                                                 void (*write)(void *, int, const char *), void *context)
{
    using namespace kerbelin;
    QString outText;
    QString errText;
    QTextStream out(&outText);
    QTextStream err(&errText);
    QStringList paths;
    for (size_t i = 0; i < fileCount; ++i)
        paths << QString::fromUtf8(files[i]);
    int status = 1;
    try {
        const QString folder = QString::fromUtf8(currentFolder);
        status = kind == 0 ? importContacts(folder, paths, todayYear, out)
                           : exportCalendar(folder, paths.value(0), todayYear, LeapDayRuleOf(leapDays), out, err);
    } catch (const KerbelinError &error) {
        err << QStringLiteral("kerbelin: ") << EscapeControlCharacters(error.message()) << u'\n';
    }
    out.flush();
    err.flush();
    if (!outText.isEmpty())
        write(context, 1, outText.toUtf8().constData());
    if (!errText.isEmpty())
        write(context, 2, errText.toUtf8().constData());
    return status;
}

} // extern "C"
