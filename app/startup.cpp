#include "startup.h"

#include "core/datetext.h"
#include "core/errors.h"
#include "core/listfile.h"

#include <QFileInfo>

namespace kerbelin {

namespace {
// The list evaluation; a last call that is no date is named as the settings file's value.
void evaluateList(ProgramState &state, const StartupPlaces &places, QDate today, StartupWindow &window,
                  QList<ListLineError> &skippedLines)
{
    try {
        EvaluateList(state, FindListFile(places.listFolder), today, window, skippedLines);
    } catch (const ConversionError &error) {
        // The one text the evaluation converts is the stored date of the last call.
        throw ConversionError(QFileInfo(places.settings.iniPath).fileName() + QStringLiteral(", [Aufrufdatum] Datum: ")
                              + error.message());
    }
}
} // namespace

StartupResult FormCreate(ProgramState &state, StartupWindow &window, const Clock &clock, const StartupPlaces &places)
{
    StartupResult result;
    result.stored = {places.settings.firstStartSpeechFolder, 0};
    QList<ListLineError> skippedLines;
    const QDate today = clock.today(); // one reading, so a start at midnight sees one day
    try {
        result.stored = LoadSettings(state, window, clock, places.settings);
        window.closeListEditor();
        window.disableSaveAndDiscard();
        window.showCallModeCaption(state.CallMode != 0 ? QStringLiteral("Nur beim ersten Start") : QStringLiteral("bei jedem Start"));
        state.TodayText = DateTextOf(today);
        if (EndsOnceADay(state.CallMode, state.LastCallText, today)) {
            result.exitQuietly = true;
            return result;
        }
        window.showTodayCaption(QStringLiteral("Heute ist der ") + state.TodayText);
        evaluateList(state, places, today, window, skippedLines);
    } catch (const KerbelinError &error) {
        result.messages << error.message();
    }
    if (!skippedLines.isEmpty())
        result.messages.prepend(FormatSkippedLines(skippedLines));
    return result;
}

} // namespace kerbelin
