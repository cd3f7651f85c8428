#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace his::invoice {

// The two-button choice of the invoice template: a button press keeps its caption and closes.
class TfrmSelectButton : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelectButton(QWidget* parent = nullptr);

    QLabel* LblPrompt = nullptr;
    QPushButton* Btn1 = nullptr;
    QPushButton* Btn2 = nullptr;
    // The pressed button's caption, trimmed, and whether one was pressed.
    QString choice;
    bool answered = false;

private:
    void press(QPushButton* button);
};

// True when a button was pressed, with its trimmed caption in `choice`; false (and an empty
// choice) when the dialog closed otherwise.
bool ChooseFromButtons(const QString& prompt, QString& choice);

} // namespace his::invoice
