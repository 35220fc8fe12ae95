#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kerbelin {

struct ProgramState;

// The settings dialog: the call mode and the folder of the recordings.
class TForm3 : public QDialog {
public:
    TForm3(ProgramState &state, QWidget *parent = nullptr);

    QLineEdit *Edit1 = nullptr;
    QGroupBox *RadioGroup1 = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;

    // The index of the selected call-mode item: 0 "immer beim Start", 1 "einmal am Tag  ".
    int itemIndex() const;
    void setItemIndex(int index);

    void Button1Click();
    void Button2Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setupControls();

    ProgramState &m_state;
    QRadioButton *m_items[2] = {};
    bool m_closingByButton = false;
};

} // namespace kerbelin
