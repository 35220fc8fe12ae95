// SPDX-License-Identifier: GPL-3.0-or-later
// The exchange module: --import (vCard and CSV address books, libcsv) and --export-ics (libical),
// loaded by name only for these two options (exchange.cpp). Its entry point is declared in
// exchangemodule.h, which the loader includes too.
#include "exchangemodule.h"

#include "calendarexport.h"
#include "contactimport.h"

#include "core/errors.h"
#include "core/listfile.h"
#include "core/showntext.h"

#include <QFileInfo>
#include <QTextStream>

namespace kerbelin {
namespace {

// Runs one import or export and hands its printed text and status back across a C interface.
// kerbelin_run_exchange copies the paths into Qt strings and picks the function by kind; both
// functions print into strings, not to the callback. The callback gets the text only after the
// work has finished or thrown, output before errors. A KerbelinError ends at the entry point as a
// message and status 1.
int importContacts(const QString &folder, const QStringList &files, int todayYear, QTextStream &out)
{
    out << EscapeControlCharacters(DescribeImport(ImportContacts(folder, files, todayYear)));
    return 0;
}

int exportCalendar(const QString &folder, const QString &icsPath, int todayYear, LeapDayRule leapDays, bool force,
                   QTextStream &out, QTextStream &err)
{
    const ExportReport report = ExportCalendar(FindListFile(folder), icsPath, todayYear, leapDays, force);
    // Skipped lines are reported on the error stream but do not fail the export: the status is
    // still 0.
    if (!report.skippedLines.isEmpty())
        err << EscapeControlCharacters(FormatSkippedLines(report.skippedLines)) << u'\n';
    // The events include the anniversaries: 5 events with 2 anniversaries read "3 Geburtstage und
    // 2 Hochzeitstage". No birthdays give "0 Geburtstage", since only exactly 1 takes the
    // singular.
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

namespace {
// The text as the write callback takes it; it stays the caller's.
void writeText(KerbelinExchangeWrite write, void *context, int stream, const QString &text)
{
    if (!text.isEmpty())
        write(context, stream, reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size()));
}
} // namespace

extern "C" {

int kerbelin_run_exchange(int kind, const char16_t *currentFolder, const char16_t *const *files, size_t fileCount, int todayYear,
                          int leapDays, KerbelinExchangeWrite write, void *context)
{
    using namespace kerbelin;
    QString outText;
    QString errText;
    QTextStream out(&outText);
    QTextStream err(&errText);
    QStringList paths;
    for (size_t i = 0; i < fileCount; ++i)
        paths << QStringView(files[i]).toString();
    // Failure until a function returns: a throw skips the assignment below and leaves 1.
    int status = 1;
    try {
        const QString folder = QStringView(currentFolder).toString();
        // Any kind but 0 exports, and only 2 forces. value(0) yields an empty path when no file
        // was passed, where indexing would run out of range.
        status = kind == 0 ? importContacts(folder, paths, todayYear, out)
                           : exportCalendar(folder, paths.value(0), todayYear, LeapDayRuleOf(leapDays), kind == 2, out, err);
    } catch (const KerbelinError &error) {
        // What was printed before the throw stays in the strings and is still delivered below.
        err << QStringLiteral("kerbelin: ") << EscapeControlCharacters(error.message()) << u'\n';
    }
    out.flush();
    err.flush();
    writeText(write, context, 1, outText);
    writeText(write, context, 2, errText);
    return status;
}

} // extern "C"
