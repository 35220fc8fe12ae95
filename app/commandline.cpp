#include "commandline.h"

#include "autostart.h"

#include "core/errors.h"
#include "core/listfile.h"

#include <QFileInfo>

namespace kerbelin {

namespace {
const QString Usage = QStringLiteral("Aufruf: kerbelin [--autostart | --no-autostart | --help | --version]\n");

const QString Help = QStringLiteral(
    "Aufruf: kerbelin [OPTION]\n"
    "Geburtstags-Erinnerung: zeigt die Geburtstage von heute (mit dem erreichten Alter), die\n"
    "nächsten fünf und die seit dem letzten erfassten Aufruf verpassten. Ohne Option öffnet\n"
    "kerbelin sein Fenster und liest die Liste KERBELIN.TXT im aktuellen Ordner.\n"
    "\n"
    "  --autostart     mit der Sitzung starten, im aktuellen Ordner (er muss eine\n"
    "                  KERBELIN.TXT enthalten)\n"
    "  --no-autostart  nicht mehr mit der Sitzung starten\n"
    "  --help          diese Hilfe zeigen und beenden\n"
    "  --version       die Version zeigen und beenden\n"
    "\n"
    "Die Einstellungen stehen in ~/.config/Kerbelin.ini.\n");

int enableAutostart(const CommandPlaces &places, QTextStream &out, QTextStream &err)
{
    if (!QFileInfo(FindListFile(places.currentFolder)).isFile()) {
        err << QStringLiteral("kerbelin: Im Ordner %1 liegt keine KERBELIN.TXT; der Autostart startet Kerbelin in "
                              "dem Ordner, aus dem er eingerichtet wird. Bitte im Ordner der Liste aufrufen.\n")
                   .arg(places.currentFolder);
        return 1;
    }
    WriteAutostartEntry(places.autostartEntry, places.program, places.currentFolder);
    out << QStringLiteral("Kerbelin startet ab jetzt mit der Sitzung, im Ordner %1 (%2).\n")
               .arg(places.currentFolder, places.autostartEntry);
    return 0;
}

int disableAutostart(const CommandPlaces &places, QTextStream &out)
{
    if (RemoveAutostartEntry(places.autostartEntry))
        out << QStringLiteral("Kerbelin startet nicht mehr mit der Sitzung (%1 entfernt).\n").arg(places.autostartEntry);
    else
        out << QStringLiteral("Kerbelin startete nicht mit der Sitzung (%1 gibt es nicht).\n").arg(places.autostartEntry);
    return 0;
}
} // namespace

Command ParseCommandLine(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return {};
    if (arguments.size() > 1)
        return {CommandKind::Invalid, arguments.at(1)};
    const QString &option = arguments.first();
    if (option == QLatin1String("--help") || option == QLatin1String("-h"))
        return {CommandKind::Help, {}};
    if (option == QLatin1String("--version"))
        return {CommandKind::Version, {}};
    if (option == QLatin1String("--autostart"))
        return {CommandKind::EnableAutostart, {}};
    if (option == QLatin1String("--no-autostart"))
        return {CommandKind::DisableAutostart, {}};
    return {CommandKind::Invalid, option};
}

int RunCommand(const Command &command, const CommandPlaces &places, QTextStream &out, QTextStream &err)
{
    try {
        switch (command.kind) {
        case CommandKind::Help:
            out << Help;
            return 0;
        case CommandKind::Version:
            out << QStringLiteral("Kerbelin %1\n").arg(QStringLiteral(KERBELIN_VERSION));
            return 0;
        case CommandKind::EnableAutostart:
            return enableAutostart(places, out, err);
        case CommandKind::DisableAutostart:
            return disableAutostart(places, out);
        case CommandKind::ShowWindow:
        case CommandKind::Invalid:
            break;
        }
    } catch (const KerbelinError &error) {
        err << QStringLiteral("kerbelin: ") << error.message() << u'\n';
        return 1;
    }
    err << QStringLiteral("kerbelin: unbekannte Option „%1“\n").arg(command.offendingArgument) << Usage
        << QStringLiteral("„kerbelin --help“ zeigt mehr.\n");
    return 2;
}

} // namespace kerbelin
