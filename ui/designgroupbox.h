// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGroupBox>

namespace kerbelin {

// A group box drawn as the windows are designed: the frame's top line runs through the middle
// of the caption, which sits near the left on the window's background. Qt's styles draw the
// caption above the frame instead, so a caption would cross the line of a designed frame and
// a control at its designed place would sit on it.
class DesignGroupBox : public QGroupBox {
    Q_OBJECT

public:
    DesignGroupBox(const QString &caption, QWidget *parent);

    // Where the caption is drawn, in the box's coordinates.
    QRect captionRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace kerbelin
