/*
 * Supplies the slip tests with both sides of one registration: the database rows that queries read
 * and the in-memory values that a printed slip is filled from. The two functions do not call each
 * other; they meet in RegNo, patient 501 and the fee amounts. A separate reader turns a call log
 * into text lines for comparison.
 */
#pragma once

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "slips/engine/RegistrationSlipValues.h"

#include <QFile>
#include <QString>
#include <QStringList>

// One paid registration for the slip tests: its bill with a registration fee, a consultation and a
// record book, its receipt and settlement, and the slip record as the registration window fills it.
namespace his::test::slip_seed {


// Must stay equal to the GHH000 of registration 1 below, which is written there as a literal.
inline const QString RegNo = QStringLiteral("202612140001");

inline void seedRegistration(db::Connection& c)
{
    db::SaveScope s(c);
    c.exec(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00) VALUES (10, '内科'), (11, '外科')"));
    c.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, YBID00) VALUES (501, 'BL501', '张三', 'Y501'), "
             "(502, 'BL502', '李四', NULL)"));
    // Only registration 1 has a receipt, and the bill further down is for it alone. The others
    // vary one thing at a time: 3 shares its department and day with 1, 2 is the same day in
    // another department, and 4 is department 10 on the day before.
    c.exec(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHKS00, GHRQ00, THBZ00, ZSXX00, PJH000, YBGHH0) VALUES "
             "(1, '202612140001', 501, 10, '20261214', '1', '复诊', 9001, 'YB0001'), "
             "(2, '202612140002', 502, 11, '20261214', '1', NULL, NULL, NULL), "
             "(3, '202612140003', 502, 10, '20261214', '1', NULL, NULL, NULL), "
             "(4, '202612130001', 502, 10, '20261213', '1', NULL, NULL, NULL)"));
    c.exec(S("INSERT INTO BM_FPXM00 (FPXMID, XMMC00, BH0000) VALUES (1, '挂号费', 'A01'), (2, '诊查费', 'A02'), "
             "(3, '材料费', 'A03')"));
    c.exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, MZFPID) VALUES (11, '普通挂号', 1), (12, '诊查费', 2), "
             "(13, '病历本', 3)"));
    c.exec(S("INSERT INTO SF_BRFY00 (DJH000, MZID00, BRID00, HJJE00) VALUES (9101, 1, 501, 18)"));
    c.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, HJJE00, ZFBL00) VALUES "
             "(9101, 1, 11, '普通挂号', 5, 1), (9101, 2, 12, '诊查费', 10, 1), (9101, 3, 13, '病历本', 3, 1)"));
    c.exec(S("INSERT INTO SF_PJSYQK (PJH000, PJXH00, XJJE00) VALUES (9001, '0009001', 18)"));
    c.exec(S("INSERT INTO SF_JZB000 (JZDH00, PJH000, BRID00) VALUES (7001, 9001, 501)"));
    // The settlement lines repeat the amounts of the bill lines (5 + 10 + 3 = 18) but name the
    // first two differently, so the text shows which table a value came from.
    c.exec(S("INSERT INTO SF_JZMX00 (JZDH00, XMBH00, XMMC00, XMJE00, ZFBL00) VALUES (7001, 1, '挂号费', 5, 1), "
             "(7001, 2, '诊察费', 10, 1), (7001, 3, '病历本', 3, 1)"));
    s.commit();
}

// The calls a stand-in library recorded in its GBK log, one a line.
inline QStringList loggedCalls(const QString& path)
{
    // A log that can't be opened gives an empty list, just as an empty log does.
    QFile f(path);
    QStringList lines;
    // Splitting the raw bytes before decoding is sound because a line feed is never the second
    // byte of a GBK character. The empty piece after the last line feed is skipped.
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray& line : f.readAll().split('\n'))
            if (!line.isEmpty())
                lines << text::fromGbk(line);
    return lines;
}

// The record of the first registration, with three remark entries.
inline void fillSlip(slips::RegistrationSlipValues& v)
{
    v.gRegSlipSerialNo = S("0012345");
    v.gRegSlipRecordNo = S("BL501");
    v.gRegSlipRegNo = RegNo;
    v.gRegSlipPatientName = S("张三");
    v.gRegSlipSex = S("男");
    v.gRegSlipRegTypeName = S("普通门诊");
    v.gRegSlipDeptName = S("内科");
    v.gRegSlipDoctorName = S("李医生");
    v.gRegSlipDoctorBadgeNo = S("Y007");
    v.gRegSlipDate = S("2026-12-14");
    v.gRegSlipTime = S("08:30至09:00");
    v.gRegSlipQueueText = S("(上午00012)");
    v.gRegSlipOperator = S("1001");
    v.gRegSlipInsuranceNo = S("0");
    v.gRegSlipFeeText = S("18.00元");
    v.gRegSlipFeeText2 = S("5.00元");
    // The three entries add up to the 18.00 of the fee text; below, the first stands alone as 5.00
    // and the other two make the 13.00.
    v.gRegSlipRemark = S("挂号费:5.00元;诊疗费:10.00元;诊察费:3.00元");
    v.gRegSlipAge = S("36");
    v.gRegSlipFeeAmount = S("5.00");
    v.gRegSlipOtherAmount = S("13.00");
    v.gRegSlipAddress = S("岚舟市东街1号");
    v.gRegSlipPhone = S("13800000000");
}

} // namespace his::test::slip_seed
