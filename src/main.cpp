// Kerbelin: a birthday reminder. Creates the main window, whose creation runs the start-up,
// and runs the event loop until the main window closes.

#include "app/autostart.h"
#include "app/commandline.h"
#include "app/paths.h"
#include "app/settings.h"
#include "app/startup.h"
#include "ui/designscale.h"
#include "ui/iconpixels.h"
#include "ui/mainwindow.h"

#include <QApplication>
#include <QDir>


namespace {
// The options end before any window is built: they print and end.
int runCommandLine(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const kerbelin::Command command = kerbelin::ParseCommandLine(application.arguments().mid(1));
    QTextStream out(stdout);
    QTextStream err(stderr);
    return kerbelin::RunCommand(command,
                                {QCoreApplication::applicationFilePath(), QDir::currentPath(),
                                 kerbelin::DefaultAutostartEntryPath(), kerbelin::SystemClock().today().year()},
                                out, err);
}
} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1)
        return runCommandLine(argc, argv);

    // A start on a day already recorded, in once-a-day mode, shows nothing: end before the
    // display is even opened.
    const kerbelin::SystemClock clock;
    if (kerbelin::DayAlreadyRecorded(kerbelin::DefaultSettingsPath(), clock.today()))
        return 0;

    kerbelin::UseWholeDevicePixelRatios();
    QApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("Kerbelin"));
    application.setWindowIcon(kerbelin::ProgramIcon());

    kerbelin::ProgramState state;
    const kerbelin::StartupPlaces places{{kerbelin::DefaultSettingsPath(), kerbelin::InstalledSpeechFolder()},
                                         QDir::currentPath()};
    kerbelin::TForm1 form(state, clock, places);
    if (form.exitRequested())
        return 0; // once a day, and this day is already recorded: nothing to show
    form.show();
    return application.exec();
}
