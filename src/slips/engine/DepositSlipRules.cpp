/*
 * Turns the texts of a deposit receipt or refund into the strings that fill each slip layout,
 * mostly as maps from label name to printed text. ReceiptVariant, RefundVariant and
 * LibraryDepositLayout class a layout code, and the label builders then read DepositSlipInputs by
 * fixed text positions, such as 3 for the amount. QStringList::value gives an empty string for a
 * missing position, so a short list leaves blanks instead of failing. The label builders take no
 * connection; the functions that do fetch the patient, the payment count, the balance slip and the
 * report-file receipt.
 */
#include "DepositSlipRules.h"

#include "common/engine/MoneyConversions.h"
#include "common/engine/DateConversions.h"
#include "common/engine/Lookups.h"
#include "common/engine/Pinyin.h"
#include "invoice/engine/InvoiceContent.h"
#include "platform/db/StoredProc.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"

namespace his::slips {

namespace {


// M(x): the amount in the money unit ("0.0" keeps the jiao), rounded half away from zero.
QString moneyText(Money m, const QString& format)
{
    // Only "0.0" selects one decimal; every other format, an empty one included, falls back to
    // two. So 218.35 prints "218.4" or "218.35".
    const int decimals = format.trimmed() == u"0.0" ? 1 : 2;
    return m.rounded(decimals).toString(decimals);
}

// At most 999999999999.99 (a larger text is no amount): always within what MoneyToChinese writes.
Money amountOf(const QString& text) { return common::SafeStrToMoney(text.trimmed()); }

// A balance on paper keeps its fen ("218.30"); a text that is no amount (no account) stays as it is.
QString balanceOnPaper(const QString& balance)
{
    // Trimming serves the parse only: a text that does not parse is returned with its blanks.
    const auto m = Money::parse(balance.trimmed());
    return m ? m->rounded(2).toString(2) : balance;
}

// "#.00": two decimals without a leading zero (0.5 prints ".50").
QString noLeadingZero(Money m)
{
    // Rounding comes before the prefix test, so 0.999 becomes "1.00" and keeps its digit, while
    // -0.5 gives "-.50" and zero gives ".00".
    QString t = m.rounded(2).toString(2);
    if (t.startsWith(S("0.")))
        t.remove(0, 1);
    else if (t.startsWith(S("-0.")))
        t.remove(1, 1);
    return t;
}


} // namespace

// The result has thirteen entries whatever the input length: the first ten are copied, the last
// three blanked, so positions 10 to 12 can be read but hold nothing.
QStringList KeptDepositSlipTexts(const QStringList& texts)
{
    QStringList kept;
    for (int i = 0; i < 13; ++i)
        kept << (i < 10 ? texts.value(i) : QString());
    return kept;
}

// Cuts the text at one comma after another. "5,3" sets only top, because no comma follows the 3;
// "5,,210,297" also sets only top, because the empty second part ends the reading.
SlipPageAdjust ParseSlipPageAdjust(const QString& text)
{
    SlipPageAdjust out;
    QString rest = text.trimmed();
    if (rest.isEmpty())
        return out;
    // The order of these pointers is the order of the numbers in the text, so the two must change
    // together.
    std::optional<double>* const parts[4] = {&out.top, &out.left, &out.width, &out.length};
    for (int i = 0; i < 4; ++i) {
        QString part;
        if (i < 3) {
            const qsizetype comma = rest.indexOf(u',');
            if (comma < 0)
                break;   // a number counts only when a comma follows it
            part = rest.left(comma);
            rest = rest.mid(comma + 1);
        } else {
            // The fourth part takes all that is left, so a fifth number makes it unreadable and
            // leaves the length unset.
            part = rest;
        }
        bool ok = false;
        const double v = part.trimmed().toDouble(&ok);
        if (!ok)
            break;
        // Unlike an unreadable part, -1 does not end the reading: "-1,3,-1,297" sets left and
        // length.
        if (v != -1)
            *parts[i] = v;
    }
    return out;
}

// The same code can mean different variants for receipts and refunds: "20" is Standard here but
// CardBalance in RefundVariant, and "21" is Notice here but Standard there.
DepositSlipVariant ReceiptVariant(const QString& code)
{
    const QString c = code.trimmed();
    if (c == u"0" || c == u"20")
        return DepositSlipVariant::Standard;
    if (c == u"21")
        return DepositSlipVariant::Notice;
    if (c == u"11")
        return DepositSlipVariant::Eleven;
    return DepositSlipVariant::Other;
}

DepositSlipVariant RefundVariant(const QString& code)
{
    const QString c = code.trimmed();
    if (c == u"0" || c == u"21")
        return DepositSlipVariant::Standard;
    if (c == u"20")
        return DepositSlipVariant::CardBalance;
    if (c == u"11")
        return DepositSlipVariant::Eleven;
    return DepositSlipVariant::Other;
}

namespace {

// The labels both standard forms share.
std::map<QString, QString> sharedLabels(const DepositSlipInputs& in, DepositSlipVariant variant)
{
    const QStringList& t = in.texts;
    // The || binds tighter than the ?:, so Eleven prints the document number even when
    // showsDocumentNo is off.
    return {
        {S("qrlbPJH000"), in.showsDocumentNo || variant == DepositSlipVariant::Eleven ? t.value(8) : QString()},
        {S("qrlbXH0000"), t.value(9).trimmed()},
        {S("qrlbCZRQ00"), in.today},
        {S("qrlbBRXM00"), t.value(1)},
        {S("qrlbMZH000"), t.value(2)},
        {S("qrlbJKDW00"), t.value(5)},
        {S("qrlbKHYH00"), t.value(6)},
        {S("qrlbZH0000"), t.value(7)},
        {S("qrlbSFY000"), in.operatorName},
    };
}

} // namespace

// Starts from the shared labels and adds balance, amount and payment method. The variant matters
// only inside sharedLabels, for the document number.
std::map<QString, QString> ReceiptLabels(const DepositSlipInputs& in, DepositSlipVariant variant, bool preview)
{
    // Words and figures agree after rounding: the words are read from the figure.
    const QString figure = moneyText(amountOf(in.texts.value(3)), in.moneyFormat);
    // With format "0.0" an amount of 12.35 gives the figure "12.4", and the words are those of
    // 12.4. The dereference relies on Money::parse reading back what moneyText has just written.
    const QString words = common::MoneyToChinese(*Money::parse(figure)).value_or(QString());
    std::map<QString, QString> labels = sharedLabels(in, variant);
    labels[S("qrlbZHYE00")] = S("预交金账户余额:") + balanceOnPaper(in.balanceText);
    labels[S("qrlbJKJE00")] = preview ? words + S(" ￥") + figure : words + S("(￥") + figure + u')';
    labels[S("qrlbJKXS00")] = in.texts.value(0);
    return labels;
}

std::map<QString, QString> RefundLabels(const DepositSlipInputs& in, DepositSlipVariant variant, bool preview)
{
    // The sign is dropped before words and figure are made and returns only as a printed
    // character. An amount of -50 shows "(￥-50.00)" with refundWithMinus and "(￥50.00)" without;
    // the words are the same in both.
    Money back = amountOf(in.texts.value(3));
    if (back < Money())
        back = -back;
    const QString figure = moneyText(back, in.moneyFormat);
    const QString words = common::MoneyToChinese(*Money::parse(figure)).value_or(QString());
    std::map<QString, QString> labels = sharedLabels(in, variant);
    labels[S("qrlbJKJE00")] = words + (in.refundWithMinus ? S("(￥-") : S("(￥")) + figure + u')';
    labels[S("qrlbSFZH00")] = in.texts.value(4);
    // The key is set for every variant, with an empty value outside CardBalance. Its capital "QR"
    // matters, since QString keys compare case-sensitively.
    labels[S("QRlbICKYE0")] = variant == DepositSlipVariant::CardBalance ? S("IC卡账户余额:") + balanceOnPaper(in.balanceText) : QString();
    if (preview)
        labels[S("qrlb_PZMC00")] = S("门诊预交金退款凭条(") + in.texts.value(0).trimmed() + u')';
    return labels;
}

// Both parts get identical values under the suffixes "_01" and "_02". Only a refund loses its
// sign; a negative receipt amount would keep it.
std::map<QString, QString> TwoPartLabels(const DepositSlipInputs& in, bool refund, bool preview)
{
    Money amount = amountOf(in.texts.value(3));
    if (refund && amount < Money())
        amount = -amount;
    const QString figure = moneyText(amount, in.moneyFormat);
    const QString words = common::MoneyToChinese(*Money::parse(figure)).value_or(QString());
    std::map<QString, QString> labels;
    for (const char* part : {"_01", "_02"}) {
        const QString p = QString::fromLatin1(part);
        labels[S("qrlbCZRQ") + p] = in.today;
        labels[S("qrlbPJXH") + p] = in.texts.value(9).trimmed();
        labels[S("qrlbLSH") + p] = in.texts.value(8);
        labels[S("qrlbBRXM") + p] = in.texts.value(1);
        labels[S("qrlbJE") + p] = (refund && in.refundWithMinus ? S("-") : QString()) + figure;
        labels[S("qrlbDXJE") + p] = words;
        labels[S("qrlbYE") + p] = balanceOnPaper(in.balanceText);
        labels[S("qrlbJBR") + p] = in.operatorName;
    }
    if (preview)
        labels[S("QRLabel17")] = labels[S("QRLabel18")] = refund ? S("门诊预交金退款凭条") : S("门诊预交金收款凭条");
    return labels;
}

namespace {

// The first `bytes` bytes of the text as the slip printer counts them (two for a Chinese character);
// a character cut in half is left out.
QString leftBytes(const QString& text, int bytes)
{
    QString out;
    for (const QChar c : text) {
        const int size = int(text::toGbk(QString(c)).size());
        // Stops at the first character that does not fit instead of looking for a narrower one
        // later. With 25 bytes, twelve Chinese characters use 24 and the thirteenth is left out.
        if (size > bytes)
            break;
        bytes -= size;
        out += c;
    }
    return out;
}

} // namespace

// Ignores moneyFormat and refundWithMinus, unlike the one-part and two-part builders: the figure
// has two decimals and no leading zero, and the words come straight from the parsed amount.
std::map<QString, QString> TwoCopyLabels(const DepositSlipInputs& in, bool refund, bool preview, const QString& hospitalShortName)
{
    const QStringList& t = in.texts;
    const Money a = amountOf(t.value(3));
    const QString words = common::MoneyToChinese(a).value_or(QString());
    const QString kind = refund ? S("(退款)") : S("(收款)");
    const QString figure = S("￥") + noLeadingZero(a);
    // The print form shows the date with spaces for its dashes; the replacement works on a copy,
    // as the inputs are const.
    const QString date = preview ? in.today : QString(in.today).replace(u'-', u' ');
    std::map<QString, QString> labels;
    // Two suffix lengths are needed because the label names differ in length: "qrlbBRXM" takes
    // "00" and "qrlbMZH" takes "000", both making ten characters.
    for (const auto& [suffix, longSuffix] : {std::pair{"00", "000"}, {"01", "001"}}) {
        const QString sx = QString::fromLatin1(suffix), lx = QString::fromLatin1(longSuffix);
        if (preview)
            labels[S("qrlbYYPJMC") + (sx == u"00" ? QString() : sx)] = hospitalShortName + S("门诊预交金收据");
        labels[S("qrlbCZRQ") + sx] = date;
        labels[S("qrlbXH00") + sx] = preview ? t.value(9).trimmed() : QString();
        labels[S("qrlbSFY") + lx] = common::GetPinyinInitials(in.operatorName);
        labels[S("qrlbMZH") + lx] = t.value(2);
        labels[S("qrlbBRXM") + sx] = t.value(1);
        labels[S("qrlbBQMC") + sx] = QString();
        labels[S("qrlbCWH") + lx] = QString();
    }
    labels[S("qrlbJKJE")] = labels[S("qrlbJKJE01")] = figure;
    // The 25 bytes cover the words alone, not the "(退款)" before them. The second copy has 26
    // spaces and a trailing one against 27 in the first, so its figure sits one column further
    // left at equal total length.
    if (refund && !preview) {
        const QString cut = kind + leftBytes(words, 25);
        labels[S("qrlbJKDXJE")] = cut + QString(27, u' ') + figure;
        labels[S("qrlbJKDXJE01")] = cut + QString(26, u' ') + figure + u' ';
    } else {
        labels[S("qrlbJKDXJE")] = labels[S("qrlbJKDXJE01")] = kind + words;
    }
    labels[S("qrlbPJH000")] = preview ? t.value(8) : QString();
    return labels;
}

// Codes are compared as text, so "05" gives 0. Code "11" also gives 0, because it names a standard
// variant, and layout 11 is reached only through "12".
int LibraryDepositLayout(const QString& code)
{
    const QString c = code.trimmed();
    if (c == u"12")
        return 11;
    static const QStringList same = {S("5"), S("6"), S("8"), S("10"), S("14"), S("17"), S("18"), S("19")};
    return same.contains(c) ? c.toInt() : 0;
}

// Each layout fills its own slots and leaves the others empty; an unknown layout, 0 included,
// returns thirteen empty texts.
std::array<QString, 13> LibraryDepositTexts(int layout, bool refund, bool preview, const DepositSlipInputs& in)
{
    const QStringList& t = in.texts;
    const Money a = amountOf(t.value(3)), b = amountOf(t.value(10)), c = amountOf(t.value(11));
    const auto two = [](Money m) { return m.rounded(2).toString(2); };   // "#0.00"
    const auto w = [](Money m) { return common::MoneyToChinese(m).value_or(QString()); };
    // The cuts rely on today being "yyyy-MM-dd": year at 0, month at 5, day at 8.
    const QString yr = in.today.mid(0, 4), mo = in.today.mid(5, 2), dy = in.today.mid(8, 2);
    const QString opLogin = in.operatorName + u'/' + in.loginName;
    // Receipts print their card variant unless text 13 is "0"; refunds keep it in layouts 8 and 14 only.
    const bool card = t.value(12) != u"0" && (!refund || layout == 8 || layout == 14);
    std::array<QString, 13> L;
    switch (layout) {
    case 5:
    case 6:
    case 14: {
        L[2] = layout == 14 ? in.today + u' ' + in.timeNow : in.today;
        L[3] = opLogin;
        L[4] = t.value(2);
        L[5] = t.value(1);
        // With the card variant the fee is taken off the printed amount: 100 with a fee of 10
        // shows 90 here and the 10 in slot 8. The remaining balance then moves from slot 7 to slot
        // 9, and layout 5 omits it.
        const Money shown = card ? a - c : a;
        L[6] = w(shown) + S("(￥") + noLeadingZero(shown) + S(" )");
        const QString rest = S("结存数：(￥") + noLeadingZero(b) + u')';
        if (card) {
            L[8] = u'(' + in.cardDepositLabel + noLeadingZero(c) + u')';
            if (layout != 5)
                L[9] = rest;
        } else {
            L[7] = rest;
        }
        if (layout == 14)
            L[10] = S("票据序号:") + t.value(9);
        // Refunds in layouts 5 and 6 never use the card variant, so only the figure changes here:
        // its sign is flipped and -50 shows as "50.00". Layout 14 keeps the line built above.
        if (refund && layout != 14)
            L[6] = w(a) + S("(￥") + noLeadingZero(-a) + S(" )");
        break;
    }
    case 8:
        L[0] = S("票据号:") + t.value(8);
        L[2] = yr + S("年 ") + mo + S("月") + dy + S("日");
        L[4] = t.value(2);
        L[5] = t.value(1);
        L[6] = w(a) + S("(￥") + noLeadingZero(a) + S(" )");
        L[7] = S("收款员：") + in.operatorName + u'/' + in.badgeNo;
        // Only the refund preview keeps the leading zero: 0.5 shows as "0.50" there and as ".50"
        // elsewhere.
        L[8] = S("预交金余额：") + (refund && preview ? two(b) : noLeadingZero(b));
        if (card)
            L[9] = in.cardDepositLabel + noLeadingZero(c) + S("元");
        break;
    case 10:
    case 18: {
        L[1] = t.value(9);
        L[2] = yr + S("年") + mo + S("月") + dy + S("日");
        L[3] = in.operatorName;
        L[4] = t.value(2);
        L[5] = t.value(1);
        // The minus is written as text and the amount negated, so -50 prints "￥-50.00". This
        // counts on refund amounts arriving below zero.
        L[6] = refund ? S("￥-") + (preview ? two(-a) : noLeadingZero(-a)) : S("￥") + two(a);
        L[7] = w(a);
        // A receipt with the card variant shows the amount less the fee; other receipts and all
        // refunds show the balance of text 10, since refunds have no card variant here.
        const Money left = card ? a - c : b;
        L[8] = two(left);
        L[9] = w(left);
        L[10] = t.value(7);
        // Layout 10 joins identity number and text 6 with a comma in one slot, while layout 18
        // gives each its own.
        if (layout == 10) {
            L[11] = in.identityNo + u',' + t.value(6);
        } else {
            L[11] = in.identityNo;
            L[12] = t.value(6);
        }
        break;
    }
    case 11:
        L[0] = t.value(6);
        L[1] = t.value(7);
        L[2] = yr + S("年") + mo + S("月") + dy + S("日");
        L[3] = in.operatorName;
        L[4] = t.value(2);
        L[5] = t.value(1);
        L[6] = w(a) + S("(￥") + two(a) + u')';
        L[7] = refund ? QString() : t.value(0);
        L[8] = t.value(5);
        // The slot has two uses: identity number on a refund, number of deposits on a receipt.
        L[9] = refund ? in.identityNo : in.depositCount;
        break;
    case 17: {
        // Everything up to the first minus is cut off, for receipts and refunds alike, so "-50.00"
        // gives a positive figure and positive words.
        QString text = t.value(3);
        const qsizetype minus = text.indexOf(u'-');
        if (minus >= 0)
            text = text.mid(minus + 1);
        const Money a2 = common::SafeStrToMoney(text);
        L[2] = QString(in.today).remove(u'-');
        L[3] = opLogin;
        L[4] = t.value(2);
        L[5] = t.value(1);
        L[6] = noLeadingZero(a2);
        L[7] = w(a2);
        L[8] = t.value(9).trimmed();
        break;
    }
    case 19:
        L[0] = t.value(4);
        L[1] = t.value(0);
        L[2] = in.today;
        L[3] = in.operatorName;
        L[4] = t.value(2);
        L[5] = t.value(1);
        L[6] = noLeadingZero(a);
        L[7] = w(a);
        L[8] = t.value(5);
        L[9] = t.value(6);
        L[10] = t.value(7);
        // The balance comes from balanceText, not from text 10 as in the layouts above.
        L[11] = balanceOnPaper(in.balanceText);
        break;
    default:
        break;
    }
    return L;
}

// A patient registered with another kind of document is not found at all, so the id stays 0 as
// well as the number empty.
DepositSlipPatient LookUpDepositSlipPatient(db::Connection& db, const QString& recordNo)
{
    DepositSlipPatient out;
    const db::ResultSet rows = db.query(S("SELECT BRZJBH, BRID00 FROM BM_BRXXB0 WHERE BRBLH0 = :blh AND BRZJLX = :lx"),
                                        {{S("blh"), recordNo}, {S("lx"), S("身份证")}});
    if (!rows.empty()) {
        out.identityNo = rows[0].str(u"BRZJBH");
        out.patientId = rows[0].integer(u"BRID00");
    }
    return out;
}

// Counts positive amounts only, so refunds stored as negative rows do not lower it; a patient
// without payments gets "0".
QString DepositPaymentCount(db::Connection& db, qint64 patientId)
{
    return db.queryValue(S("SELECT COUNT(1) FROM SF_BRJFB0 WHERE JFLBID = 1 AND JFJE00 > 0 AND ZFFS00 IN (1, 2, 8) AND BRID00 = :id"),
                         {{S("id"), patientId}})
        .toString();
}

// Without showsQueue the procedure is not run, no queue row is marked and queueText stays empty;
// the balance line is filled either way.
DepositBalanceSlip DepositBalanceSlipOf(db::Connection& db, const QString& invoiceSerial, qint64 settlementNo, qint64 patientId,
                                        bool showsQueue)
{
    DepositBalanceSlip out;
    out.serial = invoiceSerial;
    if (showsQueue) {
        // The settlement number must be set before execProc, and the queue text can be read only
        // after it.
        db::StoredProc q(db, S("SF_SF_FPXSPDXH"));
        q.set(S("AD_JZDH00"), settlementNo);
        q.execProc();
        out.queueText = q.str(S("PDXLMC"));
        QStringList rows;
        // Goes from the settlement's fee rows over their prescriptions to the queue rows in the
        // three listed states, whose numbers are then handed on for marking.
        for (const db::Row& r : db.query(S("SELECT C.DLXH00 FROM SF_BRFY00 A, YF_MZCF00 B, YF_CFDL00 C WHERE A.DJH000 = B.DJH000 "
                                           "AND B.CFLSH0 = C.CFLSH0 AND C.PHBZ00 IN ('0', '2', '3') AND A.JZDH00 = :jz"),
                                         {{S("jz"), settlementNo}}))
            rows << r.str(u"DLXH00");
        invoice::MarkPharmacyQueue(db, rows);
    }
    out.balanceLine = S("预交金账户余额:") + balanceOnPaper(common::GetAccountBalance(QString::number(patientId)));
    return out;
}

DepositReceiptFile DepositReceiptFileOf(db::Connection& db, const QString& documentNo, const QString& serial,
                                        const QString& patientName, const QDate& today)
{
    DepositReceiptFile out;
    out.serial = serial;
    // Both amounts start at zero, which yields the words of 0 when the query is skipped or finds
    // nothing.
    Money amount, balance;
    bool isNumber = false;
    const qint64 document = documentNo.trimmed().toLongLong(&isNumber);
    if (isNumber) {
        // The patient may hold no card; the balance is his deposit account's.
        const db::ResultSet rows = db.query(
            S("SELECT A.*, B.ICKH00, P.BRCSRQ, C.XJYE00 FROM VW_SF_BRJFB0 A "
              "JOIN SF_BRZHXX C ON C.BRID00 = A.BRID00 AND C.JFLBID = 1 "
              "LEFT JOIN IC_YHXX00 B ON B.BRID00 = A.BRID00 "
              "LEFT JOIN BM_BRXXB0 P ON P.BRID00 = A.BRID00 "
              "WHERE A.DJH000 = :djh AND A.BRXM00 = :name ORDER BY B.ICKH00"),
            {{S("djh"), document}, {S("name"), patientName}});
        // The account is an inner join, so a patient without a deposit account yields no row.
        // Several cards yield several rows, and the first by card number is used.
        if (!rows.empty()) {
            const db::Row& row = rows.first();
            for (const QString& column : rows.columns())
                out.fields[column.toUpper()] = row.str(column);
            // Only the first eight characters are read, so a time after the date does no harm; an
            // unreadable birth date gives an empty age. BRNL00 is set after the copy loop and so
            // replaces any column of that name.
            const QDate birth = QDate::fromString(row.str(u"BRCSRQ").left(8), S("yyyyMMdd"));
            out.fields[S("BRNL00")] = birth.isValid() ? common::GetAgePart(1, birth, today) : QString();
            amount = row.money(u"JFJE00");
            balance = row.money(u"XJYE00");
        }
    }
    // Stored amounts stay within what the words reach.
    out.amountWords = common::MoneyToChinese(amount).value_or(QString());
    out.balanceWords = common::MoneyToChinese(balance).value_or(QString());
    return out;
}

// The amount is taken from RefundLabels in its print form, so words, brackets and the minus
// setting match the refund slip. RefundLabels must go on setting "qrlbJKJE00" in every case, as
// at() throws on a missing key.
std::map<QString, QString> BankRefundNoticeLabels(const DepositSlipInputs& in)
{
    return {{S("qrlbTKPT"), in.texts.value(9).trimmed()},
            {S("qrlbBRXM"), in.texts.value(1)},
            {S("qrlbMZH"), in.texts.value(2)},
            {S("qrlbJE"), RefundLabels(in, DepositSlipVariant::Standard, false).at(S("qrlbJKJE00"))},
            {S("qrlbDWMC"), in.texts.value(5)},
            {S("qrlbYHZH"), in.texts.value(6)},
            {S("qrlbSFY"), in.operatorName},
            {S("qrlbSFSJ"), in.today}};
}

} // namespace his::slips
