// SPDX-License-Identifier: GPL-3.0-or-later
// Kerbelin: a birthday reminder. The wiring of a start: the options, the application object, the
// one instance, the start-up sequence (app/startup.h) and the window built from what it found.

#include "app/autostart.h"
#include "app/commandline.h"
#include "app/desktopactivation.h"
#include "app/endsignals.h"
#include "app/reminderstart.h"
#include "app/singleinstance.h"
#include "app/startup.h"
#include "core/listfile.h"
#include "core/writelock.h"
#include "ui/designscale.h"
#include "ui/errordisplay.h"
#include "ui/firstuse.h"
#include "ui/fontconfiguration.h"
#include "ui/mainwindow.h"
#include "ui/programicon.h"
#include "ui/qtgermantexts.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QSessionManager>

#include <cstdio>
#include <optional>

#include <unistd.h>

namespace {
// The options end before any window is built: they print and end.
int runCommandLine(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const kerbelin::Command command = kerbelin::ParseCommandLine(application.arguments().mid(1));
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Only the export needs a setting: where it puts 29 February in the other years.
    const kerbelin::LeapDayRule leapDays = command.kind == kerbelin::CommandKind::ExportCalendar
        ? kerbelin::ReadSettings(kerbelin::DefaultSettingsPath()).leapDays()
        : kerbelin::LeapDayRule::OnFeb28;
    return kerbelin::RunCommand(command,
                                {QCoreApplication::applicationFilePath(), QDir::currentPath(),
                                 kerbelin::DefaultAutostartEntryPath(), kerbelin::SystemClock().today().year(), leapDays},
                                out, err);
}

// A start that shows no window names what it could not do on the error output, which the
// session keeps in its log.
void printMessages(const QStringList &messages)
{
    for (const QString &message : messages)
        if (!message.isEmpty())
            std::fprintf(stderr, "kerbelin: %s\n", qUtf8Printable(message));
}

} // namespace

int main(int argc, char *argv[])
{
    // A write in place that a kill cut short is undone before anything is read, also where the
    // list of the start folder is another name of the file written.
    kerbelin::RollBackInterruptedWrites({kerbelin::FindListFile(QDir::currentPath())});
    // The autostart entry's start carries its option: it starts the reminder beside the window.
    const bool withSession = argc == 2 && QString::fromLocal8Bit(argv[1]) == kerbelin::SessionStartOption;
    if (argc > 1 && !withSession)
        return runCommandLine(argc, argv);
    QStringList messages;
    if (withSession)
        messages << kerbelin::StartReminder();

    // The clock and the settings, read once; the session's start on a day already recorded, in
    // once-a-day mode, shows nothing and ends before the display is even opened.
    const kerbelin::SystemClock clock;
    const kerbelin::Startup startup(clock, kerbelin::DefaultStartupPlaces(),
                                    withSession ? kerbelin::StartKind::WithSession : kerbelin::StartKind::Deliberate);
    if (startup.endsBeforeWindow()) {
        // No window ends an X11 launcher's busy feedback: this start says it ends.
        kerbelin::EndLaunchFeedback(nullptr, qEnvironmentVariable("DESKTOP_STARTUP_ID"));
        printMessages(messages);
        return 0;
    }

    kerbelin::FontConfigurationLoader fontConfiguration; // meanwhile Qt opens the display
    kerbelin::UseWholeDevicePixelRatios();
    const QString activationToken = kerbelin::LaunchActivationToken(); // before Qt takes it
    QApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("Kerbelin"));
    application.setWindowIcon(kerbelin::ProgramIcon());
    const kerbelin::QtGermanTexts qtGermanTexts;
    // One Kerbelin per desktop session: a second start (the menu entry while autostart's runs)
    // brings the first one's window to the front and ends, before it writes or announces anything.
    // It hands on its launcher's token, without which a Wayland compositor gives no focus.
    const std::unique_ptr<kerbelin::SingleInstance> instance =
        kerbelin::SingleInstance::claim(kerbelin::DesktopSessionName(), activationToken);
    if (!instance) {
        // On X11 this start's launcher waits for a window, busy, until this start says it ends.
        if (const auto *x11 = application.nativeInterface<QNativeInterface::QX11Application>())
            kerbelin::EndLaunchFeedback(x11->connection(), activationToken);
        // Nothing of this start is to be kept: it ends without taking down what it built.
        std::fflush(nullptr);
        ::_exit(0);
    }

    const auto askFirstUse = [&fontConfiguration](const QString &listPath) {
        fontConfiguration.wait(); // the question's text needs the fonts
        return kerbelin::OfferExampleList(listPath);
    };
    // The window's controls are built while the list is evaluated on the other core.
    std::optional<kerbelin::MainWindow> builtWindow;
    const auto buildWindow = [&fontConfiguration, &builtWindow] {
        fontConfiguration.wait();
        builtWindow.emplace();
    };
    const kerbelin::Session session = startup.run(askFirstUse, kerbelin::MainWindow::designOuterSize(), buildWindow);
    if (session.exitQuietly) {
        printMessages(messages);
        return 0; // once a day, and this day is already recorded: nothing to show
    }
    if (!builtWindow)
        buildWindow(); // no list was read
    if (session.autostartUpdated)
        messages << kerbelin::StartReminder(); // the session's reminder was not running yet
    messages.removeAll(QString());
    messages = session.messages + messages;
    kerbelin::MainWindow &window = *builtWindow;
    window.take(session);
    QObject::connect(instance.get(), &kerbelin::SingleInstance::activationRequested, &window,
                     &kerbelin::MainWindow::bringToFront);
    // A logout or a signal to end keeps what the user typed in the editor before the program ends.
    const kerbelin::EndSignals endSignals;
    bool ending = false;
    QObject::connect(&endSignals, &kerbelin::EndSignals::endRequested, &window, [&window, &ending] {
        window.keepUnsavedEdits();
        ending = true;
        QCoreApplication::exit(0); // ends a message box's loop too; quit() would first ask the window to close
    });
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &window, [&window] { window.keepUnsavedEdits(); });
    // What the writers have to say once (a file system without locks), in a box of the window.
    kerbelin::SetNoticeHandler([&window](const QString &notice) {
        QMetaObject::invokeMethod(
            &window,
            [&window, notice] {
                if (window.isVisible())
                    kerbelin::ShowNotice(&window, true, notice);
            },
            Qt::QueuedConnection);
    });
    kerbelin::ShowErrors(&window, messages);
    if (ending) { // a signal to end while the start-up's messages were shown
        std::fflush(nullptr);
        ::_exit(0);
    }
    window.show();
    QMetaObject::invokeMethod(&window, &kerbelin::MainWindow::offerKeptEdits, Qt::QueuedConnection);
    const int status = application.exec();
    // Everything the run has to keep is on disk by now: the handlers write and commit the settings
    // and the list before the window closes. Taking down the rest (a memo of a year's missed
    // birthdays, a sound server's connection) can take longer than the user waits for the
    // program to end, so skip it, unless a copied text is to be handed on to the clipboard
    // manager, which happens then.
    if (!QGuiApplication::clipboard()->ownsClipboard()) {
        std::fflush(nullptr); // the session's name and lock go with the process
        ::_exit(status);
    }
    return status;
}
