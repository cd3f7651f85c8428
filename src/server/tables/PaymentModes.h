#pragma once

#include <QString>
#include <optional>

// The payment modes, one coding for every desk that writes a payment row (SF_BRJFB0.ZFFS00,
// SF_BRZFMX.ZFFSBH, the dictionary BM_BRZFFS.ZFFSBH) and every reader that counts them (the
// hand-in, the income reports, the reconciliation): 1 cash; 2 to 4 transfer kinds (transfer,
// cheque, ...); 5 to 7 insurance accounts; 8 bank card; 18 the citizen card's electronic
// wallet; 19 paid from the patient's deposit account. Any other code is a mode of the site's
// own dictionary and counts as "other".
namespace his::tables::PayMode {

constexpr int Cash = 1;
constexpr int Transfer = 2;
constexpr int BankCard = 8;
constexpr int Wallet = 18;
constexpr int Deposit = 19;

enum class Category { Cash, Transfer, Insurance, BankCard, Wallet, Deposit, Other };

constexpr Category category(int mode)
{
    if (mode == Cash)
        return Category::Cash;
    if (mode >= 2 && mode <= 4)
        return Category::Transfer;
    if (mode >= 5 && mode <= 7)
        return Category::Insurance;
    if (mode == BankCard)
        return Category::BankCard;
    if (mode == Wallet)
        return Category::Wallet;
    if (mode == Deposit)
        return Category::Deposit;
    return Category::Other;
}

// The names the desks and the payment-modes dialog give the modes ("现金", "转账" or "转帐",
// "银行卡", "电子钱包", "预交金"); nothing for a name of the site's own (a cheque is the site's).
std::optional<int> byName(const QString& name);
// The name of a mode of the coding above ("现金" for 1 ...); empty for any other code.
QString name(int mode);

// SF_BRJFB0.JFBZ00: "0" money taken, "1" money paid back; "2" and "3" the same as void records.
constexpr const char* TakenFlag = "0";
constexpr const char* RefundFlag = "1";
// The flag of a row of a refund or cancellation: money paid back is a refund, money collected
// (the part charged again) is taken.
inline const char* flagOf(bool paidBack) { return paidBack ? RefundFlag : TakenFlag; }

} // namespace his::tables::PayMode
