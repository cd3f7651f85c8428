#include "HealthRecordUpload.h"

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"

namespace his::settle {

void HealthRecordUpload::load(qint64 settlementNo, qint64 patientId)
{
    m_settlementNo = settlementNo;
    m_patientId = patientId;
    m_lines.clear();
    m_diagnoses = {};
    const db::Params jz = {{QStringLiteral("jzdh"), settlementNo}};
    m_visitId = m_db.queryValue(QStringLiteral("SELECT MZID00 FROM SF_JZB000 WHERE JZDH00 = :jzdh LIMIT 1"), jz).toInt();
    m_diagnoses = m_db.query(QStringLiteral("SELECT * FROM VW_YS_BRZDXX_JKJK WHERE GHID00 = "
                                            "(SELECT MZID00 FROM SF_JZB000 WHERE JZDH00 = :jzdh LIMIT 1) ORDER BY ZDXXID"),
                             jz);
    for (const db::Row& r : m_db.query(QStringLiteral("SELECT * FROM VW_SF_JZMX00_JKJK WHERE JZDH00 = :jzdh AND BRID00 = :brid "
                                                      "ORDER BY XMBH00"),
                                       {{QStringLiteral("jzdh"), settlementNo}, {QStringLiteral("brid"), patientId}}))
        m_lines.push_back({r.integer(u"JZDH00"), r.integer(u"XMBH00"), r.str(u"XMMC00"), r.money(u"XMJE00").toString(2),
                           r.money(u"JMJE00").toString(2), r.str(u"JKJKBZ") != u"0"});
}

void HealthRecordUpload::markAll(bool upload)
{
    for (UploadLine& line : m_lines)
        line.upload = upload;
}

void HealthRecordUpload::record(bool settlementData, bool patientData)
{
    db::SaveScope save(m_db);
    auto call = [&](qint64 item, const QString& lineMark, const QString& settleMark, const QString& flag, const QString& patientMark) {
        db::StoredProc sp(m_db, QStringLiteral("SP_JK_MZZYSC"));
        sp.set(QStringLiteral("ad_MZZYID"), m_visitId);
        sp.set(QStringLiteral("ad_BRID00"), m_patientId);
        sp.set(QStringLiteral("ad_JZDH00"), m_settlementNo);
        sp.set(QStringLiteral("ad_XMBH00"), item);
        sp.set(QStringLiteral("as_MXSCBZ"), lineMark);
        sp.set(QStringLiteral("as_MZZYBZ"), QStringLiteral("0"));
        sp.set(QStringLiteral("as_JZSCBZ"), settleMark);
        sp.set(QStringLiteral("as_FLAG00"), flag);
        sp.set(QStringLiteral("as_BRSCBZ"), patientMark);
        sp.execProc();
    };
    for (const UploadLine& line : m_lines)
        call(line.itemNo, line.upload ? QStringLiteral("1") : QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("0"),
             QStringLiteral("1"));
    call(0, QStringLiteral("1"), settlementData ? QStringLiteral("1") : QStringLiteral("0"), QStringLiteral("1"),
         patientData ? QStringLiteral("1") : QStringLiteral("0"));
    save.commit();
}

void HealthRecordUpload::markAllForUpload()
{
    db::SaveScope save(m_db);
    for (const UploadLine& line : m_lines)
        m_db.exec(QStringLiteral("UPDATE SF_JZMX00 SET JKJKBZ = '1' WHERE JZDH00 = :jzdh AND XMBH00 = :xmbh"),
                  {{QStringLiteral("jzdh"), line.settlementNo}, {QStringLiteral("xmbh"), line.itemNo}});
    save.commit();
}

} // namespace his::settle
