#pragma once

#include "platform/db/ResultSet.h"

#include <QString>
#include <vector>

namespace his::db {
class Connection;
}

// What of a settled visit goes to the residents' health-record system: the patient's data, this
// settlement's data and, line by line, the settled items. The choices are recorded through
// SP_JK_MZZYSC in one save.
namespace his::settle {

struct UploadLine {
    qint64 settlementNo = 0;   // JZDH00
    qint64 itemNo = 0;         // XMBH00
    QString itemName;          // XMMC00
    QString amount, reduction; // XMJE00, JMJE00
    bool upload = true;        // JKJKBZ "1"
};

class HealthRecordUpload {
public:
    explicit HealthRecordUpload(db::Connection& db) : m_db(db) {}

    // LoadSettlementDetail: the visit, its diagnoses and the settlement's lines.
    void load(qint64 settlementNo, qint64 patientId);
    qint64 visitId() const { return m_visitId; }
    const db::ResultSet& diagnoses() const { return m_diagnoses; }
    std::vector<UploadLine>& lines() { return m_lines; }
    // The settlement box sets every line.
    void markAll(bool upload);

    // BtnOKClick after the cashier's yes: one call per line and the closing call, committed
    // together. Throws the database's error; nothing is left written then.
    void record(bool settlementData, bool patientData);
    // BtnExitClick after the cashier's yes: every line marked for upload, committed.
    void markAllForUpload();

private:
    db::Connection& m_db;
    qint64 m_settlementNo = 0, m_patientId = 0, m_visitId = 0;
    db::ResultSet m_diagnoses;
    std::vector<UploadLine> m_lines;
};

} // namespace his::settle
