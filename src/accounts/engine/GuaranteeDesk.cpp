/*
 * Lists, cancels and registers grants of two kinds, guarantees and arrears, which share the same
 * view and procedures and differ by the code from grantTexts. A registration draws on
 * FindGrantPatient and GrantApprovers for its entry, and RegisterGrant then checks that entry step
 * by step before it writes. Cancelling starts from a row of ListGrants, whose hidden columns
 * supply the procedure's keys. Both writing paths commit only when the procedure returns a blank
 * AS_YHMSG0.
 */
#include "GuaranteeDesk.h"

#include "platform/core/Text.h"
#include "platform/core/TypedAmount.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"

namespace his::accounts {

// Both sets of texts are built once and live until the program ends, so callers may keep the
// reference. The code member is more than a label: it is bound as SSLB00 in the list, as BZ0000
// for the approvers and as AS_SSLB00 in both writing procedures.
const GrantKindTexts& grantTexts(GrantKind kind)
{
    static const GrantKindTexts guarantee{S("担保"),
                                          S("1"),
                                          S("添加新的病人担保信息"),
                                          S("担保审核人信息"),
                                          S("担保金额"),
                                          S("系统没有找到门诊病人设置的担保信息！"),
                                          S("您所选择的设置担保的记录已失效！"),
                                          S("确定取消该病人的担保的金额设置吗?")};
    static const GrantKindTexts arrears{S("欠费"),
                                        S("2"),
                                        S("添加新的病人欠费信息"),
                                        S("欠费审核人信息"),
                                        S("欠费金额"),
                                        S("系统没有找到病人的欠费设置信息！"),
                                        S("您所选择的设置欠费的记录已失效！"),
                                        S("确定取消该病人的欠费的金额设置吗?")};
    return kind == GrantKind::Guarantee ? guarantee : arrears;
}

db::ResultSet ListGrants(db::Connection& db, GrantKind kind, const GrantFilter& filter)
{
    {
        // The inner block ends this save before the list is queried, so the rows below are read
        // after the procedure's changes are committed.
        db::SaveScope save(db);
        db::StoredProc(db, S("SP_SF_BRDB00_CIR000")).execProc();
        save.commit();
    }
    // The first twelve columns are the shown ones counted by GrantListShown, and the last five
    // serve the cancel; a new column must respect that split. WHERE 1 = 1 lets each later
    // condition start with AND.
    QString sql = S("SELECT BRBLH0, XM0000, XB0000, JFLBMC, DBJE00, DBRQ00, DBSJ00, YGXM00, DBJSRQ, DBJSSJ, JSRXM0, DBYY00, "
                    "BRDBID, BRID00, SSLB00, JFLBID, SFYX00 FROM VW_SF_BRDB00 WHERE 1 = 1");
    db::Params p;
    if (filter.inUse) {
        // Only the end day is compared, not DBJSSJ: a valid grant that ends today passes this
        // condition whatever its end time.
        sql += S(" AND SFYX00 = 'Y' AND DBJSRQ >= :lvDBJSRQ");
        p.push_back({S("lvDBJSRQ"), db.serverNow().toString(S("yyyyMMdd"))});
    }
    sql += S(" AND SSLB00 = :kind");
    p.push_back({S("kind"), grantTexts(kind).code});
    if (!filter.cardNo.isEmpty()) {
        sql += S(" AND BRID00 IN (SELECT BRID00 FROM IC_YHXX00 WHERE ICKH00 = :card AND ZT0000 = '1')");
        p.push_back({S("card"), filter.cardNo});
    }
    // Record numbers compare without their trailing blanks.
    if (!filter.recordNo.trimmed().isEmpty()) {
        sql += S(" AND TRIM(BRBLH0) = :lvBRBLH0");
        p.push_back({S("lvBRBLH0"), filter.recordNo.trimmed()});
    }
    sql += S(" ORDER BY DBRQ00, DBSJ00, BRDBID");
    return db.query(sql, p);
}

GrantCancel CancelGrant(db::Connection& db, Ask& ask, GrantKind kind, const db::Row& row, qint64 operatorId,
                        const QString& operatorName)
{
    GrantCancel out;
    const GrantKindTexts& t = grantTexts(kind);
    // This tests the row as it was listed, without reading it again, and comes before the question
    // so that the operator is not asked about a row that cannot be cancelled.
    if (row.str(u"SFYX00").trimmed() != u"Y") {
        ask.tell(S("系统提示"), t.invalidRow);
        return out;
    }
    if (!ask.yes(S("取消确认"), t.cancelQuestion))
        return out;
    db::SaveScope save(db);
    db::StoredProc p(db, S("SP_SF_BRDB00_CANCEL"));
    p.set(S("AD_BRDBID"), row.integer(u"BRDBID"));
    p.set(S("AD_JFLBID"), row.integer(u"JFLBID"));
    p.set(S("AD_BRID00"), row.integer(u"BRID00"));
    p.set(S("AD_DBJE00"), row.money(u"DBJE00"));
    p.set(S("AS_SSLB00"), t.code);
    p.set(S("AD_CZY000"), operatorId);
    p.set(S("AS_CZYXM0"), operatorName);
    p.execProc();
    // A refusal returns before the commit with cancelled still false; the untrimmed texts go to
    // the error form.
    if (!p.str(S("AS_YHMSG0")).trimmed().isEmpty()) {
        out.formCaption = S("操作失败");
        out.formMessage = p.str(S("AS_YHMSG0"));
        out.formDetail = p.str(S("AS_SYSMSG"));
        return out;
    }
    save.commit();
    out.cancelled = true;
    return out;
}

std::optional<GrantPatient> FindGrantPatient(db::Connection& db, const QString& cardNo)
{
    QString sql = S("SELECT B.FBMC00, A.* FROM BM_BRXXB0 A, BM_BRFBB0 B WHERE A.FBBH00 = B.FBBH00");
    db::Params p;
    if (!cardNo.isEmpty()) {
        sql += S(" AND A.BRID00 IN (SELECT BRID00 FROM IC_YHXX00 WHERE ICKH00 = :card AND ZT0000 = '1')");
        p.push_back({S("card"), cardNo});
    }
    // The order makes the choice repeatable: with several matches, or with no card at all, the
    // lowest BRID00 is taken.
    const db::ResultSet rows = db.query(sql + S(" ORDER BY A.BRID00 LIMIT 1"), p);
    if (rows.empty())
        return std::nullopt;
    const db::Row& r = rows.first();
    // The values are matched to GrantPatient's fields by position. Six strings follow the id, so
    // two swapped columns would still compile and show up only as wrong data.
    return GrantPatient{r.integer(u"BRID00"), r.str(u"BRBLH0"), r.str(u"MRN000"), r.str(u"FBMC00"),
                        r.str(u"TYDWMC"), r.str(u"BRXM00"), r.str(u"BRXB00")};
}

std::vector<GrantApprover> GrantApprovers(db::Connection& db, GrantKind kind)
{
    std::vector<GrantApprover> out;
    // The two password forms are trimmed here because ApproverPasswordMatches compares them with
    // trimmed results and takes an empty string to mean that the form is not stored.
    for (const db::Row& r : db.query(S("SELECT * FROM VW_ZY_DBQXB0 WHERE BZ0000 = :kind ORDER BY YGBH00"),
                                     {{S("kind"), grantTexts(kind).code}}))
        out.push_back({r.integer(u"YGBH00"), r.str(u"ZWXM00"), r.str(u"XKH000"), r.str(u"BMMC00"), r.str(u"DBKLHX").trimmed(),
                       r.str(u"DBKL00").trimmed()});
    return out;
}

bool ApproverPasswordMatches(const GrantApprover& approver, const QString& typed, const PasswordForms& forms)
{
    // A stored hash decides alone: when it does not match, the older form is not tried.
    if (!approver.hash.isEmpty())
        return forms.hash(approver.id, typed).trimmed() == approver.hash;
    if (!approver.legacy.isEmpty())
        return forms.legacy(typed).trimmed() == approver.legacy;
    return false;
}

GrantOutcome RegisterGrant(db::Connection& db, GrantKind kind, const GrantEntry& e, const PasswordForms& forms,
                           qint64 operatorId, const QString& operatorName)
{
    GrantOutcome out;
    // Fills the outcome and returns a copy of it, with registered still false. The last argument
    // names the control that gets the focus.
    const auto refuse = [&out](const char* caption, const QString& text, const char* focus) {
        out.caption = S(caption);
        out.message = text;
        out.focus = S(focus);
        return out;
    };
    // A patient whose record number is blank counts as not entered.
    if (!e.patient || e.patient->recordNo.trimmed().isEmpty())
        return refuse("提示", S("请先输入病人信息！"), "edICKH00");
    if (!e.approver)
        return refuse("提示", S("请先输入") + e.approverLabel + S("信息！"), "edZWXM00");
    if (!ApproverPasswordMatches(*e.approver, e.password, forms))
        return refuse("提示", S("口令不正确！"), "edDBKL00");
    const QString amountText = e.amountText.trimmed();
    if (amountText.isEmpty())
        return refuse("提示", S("请输入金额!"), "edDBJE00");
    const std::optional<Money> amount = typedAmount(amountText);
    if (!amount)
        return refuse("提示", S("请输入正确的担保金额!"), "edDBJE00");
    // Zero passes; only amounts below zero are refused.
    if (*amount < Money())
        return refuse("提示", S("金额不能为负的,请重新输入金额!"), "edDBJE00");
    const QDateTime now = db.serverNow();
    // Date and time are joined in a fixed-width form, so comparing the texts compares the moments:
    // on the same day "09:30:00" sorts before "10:00:00" and is refused. An end equal to the
    // current second is accepted. The clock is the database server's, not the workstation's.
    const QString end = e.endDate.toString(S("yyyyMMdd")) + e.endTime.toString(S("HH:mm:ss"));
    if (end < now.toString(S("yyyyMMddHH:mm:ss")))
        return refuse("输入非法", S("请重新输入截止时间,系统要求截止时间不能小于当前时间!"), "edEndDate");

    db::SaveScope save(db);
    db::StoredProc p(db, S("SP_SF_BRDB00_REG000"));
    p.set(S("AD_YGBH00"), e.approver->id);
    // A registration uses the fixed JFLBID 1, while CancelGrant passes on the value found in the
    // row.
    p.set(S("AD_JFLBID"), 1);
    p.set(S("AD_BRID00"), e.patient->id);
    p.set(S("AD_DBJE00"), *amount);
    p.set(S("AD_CZY000"), operatorId);
    p.set(S("AS_CZYXM0"), operatorName);
    p.set(S("AS_SSLB00"), grantTexts(kind).code);
    p.set(S("AS_DBYY00"), e.remark);
    p.set(S("AS_DBJSRQ"), e.endDate.toString(S("yyyyMMdd")));
    p.set(S("AS_DBJSSJ"), e.endTime.toString(S("HH:mm:ss")));
    p.execProc();
    // The save is undone first; the refusal then travels in the form fields, while caption,
    // message and focus stay empty, which tells it apart from a failed check.
    if (!p.str(S("AS_YHMSG0")).trimmed().isEmpty()) {
        save.rollback();
        out.formMessage = p.str(S("AS_YHMSG0"));
        out.formDetail = p.str(S("AS_SYSMSG"));
        return out;
    }
    save.commit();
    out.registered = true;
    return out;
}

// The amount is inserted as the text given, with no formatting or check here.
QStringList GuaranteeNoticeLines(const QString& approver, const QDate& today, const QString& patient,
                                 const QString& recordNo, const QString& amountText)
{
    return {approver + S("同志："),
            S("你于") + today.toString(S("yyyy-MM-dd")) + S("为姓名为") + patient + S(","),
            S("病历号为") + recordNo + S("的病人"),
            S("担保了") + amountText + S("元！"),
            S("特此通知！")};
}

} // namespace his::accounts
