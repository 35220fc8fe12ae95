// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/startup.h"
#include "ui/errordisplay.h"
#include "ui/mainwindow.h"

namespace kerbelin::test {

// A start as the program makes one: the start-up sequence, the main window built from what it
// found, and the start-up's messages shown. Without `askFirstUse`, a missing list is reported.
inline std::unique_ptr<MainWindow> startMainWindow(const Clock &clock, const StartupPlaces &places,
                                                   const FirstUseQuestion &askFirstUse = {})
{
    const Session session = Startup(clock, places, StartKind::Deliberate).run(askFirstUse, MainWindow::designOuterSize());
    auto window = std::make_unique<MainWindow>(nullptr, session);
    ShowErrors(window.get(), session.messages);
    return window;
}

// The main window's controls, found by their design names as a screen reader's tree holds them.
template <typename Control> Control *namedChild(const QWidget &window, const char *name)
{
    auto *control = window.findChild<Control *>(QLatin1String(name));
    if (!control)
        throw std::logic_error(std::string("no control named ") + name);
    return control;
}
inline QLabel *label(const QWidget &window, const char *name)
{
    return namedChild<QLabel>(window, name);
}
inline QPlainTextEdit *memo(const QWidget &window, const char *name)
{
    return namedChild<QPlainTextEdit>(window, name);
}
inline QPushButton *button(const QWidget &window, const char *name)
{
    return namedChild<QPushButton>(window, name);
}
inline QGroupBox *group(const QWidget &window, const char *name)
{
    return namedChild<QGroupBox>(window, name);
}

// The settings dialog's call-mode item that is checked: 0 "immer beim Start", 1 "einmal am Tag".
inline int callModeIndex(const QWidget &dialog)
{
    return namedChild<QRadioButton>(dialog, "RadioGroup1Item1")->isChecked() ? 1 : 0;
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

// Answers every modal question box named `boxName` that opens with its button named `answer`
// (which a test may change), noting its text.
class QuestionAnswerer {
public:
    QStringList seen;
    const char *answer;

    QuestionAnswerer(const char *boxName, const char *answerName) : answer(answerName)
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this, boxName] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (box && box->objectName() == QLatin1String(boxName) && box->isVisible()) {
                seen << box->text();
                box->findChild<QPushButton *>(QLatin1String(answer))->click();
            }
        });
        m_poll.start(5);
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
