// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace kerbelin {

// The message as the error display shows it: a full stop added when its last character sorts
// after ".".
QString MessageWithFullStop(const QString &message);

// The one error display: a modal box with the error icon, one OK button and the title "Kerbelin".
void ShowError(QWidget *parent, const QString &message);
// The start-up's messages, one box each, in their order.
void ShowErrors(QWidget *parent, const QStringList &messages);

// A notice that is no failure (a save merged, a list that changed its encoding): a modal box with
// the given icon, one OK button and the title "Kerbelin".
void ShowNotice(QWidget *parent, bool warning, const QString &message);

// Runs an event handler; a failure of the platform ends it and is shown by the error display.
void RunHandler(QWidget *parent, const std::function<void()> &handler);

} // namespace kerbelin
