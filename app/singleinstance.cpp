// SPDX-License-Identifier: GPL-3.0-or-later
#include "singleinstance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace kerbelin {

namespace {
const QString ServiceName = QStringLiteral("org.kerbelin.kerbelin");
const QString ObjectPath = QStringLiteral("/org/kerbelin/kerbelin");
const QString ReminderServiceName = QStringLiteral("org.kerbelin.kerbelin.Reminder");
const QString InterfaceName = QStringLiteral("org.kerbelin.kerbelin.Instance");
// A running instance may still be setting up its socket: it is tried for a second.
constexpr int SocketAttempts = 10;
constexpr int SocketRetryMs = 100;
// A request over the socket: "activate", a blank and the token when there is one, a line end.
const QByteArray ActivateRequest = "activate";

QByteArray activateRequestWith(const QString &token)
{
    return ActivateRequest + (token.isEmpty() ? QByteArray() : ' ' + token.toLatin1()) + '\n';
}

// The token of a request read from the socket; nullopt when the datagram is no request.
std::optional<QString> tokenOfRequest(QByteArrayView request)
{
    if (!request.startsWith(ActivateRequest) || !request.endsWith('\n'))
        return std::nullopt;
    const QByteArrayView rest = request.sliced(ActivateRequest.size()).chopped(1);
    if (rest.isEmpty())
        return QString();
    if (!rest.startsWith(' '))
        return std::nullopt;
    const QString token = QString::fromLatin1(rest.sliced(1));
    return IsActivationToken(token) ? token : QString();
}

// Asks the running instance to come to the front, over the bus. Its answer is not waited for: it
// may be busy with its own start. A round trip to the bus itself, which keeps the order of one
// connection's messages, makes sure the request has left before this process ends.
void activateOverSessionBus(QDBusConnection bus, const QString &token)
{
    QDBusMessage request = QDBusMessage::createMethodCall(ServiceName, ObjectPath, InterfaceName, QStringLiteral("Activate"));
    request << token;
    request.setAutoStartService(false);
    bus.send(request);
    bus.interface()->isServiceRegistered(ServiceName);
}

// The socket is a datagram socket of the system's own, not Qt Network's local socket, which would
// load Qt Network and its libraries into every start. A request is one datagram, so there are no
// connections to follow.

// The address of the socket at `path`, or false when the path is too long for one.
bool socketAddress(const QString &path, sockaddr_un &address)
{
    const QByteArray name = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    if (name.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return true;
}

bool sendActivateRequest(const sockaddr_un &address, const QByteArray &request)
{
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool sent =
        ::sendto(fd, request.constData(), size_t(request.size()), 0, reinterpret_cast<const sockaddr *>(&address), sizeof address)
        >= 0;
    ::close(fd);
    return sent;
}

// The same over the socket; the running instance may still be setting it up.
void activateOverSocket(const QString &socketPath, const QString &token)
{
    sockaddr_un address;
    if (!socketAddress(socketPath, address))
        return;
    const QByteArray request = activateRequestWith(token);
    for (int attempt = 0; attempt < SocketAttempts && !sendActivateRequest(address, request); ++attempt)
        QThread::msleep(SocketRetryMs);
}

// A datagram socket bound at `address` that only this user can write to, or -1.
int bindRequestSocket(const sockaddr_un &address)
{
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    // The socket file takes the socket's own mode when bound: set before, so it is never open to
    // others.
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0 || ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The session's runtime folder, only where it is the user's alone: owned by the user, entered by
// no one else, and no symbolic link. Elsewhere (a shared /tmp) another user could put a lock or
// a socket there first and so keep Kerbelin from starting. Empty when there is none such.
QString runtimeFolder()
{
    const QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    struct stat info {};
    if (!QDir::isAbsolutePath(folder) || ::lstat(QFile::encodeName(folder).constData(), &info) != 0)
        return {};
    const bool ownAlone = S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
    return ownAlone ? folder : QString();
}
} // namespace

bool IsActivationToken(const QString &text)
{
    constexpr qsizetype LongestToken = 255;
    return !text.isEmpty() && text.size() <= LongestToken
        && std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7f; });
}

QString LaunchActivationToken()
{
    for (const char *name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
        const QString token = qEnvironmentVariable(name);
        if (IsActivationToken(token))
            return token;
    }
    return {};
}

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

std::unique_ptr<SingleInstance> SingleInstance::claim(const QString &session, const QString &activationToken)
{
    std::unique_ptr<SingleInstance> instance(new SingleInstance);
    // Only a bus the session names: without an address, the bus library would launch a bus of its
    // own for the display (autolaunch), which outlives the program and can stall its start.
    const bool onSessionBus =
        qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS") && QDBusConnection::sessionBus().isConnected();
    const bool claimed =
        onSessionBus ? instance->claimOnSessionBus(activationToken) : instance->claimWithLockAndSocket(session, activationToken);
    if (!claimed)
        return nullptr;
    return instance;
}

std::unique_ptr<SingleInstance> SingleInstance::claimReminder()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return nullptr;
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        ReminderServiceName, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered)
        return nullptr;
    return std::unique_ptr<SingleInstance>(new SingleInstance);
}

bool SingleInstance::claimOnSessionBus(const QString &activationToken)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object first: whoever sees the name may call it at once.
    bus.registerObject(ObjectPath, this, QDBusConnection::ExportScriptableSlots);
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        ServiceName, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered)
        return true;
    bus.unregisterObject(ObjectPath);
    activateOverSessionBus(bus, activationToken);
    return false;
}

bool SingleInstance::claimWithLockAndSocket(const QString &session, const QString &activationToken)
{
    const QString folder = runtimeFolder();
    if (folder.isEmpty())
        return true; // no folder of the user's own: the program runs without the guard
    const QString base = folder + QStringLiteral("/kerbelin-") + (session.isEmpty() ? QStringLiteral("session") : session);
    const QString socketPath = base + QStringLiteral(".socket");
    // Held for the program's life; the system releases it when the process ends, however it ends.
    m_lockFd = ::open(QFile::encodeName(base + QStringLiteral(".lock")).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_lockFd >= 0 && ::flock(m_lockFd, LOCK_EX | LOCK_NB) != 0) {
        activateOverSocket(socketPath, activationToken);
        return false;
    }
    // Without a lock file or a socket (a runtime folder not writable, a path too long) the program
    // runs without the guard. A socket left by a crashed instance is in the way; the lock says it
    // is no one's.
    sockaddr_un address;
    if (!socketAddress(socketPath, address))
        return true;
    ::unlink(address.sun_path);
    m_socketFd = bindRequestSocket(address);
    if (m_socketFd < 0)
        return true;
    m_requests = std::make_unique<QSocketNotifier>(m_socketFd, QSocketNotifier::Read);
    connect(m_requests.get(), &QSocketNotifier::activated, this, &SingleInstance::takeRequests);
    return true;
}

void SingleInstance::takeRequests()
{
    char request[512]; // a request with the longest token fits
    ssize_t size;
    while ((size = ::recv(m_socketFd, request, sizeof request, 0)) >= 0) {
        if (const std::optional<QString> token = tokenOfRequest(QByteArrayView(request, size)))
            Activate(*token);
    }
}

SingleInstance::~SingleInstance()
{
    m_requests.reset();
    if (m_socketFd >= 0)
        ::close(m_socketFd);
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

void SingleInstance::Activate(const QString &token)
{
    emit activationRequested(IsActivationToken(token) ? token : QString());
}

} // namespace kerbelin
