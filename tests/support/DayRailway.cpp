#include "DayRailway.h"

#include "CentreLedgers.h"
#include "MonthData.h"
#include "PayingDesk.h"
#include "RailwayBridgeStandIn.h"
#include "ReportMonth.h"
#include "Stations.h"
#include "charge/engine/ChargeSave.h"
#include "charge/engine/FeeEntry.h"
#include "interfaces/engine/RailwayBridge.h"
#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "schemes/engine/RailwaySettlement.h"
#include "schemes/engine/RailwayVisit.h"
#include "schemes/engine/SchemeWindowPolicies.h"
#include "session/ChargeParameters.h"
#include "session/RailwayInsurance.h"

#include <map>

namespace his::test {

namespace {

// The class number and name are repeated as literals in the insurance class rows below ('85') and
// in DayRun's railwayRefund, so a change here has to be made there too.
constexpr qint64 RailwayFeeClass = 85;
const char* const RailwayFeeClassName = "广铁医保";

// The visit's person at the centre (indi_id), and the personal account balance its card shows:
// some too small for the account's share, so the centre caps it.
QString railwayPerson(qint64 visit) { return S("GT%1").arg(visit); }
// Visits 90003, 90006, 90009 and 90012 get 5.00. DayRun assigns desks by the same visit % 3, so
// the small balances all fall to desk 0.
QString railwayBalance(qint64 visit) { return visit % 3 == 0 ? S("5.00") : S("856.40"); }

} // namespace

void seedRailwayVisits(db::Connection& c)
{
    // Only the fee class is checked for being there already; the inserts after it have no such
    // guard, so a second call would insert the patients and visits again.
    if (c.queryValue(S("SELECT COUNT(*) FROM BM_BRFBB0 WHERE FBBH00 = :fb"), {{S("fb"), RailwayFeeClass}}).toInt() == 0)
        c.exec(S("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES (:fb, :mc)"),
               {{S("fb"), RailwayFeeClass}, {S("mc"), S(RailwayFeeClassName)}});
    // The refund window finds a patient through his insurance class.
    c.exec(S("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB) VALUES ('85', :fb, :mc, '85')"),
           {{S("fb"), RailwayFeeClass}, {S("mc"), S(RailwayFeeClassName)}});
    for (qint64 v = RailwayVisitFirst; v < RailwayVisitFirst + RailwayVisits; ++v) {
        const qint64 patient = railwayPatientOf(v);
        c.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, FBBH00, YBLB00) VALUES (:id, :blh, :xm, '男', :fb, '85')"),
               {{S("id"), patient}, {S("blh"), S("B%1").arg(patient)}, {S("xm"), patientName(patient)}, {S("fb"), RailwayFeeClass}});
        // Registered at 07:30 on the day playDay starts at 08:00, so every visit precedes its
        // first charge.
        c.exec(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHRQ00, GHSJ00, FBBH00, GHKS00) "
                 "VALUES (:id, :ghh, :brid, '20261214', '07:30:00', :fb, :ks)"),
               {{S("id"), v}, {S("ghh"), registrationNo(v)}, {S("brid"), patient}, {S("fb"), RailwayFeeClass},
                {S("ks"), ReportMonth::DeptInternal}});
    }
}

bool RailwayCentre::open(db::Connection& c, QString& why)
{
    session::resetRailwayInsurance();
    if (!installRailwayBridge()) {
        why = S("the railway stand-in could not be installed");
        return false;
    }
    // Refunds of the scheme's settlements go through the centre.
    setSystemParameter(c, "SF_SFQYGTYBJK", "Y");
    // The ask collects the texts it is shown, which become the reason when the login is refused.
    AgreeingAsk ask;
    if (!schemes::ConnectRailwayBridge(ask)) {
        why = S("the railway bridge refused the login: ") + ask.texts.join(u'|');
        return false;
    }
    return true;
}

// Resets the bridge and the session's railway values only; the refund parameter open() set stays
// at Y in the database.
void RailwayCentre::close()
{
    interfaces::resetRailwayBridge();
    session::resetRailwayInsurance();
}

// Returns with saved false and a reason in why when either stage fails. The split is filled in as
// soon as the centre has settled, so amounts in the result do not mean that the charge was saved.
RailwayCharged RailwayCentre::charge(db::Connection& c, const session::Operator& cashier, qint64 visit, int lines, int salt)
{
    RailwayCharged done;
    done.lines = lines;
    const qint64 patient = railwayPatientOf(visit);
    charge::FeeEntry entry(c);
    entry.setSchemePolicy(schemes::schemeWindowPolicy(schemes::SchemeWindow::gtyb), S(RailwayFeeClassName));
    charge::FeeVisit& v = entry.visit();
    v.PatientId = patient;
    v.RegistrationId = visit;
    v.RegistrationNo = registrationNo(visit);
    v.FeeClassNo = RailwayFeeClass;
    v.AccountClassId = 0;
    v.AccountClassName = S("现金结算");
    v.current.feeClassNo = QString::number(RailwayFeeClass);
    v.current.feeClassName = S(RailwayFeeClassName);
    v.saved = v.current;
    charge::FeeBill& bill = entry.bill();
    int row = 0;
    // Items run from 1 to 24 and quantities are 1 or 2, fixed by visit, salt and line so that a
    // replay builds the same bill. Visit 90001 with salt 7 starts at (990011 + 35) % 24 + 1 = item
    // 23, quantity 2, followed by item 2, quantity 1.
    for (int j = 0; j < lines; ++j)
        bill.placeLine(row, catalogueLine((visit * 11 + salt * 5 + j * 3) % 24 + 1, 1 + (salt + j) % 2,
                                          QString::number(ReportMonth::DeptInternal), ReportMonth::deptName(ReportMonth::DeptInternal)));
    // Has to come before the exchange, whose windowTotal is read from these totals.
    bill.recalcTotals();

    AgreeingAsk ask;
    schemes::RailwaySettlement railway(c, ask, cashier);
    // Drawn before the exchange because the rows sent to the centre and the save step below must
    // carry the same bill number.
    railway.ChargeBillNo = c.nextValue(S("SQ_SF_BRJFB0_DJH000"));
    schemes::RailwayExchangeInput in;
    in.patientId = patient;
    in.patientName = patientName(patient);
    in.cardNo = railwayPerson(visit);
    in.medicalType = S("11");
    in.kind = S("广铁普通");
    in.diagnosisCode = S("J06");
    in.balanceText = railwayBalance(visit);
    in.doctorBadgeNo = S("D100");
    in.doctorName = S("李医生");
    in.treatingDoctor = 3;
    in.windowTotal = bill.totals().amount;
    in.now = clock().now();
    in.rows = schemes::railwaySettlementRows(c, bill, railway.ChargeBillNo, in.now.date());
    const schemes::RailwayOutcome settled = railway.exchange(in, true);
    // The funds are read through settled() right below, so both the outcome and the settlement's
    // presence are tested first.
    if (settled != schemes::RailwayOutcome::Settled || !railway.settled()) {
        done.why = S("the centre did not settle: ") + ask.texts.join(u'|');
        return done;
    }
    const schemes::RailwayFunds& funds = railway.settled()->funds;
    done.serial = railway.settled()->serial;
    done.total = funds.total();
    done.account = funds.f003;
    done.cash = funds.f999;
    done.fund = funds.schemePaid();

    Cashier desk0 = Cashier::at(cashier.id);
    desk0.name = cashier.name;
    desk0.deptId = cashier.departmentId;
    charge::ChargeForm form = chargeForm(patient, v.RegistrationNo, desk0);
    form.operatorBadgeNo = cashier.badgeNo;
    form.visitDeptId = ReportMonth::DeptInternal;
    form.feeClassName = S(RailwayFeeClassName);
    PayingDesk desk;
    desk.cashier = desk0;
    charge::ChargeSave save(entry, form, desk.ask, desk, session::chargeParameters);
    // The step's callback keeps this pointer, so railway must outlive the save; it is declared
    // earlier and therefore destroyed later.
    schemes::RailwaySettlement* r = &railway;
    charge::SchemeSaveStep step;
    step.billNo = railway.ChargeBillNo;
    step.settlesEveryClass = true;
    // The save supplies its own connection and document numbers, so the centre's settlement is
    // recorded under the numbers of the charge being saved.
    step.recordWithAccount = [r](db::Connection& db, qint64 settlementNo, qint64 fundDocNo, qint64 accountDocNo, qint64 paymentDocNo,
                                 QString& message, QString& detail) {
        return r->joinSettlement(db, settlementNo, fundDocNo, accountDocNo, paymentDocNo, message, detail);
    };
    save.setSchemeStep(step);
    const charge::ChargeOutcome out = save.confirm();
    // The cashier is asked for the cash part only, in one payment (none when the centre paid all).
    const size_t payments = done.cash.isZero() ? 0u : 1u;
    // Stricter than the save's own verdict: a cash part of 12.50 requires exactly one payment, and
    // a cash part of 0.00 requires none.
    done.saved = out.saved && desk.payments.size() == payments;
    done.settlement = out.settlementNo;
    for (const charge::FailureForm& f : desk.forms)
        done.why += f.message + u' ';
    done.why += (desk.ask.texts + ask.texts).join(u'|');
    if (out.saved) {
        railway.charged();
        // DayRun's railwayCharge recognises this text and the one below by how they begin and
        // reports them as failures instead of refusals, so keep both openings when rewording.
        if (!done.saved)
            done.why = S("saved, but the cashier was asked %1 time(s) for money: ").arg(desk.payments.size()) + done.why;
    } else if (railway.standing() && !railway.withdraw()) {
        // Reached only when the withdrawal failed too, which leaves the centre holding a
        // settlement without a hospital charge.
        done.why = S("the charge failed and its settlement could not be withdrawn: ") + done.why;
    }
    return done;
}

void RailwayCentre::reconcile(db::Connection& c, const std::function<void(const QString&, bool, const QString&)>& check)
{
    struct Held {
        Money total, fund, account, cash;
        bool reversed = false;
    };
    std::map<QString, Held> centre;
    for (const QString& line : railwayBridgeLines(S("HG_interface.centre"))) {
        const QStringList f = line.split(u'|');
        if (f.value(0) == u"SETTLED") {
            // A missing or unreadable amount becomes zero and is then compared like any other.
            const auto yuan = [&](int i) { return Money::parse(f.value(i)).value_or(Money()); };
            // Replaces the whole entry and so clears reversed; a serial's SETTLED line must come
            // before its REVERSED line.
            centre[f.value(1)] = {yuan(3), yuan(4), yuan(5), yuan(6)};
        } else if (f.value(0) == u"REVERSED") {
            centre[f.value(1)].reversed = true;
        }
    }
    const testing::AssertionResult states = centreAgreesWithHospital(c, BridgeCentre::Railway, workstation::filePath(S("HG_interface.centre")));
    check(S("insurer-states"), bool(states), QString::fromStdString(states.message()));

    std::map<QString, int> seen;
    // The left join keeps a railway record whose settlement row is missing, and records with a
    // negative total are skipped. NEGATIONS asks for a negative total because the settlement of
    // what is left names the reversed one in CXJZDH as well.
    for (const db::Row& r : c.query(S("SELECT g.PWYXLH, g.CXZT00, g.JZDH00, g.PZJE00, g.PTCJJ0, g.PGRZH0, g.PXJZF0, "
                                      "z.HJJE00, z.ZFJE00, z.JZJE00, z.CXJZDH, "
                                      "(SELECT COALESCE(SUM(j.JFJE00), 0) FROM SF_BRJFB0 j WHERE j.JZDH00 = g.JZDH00) AS PAID, "
                                      "(SELECT COUNT(*) FROM SF_JZB000 n WHERE n.CXJZDH = g.JZDH00 AND n.HJJE00 < 0) AS NEGATIONS "
                                      "FROM SF_GTYBDJ g LEFT JOIN SF_JZB000 z ON z.JZDH00 = g.JZDH00 "
                                      "WHERE g.PZJE00 >= 0 ORDER BY g.PWYXLH"))) {
        const QString serial = r.str(u"PWYXLH").trimmed();
        const QString state = r.str(u"CXZT00").trimmed();
        const QString label = S("settlement %1 (%2, state %3)").arg(serial).arg(r.integer(u"JZDH00")).arg(state);
        // Counted before the lookup, so the closing loop can tell a serial recorded twice from one
        // never recorded.
        ++seen[serial];
        const auto it = centre.find(serial);
        if (it == centre.end()) {
            check(S("insurer-settlements"), false, label + S(": the hospital holds it, the centre never settled it"));
            continue;
        }
        const Held& h = it->second;
        const bool standing = state == u"1";
        // Passes for state 1 with a standing settlement and for state -1 with a reversed one. The
        // second half rejects other states, which would otherwise pass as reversed.
        check(S("insurer-settlements"), standing != h.reversed && (standing || state == u"-1"),
              label + S(": %1 at the centre").arg(h.reversed ? S("reversed") : S("standing")));
        // The insurer's part is the funds and the personal account together: of 100.00 split into
        // 60.00, 15.00 and 25.00 cash, JZJE00 must hold 75.00 and ZFJE00 25.00.
        const struct {
            const char* what;
            Money hospital, centre;
        } amounts[] = {
            {"the record's total", r.money(u"PZJE00"), h.total},
            {"the record's pooled funds", r.money(u"PTCJJ0"), h.fund},
            {"the record's personal account", r.money(u"PGRZH0"), h.account},
            {"the record's cash", r.money(u"PXJZF0"), h.cash},
            {"the settlement's total", r.money(u"HJJE00"), h.total},
            {"the settlement's self-paid part", r.money(u"ZFJE00"), h.cash},
            {"the settlement's insurer's part", r.money(u"JZJE00"), h.fund + h.account},
        };
        for (const auto& a : amounts)
            check(S("insurer-amounts"), a.hospital == a.centre,
                  label + S(": %1 %2 here, %3 at the centre").arg(S(a.what), a.hospital.toString(2), a.centre.toString(2)));
        // What the cashier took and, after a reversal, paid back: the cash part, once each way.
        const Money paid = r.money(u"PAID");
        // Holds after a reversal too, since the payout is booked on another settlement and leaves
        // these rows as they were.
        check(S("insurer-payments"), paid == h.cash,
              label + S(": the settlement's payment rows hold %1, the centre's cash part is %2").arg(paid.toString(2), h.cash.toString(2)));
        const int negations = int(r.integer(u"NEGATIONS"));
        check(S("insurer-refunds"), negations == (h.reversed ? 1 : 0),
              label + S(": negated %1 time(s) here, %2 at the centre").arg(negations).arg(h.reversed ? S("reversed") : S("standing")));
        // The amounts below are read from a single negation row. With none there is nothing to
        // compare, and a second one has already failed the check above.
        if (negations != 1)
            continue;
        // The refund's payout stands on the settlement of what is left (nothing), beside the negation.
        const db::Row n = c.query(S("SELECT n.HJJE00, n.ZFJE00, n.JZJE00, (SELECT COALESCE(SUM(j.JFJE00), 0) FROM SF_BRJFB0 j "
                                    "JOIN SF_JZB000 y ON y.JZDH00 = j.JZDH00 WHERE y.CXJZDH = n.CXJZDH) AS PAID "
                                    "FROM SF_JZB000 n WHERE n.CXJZDH = :jz AND n.HJJE00 < 0"),
                                  {{S("jz"), r.integer(u"JZDH00")}})
                              .first();
        // The same split with its signs turned: -100.00 in total, -25.00 self-paid, -75.00 for the
        // insurer and -25.00 paid back. PAID sums the payments of every settlement naming the
        // reversed one, so it finds the payout wherever among them it was booked.
        const struct {
            const char* what;
            Money hospital, centre;
        } back[] = {
            {"the negation's total", n.money(u"HJJE00"), -h.total},
            {"the negation's self-paid part", n.money(u"ZFJE00"), -h.cash},
            {"the negation's insurer's part", n.money(u"JZJE00"), -(h.fund + h.account)},
            {"the cash paid back", n.money(u"PAID"), -h.cash},
        };
        for (const auto& a : back)
            check(S("insurer-refund-amounts"), a.hospital == a.centre,
                  label + S(": %1 %2 here, %3 at the centre").arg(S(a.what), a.hospital.toString(2), a.centre.toString(2)));
    }
    // Every settlement the centre made is one the hospital charged (or reversed), once; one
    // withdrawn before its charge was saved left no record.
    for (const auto& [serial, h] : centre)
        check(S("insurer-settlements"), seen[serial] == 1 || (h.reversed && seen[serial] == 0),
              S("settlement %1 of the centre (%2): %3 record(s) here").arg(serial, h.reversed ? S("reversed") : S("standing")).arg(seen[serial]));
}

} // namespace his::test
