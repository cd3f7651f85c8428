#include "ClosingMonth.h"

#include "InsuredMonth.h"
#include "platform/core/Text.h"

#include <QByteArray>
#include <deque>

namespace his::test {

std::vector<ClosingMonth::Insured> ClosingMonth::insured()
{
    // The texts live as long as the program: Insured holds them as C strings.
    static const std::vector<Insured> all = [] {
        static std::deque<QByteArray> texts;
        const auto text = [](const QString& t) { return texts.emplace_back(t.toUtf8()).constData(); };
        std::vector<Insured> out;
        for (const InsuredMonth::Settlement& s : InsuredMonth::standard().settlements) {
            if (s.insuranceRegistration() == u"0")
                continue;
            const auto part = [&](size_t i) { return text(Money::fromFen(s.parts[i]).toString()); };
            out.push_back({s.number, s.date, s.time, s.accountClass, text(InsuredMonth::typeName(s.type)), part(1), part(2), part(3),
                           part(4), part(6), part(0)});
        }
        return out;
    }();
    return all;
}

void ClosingMonth::add(db::Connection& c)
{
    InsuredMonth::standard().addSettlements(c);
    db::SaveScope save(c);
    c.exec(S("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES (5, '离休'), (4, '合同')"));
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
    const auto settle = [&c](qint64 no, int accountClass, int feeClass, const char* date, const char* time) {
        c.exec(S("INSERT INTO SF_JZB000 (JZDH00, BRID00, JZRQ00, JZSJ00, YBDJH0, JFLBID, YBLB00, FBBH00, GRZHZF, TCJJZF, SBGRZH, "
                 "SBTCJJ, GWYBZ0, ZFJE00) VALUES (:id, 1, :rq, :sj, '0', :lb, '', :fb, 0, 0, 0, 0, 0, 0)"),
               {{S("id"), no}, {S("rq"), S(date)}, {S("sj"), S(time)}, {S("lb"), accountClass}, {S("fb"), feeClass}});
    };
    // An IC-card settlement without an insurer, and bills of fee classes 4 and 5 (one reduced).
    settle(900011, 1, 1, "20261112", "09:00:00");
    bill(900011, 900011, 1, 1, "20261112", "09:00:00", 2, "15.50", "0");
    settle(900012, 0, 4, "20261113", "09:00:00");
    bill(900012, 900012, 0, 4, "20261113", "09:00:00", 1, "30.00", "4.00");
    settle(900013, 0, 5, "20261114", "00:00:00");
    bill(900013, 900013, 0, 5, "20261114", "00:00:00", 2, "8.00", "0");
    save.commit();
}

} // namespace his::test
