// SPDX-License-Identifier: GPL-3.0-or-later
// The reminder that stays in the session (app/reminder.h): no window, no widgets, no sound. The
// session's start of the program starts it, with the program's path for "Öffnen".

#include "app/reminder.h"
#include "app/autostart.h"
#include "app/endsignals.h"
#include "app/reminderstart.h"
#include "app/singleinstance.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>

int main(int argc, char *argv[])
{
    kerbelin::CloseInheritedPipes();
    QCoreApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("Kerbelin"));
    const QStringList arguments = application.arguments();
    if (arguments.size() != 2 || !qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
        return 2;
    // One reminder per session: a second one ends at once.
    const std::unique_ptr<kerbelin::SingleInstance> instance = kerbelin::SingleInstance::claimReminder();
    if (!instance)
        return 0;
    kerbelin::Reminder reminder({kerbelin::DefaultSettingsPath(), QDir::currentPath(), kerbelin::DefaultAutostartEntryPath(),
                                 kerbelin::DefaultReminderStatePath(), arguments.at(1)},
                                QDBusConnection::sessionBus(), QDBusConnection::systemBus());
    // A logout, a shutdown, a closed terminal: at once, nothing to keep.
    const kerbelin::EndSignals endSignals;
    QObject::connect(&endSignals, &kerbelin::EndSignals::endRequested, &application, &QCoreApplication::quit);
    reminder.start();
    return application.exec();
}
