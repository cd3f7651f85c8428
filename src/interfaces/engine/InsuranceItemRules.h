#pragma once

#include "platform/core/Money.h"

#include <QString>
#include <functional>

namespace his::db {
class Connection;
class ResultSet;
}

// The rules of the lines an insured request sends: the send limit and the cashier's choice of
// lines, their sum, the visit's codes for the client and whether the insurer settled already.
// Database errors propagate to the calling window.
namespace his::interfaces {

// Send types of the item selection.
inline constexpr int SendFromFeeWindow = 0;
inline constexpr int SendFromSettlement = 1;
inline constexpr int SendFromRefund = 2;

// What the item selection window is opened with.
struct ItemSelectionSetup {
    qint64 patientId = 0, registrationId = 0;
    QString registrationNo;
    int sendType = SendFromFeeWindow;
    qint64 settlementNo = 0;
    qint64 runId = 0;
};
// The window: prepares its run (newRunId, known before it shows) and shows modally; true on OK.
using ItemSelectionWindow = std::function<bool(const ItemSelectionSetup& setup, qint64& newRunId)>;

// The item selection's outcome: whether a choice was confirmed and the id of the run holding it.
struct ItemChoice {
    bool confirmed = false;
    qint64 runId = 0;
};

// SF_YBBRFSJE: the largest amount one request sends ("0" no limit). Only when the request's lines
// cost more does the window open; the choice it confirmed, or none.
ItemChoice SelectItemsOverSendLimit(const QString& registrationNo, qint64 patientId, qint64 registrationId, qint64 sendId,
                              int sendType, qint64 settlementNo, const ItemSelectionWindow& window);
// The sum of a run's lines with the flag value (YJSBZ0 for send types 0 and 2, JSBZ00 for 1).
Money SumInsuranceTempItems(qint64 sendId, int flagValue, int sendType);
// The visit's code for the client of an insured patient: kind 0 the department code, 1 the
// doctor's certificate number; empty for an empty registration number or another fee class.
QString GetVisitInsuranceCode(const QString& registrationNo, int kind, qint64 patientId);
// Whether the insurer's operation is recorded for the patient (a refund of a charge also by its
// insurance document number).
bool InsuranceSettlementExists(const QString& operation, const QString& inpatientFlag, const QString& documentNo,
                               qint64 patientId);

// The item selection (收费项目选择) without its window: the run, the lines and the moves.
class ItemSelection {
public:
    ItemSelection(db::Connection& db, const ItemSelectionSetup& setup);

    // SP_SF_SFXMFS with the operation (0 prepare, 1 confirm, 2 cancel); false with the
    // procedure's messages when it refused.
    bool RunSendProcedure(int operation);
    // Prepares the run; false when the procedure refused.
    bool LoadItems();
    db::ResultSet allItems() const;
    db::ResultSet chosenItems() const;
    void MarkAllItems(int flag);
    // Every line of the code and name moves together.
    void MarkItem(const QString& code, const QString& name, int flag);
    // "确定": true when something is chosen (the choice confirmed); false ends as a cancel.
    bool BtOkClick();
    // "取消": the run cancelled and every line unmarked.
    void BtCancelClick();

    qint64 NewRunId = 0;
    QString LastUserMessage, LastSystemMessage;
    const ItemSelectionSetup& setup() const { return m_setup; }
    QString flagColumn() const;

private:
    db::Connection& m_db;
    ItemSelectionSetup m_setup;
};

} // namespace his::interfaces
