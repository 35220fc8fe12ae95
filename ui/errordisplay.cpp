// SPDX-License-Identifier: GPL-3.0-or-later
#include "errordisplay.h"

#include "core/errors.h"

#include <QMessageBox>

namespace kerbelin {

// Compares character codes: letters and digits sort after "." and get a stop, while a final ".",
// "!" or ")" does not. An empty message stays empty, and is tested first because back() needs a
// character.
QString MessageWithFullStop(const QString &message)
{
    if (!message.isEmpty() && message.back() > u'.')
        return message + u'.';
    return message;
}

void ShowError(QWidget *parent, const QString &message)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Kerbelin"), MessageWithFullStop(message), QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("ErrorDisplay"));
    box.setTextFormat(Qt::PlainText); // a file's text is shown as text, never as markup
    box.exec();
}

void ShowErrors(QWidget *parent, const QStringList &messages)
{
    // Each box blocks until it is closed, so the next message appears only then.
    for (const QString &message : messages)
        ShowError(parent, message);
}

void ShowNotice(QWidget *parent, bool warning, const QString &message)
{
    QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Information, QStringLiteral("Kerbelin"), message,
                    QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("Notice"));
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void RunHandler(QWidget *parent, const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const KerbelinError &error) {
        // Whatever the handler did before it threw stays done; only its remaining steps are
        // skipped. Exceptions of other types pass through to the caller.
        ShowError(parent, error.message());
    }
}

} // namespace kerbelin
