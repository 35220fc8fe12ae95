// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace kerbelin {

// SIGTERM and SIGHUP (a logout, a shutdown, a closed terminal) as a Qt signal on the event loop,
// where the window can keep what the user typed before the program ends. One per process.
class EndSignals : public QObject {
    Q_OBJECT

public:
    EndSignals();
    ~EndSignals() override;

signals:
    void endRequested();

private:
    void takeSignal();

    int m_pipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace kerbelin
