#include "singleinstance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kerbelin {

namespace {
const QString ServiceName = QStringLiteral("org.kerbelin.kerbelin");
const QString ObjectPath = QStringLiteral("/org/kerbelin/kerbelin");
const QString InterfaceName = QStringLiteral("org.kerbelin.kerbelin.Instance");
constexpr int AnswerWaitMs = 1000;
const QByteArray ActivateRequest = "activate\n";

// Asks the running instance to come to the front, over the bus. Its answer is not waited for: it
// may be busy with its own start. A round trip to the bus itself, which keeps the order of one
// connection's messages, makes sure the request has left before this process ends.
void activateOverSessionBus(QDBusConnection bus)
{
    QDBusMessage request = QDBusMessage::createMethodCall(ServiceName, ObjectPath, InterfaceName, QStringLiteral("Activate"));
    request.setAutoStartService(false);
    bus.send(request);
    bus.interface()->isServiceRegistered(ServiceName);
}

// The same over the socket; the running instance may still be setting it up.
void activateOverSocket(const QString &socketPath)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(AnswerWaitMs / 10)) {
            socket.write(ActivateRequest);
            socket.waitForBytesWritten(AnswerWaitMs);
            return;
        }
        QThread::msleep(AnswerWaitMs / 10);
    }
}

QString runtimeFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder.isEmpty() ? QDir::tempPath() : folder;
}
} // namespace

QString DesktopSessionName()
{
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("DISPLAY");
    for (QChar &c : display) {
        if (!c.isLetterOrNumber() && c != u'-' && c != u'.')
            c = u'_';
    }
    return display;
}

std::unique_ptr<SingleInstance> SingleInstance::claim(const QString &session)
{
    std::unique_ptr<SingleInstance> instance(new SingleInstance);
    // Only a bus the session names: without an address, the bus library would launch a bus of its
    // own for the display (autolaunch), which outlives the program and can stall its start.
    const bool onSessionBus =
        qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS") && QDBusConnection::sessionBus().isConnected();
    const bool claimed = onSessionBus ? instance->claimOnSessionBus() : instance->claimWithLockAndSocket(session);
    if (!claimed)
        return nullptr;
    return instance;
}

bool SingleInstance::claimOnSessionBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object first: whoever sees the name may call it at once.
    bus.registerObject(ObjectPath, this, QDBusConnection::ExportScriptableSlots);
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        ServiceName, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered)
        return true;
    bus.unregisterObject(ObjectPath);
    activateOverSessionBus(bus);
    return false;
}

bool SingleInstance::claimWithLockAndSocket(const QString &session)
{
    const QString base =
        runtimeFolder() + QStringLiteral("/kerbelin-") + (session.isEmpty() ? QStringLiteral("session") : session);
    const QString socketPath = base + QStringLiteral(".socket");
    // Held for the program's life; the system releases it when the process ends, however it ends.
    m_lockFd = ::open(QFile::encodeName(base + QStringLiteral(".lock")).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_lockFd >= 0 && ::flock(m_lockFd, LOCK_EX | LOCK_NB) != 0) {
        activateOverSocket(socketPath);
        return false;
    }
    // Without a lock file (a runtime folder not writable) the program runs without the guard.
    // A socket left by a crashed instance is in the way; the lock says it is no one's.
    QLocalServer::removeServer(socketPath);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains(ActivateRequest.trimmed()))
                    Activate();
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    m_server->listen(socketPath);
    return true;
}

SingleInstance::~SingleInstance()
{
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

void SingleInstance::Activate()
{
    emit activationRequested();
}

} // namespace kerbelin
