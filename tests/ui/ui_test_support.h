#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

#include "app/settings.h"
#include "app/startup.h"
#include "ui/errordisplay.h"
#include "ui/mainwindow.h"

namespace kerbelin::test {

// A start as the program makes one: the settings read once, the start-up run on them, the main
// window built from what it found, and the start-up's messages shown.
inline std::unique_ptr<MainWindow> startMainWindow(const Clock &clock, const StartupPlaces &places)
{
    const Session session = StartSession(ReadSettings(places.settings.iniPath), clock, places, MainWindow::designOuterSize());
    auto window = std::make_unique<MainWindow>(nullptr, session);
    ShowErrors(window.get(), session.messages);
    return window;
}

// Answers every modal message box with an OK button that opens, noting its title, icon and text.
class MessageBoxAnswerer {
public:
    struct Seen {
        QString title;
        QMessageBox::Icon icon;
        QString text;
    };
    QList<Seen> seen;

    MessageBoxAnswerer()
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (box && box->button(QMessageBox::Ok)) {
                seen.append({box->windowTitle(), box->icon(), box->text()});
                box->button(QMessageBox::Ok)->click();
            }
        });
        m_poll.start(5);
    }

    QStringList texts() const
    {
        QStringList result;
        for (const Seen &box : seen)
            result << box.text;
        return result;
    }

private:
    QTimer m_poll;
};

// Calls `act` with the next modal window as soon as it is open (the caller then opens it).
inline void onNextModal(const std::function<void(QWidget *)> &act)
{
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
            poll->stop();
            poll->deleteLater();
            act(modal);
        }
    });
    poll->start(5);
}

} // namespace kerbelin::test
