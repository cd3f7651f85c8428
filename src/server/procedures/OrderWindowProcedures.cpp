/*
 * Serves the order window: it looks up a patient with the current visit, adds, edits and deletes
 * orders, and works out their price estimates. maintainOrder picks the operation; changes to an
 * existing order first pass through editableOrder, which locks the row and refuses one that may no
 * longer change. Editing an order, or deleting one of several detail rows, ends in estimateOrder,
 * which rebuilds the estimate through the order line procedure. Adding writes no estimate, so
 * SP_YJ_YWJJ00 has to be run for the new slip. Refusals are raised as database errors, and
 * committing is left to the caller.
 */
#include "Procedures.h"

#include "OrderRules.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/Orders.h"
#include "server/tables/Patients.h"
#include "server/tables/Registrations.h"

#include <QDate>
#include <algorithm>
#include <QDateTime>

namespace his::server {

namespace {

// The numeric parameters use 0 for "not given"; this stores such a department, ward or doctor as
// NULL and not as a reference to number 0.
db::Value orNull(qint64 value) { return value != 0 ? db::Value(value) : db::Value(); }

// Raises instead of filling message parameters. As it does not return, callers may read a row
// right after the check that it exists.
[[noreturn]] void refuseOrder(const QString& message, const QString& statement)
{
    throw db::DbError::refusal(message, statement);
}

// The short name of the ordered item; refused for an unknown item, a quantity not above 0 or no
// executing department.
db::Value orderedItemName(db::Connection& db, qint64 itemId, double quantity, qint64 execDept, const QString& proc)
{
    // A null result means there is no such item; an item whose short name is null is refused in
    // the same way.
    db::Value name =
        db.queryValue(QStringLiteral("SELECT ZLXMJC FROM BM_ZLZD00 WHERE ZLXMID = :id"), {{QStringLiteral("id"), itemId}});
    if (name.isNull())
        refuseOrder(QStringLiteral("诊疗项目%1不存在").arg(itemId), proc);
    // Written as a negated comparison so that a quantity that is not a number is refused too;
    // "quantity <= 0" would let it pass.
    if (!(quantity > 0))
        refuseOrder(QStringLiteral("数量不正确"), proc);
    if (execDept <= 0)
        refuseOrder(QStringLiteral("没有执行科室"), proc);
    return name;
}

// Whole years from a "YYYYMMDD" birth date to the server's today; empty when the date is not one.
QString ageText(const QString& birth, const QDate& today)
{
    const QDate d = QDate::fromString(birth.trimmed(), QStringLiteral("yyyyMMdd"));
    // A birth date in the future gives no age, just like an unreadable one.
    if (!d.isValid() || d > today)
        return {};
    // The year difference is one too high until this year's birthday: born 20000615, the age is 23
    // on 2024-06-14 and 24 the day after. Someone born on 29 February turns a year older on 1
    // March in a common year.
    int years = today.year() - d.year();
    if (today.month() < d.month() || (today.month() == d.month() && today.day() < d.day()))
        --years;
    return QString::number(years);
}

} // namespace

// The order row, locked; refuses an order that is gone, charged, reversed or executed, since
// changing it would no longer change what the patient is charged or what the department does.
db::Row editableOrder(db::Connection& db, qint64 slip, const QString& procedure)
{
    // The whole row is read because callers use different columns of it, among them the item,
    // quantity, patient and group number. The lock lasts as long as the caller's transaction, so
    // what is checked here still holds when the caller writes.
    const db::ResultSet rows = db.query(QStringLiteral("SELECT * FROM YJ_YW0000 WHERE YJDJH0 = :no") + db.dialect().forUpdate(),
                                        {{QStringLiteral("no"), slip}});
    if (rows.empty())
        refuseOrder(QStringLiteral("医技单%1不存在").arg(slip), procedure);
    const db::Row& o = rows.first();
    const tables::Orders::Row order = tables::Orders::read(o);
    if (order.isCharged())
        refuseOrder(QStringLiteral("医技单%1已收费,不能修改或删除").arg(slip), procedure);
    // Covers both sides of a reversal: the order may itself be the reversing one, or it may have
    // been reversed, which takes a lookup by its slip number.
    if (order.isReversal() || tables::Orders::isReversed(db, slip))
        refuseOrder(QStringLiteral("医技单%1已冲销,不能修改或删除").arg(slip), procedure);
    // An empty state, "0" and "1" still allow changes, and addOrder creates orders in state "1".
    // Other states count as executed.
    const QString& state = order.state;
    if (!state.isEmpty() && state != u"0" && state != u"1")
        refuseOrder(QStringLiteral("医技单%1已执行,不能修改或删除").arg(slip), procedure);
    return o;
}

namespace {

// The next slip number from the counter row, locked for the save; never below the numbers in use.
qint64 nextSlipNo(db::Connection& db)
{
    const QString kind = QStringLiteral("YJDJH0");
    // The counter row is locked before the highest number in use is read, so a second save waits
    // here and then sees the raised counter.
    const db::ResultSet rows =
        db.query(QStringLiteral("SELECT DQDJH0 FROM YJ_DJHJS0 WHERE DJLX00 = :kind") + db.dialect().forUpdate(), {{QStringLiteral("kind"), kind}});
    const qint64 used = db.queryValue(QStringLiteral("SELECT COALESCE(MAX(YJDJH0), 0) FROM YJ_YW0000")).toInt();
    // The larger of the two is continued: counter 120 with 125 in use gives 126, counter 130 with
    // 125 in use gives 131. With no counter row and no orders the first slip is 1.
    const qint64 next = std::max(rows.empty() ? 0 : rows.first().integer(u"DQDJH0"), used) + 1;
    // The number handed out is stored back, which also lifts a counter that had fallen behind the
    // orders. The first use creates the row.
    if (rows.empty())
        db.exec(QStringLiteral("INSERT INTO YJ_DJHJS0 (DJLX00, DQDJH0) VALUES (:kind, :no)"), {{QStringLiteral("kind"), kind}, {QStringLiteral("no"), next}});
    else
        db.exec(QStringLiteral("UPDATE YJ_DJHJS0 SET DQDJH0 = :no WHERE DJLX00 = :kind"), {{QStringLiteral("kind"), kind}, {QStringLiteral("no"), next}});
    return next;
}

} // namespace

// The price estimate of one order: each charge item of its detail items (the order's own item
// when it has none), counted per unit ordered, priced for the patient's fee and insurance
// classes, written line by line through SP_SF_YJJJ00_EDIT00 so the amounts follow its rules.
void estimateOrder(db::Connection& db, qint64 slip, bool recompute)
{
    // This check comes first, so an order that may not change is refused before its existing
    // estimate is deleted.
    const QString proc = QStringLiteral("SP_YJ_YWJJ00");
    const db::Row order = editableOrder(db, slip, proc);
    const db::Params bySlip{{QStringLiteral("no"), slip}};
    // Without recompute, one existing line is enough to leave the estimate as it is.
    if (!recompute && db.queryValue(QStringLiteral("SELECT COUNT(*) FROM YJ_YWJJ00 WHERE YJDJH0 = :no"), bySlip).toInt() > 0)
        return;
    // The loop below only adds lines, so old ones left in place would be counted twice.
    db.exec(QStringLiteral("DELETE FROM YJ_YWJJ00 WHERE YJDJH0 = :no"), bySlip);

    // The registration's fee class goes before the patient's, and 1 is used when neither has one.
    // The left joins keep the order's row even when it has no patient or registration record.
    const db::ResultSet classes = db.query(
        QStringLiteral("SELECT COALESCE(r.FBBH00, p.FBBH00, 1) AS FBBH00, COALESCE(p.YBLB00, '0') AS YBLB00, "
                       "COALESCE(p.YBBRLB, '0') AS YBBRLB FROM YJ_YW0000 o LEFT JOIN BM_BRXXB0 p ON p.BRID00 = o.BRID00 "
                       "LEFT JOIN SF_BRXXB0 r ON r.GHID00 = o.ZYGHID WHERE o.YJDJH0 = :no"),
        bySlip);
    // Reading the first row needs no check, since editableOrder has just found and locked the
    // order this query starts from.
    const qint64 feeClass = classes.first().integer(u"FBBH00");
    const QString category = classes.first().str(u"YBLB00").trimmed();
    const QString patientClass = classes.first().str(u"YBBRLB").trimmed();
    // MIN returns one row even when nothing matches. The null then reads as empty text, which the
    // price query below replaces with "0".
    const QString centre = db.queryValue(QStringLiteral("SELECT MIN(YBZXLB) FROM IC_YBBRLB WHERE YBLB00 = :cat AND FBBH00 = :fee"),
                                         {{QStringLiteral("cat"), category}, {QStringLiteral("fee"), feeClass}})
                               .toString()
                               .trimmed();

    db::ResultSet items = db.query(QStringLiteral("SELECT ZLXMID, COALESCE(SL0000, 1) AS SL0000 FROM YJ_YWMX00 WHERE YJDJH0 = :no ORDER BY ID0000"), bySlip);
    // Without detail rows the order's own item stands in with quantity 1. The ordered quantity
    // must not be used here, because it is multiplied in separately below.
    if (items.empty())
        items = db.query(QStringLiteral("SELECT ZLXMID, 1 AS SL0000 FROM YJ_YW0000 WHERE YJDJH0 = :no"), bySlip);
    const double ordered = order.isNull(u"SL0000") ? 1.0 : order.number(u"SL0000");
    for (const db::Row& item : items) {
        // The class conditions belong to the join and not to the WHERE clause: a charge item
        // without a price for this patient's classes is still returned, with a null CLASSPRICE,
        // and falls back to its general price.
        const db::ResultSet charges = db.query(
            QStringLiteral("SELECT s.SFXMID, s.SFCS00, i.SFJE00 AS PRICE, v.SFJE00 AS CLASSPRICE, v.ZFBL00 FROM BM_ZLXMSF s "
                           "JOIN BM_YYSFXM i ON i.SFXMID = s.SFXMID LEFT JOIN VW_SF_YYSFXM v ON v.SFXMID = s.SFXMID "
                           "AND v.FBBH00 = :fee AND v.YBZXLB = :centre AND v.YBBRLB = :pc WHERE s.ZLXMID = :item ORDER BY s.SFXMID"),
            {{QStringLiteral("fee"), feeClass}, {QStringLiteral("centre"), centre.isEmpty() ? QStringLiteral("0") : centre},
             {QStringLiteral("pc"), patientClass.isEmpty() ? QStringLiteral("0") : patientClass},
             {QStringLiteral("item"), item.integer(u"ZLXMID")}});
        for (const db::Row& c : charges) {
            // Decides price and ratio together: a class price brings its own self-pay ratio, while
            // the general price is paid in full by the patient.
            const bool classed = !c.isNull(u"CLASSPRICE");
            // A fresh call for each charge item, so no value set for one line carries over to the
            // next. It runs on the same connection and therefore sees the caller's uncommitted
            // changes to the order.
            db::StoredProc line(db, QStringLiteral("SP_SF_YJJJ00_EDIT00"));
            line.set(QStringLiteral("AS_CZBZ00"), QStringLiteral("1"));
            line.set(QStringLiteral("AD_YJDJH0"), slip);
            line.set(QStringLiteral("AD_SFXMID"), c.integer(u"SFXMID"));
            line.set(QStringLiteral("AD_SFJE00"), c.money(classed ? u"CLASSPRICE" : u"PRICE"));
            // Three factors are multiplied: a charge counted 2 times per item, a detail quantity
            // of 1 and 3 units ordered give 6. A missing charge count or ordered quantity counts
            // as 1.
            line.set(QStringLiteral("AD_SFSL00"), (c.isNull(u"SFCS00") ? 1.0 : c.number(u"SFCS00")) * item.number(u"SL0000") * ordered);
            line.set(QStringLiteral("AD_ZFBL00"), classed ? c.number(u"ZFBL00") : 1.0);
            line.set(QStringLiteral("AD_GFBL00"), 0.0);
            line.set(QStringLiteral("AS_YBBZ00"), QStringLiteral("N"));
            line.execProc();
            // The line procedure reports a refusal as a message and does not raise it. Raising it
            // here stops the save; otherwise the order would keep an estimate that lacks this
            // line.
            if (!line.str(QStringLiteral("AS_YHMSG0")).trimmed().isEmpty())
                refuseOrder(line.str(QStringLiteral("AS_YHMSG0")).trimmed(), proc);
        }
    }
}

namespace {

// SP_YJ_GETBRXX: the patient and the visit, by patient id (the latest valid registration) or by
// registration number with flag "0". No admissions are kept, so an inpatient number is unknown.
void getPatient(db::ProcCall& call)
{
    db::Connection& db = call.db();
    const QString proc = QStringLiteral("SP_YJ_GETBRXX");
    const qint64 patientIn = call.integer(QStringLiteral("PBRID00"));
    const QString flag = call.str(QStringLiteral("PMZZYBZ")).trimmed();
    const QString number = call.str(QStringLiteral("PZYHGHH")).trimmed();

    db::ResultSet visit;
    // A registration number takes precedence over the patient id, which is used only when the
    // number is blank.
    if (!number.isEmpty()) {
        if (flag == u"1")
            refuseOrder(QStringLiteral("住院号%1不存在").arg(number), proc);
        // When a number occurs more than once, the registration with the highest id is taken.
        visit = db.query(QStringLiteral("SELECT * FROM SF_BRXXB0 WHERE GHH000 = :no ORDER BY GHID00 DESC LIMIT 1"),
                         {{QStringLiteral("no"), number}});
        if (visit.empty())
            refuseOrder(QStringLiteral("挂号号%1不存在").arg(number), proc);
    } else if (patientIn > 0) {
        // Finding no registration is not refused on this path: visit stays empty, and the patient
        // is returned without visit data.
        visit = db.query(QStringLiteral("SELECT * FROM SF_BRXXB0 WHERE BRID00 = :id AND ") + tables::Registrations::notCancelled() +
                             QStringLiteral(" ORDER BY GHRQ00 DESC, GHSJ00 DESC, GHID00 DESC LIMIT 1"),
                         {{QStringLiteral("id"), patientIn}});
    } else {
        refuseOrder(QStringLiteral("没有指定病人"), proc);
    }
    // The patient comes from the registration when there is one, so a number on its own is enough
    // to identify the patient.
    const qint64 patientId = visit.empty() ? patientIn : visit.first().integer(u"BRID00");
    const db::ResultSet patients =
        db.query(QStringLiteral("SELECT * FROM BM_BRXXB0 WHERE BRID00 = :id"), {{QStringLiteral("id"), patientId}});
    if (patients.empty())
        refuseOrder(QStringLiteral("病人%1不存在").arg(patientId), proc);
    const db::Row& p = patients.first();
    // The same order of preference as in estimateOrder: the visit's fee class, then the patient's,
    // then 1. The class shown and the class priced therefore agree.
    const qint64 feeClass = !visit.empty() && !visit.first().isNull(u"FBBH00") ? visit.first().integer(u"FBBH00")
                            : p.isNull(u"FBBH00")                               ? 1
                                                                                : p.integer(u"FBBH00");
    QString category = p.str(u"YBLB00").trimmed();
    // Blank classes become "0", the value estimateOrder also uses for missing ones.
    if (category.isEmpty())
        category = QStringLiteral("0");
    QString patientClass = p.str(u"YBBRLB").trimmed();
    if (patientClass.isEmpty())
        patientClass = QStringLiteral("0");
    const db::Params classParams{{QStringLiteral("cat"), category}, {QStringLiteral("fee"), feeClass}};

    // The first three parameters go both ways, so the values passed in are replaced by what was
    // found: a call with just a registration number gets the patient id back. Without a visit the
    // number is empty and the visit id is 0.
    call.out(QStringLiteral("PBRID00"), patientId);
    call.out(QStringLiteral("PMZZYBZ"), QStringLiteral("0"));
    call.out(QStringLiteral("PZYHGHH"), visit.empty() ? QString() : visit.first().str(u"GHH000").trimmed());
    call.out(QStringLiteral("PZYGHID"), visit.empty() ? qint64(0) : visit.first().integer(u"GHID00"));
    call.out(QStringLiteral("PXM0000"), p.str(u"BRXM00"));
    call.out(QStringLiteral("PXB0000"), p.str(u"BRXB00"));
    call.out(QStringLiteral("PCH0000"), QString());
    call.out(QStringLiteral("PYBLB00"), category);
    call.out(QStringLiteral("PFBBH00"), QString::number(feeClass));
    call.out(QStringLiteral("PFBMC00"),
             db.queryValue(QStringLiteral("SELECT FBMC00 FROM BM_BRFBB0 WHERE FBBH00 = :fee"), {{QStringLiteral("fee"), feeClass}}));
    call.out(QStringLiteral("PYBBRLB"), patientClass);
    // Several rows may share this category and fee class; MIN settles on one name.
    call.out(QStringLiteral("PYBMC00"),
             db.queryValue(QStringLiteral("SELECT MIN(YBMC00) FROM IC_YBBRLB WHERE YBLB00 = :cat AND FBBH00 = :fee"), classParams));
    call.out(QStringLiteral("PKSMC00"),
             visit.empty() ? db::Value()
                           : db.queryValue(QStringLiteral("SELECT BMMC00 FROM BM_BMBM00 WHERE BMBH00 = :dept"),
                                           {{QStringLiteral("dept"), visit.first().integer(u"GHKS00")}}));
    call.out(QStringLiteral("PCSRQ00"), p.str(u"BRCSRQ"));
    // The sum covers the accounts with JFLBID 1 and is zero for a patient who has none.
    call.out(QStringLiteral("PMZYE00"),
             db.queryValue(QStringLiteral("SELECT COALESCE(SUM(ZYE000), 0) FROM SF_BRZHXX WHERE BRID00 = :id AND JFLBID = 1"),
                           {{QStringLiteral("id"), patientId}})
                 .toMoney());
    call.out(QStringLiteral("PZYYE00"), Money());
    // The age is reckoned from the server's date, so it does not depend on the workstation's
    // clock.
    call.out(QStringLiteral("PBRNL00"), ageText(p.str(u"BRCSRQ"), db.serverNow().date()));
}

// "A": checks the visit, patient and item, joins the chosen order's group if one is given, then
// takes a slip number and inserts the order. PNEWDJH returns the new slip. No detail rows are
// written, so a later estimate prices the order's own item.
void addOrder(db::ProcCall& call)
{
    db::Connection& db = call.db();
    const QString proc = QStringLiteral("SP_YJ_XMWH");
    const qint64 patientId = call.integer(QStringLiteral("PBRID00"));
    const qint64 visitId = call.integer(QStringLiteral("PZYGHID"));
    const qint64 itemId = call.integer(QStringLiteral("PZLXMID"));
    const qint64 execDept = call.integer(QStringLiteral("PYJKSBH"));
    const double quantity = call.in(QStringLiteral("PSL0000")).toDouble();
    // When adding, PYJDJH0 names the order to be grouped with; for "E" and "D" it is the order to
    // be changed.
    const qint64 groupWith = call.integer(QStringLiteral("PYJDJH0"));

    // "0" stands for an order without a visit. It is stored with the order and compared when a
    // later one wants to join its group.
    QString regNo = QStringLiteral("0");
    if (visitId > 0) {
        const db::ResultSet visit = db.query(QStringLiteral("SELECT GHH000, BRID00 FROM SF_BRXXB0 WHERE GHID00 = :id"),
                                             {{QStringLiteral("id"), visitId}});
        // The visit must belong to the given patient, or the order would carry one person's id and
        // another's registration number.
        if (visit.empty() || visit.first().integer(u"BRID00") != patientId)
            refuseOrder(QStringLiteral("挂号信息%1不存在").arg(visitId), proc);
        regNo = visit.first().str(u"GHH000").trimmed();
    }
    if (patientId > 0 && !tables::Patients::exists(db, patientId))
        refuseOrder(QStringLiteral("病人%1不存在").arg(patientId), proc);
    // An order without a patient id is allowed as long as it has a patient name.
    if (patientId <= 0 && call.str(QStringLiteral("PBRXM00")).trimmed().isEmpty())
        refuseOrder(QStringLiteral("未指定病人，不能保存"), proc);
    const db::Value itemName = orderedItemName(db, itemId, quantity, execDept, proc);

    // Same specimen: the new order joins the chosen order's group, which takes its own number
    // as the group number when it had none.
    db::Value group;
    if (groupWith > 0) {
        // The chosen order is changed as well, so it is locked and must itself still be open.
        const db::Row other = editableOrder(db, groupWith, proc);
        if (other.integer(u"BRID00") != patientId || other.str(u"ZYHGHH").trimmed() != regNo)
            refuseOrder(QStringLiteral("不是同一病人的医技单,不能同组"), proc);
        // If order 120 has no group, both orders get group 120; if it is already in group 115, the
        // new one joins 115.
        const qint64 groupNo = other.isNull(u"YJFZH0") ? groupWith : other.integer(u"YJFZH0");
        // The estimate lines are renumbered with their order, since the two must carry the same
        // group number to be billed together.
        for (const char* table : {"YJ_YW0000", "YJ_YWJJ00"})
            db.exec(QStringLiteral("UPDATE %1 SET YJFZH0 = :grp WHERE YJDJH0 = :no").arg(QLatin1String(table)),
                    {{QStringLiteral("grp"), groupNo}, {QStringLiteral("no"), groupWith}});
        group = groupNo;
    }

    // The number is taken after the checks, so a refused order does not touch the counter and the
    // lock on it is held for less time.
    const qint64 slip = nextSlipNo(db);
    const qint64 doctor = call.integer(QStringLiteral("PKDYS00"));
    // Read once for both columns, so that the date and the time cannot fall on different sides of
    // midnight.
    const QDateTime now = db.serverNow();
    // Receipt number 0 and state '1' mark the order as not yet charged or executed, which is what
    // editableOrder expects later. The doctor's name is looked up from the id, so a missing doctor
    // leaves both null. A flag other than "1" is stored as "0", and an urgency other than "Y" as
    // "N".
    db.exec(QStringLiteral("INSERT INTO YJ_YW0000 (YJDJH0, YJFZH0, BRID00, ZYGHID, ZYHGHH, MZZYBZ, ZLXMID, ZLXMJC, SFDJH0, XMZT00, "
                           "KDKSBH, YJKSBH, KDYS00, KDYSXM, KDRQ00, KDSJ00, YJLRBZ, KDBQ00, BRXM00, XB0000, CSRQ00, YEXM00, SL0000, "
                           "LRXM00, JZBZ00, BWMC00, BZ0000, ZDID00) VALUES (:no, :grp, :brid, :visit, :reg, :flag, :item, :itemName, 0, "
                           "'1', :kdks, :yjks, :doctor, (SELECT ZWXM00 FROM BM_YGBM00 WHERE YGBH00 = :doctor), :date, :time, 'Y', :ward, "
                           ":name, :sex, :birth, :infant, :qty, :clerk, :urgent, :site, :remark, :diag)"),
            {{QStringLiteral("no"), slip},
             {QStringLiteral("grp"), group},
             {QStringLiteral("brid"), patientId},
             {QStringLiteral("visit"), visitId},
             {QStringLiteral("reg"), regNo},
             {QStringLiteral("flag"), call.str(QStringLiteral("PMZZYBZ")).trimmed() == u"1" ? QStringLiteral("1") : QStringLiteral("0")},
             {QStringLiteral("item"), itemId},
             {QStringLiteral("itemName"), itemName},
             {QStringLiteral("kdks"), orNull(call.integer(QStringLiteral("PKDKSBH")))},
             {QStringLiteral("yjks"), execDept},
             {QStringLiteral("doctor"), orNull(doctor)},
             {QStringLiteral("date"), now.toString(QStringLiteral("yyyyMMdd"))},
             {QStringLiteral("time"), now.toString(QStringLiteral("HH:mm:ss"))},
             {QStringLiteral("ward"), orNull(call.integer(QStringLiteral("PDQBQ00")))},
             {QStringLiteral("name"), call.str(QStringLiteral("PBRXM00")).trimmed()},
             {QStringLiteral("sex"), call.str(QStringLiteral("PXB0000")).trimmed()},
             {QStringLiteral("birth"), call.str(QStringLiteral("PCSRQ00")).trimmed()},
             {QStringLiteral("infant"), call.str(QStringLiteral("PYEXM00")).trimmed()},
             {QStringLiteral("qty"), quantity},
             {QStringLiteral("clerk"), call.str(QStringLiteral("PLRXM00"))},
             {QStringLiteral("urgent"), call.str(QStringLiteral("PJZBZ00")).trimmed() == u"Y" ? QStringLiteral("Y") : QStringLiteral("N")},
             {QStringLiteral("site"), call.str(QStringLiteral("PBWMC00"))},
             {QStringLiteral("remark"), call.str(QStringLiteral("PBZ0000"))},
             {QStringLiteral("diag"), call.str(QStringLiteral("PZDID00")).trimmed()}});
    call.out(QStringLiteral("PNEWDJH"), slip);
}

// "E": the order's fields as the edit window gives them; a new item drops the old item's detail
// rows. The estimate is recomputed so the slip never imports at its old amounts.
void editOrder(db::ProcCall& call)
{
    db::Connection& db = call.db();
    const QString proc = QStringLiteral("SP_YJ_XMWH");
    const qint64 slip = call.integer(QStringLiteral("PYJDJH0"));
    // Locked before anything is compared or written; the returned row also supplies the old item
    // for the check below.
    const db::Row order = editableOrder(db, slip, proc);
    const qint64 itemId = call.integer(QStringLiteral("PZLXMID"));
    const double quantity = call.in(QStringLiteral("PSL0000")).toDouble();
    const qint64 execDept = call.integer(QStringLiteral("PYJKSBH"));
    const db::Value itemName = orderedItemName(db, itemId, quantity, execDept, proc);
    // estimateOrder prefers detail rows to the order's own item, so rows left from the old item
    // would go on being priced in place of the new one. With the item unchanged they stay.
    if (itemId != order.integer(u"ZLXMID"))
        db.exec(QStringLiteral("DELETE FROM YJ_YWMX00 WHERE YJDJH0 = :no"), {{QStringLiteral("no"), slip}});
    const qint64 doctor = call.integer(QStringLiteral("PKDYS00"));
    // Patient id, visit, group number and order date are not among the columns written, so an edit
    // cannot move the order to another patient.
    db.exec(QStringLiteral("UPDATE YJ_YW0000 SET ZLXMID = :item, ZLXMJC = :itemName, SL0000 = :qty, YJKSBH = :yjks, "
                           "KDKSBH = :kdks, KDYS00 = :doctor, KDYSXM = (SELECT ZWXM00 FROM BM_YGBM00 WHERE YGBH00 = :doctor), "
                           "BRXM00 = :name, XB0000 = :sex, CSRQ00 = :birth, YEXM00 = :infant, JZBZ00 = :urgent, BWMC00 = :site, "
                           "BZ0000 = :remark, ZDID00 = :diag, LRXM00 = :clerk, KDBQ00 = :ward WHERE YJDJH0 = :no"),
            {{QStringLiteral("item"), itemId},
             {QStringLiteral("itemName"), itemName},
             {QStringLiteral("qty"), quantity},
             {QStringLiteral("yjks"), execDept},
             {QStringLiteral("kdks"), orNull(call.integer(QStringLiteral("PKDKSBH")))},
             {QStringLiteral("doctor"), orNull(doctor)},
             {QStringLiteral("name"), call.str(QStringLiteral("PBRXM00")).trimmed()},
             {QStringLiteral("sex"), call.str(QStringLiteral("PXB0000")).trimmed()},
             {QStringLiteral("birth"), call.str(QStringLiteral("PCSRQ00")).trimmed()},
             {QStringLiteral("infant"), call.str(QStringLiteral("PYEXM00")).trimmed()},
             {QStringLiteral("urgent"), call.str(QStringLiteral("PJZBZ00")).trimmed() == u"Y" ? QStringLiteral("Y") : QStringLiteral("N")},
             {QStringLiteral("site"), call.str(QStringLiteral("PBWMC00"))},
             {QStringLiteral("remark"), call.str(QStringLiteral("PBZ0000"))},
             {QStringLiteral("diag"), call.str(QStringLiteral("PZDID00")).trimmed()},
             {QStringLiteral("clerk"), call.str(QStringLiteral("PLRXM00"))},
             {QStringLiteral("ward"), orNull(call.integer(QStringLiteral("PDQBQ00")))},
             {QStringLiteral("no"), slip}});
    // Has to follow the update, because it reads the item and quantity back from the table. True
    // replaces the lines that are already there.
    estimateOrder(db, slip, true);
    call.out(QStringLiteral("PNEWDJH"), slip);
}

// "D": one detail row (PYWMXID), the whole order when it was the last one; or the whole order
// (PYJDJH0) with its details and estimate.
void deleteOrder(db::ProcCall& call)
{
    db::Connection& db = call.db();
    const QString proc = QStringLiteral("SP_YJ_XMWH");
    // A detail id takes precedence: the slip number passed along with it is ignored in favour of
    // the order that owns the row.
    const qint64 detail = call.integer(QStringLiteral("PYWMXID"));
    qint64 slip = call.integer(QStringLiteral("PYJDJH0"));
    if (detail > 0) {
        const db::Value owner =
            db.queryValue(QStringLiteral("SELECT YJDJH0 FROM YJ_YWMX00 WHERE ID0000 = :id"), {{QStringLiteral("id"), detail}});
        if (owner.isNull())
            refuseOrder(QStringLiteral("医技明细%1不存在").arg(detail), proc);
        slip = owner.toInt();
        // Checked before the row is deleted, so a charged, reversed or executed order keeps its
        // details.
        editableOrder(db, slip, proc);
        db.exec(QStringLiteral("DELETE FROM YJ_YWMX00 WHERE ID0000 = :id"), {{QStringLiteral("id"), detail}});
        // With two detail rows, deleting the first leaves the order with a new estimate and
        // returns here. Deleting the second leaves none, and control falls through to remove the
        // whole order.
        if (db.queryValue(QStringLiteral("SELECT COUNT(*) FROM YJ_YWMX00 WHERE YJDJH0 = :no"), {{QStringLiteral("no"), slip}}).toInt() > 0) {
            estimateOrder(db, slip, true);
            return;
        }
    } else {
        editableOrder(db, slip, proc);
    }
    // The dependent rows go first and the order last. The rest of a group is not adjusted here;
    // SP_YJ_YWJJTZ does that for a given group number.
    for (const char* table : {"YJ_YWJJ00", "YJ_YWMX00", "YJ_YW0000"})
        db.exec(QStringLiteral("DELETE FROM %1 WHERE YJDJH0 = :no").arg(QLatin1String(table)), {{QStringLiteral("no"), slip}});
}

// SP_YJ_XMWH: adds ("A"), edits ("E") or deletes ("D") an order; refusals raise. Never commits.
void maintainOrder(db::ProcCall& call)
{
    // Trimmed and upper-cased, so "a" works as well as "A".
    const QString op = call.str(QStringLiteral("POPNAME")).trimmed().toUpper();
    if (op == u"A")
        return addOrder(call);
    if (op == u"E")
        return editOrder(call);
    if (op == u"D")
        return deleteOrder(call);
    refuseOrder(QStringLiteral("操作类型错误:") + op, QStringLiteral("SP_YJ_XMWH"));
}

// SP_YJ_YWJJ00: (re)computes the estimate of a slip; PCXJJ00 1 recomputes an existing one.
void estimateSlip(db::ProcCall& call)
{
    // A PCXJJ00 other than 1 fills in an estimate that is missing and leaves an existing one
    // alone.
    estimateOrder(call.db(), call.integer(QStringLiteral("PYJDJH0")), call.integer(QStringLiteral("PCXJJ00")) == 1);
}

} // namespace

// Registers the patient lookup as reading and the other two procedures as writing. The names must
// match the strings the handlers read and write.
void registerOrderWindowProcedures(Registry& r)
{
    using db::ParamDir;
    r.procedure({QStringLiteral("SP_YJ_GETBRXX"),
                 {{QStringLiteral("PBRID00"), ParamDir::InOut, 0},
                  {QStringLiteral("PMZZYBZ"), ParamDir::InOut, {}},
                  {QStringLiteral("PZYHGHH"), ParamDir::InOut, {}},
                  {QStringLiteral("PZYGHID"), ParamDir::Out, {}},
                  {QStringLiteral("PXM0000"), ParamDir::Out, {}},
                  {QStringLiteral("PXB0000"), ParamDir::Out, {}},
                  {QStringLiteral("PCH0000"), ParamDir::Out, {}},
                  {QStringLiteral("PYBLB00"), ParamDir::Out, {}},
                  {QStringLiteral("PFBBH00"), ParamDir::Out, {}},
                  {QStringLiteral("PFBMC00"), ParamDir::Out, {}},
                  {QStringLiteral("PYBBRLB"), ParamDir::Out, {}},
                  {QStringLiteral("PYBMC00"), ParamDir::Out, {}},
                  {QStringLiteral("PKSMC00"), ParamDir::Out, {}},
                  {QStringLiteral("PCSRQ00"), ParamDir::Out, {}},
                  {QStringLiteral("PMZYE00"), ParamDir::Out, {}},
                  {QStringLiteral("PZYYE00"), ParamDir::Out, {}},
                  {QStringLiteral("PBRNL00"), ParamDir::Out, {}}},
                 getPatient,
                 db::ProcAccess::Reads});
    // One parameter list serves adding, editing and deleting, and each operation reads just its
    // own part. Numbers are given 0 here, which the handlers treat as "not given" through orNull
    // and their tests for values above 0.
    std::vector<db::ProcParam> params;
    for (const char* name : {"PYJDJH0", "PYJKSBH", "PBRID00", "PZYGHID", "PZLXMID", "PKDYS00", "PKDKSBH", "PYWMXID", "PDQBQ00"})
        params.push_back({QString::fromLatin1(name), ParamDir::In, 0});
    for (const char* name : {"PYEXM00", "PBRXM00", "PXB0000", "PCSRQ00", "PLRXM00", "PJZBZ00", "PBWMC00", "PZDID00", "PMZZYBZ",
                             "PBZ0000", "POPNAME"})
        params.push_back({QString::fromLatin1(name), ParamDir::In, {}});
    // Kept apart from the other numbers because its value is 1: a quantity of 0 would be refused
    // by orderedItemName.
    params.push_back({QStringLiteral("PSL0000"), ParamDir::In, 1});
    params.push_back({QStringLiteral("PNEWDJH"), ParamDir::Out, {}});
    r.procedure({QStringLiteral("SP_YJ_XMWH"), params, maintainOrder, db::ProcAccess::Writes});
    r.procedure({QStringLiteral("SP_YJ_YWJJ00"),
                 {{QStringLiteral("PYJDJH0"), ParamDir::In, 0}, {QStringLiteral("PCXJJ00"), ParamDir::In, 1}},
                 estimateSlip,
                 db::ProcAccess::Writes});
}

} // namespace his::server
