#include "charge/rows/ChargeRows.h"
#include "charge/engine/FeeImport.h"
#include "charge/ui/TfrmMZSF_FYXX00_REG000.h"
#include "charge/ui/TfrmYJ_xmsq.h"
#include "charge/engine/FeeImport.h"
#include "charge/ui/TfrmMZSF_FYXX00_REG000.h"
#include "charge/ui/TfrmYJ_xmsq.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/Dialogs.h"
#include "session/LoginValues.h"
#include "widgets/ui/TInputEditBDE.h"
#include "widgets/ui/TfrmMessage.h"
#include "OrderDbTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

using namespace his;
using namespace his::charge;

namespace {

const QString Today = QStringLiteral("20261214");
const QString VisitNo = Today + QString::fromLatin1(YjVisitSuffix);
using test::m;

class OrderWindow : public test::OrderDbTest {
protected:
    // "item price x count = amount cash/account" of each estimate line.
    QStringList estimate(qint64 slip)
    {
        QStringList out;
        for (const db::Row& r : db().query(QStringLiteral("SELECT * FROM VW_SF_YJYWMX WHERE YJDJH0 = :no ORDER BY ID0000"),
                                           {{QStringLiteral("no"), slip}}))
            out << QStringLiteral("%1 %2x%3=%4 %5/%6")
                       .arg(r.str(u"SFXMMC"), r.money(u"XMDJ00").toString(2), QString::number(r.number(u"XMSL00")),
                            r.money(u"AMOUNT").toString(2), r.money(u"ZFJE00").toString(2), r.money(u"JZJE00").toString(2));
        return out;
    }

    QStringList imported(qint64 slip, const QString& patient, const QString& feeClass, const QString& feeName)
    {
        FeeBill bill;
        ImportState state;
        ImportContext c;
        c.patientId = patient;
        c.feeClassNo = feeClass;
        c.feeClassName = feeName;
        int row = 0;
        const ImportResult r = FeeImporter(db(), bill, state).import(row, c, QString::number(slip), ImportKindOrder);
        EXPECT_EQ(r.status, ImportStatus::Added);
        QStringList out;
        for (const FeeLine& l : bill.lines())
            if (l.hasItem())
                out << QStringLiteral("%1 %2 %3/%4").arg(l.name, l.amount.toString(2), l.cash.toString(2), l.account.toString(2));
        return out;
    }

    // The error a procedure call raised, empty when none.
    QString raised(const QString& op, qint64 slip, qint64 detail = 0)
    {
        db::SaveScope save(db());
        db::StoredProc sp(db(), QStringLiteral("SP_YJ_XMWH"));
        sp.set(QStringLiteral("POPNAME"), op);
        sp.set(QStringLiteral("PYJDJH0"), slip);
        sp.set(QStringLiteral("PYWMXID"), detail);
        sp.set(QStringLiteral("PZLXMID"), YjBloodItem);
        sp.set(QStringLiteral("PYJKSBH"), 206);
        sp.set(QStringLiteral("PSL0000"), 3);
        try {
            sp.execProc();
            save.commit();
            return {};
        } catch (const db::DbError& e) {
            return e.message();
        }
    }

    int count(const QString& sql, qint64 slip)
    {
        return int(db().queryValue(sql, {{QStringLiteral("no"), slip}}).toInt());
    }

    // The window with the seeded visit looked up by its number, as the fee window opens it.
    std::unique_ptr<TfrmYJ_xmsq> openWindow(const QString& number = VisitNo)
    {
        auto w = std::make_unique<TfrmYJ_xmsq>(db());
        w->OpenerDeptId = 201;
        w->SetOpenerRegistrationNo(number);
        w->FormShow();
        w->UMEdtZYHGHH->setText(number);
        w->UMEdtZYHGHHKeyDown(Qt::Key_Return);
        return w;
    }

    void chooseItem(TfrmYJ_xmsq& w, int item, const QString& name)
    {
        w.InpEdtSqxm->ResultValues = {name, QStringLiteral("YJ%1").arg(item), QString(), QString(), QString::number(item)};
        w.InpEdtSqxm->setText(name);
        w.InpEdtSqxmExit();
    }

    QStringList detailEntries(const TfrmYJ_xmsq& w)
    {
        QStringList out;
        for (int i = 0; i < w.LstVwMxxm->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* e = w.LstVwMxxm->topLevelItem(i);
            out << e->text(0) + (e->checkState(0) == Qt::Checked ? QStringLiteral("+") : QStringLiteral("-"));
        }
        return out;
    }

    QList<qint64> listed(const TfrmYJ_xmsq& w)
    {
        QList<qint64> out;
        for (const db::Row& r : w.orders())
            out << r.integer(u"YJDJH0");
        return out;
    }
};

TEST_F(OrderWindow, LooksUpTheVisitByNumberOrPatientAndNamesUnknownOnes)
{
    struct Case {
        const char* what;
        QString number, flag;
        qint64 patient;
        QString error;
    };
    const Case cases[] = {
        {"registration number", VisitNo, QStringLiteral("0"), 0, {}},
        {"patient id: the latest valid visit", {}, {}, YjPatient, {}},
        {"unknown number", QStringLiteral("X1"), QStringLiteral("0"), 0, QStringLiteral("挂号号X1不存在!*")},
        {"no admissions are kept", QStringLiteral("Z1"), QStringLiteral("1"), 0, QStringLiteral("住院号Z1不存在!*")},
        {"unknown patient", {}, {}, 123, QStringLiteral("病人123不存在!*")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        db::StoredProc sp(db(), QStringLiteral("SP_YJ_GETBRXX"));
        sp.set(QStringLiteral("PZYHGHH"), k.number);
        sp.set(QStringLiteral("PMZZYBZ"), k.flag);
        sp.set(QStringLiteral("PBRID00"), k.patient);
        try {
            sp.execProc();
            EXPECT_TRUE(k.error.isEmpty());
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.message(), k.error);
            continue;
        }
        EXPECT_EQ(sp.integer(QStringLiteral("PZYGHID")), YjVisit);
        EXPECT_EQ(sp.integer(QStringLiteral("PBRID00")), YjPatient);
        EXPECT_EQ(sp.str(QStringLiteral("PZYHGHH")), VisitNo);
        EXPECT_EQ(sp.str(QStringLiteral("PXM0000")), QStringLiteral("钱立新"));
        EXPECT_EQ(sp.str(QStringLiteral("PKSMC00")), QStringLiteral("内科门诊"));
        EXPECT_EQ(sp.str(QStringLiteral("PFBBH00")), QStringLiteral("1"));
        EXPECT_EQ(sp.str(QStringLiteral("PYBMC00")), QStringLiteral("自费"));
        EXPECT_EQ(sp.str(QStringLiteral("PBRNL00")), QStringLiteral("56"));
    }
}

TEST_F(OrderWindow, TheEstimatePricesTheDetailItemsForTheFeeClassAndImportsWithTheSameAmounts)
{
    struct Case {
        const char* what;
        qint64 patient, visit;
        int item;
        double quantity;
        QList<int> details;
        QString feeClass, feeName;
        QStringList estimate, bill;
    };
    const Case cases[] = {
        {"self-pay, two detail items, twice", YjPatient, YjVisit, YjLiverKidneyItem, 2,
         {YjLiverSubItem, YjKidneySubItem}, QStringLiteral("1"), QStringLiteral("自费"),
         {QStringLiteral("肝功能 45.00x2=90.00 90.00/0.00"), QStringLiteral("肾功能 36.00x2=72.00 72.00/0.00")},
         {QStringLiteral("肝功能 90.00 90.00/0.00"), QStringLiteral("肾功能 72.00 72.00/0.00")}},
        {"public fee class: a fifth paid in cash, no details: the item itself", 900003, 800003, YjBloodItem, 1, {},
         QStringLiteral("2"), QStringLiteral("公费"), {QStringLiteral("血常规 18.00x1=18.00 3.60/14.40")},
         {QStringLiteral("血常规 18.00 3.60/14.40")}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const qint64 slip = addOrder(k.patient, k.visit, k.item, k.quantity, k.details);
        EXPECT_EQ(estimate(slip), k.estimate);
        EXPECT_EQ(imported(slip, QString::number(k.patient), k.feeClass, k.feeName), k.bill);
        // Pricing again replaces the estimate rather than adding to it.
        db::SaveScope save(db());
        db::StoredProc again(db(), QStringLiteral("SP_YJ_YWJJ00"));
        again.set(QStringLiteral("PYJDJH0"), slip);
        again.execProc();
        save.commit();
        EXPECT_EQ(estimate(slip), k.estimate);
    }
}

TEST_F(OrderWindow, ChargedReversedOrExecutedOrdersCannotBeEditedOrDeleted)
{
    struct Case {
        const char* what;
        const char* change; // applied to the order before the attempt
        QString error;
    };
    const Case cases[] = {
        {"charged", "UPDATE YJ_YW0000 SET SFDJH0 = 700001 WHERE YJDJH0 = :no", QStringLiteral("已收费,不能修改或删除!*")},
        {"a reversal itself", "UPDATE YJ_YW0000 SET CXDJH0 = 700002 WHERE YJDJH0 = :no", QStringLiteral("已冲销,不能修改或删除!*")},
        {"reversed by another row", "UPDATE YJ_YW0000 SET CXDJH0 = :no WHERE YJDJH0 = 700001", QStringLiteral("已冲销,不能修改或删除!*")},
        {"executed", "UPDATE YJ_YW0000 SET XMZT00 = '2' WHERE YJDJH0 = :no", QStringLiteral("已执行,不能修改或删除!*")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const qint64 slip = addOrder(YjPatient, YjVisit, YjLiverKidneyItem, 1, {YjLiverSubItem, YjKidneySubItem});
        exec(QString::fromLatin1(k.change), {{QStringLiteral("no"), slip}});
        const qint64 detail =
            db().queryValue(QStringLiteral("SELECT MIN(ID0000) FROM YJ_YWMX00 WHERE YJDJH0 = :no"), {{QStringLiteral("no"), slip}}).toInt();
        const QStringList before = estimate(slip);
        EXPECT_EQ(raised(QStringLiteral("E"), slip), QStringLiteral("医技单%1").arg(slip) + k.error);
        EXPECT_EQ(raised(QStringLiteral("D"), slip), QStringLiteral("医技单%1").arg(slip) + k.error);
        EXPECT_EQ(raised(QStringLiteral("D"), 0, detail), QStringLiteral("医技单%1").arg(slip) + k.error);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM YJ_YWMX00 WHERE YJDJH0 = :no"), slip), 2);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM YJ_YW0000 WHERE YJDJH0 = :no AND ZLXMID = 5102 AND SL0000 = 1"), slip), 1);
        EXPECT_EQ(estimate(slip), before);
        exec(QStringLiteral("UPDATE YJ_YW0000 SET CXDJH0 = NULL WHERE YJDJH0 = 700001"));
    }
    EXPECT_EQ(raised(QStringLiteral("D"), 999999), QStringLiteral("医技单999999不存在!*"));
    EXPECT_EQ(raised(QStringLiteral("X"), 0), QStringLiteral("操作类型错误:X!*"));
}

TEST_F(OrderWindow, EditRepricesAndDeletingTheLastDetailRemovesTheOrder)
{
    const qint64 slip = addOrder(YjPatient, YjVisit, YjLiverKidneyItem, 1, {YjLiverSubItem, YjKidneySubItem});
    // Same item, three times: the details stay and the estimate follows.
    {
        db::SaveScope save(db());
        db::StoredProc sp(db(), QStringLiteral("SP_YJ_XMWH"));
        sp.set(QStringLiteral("POPNAME"), QStringLiteral("E"));
        sp.set(QStringLiteral("PYJDJH0"), slip);
        sp.set(QStringLiteral("PZLXMID"), YjLiverKidneyItem);
        sp.set(QStringLiteral("PYJKSBH"), 206);
        sp.set(QStringLiteral("PSL0000"), 3);
        sp.execProc();
        save.commit();
    }
    EXPECT_EQ(estimate(slip), (QStringList{QStringLiteral("肝功能 45.00x3=135.00 135.00/0.00"),
                                          QStringLiteral("肾功能 36.00x3=108.00 108.00/0.00")}));
    const qint64 first =
        db().queryValue(QStringLiteral("SELECT MIN(ID0000) FROM YJ_YWMX00 WHERE YJDJH0 = :no"), {{QStringLiteral("no"), slip}}).toInt();
    EXPECT_EQ(raised(QStringLiteral("D"), 0, first), QString());
    EXPECT_EQ(estimate(slip), QStringList{QStringLiteral("肾功能 36.00x3=108.00 108.00/0.00")});
    const qint64 last =
        db().queryValue(QStringLiteral("SELECT MIN(ID0000) FROM YJ_YWMX00 WHERE YJDJH0 = :no"), {{QStringLiteral("no"), slip}}).toInt();
    EXPECT_EQ(raised(QStringLiteral("D"), 0, last), QString());
    for (const char* table : {"YJ_YW0000", "YJ_YWMX00", "YJ_YWJJ00"})
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE YJDJH0 = :no").arg(QLatin1String(table)), slip), 0) << table;
}

TEST_F(OrderWindow, ExecutingDepartmentsComeFromTheItemTheRangeOrTheRequester)
{
    QComboBox box;
    struct Case {
        const char* what;
        qint64 item;
        int result;
        QStringList choices;
        QString selected;
    };
    const Case cases[] = {
        {"fixed department", YjBloodItem, 206, {QStringLiteral("检验科")}, QStringLiteral("检验科")},
        {"taken from the requester", YjLiverKidneyItem, 206, {QStringLiteral("检验科")}, QStringLiteral("检验科")},
        {"several: none chosen", YjUltrasoundItem, 207, {QStringLiteral("放射科"), QStringLiteral("超声科")}, QString()},
        {"the ordering department itself", YjEcgItem, 209, {QStringLiteral("注射室")}, QStringLiteral("注射室")},
        {"nobody: the requester", 4242, 201, {QStringLiteral("内科门诊")}, QStringLiteral("内科门诊")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        box.setCurrentIndex(-1);
        EXPECT_EQ(ResolveExecutingDept(db(), k.item, 201, &box, QStringLiteral("内科门诊")), k.result);
        QStringList choices;
        for (int i = 0; i < box.count(); ++i)
            choices << box.itemText(i);
        EXPECT_EQ(choices, k.choices);
        EXPECT_EQ(box.currentText(), k.selected);
    }
    // A previous choice still offered stays.
    box.clear();
    box.addItem(QStringLiteral("超声科"), 208);
    box.setCurrentIndex(0);
    ResolveExecutingDept(db(), YjUltrasoundItem, 201, &box, {});
    EXPECT_EQ(box.currentText(), QStringLiteral("超声科"));
}

TEST_F(OrderWindow, SavesOrdersOfTheLookedUpVisitAndHandsTheirSlipsBack)
{
    const qint64 onBill = addOrder(YjPatient, YjVisit, YjBloodItem, 1, {});
    const qint64 earlier = addOrder(YjPatient, YjVisit, YjBloodItem, 1, {});
    auto w = openWindow();
    w->ExcludedSlipList = QStringLiteral("0 , %1").arg(onBill);
    w->RefreshOrderList();
    EXPECT_EQ(w->Edtxm->text(), QStringLiteral("钱立新"));
    EXPECT_EQ(w->EdtKb->text(), QStringLiteral("内科门诊"));
    EXPECT_EQ(w->EdtZhlb->text(), QStringLiteral("门诊"));
    EXPECT_EQ(w->InpEdtYS->text(), QStringLiteral("陈立"));
    EXPECT_TRUE(w->Edtxm->isReadOnly());
    EXPECT_EQ(listed(*w), QList<qint64>{earlier}) << "the slip already on the bill is left out";

    chooseItem(*w, YjLiverKidneyItem, QStringLiteral("肝肾功能"));
    EXPECT_EQ(detailEntries(*w), (QStringList{QStringLiteral("肝功能+"), QStringLiteral("肾功能+")}));
    EXPECT_EQ(w->ECmbJcks->currentText(), QStringLiteral("检验科"));
    w->LstVwMxxm->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    w->UMEdtSL->setText(QStringLiteral("2"));
    w->BtnSave->click();
    EXPECT_EQ(dialogs.shown().size(), 0u);
    ASSERT_EQ(w->orders().size(), 2);
    const qint64 saved = w->orders()[1].integer(u"YJDJH0");
    EXPECT_EQ(w->orders()[1].money(u"ZJE000"), m("90.00")) << "the ticked detail only, twice";
    EXPECT_EQ(w->DBGridEh1->currentRow(), 1);
    EXPECT_EQ(w->DBGridEhYwjj->rowCount(), 1);
    EXPECT_TRUE(w->InpEdtSqxm->text().isEmpty()) << "the entry is cleared for the next order";
    EXPECT_EQ(w->UMEdtSL->text(), QStringLiteral("1"));
    EXPECT_FALSE(db().inSave());
    const db::ResultSet order = db().query(QStringLiteral("SELECT * FROM YJ_YW0000 WHERE YJDJH0 = :no"), {{QStringLiteral("no"), saved}});
    ASSERT_EQ(order.size(), 1);
    EXPECT_EQ(order.first().integer(u"KDKSBH"), 201);
    EXPECT_EQ(order.first().integer(u"KDYS00"), 3001);
    EXPECT_EQ(order.first().str(u"LRXM00"), QStringLiteral("张敏"));
    EXPECT_EQ(order.first().str(u"ZYHGHH"), VisitNo);
    EXPECT_EQ(imported(saved, QString::number(YjPatient), QStringLiteral("1"), QStringLiteral("自费")),
              QStringList{QStringLiteral("肝功能 90.00 90.00/0.00")});

    // Same specimen: a quantity of 2 joins the selected order's group.
    chooseItem(*w, YjBloodItem, QStringLiteral("血常规检查"));
    w->UMEdtSL->setText(QStringLiteral("2"));
    w->ChkBoxTz->setChecked(true);
    w->BtnSave->click();
    ASSERT_EQ(w->orders().size(), 3);
    EXPECT_EQ(w->orders()[2].integer(u"YJFZH0"), saved);
    EXPECT_EQ(w->orders()[1].integer(u"YJFZH0"), saved);

    dialogs.drive([](QDialog& d) {
        auto& win = dynamic_cast<TfrmYJ_xmsq&>(d);
        win.BtnExit->click();
        return d.result();
    });
    ASSERT_EQ(ui::runModal(*w), int(QDialog::Accepted));
    EXPECT_EQ(w->ReturnedSlipNumbers[0], QString::number(earlier));
    EXPECT_EQ(w->ReturnedSlipNumbers[1], QString::number(saved));
    EXPECT_EQ(w->ReturnedSlipNumbers[2], QString::number(saved + 1));
    EXPECT_TRUE(w->ReturnedSlipNumbers[3].isEmpty());

    dialogs.drive([](QDialog& d) {
        dynamic_cast<TfrmYJ_xmsq&>(d).BtnCancel->click();
        return d.result();
    });
    w->ReturnedSlipNumbers.fill(QString());
    EXPECT_EQ(ui::runModal(*w), int(QDialog::Rejected));
    EXPECT_TRUE(w->ReturnedSlipNumbers[0].isEmpty()) << "cancel hands nothing back";
}

TEST_F(OrderWindow, SaveRefusesWithTheWindowsOwnWords)
{
    struct Case {
        const char* what;
        std::function<void(TfrmYJ_xmsq&)> prepare;
        QString message;
    };
    const Case cases[] = {
        {"no patient", [](TfrmYJ_xmsq& w) { w.Edtxm->clear(); }, QStringLiteral("未指定病人，不能保存")},
        {"several executing departments", [this](TfrmYJ_xmsq& w) { chooseItem(w, YjUltrasoundItem, QStringLiteral("腹部B超检查")); },
         QStringLiteral("该项目有两个以上执行科室，请选择其中一个！")},
        {"no doctor", [](TfrmYJ_xmsq& w) { w.InpEdtYS->clear(); }, QStringLiteral("没有开单医生，不能保存")},
        {"no quantity", [](TfrmYJ_xmsq& w) { w.UMEdtSL->clear(); }, QStringLiteral("没有输入数量，不能保存")},
        {"no detail ticked",
         [](TfrmYJ_xmsq& w) { w.LstVwMxxm->topLevelItem(0)->setCheckState(0, Qt::Unchecked); },
         QStringLiteral("明细项目至少要选择一个！")},
        {"same specimen, other quantity",
         [](TfrmYJ_xmsq& w) {
             w.UMEdtSL->setText(QStringLiteral("3"));
             w.ChkBoxTz->setChecked(true);
         },
         QStringLiteral("数量不相等的项目不能同组！")},
    };
    addOrder(YjPatient, YjVisit, YjBloodItem, 1, {});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto w = openWindow();
        chooseItem(*w, YjBloodItem, QStringLiteral("血常规检查"));
        k.prepare(*w);
        dialogs.clear();
        dialogs.answer(ui::Answer::Ok);
        w->BtnSave->click();
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.last().text, k.message);
        EXPECT_EQ(w->orders().size(), 1) << "nothing saved";
    }
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM YJ_YW0000 WHERE BRID00 = :id"), {{QStringLiteral("id"), YjPatient}})
                  .toInt(),
              1);

    // A registration class that may not order medical technology.
    dialogs.clear();
    auto refused = openWindow(Today + QString::fromLatin1(YjRefusedVisitSuffix));
    EXPECT_EQ(refused->Edtxm->text(), QStringLiteral("吴晓梅"));
    chooseItem(*refused, YjBloodItem, QStringLiteral("血常规检查"));
    dialogs.answer(ui::Answer::Ok);
    refused->BtnSave->click();
    EXPECT_EQ(dialogs.last().text, QStringLiteral("挂的该号别不能开医技单！"));
    EXPECT_TRUE(refused->orders().empty());
}

TEST_F(OrderWindow, AFailedLookUpShowsTheErrorFormAndClearsThePatient)
{
    auto w = openWindow();
    ASSERT_EQ(w->patientId(), YjPatient);
    dialogs.drive([](QDialog& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("增加医技项目"));
        EXPECT_TRUE(dynamic_cast<TfrmMessage&>(f).detailsText().contains(QStringLiteral("挂号号X9不存在")));
        return int(QDialog::Accepted);
    });
    w->UMEdtZYHGHH->setText(QStringLiteral("X9"));
    w->UMEdtZYHGHHKeyDown(Qt::Key_Return);
    EXPECT_EQ(w->patientId(), 0);
    EXPECT_EQ(w->visitId(), 0);
    EXPECT_TRUE(w->Edtxm->text().isEmpty());
    EXPECT_FALSE(w->Edtxm->isReadOnly()) << "a name may be typed instead";
    EXPECT_FALSE(w->ordersOpen());
    EXPECT_EQ(dialogs.pending(), 0);

    // A cancelled registration is no longer valid: Save stays off for the window's life.
    exec(QStringLiteral("UPDATE SF_BRXXB0 SET THBZ00 = '0' WHERE GHID00 = :id"), {{QStringLiteral("id"), YjVisit}});
    dialogs.answer(ui::Answer::Ok);
    w->UMEdtZYHGHH->setText(VisitNo);
    w->UMEdtZYHGHHKeyDown(Qt::Key_Return);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("没有有效挂号！"));
    EXPECT_FALSE(w->BtnSave->isEnabled());
}

} // namespace

namespace {

TEST_F(OrderWindow, APatientTypedByNameNeedsAValidBirthDateAndListsByName)
{
    auto w = std::make_unique<TfrmYJ_xmsq>(db());
    w->OpenerDeptId = 201;
    w->FormShow();
    EXPECT_FALSE(w->Edtxm->isReadOnly());
    w->Edtxm->setText(QStringLiteral("无名氏"));
    w->Edtxb->setText(QStringLiteral("男"));
    w->UMEdtCsrq->setText(QStringLiteral("1990-1-5"));
    w->InpEdtKdks->setText(QStringLiteral("内科门诊"));
    w->InpEdtKdks->ResultValues = {QStringLiteral("内科门诊"), QStringLiteral("201"), {}, {}, QStringLiteral("201")};
    w->InpEdtYS->setText(QStringLiteral("刘洋"));
    w->InpEdtYS->ResultValues = {QStringLiteral("刘洋"), QStringLiteral("D3002"), {}, {}, QStringLiteral("3002")};
    chooseItem(*w, YjBloodItem, QStringLiteral("血常规检查"));

    dialogs.answer(ui::Answer::Ok);
    w->BtnSave->click();
    EXPECT_EQ(dialogs.last().text, QStringLiteral("日期格式应象2000.01.01"));
    EXPECT_FALSE(w->ordersOpen());

    w->UMEdtCsrq->setText(QStringLiteral("1990.1.5"));
    w->BtnSave->click();
    ASSERT_EQ(w->orders().size(), 1);
    const db::Row& o = w->orders().first();
    EXPECT_EQ(o.integer(u"BRID00"), 0);
    EXPECT_EQ(o.str(u"ZYHGHH"), QStringLiteral("0"));
    EXPECT_EQ(o.str(u"BRXM00"), QStringLiteral("无名氏"));
    EXPECT_EQ(o.str(u"CSRQ00"), QStringLiteral("19900105"));
    EXPECT_EQ(o.str(u"KDYSXM"), QStringLiteral("刘洋"));
    EXPECT_EQ(o.money(u"ZJE000"), m("18.00"));
}

TEST_F(OrderWindow, AFailedOrderSavesNothingAndAFailedEstimateKeepsTheOrder)
{
    auto w = openWindow();
    // An item the database does not know: the procedure refuses and the whole save is undone.
    w->InpEdtSqxm->ResultValues = {QStringLiteral("旧项目"), QStringLiteral("OLD"), {}, {}, QStringLiteral("4242")};
    w->InpEdtSqxm->setText(QStringLiteral("旧项目"));
    w->InpEdtSqxmExit();
    dialogs.drive([](QDialog& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("增加医技项目"));
        EXPECT_TRUE(dynamic_cast<TfrmMessage&>(f).detailsText().contains(QStringLiteral("诊疗项目4242不存在")));
        return int(QDialog::Accepted);
    });
    w->BtnSave->click();
    EXPECT_FALSE(db().inSave());
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM YJ_YW0000 WHERE BRID00 = :id"), {{QStringLiteral("id"), YjPatient}})
                  .toInt(),
              0);
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM YJ_YWMX00")).toInt(), 0);

    // A charge item counted zero times cannot be priced: the order stays, without its estimate.
    exec(QStringLiteral("UPDATE BM_ZLXMSF SET SFCS00 = 0 WHERE ZLXMID = :id"), {{QStringLiteral("id"), YjBloodItem}});
    chooseItem(*w, YjBloodItem, QStringLiteral("血常规检查"));
    dialogs.drive([](QDialog& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("项目估价错误"));
        return int(QDialog::Accepted);
    });
    w->BtnSave->click();
    EXPECT_EQ(dialogs.pending(), 0);
    ASSERT_EQ(w->orders().size(), 1);
    const qint64 slip = w->orders().first().integer(u"YJDJH0");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM YJ_YWMX00 WHERE YJDJH0 = :no"), slip), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM YJ_YWJJ00 WHERE YJDJH0 = :no"), slip), 0);
}

} // namespace

TEST_F(OrderWindow, TheFeeWindowsOrderButtonImportsTheSlipsWrittenForItsVisit)
{
    const qint64 onBill = addOrder(YjPatient, YjVisit, YjBloodItem, 1, {});
    const auto feeWindow = feeWindowWithOrder(onBill);
    TfrmMZSF_FYXX00_REG000& fee = *feeWindow;
    ASSERT_TRUE(fee.bill().isOrderOnBill(QString::number(onBill)));

    qint64 written = 0;
    QString excluded, shownName;
    dialogs.drive([&](QDialog& d) {
        auto& w = dynamic_cast<TfrmYJ_xmsq&>(d);
        w.FormShow();
        excluded = w.ExcludedSlipList;
        shownName = w.Edtxm->text();
        chooseItem(w, YjBloodItem, QStringLiteral("血常规检查"));
        w.BtnSave->click();
        written = w.orders().empty() ? 0 : w.orders()[w.orders().size() - 1].integer(u"YJDJH0");
        w.BtnExit->click();
        return d.result();
    });
    fee.btnYJDL->show();
    fee.btnYJDL->click();
    EXPECT_EQ(excluded, QStringLiteral("0 , %1").arg(onBill));
    EXPECT_EQ(shownName, QStringLiteral("钱立新"));  // looked up by the visit's number
    ASSERT_NE(written, 0);
    EXPECT_TRUE(fee.bill().isOrderOnBill(QString::number(written)));
    EXPECT_EQ(dialogs.unexpected(), 0);

    // Cancelled: nothing more comes onto the bill.
    const int lines = fee.bill().lineCount();
    dialogs.drive([](QDialog& d) {
        dynamic_cast<TfrmYJ_xmsq&>(d).BtnCancel->click();
        return d.result();
    });
    fee.btnYJDL->click();
    EXPECT_EQ(fee.bill().lineCount(), lines);
}
