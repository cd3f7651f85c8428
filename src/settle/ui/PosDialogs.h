#pragma once

#include "settle/engine/PosPanel.h"

#include <QDialog>
#include <optional>
#include <QString>
#include <map>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace his::settle {

// The POS amount dialog: the amount of a card transaction and, for a cancellation, refund or
// reprint, the earlier transaction. Accepted only when the entry passed every check; entry()
// then holds what the request needs.
class TFrmMZSF_POS : public QDialog {
    Q_OBJECT
public:
    explicit TFrmMZSF_POS(QWidget* parent = nullptr);

    void SetBusinessName(const QString& name) { m_businessName = name; }
    void SetPatient(qint64 patientId) { m_patientId = patientId; }
    void SetAmount(const QString& amount) { m_amount = amount; }
    // Lays the dialog out for the code; comes last.
    void SetTransactionType(const QString& code);
    const PosEntry& entry() const { return m_entry; }

    void btokClick();
    void btskxxClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QString m_code;
    QString m_amount;
    QString m_businessName;
    qint64 m_patientId = 0;
    PosEntry m_entry;
    QLabel* Label01 = nullptr;
    QLabel* Label02 = nullptr;
    QLabel* Label03 = nullptr;
    QLabel* Label04 = nullptr;
    QLineEdit* Edit01 = nullptr;
    QLineEdit* Edit02 = nullptr;
    QLineEdit* Edit03 = nullptr;
    QLineEdit* Edit04 = nullptr;
    QPushButton* btok = nullptr;
    QPushButton* btqx = nullptr;
    QPushButton* btskxx = nullptr;
};

// The amount dialog for one transaction code, its entry when the cashier confirmed it (a reprint,
// "04", takes no amount).
std::optional<PosEntry> AskPosEntry(QWidget* parent, const QString& business, qint64 patientId, const QString& amount,
                                    const QString& code);

// The paid-in detail query: one patient's payment rows and card transactions; as a picker it
// hands back the chosen card transaction.
class TfrmMZSF_SFYYJS_SHOW00 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMZSF_SFYYJS_SHOW00(QWidget* parent = nullptr);

    void SetQueryKind(const QString& kind) { m_kind = kind; }
    void ShowForPatient(qint64 patientId);
    // The chosen card transaction's column (JYJE00, MISLSH, ZDLSH0, JYRQ00, XTCKH0, XTGZH0).
    QString chosen(const char* column) const;

    void loadPos();
    void loadPayments();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool posKind() const;
    QString m_kind;
    qint64 m_patientId = 0;
    std::vector<std::map<QString, QString>> m_posRows;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TB_YN = nullptr;
    QWidget* TB_POS = nullptr;
    QComboBox* CB_JYLX00 = nullptr;
    QTableWidget* DBGridEh1 = nullptr;
    QTableWidget* DBGridEh2 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* BtnQuery = nullptr;
    QPushButton* BtnExit = nullptr;
};

// The POS journal query: the card transactions of a span and a cashier, by state, printed.
class TFrmMZSF_POSJYCX : public QDialog {
    Q_OBJECT
public:
    explicit TFrmMZSF_POSJYCX(QWidget* parent = nullptr);
    void BtnQueryClick();
    void btnTSPrintClick();

private:
    QLineEdit* edFromDate = nullptr;
    QLineEdit* edFromTime = nullptr;
    QLineEdit* edToDate = nullptr;
    QLineEdit* edToTime = nullptr;
    QLineEdit* edSFY000 = nullptr;
    QComboBox* CB_JYLX00 = nullptr;
    QPushButton* BtnQuery = nullptr;
    QPushButton* btnTSPrint = nullptr;
    QPushButton* BtnExit = nullptr;
    QTableWidget* DBGridEh2 = nullptr;
};

// The state filter of the POS lists: the code and state an item fixes (empty: any).
struct PosStateFilter {
    QString code;
    QString state;
};
PosStateFilter posStateFilter(const QString& item);

} // namespace his::settle
