#pragma once

#include "platform/db/ResultSet.h"
#include "platform/report/BandReport.h"
#include "schemes/engine/PanyuSummaries.h"

#include <QWidget>
#include <memory>

class QPushButton;
class QTableWidget;
class QTabWidget;

namespace his::schemes {

// The Panyu schemes' item fee summary windows: the summary numbers on top, the selected one's
// declaration and detail rows on two pages below.
class PanyuSummaryWindow : public QWidget {
    Q_OBJECT
public:
    PanyuSummaryWindow(PanyuSummaryKind kind, QWidget* parent);

    void LoadSummaryNumbers();
    void dsJJYWHDataChange();
    void btn2201Click();
    void btnCXJJYWHClick();
    void btnSBBMXBClick();
    void btnTSDYClick();
    void btnPrintClick();

    const db::ResultSet& summaryNumbers() const { return m_numbers; }
    // The current summary's number and cut-off date; empty without one.
    QString currentNumber() const;
    QString currentCutOff() const;

    QTableWidget *dbgrd1, *dbgrdSBB, *dbgrdMXB;
    QTabWidget* pgc1;
    QPushButton *btn2201, *btnCXJJYWH, *btnSBBMXB, *btnPrint, *btnTSDY, *btnClose;

protected:
    void showEvent(QShowEvent* event) override;
    PanyuSummaryBook& book() { return *m_book; }

private:
    std::unique_ptr<PanyuSummaryBook> m_book;
    db::ResultSet m_numbers;
    bool m_shown = false;
};

// "番禺居民(门慢)项目费用汇总信息": prints the declaration sheet or the detail template.
class TfrmMZSF_PYJMMMXMFYHZXX : public PanyuSummaryWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_PYJMMMXMFYHZXX(QWidget* parent = nullptr);
};

// "番禺居民(门特)项目费用汇总信息".
class TfrmMZSF_PYJMMTXMFYHZXX : public PanyuSummaryWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_PYJMMTXMFYHZXX(QWidget* parent = nullptr);
};

// "放化疗检查项目费用汇总信息".
class TfrmMZSF_FHXMFYHZXX : public PanyuSummaryWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_FHXMFYHZXX(QWidget* parent = nullptr);
};

// The residents' chronic-disease declaration sheet, laid out as a band report.
struct TfrmMZSF_PYJMMMXMFYHZXX_print {
    static report::BandReport QuickRep1(const DeclarationSheet& sheet);
    static report::Document document(const DeclarationSheet& sheet);
};

} // namespace his::schemes
