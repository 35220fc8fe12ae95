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

    // The controls, under their design names.
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QPushButton *Button1 = nullptr;
};

} // namespace kerbelin
