// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/settings.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimeEdit;

namespace kerbelin {

class DesignScale;

// Whether the program starts with the desktop session, as the dialog finds it.
struct AutostartState {
    bool enabled = false; // an autostart entry exists
    QString otherFolder; // the folder it starts the program in, when that is not this list's
};

// What a saved dialog asks for: the choices for the settings file, and whether to start with
// the session (nothing when the user left that box alone).
struct SettingsAnswer {
    StoredChoices choices;
    std::optional<bool> startWithSession;
};

// The settings dialog: the call mode, the folder of the recordings, the day of 29 February in
// the years without one, and the start with the session.
class TForm3 : public QDialog {
    Q_OBJECT

public:
    explicit TForm3(QWidget *parent = nullptr);

    // Opens modally and returns what to save, or nothing after "Abbrechen", Escape or the title
    // bar's close button. It shows `stored` and `autostart`, except after a cancelled opening,
    // when it shows what was typed and chosen then. The folder comes with its final "/"; one
    // that does not exist or holds no recording is named in a warning before the dialog closes. A stored call mode the dialog has
    // no button for (2 to 255) shows as "immer beim Start" and is given back unchanged unless the user picks a button; so is a
    // stored 29 February rule the list has no item for.
    std::optional<SettingsAnswer> ask(const StoredChoices &stored, const AutostartState &autostart);

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setupControls();
    void setupAdditions(const DesignScale &scale);
    void setupReminderControls(const DesignScale &scale);
    void showReminderChoices(const StoredChoices &stored);
    void takeReminderChoices(StoredChoices &chosen) const;
    void showAutostart(const AutostartState &autostart);
    // The index of the selected call-mode item: 0 "immer beim Start", 1 "einmal am Tag  ".
    int checkedCallMode() const;
    void checkCallMode(int index);
    QString chosenFolder() const;
    void pickFolder();
    QString folderProblem() const;
    bool confirmFolder();
    void closeAsSaved();
    void closeAsCancelled();

    // The controls, under their design names, each with its role.
    QLineEdit *Edit1 = nullptr; // the recordings' folder
    QGroupBox *RadioGroup1 = nullptr; // "Programm-Aufruf": the call mode, in m_callModeItems
    QLabel *Label1 = nullptr; // the heading of the recordings' folder
    QPushButton *Button1 = nullptr; // "Speichern und  beenden"
    QPushButton *Button2 = nullptr; // "Abbrechen"

    QPushButton *m_pickFolder = nullptr; // "Durchsuchen…", beside Edit1

    // Below the design's controls.
    QComboBox *m_leapDays = nullptr;
    QCheckBox *m_autostart = nullptr;
    QLabel *m_autostartFolder = nullptr;
    // The reminder: notifications on or off, the time of day, the days ahead.
    QCheckBox *m_notifications = nullptr;
    QTimeEdit *m_reminderTime = nullptr;
    QSpinBox *m_leadDays = nullptr;

    QRadioButton *m_callModeItems[2] = {};
    bool m_closingByButton = false;
    bool m_cancelled = false;
    bool m_keepTyped = false; // the last opening was cancelled
    int m_shownCallMode = 0; // the call-mode item the stored settings selected
    bool m_modePicked = false; // the user clicked a call-mode button
    int m_shownLeapDays = 0; // the 29 February item the stored settings selected
    bool m_autostartPicked = false; // the user clicked "Beim Anmelden starten"
};

} // namespace kerbelin
