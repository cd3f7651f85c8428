#pragma once

#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "reports/RegistrationMonth.h"

#include <set>
#include <tuple>
#include <vector>

namespace his::reports {

// The bills of RegistrationMonth's visits for the doctor workload: items of five invoice items
// (treatment 10, material 101, examination 05, a drug 01, a registration item 04), the same
// codes' accounting items, the patients with their insurance classes, reductions of both flags
// and every sixth registration's own bill (its lines only) with a consultation fee. The tests sum
// monthLines().
struct WorkloadMonth {
    using Reg = RegistrationMonth::Registration;

    // Items: treatment (invoice code 10), material (101), examination (05), a drug line (01), a
    // registration item (invoice item 4) and the consultation fee of a registration's own bill.
    static constexpr qint64 Treatment = 78001, Material = 78002, Examination = 78003, Drug = 9999999991LL, RegItem = 78004, Consultation = 78005,
                     RecordBook = 78006;

    struct Line {
        qint64 bill, patient, visit, item;
        int fen, reducedFen;
        QString flag;
        qint64 orderingDept, orderingDoctor, execDept, execDoctor;
        QString date, time;
    };

    static qint64 nextDoctor(qint64 d)
    {
        return 7811 + (d - 7811 + 1) % 3;
    }

    // The bills of the month's visits: a treatment on every visit, a material on every second, a drug
    // on every third, reductions flagged "1" or "2" on the treatment; every fourth visit has only a
    // registration item (an empty registration).
    static std::vector<Line> monthLines()
    {
        std::vector<Line> out;
        for (const Reg& r : RegistrationMonth::registrations()) {
            const qint64 bill = 7900000 + r.id;
            const qint64 exec = nextDoctor(r.doctor);
            const qint64 execDept = RegistrationMonth::DeptInternal + (exec - 7811);
            const auto line = [&](qint64 item, int fen, int reduced = 0, const char* flag = "") {
                out.push_back({bill, r.id, r.id, item, fen, reduced, S(flag), r.dept, r.doctor, execDept, exec, r.date, r.time});
            };
            if (r.id % 4 == 3) {
                line(RegItem, 500);
                continue;
            }
            const int reduced = r.id % 5 == 0 ? 200 : r.id % 5 == 1 ? 100 : 0;
            line(Treatment, 1000 + int(r.id % 7) * 100, reduced, r.id % 5 == 0 ? "1" : r.id % 5 == 1 ? "2" : "");
            if (r.id % 2 == 0)
                line(Material, 350);
            if (r.id % 3 == 0)
                line(Drug, 800);
            if (r.id % 10 == 7)
                line(Examination, 420);
        }
        return out;
    }

    // Seeds RegistrationMonth and the bills, in one save.
    static void seed(db::Connection& c)
    {
        RegistrationMonth::seed(c);
        db::SaveScope save(c);
        // Rows a database may hold already (the road's demo) are kept as they are.
        const auto ensure = [&c](const char* table, const char* key, const char* columns, std::vector<db::Value> values) {
            QStringList marks;
            db::Params binds;
            for (size_t i = 0; i < values.size(); ++i) {
                marks << S(":v%1").arg(i);
                binds.push_back({S("v%1").arg(i), values[i]});
            }
            c.exec(S("INSERT INTO %1 (%2) SELECT %3 WHERE NOT EXISTS (SELECT 1 FROM %1 WHERE %4 = :v0)")
                       .arg(S(table), S(columns), marks.join(S(", ")), S(key)),
                   binds);
        };
        c.exec(S("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00) VALUES ('W1', 781, '自费病人'), ('W2', 782, '公''费病人')"));
        // Invoice item 4 is one the empty-registration rule leaves out.
        ensure("BM_FPXM00", "FPXMID", "FPXMID, BH0000, XMMC00", {4, S("04"), S("挂号费")});
        c.exec(S("INSERT INTO BM_FPXM00 (FPXMID, BH0000, XMMC00) VALUES (7801, '01', '工作量药费'), (7805, '05', '工作量检查'), "
                 "(7810, '10', '工作量治疗'), (7811, '101', '工作量材料')"));
        c.exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, MZFPID) VALUES (78001, '治疗A', 7810), (78002, '材料B', 7811), (78003, '检查C', 7805), "
                 "(78004, '挂号E', 4), (78005, '诊察费', 4), (78006, '病历本', 7805)"));
        ensure("BM_YYSFXM", "SFXMID", "SFXMID, XMMC00, MZFPID", {Drug, S("西药D"), 7801});
        for (const auto& [code, name, order] : std::vector<std::tuple<const char*, const char*, int>>{
                 {"01", "治疗类", 1}, {"02", "检查类", 2}, {"03", "药品类", 3}, {"0101", "治疗", 1}, {"0102", "材料", 2}, {"0201", "检查", 3}, {"0301", "西药", 4}})
            ensure("BM_YYHSXM", "BH0000", "BH0000, HXXMMC, XMXLH0", {S(code), S(name), order});
        c.exec(S("INSERT INTO BM_YYHSXMMX (SFXMID, BH0000) VALUES (78001, '0101'), (78002, '0102'), (78003, '0201')"));
        ensure("BM_YYHSXMMX", "SFXMID", "SFXMID, BH0000", {Drug, S("0301")});
        for (const Reg& r : RegistrationMonth::registrations()) {
            c.exec(S("INSERT INTO BM_BRXXB0 (BRID00, FBBH00, YBLB00) VALUES (:id, :fb, :lb)"),
                      {{S("id"), r.id}, {S("fb"), r.feeClass}, {S("lb"), r.feeClass == 781 ? S("W1") : S("W2")}});
            // Every sixth registration's own bill: a consultation, and every twelfth a record book.
            if (r.id % 6 == 0) {
                c.exec(S("UPDATE SF_BRXXB0 SET DJH000 = :djh WHERE GHID00 = :id"), {{S("djh"), 7950000 + r.id}, {S("id"), r.id}});
                insertLine(c, {7950000 + r.id, r.id, r.id, Consultation, 300, 0, {}, r.dept, 0, r.dept, 0, r.date, r.time});
                if (r.id % 12 == 0)
                    insertLine(c, {7950000 + r.id, r.id, r.id, RecordBook, 100, 0, {}, r.dept, 0, r.dept, 0, r.date, r.time});
            }
        }
        std::set<qint64> bills;
        for (const Line& l : monthLines()) {
            if (bills.insert(l.bill).second) {
                const Reg* r = registration(l.visit);
                c.exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZID00, BRID00, BRFB00, CZRQ00, CZSJ00) "
                            "VALUES (:djh, 0, 0, :mz, :br, :fb, :rq, :sj)"),
                          {{S("djh"), l.bill}, {S("mz"), l.visit}, {S("br"), l.patient}, {S("fb"), r->feeClass}, {S("rq"), l.date}, {S("sj"), l.time}});
            }
            insertLine(c, l);
        }
        save.commit();
    }

    static void insertLine(db::Connection& c, const Line& l)
    {
        static qint64 id = 0;
        c.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMSL00, XMDJ00, HJJE00, JMJE00, JMBZ00, KDKS00, KDYS00, ZXKS00, "
                    "ZXYS00, CZRQ00, CZSJ00) VALUES (:djh, :id, :xm, (SELECT XMMC00 FROM BM_YYSFXM WHERE SFXMID = :xm), 1, :je, :je, :jm, :bz, "
                    ":kdks, :kdys, :zxks, :zxys, :rq, :sj)"),
                  {{S("djh"), l.bill}, {S("id"), ++id}, {S("xm"), l.item}, {S("je"), Money::fromFen(l.fen)}, {S("jm"), Money::fromFen(l.reducedFen)},
                   {S("bz"), l.flag.isEmpty() ? db::Value() : db::Value(l.flag)}, {S("kdks"), l.orderingDept},
                   {S("kdys"), l.orderingDoctor ? db::Value(l.orderingDoctor) : db::Value()}, {S("zxks"), l.execDept},
                   {S("zxys"), l.execDoctor ? db::Value(l.execDoctor) : db::Value()}, {S("rq"), l.date}, {S("sj"), l.time}});
    }

    static const Reg* registration(qint64 id)
    {
        static const std::vector<Reg> all = RegistrationMonth::registrations();
        for (const Reg& r : all)
            if (r.id == id)
                return &r;
        return nullptr;
    }

};

} // namespace his::reports
