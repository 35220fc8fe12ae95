#include "errordisplay.h"

#include "core/errors.h"

#include <QMessageBox>

namespace kerbelin {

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
    box.exec();
}

void RunHandler(QWidget *parent, const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const KerbelinError &error) {
        ShowError(parent, error.message());
    }
}

} // namespace kerbelin
