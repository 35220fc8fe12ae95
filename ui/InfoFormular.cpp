#include "InfoFormular.h"

#include "designscale.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace kerbelin {

TForm2::TForm2(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Programm - Info"));
    setupControls();
}

void TForm2::setupControls()
{
    const DesignScale scale(this);
    setFont(scale.font(MsSansSerif, 13));
    QPalette lime = palette();
    lime.setColor(QPalette::Window, QColor(0, 255, 0));
    setPalette(lime);
    setAutoFillBackground(true);

    const auto label = [&](const char *name, const QString &text, int left, int top, int width, bool bold) {
        auto *control = new QLabel(text, this);
        control->setObjectName(QLatin1String(name));
        control->setFont(scale.font(MsSansSerif, 17, bold));
        scale.place(control, left, top, width, 20);
        control->adjustSize(); // labels size themselves to their text, keeping their left edge
        return control;
    };
    Label1 = label("Label1", QStringLiteral("Programm  Kerbelin"), 56, 16, 177, true);
    Label1->setAlignment(Qt::AlignCenter);
    Label2 = label("Label2", QStringLiteral("Version 3.2   11.4.2006"), 56, 48, 166, false);
    Label3 = label("Label3", QStringLiteral("Geburtstags-Erinnerung für den Desktop"), 64, 80, 152, false);
    Label4 = label("Label4", QStringLiteral("© 2026 Kerbelin-Team"), 72, 112, 141, false);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setFont(scale.font(MsSansSerif, 13));
    QPalette black = Button1->palette();
    black.setColor(QPalette::ButtonText, Qt::black);
    Button1->setPalette(black);
    scale.place(Button1, 104, 152, 75, 25);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);

    // A fixed frame; unlike the other windows, the client area is scaled too. It widens when
    // the author line needs more room than the design gave it.
    const int widestLabel = std::max({Label1->geometry().right(), Label2->geometry().right(), Label3->geometry().right(),
                                      Label4->geometry().right()});
    setFixedSize(std::max(scale.length(280), widestLabel + scale.length(56)), scale.length(201));
}

void TForm2::Button1Click()
{
    accept();
}

void TForm2::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept(); // there is no cancel button: Escape leaves the dialog open
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace kerbelin
