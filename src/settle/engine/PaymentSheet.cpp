/*
 * Turns the payment rows of a grid into yuan totals, derives the change from them, and books the
 * counted rows through SP_SF_BRZFMX inside the caller's save. Cell edits made through the choose
 * and delete methods end in recomputeTotals, which refreshes the yuan column and passes the
 * received total to setReceived; a changed total leads on to computeChange. confirm recomputes
 * once more, checks the rows and the change, asks the cashier and hands over to book, which
 * commits the save or rolls it back. Terms, amounts, patient and document number are shared state
 * that must be in place before booking, because the procedure, the POS link and the wallet debit
 * read them from the members.
 */
#include "PaymentSheet.h"

#include "interfaces/engine/PosJournal.h"
#include "interfaces/engine/WalletPayment.h"
#include "platform/core/TypedAmount.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"

#include <QDateTime>
#include <stdexcept>

namespace his::settle {

namespace {

// Rows are recognised by comparing their mode cell with these exact texts, which must equal the
// trimmed ZFFSMC of the dictionary. A differing text would turn the row into an ordinary one,
// without the jiao rounding, card checks or wallet debit tied to its mode.
QString cashMode() { return QStringLiteral("现金"); }
QString cardMode() { return QStringLiteral("银行卡"); }
QString transferMode() { return QStringLiteral("转账"); }
QString depositMode() { return QStringLiteral("预交金"); }
QString walletMode() { return QStringLiteral("电子钱包"); }
QString tipCaption() { return QStringLiteral("提示"); }

// Governs three places that must agree: the yuan of cash rows, the amount text rewritten when cash
// is chosen, and the rounding of the change.
bool cashToTheJiao() { return session::gParamSswutscl == u"Y"; }

// A rate as the currency table gives it, with at least two decimals.
QString rateText(Money rate)
{
    // A rate of 7.1 fits two decimals and becomes "7.10", while 7.1234 would lose digits that way
    // and is written out in full.
    return rate.rounded(2) == rate ? rate.toString(2) : rate.plainText();
}

// Converts yuan into a currency whose rate is yuan per unit: 100 yuan at a rate of 8 gives 12.5.
// Both values carry the factor Scale, so the amount is multiplied by it once more before dividing,
// in 128 bits so that the product cannot overflow. The rate must not be 0; computeChange replaces
// a zero rate before calling.
Money dividedBy(Money amount, Money rate)
{
    std::int64_t divisor = rate.units();
    __int128 value = __int128(amount.units()) * Money::Scale;
    // The sign moves to the dividend, so roundedDiv gets a positive divisor for any non-zero rate.
    if (divisor < 0) {
        divisor = -divisor;
        value = -value;
    }
    return Money::fromUnits(roundedDiv(value, divisor));
}

SheetNotice cellNotice(const QString& text, int row, int column)
{
    return {text, SheetNotice::Focus::Cell, row, column};
}

// An empty text means that the cursor goes to the grid without a message having been shown.
SheetNotice gridNotice(const QString& text = {})
{
    return {text, SheetNotice::Focus::Grid, 0, 0};
}

} // namespace

// A blank cell gives no value rather than 0, so each caller decides what blank means:
// recomputeTotals takes a missing rate as 1, while the change and booking code falls back to 0.
std::optional<Money> sheetNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return Money::parse(t);
}

// Exact halves go to the even jiao: 0.25 becomes 0.2 and 0.35 becomes 0.4.
Money roundJiaoHalfEven(Money value)
{
    constexpr std::int64_t jiao = Money::Scale / 10;
    std::int64_t q = value.units() / jiao;
    const std::int64_t r = value.units() % jiao;
    // The remainder has the sign of the value, so its size is compared and the step is taken away
    // from zero: -0.35 has quotient -3 and half a jiao left over, and becomes -0.4.
    const std::int64_t twice = 2 * (r < 0 ? -r : r);
    const int sign = r < 0 ? -1 : 1;
    if (twice > jiao || (twice == jiao && q % 2 != 0))
        q += sign;
    return Money::fromUnits(q * jiao);
}

PaymentSheet::PaymentSheet(db::Connection& db, const session::Operator& op)
    : m_db(db), m_operatorId(op.id), m_operatorName(op.name)
{
    // There is at least one row from here on; deletePaymentRow keeps it so, and applyWalletBalance
    // relies on it when it reads the last row.
    m_rows.resize(1);
}

// Nothing is recomputed here. Set the amounts before setPaymentDocNo: the change is worked out
// again when the received text changes, so a new amount due with the same received total would
// leave the old change standing.
void PaymentSheet::setAmounts(Money total, Money due, Money onAccount)
{
    m_total = total;
    m_due = due;
    m_onAccount = onAccount;
}

// The id also selects the POS transactions and the wallet owner later on, so it is needed for more
// than the name. An unknown patient leaves the name empty.
void PaymentSheet::setPatient(qint64 patientId)
{
    m_patientId = patientId;
    const db::ResultSet rows = m_db.query(QStringLiteral("SELECT BRXM00 FROM BM_BRXXB0 WHERE BRID00 = :id"),
                                          {{QStringLiteral("id"), patientId}});
    m_patientName = rows.empty() ? QString() : rows.first().str(u"BRXM00");
}

std::optional<SheetNotice> PaymentSheet::setPaymentDocNo(qint64 documentNo)
{
    m_documentNo = documentNo;
    return recomputeTotals();
}

QString PaymentSheet::dueLabel() const
{
    // An amount due of exactly 0 counts as a refund here and in receivedLabel.
    return m_due > Money() ? QStringLiteral("应付(元)") : QStringLiteral("应退(元)");
}

QString PaymentSheet::receivedLabel() const
{
    return m_due > Money() ? QStringLiteral("合计实收(￥)") : QStringLiteral("合计实退(￥)");
}

// setDepositAllowed has to be called before this, since the flag is read while the mode list is
// built. The order of the lists matters too: the first item is what chooseMode and chooseCategory
// take for an empty choice.
void PaymentSheet::loadLists()
{
    m_modes.clear();
    m_cardClasses.clear();
    m_currencies.clear();

    const bool onlyCash = session::chargeParameters.settle.ghjfyclxjbrzyxyxjzffs.trimmed() == u"Y";
    const db::ResultSet modes =
        onlyCash ? m_db.query(QStringLiteral("SELECT ZFFSMC FROM VW_BM_BRZFFS WHERE ZFFSMC = :cash ORDER BY ZFFSBH"),
                              {{QStringLiteral("cash"), cashMode()}})
                 : m_db.query(QStringLiteral("SELECT ZFFSMC FROM VW_BM_BRZFFS ORDER BY ZFFSBH"));
    // The deposit account pays only where the caller allows it, whatever the dictionary lists.
    for (const db::Row& r : modes)
        if (const QString mode = r.str(u"ZFFSMC").trimmed(); mode != depositMode())
            m_modes << mode;
    if (m_depositAllowed)
        m_modes << depositMode();
    const qsizetype transfer = m_modes.indexOf(transferMode());
    const qsizetype card = m_modes.indexOf(cardMode());
    // "N" exchanges the places of transfer and bank card, whichever came first; with either of
    // them missing from the list the order stays.
    if (session::chargeParameters.settle.ghjfyclxjbrzyxyxjzffs.trimmed() == u"N" && transfer >= 0 && card >= 0)
        m_modes.swapItemsAt(transfer, card);

    if (session::chargeParameters.settle.yhklb.trimmed() == u"N") {
        for (const db::Row& r : m_db.query(QStringLiteral("SELECT YHKMC0 FROM BM_YHKDM0 ORDER BY YHKBH0")))
            m_cardClasses << r.str(u"YHKMC0").trimmed();
    } else {
        m_cardClasses << QStringLiteral("信用卡") << QStringLiteral("医保卡");
    }

    const db::ResultSet currencies = m_db.query(QStringLiteral("SELECT WBHLMC, WBHLBL FROM BM_WBHLB0 ORDER BY WBHLID"));
    for (const db::Row& r : currencies)
        m_currencies << r.str(u"WBHLMC").trimmed();
    if (!currencies.empty()) {
        const db::Row& first = currencies.first();
        // A new text is a new choice of the change currency.
        if (first.str(u"WBHLMC") != m_changeCurrency)
            chooseChangeCurrency(first.str(u"WBHLMC"));
        m_changeRateText = rateText(first.money(u"WBHLBL"));
    }
}

const QStringList& PaymentSheet::categoriesFor(int row) const
{
    // The reference points into the sheet's own lists, so its contents change with the next
    // loadLists. A row without a mode gets the currencies.
    return cell(row, ColMode) == cardMode() ? m_cardClasses : m_currencies;
}

PaymentSheet::Row& PaymentSheet::rowAt(int row)
{
    // Row numbers start at 1 as in the grid, while the vector starts at 0. Row 0, the header, is
    // refused like any number past the end.
    if (row < 1 || row > rowCount())
        throw std::out_of_range("payment row out of range");
    return m_rows[size_t(row - 1)];
}

const PaymentSheet::Row& PaymentSheet::rowAt(int row) const
{
    if (row < 1 || row > rowCount())
        throw std::out_of_range("payment row out of range");
    return m_rows[size_t(row - 1)];
}

QString PaymentSheet::cell(int row, int column) const
{
    return rowAt(row)[size_t(column)];
}

void PaymentSheet::setCell(int row, int column, const QString& text)
{
    // Only the text is stored; yuan, totals and change stay as they were until recomputeTotals
    // runs.
    rowAt(row)[size_t(column)] = text;
}

void PaymentSheet::appendRow()
{
    m_rows.emplace_back();
}

int PaymentSheet::filledRows() const
{
    int n = 0;
    for (const Row& r : m_rows)
        n += r[ColMode].isEmpty() ? 0 : 1;
    return n;
}

bool PaymentSheet::isFixed(int row) const
{
    if (m_terms.lockedAmount.isZero())
        return false;
    // With a positive lockedAmount and lockedRows of 2, rows 1 and 2 are fixed and row 3 is free.
    // A negative lockedAmount fixes every row.
    return !(m_terms.lockedAmount > Money() && row > m_terms.lockedRows);
}

bool PaymentSheet::canType(int row, int column) const
{
    if (column <= ColNo || column >= PaymentColumns || isFixed(row))
        return false;
    // Before a mode is chosen any column but the row number takes input; afterwards the rate and
    // yuan columns are closed, as they are filled by chooseCategory and recomputeTotals.
    if (cell(row, ColMode).isEmpty())
        return true;
    return column == ColMode || column == ColCategory || column == ColAmount || column == ColCardNo;
}

bool PaymentSheet::amountKeyAllowed(const QString& cellText, QChar key)
{
    if (key == u'\b' || (key >= u'0' && key <= u'9'))
        return true;
    // Only the present text is known here, not the cursor position, so this limits the number of
    // points and leading minus signs; whether the whole text is a number is decided in
    // recomputeTotals.
    if (key == u'.')
        return !cellText.contains(u'.');
    if (key == u'-')
        return !cellText.startsWith(u'-');
    return false;
}

std::optional<SheetNotice> PaymentSheet::chooseMode(int row, const QString& choice)
{
    Row& r = rowAt(row);
    const QString mode = choice.isEmpty() && !m_modes.isEmpty() ? m_modes.first() : choice;
    r[ColMode] = mode;
    if (mode.isEmpty())
        r[ColCategory].clear();
    const bool card = mode == cardMode();
    const db::ResultSet found =
        card ? m_db.query(QStringLiteral("SELECT YHKMC0 FROM BM_YHKDM0 WHERE YHKMC0 = :name"),
                          {{QStringLiteral("name"), r[ColCategory]}})
             : m_db.query(QStringLiteral("SELECT WBHLMC FROM BM_WBHLB0 WHERE WBHLMC = :name"),
                          {{QStringLiteral("name"), r[ColCategory]}});
    // A category that exists for the new mode is kept. Otherwise the first item of the matching
    // list replaces it: going from cash in "人民币" to a bank card finds no such card class and takes
    // the first one.
    if (found.empty()) {
        const QStringList& items = card ? m_cardClasses : m_currencies;
        r[ColCategory] = items.isEmpty() ? QString() : items.first();
    }
    // The typed amount is rewritten with one decimal, in step with the yuan value, which
    // recomputeTotals also rounds to the jiao for cash.
    if (mode == cashMode() && !r[ColAmount].isEmpty() && cashToTheJiao()) {
        if (const auto amount = sheetNumber(r[ColAmount]))
            r[ColAmount] = amount->toString(1);
    }
    return recomputeTotals();
}

std::optional<SheetNotice> PaymentSheet::chooseCategory(int row, const QString& choice)
{
    const QStringList& items = categoriesFor(row);
    Row& r = rowAt(row);
    r[ColCategory] = choice.isEmpty() && !items.isEmpty() ? items.first() : choice;
    if (r[ColMode] != cardMode()) {
        const db::ResultSet rate = m_db.query(QStringLiteral("SELECT WBHLBL FROM BM_WBHLB0 WHERE WBHLMC = :name"),
                                              {{QStringLiteral("name"), r[ColCategory]}});
        // For an unknown currency the category is emptied, so recomputeTotals leaves the row out
        // of the total. If the row still holds a yuan value from before, confirm stops at it and
        // asks for the category.
        if (rate.empty()) {
            r[ColRate] = QStringLiteral("1");
            r[ColCategory].clear();
        } else {
            r[ColRate] = rateText(rate.first().money(u"WBHLBL"));
        }
    } else {
        // Bank-card amounts are in yuan already, so their rate is 1.
        r[ColRate] = QStringLiteral("1");
    }
    return recomputeTotals();
}

std::optional<SheetNotice> PaymentSheet::deletePaymentRow(int row)
{
    // Called for its range check alone, before the row number is used to erase.
    rowAt(row);
    // The only row is blanked instead of erased, so the sheet never becomes empty. Otherwise the
    // rows below move up and the recomputation renumbers them.
    if (rowCount() == 1)
        m_rows.front() = Row{};
    else
        m_rows.erase(m_rows.begin() + (row - 1));
    return recomputeTotals();
}

GridMove PaymentSheet::enterInGrid(int row, int column)
{
    if (column == ColCardNo) {
        // The header counts as a grid row: with 199 payment rows the count is 200 and one more may
        // be added, with 200 it is 201 and Enter is refused.
        if (gridRowCount() > MaxPaymentGridRows)
            return {row, column, QStringLiteral("您所输入的网格的行数已超出!")};
        if (row == rowCount()) {
            appendRow();
            return {row + 1, ColMode, std::nullopt};
        }
        return {row, ColMode, std::nullopt};
    }
    // Enter passes from the amount straight to the card number, skipping the two calculated
    // columns. An empty cell keeps the cursor where it is.
    if (column >= ColAmount && column <= ColYuan && !cell(row, column).isEmpty())
        return {row, column == ColAmount ? int(ColCardNo) : column + 1, std::nullopt};
    return {row, column, std::nullopt};
}

// Works from the top row down and stops at the first bad row: the rows above it make up the
// received total, while the rows below keep their old numbers and yuan, and the cash part is not
// refreshed. A row lacking mode or category is numbered but not counted.
std::optional<SheetNotice> PaymentSheet::recomputeTotals()
{
    Money received;
    Money cards;
    Money deposit;
    Money wallet;
    // With POS in use the cap is off; book then ties each card row to its POS sale instead.
    const bool cap = session::gUsePos != u"Y";
    for (int n = 1; n <= rowCount(); ++n) {
        Row& r = rowAt(n);
        r[ColNo] = QString::number(n);
        if (r[ColMode].isEmpty() || r[ColCategory].isEmpty())
            continue;
        if (r[ColAmount].isEmpty())
            r[ColAmount] = QStringLiteral("0");
        const std::optional<Money> amount = typedAmount(r[ColAmount].trimmed());
        if (!amount) {
            // Only the amount is emptied. A yuan value from an earlier pass stays in the row,
            // which lets confirm find the row and ask for the amount.
            r[ColAmount].clear();
            setReceived(received);
            return cellNotice(QStringLiteral("系统要求输入的是数值,请重新输入!"), n, ColAmount);
        }
        std::optional<Money> rate = sheetNumber(r[ColRate]);
        if (!rate) {
            r[ColRate] = QStringLiteral("1.00");
            rate = Money::fromYuan(1);
        }
        const bool cash = r[ColMode] == cashMode();
        // Each row is rounded before it is added, so the total equals the sum of the yuan cells
        // shown. An amount of 10 at a rate of 7.1234 gives 71.234, counted as 71.23, or as 71.2
        // for cash taken to the jiao.
        const Money yuan = amount->timesRatio(rate->units()).rounded(cash && cashToTheJiao() ? 1 : 2);
        r[ColYuan] = yuan.toString(cash && cashToTheJiao() ? 1 : 2);
        if (cap && r[ColMode] == cardMode()) {
            cards += yuan;
            // The cap applies to the card rows together, and only when money is due. With 100 due
            // and card rows of 60 and 50, the second row brings the sum to 110, is set to 0 and is
            // reported; the received total then holds the 60 and the rows above.
            if (m_due > Money() && cards > m_due) {
                r[ColAmount] = QStringLiteral("0");
                r[ColYuan] = QStringLiteral("0");
                setReceived(received);
                return cellNotice(QStringLiteral("系统要求银行卡金额不能大于应付金额,请重新输入!"), n, ColAmount);
            }
        }
        received += yuan;
        if (r[ColMode] == depositMode())
            deposit += yuan;
        else if (r[ColMode] == walletMode())
            wallet += yuan;
    }
    setReceived(received);
    m_cashPartShown = !deposit.isZero() || !wallet.isZero();
    // This part is everything not paid from the deposit or wallet, bank cards and transfers
    // included: 100 received with 30 deposit and 20 wallet gives 50.00. When it is not shown the
    // text may be an old one, so readers check m_cashPartShown first.
    if (m_cashPartShown)
        m_cashPartText = (received - deposit - wallet).toString(2);
    return std::nullopt;
}

void PaymentSheet::setReceived(Money received)
{
    const QString text = received.toString(2);
    // An unchanged total leaves the change alone, including an amount set by presetChange. The
    // very first recomputation always passes, because the text starts empty and becomes "0.00" at
    // the least.
    if (text == m_receivedText)
        return;
    // The new text must be stored first, since computeChange reads the received total from it.
    m_receivedText = text;
    computeChange(ChangeKind::Total);
}

// Stores the three texts as given; m_change and m_rounding are not touched until computeChange
// runs.
void PaymentSheet::presetChange(const QString& currency, const QString& rate, const QString& changeText)
{
    m_changeCurrency = currency;
    m_changeRateText = rate;
    m_changeText = changeText;
}

std::optional<QString> PaymentSheet::chooseChangeCurrency(const QString& currency)
{
    m_changeCurrency = currency;
    const db::ResultSet rows = m_db.query(QStringLiteral("SELECT WBHLBL FROM BM_WBHLB0 WHERE WBHLMC = :name"),
                                          {{QStringLiteral("name"), currency}});
    if (rows.empty()) {
        // The rate and change texts keep their last values, but confirm refuses as long as the
        // currency is empty.
        m_changeCurrency.clear();
        return QStringLiteral("请选择系统所设置的货币类型！");
    }
    m_changeRateText = rateText(rows.first().money(u"WBHLBL"));
    if (!m_receivedText.isEmpty())
        computeChange(ChangeKind::Currency);
    return std::nullopt;
}

void PaymentSheet::computeChange(ChangeKind kind)
{
    if (m_changeRateText.trimmed().isEmpty())
        m_changeRateText = QStringLiteral("1.00");
    Money rate = sheetNumber(m_changeRateText).value_or(Money());
    // An unreadable rate has become 0 above, so it is caught here with a typed 0, before it can
    // reach the division.
    if (rate.isZero()) {
        m_changeRateText = QStringLiteral("1");
        rate = Money::fromYuan(1);
    }
    // The same subtraction serves refunds, where both sides are negative: with -50 due, paying out
    // 60 gives -60 + 50 = -10, which confirm reports as too much refunded.
    Money change = sheetNumber(m_receivedText).value_or(Money()) - m_due;
    if (cashToTheJiao()) {
        Money rounded;
        if (session::gRoundUpToJiao)
            rounded = (change + Money::fromUnits(490)).rounded(1);
        else if (kind == ChangeKind::Total)
            rounded = roundJiaoHalfEven(change);
        else
            rounded = change.rounded(1);
        // Signed, so that rounded change plus rounding gives back the exact change: 0.26 rounded
        // to 0.3 leaves -0.04.
        m_rounding = change - rounded;
        change = rounded;
    }
    m_change = change;
    // m_change stays in yuan; only the text is in the change currency. Booking sends the yuan
    // value along with the name of that currency.
    m_changeText = dividedBy(change, rate).toString(2);
}

ConfirmOutcome PaymentSheet::confirm(Ask& ask, db::SaveScope& save)
{
    ConfirmOutcome stay;
    auto tell = [&ask](const QString& text) { ask.message(tipCaption(), text, Icon::Question, Buttons::Ok); };
    if (const auto notice = recomputeTotals())
        tell(notice->text);

    for (int n = 1; n <= rowCount(); ++n) {
        const Row& r = rowAt(n);
        // A row without a yuan value was never counted, so a blank last row does not hold up the
        // confirmation.
        if (r[ColYuan].isEmpty())
            continue;
        std::optional<SheetNotice> failed;
        if (r[ColMode].isEmpty())
            failed = cellNotice(QStringLiteral("系统要求输入支付方式,请重新输入!"), n, ColMode);
        else if (r[ColCategory].isEmpty())
            failed = cellNotice(QStringLiteral("系统要求输入类别,请重新输入!"), n, ColCategory);
        else if (r[ColAmount].isEmpty())
            failed = cellNotice(QStringLiteral("系统要求输入支付金额,请重新输入!"), n, ColAmount);
        else if (r[ColMode] == cardMode() && r[ColCardNo].isEmpty())
            failed = cellNotice(QStringLiteral("系统要求输入银行卡号!"), n, ColCardNo);
        else if (const auto refused = negativeCardRowRefusal(n))
            failed = cellNotice(*refused, n, ColAmount);
        if (failed) {
            tell(failed->text);
            stay.focus = *failed;
            return stay;
        }
    }
    if (m_changeCurrency.isEmpty()) {
        stay.focus = {QStringLiteral("请选择系统所设置的找回货币类型的名称！"), SheetNotice::Focus::ChangeCurrency, 0, 0};
        tell(stay.focus.text);
        return stay;
    }
    // From here on the sheet itself is in order, so a refusal or a "No" puts the cursor back in
    // the grid.
    stay.focus = gridNotice();
    if (m_changeText.isEmpty())
        return stay;
    // The sign is read from the displayed text, so what the cashier sees decides. A negative
    // change means too little paid in for a charge, or too much paid out for a refund.
    if (sheetNumber(m_changeText).value_or(Money()) < Money()) {
        stay.focus.text = m_due > Money() ? QStringLiteral("病人交费金额不足，请提示病人补交不足部分的金额！")
                                          : QStringLiteral("多退病人退款金额，请修改退款金额!");
        tell(stay.focus.text);
        return stay;
    }
    const QString label = receivedLabel();
    // The label is cut at its bracket, so "合计实收(￥)" adds "合计实收" to the question. With deposit or
    // wallet rows the question names the remaining part instead of the whole total.
    const QString question = QStringLiteral("确认") + label.left(label.indexOf(u'(')) + QStringLiteral("[折合人民币]为：") +
                             (m_cashPartShown ? m_cashPartText : m_receivedText) + QStringLiteral(" 元！");
    if (!ask.yes(QStringLiteral("确认"), question))
        return stay;
    return book(ask, save);
}

// Booking is all or nothing: a refusal by the procedure, a failed wallet debit or an exception
// rolls back the rows already booked. The first two come back as Failed, while an exception is
// passed on to the caller.
ConfirmOutcome PaymentSheet::book(Ask& ask, db::SaveScope& save)
{
    ConfirmOutcome out;
    QStringList walletRecords;
    try {
        int ordinal = 0;
        for (int n = 1; n <= rowCount(); ++n) {
            const Row& r = rowAt(n);
            if (r[ColMode].isEmpty() || r[ColCategory].isEmpty() || r[ColYuan].isEmpty())
                continue;
            // Counts booked rows, not grid rows: if grid row 2 of 3 is blank, row 3 is booked as
            // number 2.
            ++ordinal;
            db::StoredProc sp(save.db(), QStringLiteral("SP_SF_BRZFMX"));
            sp.set(QStringLiteral("AD_DJH000"), m_documentNo);
            sp.set(QStringLiteral("AD_CZY000"), m_operatorId);
            sp.set(QStringLiteral("AS_CZYXM0"), m_operatorName);
            sp.set(QStringLiteral("AD_JFLBID"), 0);
            sp.set(QStringLiteral("AD_ZFJE00"), sheetNumber(r[ColYuan]).value_or(Money()));
            sp.set(QStringLiteral("AS_WBHLMC"), r[ColCategory]);
            sp.set(QStringLiteral("AD_WBJE00"), sheetNumber(r[ColAmount]).value_or(Money()));
            sp.set(QStringLiteral("AS_ZFFSMC"), r[ColMode]);
            sp.set(QStringLiteral("AS_ZHHBMC"), m_changeCurrency);
            // Change and rounding belong to the whole sheet; every row is sent the same values,
            // not a share of them.
            sp.set(QStringLiteral("AS_ZHHBJE"), m_change);
            sp.set(QStringLiteral("AS_ZPDWMC"), QString());
            sp.set(QStringLiteral("AD_DYCS00"), ordinal);
            sp.set(QStringLiteral("AS_YHKH00"), r[ColCardNo]);
            sp.set(QStringLiteral("AD_SSWRJE"), m_rounding);
            sp.set(QStringLiteral("AD_TKBZ00"), m_terms.refundFlag);
            sp.execProc();
            // A non-empty AS_YHMSG0 is how the procedure refuses a row, so it has to be read after
            // each call.
            if (!sp.str(QStringLiteral("AS_YHMSG0")).isEmpty()) {
                save.rollback();
                out.kind = ConfirmOutcome::Kind::Failed;
                out.caption = QStringLiteral("操作失败");
                out.message = sp.str(QStringLiteral("AS_YHMSG0"));
                out.detail = sp.str(QStringLiteral("AS_SYSMSG"));
                return out;
            }
            if (r[ColMode] == cardMode() && session::gUsePos == u"Y")
                linkPosSale(save.db(), r);
        }
        // The wallets are debited last, once every row is booked: a row refused above has
        // taken nothing from a card.
        if (!payWalletRows(ask, save.db(), walletRecords)) {
            if (!save.finished())
                save.rollback();
            out.kind = ConfirmOutcome::Kind::Failed;
            out.caption = tipCaption();
            out.message = QStringLiteral("电子钱包扣费不成功!操作失败");
            return out;
        }
        // The recovery records are dropped only after this commit. If it throws, they remain, and
        // a later payWalletRows can credit the debits whose booking was lost.
        save.commit();
    } catch (...) {
        if (!save.finished())
            save.rollback();
        throw;
    }
    // Committed: the money taken from the cards is journalled for good.
    interfaces::WalletRecovery recovery;
    for (const QString& record : walletRecords)
        recovery.drop(record);
    out.kind = ConfirmOutcome::Kind::Paid;
    out.voiceText = m_receivedText + u'-' + m_changeText;
    return out;
}

std::optional<SheetNotice> PaymentSheet::applyWalletBalance(Money balance)
{
    // Kept before the early returns, because payWalletRows sends it as the balance before payment
    // even when the rows stay unchanged.
    m_walletBalanceFen = int(balance.units() / 100);
    if (balance <= Money())
        return std::nullopt;
    for (const Row& r : m_rows)
        if (r[ColMode] == walletMode() && !r[ColCategory].isEmpty() && !r[ColYuan].isEmpty())
            return std::nullopt;
    const Money received = sheetNumber(m_receivedText).value_or(Money());
    if (balance < received) {
        for (Row& r : m_rows) {
            if (r[ColMode] != cashMode())
                continue;
            r[ColAmount] = (sheetNumber(r[ColAmount]).value_or(Money()) - balance).toString(2);
            r[ColYuan] = (sheetNumber(r[ColYuan]).value_or(Money()) - balance).toString(2);
        }
        // A blank last row is reused for the wallet; otherwise a new one is added.
        if (!rowAt(rowCount())[ColMode].isEmpty())
            appendRow();
        // In this branch the balance is below the received total, so the wallet row takes all of
        // it: 30 on the card against 100 received gives a row of 30.00.
        Row& w = rowAt(rowCount());
        w[ColMode] = walletMode();
        w[ColCategory] = QStringLiteral("人民币");
        w[ColAmount] = balance.toString(2);
        w[ColRate] = QStringLiteral("1.00");
        w[ColYuan] = balance.toString(2);
    } else {
        // The balance covers the whole received total, so the cash rows just change their mode and
        // keep their amounts.
        for (Row& r : m_rows)
            if (r[ColMode] == cashMode())
                r[ColMode] = walletMode();
    }
    return recomputeTotals();
}

// The card sale picked for the row (column 6 holds its reference number) is paid in by this
// payment; a row without an unpaid sale of the patient changes nothing.
void PaymentSheet::linkPosSale(db::Connection& db, const Row& row)
{
    // Runs on the connection of the caller's save, so the link is part of the payment and goes
    // with it on a rollback.
    interfaces::BookPosTransaction(db, m_patientId, row[ColCardNo], QStringLiteral("00"), m_documentNo,
                                   sheetNumber(row[ColYuan]).value_or(Money()));
}

// PayRowByWallet for every wallet row above 0, each with its recovery record; payments an
// earlier run left behind are credited first.
bool PaymentSheet::payWalletRows(Ask& ask, db::Connection& db, QStringList& records)
{
    std::vector<Money> amounts;
    for (int n = 1; n <= rowCount(); ++n) {
        const Row& r = rowAt(n);
        const Money yuan = sheetNumber(r[ColYuan]).value_or(Money());
        if (r[ColMode] == walletMode() && !r[ColCategory].isEmpty() && yuan > Money())
            amounts.push_back(yuan);
    }
    // Without wallet rows neither the recovery nor the owner lookup runs, so other payments do not
    // depend on the wallet.
    if (amounts.empty())
        return true;
    interfaces::WalletRecovery recovery;
    if (!recovery.recover(ask, db, m_operatorId, m_operatorName))
        return false;
    QString error;
    const auto holder = interfaces::LoadWalletOwner(db, m_patientId, error);
    if (!holder) {
        ask.message(tipCaption(), error, Icon::Critical);
        return false;
    }
    // Read once from the server, so all wallet debits of this payment carry the same date and
    // time.
    const QDateTime at = db.serverNow();
    for (const Money amount : amounts) {
        const auto fen = interfaces::walletFen(amount);
        if (!fen)
            return false;
        interfaces::WalletPayment p;
        p.holder = *holder;
        p.documentNo = m_documentNo;
        p.amountFen = *fen;
        p.balanceBeforeFen = m_walletBalanceFen;
        p.date = at.toString(QStringLiteral("yyyyMMdd"));
        p.time = at.toString(QStringLiteral("HHmmss"));
        p.journalClass = QStringLiteral("现金结算");
        p.operatorId = m_operatorId;
        p.operatorName = m_operatorName;
        QString record;
        const bool paid = interfaces::PayRowByWallet(ask, db, recovery, p, record);
        // The record is noted before the result is checked. After a failure book drops none of the
        // records, so they stay available for recovery.
        if (!record.isEmpty())
            records << record;
        if (!paid)
            return false;
    }
    return true;
}

// Money goes back to a card only through the card's own refund call: a wallet row is never
// below 0 (no call here refunds a wallet), and a bank-card row below 0 only in a refund, for the
// POS refund of this patient journalled under the row's reference number with that amount.
std::optional<QString> PaymentSheet::negativeCardRowRefusal(int row) const
{
    const Row& r = rowAt(row);
    const Money yuan = sheetNumber(r[ColYuan]).value_or(Money());
    if (yuan >= Money() || (r[ColMode] != walletMode() && r[ColMode] != cardMode()))
        return std::nullopt;
    if (r[ColMode] == walletMode())
        return QStringLiteral("电子钱包的支付金额不能为负数,请重新输入!");
    // A refund row without a card number has no journal entry to match and falls through to the
    // refusal.
    if (m_terms.refundFlag != 0 && m_due < Money() && !r[ColCardNo].trimmed().isEmpty()) {
        const db::ResultSet refunds =
            m_db.query(QStringLiteral("SELECT JYJE00 FROM SF_POSLSZ WHERE BRID00 = :brid AND XTCKH0 = :ck AND JYLX00 = '02'"),
                       {{QStringLiteral("brid"), m_patientId}, {QStringLiteral("ck"), r[ColCardNo].trimmed()}});
        for (const db::Row& refund : refunds) {
            const Money amount = refund.money(u"JYJE00");
            // The journal may hold the refund with either sign: a row of -50 matches an entry of
            // 50 as well as one of -50. The amounts must be equal; a part of a refund does not
            // count.
            if ((amount < Money() ? Money() - amount : amount) == Money() - yuan)
                return std::nullopt;
        }
    }
    return QStringLiteral("银行卡的支付金额为负数时必须有该卡的刷卡退款交易,请重新输入!");
}

void PaymentSheet::cancel(db::SaveScope& save)
{
    save.rollback();
}

} // namespace his::settle
