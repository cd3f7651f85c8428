#pragma once

#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>
#include <optional>

// The operator's own working settings as the settings window shows and saves them, and the
// process-wide values they turn into.
namespace his::settings {

// The four ways a look-up edit searches, in the order of its field index.
const QStringList& LookupMethodNames();
// The three match directions, in the order of their index ("Y", "N", "X").
const QStringList& MatchModeTexts();
QString MatchModeText(const QString& storedMode);   // "Y" prefix, "N" contains, other fully fuzzy
QString MatchModeCode(const QString& shownText);    // the stored mode of a shown text
// The look-up edits' field index of a method name (-1 for none) and match index of a stored mode.
int LookupFieldIndex(const QString& methodName);
int MatchModeIndex(const QString& storedMode);

struct SysParams {
    QString imeName;             // HZSRF0, saved as typed
    QString lookupMethodName;    // FZSRF0
    QString matchModeText;       // IPTDRT as shown
    QString recordCount;         // RTNRUM as typed
    QString validDays;           // GHYXTS (system, shown only)
    bool showToolbar = false;    // XSTBAR
    // Preview/direct pairs: "N" preview first, "Y" print directly.
    QString invoiceDirect, regSlipDirect, depositSlipDirect, dailyListDirect, medicalRecordDirect, statementDirect;
    QString settlementMode;      // SF_SFDYJSD: "N" invoice, "Y" statement, "M" neither
    QString depositRefundSlip;   // SF_SFDYYJJTK: "Y" / "N"
    QString refundStatement;     // SF_SFDYJSD_TK: "N" invoice, "Y" statement
    // System values, shown disabled.
    bool insuranceInvoice = false, medicalRecordPage = false, autoReceiptNo = false;
    bool newInvoiceFormat = false;   // NEWFPGS
    bool invoicingSystem = false;    // SF_QYKPXT
};

// The values as the window shows them from the process-wide values now in effect.
SysParams ShownSysParams();

// A check that stopped the save: the box's text and caption, the control to focus.
struct SysParamsRefusal {
    QString text;
    QString caption;
    QString control;
    bool question = false;
};
// The window's checks in their order; nothing when the values may be saved.
std::optional<SysParamsRefusal> CheckSysParams(const SysParams& p, const QStringList& installedInputMethods);

struct SaveOutcome {
    bool saved = false;
    QString userMessage;     // the procedure's refusal
    QString systemMessage;
};
// Stores the operator's rows through SP_SF_PARAMS_SETUP0 in one save and, once it is committed,
// puts the values into effect. A refusal or an error changes nothing.
SaveOutcome SaveSysParams(db::Connection& db, qint64 operatorId, const SysParams& p);

// The process-wide values the saved settings give (the system values are left as they are); the
// windows' look-up indexes follow them in the window layer.
void ApplySysParams(const SysParams& p);

} // namespace his::settings
