#pragma once

#include "DictionaryWindow.h"


class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace his::registration {

// "门诊挂号费维护": the charge items each registration class costs.
class TfrmMZSF_GHF000 : public DictionaryWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_GHF000(QWidget* parent = nullptr);

    QComboBox* edLBMC00;
    QComboBox* edXMMC00;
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

private:
    void rowChanged() override;
    void itemChosen();
    db::ResultSet m_items;
};

} // namespace his::registration
