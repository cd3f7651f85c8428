#pragma once

#include "platform/db/Connection.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

namespace his::charge {

// What the item picker needs of one fee-grid row for the national-code restriction.
struct PickerGridRow {
    QString itemId;        // SFXMID
    QString nationalCode;  // GJBM00
    QString kind;          // JSXM00: "0" base item
};

// Shared frame of the two pickers: search edit, key radio buttons, grid on the picker's rows.
class PickerBase : public QDialog {
    Q_OBJECT
public:
    QLineEdit* edSRM;
    QComboBox* edSFXMLB;
    QRadioButton* CKBM;
    QRadioButton* CKPYM;
    QRadioButton* CKWBM;
    QPushButton* BitBtn2;
    QTableWidget* DBGrid1;

    // The picker's row under the cursor: what the caller reads after OK.
    const db::Row* currentRow() const;
    const db::ResultSet& rows() const { return m_rows; }

    static constexpr int PageFetchRows = 100;

protected:
    PickerBase(const QString& objectName, const QString& caption, const QString& allText, int pageRows,
               QWidget* parent);
    void addColumns(const QList<std::pair<QString, QString>>& columns);
    void showRows(db::ResultSet rows);
    // The query's rows a page at a time: the first page now, the next when the cursor or the
    // scroll bar reaches the last row shown, so a keystroke reads no more than the grid shows.
    void showPagedRows(const QString& sql, db::Params params);
    void fetchMoreRows();
    // The search condition on the checked key's column; empty for blank text.
    QString searchCondition(const QString& column, db::Params& params) const;
    QString checkedColumn() const;
    bool eventFilter(QObject* watched, QEvent* event) override;
    virtual void refresh() = 0;
    virtual void refillNames() = 0;
    QRadioButton* CKXHButton = nullptr;
    QLabel* filterLabel = nullptr;
    db::ResultSet m_rows;
    QString m_pagedSql;
    db::Params m_pagedParams;
    bool m_moreRows = false;
    QString m_allText;
    int m_pageRows;
    bool m_filling = false;
};

// "选择收费项目名称": charge items priced for the fee class and insurance classes.
class TfrmMZSF_ShowAllSFXMMC : public PickerBase {
    Q_OBJECT
public:
    explicit TfrmMZSF_ShowAllSFXMMC(QWidget* parent = nullptr);
    QRadioButton* CKXH;
    QString CentreClass;
    QString InsuredCategory;
    QString FeeClassNo;
    QString ItemRestriction;
    // From the fee window, for the national-code restriction.
    qint64 RegistrationId = 0;
    QList<PickerGridRow> GridRows;

    void SetSearchText(const QString& text);
    void SetInsuredCategory(const QString& text) { InsuredCategory = text; }
    void LoadItems(const QString& centreClass);
    void RefreshItems();
    void BuildVisitRestriction();

protected:
    void showEvent(QShowEvent* e) override;
    void refresh() override;
    void refillNames() override;

private:
    QString restrictionSql(db::Params& params);
    QString gridCondition(db::Params& params);
    db::Params m_restrictionParams;
};

// "选择部门名称": departments of a kind.
class TfrmMZSF_ShowBMMC : public PickerBase {
    Q_OBJECT
public:
    explicit TfrmMZSF_ShowBMMC(QWidget* parent = nullptr);
    QString KindFilter;

    void LoadDepartments(const QString& kind);
    void SetSearchText(const QString& text);
    void RefreshDepartments();

protected:
    void refresh() override { RefreshDepartments(); }
    void refillNames() override;
};

// "辅助输入医生信息": the active staff, of one department when the filter names it.
class TfrmMZSF_ShowInput : public PickerBase {
    Q_OBJECT
public:
    explicit TfrmMZSF_ShowInput(QWidget* parent = nullptr);
    // Department name the picker starts filtered by; empty starts with every department.
    QString DeptFilter;

    void SetSearchText(const QString& text);
    void RefreshDoctors();

protected:
    void showEvent(QShowEvent* e) override;
    void refresh() override { RefreshDoctors(); }
    void refillNames() override;

private:
    bool m_deptFilterApplied = false;
};

// Entries in their order, each kept only when its text is not within the entries kept before.
QString DistinctCsv(const QString& csv);

} // namespace his::charge
