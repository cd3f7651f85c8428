/*
 * Checks a new citizen-card patient's form and issues the card. The settings and the form each
 * wrap their health-card counterpart, so the checks are handed to CheckHealthCardIssue with the
 * citizen extras added, and the save ends in SaveCardIssue. IssueCitizenCard runs in a fixed
 * order: write or take over a temporary card, read the card on the desk, judge its stock row,
 * save. The form changes on the way, because the number and issuer from the one-card service are
 * put back into it. The id of the kept answer travels to the save in input.oneCardRecord.
 */
#include "CitizenCardIssue.h"

#include "interfaces/engine/OneCardService.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "session/ChargeParameters.h"
#include "session/Parameter.h"

namespace his::cards {

CitizenCardSettings CitizenCardSettings::load()
{
    CitizenCardSettings s;
    s.card = HealthCardSettings::load();
    s.addressRule = session::chargeParameters.cards.brjksfyxxdz.trimmed();
    s.contactForMinors = session::chargeParameters.cards.nlxdysbsfxtlxr;
    s.writeTemporary = session::parameterValue(S("SF_SFXMYBJK"), S("N")).trimmed() == u"Y";
    return s;
}

BirthTextCheck CheckBirthDateText(const QString& text, const QDate& today)
{
    BirthTextCheck out;
    // Empty text gets no message here because CheckHealthCardIssue refuses an empty birth text
    // with one of its own.
    if (text.isEmpty())
        return out;
    if (text.size() != 8) {
        out.message = S("出生日期格式为:YYYYMMDD 长度为8位！");
        return out;
    }
    bool y = false, m = false, d = false;
    // The number flags alone are not enough: "2024-1-5" has eight characters and splits into 2024,
    // -1 and -5, which all parse, and "20240230" parses too. Only isValid() turns both away.
    const QDate date(text.left(4).toInt(&y), text.mid(4, 2).toInt(&m), text.mid(6, 2).toInt(&d));
    if (!y || !m || !d || !date.isValid()) {
        out.message = S("出生日期非法,请重新输入！");
        return out;
    }
    if (date > today) {
        out.message = S("出生日期不能大于当前日期,请重新输入！");
        return out;
    }
    out.valid = true;
    out.date = date;
    return out;
}

bool HasKnownCitizenPatient(db::Connection& db, const QString& name, const QString& sex, const QString& certNo)
{
    QString sql = S("SELECT COUNT(*) FROM BM_BRXXB0 A JOIN IC_YHXX00 B ON B.BRID00 = A.BRID00 WHERE B.ZT0000 = '1' "
                    "AND A.BRXM00 LIKE :xm ESCAPE '\\' AND A.BRXB00 = :xb");
    // Escaping makes a % or _ in the typed name match literally; the % added afterwards makes it a
    // prefix search. An empty name leaves just "%", so the sex and the identity number alone
    // decide.
    db::Params p{{S("xm"), db::escapeLike(name.trimmed()) + u'%'}, {S("xb"), sex.trimmed()}};
    if (!certNo.trimmed().isEmpty()) {
        sql += S(" AND A.BRZJBH = :zj");
        p.push_back({S("zj"), certNo.trimmed()});
    }
    return db.queryValue(sql, p).toInt() > 0;
}

CheckOutcome CheckCitizenCardIssue(db::Connection& db, const CitizenCardSettings& settings, CitizenCardForm& form)
{
    // Filled by position, so the order must follow the members of CitizenCardChecks.
    const CitizenCardChecks extra{form.requiredEmpty, settings.addressRule, settings.contactForMinors, form.birthText};
    return CheckHealthCardIssue(db, settings.card, form.card, &extra);
}

CitizenCardOutcome IssueCitizenCard(db::Connection& db, Ask& ask, HealthCardDesk& desk, const CitizenCardSettings& settings,
                                    CitizenCardForm& form, const session::Operator& op)
{
    CitizenCardOutcome out;
    HealthCardForm& h = form.card;
    CardIssueForm& f = h.base;
    CardIssueInput input;
    if (h.kind == HealthCardKind::Temporary && settings.writeTemporary) {
        // The key is the flag "2" with the trimmed name and identity number, exactly as
        // KeepOneCardAnswer is given them below; if the two calls differed, a kept card would not
        // be found and a second one would be written.
        if (const std::optional<KeptOneCardAnswer> kept = FindKeptOneCardAnswer(db, S("2"), f.name.trimmed(), f.certNo.trimmed())) {
            // The card was written by a save that did not stand: it is given out now, not written again.
            ask.tell(S("提示"), S("一卡通系统已为该病人写卡(卡号:") + kept->cardNo + S("),本次建卡登记使用该卡,不再重新写卡。"),
                     Icon::Information);
            h.healthCardNo = kept->cardNo;
            form.issuerCode = kept->issuer;
            input.oneCardRecord = kept->id;
        } else {
            interfaces::YktHolder holder;
            holder.idType = f.certKind.trimmed() == u"身份证" ? S("01") : S("02");
            holder.id = f.certNo;
            holder.deptId = form.issuerCode;
            holder.cardNo = h.healthCardNo;
            holder.telephone = f.homePhone;
            holder.address = f.detail;
            holder.birth = f.birthDate.toString(S("yyyyMMdd"));
            holder.sex = f.sex;
            holder.name = f.name;
            // On a failed write nothing has been kept yet, so the method ends without the notice
            // that unsaved gives.
            if (interfaces::ExchangeYktCardInfo(ask, S("2"), holder) != 0) {
                out.ended = true;
                out.warning = S("写卡失败");
                return out;
            }
            // When the service returns no number, the one already shown in the form stays.
            if (!holder.cardNo.trimmed().isEmpty())
                h.healthCardNo = holder.cardNo.trimmed();
            form.issuerCode = holder.deptId.trimmed();
            // Kept before the card is read, so that the later exits can leave the written card to
            // the next save.
            input.oneCardRecord =
                KeepOneCardAnswer(db, S("2"), f.name.trimmed(), f.certNo.trimmed(), h.healthCardNo, form.issuerCode, op.id);
        }
    }
    // Tells the clerk that the written card waits for the next save; silent when this run neither
    // wrote a card nor took over a kept one.
    const auto unsaved = [&] {
        if (input.oneCardRecord != 0)
            ask.tell(S("提示"), S("一卡通系统已为该病人写卡(卡号:") + h.healthCardNo
                                     + S("),但本院建卡登记未完成;再次保存时将使用该卡,不再重新写卡。"),
                     Icon::Warning);
    };
    QString card, inner;
    if (!desk.readCard(card, inner)) {
        out.ended = true;
        unsaved();
        return out;
    }
    out.cardNo = card.trimmed();
    // An aggregate without GROUP BY gives one row even when no card matches, so first() has a row
    // to return; the count, not the state, tells whether the card is in stock.
    const auto stockOf = [&](const QString& number) {
        return db.query(S("SELECT COUNT(*) AS num, MIN(ZT0000) AS ZT0000 FROM IC_YHXX00 WHERE ICKH00 = :kh"), {{S("kh"), number}})
            .first();
    };
    const db::Row stock = stockOf(out.cardNo);
    const qint64 rows = stock.integer(u"num");
    const bool blank = stock.str(u"ZT0000").trimmed() == u"0";
    if (h.kind == HealthCardKind::Formal) {
        // A formal card must already be in stock and blank; nothing is added to the stock for it.
        if (rows == 0 || !blank) {
            out.ended = true;
            out.warning = rows == 0 ? S("该卡未入库登记或是院外卡，请确认后再操作！") : S("该卡不是空白卡，不能建卡登记！");
            return out;
        }
    } else if (h.kind == HealthCardKind::Outside) {
        // An outside card may be unknown here, but if it is in stock it must be blank. A blank one
        // uses its existing row; an unknown one gets a row below.
        if (rows > 0 && !blank) {
            out.ended = true;
            out.warning = S("该卡不是空白卡，不能建卡登记！");
            return out;
        }
        if (rows == 0) {
            if (h.healthCardNo.trimmed().isEmpty()) {
                out.ended = true;
                out.warning = S("未从数据中心读取病人信息,请检查网络或联系管理员！");
                return out;
            }
            input.insuranceCard = InsuranceCardIntoStock{out.cardNo, inner.trimmed(), S("YB-MMRK")};
            input.stockOperation = S("8");
            input.stockFeeItem = 0;
            input.stockFaceNo = h.healthCardNo.trimmed();
        }
    } else {
        // The temporary number enters the stock in this save, unless it is there already.
        const QString number = h.healthCardNo.trimmed();
        // The stock is asked for the temporary number, not for the card just read, and the number
        // then serves as card number, inner number and face number. An empty number adds no row.
        if (!number.isEmpty() && stockOf(number).integer(u"num") == 0) {
            input.insuranceCard = InsuranceCardIntoStock{number, number, S("YB-MMRK")};
            input.stockOperation = S("B");
            input.stockFeeItem = settings.card.cardFeeItem;
            input.stockFaceNo = number;
        }
    }
    // A reader that succeeds but gives an empty number is passed to the save as card "0";
    // out.cardNo stays empty.
    input.cardNo = out.cardNo.isEmpty() ? S("0") : out.cardNo;
    input.photo = form.photo;
    out.save = SaveCardIssue(db, ask, SelfPayingCardSave(f), input, op);
    if (!out.save.saved)
        unsaved();
    return out;
}

} // namespace his::cards
