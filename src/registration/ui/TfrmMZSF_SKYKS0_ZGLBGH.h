/*
 * Window for keeping department and class pairings, with the edit state its handlers share between
 * row changes, saves and toggles.
 */
#pragma once

#include "DictionaryWindow.h"

class QComboBox;
class QLineEdit;

namespace his::registration {

// "挂[职工]类别科室维护": the departments that may take the staff and continuing-visit classes.
class TfrmMZSF_SKYKS0_ZGLBGH : public DictionaryWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_SKYKS0_ZGLBGH(QWidget* parent = nullptr);

    QLineEdit* edKSMC00;
    QComboBox* edLBMC00;
    QPushButton* btnSwitch;

    // "1" while a new pairing is being entered, "2" while the fields show an existing row.
    QString EditMode = QStringLiteral("2");
    // RowId and DeptId follow the current row.
    qint64 RowId = 0, DeptId = 0, LastToggledId = 0;

    void OpenList(int row = 0);
    void AddClick();
    void SaveClick();
    void SwitchClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rowChanged() override;
};

} // namespace his::registration
