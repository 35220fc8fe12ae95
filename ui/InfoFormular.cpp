// SPDX-License-Identifier: GPL-3.0-or-later
#include "InfoFormular.h"

#include "designscale.h"

#include <QLabel>
#include <QPushButton>

namespace kerbelin {

namespace {
// Shows a fixed-size information window made of constant texts. The constructor sets the frame and
// title and then has setupControls() build the content, so the dialog is complete once
// constructed. One DesignScale turns the design's pixels, measured in the client area below, into
// those of the screen, for the window as well as for what it holds. OK ends the dialog through
// accept(); no data goes in or comes back.
constexpr QSize DesignClientSize(280, 201);
}

TForm2::TForm2(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Programm - Info"));
    setupControls();
}

void TForm2::setupControls()
{
    const DesignScale scale(this, DesignClientSize);
    setFont(scale.font(MsSansSerif, 13));
    QPalette lime = palette();
    lime.setColor(QPalette::Window, QColor(0, 255, 0));
    setPalette(lime);
    setAutoFillBackground(true);

    // The client area is scaled too, and fixed. Each text is centred on the dialog's middle,
    // where the design's text boxes and OK are centred, and wraps rather than widening it.
    const int clientWidth = scale.length(DesignClientSize.width());
    const int textMargin = scale.length(16);
    const auto label = [&](const char *name, const QString &text, int top, bool bold) {
        auto *control = new QLabel(text, this);
        control->setObjectName(QLatin1String(name));
        control->setTextFormat(Qt::PlainText);
        control->setFont(scale.font(MsSansSerif, 17, bold));
        control->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        control->setWordWrap(true);
        const int width = clientWidth - 2 * textMargin;
        // The height depends on how the text wraps, so the font and the word wrap have to be set
        // before it is asked for. At a factor of 1 the width is 280 - 2 * 16 = 248.
        control->setGeometry(textMargin, scale.length(top), width, control->heightForWidth(width));
        return control;
    };
    Label1 = label("Label1", QStringLiteral("Programm  Kerbelin"), 16, true);
    Label2 = label("Label2", QStringLiteral("Version 3.2   11.4.2006"), 48, false);
    Label3 = label("Label3", QStringLiteral("Autor: Kerbelin-Team"), 80, false);
    Label4 = label("Label4", QStringLiteral("© 2026 Kerbelin-Team"), 112, false);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setFont(scale.font(MsSansSerif, 13));
    QPalette black = Button1->palette();
    black.setColor(QPalette::ButtonText, Qt::black);
    Button1->setPalette(black);
    scale.place(Button1, 104, 152, 75, 25);
    // Comes after the font and the place are set: the caption is measured in the one against the
    // other.
    FitCaption(Button1);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    setFixedSize(clientWidth, scale.length(DesignClientSize.height()));
}

} // namespace kerbelin
