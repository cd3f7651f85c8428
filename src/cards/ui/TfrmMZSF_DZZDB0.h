#pragma once

#include <QDialog>

class QLineEdit;
class QRadioButton;
class QTableWidget;
class QPushButton;

namespace his::cards {

// "地址字典表": the address dictionary, read whole; Enter, Space or a double click takes the row.
class TfrmMZSF_DZZDB0 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMZSF_DZZDB0(QWidget* parent = nullptr);
    // The text is accepted and not used: the list is the whole dictionary.
    void LoadList(const QString& text);
    // MC0000 of the current row; empty without rows.
    QString chosenName() const;

    QLineEdit* edSRM;
    QRadioButton *CKBM, *CKPYM, *CKWBM;
    QTableWidget* DBGrid1;
    QPushButton* BitBtn2;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace his::cards
