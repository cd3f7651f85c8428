/*
 * Carries the rules of the outpatient registration page: finding the patient, checking the day's
 * earlier registrations, pricing the visit and taking a number table. RegistrationSettings is
 * loaded first from the charge parameters and passed to the lookups and the fee calculation.
 * RegistrationLookups turns database rows into PatientFields, asks the clerk where a decision is
 * needed, and reports the outcome in a result value with the field to focus. RegistrationState
 * holds what was chosen for the current patient, with the card patient and the patient found
 * otherwise in separate fields, and is cleared between patients.
 */
#include "PatientRegistration.h"

#include "common/engine/Lookups.h"
#include "platform/core/Text.h"
#include "NumberTablePicker.h"

#include "session/ChargeParameters.h"
#include "session/Parameter.h"
#include "platform/db/Dialect.h"
#include "server/tables/Registrations.h"

namespace his::registration {

namespace {

QString yuan(Money m) { return m.toString(2) + S("元"); }

// Text that is not a valid yyyyMMdd date gives `blank`, so the caller decides what a missing date
// means.
QDate ymd(const QString& text, const QDate& blank)
{
    const QDate d = QDate::fromString(text.trimmed(), S("yyyyMMdd"));
    return d.isValid() ? d : blank;
}
} // namespace

// Either part can be absent: with a fixed fee of 5 and a record book of 1 the result is 6, without
// the book 5, and without a fixed fee just the book's 1.
Money RegistrationSettings::openingFee(bool recordBook) const
{
    return (fixedFee() ? fixedRegFee : Money()) + (recordBook ? recordBookFee : Money());
}

// An empty result means the visit kind does not decide. A first visit decides only when the
// setting is on, whereas a return visit switches the record book off whatever the setting.
std::optional<bool> RegistrationSettings::recordBookFor(const QString& visitKind) const
{
    if (visitKind == S("初诊") && recordBookOnFirstVisit)
        return true;
    if (visitKind == S("复诊"))
        return false;
    return std::nullopt;
}

// The tests run in order and the first match wins. Enter comes first, so leaving the field is
// judged by the doctor already in it, not by the typed text.
DoctorKey doctorFieldKey(int key, Qt::KeyboardModifiers modifiers, const QString& typed, const QString& doctor,
                         bool blankDoctorAllowed)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return doctor.trimmed().isEmpty() && !blankDoctorAllowed ? DoctorKey::DoctorMissing : DoctorKey::GoOn;
    if (typed == QLatin1String("*"))
        return DoctorKey::FreeRegistration;
    // A space also opens the picker, which lets the clerk open it without a search letter.
    if (typed.size() == 1 && (typed[0] == u' ' || typed[0].isLetterOrNumber()))
        return DoctorKey::NumberTablePicker;
    // Navigation, Alt combinations, function keys and Escape are passed on; what remains, such as
    // other punctuation or Backspace, is swallowed, so the field cannot be edited by hand.
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab || (modifiers & Qt::AltModifier) ||
        (key >= Qt::Key_F1 && key <= Qt::Key_F12) || key == Qt::Key_Escape)
        return DoctorKey::Passed;
    return DoctorKey::Swallowed;
}

QString RegistrationCaption(const QString& mode)
{
    return mode == QLatin1String("1") ? QStringLiteral("门诊病人特殊挂号") : QStringLiteral("门诊病人挂号登记");
}

// The result is the `mode` of PickerFilter. Appointment priority needs only a timed registration,
// while advance numbers also need the card page; on another page the priority "提前" falls back to
// ordinary numbers, "0".
QString NumberTablePickerMode(bool cardPage, bool timed, const QString& priority)
{
    if (timed && priority == S("预约"))
        return S("1");
    if (cardPage && timed && priority == S("提前"))
        return S("2");
    return S("0");
}

// The database uses "0" as well as blank for a missing number, so both count as not set: " 0 " is
// unset, "00" is set.
bool isSet(const QString& value)
{
    const QString v = value.trimmed();
    return !v.isEmpty() && v != QLatin1String("0");
}

// The result is a snapshot of the parameters. A later parameter change reaches the page only
// through a new load.
RegistrationSettings RegistrationSettings::load(db::Connection& db)
{
    using namespace session;
    RegistrationSettings s;
    s.regSlipType = chargeParameters.regSlip.regSlipType;
    s.cardlessFeeClass = chargeParameters.patients.paramXtBrbykfb;
    s.fixedFeeClass = chargeParameters.registration.ghlbbh.trimmed().isEmpty() ? S("-100000") : chargeParameters.registration.ghlbbh.trimmed();
    s.recordBookOnFirstVisit = chargeParameters.registration.ghczsbbgbf == QLatin1String("Y");
    s.feeClassChangeable = chargeParameters.registration.gfbrsfkazfgh.trimmed() == QLatin1String("Y");
    s.publicMedicalLimit = chargeParameters.registration.gybrdtghxdcs;
    s.cardWithRegistration = chargeParameters.registration.xjghsk.trimmed() == QLatin1String("Y");
    s.depositFeeClasses = chargeParameters.registration.depositRegFeeClasses;
    s.alwaysDeposit = chargeParameters.registration.brghdjdkyjj == QLatin1String("Y");
    s.cashOnly = parameterValue(S("SF_XJGHSFSYYJJ"), S("N")).trimmed() == QLatin1String("Y");
    s.slipOnCardPage = chargeParameters.registration.ckbrsyghd == QLatin1String("Y");
    s.slipNumbersFromBook = chargeParameters.numberBooks.autoReceiptNo == QLatin1String("1");
    s.itemInsuranceChecks = chargeParameters.insurance.paramSfxmybjk;
    s.insuredExcludedItem = chargeParameters.registration.xmybzlfid;
    s.departmentFromTableEditable = chargeParameters.registration.ysxdhghkssfyxxg;
    s.webAppointments = chargeParameters.registration.sfqyakyygh;
    s.insuredFeesSettled = chargeParameters.registration.ybghfjf.trimmed() == QLatin1String("Y");
    // The parameter holds the charge item's number as text, so the item's id is cast to text for
    // the comparison. An item with a NULL price counts as 0.
    s.recordBookFee = db.queryValue(S("SELECT COALESCE(i.SFJE00, 0) FROM BM_YYSFXM i JOIN XT_XTCS00 p ON p.NAME00 = :name "
                                      "AND TRIM(p.VALUE0) = CAST(i.SFXMID AS TEXT)"),
                                    {{S("name"), S("SF_BLGBFSFXMBH")}})
                          .toMoney();
    // The fixed fee is read only when fixed fees apply and the configured item is a whole number.
    // Otherwise, or when the item does not exist, fixedRegFee keeps its initial value.
    bool numeric = false;
    const qint64 item = chargeParameters.registration.ghxmbh.trimmed().toLongLong(&numeric);
    if (s.fixedFee() && numeric) {
        const db::ResultSet rows = db.query(S("SELECT SFJE00 FROM BM_YYSFXM WHERE SFXMID = :item"), {{S("item"), item}});
        if (!rows.empty())
            s.fixedRegFee = rows.first().money(u"SFJE00");
    }
    return s;
}

// Looks up the patient's uncancelled registrations of the day and decides between three endings:
// an ordinary question, a question that demands a change to self-pay, or a flat refusal. The
// public-medical count is returned too, because LoadPatientByCard uses it to choose the focus.
SameDayCheck CheckSameDayRegistrations(db::Connection& db, Ask& ask, const RegistrationSettings& settings, const QDate& day,
                                       const QDate& today, qint64 patientId)
{
    const QString label = day == today ? S("当天") : day.toString(S("yyyy-MM-dd"));
    const db::Params params{{S("patient"), patientId}, {S("day"), day.toString(S("yyyyMMdd"))}};
    // The left join keeps a registration whose department is not in the department table; it is
    // still counted, only without a department name.
    const db::ResultSet rows = db.query(
        S("SELECT b.BMMC00, a.JZYSXM FROM SF_BRXXB0 a LEFT JOIN BM_BMBM00 b ON b.BMBH00 = a.GHKS00 "
          "WHERE a.BRID00 = :patient AND a.GHRQ00 = :day AND ") + tables::Registrations::notCancelled(u"a") + S(" ORDER BY a.GHID00"),
        params);
    // Builds the text for the question, such as "内科(张三)  外科  "; the brackets are left out when no
    // doctor is recorded.
    QString list;
    for (const db::Row& r : rows) {
        list += r.str(u"BMMC00");
        if (const QString doctor = r.str(u"JZYSXM").trimmed(); !doctor.isEmpty())
            list += S("(") + doctor + S(")");
        list += S("  ");
    }
    SameDayCheck check;
    const int limit = settings.publicMedicalLimit;
    // Fewer registrations than the limit cannot contain enough public-medical ones, so the second
    // query is saved and the count keeps its initial value.
    if (limit >= 1 && rows.size() >= limit)
        check.publicMedicalRegs = db.queryValue(S("SELECT COUNT(1) FROM SF_BRXXB0 a JOIN BM_BRFBB0 c ON c.FBBH00 = a.FBBH00 "
                                                  "WHERE c.FBMC00 LIKE '%公医%' AND a.BRID00 = :patient AND a.GHRQ00 = :day "
                                                  "AND ") + tables::Registrations::notCancelled(u"a"),
                                                params)
                                      .toInt();
    // Below the limit only the ordinary question remains. With limit 2 and three registrations of
    // which one is public-medical, 2 > 1 holds and the clerk is merely asked; with two
    // public-medical ones the limit applies. No earlier registration means no question.
    if (limit < 1 || limit > check.publicMedicalRegs) {
        if (!list.trimmed().isEmpty())
            check.stop = !ask.yes(S("提示"), S("该病人") + label + S("已在‘") + list + S("’挂过号，是否继续？"), Answer::No);
        return check;
    }
    const QString n = QString::number(limit);
    // When the fee class may be changed, reaching the limit is not final: the clerk can go on
    // after being told that the patient must become self-pay.
    if (settings.feeClassChangeable) {
        check.stop = !ask.yes(S("提示"),
                              S("该公医病人") + label + S("挂公医号已达") + n + S("次,系统限定") + label +
                                  S("已不能再挂公医号了,费别修改为“自费”后才可以再挂号！是否继续？"),
                              Answer::No);
        return check;
    }
    ask.message(S("提示"), S("该公医病人") + label + S("挂号已达") + n + S("次,系统限定") + label + S("已不能再进行挂号了！"),
                Icon::Question, Buttons::Ok);
    check.stop = true;
    return check;
}

// Serves rows from the card, record number and other-patient views alike, so these must share the
// column names read here.
PatientFields RegistrationLookups::fields(const db::Row& r) const
{
    PatientFields p;
    p.id = r.integer(u"BRID00");
    p.recordNo = r.str(u"BRBLH0").trimmed();
    p.name = r.str(u"BRXM00");
    p.sex = r.str(u"BRXB00");
    p.birthDate = ymd(r.str(u"BRCSRQ"), m_today);
    p.age = ageFromBirthDate(p.birthDate, m_today);
    p.feeClass = r.str(u"FBMC00");
    p.state = r.str(u"BRZTQK");
    p.insuranceClassName = r.str(u"YBLBMC");
    p.certNo = r.str(u"BRZJBH");
    p.certKind = r.str(u"BRZJLX");
    p.nation = r.str(u"BRMZ00");
    p.occupation = r.str(u"BRZY00");
    p.unit = r.str(u"TYDWMC");
    p.address = r.str(u"BRJTDZ");
    p.visitKind = r.str(u"BRLX00").trimmed();
    p.publicAccount = r.str(u"BRGFZH");
    p.phone = r.str(u"BRDH00");
    p.marital = r.str(u"BRHYZK");
    p.preferential = r.str(u"SFYD00").trimmed() == QLatin1String("1");
    p.specialPriority = r.str(u"SFYXJB").trimmed() == QLatin1String("1");
    p.insCardNo = r.str(u"YBKH00").trimmed();
    p.insPersonId = r.str(u"YBID00").trimmed();
    p.feeClassCode = r.str(u"FBBH00").trimmed();
    p.insClassCode = r.str(u"YBLB00").trimmed();
    p.insPatientClass = r.str(u"YBBRLB").trimmed();
    p.ruralCoopFlag = r.str(u"SFXNH0").trimmed();
    // The type follows from the insurance card number alone; a stored "0" makes the patient
    // self-pay.
    p.patientType = isSet(p.insCardNo) ? S("医保病人") : S("自费病人");
    // The column is tested for first, so a row without GRSFEN leaves the label empty.
    if (const QString kind = r.has(u"GRSFEN") ? r.str(u"GRSFEN").trimmed() : QString(); !kind.isEmpty())
        p.cardKindLabel = kind + S("卡病人");
    return p;
}

// Chooses the prepaid account in two steps: an account of class 1 with money on it wins; failing
// that, a fee class on the deposit list gets the same account with a zero balance. Otherwise the
// default choice is returned.
AccountChoice RegistrationLookups::account(qint64 patientId, const QString& feeClassCode) const
{
    // The balance is rounded to two decimals before the test, so a remainder of 0.004 counts as
    // empty. A negative balance still counts as an account.
    const db::ResultSet rows = m_db.query(S("SELECT B.JFLBMC, A.ZYE000, A.JFLBID FROM SF_BRZHXX A JOIN BM_BRJFLB B ON B.JFLBID = A.JFLBID "
                                            "WHERE A.BRID00 = :patient AND A.JFLBID = 1 AND ROUND(A.ZYE000, 2) <> 0"),
                                          {{S("patient"), patientId}});
    AccountChoice a;
    if (!rows.empty()) {
        a = {true, rows.first().money(u"ZYE000"), int(rows.first().integer(u"JFLBID")), 1, rows.first().str(u"JFLBMC")};
    } else if (m_settings.depositFeeClasses.contains(S(",") + feeClassCode + S(","))) {
        // The commas around the code prevent partial matches: "1" is not found in ",12,13,", but
        // is in ",1,12,". The configured list therefore needs a comma at both ends.
        a = {true, Money(), 1, 1, {}};
    }
    return a;
}

// On failure it has already told the clerk and set the result, so callers just return `out`. On
// success it also fills a blank visit kind with "初诊", which later steps rely on.
bool RegistrationLookups::insuranceClassFound(CardLookup& out) const
{
    const db::ResultSet classes =
        m_db.query(S("SELECT YBMC00 FROM IC_YBBRLB WHERE YBLB00 = :cls"), {{S("cls"), out.patient.insClassCode}});
    if (classes.empty()) {
        m_ask.message(S("系统提示"), S("医保类别数据不完整,病人挂号失败,请与系统管理员联系!"), Icon::Question, Buttons::Ok);
        out.result = CardLookup::Result::InsuranceClassMissing;
        return false;
    }
    out.insuranceName = classes.first().str(u"YBMC00").trimmed();
    if (out.patient.visitKind.isEmpty())
        out.patient.visitKind = S("初诊");
    return true;
}

// The order matters: the patient is read first, then the same-day check may end the lookup before
// any account is chosen, then the insurance class is verified. Result::Found is set last, so an
// early return never reports success.
CardLookup RegistrationLookups::LoadPatientByCard(const QString& cardNo)
{
    CardLookup out;
    const db::ResultSet rows = m_db.query(S("SELECT * FROM VW_BM_BRXXB0 WHERE ICKH00 = :card"), {{S("card"), cardNo.trimmed()}});
    if (rows.empty()) {
        m_ask.message(S("系统提示"), S("系统查找不到该就诊卡对应的病人的账户信息，请重新输入卡号进行查找!"), Icon::Question, Buttons::Ok);
        return out;
    }
    const db::Row& r = rows.first();
    out.patient = fields(r);
    // A record number of "0" stands for none yet, so the clerk may type one.
    out.recordNoWritable = out.patient.recordNo == QLatin1String("0");
    if (m_settings.regSlipType == QLatin1String("9")) {
        out.recordNoWritable = false;
        out.sexWritable = false;
    }
    const SameDayCheck day = CheckSameDayRegistrations(m_db, m_ask, m_settings, m_today, m_today, out.patient.id);
    out.publicMedicalRegsToday = day.publicMedicalRegs;
    if (day.stop) {
        out.result = CardLookup::Result::Stopped;
        return out;
    }
    out.account = account(out.patient.id, out.patient.feeClassCode);
    // The account name is dropped on the card path; LoadCardPatientByRecordNo keeps it.
    out.account.text.clear();
    // Replaces the choice but carries over the balance just read, so this has to follow the
    // account lookup.
    if (m_settings.alwaysDeposit)
        out.account = {false, out.account.balance, 1, 1, {}};
    // Comes after the deposit setting and so overrides it: with both on, the account class and
    // item end as 0.
    if (m_settings.cashOnly) {
        out.account.accountClass = 0;
        out.account.item = 0;
    }
    if (!insuranceClassFound(out))
        return out;
    // Reads the visit kind after insuranceClassFound, so a patient without one is treated as a
    // first visit here. In other cases recordBook keeps its initial value.
    if (out.patient.visitKind == S("初诊") && m_settings.recordBookOnFirstVisit)
        out.recordBook = true;
    else if (out.patient.visitKind == S("复诊"))
        out.recordBook = false;
    // An empty record number must be typed in, which reopens the field even if slip type "9"
    // closed it above.
    if (out.patient.recordNo.isEmpty()) {
        out.recordNoWritable = true;
        out.focus = CardFocus::RecordNo;
    } else {
        out.focus = CardFocus::Preferential;
    }
    // Overrides the focus chosen above. The clerk gets here at the limit only by agreeing to go on
    // as self-pay, so the fee class is the next field to change.
    if (m_settings.publicMedicalLimit > 0 && out.publicMedicalRegsToday >= m_settings.publicMedicalLimit)
        out.focus = CardFocus::FeeClass;
    out.result = CardLookup::Result::Found;
    return out;
}

// Finds a patient of the cardless fee class by record number; the same number under another fee
// class is not found. As on the card path, Found is set only at the end.
CardLookup RegistrationLookups::LoadCardPatientByRecordNo(const QString& recordNo)
{
    CardLookup out;
    const db::ResultSet rows = m_db.query(S("SELECT * FROM VW_BM_BRXXB1 WHERE FBBH00 = :fee AND BRBLH0 = :record"),
                                          {{S("fee"), m_settings.cardlessFeeClass}, {S("record"), recordNo.trimmed()}});
    if (rows.empty()) {
        m_ask.message(S("系统提示"), S("系统查找不到该病历号对应的病人的账户信息，请重新输入卡号进行查找!"), Icon::Question, Buttons::Ok);
        out.focus = CardFocus::RecordNo;
        return out;
    }
    out.patient = fields(rows.first());
    out.patient.cardKindLabel.clear();
    out.account = account(out.patient.id, out.patient.feeClassCode);
    // Set before the insurance class check, so a lookup that fails there also returns with this
    // focus.
    out.focus = CardFocus::Preferential;
    if (!insuranceClassFound(out))
        return out;
    if (out.patient.recordNo.isEmpty()) {
        out.recordNoWritable = true;
        out.focus = CardFocus::RecordNo;
    }
    out.result = CardLookup::Result::Found;
    return out;
}

// Kind 1 searches the public-medical account number, kind 2 the certificate number, and other
// values the record number. An unmatched text returns silently with the default result, leaving
// the caller to react.
OtherLookup RegistrationLookups::LoadOtherPatient(int kind, const QString& text)
{
    OtherLookup out;
    const char* sql = kind == 1   ? "SELECT * FROM VW_SF_BRXX00 WHERE BRGFZH = :key"
                      : kind == 2 ? "SELECT * FROM VW_SF_BRXX00 WHERE BRZJBH = :key"
                                  : "SELECT * FROM VW_SF_BRXX00 WHERE BRBLH0 = :key";
    const db::ResultSet rows = m_db.query(S(sql), {{S("key"), text.trimmed()}});
    if (rows.empty())
        return out;
    const PatientFields p = fields(rows.first());
    // An insured patient is refused before `out.patient` is filled, so the caller receives no data
    // to register with.
    if (isSet(p.insCardNo)) {
        m_ask.message(S("系统提示"), S("您所要挂号的病人是医保病人,请先医保刷卡后再进行该病人的医保挂号!"), Icon::Question, Buttons::Ok);
        out.result = OtherLookup::Result::InsuredRefused;
        return out;
    }
    out.patient = p;
    // A patient already on file counts as a return visit, whatever visit kind the row holds.
    out.patient.visitKind = S("复诊");
    const SameDayCheck day = CheckSameDayRegistrations(m_db, m_ask, m_settings, m_today, m_today, p.id);
    out.publicMedicalRegsToday = day.publicMedicalRegs;
    if (day.stop) {
        out.result = OtherLookup::Result::Stopped;
        return out;
    }
    // The card is looked for only when registrations can issue one; otherwise patientHasCard keeps
    // its initial value and says nothing about the patient.
    if (m_settings.cardWithRegistration)
        out.patientHasCard =
            m_db.queryValue(S("SELECT COUNT(*) FROM IC_YHXX00 WHERE BRID00 = :patient"), {{S("patient"), p.id}}).toInt() > 0;
    out.result = OtherLookup::Result::Known;
    return out;
}

// Works out the page's fee from the chosen class, department and visit kind. It starts from
// `previous`, so parts that cannot be worked out yet keep their earlier amounts and texts, while
// parts that can are replaced, not added to.
PageFee RecomputeFee(db::Connection& db, const RegistrationSettings& settings, const FeeInput& input, const PageFee& previous)
{
    const QString cls = input.className.trimmed();
    if (cls.isEmpty())
        return previous;
    PageFee fee = previous;
    // The class fee: the first price of the class that is not an appointment's (nor reduced, for
    // a preferential patient).
    QString sql = S("SELECT SFJE00 FROM VW_SF_GHF000 WHERE GHLBMC = :cls");
    if (input.preferential)
        sql += S(" AND YDJM00 = 'N'");
    sql += S(" AND SFYY00 = 'N' ORDER BY GHFID0");
    const db::ResultSet classRows = db.query(sql, {{S("cls"), cls}});
    // A class without a price row costs zero; the previous class fee is not kept.
    fee.classFee = classRows.empty() ? Money() : classRows.first().money(u"SFJE00");
    fee.classFeeText = cls + S(":") + yuan(fee.classFee);

    const QString dept = input.departmentNo.trimmed();
    // Without a department, outside special mode, the surcharge stays as it was and the record
    // book and card fees below are not added.
    if (dept.isEmpty() && !input.specialMode)
        return fee;
    // Cleared before the sum, so repeated calls with the same input give the same amount.
    fee.surcharge = Money();
    fee.surchargeText.clear();
    // Three scopes: rows valid for every department (FJGHKS is NULL), rows of the given
    // department, or, in special mode without a department, rows with no department condition.
    const auto surcharges = [&](bool everyDepartment) {
        QString q = S("SELECT FPXMMC, XMMC00, SFJE00 FROM VW_SF_FJGHF0 WHERE BRLBMC = :kind AND LBMC00 = :cls");
        db::Params params{{S("kind"), input.visitKind.trimmed()}, {S("cls"), cls}};
        if (everyDepartment) {
            q += S(" AND FJGHKS IS NULL");
        } else if (!dept.isEmpty()) {
            q += S(" AND FJGHKS = :dept");
            params.push_back({S("dept"), dept.toLongLong()});
        }
        if (input.excludeInsuredItem) {
            q += S(" AND FJFFBH <> :item");
            params.push_back({S("item"), settings.insuredExcludedItem});
        }
        return db.query(q + S(" ORDER BY FJID00"), params);
    };
    // The department's own surcharges replace the general ones; the two are not mixed. One row for
    // the department is enough to leave the general rows out.
    db::ResultSet rows = surcharges(false);
    if (rows.empty())
        rows = surcharges(true);
    const bool byItemName = settings.regSlipType == QLatin1String("4");
    for (const db::Row& r : rows) {
        const Money price = r.money(u"SFJE00");
        fee.surcharge += price;
        fee.surchargeText += (byItemName ? r.str(u"XMMC00") : r.str(u"FPXMMC")).trimmed() + S(":") + yuan(price) + S(";");
    }
    // The record book goes to the surcharge for an insured person and to the class fee for others.
    // With a class fee of 10 and a book of 1, the uninsured class fee becomes 11 while its text
    // still lists the two amounts separately.
    if (input.recordBook) {
        if (input.insuredPerson) {
            fee.surcharge += settings.recordBookFee;
            fee.surchargeText += S(";病历工本费:") + yuan(settings.recordBookFee);
        } else {
            fee.classFee += settings.recordBookFee;
            fee.classFeeText += S(";病历工本费:") + settings.recordBookFee.plainText() + S("元");
        }
    }
    // The card fee raises the amount only; classFeeText does not mention it.
    if (input.addCardFee)
        fee.classFee += input.cardFee;
    return fee;
}

// Copies the picked row and derives the counts that remain, so the page needs no further query for
// them.
NumberTableChoice TakeNumberTable(const db::Row& row, const RegistrationSettings& settings)
{
    NumberTableChoice c;
    c.className = row.str(u"GHLBMC");
    c.departmentName = row.str(u"GHKSMC");
    c.departmentNo = row.str(u"GHKSBH");
    c.doctorName = row.str(u"YSXM00");
    c.doctorNo = row.str(u"GHYSBH");
    c.NumberTableId = row.integer(u"GHHBID");
    const double daily = row.number(u"MRXHS0");
    const double reserved = row.number(u"YYXHS0");
    const double given = row.number(u"GHYGHS");
    const double reservedGiven = row.number(u"GHYYHS");
    // GHYGHS includes the appointments already used, so these are taken out before comparing with
    // the walk-in share. With 30 numbers, 10 reserved, 12 given and 4 of those by appointment, 30
    // - 10 - (12 - 4) leaves 12, and 10 - 4 leaves 6 appointments.
    c.NumbersLeft = daily - reserved - (given - reservedGiven);
    c.AppointmentNumbersLeft = reserved - reservedGiven;
    // Negative while numbers remain: 12 given of 30 is -18. Above zero, more were given than the
    // daily quota.
    c.NumbersOverQuota = given - daily;
    c.ExtraNumbersAllowed = row.str(u"SFZJGH");
    c.DoctorCertNo = row.str(u"YSZJHM");
    // A table without a department must leave the field open, whatever the setting says.
    c.departmentEnabled = c.departmentName.trimmed().isEmpty() || settings.departmentFromTableEditable;
    return c;
}

// The values are passed by position, so their order has to match the member order of
// SpecialRegistration.
SpecialRegistration SpecialRegistration::fromLogin()
{
    using namespace session;
    return {chargeParameters.specialRegistration.feeClass, chargeParameters.specialRegistration.insuranceClass, chargeParameters.specialRegistration.maritalStatus, chargeParameters.specialRegistration.visitKind,
            chargeParameters.specialRegistration.preferential, chargeParameters.specialRegistration.priority,  chargeParameters.specialRegistration.doctorName,     chargeParameters.specialRegistration.deptName,
            chargeParameters.specialRegistration.type};
}

// Finds the table for the preset special registration through the same listing as the picker, in
// its ordinary mode. An empty result covers both an incomplete preset and no matching table.
std::optional<NumberTableChoice> findSpecialNumberTable(db::Connection& db, const RegistrationSettings& settings,
                                                        const SpecialRegistration& special, const QDateTime& now,
                                                        const QTime& visitTime)
{
    // A blank department or class names no table (the picker's filter would take it as "any").
    if (!special.configured() || special.deptName.trimmed().isEmpty() || special.type.trimmed().isEmpty())
        return std::nullopt;
    PickerFilter filter;
    filter.date = now.date();
    // Tables of today that end before the visit time are left out by this floor.
    filter.minEndTime = visitTime.toString(S("HH:mm:ss"));
    filter.department = special.deptName;
    filter.className = special.type;
    // The doctor's name must match exactly; among several tables of that doctor the first in
    // listing order is taken.
    for (const db::Row& row : listNumberTables(db, filter, now))
        if (row.str(u"YSXM00") == special.doctorName)
            return TakeNumberTable(row, settings);
    return std::nullopt;
}

// With automatic numbering off, no number is read and the clerk types them. With it on the fields
// are read-only, and the slip number is filled only if slips also come from a number book.
ReceiptNumbers LoadReceiptNumbers(db::Connection& db, bool autoNumbers, bool slipFromBook, qint64 operatorId)
{
    ReceiptNumbers out;
    if (!autoNumbers)
        return out;
    out.readOnly = true;
    const auto current = [&](const char* kind) { return common::GetCurrentReceiptNo(db, S(kind), operatorId); };
    if (slipFromBook)
        out.slipNo = current("0");
    out.receiptNo = current("1");
    return out;
}

// The names come back trimmed and in class code order; an unknown fee class gives an empty list.
QStringList insuranceClassesOfFeeClass(db::Connection& db, const QString& feeClassName)
{
    QStringList out;
    for (const db::Row& r : db.query(S("SELECT A.YBMC00 FROM IC_YBBRLB A JOIN BM_BRFBB0 B ON A.FBBH00 = B.FBBH00 "
                                       "WHERE B.FBMC00 = :fee ORDER BY A.YBLB00"),
                                     {{S("fee"), feeClassName.trimmed()}}))
        out << r.str(u"YBMC00").trimmed();
    return out;
}

// The "*" sets generated record numbers apart from typed ones, as in "*1234". Each call uses up a
// sequence value, so call it only when a number is really needed.
QString NewRecordNo(db::Connection& db) { return S("*") + QString::number(db.nextValue(S("SQ_BM_BRXXB0_BRBLH0"))); }

// Goes from the employee to the certificate number and department, then from the department to its
// code. A non-numeric or unknown employee number leaves both codes at their initial values; an
// unknown department leaves only deptCode so.
InsuranceDoctorCodes LoadInsuranceDoctorCodes(db::Connection& db, const QString& employeeNo)
{
    InsuranceDoctorCodes out;
    bool numeric = false;
    const qint64 id = employeeNo.trimmed().toLongLong(&numeric);
    if (!numeric)
        return out;
    const db::ResultSet doctors =
        db.query(S("SELECT BMBH00, YSZJHM FROM BM_YGBM00 WHERE YGBH00 = :lvYGBH00"), {{S("lvYGBH00"), id}});
    if (doctors.empty())
        return out;
    out.certNo = doctors.first().str(u"YSZJHM").trimmed();
    const db::ResultSet depts = db.query(S("SELECT YYKSBM FROM BM_BMBM00 WHERE BMBH00 = :lvBMBH00"),
                                         {{S("lvBMBH00"), doctors.first().integer(u"BMBH00")}});
    if (!depts.empty())
        out.deptCode = depts.first().str(u"YYKSBM").trimmed();
    return out;
}

// An empty result means no card with this number in state '0'. A card found with a NULL amount
// gives a deposit of 0, so the two cases can be told apart.
std::optional<Money> stockCardDeposit(db::Connection& db, const QString& cardNo)
{
    const db::ResultSet rows = db.query(S("SELECT COALESCE(ICKJE0, 0) AS JE0000 FROM IC_YHXX00 WHERE ICKH00 = :card AND ZT0000 = '0'"),
                                        {{S("card"), cardNo.trimmed()}});
    if (rows.empty())
        return std::nullopt;
    return rows.first().money(u"JE0000");
}

db::ResultSet listContractedUnits(db::Connection& db, UnitSearch kind, const QString& typed)
{
    QString sql = S("SELECT * FROM BM_TYDWB0 WHERE SFYX00 = 'Y'");
    db::Params params;
    if (const QString text = typed.trimmed(); !text.isEmpty()) {
        // The column name comes from these fixed choices, so joining it into the SQL adds no typed
        // text; the typed part is bound as a parameter.
        const char* column = kind == UnitSearch::Pinyin ? "PY0000" : kind == UnitSearch::Wubi ? "WB0000" : "DWBH00";
        // Ignores case and matches from the start of the code. The ESCAPE clause pairs with
        // escapeLike, so a typed % or _ is looked for literally.
        sql += S(" AND UPPER(") + S(column) + S(") LIKE UPPER(:code) ESCAPE '\\'");
        params.push_back({S("code"), db::escapeLike(text) + S("%")});
    }
    return db.query(sql + S(" ORDER BY DWBH00"), params);
}

// Counts calendar years, not birthdays: born 2000-12-31 and seen on 2024-01-01 gives 24. An
// invalid date gives 0.
int ageFromBirthDate(const QDate& birth, const QDate& today)
{
    return birth.isValid() ? today.year() - birth.year() : 0;
}

// Keeps the month and day of the picker, or of today if it is invalid, and changes the year only,
// so ageFromBirthDate gives the same age back.
QDate birthDateFromAge(int age, const QDate& picker, const QDate& today)
{
    const int year = today.year() - age;
    const QDate from = picker.isValid() ? picker : today;
    // Only 29 February can be missing in the new year: from 2024-02-29, age 1 gives 2023-02-28.
    const int day = QDate(year, from.month(), 1).daysInMonth() < from.day() ? 28 : from.day();
    return QDate(year, from.month(), day);
}

// Saves the values that outlive a patient, resets everything by assigning a new object, then puts
// them back. A new member is therefore cleared unless it is added to both halves.
void RegistrationState::ClearForNextPatient()
{
    const QString mode = Mode;
    const qint64 appointment = AppointmentRegId;
    const QString lastName = LastPatientName, lastDept = LastDeptName;
    *this = RegistrationState();
    Mode = mode;
    AppointmentRegId = appointment;
    LastPatientName = lastName;
    LastDeptName = lastDept;
}

// The table is dropped in any case, since it no longer fits the changed choice. The result is
// false while FreeDoctorEntry is 1 or KeepDoctor is set.
bool RegistrationState::ChoiceChanged()
{
    numberTable.NumberTableId = 0;
    return FreeDoctorEntry != 1 && !KeepDoctor;
}

// Taking a table ends free doctor entry, so the next ChoiceChanged depends on KeepDoctor alone.
void RegistrationState::TakeTable(const NumberTableChoice& choice)
{
    numberTable = choice;
    FreeDoctorEntry = 0;
}

void RegistrationState::TakeCardPatient(const PatientFields& p)
{
    CardPatientId = p.id;
    InsCardNo = p.insCardNo;
    InsPersonId = p.insPersonId;
    FeeClassCode = p.feeClassCode;
    InsClassCode = p.insClassCode;
    InsPatientClass = p.insPatientClass;
    RuralCoopFlag = p.ruralCoopFlag;
}

// Uses its own set of fields, so the card patient's data stay intact. InsPatientClass2 is not set
// from the patient.
void RegistrationState::TakeOtherPatient(const PatientFields& p)
{
    OtherPatientId = p.id;
    InsCardNo2 = p.insCardNo;
    InsPersonId2 = p.insPersonId;
    InsClassCode2 = p.insClassCode;
    RuralCoopFlag2 = p.ruralCoopFlag;
}

// Resets the numbers to "0", which isSet reads as not set. The insurer's registration number and
// InsPatientClass2 are cleared only on request, so a caller can change the patient and keep them.
void RegistrationState::ForgetOtherPatient(bool insurerRegistrationToo)
{
    OtherPatientId = 0;
    InsCardNo2 = InsPersonId2 = InsClassCode2 = QStringLiteral("0");
    RuralCoopFlag2.clear();
    if (!insurerRegistrationToo)
        return;
    InsRegNo = QStringLiteral("0");
    InsPatientClass2.clear();
}

} // namespace his::registration
