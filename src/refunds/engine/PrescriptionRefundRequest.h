#pragma once

#include "platform/core/Ask.h"
#include "platform/db/ResultSet.h"
#include "session/Operator.h"

#include <QString>
#include <vector>

namespace his::db {
class Connection;
}

// The prescription refund request window's rules: the patient by registration, prescription or
// invoice number or by card, his charged prescriptions that may still be refunded, their drug
// lines, and the request filed through the prescription reversal procedure.
namespace his::refunds {

enum class RequestLookup { Registration, Prescription, Invoice };

class PrescriptionRefundRequest {
public:
    PrescriptionRefundRequest(db::Connection& db, Ask& ask, session::Operator op);

    QString patientIdText = QStringLiteral("0");
    int cardFlag = 0;
    QString registrationNo, prescriptionNo;
    // The header of the latest visit.
    QString name, sex, age, feeClass, department;

    // Enter in one of the three edits: false when the patient was not loaded (after its box).
    bool lookUp(RequestLookup by, const QString& number);
    // After a card read: the card's patient.
    bool loadByCard(qint64 patientId);
    const std::vector<db::Row>& prescriptions() const { return m_prescriptions; }
    db::ResultSet drugLines(int row) const;
    // TBtnAdd: the request for the prescription of the row, after the card check the window made.
    bool file(int row, const QString& cardPatientId);
    void ClearPatient();
    // The shown text of a coded field of either list (prescription state, line state, insurance
    // class); other fields and unknown codes as they are.
    static QString pickText(QStringView field, const QString& code);
    // Lines of an insured class are drawn in green.
    static bool isInsuredLine(const db::Row& line);
    // The main window's status text for the current drug line, with the drug's other names.
    QString drugAliasStatus(const db::Row& line) const;

private:
    bool loadPatient(const QString& regNo, bool letCardHolderThrough);
    bool LoadPatientPrescriptions(qint64 patientId);
    void LoadPatientHeader(qint64 patientId);

    db::Connection& m_db;
    Ask& m_ask;
    session::Operator m_op;
    std::vector<db::Row> m_prescriptions;
};

} // namespace his::refunds
