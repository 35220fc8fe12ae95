#include "settings.h"

#include "inifile.h"

#include "core/datetext.h"
#include "core/folderlock.h"

#include <QStandardPaths>

namespace kerbelin {

namespace {
const QString DateSection = QStringLiteral("Aufrufdatum");
const QString DateKey = QStringLiteral("Datum");
const QString Top = QStringLiteral("Top");
const QString Left = QStringLiteral("Left");
const QString Width = QStringLiteral("Width");
const QString Height = QStringLiteral("Height");
const QString SpeechSection = QStringLiteral("Sprachausgabe-Pfad");
const QString SpeechKey = QStringLiteral("Path");
const QString CallModeKey = QStringLiteral("Aufruf");
// What the folder reads as when it was never written: the mark of a first start.
const QString FirstStartMark = QStringLiteral("Path");

void writeCall(IniFile &ini, const WindowGeometryAccess &window, const Clock &clock)
{
    ini.writeText(DateSection, DateKey, DateTextOf(clock.today()));
    ini.writeInteger(Top, Top, window.windowTop());
    ini.writeInteger(Left, Left, window.windowLeft());
    ini.writeInteger(Width, Width, window.windowWidth());
    ini.writeInteger(Height, Height, window.windowHeight());
}
} // namespace

QString DefaultSettingsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Kerbelin.ini");
}

bool EndsOnceADay(quint8 callMode, const QString &lastCallText, QDate today)
{
    return callMode == 1 && TextsEqual(DateTextOf(today), lastCallText);
}

bool DayAlreadyRecorded(const QString &iniPath, QDate today)
{
    const IniFile ini(iniPath);
    const bool firstStart = ini.readText(SpeechSection, SpeechKey, FirstStartMark) == FirstStartMark;
    return !firstStart
        && EndsOnceADay(quint8(ini.readInteger(CallModeKey, CallModeKey, 0)),
                        ini.readText(DateSection, DateKey, QString()).left(DateTextCapacity), today);
}

StoredChoices LoadSettings(ProgramState &state, WindowGeometryAccess &window, const Clock &clock, const SettingsPlace &place)
{
    qint32 storedCallMode = 0;
    // The window's design size at this display's resolution, before any stored value replaces it.
    const int designWidth = window.windowWidth();
    const int designHeight = window.windowHeight();
    {
        const IniFile ini(place.iniPath);
        state.LastCallText = ini.readText(DateSection, DateKey, QString()).left(DateTextCapacity);
        // Each value is applied before the next is read, with the window's current one as default.
        window.setWindowTop(ini.readInteger(Top, Top, window.windowTop()));
        window.setWindowLeft(ini.readInteger(Left, Left, window.windowLeft()));
        window.setWindowWidth(ini.readInteger(Width, Width, window.windowWidth()));
        window.setWindowHeight(ini.readInteger(Height, Height, window.windowHeight()));
        state.SpeechFolder = ini.readText(SpeechSection, SpeechKey, FirstStartMark);
        storedCallMode = ini.readInteger(CallModeKey, CallModeKey, state.CallMode);
        state.CallMode = quint8(storedCallMode); // the low 8 bits decide
    }
    if (state.SpeechFolder != FirstStartMark)
        return {state.SpeechFolder, storedCallMode}; // as stored, so that saving unchanged keeps it

    // A first start writes the defaults; they take effect at the next start.
    const FolderLock lock(place.iniPath);
    IniFile ini(place.iniPath);
    ini.writeText(DateSection, DateKey, DateTextOf(clock.today()));
    ini.writeInteger(Top, Top, 0);
    ini.writeInteger(Left, Left, 0);
    // The design size rather than a fixed 680 x 456, which at most resolutions either leaves an
    // empty band or hides Quit behind scroll bars at the next start.
    ini.writeInteger(Width, Width, designWidth);
    ini.writeInteger(Height, Height, designHeight);
    ini.writeText(SpeechSection, SpeechKey, place.firstStartSpeechFolder);
    ini.writeInteger(CallModeKey, CallModeKey, 0);
    ini.commit();
    return {place.firstStartSpeechFolder, 0};
}

// Quit and the settings dialog write their own keys over the file as it is at that moment, under
// the folder's lock: what another Kerbelin wrote meanwhile stays.
void RecordCall(const WindowGeometryAccess &window, const Clock &clock, const SettingsPlace &place)
{
    const FolderLock lock(place.iniPath);
    IniFile ini(place.iniPath);
    writeCall(ini, window, clock);
    ini.commit();
}

void SaveSettings(const WindowGeometryAccess &window, const Clock &clock, const SettingsPlace &place, const StoredChoices &chosen)
{
    const FolderLock lock(place.iniPath);
    IniFile ini(place.iniPath);
    writeCall(ini, window, clock);
    ini.writeText(SpeechSection, SpeechKey, chosen.speechFolder);
    ini.writeInteger(CallModeKey, CallModeKey, chosen.callMode);
    ini.commit();
}

} // namespace kerbelin
