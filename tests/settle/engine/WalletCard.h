/*
 * An in-memory card for wallet tests: a purchase takes fen from a plain balance and records the
 * amount, so a test can set the outcome beforehand and check what was debited.
 */
#pragma once

#include "interfaces/engine/CardLibrary.h"

#include <QString>
#include <functional>
#include <vector>

namespace his::test {

// The card in the reader, with its wallet.
class WalletCard : public interfaces::CardLibrary {
public:
    int balanceFen = 10000;
    int refuse = 0;
    std::vector<int> purchases;
    // Runs before the refusal and balance checks, so it sees only earlier purchases.
    std::function<void()> beforePurchase;

    int readCard(const QString&, int, const QString&, const QString&, QString&, QString&) override { return 24; }
    QString errorString(int code, const QString&, const QString&) override
    {
        return code == 27 ? QStringLiteral("电子钱包余额不足") : QStringLiteral("读卡器错误");
    }
    int cardInfo(const QString&, int, QString& info, int& fen) override
    {
        info.clear();
        fen = balanceFen;
        return 0;
    }
    int purchase(const QString&, int amountFen, const QString& time, interfaces::WalletPurchase& out) override
    {
        if (beforePurchase)
            beforePurchase();
        if (refuse)
            return refuse;
        // An amount equal to the balance passes and leaves 0; one fen more returns 27 with nothing
        // debited.
        if (amountFen > balanceFen)
            return 27;
        balanceFen -= amountFen;
        purchases.push_back(amountFen);
        out.JYSCXX = QStringLiteral("UP") + time;
        // Counted after the push, so the first successful purchase gets 1.
        out.JYJSQ0 = int(purchases.size());
        out.JYHYE0 = balanceFen;
        out.DZQBZH = QStringLiteral("QB0001");
        out.ZJHM00 = QStringLiteral("440101199001010022");
        out.SBKH00 = QStringLiteral("SB7654321");
        // 44 characters, with ZD0000000001 starting at offset 30.
        out.JYFJY0 = QString(30, u'0') + QStringLiteral("ZD0000000001") + QStringLiteral("00");
        return 0;
    }
};

} // namespace his::test
