/*
 * Declares a widget that owns a reward engine and puts buttons, menu actions and several grids in
 * front of it. Its handlers and controls are public, so other code can drive the same steps and
 * reach the same fields as a user. The handlers are ordinary methods and not slots, so a
 * connection has to name them by member pointer or wrap them in a lambda.
 */
#pragma once

#include "reports/engine/DoctorRewards.h"

#include <QWidget>
#include <memory>

class QAction;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableView;
class QTableWidget;

namespace his::printing {
class ResultSetModel;
class TDbGridEhFilter;
}
namespace his::widgets {
class TInputEditBDE;
}
namespace his::ui {
class TExpandComboBox;
class DialogAsk;
}

namespace his::reports {

// "门诊医生工作量奖励统计": a month's doctor rewards, computed, taken over, edited, audited, printed.
class TFrmMZSF_CYJJHS : public QWidget {
    Q_OBJECT
public:
    explicit TFrmMZSF_CYJJHS(QWidget* parent = nullptr);
    // Defined out of line because DialogAsk and TDbGridEhFilter are only forward-declared here,
    // and unique_ptr needs the complete type to delete its object.
    ~TFrmMZSF_CYJJHS() override;

    void BtnTJClick();
    void BtnTQSJClick();
    void BtnXGClick();
    void BtnBCClick();
    void BtnSHClick();
    void BtnDYClick();
    void BtnXSSZClick();
    void N_SXClick();
    void N_GDLClick();
    void N_SCBYSJClick();
    void N_SCClick();
    void N_XZClick();
    void ShiftClick();

    RewardFilter filter() const;
    // Lends the engine without giving it up; the reference is valid no longer than this widget.
    DoctorRewards& engine() { return *m_engine; }
    QTableView* shownGrid() const;

    QDateEdit *DateTime_begin, *DateTime_end;
    QLabel* lblTo;
    QRadioButton *RBZCGZR, *RBJFR, *RBAll;
    ui::TExpandComboBox *edyslb00, *edksmc00, *edYYJC00;
    QPushButton *btnTJ, *btnTQSJ, *btnXG, *btnBC, *btnSH, *btnDY, *btnXSSZ, *btnTC;
    QMenu* PopupMenu1;
    QAction *N_SX, *N_GDL, *N_SCBYSJ, *N_SC, *N_XZ;
    QTableView *DBGridEh_ALL, *DBGridEh_ZCGZR, *DBGridEh_JJR;
    QTableWidget* DBGridEh1;
    widgets::TInputEditBDE *IedtYS, *IedtKS;

protected:
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showOutcome(const RewardOutcome& o);
    void setMonthButtons(bool takenOver);
    void setEditButtons();
    void showEditRows();
    void fillEditRow(int row);
    void openLookup(widgets::TInputEditBDE* edit, int column, const QString& seed);
    void takeLookup(widgets::TInputEditBDE* edit);
    void moveNext();
    void showGrid(QTableView* grid, const QString& caption);

    // Members are destroyed in reverse order, so the filter goes before the engine, and m_ask
    // outlives both.
    std::unique_ptr<ui::DialogAsk> m_ask;
    std::unique_ptr<DoctorRewards> m_engine;
    printing::ResultSetModel* m_model;
    std::unique_ptr<printing::TDbGridEhFilter> m_filter;
    QObject* m_wheel = nullptr;
    qint64 m_batch = 0;
    bool m_shown = false;
    bool m_filling = false;
    QStringList m_editFields;
};

} // namespace his::reports
