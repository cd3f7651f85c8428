#pragma once

#include "cards/engine/CardReports.h"
#include "printing/ui/GridReport.h"
#include "printing/ui/LayoutForm.h"
#include "widgets/engine/CommandWindow.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QPushButton;
class QTableView;
class QTimeEdit;

namespace his::printing {
class ResultSetModel;
class TDbGridEhFilter;
class TDBgridEhAgent;
}

namespace his::widgets {
class TInputEditBDE;
}

namespace his::cards {

// The card desk's report windows: a period, for the summaries also times and an operator, a
// list, its print through the band report and its special print.
class CardReportWindow : public QWidget, public widgets::CommandWindow {
    Q_OBJECT
public:
    enum class Kind { IssueSummary, Business, LostCards, Sales };
    CardReportWindow(Kind kind, QWidget* parent);
    ~CardReportWindow() override;
    bool applySetup(const widgets::SetupCall& call) override;

    void BtnQueryClick();
    void PrintList();
    // What "打印列表(&P)" prints through the shared report window.
    printing::TPrintParam listPrintParam() const;
    void SpecialPrint();
    // The period label of the prints ("统计时间:" ...).
    QString periodText() const;

    QDateEdit *edFromDate, *edToDate;
    QTimeEdit *edFromTime = nullptr, *edToTime = nullptr;
    widgets::TInputEditBDE* edCZY000 = nullptr;   // the summaries' operator
    QComboBox* edCZY000List = nullptr;          // the sales report's cashier list
    QTableView* DBGrid1;
    QPushButton *BtnQuery, *BtnPrint, *BtnSpecial, *BtnExit, *BtnColumns = nullptr;
    printing::TDbGridEhFilter* DBGrid1Filter = nullptr;
    printing::TDBgridEhAgent* DBGridAgent = nullptr;
    QString PrintTime;                           // the sales run's print time

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void showRows(db::ResultSet rows);
    Kind m_kind;
    printing::ResultSetModel* m_model;
    bool m_shown = false;
};

class TfrmMZSF_ICKH00_HZTJ00 : public CardReportWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_ICKH00_HZTJ00(QWidget* parent = nullptr) : CardReportWindow(Kind::IssueSummary, parent) {}
};
class TfrmMZSF_ICKH00_QKTJ00 : public CardReportWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_ICKH00_QKTJ00(QWidget* parent = nullptr) : CardReportWindow(Kind::Business, parent) {}
};
class TfrmMZSF_BRJZKGS_CX : public CardReportWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_BRJZKGS_CX(QWidget* parent = nullptr) : CardReportWindow(Kind::LostCards, parent) {}
};
class TfrmMZSF_ICKXSQK : public CardReportWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_ICKXSQK(QWidget* parent = nullptr) : CardReportWindow(Kind::Sales, parent) {}
};

// The card sales layout: title band with the title, period, cashier and column headings, a row
// per cashier, the print time in the summary.
class TfrmMZSF_ICKXSQK_Print : public printing::LayoutForm {
public:
    TfrmMZSF_ICKXSQK_Print();
    void fill(const db::ResultSet& rows, const QString& period, const QString& cashier, const QString& printTime);
};

} // namespace his::cards
