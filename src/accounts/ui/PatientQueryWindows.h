#pragma once

#include "accounts/engine/PatientQuery.h"

#include <QWidget>
#include <map>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace his::accounts {

// "显示病人详细信息": the patients a query found, with every column of their record.
class TfrmMZSF_ShowDetailBRXX00 : public QWidget {
public:
    explicit TfrmMZSF_ShowDetailBRXX00(QWidget* parent = nullptr);
    // False (after its box, the window closing) when nobody matches.
    bool LoadByCondition(const PatientCriteria& criteria);
    void btnDetailClick();
    void BtnPrintClick();
    void btnPrintBasyClick();
    void btnsfmxxzClick();
    const std::vector<db::Row>& rows() const { return m_rows; }
    // The last download request's lines.
    const QStringList& requestLines() const { return m_request; }

    QTableWidget* DBGrid1;
    QPushButton *btnDetail, *BtnPrint, *btnPrintBasy, *btnsfmxxz, *BtnExit;

private:
    const db::Row* current() const;
    std::vector<db::Row> m_rows;
    QString m_start, m_end;
    QStringList m_request;
};

// "病人基本信息查询": the 27 fields a clerk fills to query patients.
class TfrmMZSF_BRXXB0 : public QWidget {
public:
    explicit TfrmMZSF_BRXXB0(QWidget* parent = nullptr);
    PatientCriteria BuildCondition() const;
    void BtnQueryClick();

    // The fields by control name (line edits and the four lists).
    std::map<QString, QWidget*> fields;
    QLineEdit* edICKH00 = nullptr;
    QPushButton *BitBtn1, *BtnQuery, *BtnExit;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace his::accounts
