/*
 * Carries out the steps of a charge window for one visit: loading the patient, choosing insurance
 * and account class, importing documents, entering items, changing ratios and re-pricing. The
 * methods share the visit (m_visit), the loaded patient (m_patient), the grid (m_bill), the import
 * state (m_import), the balances and the scheme policy (m_policy). load has to run before
 * loadView, chargeCaption, openAccount, checkupTurnsToCash and registrationLinesDue, which read
 * m_patient, and setSchemePolicy before imports, which depend on its flags. Steps that change grid
 * lines finish with recalcTotals. Refusals and failures go back as return values or through Ask.
 */
#include "FeeEntry.h"

#include "ChargeCatalog.h"
#include "FeeDocumentRules.h"
#include "VisitDocuments.h"
#include "common/engine/MoneyConversions.h"
#include "platform/core/Ask.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"

#include <algorithm>

namespace his::charge {

namespace {

// importDocument compares the visit's account class name with this text to decide whether the
// import is for cash, so it has to equal the name the catalogue gives that class.
const QString CashClassName = QStringLiteral("现金结算");
const QString DepositClassName = QStringLiteral("门诊预交金");

} // namespace

// Puts the names of the removed document kinds between the caller's opening words and the fixed
// ending. With both kinds removed the two names are joined; with neither, the ending follows the
// opening directly.
QString RepricingOutcome::doneText(const QString& done) const
{
    QString kinds;
    if (rxRemoved && ordersRemoved)
        kinds = QStringLiteral("\"处方单\"以及\"医技单\"");
    else if (rxRemoved)
        kinds = QStringLiteral("\"处方单\"");
    else if (ordersRemoved)
        kinds = QStringLiteral("\"医技单\"");
    return done + kinds + QStringLiteral("后再进行费用登记!");
}

// Copies the patient's insurance data into the visit and the bill context. Of the current class it
// fills centre class, category and patient class; the fee class number and name are used as the
// visit already holds them, so they must be set before the call.
const VisitPatient& FeeEntry::load(qint64 openerAccountClass)
{
    FeeVisit& v = m_visit;
    v.OpenerAccountClass = openerAccountClass;
    v.AccountClassId = openerAccountClass;
    m_patient = loadVisitPatient(m_db, v.PatientId);
    const VisitPatient& p = m_patient;
    v.FeeClassNo = p.feeClassNo;
    v.PatientInsCardNo = p.insCardNo;
    v.PatientInsId = p.insId;
    v.PatientStatusText = p.statusText;
    v.UnitName = p.unitName;
    v.InsuranceName = p.insuranceName;
    v.RuralCoopFlag = p.ruralCoopFlag;
    v.InsItemCodePrefix = p.itemCodePrefix;
    v.CatalogueLimited = p.catalogueLimited;
    v.IsClassCPatient = p.isClassC;
    v.current.centreClass = p.insCentreClass;
    v.current.category = p.insCategory;
    v.current.patientClass = p.insPatientClass;
    // This snapshot is what restoreInsClass goes back to and what later class changes are compared
    // with, so it has to be taken after the current class is complete.
    v.saved = v.current;
    m_bill.context.feeClassNo = v.current.feeClassNo;
    m_bill.context.feeClassName = v.current.feeClassName;
    balances.wallet = his::Money();
    return p;
}

// Reads the visit's account of one class and refreshes the balances from it. When no account is
// found the three amounts become zero, so figures of a class read earlier do not linger.
VisitAccount FeeEntry::readAccount(qint64 accountClassId)
{
    const VisitAccount account = loadVisitAccount(m_db, m_visit.PatientId, accountClassId, options.ybAsArrears);
    m_visit.InsAccountBalance = account.found ? insAccountBalanceFor(account, options.useInsBalance, options.ybAsArrears) : his::Money();
    balances.account = account.found ? account.total : his::Money();
    balances.arrearsAllowed = account.found ? account.allowedArrears : his::Money();
    return account;
}

// Writes the class to the visit and to the bill context together, because pricing on the bill
// works from the context. The saved class stays untouched, which is what makes restoreInsClass
// possible.
void FeeEntry::applyClass(const InsClass& c)
{
    m_visit.current = c;
    m_bill.context.feeClassNo = c.feeClassNo;
    m_bill.context.feeClassName = c.feeClassName;
}

void FeeEntry::restoreInsClass()
{
    applyClass(m_visit.saved);
}

// Changes the insurance class in stages: the limit on changes, the reason, the new class, then the
// certificate number for public medical care. No choice, a refusal or a declined question puts the
// saved class back and returns Restored. NoReason is returned before anything is applied, so the
// current class stays as it is.
ClassChangeResult FeeEntry::changeInsClass(const std::optional<InsClassChoice>& chosen, Ask& ask,
                                           const ReasonChooser& chooseReason)
{
    if (!chosen) {
        restoreInsClass();
        return ClassChangeResult::Restored;
    }
    // Earlier changes are counted for a cash bill, account class 0; for another class the check
    // receives 0 and skips the query.
    const bool cashBill = m_visit.AccountClassId == 0;
    const int earlier = cashBill ? insClassChangeCount(m_db, m_visit.PatientId) : 0;
    const ClassChangeCheck check = checkInsClassChange(earlier, options.classChangeLimit, cashBill);
    // Shown whether or not the change is refused, so a warning can also accompany a change that
    // goes on.
    if (!check.warning.isEmpty())
        ask.message(QStringLiteral("警告"), check.warning, Icon::Warning);
    if (check.refused) {
        restoreInsClass();
        return ClassChangeResult::Restored;
    }
    const QString prompt = QStringLiteral("该选择修改病人投保类别的原因!");
    const QString noReason = QStringLiteral("未选择修改病人投保类别的原因！");
    const QStringList reasons = changeReasons(options.classChangeReasons);
    // A bill with items needs the operator's consent and then a reason. An empty bill needs a
    // reason only under a policy that demands one.
    if (m_bill.hasItems()) {
        if (!ask.yes(QStringLiteral("确认"),
                     QStringLiteral("当前有已录入的费用，修改费别对这些已录入费用不影响（最好先将当前费用删除再进行修改费别操作！），是否继续？"))) {
            restoreInsClass();
            return ClassChangeResult::Restored;
        }
        const std::optional<QString> reason = chooseReason(prompt, reasons);
        if (!reason) {
            InsClassChangeReason.clear();
            ask.tell(QStringLiteral("提示"), noReason);
            return ClassChangeResult::NoReason;
        }
        InsClassChangeReason = *reason;
    } else if (const std::optional<QString> reason = chooseReason(prompt, reasons)) {
        InsClassChangeReason = *reason;
    } else if (m_policy.classChangeNeedsReason) {
        InsClassChangeReason.clear();
        ask.tell(QStringLiteral("提示"), noReason);
        restoreInsClass();
        return ClassChangeResult::Restored;
    } else {
        // Without items the change goes on without a reason.
        InsClassChangeReason.clear();
        ask.tell(QStringLiteral("提示"), noReason);
    }
    InsClass c;
    c.insName = QStringLiteral("(") + chosen->BRLBJC + QStringLiteral(")") + chosen->YBMC00;
    c.feeClassName = chosen->FBMC00;
    c.feeClassNo = chosen->FBBH00;
    c.centreClass = chosen->YBZXLB;
    c.category = chosen->YBLB00;
    c.patientClass = chosen->YBBRLB;
    // Must come before the certificate check, as checkPublicMedicalCert sends the fee class name
    // of the visit's current class.
    applyClass(c);

    const QString gy = QStringLiteral("公医");
    // The number is asked for when the class moves into public medical care. If the saved class
    // name already contains the word, a change between two such classes asks nothing.
    if (c.feeClassName.contains(gy) && !m_visit.saved.feeClassName.contains(gy)) {
        PublicMedicalCertNo = ask.input(QString(), QStringLiteral("请输入该病人的公医证号!")).value_or(QString());
        if (!checkPublicMedicalCert(PublicMedicalCertNo)) {
            // "N" refuses the class and restores the saved one, "M" lets the operator decide, "Y"
            // warns and goes on. With another value a failed check passes without a message,
            // though CertCheckMessage still holds the text.
            const QString mode = options.certCheckMode;
            if (mode == QLatin1String("N")) {
                ask.message(QStringLiteral("公医证号输入不对"),
                            CertCheckMessage + QStringLiteral(" 请重新修改投保类别,再次输入公医证号!"), Icon::Warning);
                restoreInsClass();
                return ClassChangeResult::Restored;
            }
            if (mode == QLatin1String("M")) {
                if (!ask.yes(QStringLiteral("确认"), CertCheckMessage + QStringLiteral(" 是否继续费用登记?"))) {
                    restoreInsClass();
                    return ClassChangeResult::Restored;
                }
            } else if (mode == QLatin1String("Y")) {
                ask.message(QStringLiteral("公医证号输入不对"), CertCheckMessage, Icon::Warning);
            }
        }
    }
    return ClassChangeResult::Applied;
}

// Lets a stored procedure judge the certificate number together with registration kind, patient
// name and fee class. A blank message means accepted; the message is kept in CertCheckMessage for
// the caller's dialogs and is cleared by a successful check.
bool FeeEntry::checkPublicMedicalCert(const QString& certNo)
{
    db::StoredProc sp(m_db, QStringLiteral("SP_SF_BRGHXX_YZ0000"));
    sp.set(QStringLiteral("AS_GHLBMC"), m_visit.RegKindName.trimmed());
    sp.set(QStringLiteral("AS_XM0000"), m_visit.PatientName.trimmed());
    sp.set(QStringLiteral("AS_FBMC00"), m_visit.current.feeClassName.trimmed());
    sp.set(QStringLiteral("AS_GFZH00"), certNo);
    sp.set(QStringLiteral("AD_GHY000"), options.operatorId);
    sp.set(QStringLiteral("AS_GHYXM0"), options.operatorName);
    sp.set(QStringLiteral("AD_CZYKS0"), options.operatorDeptId);
    sp.set(QStringLiteral("AD_GHKS00"), 0.0);
    sp.set(QStringLiteral("AD_JZYS00"), 0.0);
    sp.set(QStringLiteral("AS_JZYSXM"), QStringLiteral("0"));
    sp.set(QStringLiteral("AS_CZBZ00"), QStringLiteral("1"));
    sp.set(QStringLiteral("AS_SFNLYD"), QStringLiteral("0"));
    sp.set(QStringLiteral("AS_HZLB00"), QStringLiteral("0"));
    sp.set(QStringLiteral("AS_ICKH00"), QStringLiteral("0"));
    sp.execProc();
    const QString message = sp.str(QStringLiteral("AS_YHMSG0")).trimmed();
    CertCheckMessage = message;
    return message.isEmpty();
}

// Turns the tick of the box into an account class: ticked gives 1 and the deposit name, unticked 0
// and the cash name. Where the rule does not apply it returns nothing and leaves the visit alone.
// Only the id is set on the visit; the name goes back to the caller.
std::optional<QString> FeeEntry::notSendToInsurerClass(bool ticked)
{
    const FeeVisit& v = m_visit;
    // A card number equal to the insurance id is taken as the patient having no card of his own.
    const bool noOwnCard = v.PatientInsCardNo == v.PatientInsId;
    const bool applies = v.insured() && v.FeeClassNo == 3 &&
                         (noOwnCard || v.IsClassCPatient == QLatin1String("Y") || v.RuralCoopFlag == QLatin1String("1")) &&
                         options.regFeesAsCash;
    if (!applies)
        return std::nullopt;
    m_visit.AccountClassId = ticked ? 1 : 0;
    return ticked ? DepositClassName : CashClassName;
}

// Brings the grid's prescriptions in line with the account class: each gets flag "1" for class 0
// and "0" otherwise, and its amounts are read again. The visit's AccountClassId must be set before
// the call, and the totals have to be recalculated after it.
void FeeEntry::applyRxCashFlags()
{
    const QString flag = m_visit.AccountClassId == 0 ? QStringLiteral("1") : QStringLiteral("0");
    for (const QString& rx : prescriptionsOnGrid(m_bill)) {
        recordCashFlag(m_import.marks, rx, flag);
        refreshPrescriptionLines(m_db, m_bill, rx, repricesWhollyCash());
    }
}

// Takes back the "1" flags a cash visit may have recorded, by writing "0" over them. For other
// classes applyRxCashFlags has already recorded "0", so there is nothing to do. The amounts on the
// grid are not read again.
void FeeEntry::resetRxCashFlags()
{
    if (m_visit.AccountClassId != 0)
        return;
    for (const QString& rx : prescriptionsOnGrid(m_bill))
        recordCashFlag(m_import.marks, rx, QStringLiteral("0"));
}

// The order matters: the class is chosen first because the flags, the re-read amounts and the
// registration lines all depend on it, and the account is read last. An unknown name stops before
// anything changes. If the registration lines fail, the new class and the refreshed lines remain,
// but the balances are still the former ones.
AccountClassOutcome FeeEntry::changeAccountClass(const QString& name, int& currentRow)
{
    AccountClassOutcome out;
    out.refusal = selectAccountClass(name);
    if (out.refusal)
        return out;
    applyRxCashFlags();
    m_bill.recalcTotals();
    if (!followRegistrationLines(currentRow, out.failure, out.import))
        return out;
    out.account = readAccount(m_visit.AccountClassId);
    return out;
}

std::optional<QString> FeeEntry::selectAccountClass(const QString& name)
{
    const std::optional<AccountClass> cls = ChargeCatalog(m_db).accountClassByName(name);
    if (!cls)
        return QStringLiteral("您所输入的账户类别不存在,请重新输入!");
    m_visit.AccountClassId = cls->id;
    m_visit.AccountClassName = cls->name;
    return std::nullopt;
}

// Keeps the registration account lines in step with the account class: they are taken off first,
// then added again when the class is 0. Removing them first prevents duplicates when cash is
// chosen twice. Returns false only when adding them fails.
bool FeeEntry::followRegistrationLines(int& currentRow, std::optional<FailureForm>& failure,
                                       std::optional<ImportResult>& import)
{
    if (!options.regFeesAsCash || m_visit.FeeClassNo != 3)
        return true;
    m_bill.removeLinesOfKind(RowKindRegAccount);
    // Removing lines shortens the grid, so the row is pulled back into it: row 6 with 5 lines left
    // becomes row 4.
    currentRow = std::min(currentRow, m_bill.lineCount() - 1);
    if (m_visit.AccountClassId != 0)
        return true;
    if (!addRegistrationAccountLines(currentRow, failure, import))
        return false;
    m_visit.RegLinesAdded = 1;
    return true;
}

// A stored procedure supplies the bill number of the registration, and that bill is then imported
// like any other document. A message from the procedure fills failure and stops the import.
bool FeeEntry::addRegistrationAccountLines(int& currentRow, std::optional<FailureForm>& failure,
                                           std::optional<ImportResult>& import)
{
    db::StoredProc sp(m_db, QStringLiteral("SP_SF_YJJGHZXJ_EDIT00"));
    sp.set(QStringLiteral("AD_GHID00"), m_visit.RegistrationId);
    sp.set(QStringLiteral("AD_CZBZ00"), qint64(0));
    sp.execProc();
    m_visit.RegistrationBillNo = sp.integer(QStringLiteral("AD_DJH000"));
    const QString message = sp.str(QStringLiteral("AS_YHMSG0"));
    if (!message.trimmed().isEmpty()) {
        failure = FailureForm{QStringLiteral("操作失败"), message, sp.str(QStringLiteral("AS_SYSMSG"))};
        return false;
    }
    // Number 0 means there is no bill to import; the call still succeeds and import stays unset.
    if (m_visit.RegistrationBillNo != 0)
        import = importDocument(currentRow, QString::number(m_visit.RegistrationBillNo), ImportKindBill);
    return true;
}

// Puts the visit's open registration fees on the grid, starting at the current row if it is empty.
// currentRow moves along and ends on the last line written.
void FeeEntry::addOpenRegistrationLines(int& currentRow)
{
    for (const FeeLine& l : openRegistrationFeeLines(m_db, m_visit.RegistrationNo)) {
        // A filled current row: the empty last row, or a new one after it.
        if (m_bill.line(currentRow).hasItem()) {
            currentRow = m_bill.lineCount() - 1;
            if (m_bill.line(currentRow).hasItem()) {
                // A full grid ends the loop: the lines already placed stay and the rest are not
                // added.
                if (m_bill.isFull())
                    break;
                m_bill.appendLine();
                currentRow = m_bill.lineCount() - 1;
            }
        }
        m_bill.line(currentRow) = l;
    }
    // The totals are the grid's: the lines just added count.
    m_bill.recalcTotals();
}

// Decides which unbilled documents are imported at once and which merely light up as waiting.
// Nothing is imported here; the caller works through plan.now in order, prescriptions first and
// then orders.
VisitImportPlan FeeEntry::planVisitImport(int type, bool diseaseChosen, const QString& chosenDisease)
{
    VisitImportPlan plan;
    // A disease text counts only when one was chosen; otherwise the search runs with an empty one.
    const QString disease = diseaseChosen ? chosenDisease : QString();
    const auto rx = unbilledVisitDocuments(m_db, m_visit.PatientId, m_visit.RegistrationNo, UnbilledRx, type, disease);
    plan.rxAtOnce = m_policy.plainImport || !options.rxWaitForButton;
    if (!plan.rxAtOnce) {
        plan.rxWaiting = !rx.empty();
    } else {
        for (const UnbilledDocument& d : rx)
            plan.now.push_back({d.docNo, ImportKindRx});
    }
    const auto orders =
        unbilledVisitDocuments(m_db, m_visit.PatientId, m_visit.RegistrationNo, UnbilledOrder, type, disease);
    plan.ordersAtOnce = ordersImportAtOnce(options.autoSubmitOrders, m_visit.FeeClassNo, options.insuredShowsOrders,
                                           diseaseChosen, chosenDisease);
    if (!plan.ordersAtOnce) {
        plan.ordersWaiting = !orders.empty();
        return plan;
    }
    // A prescription linked to an order follows directly behind it, so the two are imported
    // together even when the other prescriptions wait for the button.
    for (const UnbilledDocument& d : orders) {
        plan.now.push_back({d.docNo, ImportKindOrder});
        if (!d.linkedRx.isEmpty())
            plan.now.push_back({d.linkedRx, ImportKindRx});
    }
    return plan;
}

// A line that came from a document, or a registration account line, is fixed; a hand-entered item
// may replace only the content of other lines.
bool FeeEntry::lineTakesItem(int row) const
{
    const FeeLine& l = m_bill.line(row);
    return l.docNo.trimmed().isEmpty() && !l.isRegAccountLine();
}

// Enters the package's lines from the given row on and moves row to where the grid says entry
// ended. When the grid runs out of rows the lines that fitted stay and are totalled, and the
// refusal text is returned.
std::optional<QString> FeeEntry::enterPackage(int& row, const std::vector<PackageLine>& lines, const IdName& dept,
                                              const IdName& doctor, const LineDefaults& defaults)
{
    bool complete = true;
    row = m_bill.enterPackage(row, lines, dept, doctor, defaults, complete);
    m_bill.recalcTotals();
    if (!complete)
        return QStringLiteral("您所输入的网格的行数已超出!");
    return std::nullopt;
}

// The defaults are put on the line after the item and before pricing, so that the price is worked
// out with them. Returns false, with the bill unchanged, when the line does not take an item.
bool FeeEntry::enterItem(int row, const PricedItem& item, const LineDefaults& defaults)
{
    if (!lineTakesItem(row))
        return false;
    m_bill.enterItem(row, item, options.restrictByNationalCode);
    m_bill.applyLineDefaults(row, defaults);
    m_bill.priceLine(row);
    m_bill.recalcTotals();
    return true;
}

std::optional<PricedItem> FeeEntry::itemById(const QString& itemId, const QString& hospitalId) const
{
    return ChargeCatalog(m_db).itemById(itemId, priceClasses(hospitalId));
}

std::optional<PricedItem> FeeEntry::itemByCode(const QString& code, const QString& hospitalId) const
{
    return ChargeCatalog(m_db).itemByCode(code, priceClasses(hospitalId));
}

// Lowers the account part of the bill to the ceiling and returns one notice for each ratio group
// that could not be brought down. Nothing returned means the ceiling did not apply; an empty list
// means it was applied without leftovers.
std::optional<QStringList> FeeEntry::applyAccountCeiling(his::Money ceiling)
{
    const qint64 fee = m_visit.FeeClassNo;
    // A ceiling of zero or less counts as none. The account total must exceed the ceiling: with a
    // ceiling of 100, a total of 150 is adjusted and a total of 100 is not.
    if (!options.visitSequence || ceiling <= his::Money() || fee == 1 || fee == 3 || !(ceiling < m_bill.totals().account) ||
        m_visit.insured())
        return std::nullopt;
    const CeilingResult result = m_bill.applyCeiling(ceiling);
    QStringList notices;
    for (const auto& [ratio, amount] : result.stuckGroups)
        notices << QStringLiteral("自付比例为%1的项目记账金额%2元无法调整到记账上限以内!").arg(ratio.text(), amount.toString(2));
    return notices;
}

// Text that is not an amount becomes zero, the value applyAccountCeiling treats as no ceiling.
void FeeEntry::setAccountCeiling(const QString& typed)
{
    m_accountCeiling = his::Money::parse(typed).value_or(his::Money());
}

// Each check can end the change before the bill is touched: items present, a class that permits
// it, a valid ratio, a reason, and the operator's password. Only after the last one are the lines
// changed and totalled, so a return of false leaves the amounts as they were.
bool FeeEntry::changeSelfPayRatio(Ask& ask, const ReasonChooser& chooseReason, const PasswordCheck& checkPassword)
{
    if (!m_bill.hasItems())
        return false;
    const QString insName = m_visit.current.insName;
    if (!insName.contains(QStringLiteral("公医")) && !insName.contains(QStringLiteral("特困"))) {
        ask.tell(QStringLiteral("提示"), QStringLiteral("该病人不是公医病人,不允许修改自费比例!"));
        return false;
    }
    const std::optional<QString> typed =
        ask.input(QString(), QStringLiteral("修改本次收费的所有项目自付比例!\n\r请输入新的自费比例："));
    if (!typed)
        return false;
    const ParsedRatio parsed = parseRatioInput(*typed);
    switch (parsed.kind) {
    case RatioInput::Empty:
        return false;
    case RatioInput::AboveOne:
        ask.message(QStringLiteral("输入错误"), QStringLiteral("您所输入新的自费比例不能大于1,请重新输入!"), Icon::Warning);
        return false;
    case RatioInput::Invalid:
        ask.message(QStringLiteral("输入错误"), QStringLiteral("您所输入新的自费比例无效,请重新输入!"), Icon::Warning);
        return false;
    case RatioInput::Valid:
        break;
    }
    // A reason given for the class change stands for this one too.
    if (InsClassChangeReason.isEmpty()) {
        const std::optional<QString> reason =
            chooseReason(QStringLiteral("该选择修改病人自费比例的原因!"), changeReasons(options.classChangeReasons));
        if (!reason) {
            RatioChangeReason.clear();
            ask.tell(QStringLiteral("提示"), QStringLiteral("未选择修改病人自费比例的原因！"));
            return false;
        }
        RatioChangeReason = *reason;
    }
    const std::optional<QString> password = ask.input(QString(), QStringLiteral("请输入用户登陆口令!"), {}, true);
    if (!password)
        return false;
    // The password must belong to the operator who is logged in, not just to some user. The test
    // for less than 1 also refuses a failed check when operatorId itself is 0 or negative.
    const int who = checkPassword(*password);
    if (who < 1 || who != options.operatorId) {
        ask.message(QStringLiteral("警告"), QStringLiteral("密码不对!"), Icon::Warning);
        return false;
    }
    applyBillSelfPayRatio(m_bill, parsed.ratio);
    m_bill.recalcTotals();
    return true;
}

// Gathers the visit, the options and the policy into one context, runs the importer and then
// applies the scheme's own treatment to the lines it added. currentRow is passed on by reference
// for the importer to move.
ImportResult FeeEntry::importDocument(int& currentRow, const QString& docNo, const QString& kind)
{
    const FeeVisit& v = m_visit;
    ImportContext c;
    c.patientId = QString::number(v.PatientId);
    c.insId = v.PatientInsId;
    c.centreClass = v.current.centreClass;
    c.patientClass = v.current.patientClass;
    c.feeClassNo = v.current.feeClassNo;
    c.feeClassName = v.current.feeClassName;
    // Compared with the saved class, so the importer learns that the class was changed on this
    // visit. The fee class number is compared trimmed, the centre class exactly.
    c.feeClassChanged = c.feeClassNo.trimmed() != v.saved.feeClassNo.trimmed() || v.current.centreClass != v.saved.centreClass;
    c.cashAccountClass = v.AccountClassName == CashClassName;
    c.registrationNo = v.RegistrationNo;
    c.siteHospitalId = options.siteHospitalId;
    c.skinTestNotChecked = options.skinTestNotChecked;
    c.insuredNoDecoction = options.insuredNoDecoction;
    c.firstDecoctionItem = options.firstDecoctionItem;
    c.decoctionSurcharge = options.decoctionSurcharge;
    c.orderReduction = options.orderReduction;
    // A scheme with a mapping class of its own switches the importer's insured mapping off;
    // mapSchemeLine looks the items up instead.
    c.insuredMapping = m_policy.mappingFeeClassName.isEmpty();
    // Plain import overrides the site's skin test and decoction settings set above, so this block
    // has to come after them.
    if (m_policy.plainImport) {
        c.skinTestNotChecked = QStringLiteral("N");
        c.insuredNoDecoction = QStringLiteral("N");
        c.firstDecoctionItem = QStringLiteral("0");
        c.decoctionSurcharge = QStringLiteral("0");
        c.plainDecoction = true;
    }
    m_bill.context.feeClassNo = c.feeClassNo;
    m_bill.context.feeClassName = c.feeClassName;
    // Remembers which rows held an item before the import. It must be taken now, as afterwards new
    // lines can no longer be told from old ones.
    std::vector<bool> held;
    for (const FeeLine& l : m_bill.lines())
        held.push_back(l.hasItem());
    ImportResult result = FeeImporter(m_db, m_bill, m_import).import(currentRow, c, docNo, kind);
    if (m_bill.context.schemeWhollyCash) {
        // Only rows filled by this import are mapped: those beyond the former grid and those that
        // were empty. With rows 0 and 1 filled and row 2 empty before, new items in rows 2 and 3
        // are mapped and 0 and 1 are left. The cash rule then covers the bill as a whole.
        for (int i = 0; i < m_bill.lineCount(); ++i)
            if ((size_t(i) >= held.size() || !held[size_t(i)]) && m_bill.line(i).hasItem())
                mapSchemeLine(m_bill.line(i));
        m_bill.applyWhollyCash();
        m_bill.recalcTotals();
    }
    return result;
}

bool FeeEntry::repricesWhollyCash() const
{
    // A scheme decides by the visit's insurance name, the base window by the insurance number.
    return m_policy.whollyCashMark.isEmpty() ? m_visit.insured() : m_bill.context.schemeWhollyCash;
}

// Replaces a line's insurance data with that of the scheme's fee class. Without a mapping class
// the line is untouched; without a matching row only the other-pay ratio is cleared.
void FeeEntry::mapSchemeLine(FeeLine& l)
{
    if (m_policy.mappingFeeClassName.isEmpty())
        return;
    // No line of the scheme's visit carries an other-pay ratio, mapped or not.
    l.otherRatio = Fixed4();
    // A prescription line counts as a drug only with a document number; a line of the same kind
    // without one was keyed in by hand and is looked up as a non-drug.
    const bool drug = l.rowKind == RowKindRx && !l.docNo.trimmed().isEmpty();
    const db::ResultSet rows = m_db.query(
        QStringLiteral("SELECT A.* FROM VW_SF_YBSFDY A, BM_BRFBB0 C WHERE A.FBBH00 = C.FBBH00 AND A.SFXMID = :item "
                       "AND A.YBZXLB = :centre AND A.SFYP00 = :drug AND C.FBMC00 = :scheme LIMIT 1"),
        {{QStringLiteral("item"), l.itemId.trimmed().toLongLong()},
         {QStringLiteral("centre"), m_visit.current.centreClass},
         {QStringLiteral("drug"), drug ? QStringLiteral("Y") : QStringLiteral("N")},
         {QStringLiteral("scheme"), m_policy.mappingFeeClassName}});
    if (rows.empty())
        return;
    const db::Row& r = rows.first();
    if (drug && r.str(u"SFXMID").trimmed().isEmpty()) {
        l.insItemCode = l.itemId;
    } else {
        l.itemId = r.str(u"SFXMID").trimmed();
        if (!(l.docNo.trimmed().isEmpty() && l.rowKind == RowKindRx))
            l.insItemCode = r.str(u"YBXMBH");
    }
    // Hand-keyed lines, prescription kind without a document number, keep the charge attribute
    // they already have.
    if (!(l.docNo.trimmed().isEmpty() && l.rowKind == RowKindRx))
        l.insChargeAttr = r.str(u"SFSX00");
    l.invoiceItemName = r.str(u"YBFPMC");
    l.insItemFlag = r.str(u"SFYBXM");
    l.invoiceItemCode = r.str(u"YBFPXM");
    // Order lines and drugs come from documents and get "0"; lines without a document of that sort
    // get "1".
    l.registerFlag = (l.rowKind == RowKindOrder || drug) ? QStringLiteral("0") : QStringLiteral("1");
}

void FeeEntry::setSchemePolicy(const FeeSchemePolicy& policy, const QString& visitInsName)
{
    m_policy = policy;
    // The empty test is needed because contains is true for an empty string: without it, a policy
    // with no mark would make every visit wholly cash.
    m_bill.context.schemeWhollyCash = !policy.whollyCashMark.isEmpty() && visitInsName.contains(policy.whollyCashMark);
    m_bill.context.feeClassCashRules = policy.feeClassCashRules;
}

// Sets up the account classes offered for a window mode and preselects the first one. The two
// registration modes set AccountClassId, the agency mode sets ProxyAccountClassId and leaves
// AccountClassId at 0. A mode not named here falls through with no classes loaded.
ChargeModeSetup FeeEntry::initChargeMode(const QString& mode, bool cardHolder, const QString& feeClassNo,
                                         qint64 noCardFeeClass, const QString& regSlipType)
{
    ChargeModeSetup out;
    m_visit.AccountClassId = 0;
    ChargeCatalog catalog(m_db);
    if (mode == QStringLiteral("收费登记") || mode == QStringLiteral("特约病人费用登记")) {
        out.known = true;
        out.caption = mode == QStringLiteral("特约病人费用登记") ? mode
                      : m_policy.chargeModeCaption.isEmpty() ? QStringLiteral("门诊病人费用登记")
                                                             : m_policy.chargeModeCaption;
        // The slip type is passed on only under a policy that restricts type 9 to cash; an empty
        // one never triggers that restriction in chargeModeAccountClasses.
        const QString slipType = m_policy.slipTypeNineCashOnly ? regSlipType : QString();
        out.classes = catalog.accountClasses(chargeModeAccountClasses(mode, cardHolder, feeClassNo, noCardFeeClass, slipType));
        if (!out.classes.empty())
            m_visit.AccountClassId = out.classes.front().id;
    } else if (mode == QStringLiteral("代办费录入")) {
        out.known = true;
        out.agency = true;
        out.caption = QStringLiteral("门诊病人代办费登记");
        out.classes = catalog.accountClassesWithoutDeposit();
        if (!out.classes.empty())
            m_visit.ProxyAccountClassId = out.classes.front().id;
    }
    out.accountClassId = m_visit.AccountClassId;
    out.agencyAccountClassId = m_visit.ProxyAccountClassId;
    return out;
}

// Sends the bill's documents one after another to the discount procedure, then takes their lines
// off the grid, since those still show the amounts from before. The user has to import the
// documents again to see the new ones.
RepricingOutcome FeeEntry::repriceDiscount(const QString& disease, qint64 deptId, qint64 doctorId)
{
    // Each document is re-priced in a save of its own; the first refusal ends the handling and the
    // documents before it stay re-priced (their lines stay on the bill until imported again).
    for (int i = 0; i < MaxLines; ++i) {
        const QString rx = m_bill.rxNumbers()[size_t(i)].trimmed();
        const QString order = m_bill.orderNumbers()[size_t(i)].trimmed();
        // Number slots may be empty anywhere in the list, so the loop skips them and goes on
        // instead of stopping at the first.
        if (rx.isEmpty() && order.isEmpty())
            continue;
        db::StoredProc sp(m_db, QStringLiteral("SP_SF_YJCF00_YHDJCL"));
        sp.set(QStringLiteral("AS_BZMC00"), disease);
        sp.set(QStringLiteral("AS_YJCFH0"), rx.isEmpty() ? order : rx);
        // Tells the procedure which kind of number it was given: "0" with a prescription, "1" with
        // an order.
        sp.set(QStringLiteral("AS_BZ0000"), rx.isEmpty() ? QStringLiteral("1") : QStringLiteral("0"));
        sp.set(QStringLiteral("AD_CZY000"), options.operatorId);
        sp.set(QStringLiteral("AD_KDKS00"), deptId);
        sp.set(QStringLiteral("AD_KDYS00"), doctorId);
        sp.set(QStringLiteral("AD_FBBH00"), common::SafeStrToId(m_visit.current.feeClassNo));
        sp.set(QStringLiteral("AS_YBLB00"), m_visit.current.category);
        sp.set(QStringLiteral("AS_YBZXLB"), m_visit.current.centreClass);
        db::SaveScope save(m_db);
        sp.execProc();
        // The procedure reports a refusal as text in an output parameter, so the message has to be
        // read before deciding between commit and rollback.
        const QString message = sp.str(QStringLiteral("AS_YHMSG0"));
        if (!message.trimmed().isEmpty()) {
            save.rollback();
            RepricingOutcome out;
            out.failure = FailureForm{QStringLiteral("操作失败"), message, sp.str(QStringLiteral("AS_SYSMSG"))};
            return out;
        }
        save.commit();
    }
    return takeDocumentsOff();
}

// Unlike the discount, this is one procedure call for the whole patient in a single save, so it
// succeeds or is rolled back as a unit. After a refusal the lines stay on the grid; after success
// they are taken off.
RepricingOutcome FeeEntry::repriceHardship()
{
    db::SaveScope save(m_db);
    db::StoredProc sp(m_db, QStringLiteral("SP_SF_YJD000_TKTSCL"));
    sp.set(QStringLiteral("AS_BRID00"), m_visit.PatientId);
    sp.set(QStringLiteral("AD_CZY000"), options.operatorId);
    sp.set(QStringLiteral("AS_CZYXM0"), options.operatorName);
    sp.set(QStringLiteral("AS_FBMC00"), m_visit.current.feeClassName.trimmed());
    sp.execProc();
    const QString message = sp.str(QStringLiteral("AS_YHMSG0"));
    if (!message.trimmed().isEmpty()) {
        save.rollback();
        RepricingOutcome out;
        out.failure = FailureForm{QStringLiteral("操作失败"), message, sp.str(QStringLiteral("AS_SYSMSG"))};
        return out;
    }
    save.commit();
    return takeDocumentsOff();
}

// Removes the prescription and order lines and notes which kinds were really there; doneText
// builds its wording from the two flags. Lines of other kinds stay and are totalled again.
RepricingOutcome FeeEntry::takeDocumentsOff()
{
    RepricingOutcome out;
    out.rxRemoved = m_bill.removeLinesOfKind(RowKindRx) > 0;
    out.ordersRemoved = m_bill.removeLinesOfKind(RowKindOrder) > 0;
    m_bill.recalcTotals();
    return out;
}

// Works out which controls the window shows for the loaded patient. It mixes m_patient with the
// visit's current class, so the hardship button and the serial field follow a class change while
// the rest follows the patient as loaded.
LoadView FeeEntry::loadView()
{
    const VisitPatient& p = m_patient;
    const bool feeClass3 = p.feeClassNo == 3;
    LoadView view;
    view.itemQueryButton = options.itemQueryInterface && feeClass3;
    view.hardshipButton = options.letteredSite && m_visit.current.insName.contains(QStringLiteral("特困"));
    view.insClassLookup = options.insClassLookup;
    view.ceilingPanel = options.visitSequence && p.feeClassNo != 1 && !feeClass3;
    if (view.ceilingPanel)
        view.defaultSelfPayRatio = defaultSelfPayRatio(m_db, p.feeClassNo, p.insCategory);
    // The later assignment wins: a class C patient is ticked even when partialCaseNotSent is off.
    // An insured patient with neither condition sees the box only through showPartialInsurance,
    // and its tick is not set here.
    if (p.insured()) {
        const bool classC = p.isClassC == QLatin1String("Y");
        const bool partialCase = !p.ownInsCard() || p.rural();
        view.partialBoxVisible = options.showPartialInsurance || classC || partialCase;
        if (partialCase)
            view.partialBoxChecked = options.partialCaseNotSent;
        if (classC)
            view.partialBoxChecked = true;
    }
    view.publicMedicalSerial = options.letteredSite && m_visit.current.feeClassName.contains(QStringLiteral("市公医"));
    return view;
}

// Builds the window caption in one of three forms: the scheme's own heading, the lettered site's
// form for fee class 3 and category "1", or the general one.
QString FeeEntry::chargeCaption(const QString& insBalanceText)
{
    const FeeVisit& v = m_visit;
    const QString name = v.PatientName.trimmed();
    if (!m_policy.loadCaptionHead.isEmpty()) {
        // A scheme's window names every slot, empty or not.
        QString head = m_policy.loadCaptionHead;
        if (m_policy.loadCaptionShowsBalance)
            head += QStringLiteral("医保账户余额:") + insBalanceText.trimmed() + QStringLiteral(" 、");
        return head + QStringLiteral("姓名:") + name + QStringLiteral("、类别:") + v.PatientStatusText.trimmed() +
               QStringLiteral("、单位:") + v.UnitName.trimmed() + u']';
    }
    if (options.letteredSite && m_patient.feeClassNo == 3 && v.current.category == QLatin1String("1")) {
        db::StoredProc fn(m_db, QStringLiteral("SP_SF_PTYBBRZFJE"));
        fn.set(QStringLiteral("P_BRID00"), v.PatientId);
        fn.execProc();
        const QString result = fn.str(QStringLiteral("Result"));
        // An empty result leaves PtResultText as it was, so the caption shows the text obtained by
        // an earlier call.
        if (!result.isEmpty())
            PtResultText = result;
        return QStringLiteral("费用登记 -- [") + PtResultText + QStringLiteral(" 、姓名:") + name + QStringLiteral("、类别:医保]");
    }
    // A slot with nothing to show is left out, so a self-paying patient's caption holds no empty labels.
    QStringList parts;
    if (!insBalanceText.trimmed().isEmpty())
        parts << QStringLiteral("医保账户余额:") + insBalanceText.trimmed() + u' ';
    parts << QStringLiteral("姓名:") + name;
    if (!v.PatientStatusText.trimmed().isEmpty())
        parts << QStringLiteral("类别:") + v.PatientStatusText.trimmed();
    if (!v.UnitName.trimmed().isEmpty())
        parts << QStringLiteral("单位:") + v.UnitName.trimmed();
    return QStringLiteral("门诊病人费用登记 -- [") + parts.join(u'、') + u']';
}

// Derives the maternity and partial-insurance boxes and the document types to import from the
// visit's disease. The two callbacks are asked only when needed: applies for fee class 3 with an
// interface other than "SY", and maternityDisease only after applies said yes.
DiseaseOutcome FeeEntry::diseaseOutcome(bool feeClass3, bool walkIn, const VisitDisease& disease,
                                        const QString& interfaceKindUpper, const QString& settleType,
                                        const std::function<bool()>& applies,
                                        const std::function<bool(const QString&)>& maternityDisease)
{
    DiseaseOutcome out;
    if (feeClass3) {
        out.partialBoxCleared = !disease.code.isEmpty();
        if (interfaceKindUpper == QLatin1String("SY")) {
            out.maternityInterface = out.maternityShown = out.maternityChecked = true;
        } else if ((out.maternityApplies = applies())) {
            out.maternityInterface = out.maternityShown = true;
            out.maternityChecked = maternityDisease(disease.code);
        }
    }
    // A walk-in has no visit documents to fetch, so it leaves without import types.
    if (walkIn)
        return out;
    out.byDisease = disease.count != 0 && disease.chosen;
    // Without a chosen disease the list holds the single type 0, so the caller still makes one
    // import pass.
    out.importTypes = out.byDisease ? specialDiseaseImportTypes(settleType) : std::vector<int>{0};
    return out;
}

// Chooses the account the window opens with: the opener's class, or the proxy class set by
// initChargeMode. The account is read for that class even where the visit itself is switched to
// cash, class 0.
OpeningAccount FeeEntry::openAccount(qint64 accountClass, bool byOpener)
{
    const VisitPatient& p = m_patient;
    OpeningAccount out;
    if (options.insuredCashOnly && p.insured()) {
        const std::vector<AccountClass> cash = ChargeCatalog(m_db).accountClasses({0});
        if (!cash.empty())
            out.cashClass = cash.front().name;
        m_visit.AccountClassId = 0;
    }
    // readAccount stores the account's total in balances.account, so the replacement below has to
    // come after it.
    out.account = readAccount(byOpener ? accountClass : m_visit.ProxyAccountClassId);
    // The opening shows the cash and transfer parts, not the whole balance.
    balances.account = out.account.balance;
    if (out.account.found && !(options.insuredKeepsClassList && p.insured()))
        out.shownClass = out.account.className;
    // A card holder here is a fee class 3 patient with his own insurance card, neither rural nor
    // class C. If registration fees are taken as cash, his visit starts in class 0.
    const bool cardHolder = p.feeClassNo == 3 && p.ownInsCard() && !p.rural() && p.isClassC != QLatin1String("Y");
    if (cardHolder && options.regFeesAsCash) {
        m_visit.AccountClassId = 0;
        out.cardHolderCash = true;
    }
    return out;
}

// True when a check-up disease was found for an insured patient who is without his own card, class
// C or rural, and the partial box is not ticked already.
bool FeeEntry::checkupTurnsToCash(const QString& checkupDisease, bool partialBoxChecked) const
{
    const VisitPatient& p = m_patient;
    const bool partialCase = !p.ownInsCard() || p.isClassC == QLatin1String("Y") || p.rural();
    return !checkupDisease.isEmpty() && p.insured() && !partialBoxChecked && partialCase && options.regFeesAsCash;
}

// RegLinesAdded is set to 1 by followRegistrationLines after a successful addition, which keeps
// the lines from being added a second time.
bool FeeEntry::registrationLinesDue() const
{
    return m_patient.feeClassNo == 3 && options.regFeesAsCash && m_visit.AccountClassId == 0 && m_visit.RegLinesAdded != 1;
}

QString FeeEntry::walletCardFlag()
{
    if (!options.useEWallet)
        return QStringLiteral("0");
    // The namespace has to be written out: inside the class the plain name finds this member,
    // which takes no arguments, and hides the free function.
    return charge::walletCardFlag(m_db, m_visit.PatientId);
}

std::optional<QString> FeeEntry::ceilingReminder()
{
    if (options.ceilingFeeClasses.isEmpty())
        return std::nullopt;
    // Qualified for the same reason as in walletCardFlag: the member of this name hides the free
    // function.
    return charge::ceilingReminder(m_db, options.ceilingFeeClasses, m_visit.RegistrationId);
}

// Clears the account balance and the allowed arrears, then shows the deposit, account class 1, if
// the option asks for it and the account exists. It reads the account directly instead of through
// readAccount, so the arrears stay zero and the visit's insurance balance is not changed.
std::optional<his::Money> FeeEntry::cashVisitDeposit()
{
    // A cash visit is charged to no account: only the deposit shown counts.
    balances.account = balances.arrearsAllowed = his::Money();
    if (!options.cashShowsDeposit)
        return std::nullopt;
    const VisitAccount deposit = loadVisitAccount(m_db, m_visit.PatientId, 1, false);
    if (!deposit.found)
        return std::nullopt;
    balances.account = deposit.balance;
    return deposit.balance;
}

// Department and doctor fall back separately: a visit with a department but no doctor gives its
// own department and the doctor of the grid line.
std::pair<qint64, qint64> FeeEntry::repricingDoctor(int row) const
{
    const FeeLine& line = m_bill.line(row);
    return {VisitDeptId != 0 ? VisitDeptId : common::SafeStrToId(line.execDeptId),
            VisitDoctorId != 0 ? VisitDoctorId : common::SafeStrToId(line.doctorId)};
}

// Limit 1 bars prescriptions, 2 bars orders and 3 bars both; other values bar nothing. With limit
// 2, orders are refused and prescriptions pass.
std::optional<QString> FeeEntry::regKindRefusal(int regKindLimit, bool orders)
{
    if (regKindLimit != (orders ? 2 : 1) && regKindLimit != 3)
        return std::nullopt;
    return orders ? QStringLiteral("该号别不能开医技单！") : QStringLiteral("该号别不能开处方单！");
}

std::optional<QString> FeeEntry::patientNameRefusal(const QString& name)
{
    if (!name.trimmed().isEmpty())
        return std::nullopt;
    return QStringLiteral("请选择病人姓名");
}

bool FeeEntry::sexAccepted(const QString& sex) { return sex == QStringLiteral("男") || sex == QStringLiteral("女"); }

// The name can be edited only without a registration, id 0, and with the entry option at "Y".
bool FeeEntry::patientNamesLocked(qint64 registrationId, const QString& tempRxNameEntry)
{
    return registrationId != 0 || tempRxNameEntry != QLatin1String("Y");
}

bool FeeEntry::hardshipRepricingOffered(const QString& deptHospitalId, const QString& feeClassName)
{
    return deptHospitalId == QLatin1String("A") && feeClassName.contains(QStringLiteral("特困"));
}

// Due when the class moves into the city's public medical care, not when the old class name
// already contained it.
bool FeeEntry::publicMedicalSerialDue(const QString& newFeeClassName, const QString& oldFeeClassName)
{
    const QString cityPublic = QStringLiteral("市公医");
    return newFeeClassName.contains(cityPublic) && !oldFeeClassName.contains(cityPublic);
}

// Finds the cell that Enter leads to. The step starts as the present cell, so a branch that sets
// nothing keeps the cursor where it is.
GridStep FeeEntry::enterStep(int row, int column)
{
    using C = FeeColumns;
    GridStep step{row, column, std::nullopt};
    // Columns below the limit move within the row; from the limit on, Enter goes to the next row.
    // The limit is 14 when the ratio columns are keyed and the policy has no plain walk, else 12.
    const int limit = options.ratioColumnsKeyed && !m_policy.plainGridWalk ? 14 : 12;
    const FeeLine& l = m_bill.line(row);
    if (column < limit) {
        // Without an item the cursor stays on the name. With one it goes to the price if that is
        // still zero, otherwise straight to the quantity.
        if (column == C::Name) {
            if (l.hasItem())
                step.column = l.price.isZero() ? C::Price : C::Quantity;
        } else if (column == C::Quantity) {
            step.column = options.quantityWalksToDept && !m_policy.plainGridWalk ? C::Dept : C::SelfPaid;
        } else if (column >= C::SelfPaid) {
            // A blank cell holds the cursor until it is filled, and the walk within the row never
            // goes past the ratio column.
            if (!C::cellText(l, column).trimmed().isEmpty())
                step.column = std::min(column + 1, int(C::Ratio));
        } else {
            step.column = column + 1;
        }
    } else if (!C::cellText(l, column).trimmed().isEmpty() || !l.docNo.trimmed().isEmpty()) {
        if (m_bill.isFull()) {
            step.refusal = QStringLiteral("您所输入的网格的行数已超出!");
            return step;
        }
        // A row is appended only when leaving the last one; from a row further up the cursor moves
        // to the line that already exists.
        if (row == m_bill.lineCount() - 1)
            m_bill.appendLine();
        step.row = row + 1;
        step.column = C::Name;
    }
    return step;
}

// Gives the row to stand on after an import. A filled last row yields a newly appended one, an
// empty row yields itself. Nothing is returned for a filled row further up or when the grid is
// full, so the caller has no new row to go to.
std::optional<int> FeeEntry::rowAfterImport(int row)
{
    const bool lastRow = row == m_bill.lineCount() - 1;
    if (lastRow && m_bill.line(row).hasItem()) {
        if (m_bill.isFull())
            return std::nullopt;
        m_bill.appendLine();
        return m_bill.lineCount() - 1;
    }
    if (!m_bill.line(row).hasItem())
        return row;
    return std::nullopt;
}

// Built from the visit's current class at each call, so items looked up after a class change are
// priced by the new class.
PriceClasses FeeEntry::priceClasses(const QString& hospitalId) const
{
    return {m_visit.current.feeClassNo.trimmed(), m_visit.current.centreClass, m_visit.current.patientClass, hospitalId};
}

// Lists the account class ids a mode may offer, in order of preference, as initChargeMode
// preselects the first class the catalogue returns for them. Class 0 is part of each list.
std::vector<int> FeeEntry::chargeModeAccountClasses(const QString& mode, bool cardHolder, const QString& feeClassNo,
                                                    qint64 noCardFeeClass, const QString& regSlipType)
{
    if (mode == QStringLiteral("特约病人费用登记"))
        return {0, 1, 4};
    // A patient without a card counts as a card holder if his fee class is the configured one:
    // with noCardFeeClass 5, fee class "5" gives {0, 1}, and slip type "9" reduces that to {0}.
    // The test against 0 keeps an unset option from matching a fee class that converts to 0.
    const bool asCardHolder = cardHolder || (noCardFeeClass != 0 && common::SafeStrToId(feeClassNo) == noCardFeeClass);
    if (asCardHolder && regSlipType.trimmed() != QLatin1String("9"))
        return {0, 1};
    return {0};
}

} // namespace his::charge
