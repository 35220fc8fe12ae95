// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace kerbelin {

// The info dialog: the program's name, version, author and copyright.
class TForm2 : public QDialog {
    Q_OBJECT

public:
    explicit TForm2(QWidget *parent = nullptr);

private:
    void setupControls();

    // The controls, under their design names, each with its role.
    QLabel *Label1 = nullptr; // the program's name
    QLabel *Label2 = nullptr; // its version and date
    QLabel *Label3 = nullptr; // its author
    QLabel *Label4 = nullptr; // its copyright
    QPushButton *Button1 = nullptr; // "OK": closes the dialog
};

} // namespace kerbelin
