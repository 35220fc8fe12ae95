#pragma once

#include "app/settings.h"

#include <QDialog>

#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kerbelin {

// The settings dialog: the call mode and the folder of the recordings.
class TForm3 : public QDialog {
    Q_OBJECT

public:
    explicit TForm3(QWidget *parent = nullptr);

    // Opens modally and returns what to save, or nothing after "Abbrechen" or the title bar's
    // close button. It shows `stored`, except after a cancelled opening, when it shows what was
    // typed and chosen then. A stored call mode the dialog has no button for (2 to 255) shows as
    // "immer beim Start" and is given back unchanged unless the user picks a button.
    std::optional<StoredChoices> ask(const StoredChoices &stored);

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setupControls();
    // The index of the selected call-mode item: 0 "immer beim Start", 1 "einmal am Tag  ".
    int itemIndex() const;
    void setItemIndex(int index);
    void closeAsSaved();
    void closeAsCancelled();

    // The controls, under their design names.
    QLineEdit *Edit1 = nullptr;
    QGroupBox *RadioGroup1 = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;

    QRadioButton *m_items[2] = {};
    bool m_closingByButton = false;
    bool m_cancelled = false;
    bool m_keepTyped = false; // the last opening was cancelled
    int m_shownIndex = 0; // the call-mode item the stored settings selected
    bool m_modePicked = false; // the user clicked a call-mode button
};

} // namespace kerbelin
