#pragma once

#include "platform/core/Ask.h"
#include "platform/db/ResultSet.h"
#include "platform/db/Value.h"
#include "session/Operator.h"

#include <QString>
#include <optional>
#include <vector>

namespace his::db {
class Connection;
}

// The fee correction window's rules: the reversal prescriptions, reversal orders and flagged
// fee lines of unsettled bills of a visit (or of the visits a search found), and their approval
// through one procedure per selected item in one save.
namespace his::refunds {

enum class CorrectionPage { Prescriptions = 0, Orders = 1, FeeLines = 2 };

struct CorrectionApproval {
    QString reason, approver;
};

class CorrectionHooks {
public:
    virtual ~CorrectionHooks() = default;
    virtual bool checkAuditor() = 0;
    virtual bool cardMatchesPatient(const QString& cardNo) = 0;
    // The approval prompt of kind "更正"; nothing when it was not closed with OK.
    virtual std::optional<CorrectionApproval> approvalPrompt() = 0;
    virtual void showForm(const QString& caption, const QString& message, const QString& detail) = 0;
    virtual void showDbError(const QString& caption, const QString& message, const QString& error) = 0;
    // The evaluation record of the run (module "07").
    virtual void saveEvaluation(qint64 patientId) = 0;
};

// The end of a search: the first registration found, or the box shown.
struct CorrectionSearch {
    bool found = false;
    db::Row registration;   // VW_SF_BRGH00 row
    QString cardNo;
};

class FeeCorrection {
public:
    FeeCorrection(db::Connection& db, Ask& ask, session::Operator op);

    // The opener's values (registration mode) or the search's.
    qint64 PatientId = 0;
    qint64 LoadedPatientId = 0;
    QString InsuranceRegNo = QStringLiteral("0");
    QString registrationNo, patientName, sex;
    QString FoundPatientIdText, FoundPatientName, FoundPatientSex;

    // SF_MZFYGZTFCL "N".
    bool searchMode() const;
    // LoadUnsettledFees: false after the incomplete-insured box (the window closes).
    bool LoadUnsettledFees(qint64 patientId);
    const std::vector<db::Row>& list(CorrectionPage page) const;
    db::ResultSet detail(CorrectionPage page, int row) const;

    // SearchRegistrations by the typed fields (a refusal box when all are blank) or by a card.
    std::optional<CorrectionSearch> searchByFields(const QString& fromDate, const QString& toDate, const QString& regNo,
                                                   const QString& recordNo, const QString& name);
    std::optional<CorrectionSearch> searchByCard(const QString& fromDate, const QString& toDate, const QString& cardNo);

    // ApproveSelectedCorrections for the page's selected rows; the card is the one the window checks.
    void approve(CorrectionPage page, const std::vector<int>& rows, const QString& cardNo, CorrectionHooks& hooks);

private:
    bool loadLists();
    std::optional<CorrectionSearch> runSearch(const QString& fromDate, const QString& toDate, const QString& conditions,
                                              const db::Params& params);
    QString registrations(db::Params& params, const char* column) const;

    db::Connection& m_db;
    Ask& m_ask;
    session::Operator m_op;
    std::vector<db::Row> m_lists[3];
    // The registration sub-select of the last search, with its bound values.
    QString m_subquery;
    db::Params m_subParams;
};

} // namespace his::refunds
