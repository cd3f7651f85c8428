#pragma once

#include "DictionaryWindow.h"
#include "registration/engine/ClassDictionary.h"


class QLineEdit;
class QPushButton;
class QTableView;
class QTimeEdit;

namespace his::registration {

// "门诊排班时间表": the named clinic periods of the day with their start and end times.
class TfrmMZSF_PBSJ00 : public DictionaryWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_PBSJ00(QWidget* parent = nullptr);

    QLineEdit* edMZSJ00;
    QTimeEdit* edKSSJ00;
    QTimeEdit* edJSSJ00;

    QString EditFlag = QStringLiteral("2");
    qint64 PeriodId = 0;

    void OpenList(int row = 0);
    void AddClick();
    void SaveClick();
    void DeleteClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PeriodFields fields() const;
    void rowChanged() override;
};

} // namespace his::registration
