#include "RailwayDesk.h"

#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "support/RailwayBridgeStandIn.h"

namespace his::test {
namespace {

// An ordinary railway charge (business type "11") refunded whole at F7 through the refund window:
// the centre reverses the settlement by function 7, then the
// refund negates the settlement and adds the negated copy of the railway record.
class RailwayRefundRoad : public RailwayRoad {
protected:
    // The railway record's amounts, each negated in the reversal's copy.
    static constexpr const char* Amounts[] = {"PZJE00", "Ptcjj0", "Pgrzh0", "Pzdjb0", "Plxbx0",
                                              "Pwybz0", "Pqybz0", "Pjszy0", "Psybz0", "Pxjzf0"};
    // Kept as they were in the copy.
    static constexpr const char* Kept[] = {"BRID00", "JZDH00", "PGRBH0", "PWYXLH", "PWYLX0"};
};

TEST_F(RailwayRefundRoad, AnOrdinaryChargeRefundedWholeIsReversedAtTheCentreByFunction7)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        const auto charged = chargeOrdinaryVisit();
        ASSERT_TRUE(charged);
        const his::Money total = *charged;
        const db::ResultSet valid = db().query(S("SELECT * FROM SF_GTYBDJ WHERE CXZT00 = '1'"));
        ASSERT_EQ(valid.size(), 1u) << messages().join(u'\n').toStdString();
        const db::Row original = valid.first();
        ASSERT_EQ(original.str(u"PWYLX0").trimmed(), S("11"));
        const qint64 settlement = original.integer(u"JZDH00");
        const int sentBefore = int(railwayBridgeLedger().size());
        ASSERT_TRUE(railwayBridgeLedger(S("130204|")).isEmpty()) << "the charge reversed nothing";

        refundWholeVisit(visitNo(800761));
        EXPECT_TRUE(messages().join(u'\n').contains(S("退款操作成功"))) << messages().join(u'\n').toStdString();

        // The refund asked the centre for one thing only: function 7 on the ordinary settlement,
        // by its serial, the person and the cashier.
        const QStringList sent = railwayBridgeLedger().mid(sentBefore);
        ASSERT_EQ(sent.size(), 1) << sent.join(u'\n').toStdString();
        EXPECT_TRUE(sent[0].startsWith(S("130204|hospital_id=440100601|serial_no=GT-ROAD-1|cancel_flag=1|busi_type=11|"
                                         "indi_id=8800123|operator=1001|operator_name=")))
            << sent[0].toStdString();

        // The record reversed, its negated copy beside it.
        const db::ResultSet rows =
            db().query(S("SELECT * FROM SF_GTYBDJ WHERE PWYXLH = 'GT-ROAD-1' ORDER BY PZJE00 DESC"));
        ASSERT_EQ(rows.size(), 2u);
        const db::Row& reversed = rows[0];
        const db::Row& copy = rows[1];
        EXPECT_EQ(reversed.str(u"CXZT00").trimmed(), S("-1"));
        EXPECT_EQ(copy.str(u"CXZT00").trimmed(), QString()) << "the copy is no valid settlement";
        EXPECT_EQ(reversed.money(u"PZJE00"), total);
        EXPECT_EQ(reversed.money(u"Ptcjj0"), total - his::Money::fromYuan(2)) << "the pooled fund's share was recorded";
        for (const char* column : Amounts) {
            const QString c = QString::fromLatin1(column);
            EXPECT_EQ(copy.money(c), -original.money(c)) << column;
            EXPECT_EQ(reversed.money(c), original.money(c)) << column;
        }
        for (const char* column : Kept)
            EXPECT_EQ(copy.str(QString::fromLatin1(column)), original.str(QString::fromLatin1(column))) << column;

        // The settlement negated once, its shares with it.
        const db::ResultSet negated =
            db().query(S("SELECT HJJE00, ZFJE00, JZJE00 FROM SF_JZB000 WHERE CXJZDH = :j AND HJJE00 < 0"), {{S("j"), settlement}});
        ASSERT_EQ(negated.size(), 1u);
        EXPECT_EQ(negated.first().money(u"HJJE00"), -total);
        EXPECT_EQ(negated.first().money(u"ZFJE00").toString(2), S("-1.00"));
        EXPECT_EQ(negated.first().money(u"JZJE00"), his::Money::fromYuan(1) - total);
        EXPECT_TRUE(mdi()->subWindowList().isEmpty()) << messages().join(u'\n').toStdString();
    });
}

} // namespace
} // namespace his::test
