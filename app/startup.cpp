// SPDX-License-Identifier: GPL-3.0-or-later
#include "startup.h"

#include "autostart.h"
#include "contactsources.h"
#include "listplace.h"
#include "paths.h"

#include "core/datetext.h"
#include "core/errors.h"
#include "core/listfile.h"

#include <QDir>
#include <QFileInfo>

#include <exception>
#include <thread>

namespace kerbelin {

QString CallModeCaption(quint8 callMode)
{
    return callMode != 0 ? QStringLiteral("Nur beim ersten Start") : QStringLiteral("bei jedem Start");
}

StartupPlaces DefaultStartupPlaces()
{
    return {DefaultSettingsPath(), QDir::currentPath(), DefaultAutostartEntryPath(), InstalledDataFolder()};
}

Startup::Startup(const Clock &clock, StartupPlaces places, StartKind kind)
    : m_clock(clock), m_places(std::move(places)), m_kind(kind), m_today(clock.today()),
      m_settings(ReadSettings(m_places.settingsPath)),
      m_dayRecorded(kind == StartKind::WithSession && EndsOnceADay(m_settings.callMode(), m_settings.lastCallText, m_today))
{
}

Session Startup::run(const FirstUseQuestion &askFirstUse, DeviceSize designSize, const std::function<void()> &meanwhile) const
{
    Session session;
    session.settings = m_settings;
    session.recorder = SettingsRecorder(m_places.settingsPath, m_clock);
    session.evaluator = ListEvaluator(m_today, m_settings.leapDays(), m_settings.lastCallText,
                                      QFileInfo(m_places.settingsPath).fileName(), m_settings.sources);
    session.autostartEntry = m_places.autostartEntry;
    updateAutostartEntry(session);
    try {
        if (m_settings.isFirstStart()) {
            session.firstStartChoices =
                WriteFirstStartSettings(m_places.settingsPath, m_clock, designSize, RecordingsIn(m_places.dataFolder));
            // The file held no folder: the recordings just chosen speak this run's announcement.
            session.settings.choices.speechFolder = session.firstStartChoices->speechFolder;
        }
        session.callModeCaption = CallModeCaption(m_settings.callMode());
        if (m_dayRecorded) {
            session.exitQuietly = true;
            return session;
        }
        session.todayCaption = QStringLiteral("Heute ist der ") + DateTextOf(m_today);
        if (findList(session, askFirstUse))
            evaluateMeanwhile(session, meanwhile);
    } catch (const KerbelinError &error) {
        session.messages << error.message();
    }
    // What today's scan found is announced, even where a later search failed.
    session.announcement.keys = session.found.today.spokenKeys;
    session.announcement.count = session.found.listHasLines ? int(session.found.today.spokenKeys.size()) + 1 : 0;
    // A source that failed is named once, after the list's own messages.
    if (const QString failed = DescribeSourceFailures(session.sourceFailures); !failed.isEmpty())
        session.messages << failed;
    if (!session.found.skippedLines.isEmpty())
        session.messages.prepend(FormatSkippedLines(session.found.skippedLines));
    return session;
}

// An entry of an earlier version starts the program without the session's option: such a start
// brings it up to date, for the next session's start to be one.
void Startup::updateAutostartEntry(Session &session) const
{
    if (m_kind == StartKind::WithSession)
        return;
    try {
        session.autostartUpdated = UpdateAutostartEntry(m_places.autostartEntry);
    } catch (const KerbelinError &error) {
        session.messages << error.message();
    }
}

// The list is looked up once, and the window and the editor take its path from here. Where there
// is none, the first use offers the example list; a list that could not be created says why.
// False when the user declined it: there is nothing to read, and nothing to report.
bool Startup::findList(Session &session, const FirstUseQuestion &askFirstUse) const
{
    session.listPath = FindListFile(ListFolderFor(m_places.startFolder, m_places.autostartEntry));
    if (!askFirstUse || QFileInfo::exists(session.listPath))
        return true;
    if (!askFirstUse(session.listPath))
        return false;
    CreateListFromExample(ExampleListIn(m_places.dataFolder), session.listPath);
    session.exampleListTaken = true;
    return true;
}

void Startup::evaluateMeanwhile(Session &session, const std::function<void()> &meanwhile)
{
    if (!meanwhile) {
        session.evaluator.evaluate(session.listPath, session.found, &session.sourceFailures);
        return;
    }
    std::exception_ptr failure;
    std::jthread evaluation([&session, &failure] {
        try {
            session.evaluator.evaluate(session.listPath, session.found, &session.sourceFailures);
        } catch (...) {
            failure = std::current_exception(); // thrown on this thread, after the join
        }
    });
    meanwhile(); // the join comes with the thread's end, also when this throws
    evaluation.join();
    if (failure)
        std::rethrow_exception(failure);
}

void ListEvaluator::evaluate(const QString &listPath, ListEvaluation &found, QStringList *sourceFailures) const
{
    const SourceEntries entries = ReadContactSources(m_sources);
    if (sourceFailures)
        *sourceFailures = entries.failures;
    try {
        EvaluateListAndSources(listPath, entries.lines, m_today, m_leapDays, m_lastCallText, found);
    } catch (const ConversionError &error) {
        // The one text the evaluation converts is the stored date of the last call.
        throw ConversionError(m_settingsName + QStringLiteral(", [Aufrufdatum] Datum: ") + error.message());
    }
}

} // namespace kerbelin
