#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QString>

#include <memory>

namespace kerbelin {

// One running program per user and desktop session. The first start claims a unique name on the
// session bus (the desktop's convention); where there is no session bus, a lock file and a local
// socket in the user's runtime folder stand in. A later start asks the running one to come to the
// front and ends. A crashed instance blocks nothing: the bus drops its name, and the system drops
// the lock of a process that is gone.
class SingleInstance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kerbelin.kerbelin.Instance")

public:
    // The claim of this start, or null when another instance runs (it has been asked to come to
    // the front). Needs a QCoreApplication. `session` names the desktop session, for the socket
    // (the display's name).
    static std::unique_ptr<SingleInstance> claim(const QString &session);

    ~SingleInstance() override;

public slots:
    // Called by a later start, over the bus or the socket.
    Q_SCRIPTABLE void Activate();

signals:
    // A later start wants the window in front.
    void activationRequested();

private:
    SingleInstance() = default;
    bool claimOnSessionBus();
    bool claimWithLockAndSocket(const QString &session);

    void takeRequests();

    int m_lockFd = -1;
    int m_socketFd = -1;
    std::unique_ptr<QSocketNotifier> m_requests;
};

// The name of the desktop session the program runs in: the Wayland or X display, with what a file
// name cannot hold replaced.
QString DesktopSessionName();

} // namespace kerbelin
