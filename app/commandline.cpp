// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"

#include "autostart.h"
#include "exchange.h"
#include "listplace.h"

#include "core/birthdaylist.h"
#include "core/errors.h"
#include "core/listfile.h"
#include "core/showntext.h"

#include <QFileInfo>

namespace kerbelin {

namespace {
// The short form, printed to the error stream after a complaint; Help is the long form, printed to
// the output stream when asked for.
const QString Usage = QStringLiteral("Aufruf: kerbelin [--autostart | --no-autostart | --session-start | --import DATEI... |\n"
                                     "                  --export-ics DATEI [--force] | --help | --version]\n");

const QString Help =
    QStringLiteral("Aufruf: kerbelin [OPTION]\n"
                   "Geburtstags-Erinnerung: zeigt die Geburtstage von heute (mit dem erreichten Alter), die\n"
                   "nächsten fünf und die seit dem letzten erfassten Aufruf verpassten. Ohne Option öffnet\n"
                   "kerbelin sein Fenster und liest die Liste KERBELIN.TXT im aktuellen Ordner.\n"
                   "\n"
                   "  --autostart     mit der Sitzung starten, im aktuellen Ordner (er muss eine\n"
                   "                  KERBELIN.TXT enthalten): das Fenster und die Erinnerung, die\n"
                   "                  im Hintergrund zur eingestellten Uhrzeit benachrichtigt\n"
                   "  --no-autostart  nicht mehr mit der Sitzung starten\n"
                   "  --session-start\n"
                   "                  der Start mit der Sitzung, wie ihn der Autostart macht: die\n"
                   "                  Erinnerung, und das Fenster (im Modus „einmal am Tag“ nur beim\n"
                   "                  ersten Start des Tages)\n"
                   "  --import DATEI...\n"
                   "                  die Geburtstage und Hochzeitstage aus Adressbuch-Exporten (vCard, CSV von\n"
                   "                  Thunderbird, Google Contacts, Outlook) an die Liste anhängen, die das\n"
                   "                  Fenster liest (im aktuellen Ordner, sonst im Ordner des Autostarts)\n"
                   "  --export-ics DATEI [--force]\n"
                   "                  die Geburtstage und Hochzeitstage dieser Liste als iCalendar-Datei für\n"
                   "                  einen Kalender schreiben; eine vorhandene Datei nur, wenn Kerbelin sie\n"
                   "                  geschrieben hat, sonst mit --force\n"
                   "  --help          diese Hilfe zeigen und beenden\n"
                   "  --version       die Version zeigen und beenden\n"
                   "\n"
                   "Die Einstellungen stehen in ~/.config/Kerbelin.ini.\n");

// Catches only the missing list, to add the advice to call the program from the list's folder. Any
// other KerbelinError, such as an entry that cannot be written, passes on to RunCommand; both ways
// end with exit code 1.
int enableAutostart(const CommandPlaces &places, QTextStream &out, QTextStream &err)
{
    try {
        EnableAutostart(places.autostartEntry, places.program, places.currentFolder);
    } catch (const FolderWithoutListError &) {
        err << EscapeControlCharacters(
            QStringLiteral("kerbelin: Im Ordner %1 liegt keine KERBELIN.TXT; der Autostart startet Kerbelin in "
                           "dem Ordner, aus dem er eingerichtet wird. Bitte im Ordner der Liste aufrufen.\n")
                .arg(places.currentFolder));
        return 1;
    }
    // Both texts go into a single arg() call, which fills the places in one pass. With two chained
    // calls, a "%2" in the folder's name would be taken for the second place.
    out << QStringLiteral("Kerbelin startet ab jetzt mit der Sitzung, im Ordner %1 (%2).\n")
               .arg(places.currentFolder, places.autostartEntry);
    return 0;
}

// A missing entry is no failure, since the state asked for already holds: both answers return 0.
// An entry that cannot be removed throws instead, and RunCommand turns that into 1.
int disableAutostart(const CommandPlaces &places, QTextStream &out)
{
    if (RemoveAutostartEntry(places.autostartEntry))
        out << QStringLiteral("Kerbelin startet nicht mehr mit der Sitzung (%1 entfernt).\n").arg(places.autostartEntry);
    else
        out << QStringLiteral("Kerbelin startete nicht mit der Sitzung (%1 gibt es nicht).\n").arg(places.autostartEntry);
    return 0;
}
} // namespace

namespace {
Command unknownOption(const QString &argument)
{
    return {CommandKind::Invalid, QStringLiteral("unbekannte Option „%1“").arg(argument), {}};
}

// Serves --import without a file and --export-ics without a target, including the case where
// --force is all that follows.
Command needsAFile(const QString &option)
{
    return {CommandKind::Invalid, QStringLiteral("%1 braucht eine Datei").arg(option), {}};
}
} // namespace

// Expects the arguments without the program's name. The first one selects the command, and the
// order of the checks matters: options that take files, or that ignore what follows, are dealt
// with before the check that refuses a second argument. Mistakes are not thrown but returned as an
// Invalid command with a complaint, which RunCommand prints.
Command ParseCommandLine(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return {};
    const QString &option = arguments.first();
    // Help and version are answered before the arguments are counted, so "--help x" still shows
    // the help.
    if (option == QLatin1String("--help") || option == QLatin1String("-h"))
        return {CommandKind::Help, {}, {}};
    if (option == QLatin1String("--version"))
        return {CommandKind::Version, {}, {}};
    // Everything after the option counts as a file, even a word that starts with dashes: "--import
    // a.vcf b.csv" gives a list of two.
    if (option == QLatin1String("--import"))
        return arguments.size() > 1 ? Command{CommandKind::Import, {}, arguments.mid(1)} : needsAFile(option);
    if (option == QLatin1String("--export-ics")) {
        QStringList rest = arguments.mid(1);
        // Removes --force wherever it stands after the option, and however often, so "--force
        // a.ics" and "a.ics --force" mean the same. What is left must be exactly one file; of
        // "a.ics b.ics" the complaint names b.ics.
        const bool force = rest.removeAll(QStringLiteral("--force")) > 0;
        if (rest.isEmpty())
            return needsAFile(option);
        return rest.size() == 1 ? Command{CommandKind::ExportCalendar, {}, rest, force} : unknownOption(rest.at(1));
    }
    // From here on no option takes an argument, so a second one is refused whatever the first is.
    if (arguments.size() > 1)
        return unknownOption(arguments.at(1));
    if (option == QLatin1String("--autostart"))
        return {CommandKind::EnableAutostart, {}, {}};
    if (option == QLatin1String("--no-autostart"))
        return {CommandKind::DisableAutostart, {}, {}};
    // Compared with the same constant that AutostartEntryText writes into the entry, so the two
    // cannot drift apart.
    if (option == SessionStartOption)
        return {CommandKind::SessionStart, {}, {}};
    return unknownOption(option);
}

namespace {
// Import and export work on the list the window reads, which need not be in the current folder
// (a terminal in ~/Downloads): the same lookup as a start's.
CommandPlaces withTheWindowsList(CommandPlaces places)
{
    // Works on a copy, so the caller's places keep the real current folder. --autostart must go on
    // using that one, because it is the folder that gets recorded in the entry.
    places.currentFolder = ListFolderFor(places.currentFolder, places.autostartEntry);
    return places;
}
} // namespace

int RunCommand(const Command &command, const CommandPlaces &places, QTextStream &out, QTextStream &err)
{
    // The exit codes are 0 for success, 1 for a KerbelinError and 2 for a command line that cannot
    // be run. Import and export return the code of RunExchange.
    try {
        switch (command.kind) {
        case CommandKind::Help: out << Help; return 0;
        case CommandKind::Version: out << QStringLiteral("Kerbelin %1\n").arg(QStringLiteral(KERBELIN_VERSION)); return 0;
        case CommandKind::EnableAutostart: return enableAutostart(places, out, err);
        case CommandKind::DisableAutostart: return disableAutostart(places, out);
        case CommandKind::Import:
        case CommandKind::ExportCalendar: return RunExchange(command, withTheWindowsList(places), out, err);
        // These three have nothing to run here and leave the switch for the usage message and code
        // 2. A caller must therefore handle the two starts itself and not pass them in: they carry
        // no complaint to print.
        case CommandKind::ShowWindow:
        case CommandKind::SessionStart:
        case CommandKind::Invalid: break;
        }
    } catch (const KerbelinError &error) {
        // The message can contain a path, and file names may hold control characters that would
        // otherwise reach the terminal.
        err << QStringLiteral("kerbelin: ") << EscapeControlCharacters(error.message()) << u'\n';
        return 1;
    }
    // Goes to the error stream, so output redirected to a file does not receive the usage text.
    err << EscapeControlCharacters(QStringLiteral("kerbelin: %1\n").arg(command.complaint)) << Usage
        << QStringLiteral("„kerbelin --help“ zeigt mehr.\n");
    return 2;
}

} // namespace kerbelin
