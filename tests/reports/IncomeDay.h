#pragma once

#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"

namespace his::reports {

// Two departments of two branches, three invoice items and a day of three bills: a cash bill
// settled the same day (with a drug line), a deposit bill settled the next morning with a
// reduction, and a cash bill charged after the day's statistic hours.
inline void seedIncomeDay(db::Connection& db)
{
    db::SaveScope save(db);
    db.exec(S("INSERT INTO XT_YYXX00 (YYID00, YYJC00) VALUES ('1', '本院'), ('2', '分院')"));
    db.exec(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, FLAG00, YYID00) VALUES (701, '内科', '1', '1'), (702, '外科', '1', '2')"));
    db.exec(S("INSERT INTO BM_FPXM00 (FPXMID, XMMC00, BH0000) VALUES (1, '西药费', '01'), (2, '检查费', '02'), (5, '治疗费', '05')"));
    db.exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, MZFPID) VALUES (8001, 'CT', 2), (8002, '针灸', 5)"));
    db.exec(S("INSERT INTO SF_JZB000 (JZDH00, JZRQ00, JZSJ00) VALUES (91, '20261214', '10:05:00'), (92, '20261215', '09:00:00')"));
    db.exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, CZRQ00, CZSJ00) VALUES (81, 91, 0, '20261214', '10:00:00'), "
              "(82, 92, 1, '20261214', '16:00:00'), (83, 0, 0, '20261214', '18:00:00')"));
    struct Line {
        qint64 bill, item;
        int dept, total, self, account, reduction;
    } lines[] = {{81, 8001, 701, 100, 80, 20, 0}, {81, 8002, 702, 50, 50, 0, 0},
                 {81, 9999999991, 702, 7, 7, 0, 0},   // a drug line: the row total only
                 {82, 8002, 701, 30, 30, 0, 5},      {83, 8001, 701, 10, 10, 0, 0}};
    qint64 id = 0;
    // Each line carries its bill's charge time, as a saved line does.
    for (const Line& l : lines)
        db.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, ZXKS00, HJJE00, ZFJE00, JZJE00, JMJE00, CZRQ00, CZSJ00) "
                  "SELECT :djh, :id, :xm, :ks, :hj, :zf, :jz, :jm, CZRQ00, CZSJ00 FROM SF_BRFY00 WHERE DJH000 = :djh"),
                {{S("djh"), l.bill}, {S("id"), ++id}, {S("xm"), l.item}, {S("ks"), l.dept}, {S("hj"), Money::fromYuan(l.total)},
                 {S("zf"), Money::fromYuan(l.self)}, {S("jz"), Money::fromYuan(l.account)}, {S("jm"), Money::fromYuan(l.reduction)}});
    save.commit();
}

} // namespace his::reports
