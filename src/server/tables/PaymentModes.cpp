/*
 * Maps payment mode names to codes and back through one table, searched from the top.
 */
#include "PaymentModes.h"

namespace his::tables::PayMode {

namespace {

struct Named {
    int mode;
    const char16_t* name;
};
// Transfer has two spellings; name() returns the first match, so the one listed first is the one
// written out.
constexpr Named Names[] = {{Cash, u"现金"},      {Transfer, u"转账"}, {Transfer, u"转帐"},
                           {BankCard, u"银行卡"}, {Wallet, u"电子钱包"}, {Deposit, u"预交金"}};

} // namespace

std::optional<int> byName(const QString& name)
{
    const QString n = name.trimmed();
    for (const Named& m : Names)
        if (n == QStringView(m.name))
            return m.mode;
    return std::nullopt;
}

QString name(int mode)
{
    for (const Named& m : Names)
        if (m.mode == mode)
            return QString::fromUtf16(m.name);
    return {};
}

} // namespace his::tables::PayMode
