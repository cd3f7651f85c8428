/*
 * Writes, changes, deletes and regroups medical-technology orders by filling stored procedure
 * parameters inside a SaveScope and committing last, so an exception on the way skips the commit.
 * Adding and changing share setOrderFields, then write the detail rows with plain SQL under the
 * slip's number, then price the slip in an attempt whose failure does not stop the commit. The
 * refusal checks only read, and the saving methods do not call them, so a caller has to ask before
 * it saves. The free functions at the end edit one charge line or prescription line, or pass a
 * question on to the table classes.
 */
#include "OrderDesk.h"

#include "FeeBill.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/ResultSet.h"
#include "platform/db/StoredProc.h"
#include "server/tables/Orders.h"
#include "server/tables/Patients.h"
#include "server/tables/Registrations.h"

#include <cmath>

namespace his::charge {

namespace {

// Turns the "not given" id into a database NULL: 57 is bound as 57, while 0 and negative ids are
// bound as NULL.
db::Value idOrNull(qint64 id) { return id > 0 ? db::Value(id) : db::Value(); }

// Each ticked detail as a row of the slip, named and described from the item catalogue.
void insertOrderDetails(db::SaveScope& save, db::Connection& db, qint64 slip, const std::vector<OrderDetailItem>& details)
{
    // Each row draws its own id from the sequence. The name, unit and reference value are copied
    // from the catalogue at insert time; an item the catalogue lacks yields NULL for the three of
    // them. An empty list writes nothing.
    for (const OrderDetailItem& d : details)
        save.exec(QStringLiteral("INSERT INTO YJ_YWMX00 (ID0000, YJDJH0, ZLXMID, SL0000, XMMC00, JGDW00, CKZ000) VALUES (:id, "
                                 ":newdjh, :zlxmid, :sl, (SELECT ZLXMJC FROM BM_ZLZD00 WHERE ZLXMID = :zlxmid), "
                                 "(SELECT JGDW00 FROM BM_ZLZD00 WHERE ZLXMID = :zlxmid), "
                                 "(SELECT CKZ000 FROM BM_ZLZD00 WHERE ZLXMID = :zlxmid))"),
                  {{QStringLiteral("id"), db.nextValue(QStringLiteral("SQ_YJ_YWMX00_ID0000"))},
                   {QStringLiteral("newdjh"), slip},
                   {QStringLiteral("zlxmid"), d.itemId},
                   {QStringLiteral("sl"), d.quantity}});
}

// The slip's estimate, undone alone when it fails; false then.
bool priceOrderSlip(db::Connection& db, qint64 slip)
{
    // Runs inside the caller's open save, so a successful estimate is committed together with the
    // order. What false means is left to the caller: addOrder reports it, while changeOrder and
    // deleteOrder go on without a word.
    return db.attempt([&] {
        db::StoredProc estimate(db, QStringLiteral("SP_YJ_YWJJ00"));
        estimate.set(QStringLiteral("PYJDJH0"), slip);
        estimate.set(QStringLiteral("PCXJJ00"), 1);
        estimate.execProc();
    });
}

// The fields both the new order and the change give the procedure.
void setOrderFields(db::StoredProc& sp, const OrderForm& f)
{
    // The slip number, patient and visit are not set here because adding and changing bind them
    // differently. Ids go out as they stand, so an executing department of 0 reaches the procedure
    // as 0, not NULL.
    sp.set(QStringLiteral("PYEXM00"), f.infantName);
    sp.set(QStringLiteral("PJZBZ00"), f.emergency ? QStringLiteral("Y") : QStringLiteral("N"));
    sp.set(QStringLiteral("PBWMC00"), f.bodyPart);
    sp.set(QStringLiteral("PBZ0000"), f.remark);
    sp.set(QStringLiteral("PZDID00"), f.diagnosisCode);
    sp.set(QStringLiteral("PZLXMID"), f.itemId);
    sp.set(QStringLiteral("PSL0000"), f.quantity);
    sp.set(QStringLiteral("PYJKSBH"), f.execDeptId);
}

std::optional<double> plainNumber(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

} // namespace

// The order matters: the procedure creates the slip and returns its number, the details are stored
// under that number, and the estimate prices what is then there.
OrderDesk::Added OrderDesk::addOrder(const OrderForm& f) const
{
    db::SaveScope save(m_db);
    db::StoredProc sp(m_db, QStringLiteral("SP_YJ_XMWH"));
    sp.set(QStringLiteral("POPNAME"), QStringLiteral("A"));
    sp.set(QStringLiteral("PYJDJH0"), idOrNull(f.slip));
    setOrderFields(sp, f);
    sp.set(QStringLiteral("PZYGHID"), f.visitId);
    sp.set(QStringLiteral("PLRXM00"), m_user.operatorName);
    sp.set(QStringLiteral("PBRID00"), f.patientId);
    // Without a patient record the name, sex and birth date identify the person, so they are sent
    // only in this branch. The kind is forced to "0" whatever the form holds.
    if (f.patientId == 0) {
        // A walk-in is an outpatient of no ward.
        sp.set(QStringLiteral("PDQBQ00"), db::Value());
        sp.set(QStringLiteral("PMZZYBZ"), QStringLiteral("0"));
        sp.set(QStringLiteral("PBRXM00"), f.patientName.trimmed());
        sp.set(QStringLiteral("PXB0000"), f.sex);
        sp.set(QStringLiteral("PCSRQ00"), f.birthDate);
    } else {
        sp.set(QStringLiteral("PMZZYBZ"), f.kind);
        // The ward counts only for an inpatient: kind "1" with ward 12 sends 12, kind "0" with
        // ward 12 sends 0.
        sp.set(QStringLiteral("PDQBQ00"), f.kind == u"1" ? f.wardId : qint64(0));
    }
    // 0 means nothing was chosen, here and for the department below. changeOrder has no such
    // fallback and sends 0 as it is.
    sp.set(QStringLiteral("PKDYS00"), f.doctorId != 0 ? f.doctorId : m_user.operatorId);
    sp.set(QStringLiteral("PKDKSBH"), f.requestingDeptId != 0 ? f.requestingDeptId : m_user.openerDeptId);
    sp.execProc();
    Added added;
    // An output parameter, so it can be read only after execProc.
    added.slip = sp.integer(QStringLiteral("PNEWDJH"));
    insertOrderDetails(save, m_db, added.slip, f.details);
    added.priced = priceOrderSlip(m_db, added.slip);
    // The error text is fetched straight after the failed attempt, before the commit uses the
    // connection again.
    if (!added.priced)
        added.pricingError = m_db.lastError();
    save.commit();
    return added;
}

// Uses the same procedure as addOrder with operation "E". The slip number is now the order being
// changed, not a group to join.
void OrderDesk::changeOrder(const OrderForm& f) const
{
    db::SaveScope save(m_db);
    db::StoredProc sp(m_db, QStringLiteral("SP_YJ_XMWH"));
    sp.set(QStringLiteral("POPNAME"), QStringLiteral("E"));
    setOrderFields(sp, f);
    sp.set(QStringLiteral("PBRXM00"), f.patientName.trimmed());
    sp.set(QStringLiteral("PCSRQ00"), f.birthDate);
    sp.set(QStringLiteral("PXB0000"), f.sex.trimmed());
    sp.set(QStringLiteral("PKDKSBH"), f.requestingDeptId);
    sp.set(QStringLiteral("PKDYS00"), f.doctorId);
    sp.set(QStringLiteral("PLRXM00"), m_user.operatorName);
    sp.set(QStringLiteral("PYJDJH0"), f.slip);
    // The patient and visit of an order never change.
    sp.set(QStringLiteral("PBRID00"), db::Value());
    sp.set(QStringLiteral("PZYGHID"), db::Value());
    sp.set(QStringLiteral("PMZZYBZ"), db::Value());
    sp.set(QStringLiteral("PDQBQ00"), f.kind == u"1" ? db::Value(f.wardId) : db::Value());
    sp.execProc();
    // The details are replaced as a whole rather than compared, so unchanged items get new ids
    // too, and a detail id read before the change no longer finds its row.
    save.exec(QStringLiteral("DELETE FROM YJ_YWMX00 WHERE YJDJH0 = :no"), {{QStringLiteral("no"), f.slip}});
    insertOrderDetails(save, m_db, f.slip, f.details);
    // The estimate may fail on its own; the change is kept without it.
    priceOrderSlip(m_db, f.slip);
    save.commit();
}

std::optional<QString> OrderDesk::deleteRefusal(qint64 slip) const
{
    // Only the mark "N" refuses; it is trimmed so that padding in the column does not hide it.
    // deleteOrder does not repeat this check.
    if (m_db.queryValue(QStringLiteral("SELECT YJLRBZ FROM YJ_YW0000 WHERE YJDJH0 = :no"), {{QStringLiteral("no"), slip}})
            .toString()
            .trimmed() == u"N")
        return QStringLiteral("该项目由其他科室申请,不能删除!");
    return std::nullopt;
}

void OrderDesk::deleteOrder(qint64 slip, qint64 detail, qint64 group) const
{
    db::SaveScope save(m_db);
    db::StoredProc sp(m_db, QStringLiteral("SP_YJ_XMWH"));
    sp.set(QStringLiteral("POPNAME"), QStringLiteral("D"));
    sp.set(QStringLiteral("PYJKSBH"), m_user.operatorDeptId);
    // Exactly one of the two keys is bound. Slip 500 with detail 0 sends 500 and NULL, deleting
    // the order; slip 500 with detail 9 sends NULL and 9, deleting that item alone.
    sp.set(QStringLiteral("PYJDJH0"), detail != 0 ? db::Value() : db::Value(slip));
    sp.set(QStringLiteral("PYWMXID"), detail != 0 ? db::Value(detail) : db::Value());
    sp.execProc();
    // The estimates may fail (the order may be gone): each is undone alone and the deletion kept.
    priceOrderSlip(m_db, slip);
    // The group's price is worked out after the deletion and inside the same save, so it sees the
    // orders that remain.
    if (group > 0)
        m_db.attempt([&] {
            db::StoredProc estimate(m_db, QStringLiteral("SP_YJ_YWJJTZ"));
            estimate.set(QStringLiteral("PYJFZH0"), group);
            estimate.execProc();
        });
    save.commit();
}

// Comparing each order with the first is enough, as equal to the head means equal to one another.
// An empty list or a single order is not refused.
std::optional<QString> OrderDesk::groupRefusal(const std::vector<db::Row>& orders)
{
    if (orders.empty())
        return std::nullopt;
    const db::Row& first = orders.front();
    for (size_t i = 1; i < orders.size(); ++i) {
        const db::Row& o = orders[i];
        if (o.str(u"BRXM00").trimmed() != first.str(u"BRXM00").trimmed())
            return QStringLiteral("不同的病人不能同组");
        // Quantities are doubles, so they are compared with a tolerance: 0.1 + 0.2 against 0.3
        // still counts as equal, 1 against 1.5 does not.
        if (std::abs(o.number(u"SL0000") - first.number(u"SL0000")) > 1e-9)
            return QStringLiteral("数量不相等的项目不能同组！");
    }
    return std::nullopt;
}

void OrderDesk::regroup(qint64 head, const std::vector<qint64>& slips) const
{
    db::SaveScope save(m_db);
    for (qint64 slip : slips) {
        db::StoredProc sp(m_db, QStringLiteral("SP_YJ_YWTZ"));
        // Head 40 sends flag 1 with 40 as the target; head 0 sends flag 2 with NULL. One scope
        // spans the whole loop, so a failure at the third slip also keeps the first two from being
        // committed.
        sp.set(QStringLiteral("POPFLAG"), head > 0 ? 1 : 2);
        sp.set(QStringLiteral("PTZFDJH"), idOrNull(head));
        sp.set(QStringLiteral("PDTZDJH"), slip);
        sp.execProc();
    }
    save.commit();
}

bool OrderDesk::registrationRefusesOrders(const QString& registrationNo) const
{
    // The limit belongs to the registration class, not to the registration itself, hence the join
    // through GHLB00.
    const qint64 limit = m_db.queryValue(QStringLiteral("SELECT a.GHQXBZ FROM BM_GHLBB0 a JOIN SF_BRXXB0 b ON a.LBBH00 = b.GHLB00 "
                                                        "WHERE b.GHH000 = :no"),
                                         {{QStringLiteral("no"), registrationNo}})
                               .toInt();
    return limit == 2 || limit == 3;
}

// Failures come back in the outcome instead of being thrown: text that is no number, a message
// from the procedure, or a DbError.
OrderLineOutcome editOrderLine(db::Connection& db, const OrderLineEdit& edit)
{
    const QString caption = QStringLiteral("操作失败");
    // Only the two ratios may be left blank and then count as 0; a blank slip, item, count or
    // price fails the parse and ends the edit.
    const auto orZero = [](const QString& t) { return t.trimmed().isEmpty() ? QStringLiteral("0") : t; };
    const std::optional<double> slip = plainNumber(edit.slip), item = plainNumber(edit.itemId), count = plainNumber(edit.count),
                                selfPay = plainNumber(orZero(edit.selfPayRatio)), other = plainNumber(orZero(edit.otherRatio));
    const std::optional<Money> price = Money::parse(edit.price.trimmed());
    // Checked before a save is opened, so bad input never reaches the database. It is flagged as a
    // database error all the same, which selects that form of message.
    if (!slip || !item || !count || !selfPay || !other || !price)
        return {false, true, caption, QStringLiteral("系统操作失败!"), QStringLiteral("非法数值")};
    try {
        db::SaveScope save(db);
        db::StoredProc sp(db, QStringLiteral("SP_SF_YJJJ00_EDIT00"));
        sp.set(QStringLiteral("AD_ID0000"), edit.lineId);
        sp.set(QStringLiteral("AD_YJDJH0"), qint64(*slip));
        sp.set(QStringLiteral("AD_SFXMID"), qint64(*item));
        sp.set(QStringLiteral("AD_SFJE00"), *price);
        sp.set(QStringLiteral("AD_SFSL00"), *count);
        sp.set(QStringLiteral("AS_YBBZ00"), QStringLiteral("Y"));
        sp.set(QStringLiteral("AD_ZFBL00"), *selfPay);
        sp.set(QStringLiteral("AD_GFBL00"), *other);
        sp.set(QStringLiteral("AS_CZBZ00"), edit.operation);
        sp.execProc();
        // The procedure reports a refusal as text rather than as an exception, so a non-empty
        // message has to roll back here. AS_YHMSG0 becomes the message, AS_SYSMSG the detail.
        const QString message = sp.str(QStringLiteral("AS_YHMSG0"));
        if (!message.isEmpty()) {
            save.rollback();
            return {false, false, caption, message, sp.str(QStringLiteral("AS_SYSMSG"))};
        }
        save.commit();
    } catch (const db::DbError& e) {
        return {false, true, caption, QStringLiteral("系统操作失败!"), e.text()};
    }
    return {true, false, {}, {}, {}};
}

bool changePrescriptionQuantity(db::Connection& db, qint64 lineId, const QString& text)
{
    const QString t = text.trimmed();
    // Fixed4 keeps four decimals, so the sign is tested on its whole units: "0" passes, "-0.5" has
    // -5000 units and is refused before a save is opened.
    const std::optional<Fixed4> quantity = Fixed4::parse(t.isEmpty() ? QStringLiteral("0") : t);
    if (!quantity || quantity->units() < 0)
        return false;
    db::SaveScope save(db);
    save.exec(QStringLiteral("UPDATE YF_MZCFMX SET YPZSL0 = :qty WHERE CFID00 = :id"),
              {{QStringLiteral("qty"), quantity->toDouble()}, {QStringLiteral("id"), lineId}});
    save.commit();
    return true;
}

QString OrderNotAReversal(QStringView alias)
{
    return tables::Orders::notAReversal(alias);
}

QString OrderNotReversed(QStringView alias, bool sameRegistration)
{
    return tables::Orders::notReversed(alias, sameRegistration);
}

QString OpenOrderCondition(QStringView alias)
{
    return tables::Orders::openOrder(alias);
}

bool RegistrationNumberValid(db::Connection& db, const QString& regNo)
{
    return tables::Registrations::validNumber(db, regNo);
}

bool PatientInHospital(db::Connection& db, qint64 patientId)
{
    const auto patient = tables::Patients::find(db, patientId);
    // A patient without a record counts as not in hospital; the result of the search is tested
    // before it is used.
    return patient && patient->inHospital();
}

} // namespace his::charge
