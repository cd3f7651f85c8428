#pragma once

#include "DictionaryWindow.h"


class QComboBox;
class QLineEdit;

namespace his::widgets {
class TInputEditBDE;
}
class QPushButton;
class QTableView;

namespace his::registration {

// "门诊挂号费维护": the charge items each registration class costs.
class TfrmMZSF_GHF000 : public DictionaryWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_GHF000(QWidget* parent = nullptr);

    QComboBox* edLBMC00;
    widgets::TInputEditBDE* edXMMC00;
    QLineEdit* edSFXMID;
    QLineEdit* edSFJE00;
    QComboBox* edYDJM00;
    QComboBox* edSFYY00;

    QString EditMode = QStringLiteral("2");
    qint64 FeeRowId = 0;

    void OpenList(int row = 0);
    void AddClick();
    void SaveClick();
    void DeleteClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rowChanged() override;
    // The id and price of the row chosen in the item look-up, when it holds one.
    void takeChosenItem();
};

} // namespace his::registration
