#pragma once

#include "platform/db/ResultSet.h"
#include "shell/engine/Commands.h"

#include <QDialog>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace his::schemes {

// The insurance schemes' visit search: a card page, a registration page, the list of visits and
// the choice handed to the scheme's own dispatch. Each scheme's search derives from it.
class SchemeVisitSearchDialog : public QDialog, public shell::CommandWindow {
    Q_OBJECT
public:
    explicit SchemeVisitSearchDialog(QWidget* parent = nullptr);

    // SetMode and SetInsuranceMode.
    bool applySetup(const shell::SetupCall& call) override;
    void SetMode(const QString& mode);
    void SetInsuranceMode(const QString& kind);

    void SearchRegistrations();
    void BitBtn1Click();
    void btnSelectClick();
    void btnCFYJD0Click();
    // The current row dispatched.
    void DispatchRegistration();

    const db::ResultSet& rows() const { return m_result; }
    bool resultOpen() const { return m_open; }
    bool rowRed(int row) const;
    bool rowFuchsia(int row) const;

    QString Mode, InsuranceMode, SearchCardNo, ValidCardNo;
    int RegKindLimit = 0;

    QTabWidget* PageControl;
    QWidget *TabSheetICKH, *TabSheet2;
    QLineEdit *edICKH00, *edGHH000, *edBRBLH0;
    QPushButton *BitBtn1, *btnFindByICKH, *btnFidnByTwo, *btnSelect, *BitBtn4, *btnCFYJD0;
    QLabel* Label6;
    QDateEdit *edFromDate, *edToDate;
    QTableWidget* DBGrid1;

protected:
    // The scheme's caption for its kind, and its dispatch of a chosen row.
    virtual QString kindCaption(const QString& kind) const = 0;
    virtual void dispatch(const db::Row& row) = 0;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void closeResult();
    void fillGrid();
    void checkCardHolder();
    void updateSearchButtons();

    db::ResultSet m_result;
    bool m_open = false;
    bool m_shownOnce = false;
    std::vector<bool> m_red, m_fuchsia;
};

} // namespace his::schemes
