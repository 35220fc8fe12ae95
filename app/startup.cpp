#include "startup.h"

#include "core/datetext.h"
#include "core/errors.h"
#include "core/listfile.h"

#include <QFileInfo>

namespace kerbelin {

namespace {
// The list evaluation; a last call that is no date is named as the settings file's value.
void evaluateList(Session &session, QDate today)
{
    try {
        EvaluateList(FindListFile(session.places.listFolder), today, session.state.lastCallText, session.found);
    } catch (const ConversionError &error) {
        // The one text the evaluation converts is the stored date of the last call.
        throw ConversionError(QFileInfo(session.places.settings.iniPath).fileName() + QStringLiteral(", [Aufrufdatum] Datum: ")
                              + error.message());
    }
}

// Today's spoken keys; a list without lines, or none read, announces nothing.
void queueAnnouncement(ProgramState &state, const ListEvaluation &found)
{
    state.announceQueue = found.today.spokenKeys;
    state.announceCount = found.listHasLines ? int(found.today.spokenKeys.size()) + 1 : 0;
}

void takeSettings(Session &session)
{
    const StoredSettings &settings = session.settings;
    session.state.lastCallText = settings.lastCallText;
    session.state.speechFolder = settings.choices.speechFolder;
    session.state.callMode = settings.callMode();
    // As stored, so that saving unchanged keeps it; a first start's are those it writes.
    session.stored =
        settings.isFirstStart() ? StoredChoices{session.places.settings.firstStartSpeechFolder, 0} : settings.choices;
}
} // namespace

Session StartSession(const StoredSettings &settings, const Clock &clock, const StartupPlaces &places, QSize designSize)
{
    Session session;
    session.clock = &clock;
    session.places = places;
    session.settings = settings;
    ProgramState &state = session.state;
    const QDate today = clock.today(); // one reading, so a start at midnight sees one day
    try {
        takeSettings(session);
        if (settings.isFirstStart())
            WriteFirstStartSettings(places.settings, clock, designSize); // the choices takeSettings gave
        session.settingsApplied = true;
        session.callModeCaption =
            state.callMode != 0 ? QStringLiteral("Nur beim ersten Start") : QStringLiteral("bei jedem Start");
        state.todayText = DateTextOf(today);
        if (EndsOnceADay(state.callMode, state.lastCallText, today)) {
            session.exitQuietly = true;
            return session;
        }
        session.todayCaption = QStringLiteral("Heute ist der ") + state.todayText;
        evaluateList(session, today);
    } catch (const KerbelinError &error) {
        session.messages << error.message();
    }
    queueAnnouncement(state, session.found);
    if (!session.found.skippedLines.isEmpty())
        session.messages.prepend(FormatSkippedLines(session.found.skippedLines));
    return session;
}

} // namespace kerbelin
