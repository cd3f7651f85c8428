#pragma once

#include "widgets/ui/TInputEditBDE.h"
#include "platform/db/ResultSet.h"

#include <QWidget>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QTableWidget;
class QToolButton;

namespace his::widgets {

// The borderless list under a look-up edit; it belongs to its edit.
class TfrmdisplayinputBDE : public QWidget {
    Q_OBJECT
public:
    explicit TfrmdisplayinputBDE(TInputEditBDE* edit);

    QLineEdit* EditInput;
    QLabel* StTxtResult;
    QToolButton* TlBtnInputField;
    QToolButton* TlBtnPPFX;
    QTableWidget* DbGridEhInputHint;
    QPlainTextEdit* DBMemo1;
    QAction *menubm, *menumc, *menupym, *menuwbm, *MenuAll;
    QAction *menuxhpp, *menuqhpp, *MenuWqpp;
    QAction *ActionInputField, *ActionPPFX;
    int tag = 0;

    // Shows (tag 1) or hides and sends Enter to the edit (tag 0); posted, as the edit's key-up ends first.
    void TogglePopup();
    void RunSearch();
    void AcceptCurrentRow();
    void CancelSelection();
    void SetupColumns();
    void SyncSwitches();
    // Input text put in without a search.
    void setInputQuietly(const QString& text);
    const db::ResultSet& rows() const { return m_rows; }
    int currentRow() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void prepare();
    void place();
    void hideAndEnter();
    void nextField();
    void nextMode();
    void rowChanged();
    TInputEditBDE* m_edit;
    db::ResultSet m_rows;
    bool m_quiet = false;
};

// Whether the first column of every look-up list is bold: read once per process.
extern bool gLookupBoldFirstColumn;

} // namespace his::widgets
