#pragma once

#include "printing/ui/LayoutForm.h"
#include "reports/engine/QuotaHandover.h"

#include <QWidget>
#include <memory>

class QPushButton;
class QStatusBar;
class QTabWidget;
class QTableView;

namespace his::printing {
class ResultSetModel;
}
namespace his::ui {
class DialogAsk;
}

namespace his::reports {

inline const QString QuotaDeclarationTitle = QStringLiteral("广州市番禺区医疗保险定点医疗机构医疗费月结申报表（门特限额项目）");
inline const QString QuotaDetailTitle = QStringLiteral("广州市番禺区医疗保险定点医疗机构医疗费用明细表（门特限额项目）");

// The declaration form of a handover's summary: its rows (total row included) under a two-level
// ruled header, the amount applied for in capitals below.
class TfrmMZSF_XEXMFYHZXX_print : public printing::LayoutForm {
public:
    TfrmMZSF_XEXMFYHZXX_print();
    // The labels of the handover: cut-off "yyyymmdd", hospital, number, amount applied for, today, operator.
    void fill(const QString& cutOff, const QString& hospital, const QString& number, Money applied, const QDate& today,
              const QString& operatorName);
};

// "限额项目费用汇总信息": the quota-item handovers with the centre through the employee bridge.
class TfrmMZSF_XEXMFYHZXX : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_XEXMFYHZXX(QWidget* parent = nullptr);
    ~TfrmMZSF_XEXMFYHZXX() override;

    void btn2201Click();
    void btnCXJJYWHClick();
    void btnSBBMXBClick();
    void btnPrintClick();
    void btnTSDYClick();
    // The current handover's number and cut-off date (empty without rows).
    QString currentNumber() const;
    QString currentCutOff() const;
    // The declaration form of the current handover, filled.
    std::unique_ptr<TfrmMZSF_XEXMFYHZXX_print> declarationForm();

    QTableView *dbgrd1, *dbgrdSBB, *dbgrdMXB;
    QPushButton *btn2201, *btnCXJJYWH, *btnSBBMXB, *btnPrint, *btnTSDY, *btnClose;
    QTabWidget* pgc1;
    QStatusBar* statusBar;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Reopens the list on the given number (else its first row) and the tabs for it.
    void loadHandovers(const QString& keep = {});
    void dsJJYWHDataChange();

    std::unique_ptr<ui::DialogAsk> m_ask;
    std::unique_ptr<QuotaHandover> m_engine;
    printing::ResultSetModel *m_list, *m_summary, *m_detail;
    bool m_shown = false;
};

} // namespace his::reports
