// SPDX-License-Identifier: GPL-3.0-or-later
#include "listexchange.h"

#include "commandline.h"
#include "exchange.h"

#include <QFileInfo>
#include <QTextStream>

namespace kerbelin {

namespace {
ExchangeOutcome runOnList(const Command &command, const QString &listPath, int todayYear, LeapDayRule leapDays)
{
    // The exchange module finds the list in its folder as a start does: the same file.
    const CommandPlaces places{{}, QFileInfo(listPath).absolutePath(), {}, todayYear, leapDays};
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    const int status = RunExchange(command, places, outStream, errStream);
    outStream.flush();
    errStream.flush();
    // A terminal's prefix says which program speaks; the window's message needs none.
    err.replace(QStringLiteral("kerbelin: "), QString());
    return {status == 0, (out + err).trimmed()};
}
} // namespace

ExchangeOutcome ImportIntoList(const QString &listPath, const QStringList &files, int todayYear)
{
    return runOnList({CommandKind::Import, {}, files}, listPath, todayYear, LeapDayRule::OnFeb28);
}

ExchangeOutcome ExportListCalendar(const QString &listPath, const QString &icsPath, int todayYear, LeapDayRule leapDays)
{
    // The file dialog has asked before a file is replaced: the user's answer is the --force.
    return runOnList({CommandKind::ExportCalendar, {}, {icsPath}, true}, listPath, todayYear, leapDays);
}

} // namespace kerbelin
