#include "EmployeeDesk.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"

#include <QMdiArea>

#include <functional>

namespace his::test {
namespace {

// An employee-scheme charge of one keyed item refunded whole at F7: the centre reverses the visit
// and cancels the settlement (a special-outpatient visit, class "22", also cancels its
// registration) before the refund writes the negated settlement and the record's negated copy.
class EmployeeRefundRoad : public EmployeeDesk {
protected:
    // Charges the visit, gives its record the visit class, refunds it whole and hands what the
    // centre heard during the refund, in order, to the check (the program still running).
    void chargeAndRefund(const QString& visitClass, const std::function<void(const QStringList&)>& check)
    {
        start(loginAs(S("1001"), S("1234")), [&] {
            QWidget* fee = openEmployeeVisitWithItsExamination();
            ASSERT_TRUE(fee);
            submitAndPay();
            ASSERT_TRUE(mdi()->subWindowList().isEmpty()) << messages().join(u'\n').toStdString();
            const db::ResultSet record = db().query(S("SELECT * FROM SF_PYYBDJ WHERE CXZT00 = '1'"));
            ASSERT_EQ(record.size(), 1u);
            ASSERT_EQ(record.first().str(u"JZLB00").trimmed(), S("13")) << "the ordinary window's visit class";
            m_settlement = record.first().integer(u"JZDH00");
            m_visitNo = record.first().str(u"PJZJLH").trimmed();
            m_businessNo = record.first().str(u"PJSYWH").trimmed();
            if (visitClass != u"13") {
                db::SaveScope save(db());
                save.exec(S("UPDATE SF_PYYBDJ SET JZLB00 = :c WHERE JZDH00 = :j"), {{S("c"), visitClass}, {S("j"), m_settlement}});
                save.commit();
            }
            const qsizetype before = employeeBridgeLedger().size();
            refundWholeVisit(employeeVisitNo());
            EXPECT_TRUE(messages().join(u'\n').contains(S("退款操作成功"))) << messages().join(u'\n').toStdString();
            check(employeeBridgeLedger().mid(before));
            expectReversedLocally();
        });
    }

    // The settlement and the scheme's record are both negated once, the positive record marked '-1'.
    void expectReversedLocally()
    {
        QStringList records;
        for (const db::Row& r : db().query(S("SELECT CXZT00, PZJE00, SBZFJE, ZFJE00, PJZJLH, PJSYWH FROM SF_PYYBDJ "
                                             "WHERE JZDH00 = :j ORDER BY PZJE00"),
                                           {{S("j"), m_settlement}}))
            records << QStringList{r.str(u"CXZT00").trimmed(), r.money(u"PZJE00").toString(2), r.money(u"SBZFJE").toString(2),
                                   r.money(u"ZFJE00").toString(2), r.str(u"PJZJLH").trimmed(), r.str(u"PJSYWH").trimmed()}
                           .join(u'/');
        const QString keys = m_visitNo + u'/' + m_businessNo;
        EXPECT_EQ(records, (QStringList{S("0/-20.00/-12.00/-8.00/") + keys, S("-1/20.00/12.00/8.00/") + keys}));
        const db::ResultSet negated = db().query(S("SELECT HJJE00, ZFJE00, JZJE00 FROM SF_JZB000 WHERE CXJZDH = :j AND HJJE00 < 0"),
                                                 {{S("j"), m_settlement}});
        ASSERT_EQ(negated.size(), 1u);
        EXPECT_EQ(negated.first().money(u"HJJE00").toString(2), S("-20.00"));
        EXPECT_EQ(negated.first().money(u"ZFJE00").toString(2), S("-8.00"));
        EXPECT_EQ(negated.first().money(u"JZJE00").toString(2), S("-12.00"));
    }

    qint64 m_settlement = 0;
    QString m_visitNo;
    QString m_businessNo;
};

TEST_F(EmployeeRefundRoad, AnOrdinaryVisitIsReversedAndItsSettlementCancelledInOrder)
{
    chargeAndRefund(S("13"), [&](const QStringList& heard) {
        EXPECT_EQ(heard, (QStringList{S("2010|JZJLH=") + m_visitNo + S("|rows=0"),
                                      S("2005|JZJLH=") + m_visitNo + S("|JSYWH=") + m_businessNo + S("|accepted")}));
    });
}

TEST_F(EmployeeRefundRoad, ASpecialOutpatientVisitIsAlsoCancelledAfterItsSettlement)
{
    chargeAndRefund(S("22"), [&](const QStringList& heard) {
        ASSERT_EQ(heard.size(), 3) << heard.join(u'\n').toStdString();
        EXPECT_TRUE(heard[0].startsWith(S("2010|JZJLH=") + m_visitNo + u'|')) << heard[0].toStdString();
        EXPECT_TRUE(heard[1].startsWith(S("2005|JZJLH=") + m_visitNo + S("|JSYWH=") + m_businessNo + u'|'))
            << heard[1].toStdString();
        EXPECT_TRUE(heard[2].startsWith(S("2003|JZJLH=") + m_visitNo + u'|')) << heard[2].toStdString();
    });
}

} // namespace
} // namespace his::test
