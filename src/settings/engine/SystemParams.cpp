/*
 * Moves the system parameters between the session values, the dialog's SysParams and the stored
 * procedure. ShownSysParams turns stored codes into texts and switches with a default for unknown
 * values, CheckSysParams looks for the first bad field, and SaveSysParams stores the lot and calls
 * ApplySysParams once the commit is through. The check has to come before the save, because
 * SaveSysParams converts the number texts without testing them again. The flags use two codings,
 * "Y"/"N" and "1"/"0", and each field must keep its own in both directions.
 */
#include "SystemParams.h"

#include "platform/db/StoredProc.h"
#include "session/ChargeParameters.h"
#include "session/LoginIni.h"
#include "session/Parameter.h"

namespace his::settings {

namespace {

// For the flags that ShownSysParams compares with "Y". A flag written with oneZero instead would
// read back as off.
QString yn(bool b)
{
    return b ? QStringLiteral("Y") : QStringLiteral("N");
}

// For the three flags that ShownSysParams compares with "1": the insurance invoice, the medical
// record page and the automatic receipt number.
QString oneZero(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

// A preview/direct pair shows preview for "N" and direct for anything else.
QString pairValue(const QString& stored)
{
    // An empty or unknown stored value therefore shows as direct, and saving the dialog then
    // stores "Y" for it.
    return stored == u"N" ? QStringLiteral("N") : QStringLiteral("Y");
}

// toInt also fails on a number outside the range of int, so "20" passes while "", "20.5" and
// "3000000000" do not.
bool isWholeNumber(const QString& text)
{
    bool ok = false;
    text.trimmed().toInt(&ok);
    return ok;
}

} // namespace

// The position in this list is what LookupFieldIndex returns, and the names themselves are stored
// and checked by CheckSysParams. Renaming an entry would make names stored earlier invalid.
const QStringList& LookupMethodNames()
{
    static const QStringList names{QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("拼音码"),
                                   QStringLiteral("五笔码")};
    return names;
}

// The order ties four functions together: position 0 is code "Y", 1 is "N" and 2 is any other
// code. MatchModeIndex has these numbers written out, so a change of order must reach it too.
const QStringList& MatchModeTexts()
{
    static const QStringList texts{QStringLiteral("向后模糊匹配"), QStringLiteral("前后模糊匹配"),
                                   QStringLiteral("完全模糊匹配")};
    return texts;
}

QString MatchModeText(const QString& storedMode)
{
    if (storedMode == u"Y")
        return MatchModeTexts()[0];
    if (storedMode == u"N")
        return MatchModeTexts()[1];
    // Any code other than "Y" or "N" ends here, an empty one included. MatchModeCode turns this
    // text into "X", so such a code becomes "X" at the next save.
    return MatchModeTexts()[2];
}

int LookupFieldIndex(const QString& methodName)
{
    // Gives -1 for a name that is not in the list, for example an empty one, so test the result
    // before using it as an index.
    return int(LookupMethodNames().indexOf(methodName));
}

int MatchModeIndex(const QString& storedMode)
{
    return storedMode == u"Y" ? 0 : storedMode == u"N" ? 1 : 2;
}

// The reverse of MatchModeText, by exact comparison: a text with a blank added matches neither of
// the first two and gives "X".
QString MatchModeCode(const QString& shownText)
{
    if (shownText == MatchModeTexts()[0])
        return QStringLiteral("Y");
    if (shownText == MatchModeTexts()[1])
        return QStringLiteral("N");
    return QStringLiteral("X");
}

// Only reads the session values and does not ask the database, so it shows what is in effect in
// this process.
SysParams ShownSysParams()
{
    using namespace session;
    SysParams p;
    p.imeName = chargeParameters.operatorLookup.imeName;
    p.lookupMethodName = chargeParameters.operatorLookup.lookupMethodName;
    p.matchModeText = MatchModeText(chargeParameters.operatorLookup.lookupMatchMode);
    p.recordCount = QString::number(chargeParameters.operatorLookup.lookupRecordCount);
    p.validDays = QString::number(chargeParameters.patients.registrationValidDays);
    p.showToolbar = chargeParameters.operatorLookup.showToolbar == u"Y";
    p.invoiceDirect = pairValue(chargeParameters.operatorPrinting.printInvoiceDirect);
    p.regSlipDirect = pairValue(chargeParameters.operatorPrinting.printRegSlipDirect);
    p.depositSlipDirect = pairValue(chargeParameters.operatorPrinting.printDepositSlipDirect);
    p.dailyListDirect = pairValue(chargeParameters.operatorPrinting.printDailyListDirect);
    p.medicalRecordDirect = pairValue(chargeParameters.operatorPrinting.printMedicalRecordDirect);
    p.statementDirect = pairValue(chargeParameters.operatorPrinting.printStatementDirect);
    // Three states: "N" and "Y" are kept as they are, and everything else becomes "M".
    p.settlementMode = chargeParameters.operatorPrinting.printSettlementMode == u"N" || chargeParameters.operatorPrinting.printSettlementMode == u"Y" ? chargeParameters.operatorPrinting.printSettlementMode
                                                                                  : QStringLiteral("M");
    // The two defaults differ: an unset deposit refund slip shows as "N", an unset refund
    // statement as "Y". Each comparison names the one value that departs from the default.
    p.depositRefundSlip = chargeParameters.operatorPrinting.printDepositRefundSlip == u"Y" ? QStringLiteral("Y") : QStringLiteral("N");
    p.refundStatement = chargeParameters.operatorPrinting.refundPrintStatement == u"N" ? QStringLiteral("N") : QStringLiteral("Y");
    p.insuranceInvoice = chargeParameters.insurance.printInsuranceInvoice == u"1";
    p.medicalRecordPage = chargeParameters.regSlip.printMedicalRecordPage == u"1";
    p.autoReceiptNo = chargeParameters.numberBooks.autoReceiptNo == u"1";
    p.newInvoiceFormat = chargeParameters.operatorPrinting.useNewInvoiceFormat == u"Y";
    p.invoicingSystem = chargeParameters.operatorPrinting.useInvoicingSystem == u"Y";
    return p;
}

// Stops at the first problem, so the order of the tests decides which message the operator sees.
// Nothing is changed here, and no value means that the parameters passed.
std::optional<SysParamsRefusal> CheckSysParams(const SysParams& p, const QStringList& installedInputMethods)
{
    const QString system = QStringLiteral("系统提示");
    const QString hint = QStringLiteral("提示");
    if (p.imeName.isEmpty())
        return SysParamsRefusal{QStringLiteral("请输入汉字输入法的内容!"), system, QStringLiteral("edInputMethod")};
    if (p.lookupMethodName.isEmpty())
        return SysParamsRefusal{QStringLiteral("请输入辅助输入法的查询方式!"), system, QStringLiteral("edInputMethodType")};
    // The name is trimmed for this comparison only; p keeps the text as typed, and that text is
    // what gets saved.
    if (!installedInputMethods.contains(p.imeName.trimmed()))
        return SysParamsRefusal{QStringLiteral("您所选择的汉字输入法不是有效的输入法,请重新输入!"), hint,
                                QStringLiteral("edInputMethod"), true};
    // The method must match a listed name exactly, since LookupFieldIndex later finds it in the
    // same way.
    if (!LookupMethodNames().contains(p.lookupMethodName))
        return SysParamsRefusal{QStringLiteral("您所选择的辅助输入法的查询方式不是有效的方式,请重新输入!"), hint,
                                QStringLiteral("edInputMethodType"), true};
    if (p.validDays.trimmed().isEmpty())
        return SysParamsRefusal{QStringLiteral("请输入挂号的有限天数!"), system, QStringLiteral("edGHYXTS")};
    if (p.matchModeText.trimmed().isEmpty())
        return SysParamsRefusal{QStringLiteral("请输入匹配方向!"), system, QStringLiteral("edPPFX00")};
    // The look-up edits take the count as a number of rows: anything but a whole number is refused.
    if (!isWholeNumber(p.recordCount))
        return SysParamsRefusal{QStringLiteral("返回记录数只能是整数!"), system, QStringLiteral("edJLS000")};
    return std::nullopt;
}

SaveOutcome SaveSysParams(db::Connection& db, qint64 operatorId, const SysParams& p)
{
    SaveOutcome out;
    db::SaveScope save(db);
    db::StoredProc proc(db, QStringLiteral("SP_SF_PARAMS_SETUP0"));
    proc.set(QStringLiteral("AD_YGBH00"), operatorId);
    // The days go in as a number, while the record count below goes in as trimmed text. toInt
    // gives 0 for text that is no number, without any error.
    proc.set(QStringLiteral("AD_GHYXTS"), p.validDays.trimmed().toInt());
    proc.set(QStringLiteral("AS_HZSRF0"), p.imeName);
    proc.set(QStringLiteral("AS_FZSRF0"), p.lookupMethodName);
    proc.set(QStringLiteral("AS_DYYBFP"), oneZero(p.insuranceInvoice));
    proc.set(QStringLiteral("AS_MZBLH0"), oneZero(p.medicalRecordPage));
    proc.set(QStringLiteral("AS_PJHSC0"), oneZero(p.autoReceiptNo));
    proc.set(QStringLiteral("AS_MZFP00"), p.invoiceDirect);
    proc.set(QStringLiteral("AS_MZGHD0"), p.regSlipDirect);
    proc.set(QStringLiteral("AS_MZYJJD"), p.depositSlipDirect);
    proc.set(QStringLiteral("AS_MZRQD0"), p.dailyListDirect);
    proc.set(QStringLiteral("as_MZBLDY"), p.medicalRecordDirect);
    proc.set(QStringLiteral("AS_TBAR00"), yn(p.showToolbar));
    proc.set(QStringLiteral("AS_NEWFPGS"), yn(p.newInvoiceFormat));
    proc.set(QStringLiteral("AS_QYKPXT"), yn(p.invoicingSystem));
    // The procedure receives the code and not the shown text: "前后模糊匹配" goes in as "N".
    proc.set(QStringLiteral("AS_XHPP00"), MatchModeCode(p.matchModeText));
    proc.set(QStringLiteral("AS_FHJLS0"), p.recordCount.trimmed());
    proc.set(QStringLiteral("as_DYJSD0"), p.settlementMode);
    proc.set(QStringLiteral("as_JSDDY0"), p.statementDirect);
    proc.set(QStringLiteral("as_YJJTK0"), p.depositRefundSlip);
    proc.set(QStringLiteral("as_DYJSTK"), p.refundStatement);
    proc.execProc();
    // An empty message after trimming means success. Otherwise both messages go back to the
    // caller, saved stays false and the session values are not touched.
    out.userMessage = proc.str(QStringLiteral("AS_YHMSG0")).trimmed();
    out.systemMessage = proc.str(QStringLiteral("AS_SYSMSG"));
    if (!out.userMessage.isEmpty())
        return out;   // the save rolls back
    save.commit();
    // Comes after the commit, so a failed commit that throws leaves the running program on its old
    // settings.
    ApplySysParams(p);
    out.saved = true;
    return out;
}

// Works on the session values alone and stores nothing, so the settings it puts into effect last
// only for this process unless they were saved as well.
void ApplySysParams(const SysParams& p)
{
    using namespace session;
    // Trimmed in the same way as in isWholeNumber, so a count that passed the check converts to
    // the same number here.
    chargeParameters.operatorLookup.lookupRecordCount = p.recordCount.trimmed().toInt();
    // Kept as the code, because ShownSysParams passes this value to MatchModeText. With the shown
    // text in its place, every mode would read back as the third one.
    chargeParameters.operatorLookup.lookupMatchMode = MatchModeCode(p.matchModeText);
    chargeParameters.operatorLookup.imeName = p.imeName;
    chargeParameters.operatorLookup.lookupMethodName = p.lookupMethodName;
    chargeParameters.operatorLookup.showToolbar = yn(p.showToolbar);
    chargeParameters.operatorPrinting.printInvoiceDirect = p.invoiceDirect;
    chargeParameters.operatorPrinting.printRegSlipDirect = p.regSlipDirect;
    chargeParameters.operatorPrinting.printDepositSlipDirect = p.depositSlipDirect;
    chargeParameters.operatorPrinting.printDailyListDirect = p.dailyListDirect;
    chargeParameters.operatorPrinting.printMedicalRecordDirect = p.medicalRecordDirect;
    chargeParameters.operatorPrinting.printStatementDirect = p.statementDirect;
    chargeParameters.operatorPrinting.printSettlementMode = p.settlementMode;
    chargeParameters.operatorPrinting.printDepositRefundSlip = p.depositRefundSlip;
    chargeParameters.operatorPrinting.refundPrintStatement = p.refundStatement;
    // The switches go back as "Y" or "N", the form in which ShownSysParams compares them.
    chargeParameters.operatorPrinting.useNewInvoiceFormat = yn(p.newInvoiceFormat);
    chargeParameters.operatorPrinting.useInvoicingSystem = yn(p.invoicingSystem);
}

} // namespace his::settings
