#pragma once

#include "ReportWindow.h"
#include "reports/engine/InsuredSettlementReport.h"

class QLabel;
class QPushButton;
class QTabBar;

namespace his::reports {

// A page's columns over a grid of every page's fields: the page's fields shown under its titles,
// the others hidden; arrangePageColumns then puts them in the page's order.
void applyPageColumns(const std::vector<ColumnRule>& rules, std::vector<ResultColumn>& columns);
void arrangePageColumns(QTableView& grid, const std::vector<ColumnRule>& rules);

// "门诊医保病人报表": the statistic's pages on tabs over one grid, the page chosen showing its own
// rows and columns (the first page, "按操作员汇总", stays hidden); the sub-centres show first.
class TFrmZYSF_YBBRJS_RBBNEW : public ReportWindow {
    Q_OBJECT
public:
    TFrmZYSF_YBBRJS_RBBNEW(const ReportDescription& d, QWidget* parent = nullptr);
    int page() const { return m_page; }
    void pgc1Change(int page);

    QTabBar* pgc1 = nullptr;

protected:
    void afterShow() override;
    void afterStatistic() override;

private:
    int m_page = 3;
};

// "医保病人结算报表": the first batch's pages (0 to 3) and, from the second statistic run after it,
// the settlement list's (5 to 7) on tabs over one grid; the list's patients counted under it.
class TfrmZYSF_YBBRJS_RBB000 : public ReportWindow {
    Q_OBJECT
public:
    TfrmZYSF_YBBRJS_RBB000(const ReportDescription& d, QWidget* parent = nullptr);
    void BtnQueryClick() override;
    void PageControl1Change(int page);
    // "打印清单": the day list of the settlement list's current row.
    void Btn_DYQDClick();
    const StatisticResult& settlementList() const { return m_list; }
    // The special print names the page's report and its preparer's line.
    SplitTexts specialTexts() const override;
    // LoadPatientCategoryChoices: the chosen centre's categories.
    void LoadPatientCategoryChoices();

    QTabBar* PageControl1 = nullptr;
    QLabel* listFooter = nullptr;
    QPushButton* Btn_DYQD = nullptr;

protected:
    void afterShow() override;
    void afterStatistic() override;
    void filterChanged(const QString& name) override;

private:
    void showListPage();
    // A page shown from its own rows rather than the first batch's: the maternity page, the
    // settlement pages and, per settlement, the details.
    bool listShown() const;
    // The page's own columns, then its invoice items.
    std::vector<ColumnRule> pageRules(const StatisticResult& rows) const;

    SettlementReportOptions m_options;
    std::map<int, QString> m_itemNames;
    int m_page = 0;
    bool m_fresh = false;
    StatisticResult m_list;
    StatisticResult m_injuries;
    StatisticResult m_shownList;
};

// "医保费用报表统计(蔚汀医院)": the fees by kind of a whole day by default, the total of the
// outpatient, inpatient and special rows in capitals and figures, printed through the
// workstation's template "ybbrytj.fr3".
class TFrmMZSF_YBBRYBB : public ReportWindow {
    Q_OBJECT
public:
    static QString TemplateFileName() { return QStringLiteral("ybbrytj.fr3"); }
    TFrmMZSF_YBBRYBB(const ReportDescription& d, QWidget* parent = nullptr);
    void BtnTSDYClick();
    // The template filled with the last statistic's rows (throws when it cannot be read).
    report::Document templateDocument() const;

    QPushButton* BtnTSDY = nullptr;
    QLabel* LBzjedx = nullptr;

protected:
    void afterShow() override;
    void afterStatistic() override;
};

// "医保病人次均费用报表": the months of each insurance class and item; the print's footer names the
// signatures of the finance office.
class TFrmMZSF_YBBRFY : public ReportWindow {
    Q_OBJECT
public:
    TFrmMZSF_YBBRFY(const ReportDescription& d, QWidget* parent = nullptr);
    SplitTexts specialTexts() const override;
};

// Writes the default fee-report template into the workstation folder when it has none.
void InstallInsuredFeeTemplate(const QString& folder);
void registerInsuredPatientReports(Registry& r);

} // namespace his::reports
