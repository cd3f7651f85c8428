#pragma once

#include "Road.h"

#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "support/CentreLedgers.h"
#include "support/RailwayBridgeStandIn.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QTableWidget>

#include <functional>
#include <optional>

namespace his::test {

// The demo's railway patients at the cashier's desk: 路普通 at F5 through the fee search, 路门慢
// through the railway search of the menu; the stand-in of the railway bridge plays the centre and
// its card reader.
class RailwayRoad : public Road {
protected:
    void SetUp() override
    {
        Road::SetUp();
        db::SaveScope save(db());
        save.exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_SFQYGTYBJK', 'Y', '999')"));
        save.commit();
        ASSERT_TRUE(installRailwayBridge(railwayPersonScript()));
    }
    void TearDown() override
    {
        EXPECT_TRUE(centreAgreesWithHospital(BridgeCentre::Railway)); // the program's connection is closed
        Road::TearDown();
    }
    QString visitNo(qint64 id)
    {
        return db().queryValue(S("SELECT GHH000 FROM SF_BRXXB0 WHERE GHID00 = :id"), {{S("id"), id}}).toString();
    }
    void pickFirst(const QString& more)
    {
        nextModal([more](QDialog& picker) {
            typeText(more);
            auto* rows = child<QTableWidget>(&picker, "DBGrid1");
            ASSERT_TRUE(rows);
            ASSERT_GT(rows->rowCount(), 0) << "the picker offers nothing for what was typed";
            press(Qt::Key_Return);
        });
    }
    static QString text(QWidget* w, const char* name)
    {
        auto* e = child<QLineEdit>(w, name);
        return e ? e->text() : S("(no such edit)");
    }
    // F5 on the ordinary railway visit up to its fee window, an item keyed by pinyin.
    QWidget* openOrdinaryWithItem()
    {
        const QString visit = visitNo(800761);
        nextModal([&](QDialog& search) {
            clickSearchRegistrationField(search);
            typeText(visit);
            press(Qt::Key_Return);
            press(Qt::Key_Return);
        });
        answer(ui::Answer::Yes); // 该病人为广铁医保病人,是否连广铁医保接口？
        nextModal([&](QDialog&) { press(Qt::Key_Q, Qt::AltModifier); });
        mainWindow()->activateWindow();
        press(Qt::Key_F5);
        QWidget* fee = activeChild();
        if (!fee || fee->objectName() != S("frmMZSF_FYXX00_REG000_gtyb"))
            return nullptr;
        pickFirst(S("dt"));
        press(Qt::Key_X);
        return fee;
    }
    // The centre settles the window's total: 1.00 from the personal account, 1.00 in cash, the
    // rest from the pooled fund.
    static void scriptSettlementOf(const his::Money& total)
    {
        const QString funds = S("fundinfo.Rows=3\n"
                                "fundinfo.Row1=fund_id=001|fund_name=统筹|real_pay=%1|serial_no=GT-ROAD-1\n"
                                "fundinfo.Row2=fund_id=003|fund_name=个人帐户|real_pay=1.00|serial_no=\n"
                                "fundinfo.Row3=fund_id=999|fund_name=现金|real_pay=1.00|serial_no=\n"
                                "acctinfo.Rows=1\nacctinfo.Row1=last_balance=855.40|acct_pay=1.00|cash_pay=1.00|total_pay=3\n")
                                  .arg((total - his::Money::fromYuan(2)).toString(2));
        scriptRailwayBridge(railwayPersonScript() + S("[FUNC:130201]\nAnswer=1\n") + funds + S("[FUNC:130504]\nAnswer=1\n") + funds +
                            S("[FUNC:130204]\nAnswer=1\n"));
    }
    using SettlementLook = std::function<void(QDialog&, const his::Money&)>;
    // "提交广铁医保" on the fee window: the centre settles its total, the cashier confirms (lookAt
    // sees the settlement dialog first), pays the cash part and the charge is saved.
    void submitAndPay(QWidget* fee, const his::Money& total, const SettlementLook& lookAt = {})
    {
        scriptSettlementOf(total);
        nextModal([&](QDialog& settled) {
            EXPECT_EQ(settled.objectName(), S("frmMZSF_GTYBSFXX"));
            if (lookAt)
                lookAt(settled, total);
            press(Qt::Key_Q, Qt::AltModifier);
        });
        nextModal([&](QDialog& pay) {
            EXPECT_EQ(pay.objectName(), S("frmMZSF_CASHZF"));
            confirmPayment(pay);
        });
        answer(ui::Answer::Yes);
        answer(ui::Answer::Ok);
        answer(ui::Answer::No); // the next patient
        fee->activateWindow();
        press(Qt::Key_W, Qt::AltModifier);
        settle();
    }
    // The ordinary visit charged end to end. The window's total, or nothing when the charge went
    // wrong.
    std::optional<his::Money> chargeOrdinaryVisit(const SettlementLook& lookAt = {})
    {
        QWidget* fee = openOrdinaryWithItem();
        const auto total = fee ? his::Money::parse(money(fee, "edHJJE00")) : std::nullopt;
        if (!total || *total <= his::Money::fromYuan(2)) {
            ADD_FAILURE() << "no railway window with an item over 2.00: " << messages().join(u'\n').toStdString();
            return std::nullopt;
        }
        submitAndPay(fee, *total, lookAt);
        if (!mdi()->subWindowList().isEmpty()) {
            ADD_FAILURE() << "the charge left its window open: " << messages().join(u'\n').toStdString();
            return std::nullopt;
        }
        return total;
    }
};

} // namespace his::test
