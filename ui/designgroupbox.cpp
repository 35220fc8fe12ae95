// SPDX-License-Identifier: GPL-3.0-or-later
#include "designgroupbox.h"

#include <QStylePainter>
#include <qdrawutil.h>

namespace kerbelin {

namespace {
// The caption's distance from the box's left edge and its margin on either side, in units of
// the font's average character width.
constexpr double CaptionIndent = 1.0;
constexpr double CaptionMargin = 0.25;
} // namespace

DesignGroupBox::DesignGroupBox(const QString &caption, QWidget *parent) : QGroupBox(caption, parent) {}

QRect DesignGroupBox::captionRect() const
{
    const QFontMetrics metrics = fontMetrics();
    const int character = metrics.averageCharWidth();
    const int margin = qRound(character * CaptionMargin);
    const int width = metrics.horizontalAdvance(QString(title()).remove(u'&')) + 2 * margin;
    return QRect(qRound(character * CaptionIndent), 0, width, metrics.height());
}

void DesignGroupBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    const QRect caption = captionRect();

    // An etched line, drawn here: a style's group-box frame makes room for a caption above it.
    qDrawShadeRect(&painter, rect().adjusted(0, caption.height() / 2, 0, 0), palette(), true, 1);

    painter.fillRect(caption, palette().brush(backgroundRole()));
    painter.drawItemText(caption, Qt::AlignCenter | Qt::TextShowMnemonic, palette(), isEnabled(), title(), QPalette::WindowText);
}

} // namespace kerbelin
