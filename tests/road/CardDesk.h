#pragma once

#include "Road.h"

#include "platform/db/Connection.h"
#include "platform/libs/Library.h"

#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace his::test {

// The card desk's roads: blank cards of the stock are swiped through the card library's stand-in
// and bought in the card number dialog.
class CardDeskRoad : public Road {
protected:
    void SetUp() override
    {
        Road::SetUp();
        QFile::remove(libs::libraryPath(QStringLiteral("ICK_DLL.dll")));
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(HIS_CARD_LIB), libs::libraryPath(QStringLiteral("ICK_DLL.dll"))));
    }
    // The card number dialog that 确定(&Q) opens: the card typed, Enter leads to OK, Space buys it.
    std::function<void(QDialog&)> buyCard(const QString& cardNo)
    {
        return [this, cardNo](QDialog& card) {
            EXPECT_EQ(card.objectName(), QStringLiteral("frmZYSF_CardBuy"));
            EXPECT_EQ(card.windowTitle(), QString::fromUtf8("病人购卡操作"));
            QTest::mouseClick(child<QLineEdit>(&card, "edICKH00_1"), Qt::LeftButton);
            typeText(cardNo);
            press(Qt::Key_Return);
            ASSERT_EQ(focused(), child<QPushButton>(&card, "btnOK")) << messages().join(u'\n').toStdString();
            press(Qt::Key_Space);
        };
    }
    // The bought card is the patient's, and his deposit is on his account and in its payment row.
    void expectCardAndDeposit(const QString& cardNo, qint64 patientId, const QString& amount)
    {
        const db::Row card = db().query(QStringLiteral("SELECT ZT0000, BRID00 FROM IC_YHXX00 WHERE ICKH00 = :kh"),
                                        {{QStringLiteral("kh"), cardNo}})
                                 .first();
        EXPECT_EQ(card.str(u"ZT0000"), QStringLiteral("1"));
        EXPECT_EQ(card.integer(u"BRID00"), patientId);
        const db::Params id{{QStringLiteral("id"), patientId}};
        EXPECT_EQ(db().queryValue(QStringLiteral("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = :id AND JFLBID = 1"), id).toMoney().toString(2),
                  amount);
        EXPECT_EQ(db().queryValue(QStringLiteral("SELECT JFJE00 FROM SF_BRJFB0 WHERE BRID00 = :id"), id).toMoney().toString(2), amount);
    }
};

} // namespace his::test
