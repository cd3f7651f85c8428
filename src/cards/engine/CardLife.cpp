/*
 * Runs a patient card's life after its issue: search, loss report, return, voiding, change,
 * reissue, password, staff cards, the record-book fee and the ledger of card batches. The writes
 * go through stored procedures inside a SaveScope, and a non-blank AS_YHMSG0 counts as refusal and
 * rolls the save back. Window modes are turned into captions, filters and codes first, and those
 * values then steer the searches and procedure calls. For passwords, a look-up hands back the
 * stored form it saw, which the later password save must pass on. Card states in ZT0000 run
 * through all of it: '0' blank, '1' valid, '2' suspended, '3' void.
 */
#include "CardLife.h"

#include "CardIssue.h"
#include "interfaces/engine/CitizenCards.h"
#include "interfaces/engine/OneCardService.h"
#include "platform/core/TypedAmount.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "session/Parameter.h"

namespace his::cards {

namespace {

// The procedure's refusal, when it gave one.
bool lifeRefused(const db::StoredProc& proc, CardProcOutcome& out)
{
    // The user message alone decides: a text in AS_SYSMSG without one in AS_YHMSG0 is kept as
    // detail but does not count as a refusal.
    out.message = proc.str(S("AS_YHMSG0")).trimmed();
    out.detail = proc.str(S("AS_SYSMSG")).trimmed();
    return !out.message.isEmpty();
}

// Runs a prepared procedure in its own save: committed when done, rolled back on a refusal.
CardProcOutcome lifeRunOwnSave(db::Connection& db, db::SaveScope& save, db::StoredProc& proc)
{
    // The caller opens the save and sets the parameters first; this function executes and ends the
    // save, so nothing more may be written under it afterwards. Output parameters can still be
    // read from proc by the caller.
    CardProcOutcome out;
    proc.execProc();
    if (lifeRefused(proc, out)) {
        save.rollback();
        return out;
    }
    // done is set after the commit, so an exception on the way never leaves an outcome that claims
    // success.
    save.commit();
    out.done = true;
    return out;
}

// Trimming lets the callers compare with "Y" or "N" exactly, even when the stored value carries
// padding.
QString lifeParam(const char* name, const char* fallback)
{
    return session::parameterValue(S(name), S(fallback)).trimmed();
}

} // namespace

// --- card operations ---

bool CardOperationMode::reissue() const
{
    return mode == u"就诊卡补卡";
}

// Generic captions and code "0" are set first and a matching row overwrites them, so an unknown
// mode still gets a usable window, without a state filter.
CardOperationMode CardOperationModeOf(const QString& mode)
{
    CardOperationMode m;
    m.mode = mode;
    m.caption = mode + S("登记");
    m.code = S("0");
    struct Row {
        const char *mode, *group, *ok, *filter, *code;
    };
    // The filter text is pasted straight into the SQL of SearchCards, so it must begin with " and
    // " and hold constants, never typed text. Loss, return and voiding differ here: a suspended
    // card ('2') can be voided or changed, but not reported lost or returned. The reissue row has
    // no filter because its search uses another query.
    static const Row rows[] = {
        {"就诊卡挂失", "查询持卡的病人信息(&S)", "挂失(&Q)", " and ZT0000 = '1'", "3"},
        {"就诊卡退卡", "查询持卡的病人信息(&S)", "退卡(&Q)", " and ZT0000 = '1'", "5"},
        {"就诊卡作废", "查询持卡的病人信息(&S)", "作废(&Q)", " and ZT0000 in ('1','2' ) ", "4"},
        {"就诊卡恢复", "查询持卡的病人信息(&S)", "恢复(&Q)", " and ZT0000 = '2'", "6"},
        {"就诊卡换卡", "查询持卡的病人信息(&S)", "换卡(&Q)", " and ZT0000 in ('1','2' ) ", "0"},
        {"就诊卡补卡", "查询未持卡的病人信息(&S)", "补卡(&Q)", "", ""},
    };
    m.groupCaption = S("查询病人信息(&S)");
    m.okCaption = S("确定(&Q)");
    for (const Row& r : rows) {
        if (mode != S(r.mode))
            continue;
        m.groupCaption = S(r.group);
        m.okCaption = S(r.ok);
        m.stateFilter = S(r.filter);
        m.code = S(r.code);
    }
    // Reissue does not follow the "mode + 登记" pattern, so its caption is replaced last.
    if (m.reissue())
        m.caption = S("病人补购卡登记");
    return m;
}

// Builds one of two queries and appends a condition for each field filled in; typed values travel
// as bound parameters. Reissue looks for patients who hold no card in state '1' or '2' and returns
// NULL card columns, so that the grid finds the same column names in both cases.
db::ResultSet SearchCards(db::Connection& db, const CardOperationMode& mode, const CardSearchFields& f)
{
    QString sql = mode.reissue()
                      ? S(" select  NULL ICKH00,NULL KLBMC0,NULL KMH000,NULL ICKLB0,NULL ZT0000,A.*,F.FBMC00  from  BM_BRXXB0 A "
                          "LEFT JOIN BM_BRFBB0 F ON F.FBBH00 = A.FBBH00 where not exists ( select  *  from  ic_yhxx00  where  "
                          "brid00 = A.brid00 and ZT0000 in ('1','2')) ")
                      : S(" select  *  from  VW_IC_YHXXB0  where  1 = 1   ") + mode.stateFilter;
    db::Params p;
    if (!f.name.isEmpty()) {
        sql += S("  and  BRXM00 = :lvBRXM00");
        p.push_back({S("lvBRXM00"), f.name.trimmed()});
    }
    if (!f.sex.isEmpty()) {
        sql += S("  and  BRXB00 = :lvBRXB00");
        p.push_back({S("lvBRXB00"), f.sex.trimmed()});
    }
    if (!f.recordNo.isEmpty()) {
        // Record and certificate numbers match by their beginning: typing 12 finds 12, 120 and
        // 1234. Name and sex must match in full.
        sql += S("  and  BRBLH0 like :lvBRBLH0");
        p.push_back({S("lvBRBLH0"), f.recordNo.trimmed() + u'%'});
    }
    if (!f.certNo.isEmpty()) {
        sql += S("  and  BRZJBH like :lvBRZJBH");
        p.push_back({S("lvBRZJBH"), f.certNo.trimmed() + u'%'});
    }
    // The reissue query lists patients without a card and has only NULLs in the card columns, so
    // card number and face number are ignored there.
    if (!f.cardNo.isEmpty() && !mode.reissue()) {
        sql += S("  and  ICKH00 = :lvICKH00");
        p.push_back({S("lvICKH00"), f.cardNo});
    }
    if (!f.faceNo.isEmpty() && !mode.reissue()) {
        sql += S("  and  KMH000 = :lvKMH000");
        p.push_back({S("lvKMH000"), f.faceNo});
    }
    return db.query(sql, p);
}

// The code is the one CardOperationModeOf put in the mode, such as "3" for a loss report or "6"
// for a restore. Whether the card's state allows the step is not checked here; a refusal comes
// back from the procedure as the message.
CardProcOutcome RunCardOperation(db::Connection& db, const QString& cardNo, const QString& code, qint64 operatorId)
{
    db::SaveScope save(db);
    db::StoredProc proc(db, S("SP_SF_ICK000_REG000"));
    proc.set(S("AS_ICKH00"), cardNo);
    proc.set(S("AD_CZY000"), operatorId);
    proc.set(S("AS_CZBZ00"), code);
    return lifeRunOwnSave(db, save, proc);
}

// --- card change ---

CardChangeSettings CardChangeSettings::load()
{
    CardChangeSettings s;
    s.feeTickedByDefault = lifeParam("SF_DEFAULT_HKSQKF", "N") == u"Y";
    s.feeBoxEnabled = lifeParam("SF_HKSFKXZSQKF", "Y") == u"Y";
    // Compared the other way round from the settings above: any value except "N" means that a
    // reissue charges, so an unexpected value charges rather than waives.
    s.reissueAlwaysCharges = lifeParam("SF_MZBKMZFSFSQKF", "Y") != u"N";
    s.insuredArrearsAllowed = lifeParam("SF_YBSFYXQF", "N") == u"Y";
    s.auditorRule = lifeParam("SF_HKSFSH", "N");
    const QString prefix = lifeParam("JK_JMJKKHQZ", "N");
    // The value holds a prefix and a length split by a semicolon: "AB;2" gives prefix AB and
    // length 2. Without a semicolon both fields keep their initial values, and a length that is no
    // number becomes 0, which switches off the citizen-card step in SaveCardChange.
    if (prefix != u"N" && prefix.contains(u';')) {
        s.healthCardPrefix = prefix.section(u';', 0, 0);
        s.healthCardPrefixLen = prefix.section(u';', 1).trimmed().toInt();
    }
    return s;
}

// Prepares the window's state for a change or a reissue; CheckCardFeeBalance later reads the flag,
// the fee box and the fee class from it.
CardChangeState CardChangeSetup(db::Connection& db, const CardChangeSettings& settings, const QString& mode, qint64 patientId)
{
    CardChangeState st;
    st.mode = mode;
    st.feeClassId = db.queryValue(S(" select FBBH00 from  BM_BRXXB0  where  brid00 =:lvBRID00 "), {{S("lvBRID00"), patientId}})
                        .toInt();
    // Void cards count as earlier cards of the patient; for a reissue the number decides below
    // whether the fee is due.
    st.voidCards = int(db.queryValue(S(" select count(*) SFZF from ic_yhxx00 where brid00=:lvBRID00 and zt0000='3' "),
                                     {{S("lvBRID00"), patientId}})
                           .toInt());
    if (mode != u"就诊卡补卡") {
        st.cardFlag = S("1");
        st.okCaption = S("换卡(&Q)");
        st.feeTicked = settings.feeTickedByDefault;
        st.feeEnabled = settings.feeBoxEnabled;
        return st;
    }
    // On a reissue the operator cannot move the fee box. If reissues do not always charge, a
    // patient with no void card gets the box unticked and no deposit check, while one with two
    // void cards gets both.
    st.cardFlag = S("2");
    st.okCaption = S("补卡(&Q)");
    st.feeEnabled = false;
    if (settings.reissueAlwaysCharges) {
        st.feeTicked = true;
    } else {
        st.feeTicked = st.voidCards > 0;
        st.checkDeposit = st.voidCards > 0;
    }
    return st;
}

// Gives the price of a card still in stock, or nothing when the number is blank or the card is not
// a free blank one. Nothing differs from a price of 0, which is a valid answer.
std::optional<Money> BlankCardPrice(db::Connection& db, const QString& cardNo)
{
    if (cardNo.trimmed().isEmpty())
        return std::nullopt;
    // An aggregate without grouping returns one row even when no card matches, so the count and
    // not the presence of a row tells whether the card exists. With a count of 1 the maximum is
    // simply that card's price.
    const db::Row r = db.query(S("select  count(*) NUM,COALESCE(max(ICKJE0),0) ICKJE0  from  IC_YHXX00  where  ICKH00 = :kh "
                                 "and ZT0000='0' and COALESCE(BRID00, 0) = 0"),
                               {{S("kh"), cardNo}})
                          .first();
    if (r.integer(u"NUM") != 1)
        return std::nullopt;
    return r.money(u"ICKJE0");
}

// Uses the balance text that CheckCardFeeBalance fills in, so it makes sense only after a check
// that applied.
QString CardFeeCheck::question() const
{
    return S("病人预交金账户余额不足(其中账户余额:") + balanceText + S("元") + S("\n\r\r") + S("是否要先交款再进行购卡操作?");
}

CardFeeCheck CheckCardFeeBalance(db::Connection& db, const CardChangeSettings& settings, const CardChangeState& state,
                                 qint64 patientId, Money cardPrice)
{
    CardFeeCheck c;
    // A reissue (flag "2") is checked whatever the box shows; a change needs the box both ticked
    // and enabled. Fee class 3 is exempt when insured arrears are allowed.
    c.applies = (state.cardFlag == u"2" || (state.feeTicked && state.feeEnabled))
                && !(settings.insuredArrearsAllowed && state.feeClassId == 3);
    if (!c.applies)
        return c;
    const Money balance =
        db.queryValue(S(" select  COALESCE(ZYE000,0) YE0000  from  SF_BRZHXX  where  brid00 =:lvBRID00 and  JFLBID = 1 "),
                      {{S("lvBRID00"), patientId}})
            .toMoney();
    c.balanceText = balance.plainText();
    // An account at zero or below is short even for a card priced 0. Otherwise the balance must
    // reach the price: 10 against 10 passes, 9.99 does not. Without checkDeposit the balance is
    // still reported but never counts as short.
    c.shortOfFee = state.checkDeposit && (balance <= Money() || balance < cardPrice);
    return c;
}

// Works in two stages. Stock entry, card change and writing of the health card share one save, so
// a failure in any of them undoes the others; the citizen-card report comes after the commit.
CardProcOutcome SaveCardChange(db::Connection& db, Ask& ask, const CardChangeSettings& settings, const CardChangeInput& in,
                               const session::Operator& op)
{
    CardProcOutcome out;
    {
        // The inner block closes this save before the report step, which opens a save of its own.
        db::SaveScope save(db);
        if (in.healthCard) {
            const db::ResultSet stock = db.query(S("select ZT0000 from IC_YHXX00 where ICKH00 = :kh"), {{S("kh"), in.newCardNo}});
            // A health card unknown to the stock is registered first, in the same save, so a
            // change refused later does not leave it behind in stock.
            if (stock.empty()) {
                db::StoredProc rk(db, S("SP_SF_ICKRK0_REG000"));
                rk.set(S("P_ICKNBH"), in.newCardNo);
                rk.set(S("P_ICKH00"), in.newCardNo);
                rk.set(S("P_YWCZ00"), S("B"));
                rk.set(S("P_ICKMM0"), QString());
                rk.set(S("P_KLDH00"), S("YB-XMJK"));
                rk.set(S("P_KMH000"), in.issuerCode + u'#' + in.healthCardId);
                rk.set(S("P_SFDM00"), in.feeItemId);
                rk.set(S("P_YGBH00"), op.id);
                rk.execProc();
                if (lifeRefused(rk, out)) {
                    save.rollback();
                    return out;
                }
            } else if (stock.first().str(u"ZT0000").trimmed() != u"0") {
                // A number already in stock is accepted only in state '0'; a card in use or void
                // must not be handed to another patient.
                save.rollback();
                out.message = S("该卡不是空白卡！");
                return out;
            }
        }
        db::StoredProc proc(db, S("SP_SF_ICK000_CHANGE"));
        proc.set(S("AS_ICKH00"), in.newCardNo);
        proc.set(S("AD_BRID00"), in.patientId);
        proc.set(S("AS_OLDKH0"), in.oldCardNo);
        proc.set(S("AD_CZY000"), op.id);
        proc.set(S("AS_CZYXM0"), op.name);
        proc.set(S("AD_CZYKS0"), op.departmentId);
        // The old card number decides the flag: with one it is a change ("1"), without one a
        // reissue ("2"), matching the flags of CardChangeSetup.
        proc.set(S("AS_CARDBZ"), in.oldCardNo.trimmed().isEmpty() ? S("2") : S("1"));
        proc.set(S("AS_CZBZ00"), S("1"));
        proc.set(S("AS_SFSQKF"), in.chargeFee ? S("Y") : S("N"));
        proc.set(S("AS_YBZHYE"), 0);
        proc.execProc();
        if (lifeRefused(proc, out)) {
            save.rollback();
            return out;
        }
        out.number = proc.integer(S("AD_JZDH00"));
        if (in.healthCard) {
            const db::ResultSet p = db.query(S("select * from BM_BRXXB0 where BRID00=:lvBRID00"), {{S("lvBRID00"), in.patientId}});
            if (!p.empty()) {
                const db::Row& r = p.first();
                interfaces::YktHolder holder{QString(), r.str(u"BRZJBH").trimmed(), r.str(u"BRXM00").trimmed(),
                                             r.str(u"BRXB00").trimmed(), r.str(u"BRCSRQ").trimmed(),
                                             r.str(u"BRJTDZ").trimmed(), r.str(u"BRDH00").trimmed(), QString(), in.issuerCode};
                // The card is written before the commit, so a non-zero answer can still roll back
                // the database change.
                if (interfaces::ExchangeYktCardInfo(ask, S("1"), holder) != 0) {
                    save.rollback();
                    out.message = S("健康卡发卡失败!");
                    return out;
                }
                // Must follow the exchange call, because KMH000 is built from the holder as that
                // call leaves it.
                save.exec(S("update IC_YHXX00 set KMH000 = :m where ICKH00 = :kh"),
                          {{S("m"), holder.deptId + u'#' + holder.cardNo}, {S("kh"), in.newCardNo}});
            }
        }
        save.commit();
    }
    out.done = true;
    // The citizen-card report follows the commit; its failure leaves the change standing.
    const int len = settings.healthCardPrefixLen;
    if (len > 0) {
        const QString oldNo = in.oldCardNo.trimmed(), newNo = in.newCardNo.trimmed();
        // A missing number is treated as "0", so a reissue without an old card counts as coming
        // from a card that starts with a digit.
        const QString oldPrefix = oldNo.isEmpty() ? S("0") : oldNo.left(len);
        const QString newPrefix = newNo.isEmpty() ? S("0") : newNo.left(len);
        // With prefix AB and length 2, going from 1234 to AB99 submits the patient's details for
        // the new card. Going from AB77 to AB99 reports a change of number instead, as 77 to 99
        // without the prefix. Going from AB77 to 1234 reports nothing.
        if (!oldPrefix.isEmpty() && oldPrefix.at(0).isDigit() && newPrefix == settings.healthCardPrefix) {
            interfaces::SubmitCitizenInfo(ask, db, newNo, 0);
        } else if (oldPrefix == settings.healthCardPrefix && !(newPrefix.size() && newPrefix.at(0).isDigit())) {
            const interfaces::CitizenAnswer a = interfaces::CallSmkPWebChangeSSID(oldNo.mid(len), newNo.mid(len));
            if (!a.refused()) {
                db::SaveScope mark(db);
                // The mark is set only once the service has accepted the change; after a refusal
                // the operator sees the answer and the card stays unmarked.
                mark.exec(S("update IC_YHXX00 SET SCBZ00='1' where ICKH00 = :kh"), {{S("kh"), newNo}});
                mark.commit();
            } else {
                ask.message(QString(), a.text, Icon::Warning, Buttons::Ok);
            }
        }
    }
    return out;
}

// --- card password ---

namespace {

// What a card row knows of its password: the one-way form, the older reversible form and the flag
// that the card has none.
struct StoredPassword {
    QString hash, legacy;
    bool none = false;
    qint64 patientId = 0;
};

std::optional<StoredPassword> lifeStoredPassword(db::Connection& db, const QString& cardNo)
{
    // Only a valid card (state '1') yields a stored password; for a suspended, void or blank card
    // the result is empty.
    const db::ResultSet rows = db.query(S("SELECT ICKMMH, ICKWMM, ICKMM0, BRID00 FROM IC_YHXX00 WHERE ICKH00 = :kh AND ZT0000 = '1'"),
                                        {{S("kh"), cardNo}});
    if (rows.empty())
        return std::nullopt;
    const db::Row& r = rows.first();
    // The legacy form is kept untrimmed because it may go back to the procedure as the old
    // password; comparisons trim it themselves.
    return StoredPassword{r.str(u"ICKMMH").trimmed(), r.str(u"ICKMM0"), r.str(u"ICKWMM").trimmed() == u"Y",
                          r.integer(u"BRID00")};
}

bool lifePasswordOpens(const StoredPassword& s, const QString& typed, const LegacyPasswordEncoder& legacy)
{
    // The one-way form takes precedence: while it exists, neither the no-password flag nor the
    // legacy form is considered.
    if (!s.hash.isEmpty() || s.none)
        return VerifyCardPassword(s.hash, s.none && s.hash.isEmpty(), typed);
    // With nothing stored at all, only a blank entry opens the card.
    if (s.legacy.trimmed().isEmpty())
        return typed.trimmed().isEmpty();
    // Without an encoder a legacy password cannot be compared, so the entry is refused.
    return legacy && legacy(typed.trimmed()) == s.legacy.trimmed();
}

} // namespace

// False for a card that is not in state '1' as well, even when the entry is blank.
bool CardPasswordMatches(db::Connection& db, const QString& cardNo, const QString& typed, const LegacyPasswordEncoder& legacy)
{
    const auto stored = lifeStoredPassword(db, cardNo);
    return stored && lifePasswordOpens(*stored, typed, legacy);
}

// Reads the holder from the view and the password from the card table. The stored form and patient
// id are filled in even when the password is wrong, so callers must look at found or wrongPassword
// before using them.
CardHolderLookup LookUpCardHolder(db::Connection& db, const QString& cardNo, const QString& typed, bool checkPassword,
                                  const LegacyPasswordEncoder& legacy)
{
    CardHolderLookup out;
    const db::ResultSet rows = db.query(S(" select  *  from  VW_BM_BRXXB0  where  ICKH00 = :kh"), {{S("kh"), cardNo}});
    const auto stored = lifeStoredPassword(db, cardNo);
    if (stored) {
        out.storedForm = stored->hash.isEmpty() ? stored->legacy : stored->hash;
        out.patientId = stored->patientId;
    }
    // An unknown card skips the password check and comes back as not found, not as a wrong
    // password.
    if (checkPassword && !rows.empty()) {
        if (!stored || !lifePasswordOpens(*stored, typed, legacy)) {
            out.wrongPassword = true;
            return out;
        }
        // Runs only after the entry was verified, since the new form is made from the typed text.
        if (stored->hash.isEmpty() && !stored->none && !stored->legacy.trimmed().isEmpty()) {
            // An older row's reversible form gives way to the one-way form of the password just verified.
            CardHolderLookup seen = out;
            // A refused conversion does not fail the look-up: the old form stays in force and is
            // what the caller receives.
            const CardProcOutcome re = SaveCardPassword(db, seen, cardNo, typed);
            // Reading the row again gives the caller the form now stored, which a following
            // SaveCardPassword must send as the old one.
            if (re.done)
                out.storedForm = lifeStoredPassword(db, cardNo).value_or(StoredPassword{}).hash;
        }
    }
    if (!rows.empty()) {
        out.found = true;
        out.holder = rows.first();
    }
    return out;
}

// The look-up passed in must belong to the same card, because its stored form and patient id go to
// the procedure beside the new password. The new password is hashed before it is handed over.
CardProcOutcome SaveCardPassword(db::Connection& db, const CardHolderLookup& shown, const QString& cardNo,
                                 const QString& newPassword)
{
    db::SaveScope save(db);
    db::StoredProc proc(db, S("SP_SF_ICKKL0_EDIT00"));
    proc.set(S("AS_ICKH00"), cardNo);
    proc.set(S("AS_ICKMM0"), HashCardPassword(newPassword));
    proc.set(S("AS_YMM000"), shown.storedForm);
    proc.set(S("AD_BRID00"), shown.patientId);
    return lifeRunOwnSave(db, save, proc);
}

// --- staff card ---

StaffCardCheck CheckStaffCard(StaffCardForm& f, Money nonCashMinimum)
{
    // Checks stop at the first failure; the last text names the field that should take the focus.
    const auto fail = [](const char* caption, const char* text, const char* focus) {
        return StaffCardCheck{false, S(caption), S(text), S(focus)};
    };
    // The form is changed on the way: a blank case number and a blank deposit become "0", and
    // SaveStaffCard then works with these values.
    if (f.caseNo.trimmed().isEmpty())
        f.caseNo = S("0");
    if (f.name.trimmed().isEmpty())
        return fail("系统提示", "姓名不能为空,请输入输入姓名!", "edBRXM00");
    if (f.sex.trimmed().isEmpty())
        return fail("系统提示", "性别不能为空,请输入输入性别!", "edBRXB00");
    if (f.recordNo.trimmed().isEmpty())
        return fail("系统提示", "病历号不能为空,请输入输入病历号!", "edBRBLH0");
    if (f.feeClass.trimmed().isEmpty())
        return fail("系统提示", "费别不能为空,请输入输入费别!", "edBRFBMC");
    if (f.deposit.trimmed().isEmpty())
        f.deposit = S("0");
    const auto amount = typedAmount(f.deposit.trimmed());
    if (!amount)
        return fail("非法输入", "您所输入的预交金额不是有效的数值,请重新输入!", "edYJJE00");
    if (*amount < Money())
        return fail("非法输入", "您所输入的预交金额应该是大于零的数值,请重新输入!", "edYJJE00");
    // A transfer must also reach the minimum. With a minimum of 100, a blank deposit counts as 0
    // and is refused for a transfer but accepted for cash.
    if (f.transfer && *amount < nonCashMinimum)
        return {false, S("系统提示"),
                S("银行卡或转账金额不能低于系统参数设置的最低限额 ") + nonCashMinimum.plainText() + S("元,请重新输入!"),
                S("edYJJE00")};
    return {};
}

// Finds employees through their patient row. The inner joins leave out staff who have no patient
// row or whose fee class is missing; blank criteria add no condition, so an empty search lists all
// the rest.
db::ResultSet FindEmployee(db::Connection& db, const QString& badge, const QString& name, const QString& sex)
{
    // The patient row has a YGBH00 of its own: the employee's number comes under a name of its own.
    QString sql = S(" select  A.*,B.YGBH00 AS YGBH01,C.FBMC00  from  BM_BRXXB0 A,BM_YGBM00 B,BM_BRFBB0 C where A.BRID00 = B.BRID00 "
                    "and A.FBBH00 = C.FBBH00");
    db::Params p;
    if (!badge.trimmed().isEmpty()) {
        sql += S(" and  B.XKH000 = :xkh");
        p.push_back({S("xkh"), badge.trimmed()});
    }
    if (!name.trimmed().isEmpty()) {
        sql += S(" and  B.ZWXM00 = :xm");
        p.push_back({S("xm"), name.trimmed()});
    }
    if (!sex.trimmed().isEmpty()) {
        sql += S(" and  B.XB0000 = :xb");
        p.push_back({S("xb"), sex.trimmed()});
    }
    return db.query(sql, p);
}

// Expects a form that CheckStaffCard has passed: an amount that cannot be parsed here is saved as
// 0 without a message.
CardProcOutcome SaveStaffCard(db::Connection& db, const StaffCardForm& f, const session::Operator& op)
{
    db::SaveScope save(db);
    db::StoredProc proc(db, S("SP_SF_YGICKH_REG000"));
    const Money deposit = Money::parse(f.deposit.trimmed()).value_or(Money());
    const std::pair<const char*, QString> texts[] = {
        {"AS_ICKH00", f.cardNo}, {"AS_BRXM00", f.name.trimmed()}, {"AS_BRXB00", f.sex}, {"AS_BRBLH0", f.recordNo},
        {"AS_FBMC00", f.feeClass}, {"AS_MRN000", f.caseNo}, {"AS_BRXX00", f.bloodType}, {"AS_BRCSRQ", f.birthDate},
        {"AS_BRHYZK", f.marital}, {"AS_BRZY00", f.occupation}, {"AS_BRMZ00", f.nation}, {"AS_BRGJ00", f.nationality},
        {"AS_BRZJLX", f.certKind}, {"AS_BRZJBH", f.certNo}, {"AS_BRDYFW", f.area}, {"AS_BRDH00", f.homePhone},
        {"AS_BRJTDZ", f.address}, {"AS_BRYB00", f.postcode}, {"AS_BRZTQK", f.workState}, {"AS_BRJKQK", f.health},
        {"AS_JFLBMC", f.accountClass}, {"AS_ZFFSMC", f.transfer ? S("转帐") : S("现金")},
        {"AS_KL0000", HashCardPassword(f.password)}, {"AS_ZPH000", f.chequeNo}, {"AS_ZPKHYH", f.bank},
        {"AS_ZPDWMC", f.transferUnit}, {"AS_CZYXM0", op.name}, {"AS_YJJXH0", f.receiptSerial}};
    for (const auto& [name, value] : texts)
        proc.set(S(name), value);
    proc.set(S("AD_YGBH00"), f.staffId);
    proc.set(S("AD_BRID00"), f.patientId);
    // The deposit goes into exactly one of the two amounts: 200 by transfer gives AD_XJYE00 0 and
    // AD_ZZYE00 200, in cash the reverse.
    proc.set(S("AD_XJYE00"), f.transfer ? Money() : deposit);
    proc.set(S("AD_ZZYE00"), f.transfer ? deposit : Money());
    proc.set(S("AD_BJJE00"), Money::parse(f.warningLimit.trimmed()).value_or(Money()));
    proc.set(S("AD_TYJE00"), Money::parse(f.stopLimit.trimmed()).value_or(Money()));
    proc.set(S("AD_YXQFJE"), Money::parse(f.arrears.trimmed()).value_or(Money()));
    proc.set(S("AD_CZY000"), op.id);
    proc.set(S("AD_CZYKSH"), op.departmentId);
    CardProcOutcome out = lifeRunOwnSave(db, save, proc);
    // The document number is taken only from a committed save; StaffCardReceiptTexts needs it to
    // find the receipt serial.
    if (out.done)
        out.number = proc.integer(S("AD_PJH000"));
    return out;
}

// Call it after SaveStaffCard, so that the balance and serial read here are those after the
// deposit. The texts are told apart by position, so a missing value stays in the list as an empty
// text and the order must not change.
QStringList StaffCardReceiptTexts(db::Connection& db, const StaffCardForm& f, qint64 depositDocNo)
{
    const db::ResultSet card = db.query(S("SELECT A.ICKJE0, B.ZYE000 FROM IC_YHXX00 A, SF_BRZHXX B WHERE A.BRID00 = B.BRID00 "
                                          "AND B.JFLBID = 1 AND A.ICKH00 = :kh"),
                                        {{S("kh"), f.cardNo.trimmed()}});
    // The serial stored with the deposit wins over the one on the form, which serves only when
    // none is found.
    const QString serial =
        db.queryValue(S("SELECT PJXH00 FROM SF_BRJFB0 WHERE DJH000 = :djh"), {{S("djh"), depositDocNo}}).toString().trimmed();
    const Money deposit = Money::parse(f.deposit.trimmed()).value_or(Money());
    return {f.transfer ? S("转帐") : S("现金"),
            f.name.trimmed(),
            f.recordNo.trimmed(),
            deposit.plainText(),
            QString(),
            f.transferUnit,
            f.bank,
            f.chequeNo,
            QString::number(depositDocNo),
            serial.isEmpty() ? f.receiptSerial : serial,
            card.empty() ? QString() : card.first().money(u"ZYE000").plainText(),
            card.empty() ? QString() : card.first().money(u"ICKJE0").plainText(),
            S("1")};
}

// --- record-book fee ---

RecordBookFeeOutcome ChargeRecordBookFee(db::Connection& db, const QString& patientIdText, const QString& recordNo,
                                         const session::Operator& op)
{
    RecordBookFeeOutcome out;
    bool ok = false;
    // The id arrives as text; one that is blank, not a number, zero or negative stops here before
    // any query.
    const qint64 patient = patientIdText.trimmed().toLongLong(&ok);
    if (!ok || patient <= 0) {
        out.boxCaption = S("提示");
        out.boxText = S("系统未找到该病人对应的ID号！");
        return out;
    }
    // Balance and allowed arrears are added together: -20 with 50 allowed leaves 30 and goes on,
    // -50 with 50 leaves 0 and is refused. The amount of the fee itself is not compared here.
    const auto account = db.query(S("SELECT COALESCE(ZYE000,0) AS ZYE000, COALESCE(YXQFJE,0) AS YXQFJE FROM SF_BRZHXX "
                                    "WHERE BRID00 = :b AND JFLBID = 1"),
                                  {{S("b"), patient}});
    // Nothing to take the fee from: no account, or nothing left on it beyond the arrears allowed.
    if (account.empty() || account.first().money(u"ZYE000") + account.first().money(u"YXQFJE") <= Money()) {
        out.boxCaption = S("余额不足");
        out.boxText = S("操作失败,该病人的预交金账户余额不够,请先补交足够的预交金后再进行本操作!");
        return out;
    }
    db::SaveScope save(db);
    db::StoredProc proc(db, S("SP_SF_BRGBF0_BUSHOU"));
    proc.set(S("AD_BRID00"), patient);
    proc.set(S("AS_BRBLH0"), recordNo);
    proc.set(S("AD_CZY000"), op.id);
    proc.set(S("AS_CZYXM0"), op.name);
    proc.set(S("AD_CZYKSH"), op.departmentId);
    const CardProcOutcome r = lifeRunOwnSave(db, save, proc);
    // Refusals use two channels: the checks above fill the box caption and text, the procedure
    // fills message and detail.
    out.charged = r.done;
    out.message = r.message;
    out.detail = r.detail;
    return out;
}

// --- ledger ---

db::ResultSet QueryIssues(db::Connection& db, const QString& from, const QString& to, const QString& userName,
                          const QString& keeperName)
{
    {
        // The procedure runs for the same range and is committed before the view is read, so the
        // list shows its results.
        db::SaveScope save(db);
        db::StoredProc proc(db, S("SP_IC_ICYE00"));
        proc.set(S("AD_KSRQ00"), from);
        proc.set(S("AD_JSRQ00"), to);
        proc.execProc();
        save.commit();
    }
    // Both ends of the range are included.
    QString sql = S(" select * from  vw_bm_iclyqk  where  1=1  and ICFFRQ>= :lvPJFFRQ and ICFFRQ<= :lvPJFFRQ1");
    db::Params p{{S("lvPJFFRQ"), from}, {S("lvPJFFRQ1"), to}};
    if (!userName.isEmpty()) {
        sql += S("  and  SYRXM0 = :lvSYRXM0");
        p.push_back({S("lvSYRXM0"), userName.trimmed()});
    }
    if (!keeperName.isEmpty()) {
        sql += S("  and  CZYXM0 = :lvCZYXM0");
        p.push_back({S("lvCZYXM0"), keeperName.trimmed()});
    }
    // The sort must be appended after the optional conditions, or the statement would be invalid.
    sql += S(" order  by  ICQSH0,ICSYR0 ");
    return db.query(sql, p);
}

// Collects one user's figures for a range. With entries on days 8, 12 and 25 and a range from 10
// to 20, the opening balance comes from day 8, the closing one from day 12, and the sums cover day
// 12 alone. Missing entries give 0. Several entries on the same date count with their highest
// balance.
db::Row IssueBalance(db::Connection& db, qint64 userId, const QString& userName, const QString& from, const QString& to)
{
    const QString sql = S(
        " select CAST(:lvzwxm AS TEXT) ZWXM00,(select COALESCE(max(BQYE00),0) from IC_ICYE00 where czrq00=(select max(czrq00) "
        "from IC_ICYE00 where czrq00<:lvKSRQ and ygbh00=:lvYGBH) and YGBH00=:lvYGBH) sqye00, "
        " (select COALESCE(sum(bqfs00),0) from IC_ICYE00 where czrq00>=:lvKSRQ and CZRQ00<=:lvJSRQ and YGBH00=:lvYGBH) BQFS00,"
        " (select COALESCE(sum(bqtc00),0) from IC_ICYE00 where czrq00>=:lvKSRQ and CZRQ00<=:lvJSRQ and YGBH00=:lvYGBH) bqtc00,"
        " (select COALESCE(max(BQYE00),0) from IC_ICYE00 where czrq00=(select max(czrq00) from IC_ICYE00 where czrq00<=:lvJSRQ "
        "and ygbh00=:lvYGBH) and YGBH00=:lvYGBH) BQYE00, "
        " (SELECT COALESCE(sum(BQLICK),0) from IC_ICYE00 where czrq00>=:lvKSRQ and CZRQ00<=:lvJSRQ and YGBH00=:lvYGBH) BQLICK");
    // The statement selects from no table of its own, so it yields exactly one row and first() has
    // one to return.
    return db.query(sql, {{S("lvzwxm"), userName.trimmed()}, {S("lvKSRQ"), from}, {S("lvJSRQ"), to}, {S("lvYGBH"), userId}})
        .first();
}

CardProcOutcome SaveIssueBatch(db::Connection& db, const IssueBatch& b, qint64 operatorId)
{
    db::SaveScope save(db);
    db::StoredProc proc(db, S("SP_SF_ICLYQK_EDIT00"));
    // A new batch has no record yet and sends id 0; the flag "1" or "2" below tells the procedure
    // whether to add or change.
    proc.set(S("AD_ICSYID"), b.change ? b.recordId : 0);
    proc.set(S("AD_ICSYR0"), b.userId);
    proc.set(S("AD_ICQSH0"), b.first.trimmed());
    proc.set(S("AD_ICZZH0"), b.last.trimmed());
    proc.set(S("AD_CZY000"), operatorId);
    bool ok = false;
    const int count = b.count.trimmed().toInt(&ok);
    // A blank count or one like 1.5 throws before the procedure has run, so nothing is written;
    // the caller has to catch it, as this is not reported as a refusal.
    if (!ok)
        throw std::runtime_error("the count is no whole number");
    proc.set(S("AD_ICLYSL"), count);
    proc.set(S("AS_CZBZ00"), b.change ? S("2") : S("1"));
    return lifeRunOwnSave(db, save, proc);
}

// Lists one card, or the whole stock when the number is blank. The left join keeps cards whose
// type has no entry, and a state outside '0' to '4' is shown as 其它卡.
db::ResultSet QueryCardDetails(db::Connection& db, const QString& cardNo)
{
    QString sql = S("SELECT  A.BRID00,A.ICKH00,A.KMH000, A.ZT0000,A.ICKJE0,C.KLWBMC, "
                    "CASE A.ZT0000 WHEN '0' THEN '空白卡' WHEN '1' THEN '有效卡' WHEN '2' THEN '暂停使用卡' WHEN '3' THEN '作废卡' "
                    "WHEN '4' THEN '无效卡' ELSE '其它卡' END ZTMC00 "
                    "  from  IC_YHXX00 A LEFT JOIN IC_KLDM00 C ON A.KLDH00 = C.KLDH00  WHERE 1 = 1 ");
    db::Params p;
    if (!cardNo.trimmed().isEmpty()) {
        sql += S("  and  A.ICKH00 = :kh");
        p.push_back({S("kh"), cardNo});
    }
    return db.query(sql + S(" ORDER BY A.ICKH00"), p);
}

} // namespace his::cards
