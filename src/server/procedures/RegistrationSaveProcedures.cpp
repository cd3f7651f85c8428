#include "InvoiceBook.h"
#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/Accounts.h"
#include "server/tables/FeeLines.h"

#include <stdexcept>

// SP_SF_BRGHXX: one registration in the caller's save. It books the patient (a new one for id
// 0), the number table's count, the registration, its bill and settlement, the payment document
// and the registration-slip receipt; a refusal leaves the caller to roll all of it back.
namespace his::server {

namespace {

using db::ProcCall;

QString text(ProcCall& call, const char* name) { return call.str(Utf8(name)).trimmed(); }
bool isSet(const QString& v) { return !v.isEmpty() && v != u"0"; }

// The patient of the registration: the one given, or a new one made from the entries.
std::optional<qint64> bookPatient(ProcCall& call, qint64 feeClass)
{
    db::Connection& db = call.db();
    const qint64 given = call.integer(Utf8("AD_BRID00"));
    if (given > 0) {
        if (db.queryValue(Utf8("SELECT COUNT(*) FROM BM_BRXXB0 WHERE BRID00 = :brid"), Binds({{"brid", given}})).toInt() == 0) {
            call.refuse(Utf8("病人信息不存在,不能挂号!"), Utf8("BRID00=%1").arg(given));
            return std::nullopt;
        }
        return given;
    }
    // A generated record number reaches here with its "*"; it is kept without it.
    QString record = text(call, "AS_BRBLH0");
    if (record.startsWith(u'*'))
        record = record.mid(1);
    if (record.isEmpty() || record == u"0") {
        call.refuse(Utf8("请输入病人的病历号！"), Utf8("AS_BRBLH0"));
        return std::nullopt;
    }
    // An insured patient found by his insurance card: the record of that insured person is his.
    const QString swipedId = text(call, "AS_YBID00");
    if (isSet(swipedId)) {
        const db::ResultSet own = db.query(Utf8("SELECT BRID00 FROM BM_BRXXB0 WHERE BRBLH0 = :blh AND YBID00 = :ybid"),
                                           Binds({{"blh", record}, {"ybid", swipedId}}));
        if (!own.empty())
            return own.first().integer(u"BRID00");
    }
    if (db.queryValue(Utf8("SELECT COUNT(*) FROM BM_BRXXB0 WHERE BRBLH0 = :blh"), Binds({{"blh", record}})).toInt() > 0) {
        call.refuse(Utf8("病历号[%1]已被其他病人使用,请重新输入!").arg(record), Utf8("BRBLH0=%1").arg(record));
        return std::nullopt;
    }
    // Patients entered before the sequence was in use keep their ids: those are skipped.
    qint64 id = db.nextValue(Utf8("SQ_BM_BRXXB0_BRID00"));
    while (db.queryValue(Utf8("SELECT COUNT(*) FROM BM_BRXXB0 WHERE BRID00 = :brid"), Binds({{"brid", id}})).toInt() > 0)
        id = db.nextValue(Utf8("SQ_BM_BRXXB0_BRID00"));
    const QString insuredId = text(call, "AS_YBID00");
    db.exec(Utf8("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, YBID00, YBKH00, BRZJBH, "
                 "BRZJLX, BRMZ00, BRZY00, BRJTDZ, BRLX00, BRGFZH, BRDH00, BRHYZK, TYDWMC, SFYD00, SFYXJB) VALUES (:brid, :blh, "
                 ":xm, :xb, :csrq, :fb, :yblb, :ybid, :ybkh, :zjbh, :zjlx, :mz, :zy, :dz, :lx, :gfzh, :dh, :hy, :dw, :yd, '0')"),
            Binds({{"brid", id},
                   {"blh", record},
                   {"xm", text(call, "AS_XM0000")},
                   {"xb", text(call, "AS_XB0000")},
                   {"csrq", text(call, "AS_CSRQ00")},
                   {"fb", feeClass},
                   {"yblb", isSet(text(call, "AS_ZPZH00")) ? text(call, "AS_ZPZH00") : Utf8("0")},
                   {"ybid", isSet(insuredId) ? insuredId : Utf8("0")},
                   {"ybkh", isSet(text(call, "AS_YBKH00")) ? text(call, "AS_YBKH00") : Utf8("0")},
                   {"zjbh", text(call, "AS_BRZJBH")},
                   {"zjlx", text(call, "AS_BRZJLX")},
                   {"mz", text(call, "AS_BRMZ00")},
                   {"zy", text(call, "AS_BRZY00")},
                   {"dz", text(call, "AS_BRJTDZ")},
                   {"lx", text(call, "AS_SFCZ00") == u"0" ? Utf8("初诊") : Utf8("复诊")},
                   {"gfzh", isSet(text(call, "AS_GFZH00")) ? text(call, "AS_GFZH00") : QString()},
                   {"dh", text(call, "AS_BRDH00")},
                   {"hy", text(call, "AS_BRHYZK")},
                   {"dw", text(call, "AS_TYDWMC")},
                   {"yd", text(call, "AS_SFNLYD") == u"Y" ? Utf8("1") : Utf8("0")}}));
    return id;
}

// The dated number table, locked so that desks registering on it at once take turns: the
// ordinary (or appointment) numbers left decide, extra numbers only where the table allows them.
bool takeNumber(ProcCall& call, qint64 tableId, bool appointment)
{
    db::Connection& db = call.db();
    const db::ResultSet rows = db.query(Utf8("SELECT GHXHS0, GHYGHS, YYXHS0, GHYYHS, TZBZ00, SFZJGH FROM SF_YSGHHB "
                                             "WHERE GHHBID = :id") + db.dialect().forUpdate(),
                                        Binds({{"id", tableId}}));
    if (rows.empty()) {
        call.refuse(Utf8("所选择的挂号号表不存在,请重新选择!"), Utf8("GHHBID=%1").arg(tableId));
        return false;
    }
    const db::Row& t = rows.first();
    // A table takes registrations only while open ("0"): "1" the clinic stopped, "2" its numbers.
    const QString stop = t.str(u"TZBZ00").trimmed();
    if (stop == u"1") {
        call.refuse(Utf8("所选择的医生已停诊,不能挂号!"), Utf8("GHHBID=%1").arg(tableId));
        return false;
    }
    if (!stop.isEmpty() && stop != u"0") {
        call.refuse(Utf8("所选择的医生已停号,不能挂号!"), Utf8("GHHBID=%1 TZBZ00=%2").arg(tableId).arg(stop));
        return false;
    }
    const qint64 quota = t.integer(u"GHXHS0"), given = t.integer(u"GHYGHS");
    const qint64 reserved = t.integer(u"YYXHS0"), reservedGiven = t.integer(u"GHYYHS");
    if (appointment) {
        if (reserved - reservedGiven <= 0) {
            call.refuse(Utf8("您所选择的医生的挂号号表的预约号数已不够用!"), Utf8("GHHBID=%1").arg(tableId));
            return false;
        }
        db.exec(Utf8("UPDATE SF_YSGHHB SET GHYGHS = GHYGHS + 1, GHYYHS = GHYYHS + 1 WHERE GHHBID = :id"), Binds({{"id", tableId}}));
        return true;
    }
    if (quota - reserved - (given - reservedGiven) <= 0 && t.str(u"SFZJGH").trimmed() != u"1") {
        call.refuse(Utf8("您所选择的医生的挂号号表的号数已不够用!"), Utf8("GHHBID=%1").arg(tableId));
        return false;
    }
    db.exec(Utf8("UPDATE SF_YSGHHB SET GHYGHS = GHYGHS + 1 WHERE GHHBID = :id"), Binds({{"id", tableId}}));
    return true;
}

// A card issued with the registration: the stock card becomes the patient's, and the deposit it
// carries is billed with the registration and cleared on the card in the same save.
std::optional<Money> issueCard(ProcCall& call, qint64 patient)
{
    db::Connection& db = call.db();
    const QString card = text(call, "AS_ICKH00");
    if (!isSet(card))
        return Money();
    const db::ResultSet rows =
        db.query(Utf8("SELECT ZT0000, COALESCE(ICKJE0, 0) AS ICKJE0 FROM IC_YHXX00 WHERE ICKH00 = :card") + db.dialect().forUpdate(),
                 Binds({{"card", card}}));
    if (rows.empty() || rows.first().str(u"ZT0000").trimmed() != u"0") {
        call.refuse(Utf8("非法卡,该卡未在数据库中登记过。请重新输入卡号!"), Utf8("ICKH00=%1").arg(card));
        return std::nullopt;
    }
    db.exec(Utf8("UPDATE IC_YHXX00 SET ZT0000 = '1', BRID00 = :brid, ICKJE0 = 0, SFDM00 = '0' WHERE ICKH00 = :card"),
            Binds({{"brid", patient}, {"card", card}}));
    return rows.first().money(u"ICKJE0");
}

struct BookNumber {
    QString number;
    std::optional<qint64> bookId;
};

// The registration-slip number: the next one of the operator's slip book in use (locked and
// advanced here, so numbers follow each other without gaps), else the number the clerk typed,
// refused when used or voided already.
std::optional<BookNumber> takeSlipNumber(ProcCall& call, qint64 op)
{
    const QString usedUp = Utf8("当前挂号单已用完,请领用新的挂号单!");
    auto take = tables::ReceiptBooks::take(call.db(), tables::ReceiptBooks::RegistrationSlips, op, usedUp);
    if (take.noBook)
        take = tables::ReceiptBooks::takeTyped(call.db(), tables::ReceiptBooks::RegistrationSlips, op, text(call, "AS_YJJXH0"), usedUp);
    if (take.refused()) {
        call.refuse(take.refusal, Utf8("PJLXBM=0 PJSYR0=%1").arg(op));
        return std::nullopt;
    }
    if (!take.taken)
        return BookNumber{text(call, "AS_YJJXH0"), std::nullopt};
    return BookNumber{take.taken->number, take.taken->bookId ? std::optional<qint64>(take.taken->bookId) : std::nullopt};
}

void saveRegistration(ProcCall& call)
{
    db::Connection& db = call.db();
    if (!db.inSave())
        throw std::logic_error("procedure SP_SF_BRGHXX writes and ran outside a save scope");
    for (const char* o : {"AD_FJJZDH", "AD_ZFDJH0", "AD_TJDJH0", "AD_GRDJH0", "AD_SBZHDH", "AD_SBTJDH"})
        call.out(Utf8(o), 0);
    call.out(Utf8("AS_GHH000"), QString());
    const qint64 op = call.integer(Utf8("AD_GHY000"));
    const QString className = text(call, "AS_GHLBMC");
    const QString feeClassName = text(call, "AS_FBMC00");
    const db::Value feeClass =
        db.queryValue(Utf8("SELECT FBBH00 FROM BM_BRFBB0 WHERE TRIM(FBMC00) = :mc"), Binds({{"mc", feeClassName}}));
    if (feeClass.isNull())
        return call.refuse(Utf8("您所输入的费别不是有效的费别,请重新输入!"), Utf8("FBMC00=%1").arg(feeClassName));
    qint64 classNo = 0;
    if (isSet(className)) {
        const db::Value c = db.queryValue(Utf8("SELECT LBBH00 FROM BM_GHLBB0 WHERE TRIM(LBMC00) = :mc"), Binds({{"mc", className}}));
        if (c.isNull())
            return call.refuse(Utf8("挂号类别[%1]不存在!").arg(className), Utf8("LBMC00=%1").arg(className));
        classNo = c.toInt();
    }
    const Money total = call.money(Utf8("AD_GHF000"));
    const Money selfPaid = call.money(Utf8("AD_ZFJE00"));
    if (total < Money() || selfPaid < Money() || selfPaid > total)
        return call.refuse(Utf8("挂号费用不正确!"), Utf8("AD_GHF000=%1 AD_ZFJE00=%2").arg(total.plainText(), selfPaid.plainText()));

    const auto patient = bookPatient(call, feeClass.toInt());
    if (!patient)
        return;
    const bool appointment = text(call, "AS_SFYYGH") == u"Y" || text(call, "AS_GHXZQK") == u"Y";
    const qint64 tableId = call.integer(Utf8("AD_GHHBID"));
    if (tableId > 0 && !takeNumber(call, tableId, appointment))
        return;
    const auto cardFee = issueCard(call, *patient);
    if (!cardFee)
        return;

    // The account: "0" is the deposit account (class 1), which pays all; the marker of a cash
    // registration that may use the deposit lets the deposit pay what its balance covers.
    const bool onDeposit = text(call, "AS_CZBZ00") == u"0";
    const bool depositFirst = text(call, "AS_YJJDK0") == u"Y";
    Money depositPart;
    if (onDeposit) {
        // Checked and taken under the account's row lock against the stored balance.
        if (!tables::Accounts::debit(db, *patient, tables::Accounts::DepositClass, selfPaid,
                                     tables::Accounts::DebitRule::WithinArrears))
            return call.refuse(Utf8("病人预交金账户余额不足,不能挂号!"), Utf8("BRID00=%1").arg(*patient));
        depositPart = selfPaid;
    } else if (depositFirst) {
        depositPart = tables::Accounts::debitCovered(db, *patient, tables::Accounts::DepositClass, selfPaid);
    }
    const Money cashPart = selfPaid - depositPart;

    const Stamp t = stampNow(db);
    // Ids of registrations made before the sequence are skipped.
    qint64 regId = db.nextValue(Utf8("SQ_SF_BRXXB0_GHID00"));
    while (db.queryValue(Utf8("SELECT COUNT(*) FROM SF_BRXXB0 WHERE GHID00 = :id"), Binds({{"id", regId}})).toInt() > 0)
        regId = db.nextValue(Utf8("SQ_SF_BRXXB0_GHID00"));
    // The registration number: the registration's day and a number of the day ("yyyyMMdd" and four
    // digits); numbers a day already holds (written before the sequence) are skipped.
    const QString regDay = (isSet(text(call, "AS_GHRQ00")) ? text(call, "AS_GHRQ00") : t.date).left(8);
    QString regNo;
    for (int tries = 0;; ++tries) {
        if (tries == 10000)
            return call.refuse(Utf8("本日挂号号已用完!"), Utf8("GHRQ00=%1").arg(regDay));
        regNo = regDay + Utf8("%1").arg(db.nextValue(Utf8("SQ_SF_BRXXB0_GHH000")) % 10000, 4, 10, QChar(u'0'));
        if (db.queryValue(Utf8("SELECT COUNT(*) FROM SF_BRXXB0 WHERE GHH000 = :no"), Binds({{"no", regNo}})).toInt() == 0)
            break;
    }
    const qint64 settlement = db.nextValue(Utf8("SQ_SF_JZB000_JZDH00"));
    const qint64 bill = db.nextValue(Utf8("SQ_SF_BRJFB0_DJH000"));
    qint64 document = call.integer(Utf8("AD_JJDJH0"));
    if (document <= 0)
        document = db.nextValue(Utf8("SQ_SF_BRJFB0_DJH000"));
    const QString visitTime = text(call, "AS_JZSJ00");
    const QString validDays = db.queryValue(Utf8("SELECT VALUE0 FROM XT_XTCS00 WHERE NAME00 = 'GHYXTS'")).toString().trimmed();
    bool daysOk = false;
    const int days = validDays.toInt(&daysOk);
    db.exec(Utf8("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHLB00, GHRQ00, GHSJ00, HZSJD0, HZLB00, FBBH00, YBGHH0, BXLB00, "
                 "LBBH00, GHKS00, JZKS00, JZYS00, JZYSXM, SFYY00, THBZ00, GHYXTS, DJH000, GHYXM0, SFZRZY, GHHBID, YYLBID) VALUES (:id, :no, "
                 ":brid, :lb, :rq, :sj, :sjd, :hzlb, :fb, :ybghh, :bxlb, :jflb, :ks, :ks, :ys, :ysxm, :yy, '1', :days, :djh, :ghyxm, 'N', :hb, "
                 ":yylb)"),
            Binds({{"id", regId},
                   {"no", regNo},
                   {"brid", *patient},
                   {"lb", classNo},
                   // LBBH00 is the payment class (1 the deposit account, 0 cash); the class is GHLB00.
                   {"jflb", onDeposit ? 1 : 0},
                   {"rq", isSet(text(call, "AS_GHRQ00")) ? text(call, "AS_GHRQ00") : t.date},
                   {"sj", t.time},
                   {"sjd", visitTime.isEmpty() ? text(call, "as_GHSJD0") : visitTime},
                   {"hzlb", text(call, "AS_HZLB00")},
                   {"fb", feeClass},
                   {"ybghh", isSet(text(call, "AS_YBGHH0")) ? text(call, "AS_YBGHH0") : Utf8("0")},
                   {"bxlb", isSet(text(call, "AS_ZPZH00")) ? text(call, "AS_ZPZH00") : Utf8("0")},
                   {"ks", call.integer(Utf8("AD_GHKS00"))},
                   {"ys", call.integer(Utf8("AD_JZYS00"))},
                   {"ysxm", text(call, "AS_JZYSXM")},
                   {"yy", appointment ? Utf8("Y") : Utf8("N")},
                   {"days", daysOk && days > 0 ? days : 1},
                   {"djh", bill},
                   {"ghyxm", text(call, "AS_GHYXM0")},
                   {"hb", tableId > 0 ? db::Value(tableId) : db::Value()},
                   {"yylb", call.integer(Utf8("AD_YYLBID")) > 0 ? db::Value(call.integer(Utf8("AD_YYLBID"))) : db::Value()}}));

    // The bill: the record book and a card's deposit as their own lines, the class's fee item for
    // the rest of the total.
    struct Line {
        qint64 item;
        QString name;
        Money amount;
    };
    std::vector<Line> lines;
    Money rest = total;
    if (text(call, "AS_SFSBLF") == u"Y") {
        const db::ResultSet book = db.query(Utf8("SELECT i.SFXMID, i.XMMC00, i.SFJE00 FROM BM_YYSFXM i JOIN XT_XTCS00 p "
                                                 "ON p.NAME00 = 'SF_BLGBFSFXMBH' AND TRIM(p.VALUE0) = CAST(i.SFXMID AS TEXT)"));
        if (!book.empty() && book.first().money(u"SFJE00") <= rest) {
            lines.push_back({book.first().integer(u"SFXMID"), book.first().str(u"XMMC00"), book.first().money(u"SFJE00")});
            rest -= book.first().money(u"SFJE00");
        }
    }
    if (*cardFee > Money() && *cardFee <= rest) {
        const db::ResultSet item = db.query(Utf8("SELECT i.SFXMID, i.XMMC00 FROM BM_YYSFXM i JOIN XT_XTCS00 p "
                                                 "ON p.NAME00 = 'IC_SFDM' AND TRIM(p.VALUE0) = CAST(i.SFXMID AS TEXT)"));
        lines.push_back({item.empty() ? 0 : item.first().integer(u"SFXMID"), item.empty() ? Utf8("诊疗卡押金") : item.first().str(u"XMMC00"),
                         *cardFee});
        rest -= *cardFee;
    }
    if (!rest.isZero() || lines.empty()) {
        const db::ResultSet item = db.query(Utf8("SELECT SFXMID, XMMC00 FROM VW_SF_GHF000 WHERE GHLB00 = :lb AND SFYY00 = :yy "
                                                 "ORDER BY GHFID0"),
                                            Binds({{"lb", classNo}, {"yy", appointment ? Utf8("Y") : Utf8("N")}}));
        lines.push_back({item.empty() ? 0 : item.first().integer(u"SFXMID"), item.empty() ? Utf8("挂号费") : item.first().str(u"XMMC00"),
                         rest});
    }
    const QString name = text(call, "AS_XM0000");
    const qint64 accountClass = onDeposit ? 1 : 0;
    db.exec(Utf8("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZH000, MZID00, BRID00, XM0000, BRFB00, HJJE00, ZFJE00, JZJE00, "
                 "GFJE00, YBDJH0, CXDJH0, CZYXM0, CZY000, CZYKS0, CZRQ00, CZSJ00) VALUES (:djh, :jz, :lb, :ghh, :ghid, :brid, :xm, "
                 ":fb, :hj, :zf, :jzje, 0, '0', 0, :czyxm, :czy, :ks, :rq, :sj)"),
            Binds({{"djh", bill},
                   {"jz", settlement},
                   {"lb", accountClass},
                   {"ghh", regNo},
                   {"ghid", regId},
                   {"brid", *patient},
                   {"xm", name},
                   {"fb", feeClass},
                   {"hj", total},
                   {"zf", selfPaid},
                   {"jzje", total - selfPaid},
                   {"czyxm", text(call, "AS_GHYXM0")},
                   {"czy", op},
                   {"ks", call.integer(Utf8("AD_CZYKS0"))},
                   {"rq", t.date},
                   {"sj", t.time}}));
    for (const Line& l : lines) {
        tables::FeeLines::New line = tables::FeeLines::cashFee(l.item, l.name, l.amount);
        line.orderingDept = line.execDept = call.integer(Utf8("AD_GHKS00"));
        line.execDoctor = call.integer(Utf8("AD_JZYS00"));
        tables::FeeLines::insert(db, bill, line, t.date, t.time);
    }
    bookSettlementItems(db, settlement);

    // The settlement: cash (XJFKJE) and the deposit's part (JZJE00) of the self-paid amount; the
    // fund and personal-account parts of an insured registration as they were passed.
    db.exec(Utf8("INSERT INTO SF_JZB000 (JZDH00, PJH000, CXJZDH, BRID00, JZRQ00, JZSJ00, MZID00, YBDJH0, JFLBID, HJJE00, BRZJE0, "
                 "ZFJE00, JZJE00, ZHKKJE, GFJE00, TCJJZF, GRZHZF, XJFKJE, JZY000, CZYXM0, FBBH00, YBLB00, SFYB00, JMJE00) VALUES "
                 "(:jz, 0, 0, :brid, :rq, :sj, :ghid, :ybdjh, :lb, :hj, :hj, :zf, :jzje, :jzje, 0, :tc, :gr, :xj, :czy, :czyxm, :fb, "
                 ":yblb, :sfyb, 0)"),
            Binds({{"jz", settlement},
                   {"brid", *patient},
                   {"rq", t.date},
                   {"sj", t.time},
                   {"ghid", regId},
                   {"ybdjh", isSet(text(call, "AS_YBGHH0")) ? text(call, "AS_YBGHH0") : Utf8("0")},
                   {"lb", accountClass},
                   {"hj", total},
                   {"zf", selfPaid},
                   {"jzje", depositPart},
                   {"tc", call.money(Utf8("AD_TCJJZF"))},
                   {"gr", call.money(Utf8("AD_GRZHZF"))},
                   {"xj", cashPart},
                   {"czy", op},
                   {"czyxm", text(call, "AS_GHYXM0")},
                   {"fb", feeClass},
                   {"yblb", isSet(text(call, "AS_ZPZH00")) ? text(call, "AS_ZPZH00") : Utf8("0")},
                   {"sfyb", isSet(text(call, "AS_YBID00")) ? Utf8("Y") : Utf8("N")}}));

    // The payment document the payment-modes dialog books its rows under: the cash part.
    tables::PaymentRow paid = cashPayment(document, *patient, cashPart, settlement, op, text(call, "AS_GHYXM0"), t, std::nullopt);
    paid.refund = false;
    tables::Payments::insert(db, paid);

    // The registration slip's receipt, numbered last so the book's row is held the shortest time.
    if (isSet(text(call, "AS_YJJXH0"))) {
        const auto slip = takeSlipNumber(call, op);
        if (!slip)
            return;
        tables::InvoiceUsage::Paper paper;
        paper.mainIsItself = true;
        paper.number = slip->number;
        paper.type = Utf8("0");
        paper.printed = Utf8("N");
        paper.name = name;
        paper.patientId = *patient;
        paper.bookId = slip->bookId;
        paper.operatorId = op;
        const qint64 receiptId = tables::InvoiceUsage::insert(db, paper);
        db.exec(Utf8("UPDATE SF_JZB000 SET PJH000 = :pj WHERE JZDH00 = :jz"), Binds({{"pj", receiptId}, {"jz", settlement}}));
    }
    call.out(Utf8("AD_FJJZDH"), settlement);
    call.out(Utf8("AD_ZFDJH0"), document);
    call.out(Utf8("AS_GHH000"), regNo);
}

std::vector<db::ProcParam> registrationParams()
{
    std::vector<db::ProcParam> p;
    for (const char* name : {"AS_BRBLH0", "AS_YBGHH0", "AS_GHLBMC"})
        p.push_back(inParam(name, Utf8("0")));
    p.push_back(inParam("AD_BRID00", 0));
    p.push_back(inParam("AS_SFCZ00", Utf8("0")));
    for (const char* name : {"AS_XM0000", "AS_XB0000", "AS_CSRQ00", "AS_FBMC00"})
        p.push_back(inParam(name));
    p.push_back(inParam("AS_GFZH00", Utf8("0")));
    for (const char* name : {"AS_BRDH00", "AS_BRHYZK"})
        p.push_back(inParam(name));
    appendVisitStaffParams(p);
    for (const char* name : {"AD_GHF000", "AD_GRZHZF", "AD_TCJJZF", "AD_ZFJE00"})
        p.push_back(inParam(name, 0));
    for (const char* name : {"AS_ZPZH00", "AS_YBID00", "AS_YBKH00"})
        p.push_back(inParam(name, Utf8("0")));
    p.push_back(inParam("AS_GHRQ00"));
    p.push_back(inParam("AS_SFYYGH", Utf8("N")));
    p.push_back(inParam("AS_CZBZ00", Utf8("1")));
    p.push_back(inParam("AS_SFSBLF", Utf8("N")));
    for (const char* name : {"AS_BRZY00", "AS_BRMZ00", "AS_BRZJLX", "AS_BRZJBH", "AS_TYDWMC", "AS_SFNLYD", "AS_HZLB00"})
        p.push_back(inParam(name));
    p.push_back(inParam("AS_ICKH00", Utf8("0")));
    p.push_back(inParam("AS_BRJTDZ"));
    for (const char* name : {"AD_FJJZDH", "AD_ZFDJH0", "AD_TJDJH0", "AD_GRDJH0", "AD_SBZHDH", "AD_SBTJDH"})
        p.push_back(outParam(name));
    p.push_back({Utf8("AS_GHH000"), db::ParamDir::InOut, QString()});
    p.push_back(outParam("AS_YHMSG0"));
    p.push_back(outParam("AS_SYSMSG"));
    p.push_back(inParam("AD_JJDJH0", 0));
    p.push_back(inParam("AS_JZSJ00"));
    p.push_back(inParam("AS_GHXZQK", Utf8("N")));
    p.push_back(inParam("AS_YBZHYE", 0));
    p.push_back(inParam("AS_SFHSGH"));
    p.push_back(inParam("AS_HZXH00", 0));
    // The appointment window's time slot.
    p.push_back(inParam("as_GHSJD0"));
    // "Y": a cash registration whose deposit balance pays first (the marker the window once sent
    // as a fund amount of 0.0000999, which a money column cannot hold).
    p.push_back(inParam("AS_YJJDK0", Utf8("N")));
    // The appointment class the visit was booked under (BM_TYZD00 '医生预约'); 0 none.
    p.push_back(inParam("AD_YYLBID", 0));
    return p;
}

} // namespace

bool takeRegistrationNumber(db::ProcCall& call, qint64 tableId, bool appointment) { return takeNumber(call, tableId, appointment); }

void registerRegistrationSaveProcedures(Registry& r)
{
    r.procedure({Utf8("SP_SF_BRGHXX"), registrationParams(), saveRegistration, db::ProcAccess::Writes});
}

} // namespace his::server
