/*
 * Declares the window for department and registration class pairs, whose data is kept by the
 * DepartmentClasses member while the widgets show and edit one entry at a time.
 */
#pragma once

#include "settings/engine/DepartmentClasses.h"

#include <QWidget>
#include <memory>

class QComboBox;
class QPushButton;
class QTableView;

namespace his::printing {
class ResultSetModel;
class TDbGridEhFilter;
}
namespace his::widgets {
class TInputEditBDE;
}
namespace his::ui {
class TExpandComboBox;
}

namespace his::settings {

// "科室挂号类别对应": the registration classes of each department.
class TfrmMZSF_KSGHLBDY : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_KSGHLBDY(QWidget* parent = nullptr);
    // Defined in the .cpp, where the filter type behind the unique_ptr is complete.
    ~TfrmMZSF_KSGHLBDY() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DepartmentClassEntry typed() const;
    void show(int row);
    void refresh();
    void afterCall();
    DepartmentClasses m_map;
    widgets::TInputEditBDE* edKSMC00;
    ui::TExpandComboBox* edLBMC00;
    QComboBox* edBKSZY0;
    qint64 m_department = 0;   // the picked department, or the current row's while the name is untouched
    QPushButton *TBtnDelete, *TBtnSave, *TBtnPrint;
    printing::ResultSetModel* m_model;
    QTableView* DBGrid1;
    std::unique_ptr<printing::TDbGridEhFilter> m_filter;
    // True while refresh() fills the grid, so that row changes in that time are ignored.
    bool m_showing = false;
};

} // namespace his::settings
