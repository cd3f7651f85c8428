/*
 * Corrects receipt numbers for one operator, either by exchanging the serials of two receipts or
 * by voiding a number. Both paths run their checks, ask for confirmation and only then open a
 * SaveScope, so a failed check or a No ends before any save begins. Voiding an outpatient invoice
 * can also reach an outside e-bill service, which a rollback cannot undo; that is why its call
 * sits between the stored procedure and the commit.
 */
#include "ReceiptCorrections.h"

#include "invoice/engine/EBillService.h"
#include "invoice/engine/InvoicingSystem.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/StoredProc.h"
#include "server/tables/InvoiceUsage.h"
#include "server/tables/ReceiptBooks.h"

#include <QLoggingCategory>

namespace his::receipts {

namespace {

Q_LOGGING_CATEGORY(lcCorrections, "his.receipts.corrections")

const QString& swapNote()
{
    static const QString t = S("提示");
    return t;
}

} // namespace

// The code list is one of two fixed literals, so it goes into the SQL through arg. Voiding offers
// code '9' on top of the five codes that can be swapped.
std::vector<std::pair<QString, QString>> correctionTypes(db::Connection& db, bool forVoid)
{
    std::vector<std::pair<QString, QString>> out;
    const QString codes = forVoid ? S("'0','1','2','5','7','9'") : S("'0','1','2','5','7'");
    for (const db::Row& r : db.query(S("SELECT PLMC00, PLBH00 FROM VW_BM_PJLXB0 WHERE PLBH00 IN (%1) ORDER BY PLMC00").arg(codes)))
        out.emplace_back(r.str(u"PLMC00").trimmed(), r.str(u"PLBH00").trimmed());
    return out;
}

// Blank fields are refused before the first query, and the receipts are compared only once both
// are found. Nothing is caught here, so a database error goes on to the caller.
SerialSwap::Outcome SerialSwap::Swap(const QString& typeName, const QString& a, const QString& b)
{
    Outcome out;
    // Sets the focus in the shared out as well as returning it, so lookUp can drop the return
    // value and Swap still hands back the right field.
    const auto refuse = [&](const QString& text, Field focus) {
        m_ask.message(swapNote(), text, Icon::Information);
        out.focus = focus;
        return out;
    };
    if (typeName.trimmed().isEmpty())
        return refuse(S("请输入要互换的票据类型!"), Type);
    if (a.trimmed().isEmpty())
        return refuse(S("请输入要互换的票据序号a!"), SerialA);
    if (b.trimmed().isEmpty())
        return refuse(S("请输入要互换的票据序号b!"), SerialB);
    struct Found {
        qint64 id = 0, operatorId = 0, sheet = 0;
        QString label, name;
    };
    const auto lookUp = [&](const QString& serial, const char* letter, Field focus, Found& f) {
        const db::ResultSet rows = m_db.query(
            S("SELECT q.PJH000, q.CZY000, q.CZYXM0, q.JKDID0, q.XM0000 FROM SF_PJSYQK q JOIN BM_PJLXB0 t ON t.PLBH00 = q.PLBH00 "
              "WHERE t.PLMC00 = :mc AND q.PJXH00 = :xh AND q.CZY000 = :op AND q.SFDY00 = 'Y'"),
            {{S("mc"), typeName.trimmed()}, {S("xh"), serial}, {S("op"), m_operator.id}});
        // The update needs the PJH000 of exactly one row, so two or more matches are refused
        // rather than one being picked.
        if (rows.size() >= 2) {
            refuse(S("系统找到重复的互换的票据序号%1(%2)的信息，系统无法操作！").arg(S(letter), serial), focus);
            return false;
        }
        if (rows.empty()) {
            refuse(S("未找到您输入的互换的票据序号%1(%2)对应的信息，请重新输入！").arg(S(letter), serial), focus);
            return false;
        }
        const db::Row& r = rows.first();
        f = {r.integer(u"PJH000"), r.integer(u"CZY000"), r.integer(u"JKDID0"),
             r.str(u"CZYXM0").trimmed() + u'(' + QString::number(r.integer(u"CZY000")) + u')', r.str(u"XM0000").trimmed()};
        return true;
    };
    Found x, y;
    if (!lookUp(a, "a", SerialA, x))
        return out;
    // Stored before b is looked up, so the patient's name for a is still returned when b is
    // refused.
    out.nameA = x.name;
    if (!lookUp(b, "b", SerialB, y))
        return out;
    out.nameB = y.name;
    if (x.operatorId != y.operatorId)
        return refuse(S("操作员不属于同一个操作员，请重新输入票据序号！\n\r互换的票据序号a的操作员:") + x.label + S("互换的票据序号b的操作员:") + y.label,
                      SerialB);
    if (x.sheet != y.sheet)
        return refuse(S("要互换的票据不属于同一批上缴的票据，请重新输入票据序号！\n\r互换的票据序号a的上缴号:") + QString::number(x.sheet) +
                          S("互换的票据序号b的上缴号:") + QString::number(y.sheet),
                      SerialB);
    if (!m_ask.yes(S("互换确认"), S("确定要将票据序号: ") + a.trimmed() + S(" 与 ") + b.trimmed() + S(" 进行互换吗?")))
        return out;
    // Both serials move in one save: two receipts never end with the same serial.
    db::SaveScope save(m_db);
    // Rows are addressed by PJH000, not by serial, so the second update cannot hit the row just
    // renumbered. With receipt 10 holding A1 and receipt 11 holding A2, 10 takes A2 and 11 takes
    // A1.
    tables::InvoiceUsage::setNumber(save.db(), x.id, b);
    tables::InvoiceUsage::setNumber(save.db(), y.id, a);
    save.commit();
    m_ask.message(S("恭喜"), S("恭喜，您已成功互换了票据序号！"), Icon::Information);
    out.swapped = true;
    return out;
}

QString NumberVoid::CurrentSerial(const QString& typeCode)
{
    db::StoredProc f(m_db, S("SF_ZY_GETPJXH"));
    f.set(S("AD_CZY000"), m_operator.id);
    f.set(S("AD_PJLX00"), typeCode.trimmed().toLongLong());
    f.execProc();
    return f.str(S("PJXH00")).trimmed();
}

// With current set, the number checks are skipped and the procedure gets an empty number.
// Otherwise the typed number must be neither below the current serial nor already voided.
NumberVoid::Outcome NumberVoid::Void(const QString& typeCode, const QString& typeName, const QString& typed, bool current)
{
    Outcome out;
    invoice::EBillService service(m_db, m_ask, m_operator);
    const int mode = service.GetBillServiceMode();
    const bool invoice = typeName.trimmed() == u"门诊发票";
    // Mode 2 stops outpatient invoices only; the other types do not go through the service and can
    // still be voided.
    if (mode == 2 && invoice) {
        m_ask.message(S("错误"), S("新财政发票远程连接失败,无法作废票据！"), Icon::Critical);
        return out;
    }
    QString field = typed.trimmed();
    const QString serial = CurrentSerial(typeCode);
    QString number;
    bool voidCurrent = current;
    if (!current) {
        number = field.isEmpty() ? S("0") : field;
        // Digit texts of any length compared as numbers; never machine integers.
        if (!tables::ReceiptBooks::nextNumber(number) || !tables::ReceiptBooks::nextNumber(serial) ||
            tables::ReceiptBooks::compareNumbers(number, serial) < 0) {
            m_ask.message({}, S("发票序号不能小于当前序号,请重新输入要作废的发票序号!"), Icon::None);
            out.fieldText = serial;
            return out;
        }
        // Padded to the serial's width because the lookup below matches text: with serial
        // 00012345, a typed 12350 becomes 00012350.
        if (number.size() < serial.size())
            number = QString(serial.size() - number.size(), u'0') + number;
        if (m_db.queryValue(S("SELECT COUNT(*) FROM SF_ZFFPXH WHERE PLBH00 = :lx AND PJSYR0 = :op AND PJXH00 = :xh"),
                            {{S("lx"), typeCode.trimmed()}, {S("op"), QString::number(m_operator.id)}, {S("xh"), number}})
                .toInt() > 0) {
            m_ask.message({}, S("该发票序号已经作废,请重新输入要作废的发票序号!"), Icon::None);
            out.fieldText = serial;
            return out;
        }
        // Typing the current number by hand counts as voiding the current one: 12345 against
        // 00012345 compares equal, so the procedure is told Y.
        voidCurrent = tables::ReceiptBooks::compareNumbers(number, serial) == 0;
    }
    if (!m_ask.yes(S("确认"), S("确定要将") + typeName.trimmed() + S("当前序号: ") + field + S(" 进行作废吗?")))
        return out;
    // Declared outside the try so that the handler can tell whether the service had already voided
    // when the save failed.
    bool serviceVoided = false;
    try {
        db::SaveScope save(m_db);
        db::StoredProc proc(m_db, S("SP_SF_PJZF00_REG000"));
        proc.set(S("AD_CZY000"), m_operator.id);
        proc.set(S("AS_CZYXM0"), m_operator.name);
        proc.set(S("AD_PJBH00"), typeCode.trimmed().toLongLong());
        proc.set(S("as_PJMC00"), typeName.trimmed());
        proc.set(S("as_ZFDQXH"), voidCurrent ? S("Y") : S("N"));
        proc.set(S("ad_FPXH00"), current ? QString() : number);
        proc.execProc();
        if (!proc.str(S("AS_YHMSG0")).trimmed().isEmpty()) {
            // Refused: nothing was sent outside, and the save rolls back.
            m_ask.message(S("票据作废失败!"), proc.str(S("AS_YHMSG0")) + u'\n' + proc.str(S("AS_SYSMSG")), Icon::Critical);
            return out;
        }
        if (mode >= 0 && invoice) {
            // Starts as a failure, so an exception from the service, which is only logged, ends
            // the same way as a nonzero answer.
            int result = -1;
            try {
                result = service.CallBillService(field, mode == 0 ? 3 : 13, 0, 0, 0, 0);
            } catch (const std::exception& e) {
                qCWarning(lcCorrections) << "e-bill void failed:" << e.what();
            }
            if (result != 0)
                return out;   // the service did not void it: nothing is recorded
            serviceVoided = true;
        }
        save.commit();
    } catch (const db::DbError& e) {
        if (serviceVoided) {
            // The service voided a number the database does not record: the re-transfer window
            // lists it.
            qCWarning(lcCorrections) << "void not saved after the e-bill service voided" << field;
            // Unwinding has already ended the save when this handler runs, so the log entry is not
            // part of what was rolled back.
            invoice::InvoicingSystem(m_db, m_ask, m_operator)
                .LogInvoicingTransfer(typeCode.trimmed(), current ? field : number, S("1"), 0, S("0"),
                                      S("电子票据已作废,本地保存失败"));
        }
        m_ask.message(S("票据作废失败!"), e.text(), Icon::Critical);
        return out;
    }
    out.voided = true;
    out.another = m_ask.message(swapNote(), S("恭喜，您已成功作废票据序号！ 是否同时作废其他票据？"), Icon::Question, Buttons::YesNo,
                                Answer::No) == Answer::Yes;
    return out;
}

} // namespace his::receipts
