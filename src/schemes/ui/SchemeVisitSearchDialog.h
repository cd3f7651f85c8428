#pragma once

#include "platform/db/ResultSet.h"
#include "schemes/engine/SchemeVisitSearch.h"
#include "widgets/engine/CommandWindow.h"

#include <QDialog>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace his::schemes {

// The insurance schemes' visit search: a card page, a registration page (and, refunding, the
// invoice number), the list of visits and the choice handed to the member's own dispatch. Each
// scheme's search derives from it; the family decides the list's query, colours and choice.
class SchemeVisitSearchDialog : public QDialog, public widgets::CommandWindow {
    Q_OBJECT
public:
    SchemeVisitSearchDialog(SchemeSearchFamily family, SchemeListColours colours, QWidget* parent = nullptr);

    // SetMode and SetInsuranceMode.
    bool applySetup(const widgets::SetupCall& call) override;
    void SetMode(const QString& mode);
    void SetInsuranceMode(const QString& kind);

    void SearchRegistrations();
    void BitBtn1Click();
    void btnSelectClick();
    void btnCFYJD0Click();
    // OpenChargeFormForPatient: the current row dispatched in the dispatching modes.
    void DispatchRegistration();

    const db::ResultSet& rows() const { return m_result; }
    bool resultOpen() const { return m_open; }
    bool rowRed(int row) const;
    bool rowFuchsia(int row) const;

    QString Mode, InsuranceMode, SearchCardNo, ValidCardNo;
    int RegKindLimit = 0;

    QTabWidget* PageControl;
    QWidget *TabSheetICKH, *TabSheet2;
    QLineEdit *edICKH00, *edGHH000, *edBRBLH0, *edFPH000;
    QLabel *lbFPH000, *Label6;
    // BitBtn1 is the read button (SpeedButton1 in the Guangzhou dialogs); btnYBDY and btnXGDY only
    // in the Guangzhou dialogs.
    QPushButton *BitBtn1, *btnFindByICKH, *btnFidnByTwo, *btnSelect, *BitBtn4, *btnCFYJD0;
    QPushButton *btnYBDY = nullptr, *btnXGDY = nullptr;
    QDateEdit *edFromDate, *edToDate;
    QTableWidget* DBGrid1;

protected:
    // The caption the dialog shows with its kind; empty keeps the mode's caption with "[kind]".
    virtual QString kindCaption(const QString& kind) const;
    // The member's step for a registration whose class may be charged: identity and fee window.
    virtual void dispatch(const db::Row& row) = 0;
    // After a listed first row passed the card-holder check; false closes the list.
    virtual bool acceptFirstRow(const db::Row& row);
    // "医保挂号对应" and "修改挂号对应" of the Guangzhou dialogs.
    virtual void btnYBDYClick();
    // The list's current row; an empty row when there is none.
    db::Row currentListRow() const;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The modal result OK: a modal dialog closes, a modeless one stays for the next patient.
    void finishChoice();

    const SchemeSearchFamily m_family;

private:
    void buildControls();
    void closeResult();
    void fillGrid();
    void checkCardHolder();
    void updateSearchButtons();
    void followCurrentRow();
    void focusPageEdit();
    bool searchInvoice(SchemeSearchKey& key);

    const SchemeListColours m_colours;
    db::ResultSet m_result;
    bool m_open = false;
    bool m_shownOnce = false;
    std::vector<SchemeRowColour> m_colour;
};

} // namespace his::schemes
