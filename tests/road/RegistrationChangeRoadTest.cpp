#include "Road.h"

#include "platform/core/Text.h"
#include "platform/db/StoredProc.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace his::test {
namespace {

// Registrations of this road's own patients (吴退号, 郑改号), paid 12.00 in cash, looked up in the
// registration list by record number and cancelled, changed and given new validity days by keys.
class RegistrationChangeRoad : public Road {
protected:
    void SetUp() override
    {
        Road::SetUp();
        db::SaveScope s(db());
        db().exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, YBID00, YBKH00) VALUES "
                    "(931101, 'TH931101', '吴退号', '男', '19800101', 1, '0', '0', '0'), "
                    "(931102, 'TH931102', '郑改号', '女', '19850505', 1, '0', '0', '0')"));
        s.commit();
    }

    QString book(qint64 patient)
    {
        db::SaveScope save(db());
        db::StoredProc p(db(), S("SP_SF_BRGHXX"));
        p.set(S("AD_BRID00"), patient);
        p.set(S("AS_GHLBMC"), db().queryValue(S("SELECT MIN(LBMC00) FROM VW_SF_GHF000 WHERE SFJE00 > 0")).toString());
        p.set(S("AS_FBMC00"), db().queryValue(S("SELECT FBMC00 FROM BM_BRFBB0 WHERE FBBH00 = 1")).toString());
        p.set(S("AS_XM0000"), S("病人"));
        p.set(S("AD_GHF000"), *Money::parse(u"12"));
        p.set(S("AD_ZFJE00"), *Money::parse(u"12"));
        p.set(S("AD_GHKS00"), db().queryValue(S("SELECT MIN(BMBH00) FROM BM_BMBM00")).toInt());
        p.set(S("AD_GHY000"), 1002);
        p.set(S("AS_GHYXM0"), S("李华"));
        p.execProc();
        EXPECT_TRUE(p.str(S("AS_YHMSG0")).trimmed().isEmpty()) << p.str(S("AS_YHMSG0")).toStdString();
        save.commit();
        return p.str(S("AS_GHH000"));
    }

    // The list of the mode's window filled by the record number and Enter.
    QWidget* listBy(const char* action, const char* recordNo)
    {
        click(S(action));
        QWidget* w = activeChild();
        EXPECT_TRUE(w && w->objectName() == S("frmMZSF_BRGH00_Edit00")) << (w ? w->objectName().toStdString() : "none");
        if (!w)
            return nullptr;
        QTest::mouseClick(child<QLineEdit>(w, "edBRBLH0"), Qt::LeftButton);
        typeText(S(recordNo));
        press(Qt::Key_Return);
        settle();
        auto* grid = child<QTableView>(w, "DBGrid1");
        EXPECT_TRUE(grid && grid->model()->rowCount() == 1) << messages().join(u'\n').toStdString();
        return w;
    }
    QString value(const QString& sql, const QString& no) { return db().queryValue(sql, {{S("no"), no}}).toString(); }
};

TEST_F(RegistrationChangeRoad, CancelAndChangeARegistrationAndGiveItNewValidityDays)
{
    const QString cancelled = book(931101);
    const QString changed = book(931102);
    const QString table = cancelled.left(8);
    start(loginAs(S("1002"), S("abcd")), [&] {
        // 门诊病人挂号退号: 退号 in the list, 退号 in the registration's window, the cash prompt.
        QWidget* list = listBy("Action_GH_TuiHao", "TH931101");
        ASSERT_TRUE(list);
        EXPECT_EQ(list->windowTitle(), S("门诊病人挂号退号"));
        nextModal([&](QDialog& d) {
            EXPECT_EQ(d.objectName(), S("frmMZSF_BRGH00_CANCEL"));
            EXPECT_EQ(d.windowTitle(), S("门诊病人挂号退号"));
            EXPECT_EQ(child<QLineEdit>(&d, "edBRXM00_2")->text(), S("吴退号"));
            EXPECT_EQ(child<QLineEdit>(&d, "edZFJE00")->text(), S("12.00"));
            EXPECT_EQ(child<QPushButton>(&d, "btnOK")->text(), S("退号(&Q)"));
            press(Qt::Key_Q, Qt::AltModifier);
            settle();
        });
        press(Qt::Key_Q, Qt::AltModifier);
        settle();
        EXPECT_TRUE(messages().contains(S("提示|请退还病人的挂号现金支付金额:12.00元"))) << messages().join(u'\n').toStdString();
        EXPECT_EQ(value(S("SELECT THBZ00 FROM SF_BRXXB0 WHERE GHH000 = :no"), cancelled), S("0"));
        EXPECT_EQ(db().queryValue(S("SELECT SUM(HJJE00) FROM SF_BRFY00 WHERE MZH000 = :no"), {{S("no"), cancelled}}).toMoney(), Money());

        // 门诊病人挂号修改: the list no longer shows the cancelled one; 郑改号's is changed to 初诊.
        click(S("Action_GH_EditGH"));
        QWidget* none = activeChild();
        ASSERT_TRUE(none);
        QTest::mouseClick(child<QLineEdit>(none, "edBRBLH0"), Qt::LeftButton);
        typeText(S("TH931101"));
        press(Qt::Key_Return);
        settle();
        EXPECT_TRUE(messages().contains(S("系统提示|系统查找不到满足条件的挂号信息!")));
        none->close();
        settle();
        QWidget* edit = listBy("Action_GH_EditGH", "TH931102");
        ASSERT_TRUE(edit);
        nextModal([&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), S("门诊病人挂号修改"));
            EXPECT_EQ(child<QPushButton>(&d, "btnOK")->text(), S("改号(&Q)"));
            auto* kind = child<QComboBox>(&d, "edSFCZ00_2");
            QTest::mouseClick(kind->lineEdit(), Qt::LeftButton);
            kind->lineEdit()->selectAll();
            typeText(S("初诊"));
            settle();
            press(Qt::Key_Q, Qt::AltModifier);
            settle();
        });
        press(Qt::Key_Q, Qt::AltModifier);
        settle();
        EXPECT_EQ(value(S("SELECT SFCZMC FROM VW_SF_BRGH00 WHERE GHH000 = :no"), changed), S("初诊"))
            << messages().join(u'\n').toStdString();

        // 修改挂号有效天数: "1." is refused, "3" stored.
        QWidget* days = listBy("Action_GH_XGGHYXTS", "TH931102");
        ASSERT_TRUE(days);
        nextModal([&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), S("修改挂号有效天数"));
            child<QLineEdit>(&d, "Edit3")->selectAll();
            typeText(S("1."));
            press(Qt::Key_Return);
            press(Qt::Key_Space);
        });
        press(Qt::Key_Q, Qt::AltModifier);
        settle();
        EXPECT_TRUE(messages().contains(S("|有效天数只能输入整数,请重新输入!"))) << messages().join(u'\n').toStdString();
        EXPECT_EQ(value(S("SELECT GHYXTS FROM SF_BRXXB0 WHERE GHH000 = :no"), changed), S("1"));
        nextModal([&](QDialog& d) {
            child<QLineEdit>(&d, "Edit3")->selectAll();
            typeText(S("3"));
            press(Qt::Key_Return);
            press(Qt::Key_Space);
        });
        press(Qt::Key_Q, Qt::AltModifier);
        settle();
        EXPECT_TRUE(messages().contains(S("|  修改成功!"))) << messages().join(u'\n').toStdString();
        EXPECT_EQ(value(S("SELECT GHYXTS FROM SF_BRXXB0 WHERE GHH000 = :no"), changed), S("3"));
        Q_UNUSED(table);
    });
}

} // namespace
} // namespace his::test
