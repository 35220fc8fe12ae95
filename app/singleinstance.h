// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QString>

#include <memory>

namespace kerbelin {

// One running program per user and desktop session. The first start claims a unique name on the
// session bus (the desktop's convention); where there is no session bus, a lock file and a local
// socket in the user's runtime folder stand in. A later start asks the running one to come to the
// front, handing on the activation token its launcher gave it, and ends. A crashed instance blocks nothing: the bus drops its
// name, and the system drops the lock of a process that is gone.
class SingleInstance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kerbelin.kerbelin.Instance")

public:
    // The claim of this start, or null when another instance runs (it has been asked to come to
    // the front, with `activationToken` when there is one). Needs a QCoreApplication. `session`
    // names the desktop session, for the socket (the display's name).
    static std::unique_ptr<SingleInstance> claim(const QString &session, const QString &activationToken = {});

    // The reminder's claim, on the session bus alone: null when another reminder runs in this
    // session (it is left alone).
    static std::unique_ptr<SingleInstance> claimReminder();

    ~SingleInstance() override;

public slots:
    // Called by a later start, over the bus or the socket; the token is its launcher's, or empty.
    Q_SCRIPTABLE void Activate(const QString &token);

signals:
    // A later start wants the window in front; `token` (XDG_ACTIVATION_TOKEN), when not empty,
    // lets a Wayland compositor give it the focus.
    void activationRequested(const QString &token);

private:
    SingleInstance() = default;
    bool claimOnSessionBus(const QString &activationToken);
    bool claimWithLockAndSocket(const QString &session, const QString &activationToken);

    void takeRequests();

    int m_lockFd = -1;
    int m_socketFd = -1;
    std::unique_ptr<QSocketNotifier> m_requests;
};

// The activation token the launcher handed this start: XDG_ACTIVATION_TOKEN (Wayland), else
// DESKTOP_STARTUP_ID (X11 startup notification, which Wayland compositors also accept). Read it
// before the application object is built: Qt's X11 plugin takes DESKTOP_STARTUP_ID away.
// Empty when there is none, or when it is no token (see IsActivationToken).
QString LaunchActivationToken();

// Whether `text` can be a token: 1 to 255 printable ASCII characters. Anything else from a
// datagram or an environment is dropped rather than set in the environment.
bool IsActivationToken(const QString &text);

// The name of the desktop session the program runs in: the Wayland or X display, with what a file
// name cannot hold replaced.
QString DesktopSessionName();

} // namespace kerbelin
