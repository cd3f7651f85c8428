#include "ClosingMonth.h"

#include "platform/core/Text.h"

namespace his::test {

std::vector<ClosingMonth::Insured> ClosingMonth::insured()
{
    return {{900001, "20261110", "10:00:00", 0, "职工医保", "12.30", "40.00", "1.00", "2.00", "3.00", "5.70"},
            {900002, "20261111", "23:59:59", 1, "居民医保", "7.00", "20.00", "0", "0", "0", "3.00"},
            // Outside November: never counted.
            {900003, "20261201", "00:00:00", 0, "职工医保", "100.00", "100.00", "0", "0", "0", "0"}};
}

void ClosingMonth::add(db::Connection& c)
{
    db::SaveScope save(c);
    c.exec(S("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES (5, '离休'), (4, '合同'), (3, '医保')"));
    c.exec(S("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00) VALUES ('11', 3, '职工医保'), ('12', 3, '居民医保')"));
    int order = 0;
    for (const char* name : {"全部", "职工医保", "居民医保"})
        c.exec(S("INSERT INTO BM_TYZD00 (NBBH00, ZDMC00, MC0000, YXBZ00, XSXH00) VALUES (:id, '医保分类', :mc, '1', :xh)"),
               {{S("id"), 990 + order}, {S("mc"), S(name)}, {S("xh"), order++}});
    // A bill of one line of item 1 (or 2), settled by `settlement`, at the settlement's moment.
    const auto bill = [&c](qint64 billNo, qint64 settlement, int accountClass, int feeClass, const char* date, const char* time,
                           qint64 item, const char* total, const char* reduced) {
        c.exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, BRID00, BRFB00, HJJE00, ZFJE00, CZYXM0, CZRQ00, CZSJ00) "
                 "VALUES (:id, :jz, :lb, 1, :fb, :je, :je, '外来', :rq, :sj)"),
               {{S("id"), billNo}, {S("jz"), settlement}, {S("lb"), accountClass}, {S("fb"), feeClass},
                {S("je"), *Money::parse(S(total))}, {S("rq"), S(date)}, {S("sj"), S(time)}});
        c.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMSL00, HJJE00, ZFJE00, JMJE00, KDKS00, ZXKS00, CZRQ00, CZSJ00) "
                 "VALUES (:id, :mx, :xm, :mc, 1, :je, :je, :jm, :ks, :ks, :rq, :sj)"),
               {{S("id"), billNo}, {S("mx"), billNo}, {S("xm"), item}, {S("mc"), S("项目%1").arg(item)},
                {S("je"), *Money::parse(S(total))}, {S("jm"), *Money::parse(S(reduced))}, {S("ks"), ReportMonth::DeptInternal},
                {S("rq"), S(date)}, {S("sj"), S(time)}});
    };
    const auto settle = [&c](qint64 no, const char* registration, int accountClass, const char* yblb, int feeClass, const char* date,
                             const char* time, const Insured* parts) {
        const auto m = [&](const char* v) { return *Money::parse(S(parts ? v : "0")); };
        c.exec(S("INSERT INTO SF_JZB000 (JZDH00, BRID00, JZRQ00, JZSJ00, YBDJH0, JFLBID, YBLB00, FBBH00, GRZHZF, TCJJZF, SBGRZH, "
                 "SBTCJJ, GWYBZ0, ZFJE00) VALUES (:id, 1, :rq, :sj, :yb, :lb, :yblb, :fb, :gr, :tc, :sbgr, :sbtc, :gwy, :zf)"),
               {{S("id"), no},
                {S("rq"), S(date)},
                {S("sj"), S(time)},
                {S("yb"), S(registration)},
                {S("lb"), accountClass},
                {S("yblb"), S(yblb)},
                {S("fb"), feeClass},
                {S("gr"), m(parts ? parts->personal : "0")},
                {S("tc"), m(parts ? parts->pooled : "0")},
                {S("sbgr"), m(parts ? parts->commercialAccount : "0")},
                {S("sbtc"), m(parts ? parts->commercialFund : "0")},
                {S("gwy"), m(parts ? parts->civilServant : "0")},
                {S("zf"), m(parts ? parts->own : "0")}});
    };
    for (const Insured& i : insured()) {
        settle(i.settlement, S("YB%1").arg(i.settlement).toUtf8().constData(), i.accountClass,
               QString::fromUtf8(i.insuranceClass) == S("职工医保") ? "11" : "12", 3, i.date, i.time, &i);
        bill(i.settlement, i.settlement, i.accountClass, 3, i.date, i.time, 1, "69.00", "0");
    }
    // An IC-card settlement without an insurer, and bills of fee classes 4 and 5 (one reduced).
    settle(900011, "0", 1, "", 1, "20261112", "09:00:00", nullptr);
    bill(900011, 900011, 1, 1, "20261112", "09:00:00", 2, "15.50", "0");
    settle(900012, "0", 0, "", 4, "20261113", "09:00:00", nullptr);
    bill(900012, 900012, 0, 4, "20261113", "09:00:00", 1, "30.00", "4.00");
    settle(900013, "0", 0, "", 5, "20261114", "00:00:00", nullptr);
    bill(900013, 900013, 0, 5, "20261114", "00:00:00", 2, "8.00", "0");
    save.commit();
}

} // namespace his::test
