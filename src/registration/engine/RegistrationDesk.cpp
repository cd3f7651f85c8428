/*
 * Supplies the registration window with its lists, filters and look-ups, and runs the whole
 * confirmation of a registration. ConfirmRegistration checks the entry, recomputes the fee, saves
 * once per requested number and then takes payment, prints and clears the page. Results travel
 * through the shared RegistrationState: the save loop fills its number, settlement and
 * payment-document lists, and the slip and payment helpers read them afterwards, so those helpers
 * must run after the loop. The window is reached only through the RegistrationDesk interface.
 */
#include "RegistrationDesk.h"

#include "common/engine/Lookups.h"
#include "interfaces/engine/InsuranceReply.h"
#include "interfaces/engine/InsuranceSendMark.h"
#include "platform/core/TypedAmount.h"
#include "platform/core/Text.h"
#include "platform/db/DbError.h"
#include "server/tables/Accounts.h"

#include <QRegularExpression>

namespace his::registration {

RegistrationLists LoadRegistrationLists(db::Connection& db, const RegistrationSettings& settings, bool fromAppointment)
{
    RegistrationLists lists;
    // Slip type "9" offers class 0 alone; the other types offer 0 and 1, with 0 first.
    const QString accounts = settings.regSlipType == QLatin1String("9")
                                 ? S("SELECT JFLBMC FROM BM_BRJFLB WHERE JFLBID = 0")
                                 : S("SELECT JFLBMC FROM BM_BRJFLB WHERE JFLBID IN (0, 1) ORDER BY JFLBID");
    for (const db::Row& r : db.query(accounts))
        lists.accountClasses << r.str(u"JFLBMC");
    for (const db::Row& r : db.query(S("SELECT FBMC00 FROM VW_BM_BRFBB0 ORDER BY FBBH00")))
        lists.feeClasses << r.str(u"FBMC00");
    const db::ResultSet priorities = db.query(S("SELECT HZLBMC FROM BM_HZLB00 ORDER BY HZLB00"));
    for (const db::Row& r : priorities) {
        const QString name = r.str(u"HZLBMC");
        // The appointment priority is listed only when the window was opened from an appointment.
        if (name != S("预约") || fromAppointment)
            lists.priorities << name;
    }
    // Read from the unfiltered rows, so it can name the appointment priority even where the list
    // above left it out.
    if (!priorities.empty())
        lists.firstPriority = priorities.first().str(u"HZLBMC");
    for (const db::Row& r : db.query(S("SELECT MC0000 FROM XT_ZY0000")))
        lists.occupations << r.str(u"MC0000");
    for (const db::Row& r : db.query(S("SELECT MC0000 FROM XT_MZ0000")))
        lists.nations << r.str(u"MC0000");
    return lists;
}

QString RegistrationDepartmentFilter(const QString& listed, const QString& hospitalId)
{
    // Only a list of numbers goes into the filter's text.
    const QString numbers = listed.trimmed();
    // The text is concatenated into SQL, so the pattern must match from end to end: "12, 34" gives
    // "BMBH00  in (12, 34)", while "0", an empty text or "12,,34" falls through to the filters by
    // BMXZ00 below.
    if (numbers != QLatin1String("0") && QRegularExpression(S("^[0-9]+( *, *[0-9]+)*$")).match(numbers).hasMatch())
        return S("BMBH00  in (") + numbers + S(")");
    if (hospitalId.trimmed() == QLatin1String("970218"))
        return S(" BMXZ00  in ( '1','5')");
    return S(" BMXZ00 = '1'");
}

AppointmentToAccept FindAppointmentToAccept(db::Connection& db, qint64 regId)
{
    AppointmentToAccept found;
    const db::Params byId{{S("id"), regId}};
    const db::ResultSet cards = db.query(S("SELECT C.ICKH00 FROM SF_BRXXB0 B JOIN IC_YHXX00 C ON C.BRID00 = B.BRID00 "
                                           "WHERE B.GHID00 = :id AND C.ZT0000 = '1'"),
                                         byId);
    // The result is built in two steps. Without a matching card it comes back empty; with a card
    // but no matching class and department it carries the card number and booked stays false.
    if (cards.empty())
        return found;
    found.cardNo = cards.first().str(u"ICKH00");
    const db::ResultSet rows = db.query(S("SELECT C.BMMC00, B.LBMC00, A.GHKS00, A.JZYS00, A.JZYSXM FROM SF_BRXXB0 A "
                                          "JOIN BM_GHLBB0 B ON B.LBBH00 = A.GHLB00 JOIN BM_BMBM00 C ON C.BMBH00 = A.GHKS00 "
                                          "WHERE A.GHID00 = :id"),
                                        byId);
    if (rows.empty())
        return found;
    const db::Row& r = rows.first();
    found.booked = true;
    found.className = r.str(u"LBMC00");
    found.deptNo = r.str(u"GHKS00");
    found.deptName = r.str(u"BMMC00");
    found.doctorNo = r.str(u"JZYS00");
    found.doctorName = r.str(u"JZYSXM");
    return found;
}

AccountOfClass FindAccountOfClass(db::Connection& db, const QString& className, qint64 patientId)
{
    // Three outcomes: known false for an unknown class name; known true without hasAccount when
    // the patient holds no such account; both true with the balance filled in. The balance means
    // something only in the last case.
    AccountOfClass out;
    const db::ResultSet classes = db.query(S("SELECT JFLBID FROM BM_BRJFLB WHERE JFLBMC = :name"), {{S("name"), className}});
    if (classes.empty())
        return out;
    out.known = true;
    out.classId = classes.first().integer(u"JFLBID");
    const auto account = tables::Accounts::find(db, patientId, out.classId);
    if (!account)
        return out;
    out.hasAccount = true;
    out.classId = account->classId;
    out.balance = account->total;
    return out;
}

QString RegistrationServerCheck(db::Connection& db, const RegistrationSettings& settings)
{
    // Other slip types answer "N" without touching the database. For type "9" a single row in the
    // table is enough for "Y".
    if (settings.regSlipType != QLatin1String("9"))
        return S("N");
    return db.queryValue(S("SELECT COUNT(*) FROM BM_GYZHB0")).toInt() > 0 ? S("Y") : S("N");
}

FeeInput RegistrationFeeInput(const RegistrationSettings& settings, const RegistrationState& state, const RegistrationEntry& entry)
{
    FeeInput in;
    in.specialMode = state.Mode == QLatin1String("1");
    in.recordBook = entry.recordBook;
    in.className = entry.className;
    in.departmentNo = entry.deptNo;
    in.visitKind = entry.visitKind;
    in.preferential = entry.preferential == S("是");
    // Each page has its own insured identifiers, and the two sets must not be mixed. insuredPerson
    // follows the person id alone, while leaving out the insured item also needs the site setting
    // and a card number, and on the other page the clerk's choice of insured.
    if (entry.card) {
        in.excludeInsuredItem = settings.itemInsuranceChecks && isSet(state.InsCardNo) && isSet(state.InsPersonId);
        in.insuredPerson = isSet(state.InsPersonId);
    } else {
        in.excludeInsuredItem = settings.itemInsuranceChecks && entry.insuredChosen && isSet(state.InsCardNo2);
        in.insuredPerson = isSet(state.InsPersonId2);
        // The card fee is added only when the reissue is ticked and the patient already holds a
        // card; the tick alone does not charge it.
        in.addCardFee = entry.reissueTicked && state.PatientHasCard == 1.0;
        in.cardFee = state.CardFee;
    }
    return in;
}

namespace {

// Each registration of the batch gets its slip record, carrying the slip number its save took
// (the window shows the book's next one by then); a save that took none keeps the number typed.
std::vector<slips::RegistrationSlipValues> registrationSlips(db::Connection& db, const RegistrationSettings& settings,
                                                             const RegistrationState& state, const RegistrationContext& context,
                                                             const RegistrationEntry& entry)
{
    auto fill = [&](const QString& regNo, qint64 settlementNo) {
        slips::RegistrationSlipValues slip =
            FillRegSlipValues(db, settings, state, entry, regNo, context.operatorBadgeNo, context.today);
        // Settlement 0, passed when the batch has no settlement at that index, goes through the
        // same look-up; an empty answer leaves the number FillRegSlipValues set.
        if (const QString taken = savedSlipNumber(db, settlementNo); !taken.isEmpty())
            slip.gRegSlipSerialNo = taken;
        const common::RegistrationQueue queue = common::GetRegistrationQueue(db, regNo);
        slip.gRegSlipTime = queue.slot;
        slip.gRegSlipQueueText = queue.queue;
        return slip;
    };
    std::vector<slips::RegistrationSlipValues> out;
    if (state.Count == 1) {
        out.push_back(fill(state.RegNo, state.BillNo));
        return out;
    }
    const QStringList numbers = registrationNumbers(state.RegNoList);
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        // The number list and SavedSettlements grow together, once per successful save, so index i
        // means the same registration in both. If the second of three saves is refused, the lists
        // hold the first and third, still paired.
        slips::RegistrationSlipValues slip = fill(numbers[i], i < state.SavedSettlements.size() ? state.SavedSettlements[i] : 0);
        if (context.slipsToPort)
            slip.gRegSlipRegNo = numbers[i];
        out.push_back(slip);
    }
    return out;
}

// The cash of the saved registrations through the payment-modes dialog, booked under the payment
// document the last save wrote (never a document found by patient and amount).
void takeRegistrationPayment(db::Connection& db, RegistrationDesk& desk, const RegistrationState& state,
                             const RegistrationEntry& entry)
{
    const Money cash = registrationCash(db, state.SavedSettlements);
    // Nothing is asked when no cash is due or when no payment document exists to book it under.
    if (cash.isZero() || state.SavedPaymentDocs.isEmpty())
        return;
    RegistrationPayment payment;
    payment.patientId = entry.card ? state.CardPatientId : state.OtherPatientId;
    // The account part is what remains after the cash: a fee of 10.00 with a count of 3 and 12.00
    // in cash gives a total of 30.00 and an account part of 18.00. A total that cannot be parsed
    // counts as zero.
    payment.total = typedAmount(entry.total.trimmed()).value_or(Money()) * state.Count;
    payment.cash = cash;
    payment.account = payment.total - cash;
    payment.paymentDocNo = state.SavedPaymentDocs.last();
    db::SaveScope scope(db);
    desk.pay(payment, scope);
}

} // namespace

// Context and entry are taken by value, so the balance, slip number and total changed here stay
// local, while state is a reference and keeps the results for the caller. An early return leaves
// saved false; only a failed check also fills stop.
RegistrationConfirmation ConfirmRegistration(db::Connection& db, Ask& ask, RegistrationDesk& desk,
                                             const RegistrationSettings& settings, RegistrationState& state,
                                             RegistrationContext context, RegistrationEntry entry)
{
    RegistrationConfirmation out;
    RegistrationEntry& e = entry;
    RegistrationCheckServices services;
    services.cardMatchesPatient = [&](const QString& no) { return desk.cardMatchesPatient(no); };
    services.publicFeeAccount = [&](const QString& fee, const QString& account) { return desk.publicFeeAccount(fee, account); };
    // With no send mark pending this passes at once; otherwise the outcome of
    // CheckInsuranceSendMark decides.
    services.insuranceSendMarkCleared = [&] {
        return !interfaces::InsuranceSendMarkPending() || interfaces::CheckInsuranceSendMark(ask, db, context.operatorId);
    };
    // Reset before the checks, so that a refused attempt does not leave the "1" of an earlier save
    // behind.
    state.SavedFlag = S("0");
    out.stop = CheckRegistration(db, ask, settings, state, context, e, services);
    // Shown before the stop is looked at, so the clerk sees the normalised values even when a
    // check refuses.
    desk.showEntry(e);
    if (out.stop) {
        desk.focus(*out.stop);
        return out;
    }
    // The doctor whose name was left blank is not sent.
    const QString doctorNo = e.doctorName.trimmed().isEmpty() ? QString() : e.doctorNo;
    InsuredDesk insured = desk.insured();
    // Runs after the checks and before the save button is disabled. Without a balance the
    // confirmation ends with nothing written and no control to focus.
    if (e.card && isSet(state.InsPersonId) && context.insAllowArrears) {
        const std::optional<Money> balance = ReadCardPageInsuranceBalance(ask, state.InsClassCode, e.deptName, insured.wait);
        if (!balance)
            return out;
        context.insAccountBalance = *balance;
    }
    if (context.sendDoctorCodes) {
        const InsuranceDoctorCodes codes = LoadInsuranceDoctorCodes(db, doctorNo);
        insured.insDeptCode = codes.deptCode;
        insured.insDoctorCertNo = codes.certNo;
        desk.keepDoctorCodes(codes);
    }
    // Taken before the fee is recomputed below, so this keeps the total as the entry carried it;
    // the saved hint shows this text.
    state.SavedFeeText = e.total;
    state.SavedPatientName = e.name;
    state.SavedClassName = e.className;
    // The leading "0" lets each save append "," and its number: two saves give "0,n1,n2", and
    // registrationNumbers drops the "0" again.
    state.RegNoList = S("0");
    state.SavedSettlements.clear();
    state.SavedPaymentDocs.clear();
    // A reference to the active page's fee, so the recomputed value is stored in state as well as
    // used here.
    PageFee& fee = e.card ? state.cardFee : state.otherFee;
    fee = RecomputeFee(db, settings, RegistrationFeeInput(settings, state, e), fee);
    // Without a class the total stays as entered, and the self-pay amount below is then read from
    // that text.
    if (!e.className.trimmed().isEmpty()) {
        e.total = fee.totalText();
        desk.showFee(e.card, fee);
    }
    state.InsRegNo = S("0");
    // The starting value is the full total; an insured save replaces it with what the insurer left
    // to pay.
    state.SelfPayAmount = typedAmount(e.total.trimmed()).value_or(Money());
    // Blank or non-numeric text converts to 0 and is raised to 1, as is a negative count; "3"
    // stays 3.
    state.Count = qMax(1, e.count.trimmed().toInt());

    // With slip numbers from the books, the number shown moves on after each save.
    QString shownSlipNo = e.slipNo;
    auto refreshSlipNumber = [&] {
        if (!context.autoReceiptNo || (e.card && !settings.slipOnCardPage))
            return;
        shownSlipNo = LoadReceiptNumbers(db, true, true, context.operatorId).slipNo;
        desk.showSlipNumber(shownSlipNo);
        // The entry must change too, because the next save of the batch reads its slip number from
        // there.
        e.slipNo = shownSlipNo;
    };

    // Disabled before the first save so that the same entry cannot be confirmed again while the
    // loop runs.
    desk.enableSave(false);
    for (int i = 0; i < state.Count; ++i) {
        RegistrationSaved saved;
        try {
            saved = SaveRegistration(db, ask, settings, state, context, e, &insured);
        } catch (const db::DbError& error) {
            desk.showDbError(S("操作失败"), S("系统操作失败!"), error.text());
            desk.enableSave(true);
            break;
        }
        if (!saved.ok) {
            if (!saved.message.isEmpty())
                desk.showForm(saved.caption.isEmpty() ? S("操作失败") : saved.caption, saved.message, saved.systemMessage);
            // This kind of failure ends the batch, while an ordinary refusal goes on to the next
            // round.
            if (saved.keepDisabled)
                break;
            desk.enableSave(true);
            continue;
        }
        state.SavedFlag = S("1");
        // Each successful save overwrites this, as it does RegNo and BillNo, so after a batch they
        // describe the last one saved.
        state.InvoiceToPrint = saved.printInvoice ? S("1") : S("0");
        if (saved.insured) {
            state.SelfPayAmount = saved.selfPay;
            state.InsRegNo = saved.insRegSerialNo;
        }
        state.RegNo = saved.regNo;
        state.BillNo = saved.settlementNo;
        state.SelfPayDocNo = saved.paymentDocNo;
        state.SavedSettlements << saved.settlementNo;
        state.SavedPaymentDocs << saved.paymentDocNo;
        state.RegNoList += S(",") + saved.regNo;
        // Further registrations of a new patient are his, not new patients again.
        if (e.card)
            state.CardPatientId = saved.patientId;
        else
            state.OtherPatientId = saved.patientId;
        if (state.Count > 1)
            refreshSlipNumber();
    }
    // With nothing saved the page is left filled in, and payment, printing and clearing are
    // skipped.
    if (state.SavedFlag != QLatin1String("1"))
        return out;
    out.saved = true;
    if (state.Count == 1)
        refreshSlipNumber();

    // A cash registration the deposit helped to pay: the cash left is shown for the change.
    if (e.card && settings.cashOnly && typedAmount(e.balance.trimmed()).value_or(Money()) > Money())
        desk.showCashChange(registrationCash(db, state.SavedSettlements));
    // The other page takes payment here, whatever the slip print mode. The card page does so
    // further down, only for a cash settlement and only when the hint window is not used.
    if (!e.card && context.payAtRegistration)
        takeRegistrationPayment(db, desk, state, e);

    // Copied before the page is cleared, so that ExtendValidity below works on this batch whatever
    // clearing does to the state.
    const QStringList savedNumbers = registrationNumbers(state.RegNoList);
    const int count = state.Count;
    state.LastPatientName = state.SavedPatientName;
    state.LastDeptName = e.deptName;
    desk.setCaption(RegistrationCaption(state.Mode == QLatin1String("1") ? S("门诊病人特殊挂号") : S("门诊病人挂号登记"), state));
    // The registrations are already saved when this runs. The steps share one call, so an error in
    // one of them skips the rest of the group.
    desk.runShowingErrors([&] {
        if (!e.card && context.firstPageOverprint && e.visitKind == S("初诊") && e.recordBook)
            desk.printFirstPageOverprint({e.recordNo, e.name, e.sex, e.age, e.marital, e.occupation,
                                          e.addressName.trimmed().isEmpty() ? e.address : e.addressName});
        // A mode other than "0" shows the hint instead of printing slips, on both pages. For
        // several registrations the single fee is followed by the sum: 10 with a count of 3 adds a
        // cumulative 30.
        if (context.slipPrintMode != QLatin1String("0")) {
            const Money one = typedAmount(state.SavedFeeText.trimmed()).value_or(Money());
            desk.showSavedHint(state.RegNo.trimmed(), state.SavedPatientName, state.SavedClassName,
                               state.Count > 1 ? state.SavedFeeText + S("(累计:") + (one * state.Count).plainText() + S("元)")
                                               : state.SavedFeeText);
        } else if (e.card) {
            if (e.accountText == S("现金结算") && context.payAtRegistration)
                takeRegistrationPayment(db, desk, state, e);
            if (AsksForSlipPaper(settings, state, true))
                ask.message(S("确认"), S("请在打印机中放入挂号单!"), Icon::Question);
            // Where the card page prints no slip, this message is the clerk's only sign of success
            // in this branch.
            if (!settings.slipOnCardPage)
                ask.message(S("确认"), S("挂号成功!"), Icon::Question);
            else
                desk.printSlips(registrationSlips(db, settings, state, context, e),
                                state.Count > 1 && context.slipsToPort);
        } else {
            if (AsksForSlipPaper(settings, state, false))
                ask.message(S("确认"), S("请在打印机中放入挂号单!"), Icon::Question);
            desk.printSlips(registrationSlips(db, settings, state, context, e), state.Count > 1 && context.slipsToPort);
        }
        // Needs the save's request, a real settlement number and the site setting together; BillNo
        // is that of the last save.
        if (state.InvoiceToPrint == QLatin1String("1") && state.BillNo > 0 && settings.insuredFeesSettled)
            desk.printInvoice(e.receiptNo, state.BillNo);
    });
    desk.clearForNextPatient();
    ExtendValidity(db, savedNumbers, count);
    // An accepted appointment closes the window, so the button and quota resets below are skipped.
    if (state.AppointmentRegId > 0) {
        MarkAppointmentTaken(db, state.AppointmentRegId);
        out.closeWindow = true;
        return out;
    }
    desk.enableSave(true);
    // Zeroed so that the figures of the table just used do not carry over to the next patient.
    state.numberTable.AppointmentNumbersLeft = 0;
    state.numberTable.NumbersLeft = 0;
    out.applySpecial = !e.card;
    return out;
}

} // namespace his::registration
