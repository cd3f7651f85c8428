/*
 * Takes an insured visit through the insurance client: reading the card, registering, settling the
 * staged charges, and reversing these steps. InsuredRegistrationExchange::run writes a send mark
 * to disk, registers, builds the settlement with BuildSettlementRequest, waits for the reply and
 * stores it. It keeps the insurer's serial and document number in m_serialNo and m_docNo as soon
 * as they are known, so that reverse() can cancel what was done, while finish() clears the mark.
 * ReconcileRegistrationMark does the same cancelling from the mark on disk. The exchanges depend
 * on the shared session::loginIni.insuranceClient.exchangeDir being set first.
 */
#include "InsuredRegistration.h"
#include "platform/core/GbkCut.h"

#include "common/engine/Lookups.h"
#include "platform/core/Text.h"
#include "server/tables/Payments.h"
#include "interfaces/engine/InsuranceExchange.h"
#include "interfaces/engine/InsuranceReply.h"
#include "interfaces/engine/InsuranceRules.h"
#include "interfaces/engine/InsuranceSendMark.h"
#include "interfaces/engine/InsuranceShare.h"
#include "platform/db/StoredProc.h"
#include "session/ChargeParameters.h"
#include "session/LoginIni.h"
#include "session/Parameter.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace his::registration {

using interfaces::SplashTimer;

namespace {


// The two notes ReverseInsuredRegistration can return; they tell the operator which step still
// stands at the insurer, the charge or the registration.
const QString ChargeNotReversed = S("医保费用已被收过，请登陆医保端程序进行退费操作！ ");
const QString RegistrationNotReversed = S("医保挂号已在医保端登记,请登陆医保端程序进行退号操作！");

// Whole years from a "YYYY" text; nothing when it is no number.
std::optional<int> yearOf(const QString& text)
{
    // The ok flag keeps a text that is no number apart from a year of 0, as toInt gives 0 for
    // both.
    bool ok = false;
    const int y = text.toInt(&ok);
    return ok ? std::optional<int>(y) : std::nullopt;
}

QDate fromAge(int age, const QDate& today)
{
    // Keeps today's month and day, so an age of 0 gives today. The one day that may not exist in
    // the target year is 29 February: on 2024-02-29 an age of 1 gives 2023-02-28.
    const int year = today.year() - age;
    QDate d(year, today.month(), today.day());
    return d.isValid() ? d : QDate(year, today.month(), 28);
}

// A reply's amount read exactly: a text that is none, or not in whole fen, reads 0.
Money moneyText(const QString& text) { return interfaces::ReadReplyNumber(text).amount; }

} // namespace

QDate InsuredBirthDate(const QString& birthText, const QString& personId, const QString& ageText, const QDate& today)
{
    // Three sources are tried in order: the date given, the date inside the person id, and today's
    // date moved back by the age.
    const QString given = birthText.trimmed();
    if (!given.isEmpty()) {
        // The first eight characters are read, so a time after the date does no harm: "19800512
        // 00:00" gives 1980-05-12. A text that forms no date falls through to the person id.
        const QDate d = QDate::fromString(given.left(8), S("yyyyMMdd"));
        if (d.isValid())
            return d;
    }
    bool ageOk = false;
    int age = ageText.trimmed().isEmpty() ? 0 : ageText.trimmed().toInt(&ageOk);
    // Covers a blank age too, since ageOk is still false then; the calculations below always have
    // a number.
    if (!ageOk)
        age = 0;
    const QString id = personId.trimmed();
    QString year, month, day;
    if (id.size() >= 18) {
        // Offsets count from 0: "19800512" starting at offset 6 splits into 1980, 05 and 12. This
        // form must be tested before the shorter one, because an 18-character id also passes the
        // test for 15.
        year = id.mid(6, 4), month = id.mid(10, 2), day = id.mid(12, 2);
    } else if (id.size() >= 15) {
        // The short form holds a two-digit year, so the century is put in front: "800512" at
        // offset 6 becomes 1980, 05 and 12.
        year = S("19") + id.mid(6, 2), month = id.mid(8, 2), day = id.mid(10, 2);
    } else {
        return fromAge(age, today);
    }
    const std::optional<int> y = yearOf(year);
    // The id is believed only if it agrees with the age to within one year, as a difference of
    // years ignores whether the birthday has passed. In 2024 an id year of 1980 gives 44 and fits
    // ages 43 to 45; with an age of 50 the id is dropped and the year becomes 1974.
    if (!y || qAbs(today.year() - *y - age) > 1)
        return fromAge(age, today);
    const QDate d(*y, month.toInt(), day.toInt());
    // A number that forms no date: the age decides, as for a number too short to carry one.
    return d.isValid() ? d : fromAge(age, today);
}

std::optional<Money> ReadCardPageInsuranceBalance(Ask& ask, const QString& insClass, const QString& deptName,
                                                  const interfaces::InsuranceWaitFn& wait)
{
    using namespace interfaces;
    // Must come before the exchange, which is given no folder of its own; class "Z" uses the
    // railway folder.
    session::loginIni.insuranceClient.exchangeDir =
        insClass.trimmed().toUpper() == u"Z" ? session::gRailwayInsuranceDir : session::loginIni.insuranceClient.defaultDir;
    // The department's name decides whether this is a check-up. It switches both the request name
    // and the timer, which have to stay a matching pair.
    const bool checkup = CheckupKindOf(deptName).has_value();
    InsuranceRequest request;
    InsuranceReply reply;
    const std::optional<bool> read =
        ExchangeWithClient(ask, checkup ? S("体检挂号_刷卡") : S("门诊挂号_刷卡"), request, reply, QString(), 0,
                           checkup ? SplashTimer::Timer_TJGHSK : SplashTimer::Timer_YBGH, S("医保接口文件生成失败,医保操作失败!"),
                           wait);
    if (!read)
        return std::nullopt;
    // No value means the request was not written. A missing reply gives zero, as does a balance
    // that cannot be read, so zero does not prove an empty account.
    return *read ? moneyText(reply.accountBalance) : Money();
}

InsuredCard ReadInsuredCard(db::Connection& db, Ask& ask, const QString& deptName, const QString& modeCaption,
                            const QDate& today, const interfaces::InsuranceWaitFn& wait)
{
    using namespace interfaces;
    InsuredCard card;
    ask.message(S("医保挂号"), S("<<医保病人挂号登记>>:请在医保读卡器内放入医保卡!"), Icon::Information);
    // Asked just where the session has category Z; the answer picks the exchange folder and later
    // how the sex code is read.
    card.railway = session::gHasInsCategoryZ && ask.yes(S("医保类别"), S("是否铁路医保病人,确认吗?"));
    session::loginIni.insuranceClient.exchangeDir = card.railway ? session::gRailwayInsuranceDir : session::loginIni.insuranceClient.defaultDir;
    const bool checkup = CheckupKindOf(deptName).has_value();
    InsuranceRequest request;
    InsuranceReply reply;
    const std::optional<bool> read =
        ExchangeWithClient(ask, checkup ? S("体检挂号_刷卡") : S("门诊挂号_刷卡"), request, reply, QString(), 0,
                           checkup ? SplashTimer::Timer_TJGHSK : SplashTimer::Timer_YBGH, S("医保接口文件生成失败,医保操作失败!"),
                           wait);
    // No value and false are different failures: in the first the request never reached the
    // client, in the second it got no usable answer.
    if (!read) {
        card.result = InsuredCard::Result::NotWritten;
        return card;
    }
    if (!*read) {
        card.result = InsuredCard::Result::NoReply;
        return card;
    }
    const QString mode = modeCaption.trimmed().isEmpty() ? S("门诊病人挂号登记") : modeCaption.trimmed();
    // The caption shows the balance as the insurer wrote it, while card.balance holds the parsed
    // amount, which is zero for a text that cannot be read.
    card.caption = mode + S(" -- 医保账户余额:") + reply.accountBalance + S("元");
    card.balance = moneyText(reply.accountBalance);
    card.name = reply.name;
    card.cardNo = reply.cardNo.trimmed();
    card.personId = reply.personId.trimmed();
    card.centreName = reply.centreName.trimmed();
    card.classCode = common::GetInsuranceClassCode(card.centreName).trimmed();
    card.ruralFlag = common::GetRuralCoopFlag(card.centreName);
    // The class code is the key for the patient class below, so an unknown centre ends the reading
    // here. Caption, balance, name and numbers are filled by then, although the result is not
    // Read.
    if (card.classCode.isEmpty()) {
        ask.message(S("提示"), S("系统字典不完整,病人所属的医保中心不存在!医保中心:") + card.centreName, Icon::Information);
        card.result = InsuredCard::Result::CentreMissing;
        return card;
    }
    // The insurer's work state is looked up as a category name within the centre's class; without
    // a match patientClass is empty, and run() writes a blank class to the patient as "0".
    card.patientClass = db.queryValue(S("SELECT YBBRLB FROM BM_YBBRLB WHERE YBZXLB = :cls AND BRLBMC = :state"),
                                      {{S("cls"), card.classCode}, {S("state"), reply.workState}})
                            .toString();
    if (card.railway)
        card.sex = reply.sex.trimmed() == u"2" ? S("女") : S("男");
    else
        card.sex = reply.sex.trimmed() == session::chargeParameters.insurance.paramYbbrxb ? S("男") : S("女");
    card.birthDate = InsuredBirthDate(reply.birthDate, card.personId, reply.age, today);
    // A plain difference of years, not lowered before the birthday. When the date was itself
    // derived from an age, this gives that same age back: 2024 less 1974 is 50.
    card.age = today.year() - card.birthDate.year();
    // The person's record: one holding a card first, else any.
    const db::Params who{{S("id"), card.personId}, {S("name"), reply.name}};
    const int records = db.queryValue(S("SELECT COUNT(*) FROM BM_BRXXB0 WHERE YBID00 = :id AND BRXM00 = :name"), who).toInt();
    // A preference for a record with a row in IC_YHXX00 matters just when several records share
    // the person id and name; the lowest BRID00 wins.
    if (records > 1)
        card.recordNo = db.queryValue(S("SELECT a.BRBLH0 FROM BM_BRXXB0 a WHERE a.YBID00 = :id AND a.BRXM00 = :name AND EXISTS "
                                        "(SELECT 1 FROM IC_YHXX00 c WHERE c.BRID00 = a.BRID00) ORDER BY a.BRID00 LIMIT 1"),
                                      who)
                            .toString();
    // Serves the single record as well as several of which none holds a card. With no record at
    // all, recordNo stays empty.
    if (records > 0 && card.recordNo.isEmpty())
        card.recordNo =
            db.queryValue(S("SELECT BRBLH0 FROM BM_BRXXB0 WHERE YBID00 = :id AND BRXM00 = :name ORDER BY BRID00 LIMIT 1"), who)
                .toString();
    card.employer = reply.employerName;
    card.result = InsuredCard::Result::Read;
    return card;
}

std::optional<SettlementRequest> BuildSettlementRequest(db::Connection& db, const SettlementRequestInput& in)
{
    using namespace interfaces;
    // The request is a list of text lines under bracketed headings, built from top to bottom:
    // head, counts, sums by group, item details and the optional invoice switch. A line belongs to
    // the heading above it, so the order of the blocks matters.
    const std::optional<CheckupKind> checkup = CheckupKindOf(in.deptName);
    // A check-up drops the rural flag, so the tests on it below treat the visit as not rural.
    const QString rural = checkup ? QString() : in.ruralFlag;
    const db::ResultSet kinds = db.query(S("SELECT BXLB00 FROM SF_BRXXB0 WHERE GHH000 = :ghh ORDER BY GHID00 DESC"),
                                         {{S("ghh"), in.regNo.trimmed()}});
    // Rows come newest first, so the latest registration under this number decides; without one
    // the kind is blank and the visit is an ordinary outpatient one.
    const QString kind = kinds.empty() ? QString() : kinds.first().str(u"BXLB00").trimmed();
    const bool injuryOrMaternity = kind == S("工伤") || kind == S("生育");
    // Chooses between the yb and nh headings for the sums and also the folder the request is saved
    // to; an equal card number and person id or a rural flag of "1" makes it false.
    const bool ownCard = in.cardNo != in.personId && rural != u"1";
    const QString today = in.today.toString(S("yyyyMMdd"));

    SettlementRequest out;
    QStringList& lines = out.lines;
    if (checkup) {
        lines << S("[tjsf]") << S("request=TRUE") << S("success=TRUE") << S("error=") << S("cardno=") + in.cardNo
              << S("tjlsh0=") + in.insRegSerialNo << S("bqbm00=") + checkup->code << S("bqbmmc=") + checkup->name
              << S("sfrq00=") + today << S("sfyhzc=") + today << S("ndtjxe=");
        // The settlement keeps the check-up kind it was sent with.
        out.specialDiseaseCode = checkup->code;
    } else {
        lines << (injuryOrMaternity ? S("[symzsf]") : S("[mzsf]")) << S("request=TRUE") << S("id0000=") + in.personId
              << S("cardno=") + in.cardNo << S("mzlsh0=") + in.insRegSerialNo << S("bqbm00=") + in.diseaseCode;
        out.specialDiseaseCode = in.diseaseCode;
    }
    // Placed before the first sums heading, so that both lines stay in the head section.
    if (session::chargeParameters.insurance.sendRegDeptCode == u"Y")
        lines << S("Yyksbm=") + in.deptCode << S("yszjhm=") + in.doctorCertNo;
    const db::Params id{{S("id"), in.tempChargeId}};
    const db::ResultSet sum =
        db.query(S("SELECT COUNT(*) AS NUM, COALESCE(SUM(XMJE00), 0) AS XMJE00 FROM BM_SFCFMX_TEMP00 WHERE ID0000 = :id"), id);
    out.itemCount = int(sum.first().integer(u"NUM"));
    // Nothing staged is not an error: run() takes the missing value as nothing to settle and lets
    // the patient pay the page's fee.
    if (out.itemCount < 1)
        return std::nullopt;
    out.total = sum.first().money(u"XMJE00");
    lines << S("cfxms0=") + QString::number(out.itemCount) << S("bcsfcs=1");
    // Insured sums go first, then the uninsured ones. A group without rows is skipped along with
    // its heading.
    for (const char* flag : {"Y", "N"}) {
        const db::ResultSet rows =
            db.query(S("SELECT NAME00, VALUE0 FROM BM_SFCF00_TEMP00 WHERE ID0000 = :id AND BZ0000 = :bz ORDER BY ")
                         + db.dialect().gbkOrder(S("NAME00")),
                     {{S("id"), in.tempChargeId}, {S("bz"), S(flag)}});
        if (rows.empty())
            continue;
        const bool insured = flag[0] == 'Y';
        // Four headings from two choices: uninsured sums on an own card go under [fyb000], insured
        // sums without one under [nh0000].
        lines << (insured ? (ownCard ? S("[yb0000]") : S("[nh0000]")) : (ownCard ? S("[fyb000]") : S("[fnh000]")));
        for (const db::Row& r : rows)
            lines << r.str(u"NAME00").trimmed() + u'=' + r.money(u"VALUE0").plainText();
    }
    const db::ResultSet detail =
        db.query(S("SELECT * FROM BM_SFCFMX_TEMP00 WHERE ID0000 = :id ORDER BY SFXMID, XMBH00"), id);
    // A check-up is tested first and so outranks the injury or maternity kind, in the same order
    // as the head section above.
    lines << (checkup ? S("[tjsfmx]") : injuryOrMaternity ? S("[symzsfmx]") : S("[mzsfmx]"));
    for (const db::Row& r : detail) {
        // Each item takes ten lines without keys, so two items make twenty and the position alone
        // tells the fields apart. A blank specification or unit is sent as "次" instead of an empty
        // line, and the name is cut by GBK bytes, not characters: 50 bytes hold 25 Chinese
        // characters.
        const QString spec = r.str(u"XMGG00").trimmed(), unit = r.str(u"XMDW00").trimmed();
        lines << r.str(u"XMBH00").trimmed() << r.str(u"SFYB00").trimmed() << r.str(u"FPXMMC").trimmed()
              << text::leftGbkBytes(r.str(u"XMMC00").trimmed(), 50) << (spec.isEmpty() ? S("次") : spec)
              << (unit.isEmpty() ? S("次") : unit) << r.money(u"XMDJ00").plainText() << r.money(u"XMSL00").plainText()
              << r.money(u"XMJE00").plainText() << r.str(u"YSXM00").trimmed();
    }
    const QString print = session::chargeParameters.insurance.printInsuranceInvoice;
    // Without a rural folder of its own, the rural scheme shares the current exchange folder.
    const QString ruralDir = session::gRuralCoopExchangeDir.isEmpty() ? session::loginIni.insuranceClient.exchangeDir : session::gRuralCoopExchangeDir;
    // "1" adds the section for both kinds of patient, "2" for rural ones alone, and a rural
    // patient must in addition share the exchange folder. So "2" with rural flag "1" and no
    // separate folder adds it, while a separate folder or a patient who is not rural leaves it
    // out.
    if ((print == u"1" || (rural == u"1" && print == u"2")) && (rural != u"1" || ruralDir == session::loginIni.insuranceClient.exchangeDir))
        lines << S("[sfdyfp]") << S("fpsfdy=N");
    // Can differ from the exchange folder, so the caller has to save the request here.
    out.folder = ownCard ? session::loginIni.insuranceClient.exchangeDir : ruralDir;
    return out;
}

QString ReverseInsuredRegistration(Ask& ask, const QString& docNo, const QString& serialNo, const QString& cardNo,
                                   const QString& personId, const QString& ruralMark, bool checkup,
                                   const interfaces::InsuranceWaitFn& wait)
{
    using namespace interfaces;
    InsuranceRequest request;
    request.cardNo = cardNo;
    request.personId = personId;
    InsuranceReply reply;
    const QString failure = S("医保接口文件生成失败,医保操作失败!");
    // The charge is reversed before the registration it belongs to, and a failure there returns at
    // once with the registration untouched. An empty number skips its step; an empty result means
    // nothing is left to reverse.
    if (!docNo.isEmpty()) {
        request.cancelDocNo = docNo;
        const std::optional<bool> done =
            ExchangeWithClient(ask, checkup ? S("体检收费_冲销") : S("门诊收费_冲销"), request, reply,
                               checkup ? QString() : ruralMark, 0,
                               checkup ? SplashTimer::Timer_TJSFCX : SplashTimer::Timer_SFCX, failure, wait);
        // A request that was not written and one that got no reply are treated alike: the charge
        // must be assumed to stand.
        if (!done.value_or(false))
            return ChargeNotReversed;
        // Empties the document number held with the mark once the charge is reversed, so that a
        // later run from the mark goes on with the registration alone.
        HoldInsuranceSendMarkDocNo(QString());
    }
    if (!serialNo.isEmpty()) {
        request.regSerialNo = serialNo;
        const std::optional<bool> done =
            ExchangeWithClient(ask, checkup ? S("体检挂号_冲销") : S("门诊挂号_冲销"), request, reply,
                               checkup ? QString() : ruralMark, 0,
                               checkup ? SplashTimer::Timer_TJGHCX : SplashTimer::Timer_GHCX, failure, wait);
        if (!done.value_or(false))
            return RegistrationNotReversed;
        // The same for the serial: the mark keeps the person but no longer names a registration to
        // cancel.
        HoldInsuranceSendMarkRegistration(QString(), personId, ruralMark, checkup);
    }
    return {};
}

// What the patient pays of an insured registration, one amount on the settlement (its self-paid
// and cash parts) and on the cash document the payment dialog books under, so that the hand-in
// and the reports read the same: his share of what the insurer settled plus what it was not sent
// (the registration fee), or the whole fee when nothing was settled.
void InsuredRegistrationExchange::cashDue(const RegistrationDocs& docs, Money amount)
{
    m_db.exec(S("UPDATE SF_JZB000 SET ZFJE00 = :je, XJFKJE = :je WHERE JZDH00 = :jz"), {{S("je"), amount}, {S("jz"), docs.settlementNo}});
    tables::Payments::setCashAmount(m_db, docs.selfPayDocNo, amount);
}

// Worked out from the department's name at each call, so run() and reverse() address the insurer
// with the same kind of request.
bool InsuredRegistrationExchange::checkup() const { return interfaces::CheckupKindOf(m_patient.deptName).has_value(); }

InsuredOutcome InsuredRegistrationExchange::fail(const QString& caption, const QString& message, const QString& detail)
{
    // Hands on the serial and document number gathered so far, so the caller can see how far the
    // insurer had got. The flag ok is not set here; the two successful ends of run() set it.
    InsuredOutcome out;
    out.caption = caption;
    out.message = message;
    out.detail = detail;
    out.insRegSerialNo = m_serialNo;
    out.insDocNo = m_docNo;
    return out;
}

InsuredOutcome InsuredRegistrationExchange::run(const RegistrationDocs& docs)
{
    using namespace interfaces;
    const bool isCheckup = checkup();
    const InsuredPatient& p = m_patient;
    // The desk's callbacks are optional and each is tested before its call.
    if (m_desk.promptInsertCard)
        m_desk.promptInsertCard();
    m_db.exec(S("UPDATE BM_BRXXB0 SET YBBRLB = :lb WHERE BRID00 = :id"),
              {{S("lb"), p.patientClass.trimmed().isEmpty() ? S("0") : p.patientClass.trimmed()}, {S("id"), p.patientId}});
    qint64 tempId = 0;
    {
        // Stages the visit's charges for the settlement. AD_ID0000 goes in as 0 and comes back as
        // the key under which BuildSettlementRequest finds the rows.
        db::StoredProc proc(m_db, S("SP_SF_MZSF00_YBJK00"));
        proc.set(S("AD_BRID00"), p.patientId);
        proc.set(S("AD_JFLBID"), 0);
        proc.set(S("AS_GHH000"), docs.regNo.trimmed());
        proc.set(S("AS_YBMC00"), p.centreName.trimmed());
        proc.set(S("AD_JZDH00"), docs.settlementNo);
        proc.set(S("AD_ID0000"), 0);
        proc.execProc();
        // A refusal at this point comes before the mark and before the insurer is contacted, so
        // this run has left nothing to cancel there.
        if (!proc.str(S("AS_YHMSG0")).trimmed().isEmpty())
            return fail(S("医保病人的挂号附加费的医保收费的接口生成失败!"), proc.str(S("AS_YHMSG0")), proc.str(S("AS_SYSMSG")));
        tempId = proc.integer(S("AD_ID0000"));
    }
    InsuranceRequest regRequest;
    regRequest.deptCode = m_desk.insDeptCode;
    regRequest.doctorCertNo = m_desk.insDoctorCertNo;
    // No special disease is chosen for a visit before it is registered: the request sends none.
    regRequest.regDeptName = p.deptName;
    regRequest.checkupDeptName = p.deptName;
    regRequest.regFee = p.regFee.toString(2);
    regRequest.cardNo = p.cardNo;
    regRequest.personId = p.personId;
    regRequest.regOutpatientNo = docs.regNo;
    InsuranceReply reply;
    const bool railway = p.classCode.trimmed().toUpper() == u"Z";
    // Has to be set before the registration is sent, and it stays in force for the settlement,
    // whose folder is derived from it.
    session::loginIni.insuranceClient.exchangeDir = railway ? session::gRailwayInsuranceDir : session::loginIni.insuranceClient.defaultDir;

    // The mark goes to disk before the insurer hears of the registration.
    const auto mark = [&](const QString& count, Money total) {
        // Called twice: with "0" and the registration fee before registering, then with the item
        // count and total before settling.
        WriteInsuranceSendMark(m_db, QString::number(p.patientId), p.name.trimmed(), p.cardNo, count, total.plainText(),
                               QString::fromLatin1(SendMarkRegistration), QString::number(p.operatorId));
        // Set after the write, so a write that throws does not set it; reverse() and finish()
        // leave the mark on disk alone unless it is set.
        m_marked = true;
    };
    try {
        mark(S("0"), p.regFee);
    } catch (const std::runtime_error&) {
        // Without a mark the run stops before registering: if the program ended after that,
        // ReconcileRegistrationMark would have nothing to cancel from.
        m_ask.message(S("提示"), S("医保接口文件生成失败,医保操作失败!"), Icon::Question);
        return fail({}, {});
    }
    std::optional<bool> registered;
    if (isCheckup) {
        // A check-up kind is known to exist here, since isCheckup is the same test on the same
        // department name.
        regRequest.diseaseCode = CheckupKindOf(p.deptName)->code;
        registered = ExchangeWithClient(m_ask, S("体检挂号_挂号"), regRequest, reply, QString(), 0, SplashTimer::Timer_TJGH,
                                        S("医保接口文件生成失败,医保操作失败!"), m_desk.wait);
    } else {
        registered = ExchangeWithClient(m_ask, S("门诊挂号_挂号"), regRequest, reply, p.ruralFlag, 0, SplashTimer::Timer_GH00,
                                        S("医保病人挂号接口文件生成失败,医保操作失败!"), m_desk.wait);
    }
    // The serial is not taken from the reply unless the registration was confirmed.
    if (!registered.value_or(false))
        return fail({}, {});
    // Stored before the reply's fee is checked, because the insurer has registered the visit by
    // now: the failures below must carry the serial for reverse() to cancel it. The next line
    // keeps it with the mark as well.
    m_serialNo = (isCheckup ? reply.checkupSerialNo : reply.regSerialNo).trimmed();
    HoldInsuranceSendMarkRegistration(m_serialNo, p.personId, p.ruralFlag, isCheckup);
    // The reply's values are numbers: a fee that is none is refused like a missing one.
    const interfaces::ReplyNumber read = interfaces::ReadReplyNumber(reply.regFee);
    const std::optional<Money> fee = read.kind == interfaces::ReplyNumber::Amount ? std::optional(read.amount) : std::nullopt;
    // Blank text or no number gets this message. Text that is a number but no usable amount passes
    // here with fee left empty and is refused by the range check that follows.
    if (read.kind == interfaces::ReplyNumber::NotANumber || reply.regFee.trimmed().isEmpty()) {
        m_ask.message(S("系统提示"), S("医保接口文件错误,返回的挂号费是空的,请与系统管理员联系!"), Icon::None, Buttons::Ok);
        return fail({}, {});
    }
    // The fee answered is the one sent or less, never below nothing.
    if (!fee || *fee < Money() || *fee > p.regFee) {
        // For a fee of 5.00 sent, answers from 0.00 to 5.00 pass, while 6.00 or -1.00 end here.
        m_ask.message(S("系统提示"), S("医保接口返回的数值不合理:ghfy00"), Icon::None, Buttons::Ok);
        return fail({}, {});
    }
    InsuredOutcome out;
    // An interim value for the procedure below; both successful ends of run() replace it with the
    // amount the patient finally owes.
    out.selfPay = *fee;
    {
        db::StoredProc proc(m_db, S("SP_SF_YGBH00_ADD000"));
        proc.set(S("AS_GHH000"), docs.regNo);
        proc.set(S("AS_YBGHH0"), m_serialNo);
        proc.set(S("AD_ZFDJH0"), docs.selfPayDocNo);
        proc.set(S("AD_ZFJE00"), out.selfPay);
        proc.set(S("AD_TJDJH0"), docs.tjdjh);
        proc.set(S("AD_TJJE00"), 0);
        proc.set(S("AD_GRDJH0"), docs.grdjh);
        proc.set(S("AD_GRJE00"), 0);
        proc.set(S("AS_BXLB00"), regRequest.visitKind);
        proc.set(S("as_GWZHYE"), reply.civilServantBalance);
        proc.execProc();
        // The visit is already registered at the insurer, so this failure carries the serial along
        // for the reversal.
        if (!proc.str(S("AS_YHMSG0")).trimmed().isEmpty())
            return fail(S("操作失败"), proc.str(S("AS_YHMSG0")), proc.str(S("AS_SYSMSG")));
    }

    SettlementRequestInput in;
    in.regNo = docs.regNo;
    in.insRegSerialNo = m_serialNo;
    in.deptName = p.deptName;
    in.tempChargeId = tempId;
    // The settlement names the person the registration was sent for, whatever the reply echoed.
    in.cardNo = reply.cardNo.trimmed().isEmpty() ? p.cardNo : reply.cardNo;
    in.personId = reply.personId.trimmed().isEmpty() ? p.personId : reply.personId;
    in.ruralFlag = common::GetRuralCoopFlag(p.centreName.trimmed());
    in.deptCode = m_desk.insDeptCode;
    in.doctorCertNo = m_desk.insDoctorCertNo;
    // The server's date, not the workstation's, goes into the request.
    in.today = m_db.serverNow().date();
    if (!isCheckup) {
        // Asked just for ordinary visits and when the setting is "Y". A cancelled choice leaves
        // the code empty, and the request then carries a blank bqbm00.
        if (session::chargeParameters.insurance.settleBySpecialDisease == u"Y" && m_desk.specialDiseases)
            if (const std::optional<QString> chosen = m_desk.specialDiseases(docs.regNo, p.classCode))
                in.diseaseCode = *chosen;
    }
    const std::optional<SettlementRequest> request = BuildSettlementRequest(m_db, in);
    if (!request) {
        // Nothing to settle: the patient pays the page's fee.
        out.ok = true;
        // The insurer's registration stands and its serial is returned, but settled is not set and
        // no document number exists.
        out.selfPay = p.pageTotal;
        cashDue(docs, out.selfPay);
        out.insRegSerialNo = m_serialNo;
        return out;
    }
    try {
        // The mark is written anew with what is about to be charged, before the settlement request
        // is saved.
        mark(QString::number(request->itemCount), request->total);
        // Held again after the rewrite, so that the mark on disk still names the registration
        // ReconcileRegistrationMark would have to cancel.
        HoldInsuranceSendMarkRegistration(m_serialNo, p.personId, p.ruralFlag, isCheckup);
    } catch (const std::runtime_error&) {
        m_ask.message(S("提示"), S("医保接口文件生成失败,医保操作失败!"), Icon::Question);
        return fail({}, {});
    }
    session::gCardPortInUse = S("1");
    if (!SaveInsuranceRequest(m_ask, request->lines, request->folder, request->total))
        return fail({}, {});
    if (session::chargeParameters.insurance.sendMarkEnabled == u"Y") {
        // The copy is a best effort: if the file cannot be opened, the settlement goes on without
        // it. It goes to the exchange folder even when the request itself was saved to the rural
        // one.
        QFile copy(QDir(session::loginIni.insuranceClient.exchangeDir).filePath(QString::fromLatin1(SendMarkRequestCopyName)));
        if (copy.open(QIODevice::WriteOnly | QIODevice::Truncate))
            copy.write(EncodeRequestLines(request->lines));
    }
    if (m_desk.switchPrinter)
        m_desk.switchPrinter(true);
    InsuranceReply settlement;
    // Just the answer 1 counts as settled; another value or a missing wait callback is a failure.
    const bool settled =
        m_desk.wait && m_desk.wait(isCheckup ? SplashTimer::Timer_TJSF : SplashTimer::Timer_MZSF, settlement) == 1;
    // Switched back before the result is examined, so a failed settlement does not leave the other
    // printer selected.
    if (m_desk.switchPrinter)
        m_desk.switchPrinter(false);
    if (!settled) {
        // A reply refused although the insurer settled: its document goes back with the rest.
        m_docNo = RefusedSettlementDocNo();
        if (!m_docNo.isEmpty())
            HoldInsuranceSendMarkDocNo(m_docNo);
        return fail({}, {});
    }
    // Kept before the reply is checked, for the same reason as the serial: a reply refused below
    // belongs to a charge the insurer has already made. The reply itself is kept for finish().
    m_docNo = settlement.docSerialNo.trimmed();
    m_settlement = settlement;
    HoldInsuranceSendMarkDocNo(m_docNo);
    // Whatever way the reply came, it must settle exactly the items sent before it is stored.
    if (const QString fault = SettlementReplyError(settlement, request->total); !fault.isEmpty()) {
        // Nothing has been stored by SP_SF_YBJSDJ yet; the failure returns the document number and
        // serial, so both charge and registration can be reversed.
        m_ask.message(S("提示"), S("医保接口返回的数值不合理:") + fault, Icon::Warning);
        return fail({}, {});
    }
    const Money share = InsuranceShareOf(settlement, settlement.reimbursed, p.patientId, 1, 1);
    {
        db::StoredProc proc(m_db, S("SP_SF_YBJSDJ"));
        const auto set = [&](const char* name, const db::Value& v) { proc.set(S(name), v); };
        set("AS_YBDJH0", m_docNo);
        set("AD_JZDH00", docs.settlementNo);
        set("AS_YBLB00", p.classCode);
        set("AD_ZFDJH0", docs.selfPayDocNo);
        set("AD_TJDJH0", docs.tjdjh);
        set("AD_GZDJH0", docs.grdjh);
        set("AD_ZFJE00", share);
        set("AD_SBTJDH", docs.sbtjdh);
        set("AD_SBZHDH", docs.sbzhdh);
        set("AD_SBZFJE", 0);
        set("AS_YBZHYE", moneyText(settlement.accountBalance));
        set("AS_TSBZBH", request->specialDiseaseCode);
        set("AD_JJDJH0", docs.jjdjh);
        // Adds the reply's own fields to the parameters set above, so it has to run before
        // execProc().
        BindInsuranceReply(proc, settlement, ReplyBinding::Registration);
        proc.execProc();
        if (!proc.str(S("AS_YHMSG0")).trimmed().isEmpty())
            return fail(S("操作失败"), proc.str(S("AS_YHMSG0")), proc.str(S("AS_SYSMSG")));
    }
    out.ok = true;
    out.settled = true;
    // The registration fee was not part of the settled items and is added to the patient's share:
    // 12.30 and 5.00 give 17.30. cashDue then writes this one sum to the settlement and the cash
    // document.
    out.selfPay = share + p.regFee;
    cashDue(docs, out.selfPay);
    out.insRegSerialNo = m_serialNo;
    out.insDocNo = m_docNo;
    return out;
}

QString InsuredRegistrationExchange::reverse()
{
    // Without an act of the insurer there is nothing to cancel, and just a mark this exchange
    // wrote is removed.
    if (!insurerActed()) {
        if (m_marked)
            interfaces::ClearInsuranceSendMark(m_db);
        m_marked = false;
        return {};
    }
    const QString note = ReverseInsuredRegistration(m_ask, m_docNo, m_serialNo, m_patient.cardNo, m_patient.personId,
                                                    m_patient.ruralFlag, checkup(), m_desk.wait);
    // The numbers and the mark are dropped after a complete reversal. With a note they stay, so
    // that ReconcileRegistrationMark can still find the mark.
    if (note.isEmpty()) {
        interfaces::ClearInsuranceSendMark(m_db);
        m_marked = false;
        m_docNo.clear();
        m_serialNo.clear();
    }
    return note;
}

void InsuredRegistrationExchange::finish()
{
    // Unlike reverse(), this passes the settlement reply on when clearing the mark. The serial and
    // document number are left in place.
    if (m_marked)
        interfaces::ClearInsuranceSendMark(m_db, m_settlement);
    m_marked = false;
}

bool ReconcileRegistrationMark(db::Connection& db, Ask& ask, qint64 operatorId, const interfaces::InsuranceWaitFn& wait)
{
    using namespace interfaces;
    const std::optional<InsuranceSendMark> mark = ReadInsuranceSendMark();
    // True means the caller may go on. A mark of another kind, or one without either number, is
    // left as it is, since it names nothing to reverse here.
    if (!mark || mark->kind != QLatin1String(SendMarkRegistration) || (mark->docNo.isEmpty() && mark->regSerialNo.isEmpty()))
        return true;
    // Works from the values in the mark alone, including whether it was a check-up, so it needs no
    // exchange object from the interrupted registration.
    const QString note = ReverseInsuredRegistration(ask, mark->docNo, mark->regSerialNo, mark->cardNo, mark->personId,
                                                    mark->ruralMark, mark->checkup, wait);
    if (!note.isEmpty()) {
        ask.message(S("提示"), note, Icon::Question);
        // The mark is not cleared here, so the reversal can be tried again at the next call.
        return false;
    }
    // With the reversal done, the general check of the mark decides the result.
    return CheckInsuranceSendMark(ask, db, operatorId);
}

} // namespace his::registration
