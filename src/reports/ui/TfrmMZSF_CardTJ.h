#pragma once

#include "ReportWindow.h"

class QLabel;

namespace his::widgets {
class TInputEditBDE;
}

namespace his::reports {

// "就诊卡业务信息统计": the card business of a period by operator, operation, fee class and card
// kind, or "读卡(&R)" for one card's whole history; the footer counts the rows and sums them.
class TfrmMZSF_CardTJ : public ReportWindow {
    Q_OBJECT
public:
    TfrmMZSF_CardTJ(const ReportDescription& description, QWidget* parent = nullptr);
    void BitBtn1Click();

    widgets::TInputEditBDE *edCZY000 = nullptr, *InputED_FBBH = nullptr, *InputED_KLDM = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QLabel* lblFooter = nullptr;

protected:
    void addInputs(ReportInputs& in) const override;
    void afterStatistic() override;
    void fillListPrint(printing::TfrmMZSF_PreviewSFRBB& form) override;

private:
    widgets::TInputEditBDE* lookUp(const char* name, const char* label, int at);
    bool m_reading = false;
    QString m_card;
};

} // namespace his::reports
