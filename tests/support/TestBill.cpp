/*
 * Registers a stored procedure written in C++ that saves one bill, and gives tests a caller that
 * runs it inside a save scope. The caller sets the inputs, the procedure writes lines, counter,
 * header and balance on the caller's connection, and the outputs come back through the call
 * object. The procedure never commits: a refusal may leave rows already written in the open save,
 * and the caller takes them back. Before a bill can be saved, the procedure must be registered and
 * the counter and account rows seeded.
 */
#include "TestBill.h"

#include "platform/db/StoredProc.h"

namespace his::test {

using db::ParamDir;
using db::ProcCall;

namespace {

const QString ProcName = QStringLiteral("SP_TST_BILL_SAVE");

// True when the step should stop here: refused (outputs set) or raised.
bool stopAt(ProcCall& call, const QString& step)
{
    // The raise is looked at before the refusal, so when both name the same step the error wins.
    // An empty parameter stops nothing, because the callers here pass only non-empty step names.
    if (call.str(QStringLiteral("as_THROWAT")) == step)
        throw db::DbError::refusal(QStringLiteral("测试在%1处出错").arg(step), ProcName);
    if (call.str(QStringLiteral("as_REFUSEAT")) == step) {
        call.refuse(QStringLiteral("测试在%1处拒绝").arg(step), step);
        return true;
    }
    return false;
}

// The document counter is locked as late as possible: every other save waits on it until this
// one commits.
void saveBill(ProcCall& call)
{
    db::Connection& c = call.db();
    const QString account = call.str(QStringLiteral("as_ACCTID"));
    const int lines = int(call.integer(QStringLiteral("ad_LINES")));
    const Money price = call.money(QStringLiteral("ad_PRICE"));
    if (account.isEmpty()) {
        call.refuse(QStringLiteral("账户不能为空"));
        return;
    }

    // The id is taken first because the lines carry it and are written before their header.
    const qint64 billId = c.nextValue(QStringLiteral("SQ_TST_BILL_BILLID"));
    if (stopAt(call, QStringLiteral("id")))
        return;

    const QString lineSql = QStringLiteral("INSERT INTO TST_BILL_LINE (BILLID, LINENO, ITEM, QTY, PRICE, AMOUNT) "
                                           "VALUES (:lvBILLID, :lvLINENO, :lvITEM, :lvQTY, :lvPRICE, :lvAMOUNT)");
    // Line numbers run from 1 and each line has quantity 1, so its amount equals the price. With a
    // count of 0 no line is written and the total comes to zero.
    for (int i = 1; i <= lines; ++i)
        c.exec(lineSql, {{QStringLiteral("lvBILLID"), billId}, {QStringLiteral("lvLINENO"), i},
                         {QStringLiteral("lvITEM"), QStringLiteral("ITEM%1").arg(i)}, {QStringLiteral("lvQTY"), 1},
                         {QStringLiteral("lvPRICE"), price}, {QStringLiteral("lvAMOUNT"), price}});
    if (stopAt(call, QStringLiteral("lines")))
        return;

    const QDateTime now = c.serverNow();
    // The row is read with the dialect's locking clause, so that where rows are locked two saves
    // cannot both read the same LASTNO. The new number is written in the same save, so a rollback
    // gives it back and leaves no gap.
    const db::ResultSet counter = c.query(
        QStringLiteral("SELECT LASTNO FROM TST_COUNTER WHERE NAME = :lvNAME") + c.dialect().forUpdate(),
        {{QStringLiteral("lvNAME"), QStringLiteral("BILL")}});
    if (counter.empty()) {
        call.refuse(QStringLiteral("单据号计数器不存在"));
        return;
    }
    const qint64 number = counter.first().integer(u"LASTNO") + 1;
    c.exec(QStringLiteral("UPDATE TST_COUNTER SET LASTNO = :lvLASTNO WHERE NAME = :lvNAME"),
           {{QStringLiteral("lvLASTNO"), number}, {QStringLiteral("lvNAME"), QStringLiteral("BILL")}});
    // The number is padded with zeros to ten digits: LASTNO 0 gives number 1 and "B0000000001".
    const QString docNo = QStringLiteral("B%1").arg(number, 10, 10, QChar(u'0'));
    if (stopAt(call, QStringLiteral("docno")))
        return;

    // This equals the sum of the line amounts: 20 lines at 1250 fen make 25000 fen.
    const Money total = price * lines;
    c.exec(QStringLiteral("INSERT INTO TST_BILL (BILLID, DOCNO, ACCTID, TOTAL, CZRQ00, CZSJ00) "
                          "VALUES (:lvBILLID, :lvDOCNO, :lvACCTID, :lvTOTAL, :lvCZRQ00, :lvCZSJ00)"),
           {{QStringLiteral("lvBILLID"), billId}, {QStringLiteral("lvDOCNO"), docNo},
            {QStringLiteral("lvACCTID"), account}, {QStringLiteral("lvTOTAL"), total},
            {QStringLiteral("lvCZRQ00"), now.toString(QStringLiteral("yyyyMMdd"))},
            {QStringLiteral("lvCZSJ00"), now.toString(QStringLiteral("HH:mm:ss"))}});
    if (stopAt(call, QStringLiteral("header")))
        return;

    // A missing account is noticed only here, after lines, counter and header are written, so this
    // refusal depends on the caller's rollback to undo them.
    const db::ResultSet balance = c.query(
        QStringLiteral("SELECT BALANCE FROM TST_ACCOUNT WHERE ACCTID = :lvACCTID") + c.dialect().forUpdate(),
        {{QStringLiteral("lvACCTID"), account}});
    if (balance.empty()) {
        call.refuse(QStringLiteral("账户不存在"));
        return;
    }
    c.exec(QStringLiteral("UPDATE TST_ACCOUNT SET BALANCE = :lvBALANCE WHERE ACCTID = :lvACCTID"),
           {{QStringLiteral("lvBALANCE"), balance.first().money(u"BALANCE") - total},
            {QStringLiteral("lvACCTID"), account}});
    if (stopAt(call, QStringLiteral("balance")))
        return;

    // The outputs are set only once every step has passed; a refused call returns before it gets
    // here.
    call.out(QStringLiteral("ad_BILLID"), billId);
    call.out(QStringLiteral("as_DOCNO"), docNo);
}

} // namespace

void registerTestBillProcedure()
{
    // Parameters are tied to saveBill and saveTestBill by their names as strings only, so a rename
    // has to be made in all three places.
    db::registerProcedure({ProcName,
                           {{QStringLiteral("as_ACCTID"), ParamDir::In, {}},
                            {QStringLiteral("ad_LINES"), ParamDir::In, 20},
                            {QStringLiteral("ad_PRICE"), ParamDir::In, Money::fromYuan(1)},
                            {QStringLiteral("as_REFUSEAT"), ParamDir::In, {}},
                            {QStringLiteral("as_THROWAT"), ParamDir::In, {}},
                            {QStringLiteral("ad_BILLID"), ParamDir::Out, {}},
                            {QStringLiteral("as_DOCNO"), ParamDir::Out, {}},
                            {QStringLiteral("as_YHMSG0"), ParamDir::Out, {}},
                            {QStringLiteral("as_SYSMSG"), ParamDir::Out, {}}},
                           saveBill,
                           db::ProcAccess::Writes});
}

void seedTestBill(db::Connection& c, const QString& account, Money balance)
{
    {
        // The inner block ends this save before seedTestAccount opens its own on the same
        // connection. Further accounts should go through seedTestAccount, since calling this again
        // would insert the BILL row a second time.
        db::SaveScope save(c);
        c.exec(QStringLiteral("INSERT INTO TST_COUNTER (NAME, LASTNO) VALUES ('BILL', 0)"));
        save.commit();
    }
    seedTestAccount(c, account, balance);
}

void seedTestAccount(db::Connection& c, const QString& account, Money balance)
{
    db::SaveScope save(c);
    c.exec(QStringLiteral("INSERT INTO TST_ACCOUNT (ACCTID, BALANCE) VALUES (:lvACCTID, :lvBALANCE)"),
           {{QStringLiteral("lvACCTID"), account}, {QStringLiteral("lvBALANCE"), balance}});
    save.commit();
}

TestBillResult saveTestBill(db::Connection& c, const TestBillRequest& request)
{
    TestBillResult result;
    db::SaveScope save(c);
    // Queued before the procedure runs, so that an error thrown by it finds the log row already
    // queued. The account is captured by value, which keeps the callback independent of the
    // request's lifetime.
    c.afterSave(QStringLiteral("test bill log"), [account = request.account](db::Connection& log) {
        log.exec(QStringLiteral("INSERT INTO TST_LOG (LOGID, TEXT00) VALUES (:lvLOGID, :lvTEXT00)"),
                 {{QStringLiteral("lvLOGID"), log.nextValue(QStringLiteral("SQ_TST_LOG_LOGID"))},
                  {QStringLiteral("lvTEXT00"), QStringLiteral("save attempted for ") + account}});
    });
    db::StoredProc sp(c, ProcName);
    sp.set(QStringLiteral("as_ACCTID"), request.account);
    sp.set(QStringLiteral("ad_LINES"), request.lines);
    sp.set(QStringLiteral("ad_PRICE"), request.price);
    sp.set(QStringLiteral("as_REFUSEAT"), request.refuseAt);
    sp.set(QStringLiteral("as_THROWAT"), request.throwAt);
    // An error leaves the function from here; the save scope is then destroyed without a commit,
    // which rolls the bill back.
    sp.execProc();
    result.userMessage = sp.str(QStringLiteral("as_YHMSG0"));
    // A refusal is told from a success only by this message being non-empty, so it is checked
    // before the id and document number are read.
    if (!result.userMessage.isEmpty()) {
        save.exec(QStringLiteral("Rollback"));
        return result;
    }
    result.billId = sp.integer(QStringLiteral("ad_BILLID"));
    result.docNo = sp.str(QStringLiteral("as_DOCNO"));
    save.exec(QStringLiteral("Commit"));
    result.saved = true;
    return result;
}

} // namespace his::test
