/*
 * Keeps a centre's settlement and the hospital's own charge in step through one submission row per
 * bill. A row waits as a mark '9', becomes '0' once the settlement is recorded, and is joined to
 * the charge by the book's procedure inside the charge's save. The functions that settle, drop or
 * close a mark name state '9' in their condition, so they cannot touch a row that has moved on.
 * Which table, procedure and refusal text apply comes from the book passed in.
 */
#include "SchemeSubmission.h"

#include "interfaces/engine/EmployeeBridge.h"

#include "platform/db/DbError.h"

#include "charge/engine/ChargeSave.h"
#include "charge/engine/FeeBill.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"

namespace his::schemes {

const SchemeBook& residentBook()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const SchemeBook book{QStringLiteral("SF_PYJMYB"), QStringLiteral("SP_SF_PYJMYBSF_BCREG0"),
                                 QStringLiteral("番禺居民医保提交记录不存在或已撤消,不能收费!")};
    return book;
}

const SchemeBook& employeeBook()
{
    static const SchemeBook book{QStringLiteral("SF_PYYBDJ"), QStringLiteral("SP_SF_PYYBSF_BCREG0"),
                                 QStringLiteral("番禺医保提交记录不存在或已撤消,不能收费!")};
    return book;
}

const SchemeBook& railwayBook()
{
    static const SchemeBook book{QStringLiteral("SF_GTYBDJ"), QStringLiteral("SP_SF_GTYBSF00_BCREG0"),
                                 QStringLiteral("广铁医保结算记录不存在或已撤消,不能收费!")};
    return book;
}

std::optional<QString> standingSettlementIn(const interfaces::BridgeReply& state)
{
    // A failed reply must stay distinct from an empty answer: nothing means the centre's state is
    // unknown, an empty string means it answered and holds no standing settlement. If several rows
    // carry \"2\", the last one's number is returned.
    if (!state.ok())
        return std::nullopt;
    QString business;
    for (const interfaces::BridgeRow& row : state.rows)
        if (interfaces::bridgeFieldValue(row, QStringLiteral("JSBZ")).trimmed() == u"2")
            business = interfaces::bridgeFieldValue(row, QStringLiteral("JSYWH")).trimmed();
    return business;
}

bool schemePartsWithin(his::Money total, std::initializer_list<his::Money> parts)
{
    // Both ends are allowed: for a total of 100.00, parts of 0.00 and 100.00 pass, while -0.01 or
    // 100.01 fails. A negative total fails with any part.
    for (const his::Money part : parts)
        if (part < his::Money() || part > total)
            return false;
    return true;
}

bool schemeSameTotal(Money a, Money b)
{
    // The smaller is taken from the larger so the difference is never negative. 100.00 against
    // 100.04 is four fen and counts as the same; 100.05 is five and does not.
    const Money d = a > b ? a - b : b - a;
    return d < Money::fromFen(5);
}

// The second query runs only when the first finds no row. The bill number is bound as text for
// PYWLSH but as a number for DJH000.
bool schemeBillStored(db::Connection& db, const SchemeBook& book, qint64 billNo)
{
    // The table is one of the books above, never outside input.
    return db.queryValue(QStringLiteral("SELECT COUNT(*) FROM ") + book.table +
                                 QStringLiteral(" WHERE PYWLSH = :bill AND CXZT00 = '1'"),
                         {{QStringLiteral("bill"), QString::number(billNo)}})
                   .toInt() > 0 ||
           db.queryValue(QStringLiteral("SELECT COUNT(*) FROM SF_BRFY00 WHERE DJH000 = :bill"), {{QStringLiteral("bill"), billNo}})
                   .toInt() > 0;
}

bool joinSchemeSettlement(db::Connection& db, const SchemeBook& book, bool submitted, qint64 patientId, qint64 settlementNo,
                          const db::Params& values, QString& message, QString& detail)
{
    if (!submitted) {
        message = book.missingText;
        return false;
    }
    // Runs on the caller's connection and opens no save scope of its own, so the join belongs to
    // the charge's save. An empty AS_YHMSG0 is the sign of success; AS_SYSMSG is handed back as
    // detail and does not affect the result.
    db::StoredProc p(db, book.joinProcedure);
    p.set(QStringLiteral("AD_BRID00"), patientId);
    p.set(QStringLiteral("AD_JZDH00"), settlementNo);
    for (const auto& [name, value] : values)
        p.set(name, value);
    p.execProc();
    message = p.str(QStringLiteral("AS_YHMSG0")).trimmed();
    detail = p.str(QStringLiteral("AS_SYSMSG"));
    return message.isEmpty();
}

db::Params panyuJoinValues(qint64 billNo, const QString& visitRecordNo, const QString& settleBusinessNo, qint64 fundDocNo,
                           Money fundPaid, qint64 paymentDocNo, Money selfPaid)
{
    return {{QStringLiteral("AS_PYWLSH"), QString::number(billNo)},
            {QStringLiteral("AS_PJZJLH"), visitRecordNo},
            {QStringLiteral("AS_PJSYWH"), settleBusinessNo},
            {QStringLiteral("AD_SBDJH0"), fundDocNo},
            {QStringLiteral("AD_SBZFJE"), fundPaid},
            {QStringLiteral("AD_ZFDJH0"), paymentDocNo},
            {QStringLiteral("AD_ZFJE00"), selfPaid}};
}

charge::SchemeSaveStep panyuSaveStep(PanyuSubmission& submission)
{
    // The bill number is copied now, so ChargeBillNo must be set before this call. The callback
    // holds only a reference, so the submission must outlive the step.
    charge::SchemeSaveStep step;
    step.billNo = submission.ChargeBillNo;
    step.record = [&submission](db::Connection& db, qint64 settlementNo, qint64 fundDocNo, qint64 paymentDocNo,
                                QString& message, QString& detail) {
        return submission.joinSettlement(db, settlementNo, fundDocNo, paymentDocNo, message, detail);
    };
    return step;
}

QStringList schemeSubmittedItems(const charge::FeeBill& bill)
{
    using Columns = charge::FeeColumns;
    // Lines without an item are skipped, so adding an empty line does not alter the list. Price,
    // quantity and amount are taken as cell text, which makes later comparison one of strings.
    QStringList items;
    for (const charge::FeeLine& l : bill.lines())
        if (l.hasItem())
            items << QStringList{l.itemId.trimmed(), l.rowKind, l.docNo.trimmed(), Columns::cellText(l, Columns::Price),
                                 Columns::cellText(l, Columns::Quantity), Columns::cellText(l, Columns::Amount)}
                         .join(u'|');
    return items;
}

QString SubmittedItems::refusalFor(const charge::FeeBill& bill) const
{
    // With nothing held any bill passes. The lists are compared in order, so the same items in
    // another sequence are refused too.
    if (!m_items || *m_items == schemeSubmittedItems(bill))
        return {};
    return QStringLiteral("本次收费项目与提交医保的项目不一致，请撤消提交后重新提交!");
}

void recordSchemeSettlement(db::Connection& db, const SchemeBook& book, qint64 billNo, const db::Params& values,
                            std::optional<qint64> patientId)
{
    // Column names go into the statement text and their values are bound under the same names: a
    // value named X adds \", X = :X\". Names must therefore come from code, never from input.
    QString set = QStringLiteral("CXZT00 = '0'");
    db::Params params = values;
    for (const auto& [name, value] : values)
        set += QStringLiteral(", %1 = :%1").arg(name);
    QString where = QStringLiteral(" WHERE PYWLSH = :mark_bill AND CXZT00 = '9'");
    // The mark_ prefix keeps the condition's parameters apart from those named after columns, so a
    // BRID00 among the values would not clash.
    params.push_back({QStringLiteral("mark_bill"), QString::number(billNo)});
    if (patientId) {
        where += QStringLiteral(" AND BRID00 = :mark_patient");
        params.push_back({QStringLiteral("mark_patient"), *patientId});
    }
    db::SaveScope save(db);
    // Exactly one row must change. Zero means the mark is gone, and the throw comes before the
    // commit.
    if (save.exec(QStringLiteral("UPDATE ") + book.table + QStringLiteral(" SET ") + set + where, params) != 1)
        throw db::DbError::refusal(QStringLiteral("提交标记已不存在"));
    save.commit();
}

void dropSchemeMark(db::Connection& db, const SchemeBook& book, qint64 billNo)
{
    // The number of deleted rows is not checked, so a mark already gone is no error.
    db::SaveScope save(db);
    save.exec(QStringLiteral("DELETE FROM ") + book.table + QStringLiteral(" WHERE PYWLSH = :bill AND CXZT00 = '9'"),
              {{QStringLiteral("bill"), QString::number(billNo)}});
    save.commit();
}

bool centreCheckedUnansweredCall(Ask& ask, const QString& what)
{
    return ask.yes(QStringLiteral("提示"), what + QStringLiteral("\n\n已与医保中心核对处理完毕,不再提示?(选“否”下次登录时再次提示)"),
                   Answer::No);
}

bool askToCloseUnansweredMark(Ask& ask, db::Connection& db, const SchemeBook& book, const QString& billNo, const QString& what)
{
    if (!centreCheckedUnansweredCall(ask, what))
        return false;
    // Opened only after the cashier has answered, so no save is held while the question is on
    // screen.
    db::SaveScope save(db);
    save.exec(QStringLiteral("UPDATE ") + book.table + QStringLiteral(" SET CXZT00 = '-9' WHERE PYWLSH = :bill AND CXZT00 = '9'"),
              {{QStringLiteral("bill"), billNo}});
    save.commit();
    return true;
}

void forgetWithdrawnSettlement(db::Connection& db, const SchemeBook& book, const QString& where, const db::Params& params)
{
    try {
        db::SaveScope save(db);
        save.exec(QStringLiteral("DELETE FROM ") + book.table + QStringLiteral(" WHERE ") + where, params);
        save.commit();
        return;
    } catch (const db::DbError& failed) {
        // The first scope has already ended when this one opens, so the marking is a save of its
        // own. If it fails as well, the delete's error is thrown, since that was the first cause.
        try {
            db::SaveScope save(db);
            save.exec(QStringLiteral("UPDATE ") + book.table + QStringLiteral(" SET CXZT00 = '-0' WHERE ") + where, params);
            save.commit();
        } catch (const db::DbError&) {
            throw failed;
        }
    }
}

bool reverseTellingErrors(Ask& ask, const std::function<bool()>& reverse)
{
    // A plain false from the reversal is passed on without a box; only a raised error is told
    // here. Callers see false in both cases.
    QString error;
    try {
        return reverse();
    } catch (const db::DbError& e) {
        error = e.text();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    ask.tell(QStringLiteral("错误"), QStringLiteral("取消结算时出错") + error, Icon::Critical);
    return false;
}

} // namespace his::schemes
