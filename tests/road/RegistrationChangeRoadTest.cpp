/*
 * Takes registrations through cancellation, change, query and patient editing in the program's own
 * windows, and checks the messages, the fields and the stored rows. The fixture seeds patients and
 * command rights, books registrations through a stored procedure and can turn a cash payment into
 * a card payment, all before the login. Inside the session a test queues dialog handlers and
 * message answers first and then presses the key that makes the program ask for them. Steps within
 * a test build on each other, since a cancelled or changed registration is looked up again later,
 * so their order matters.
 */
#include "InsuranceClientStation.h"
#include "Road.h"

#include "platform/core/Text.h"
#include "platform/db/StoredProc.h"
#include "platform/libs/Library.h"
#include "support/PageAssert.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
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
    // The seed has to be committed before start(), because the session that follows looks up these
    // patients and opens commands that depend on these rights. Patients 931101 to 931104 are
    // separate so that a test can cancel one registration without disturbing another.
    void SetUp() override
    {
        Road::SetUp();
        recordPrinting();
        db::SaveScope s(db());
        db().exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, YBID00, YBKH00, BRLX00) VALUES "
                    "(931101, 'TH931101', '吴退号', '男', '19800101', 1, '0', '0', '0', '复诊'), "
                    "(931102, 'TH931102', '郑改号', '女', '19850505', 1, '0', '0', '0', '复诊')"));
        db().exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, YBID00, YBKH00, BRLX00) VALUES "
                    "(931103, 'TH931103', '秦刷卡', '男', '19800101', 1, '0', '0', '0', '复诊'), "
                    "(931104, 'TH931104', '许医保', '女', '19800101', 1, '0', '0', '0', '复诊')"));
        db().exec(S("INSERT INTO IC_YHXX00 (ICKH00, BRID00, ZT0000) VALUES ('TH931101C', 931101, '1')"));
        // 李华's group is given the commands this road opens outside her own menus.
        for (const char* action : {"Action_GH_GHCir", "Action_ZD_ZGLBGHKS", "Action_BR_editbr", "Action_GH_EditGH", "Action_GH_TuiHao",
                                   "Action_GH_XGGHYXTS"})
            db().exec(S("INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) SELECT '4', y.ZBDM00, m.MKDM00 FROM XT_YHZB00 y JOIN BM_YGBM00 g "
                        "ON g.YGBH00 = y.YGBH00, XT_XTMK00 m WHERE g.XKH000 = '1002' AND m.MKNBMC = :action AND NOT EXISTS (SELECT 1 FROM "
                        "XT_ZBQX00 q WHERE q.ZBDM00 = y.ZBDM00 AND q.MKDM00 = m.MKDM00)"),
                      {{S("action"), S(action)}});
        // Patients and rights are committed together. The grants go to every group of the operator
        // whose login number is 1002, and the NOT EXISTS skips a command that the group already
        // holds, so no right is entered twice.
        s.commit();
    }

    // Books a registration through the stored procedure and returns its number, which the later
    // checks use as their key. The patient row must exist already. The booking is committed here
    // in its own save, so it is in the database before the session starts.
    QString book(qint64 patient)
    {
        db::SaveScope save(db());
        db::StoredProc p(db(), S("SP_SF_BRGHXX"));
        p.set(S("AD_BRID00"), patient);
        p.set(S("AS_GHLBMC"), S("普通门诊"));
        p.set(S("AS_FBMC00"), db().queryValue(S("SELECT FBMC00 FROM BM_BRFBB0 WHERE FBBH00 = 1")).toString());
        p.set(S("AS_XM0000"), S("病人"));
        p.set(S("AD_GHF000"), *Money::parse(u"12"));
        // Fee and payment are both 12, so nothing is left owing and a full cancellation has
        // exactly 12.00 to give back.
        p.set(S("AD_ZFJE00"), *Money::parse(u"12"));
        // The lowest department number is taken from the table, so the booking works with whatever
        // departments the demo data holds.
        p.set(S("AD_GHKS00"), db().queryValue(S("SELECT MIN(BMBH00) FROM BM_BMBM00")).toInt());
        p.set(S("AD_GHY000"), 1002);
        p.set(S("AS_GHYXM0"), S("李华"));
        p.execProc();
        // The procedure reports a refusal as text in this output and leaves it blank on success. A
        // refusal is recorded as a failure, but the method goes on and still returns the number
        // output.
        EXPECT_TRUE(p.str(S("AS_YHMSG0")).trimmed().isEmpty()) << p.str(S("AS_YHMSG0")).toStdString();
        save.commit();
        return p.str(S("AS_GHH000"));
    }

    // The list of the mode's window filled by the record number and Enter.
    QWidget* listBy(const char* action, const char* recordNo)
    {
        // Opens the window for the given command and searches it by record number. GoogleTest's
        // ASSERT macros need a void function, so failures are recorded with EXPECT and a wrong or
        // absent window is handled by hand: the result is null only when no child window is
        // active, and callers assert on it.
        click(S(action));
        QWidget* w = activeChild();
        EXPECT_TRUE(w && w->objectName() == S("frmMZSF_BRGH00_Edit00")) << (w ? w->objectName().toStdString() : "none");
        if (!w)
            return nullptr;
        QTest::mouseClick(child<QLineEdit>(w, "edBRBLH0"), Qt::LeftButton);
        typeText(S(recordNo));
        press(Qt::Key_Return);
        settle();
        // Exactly one row must match. A record number without a live registration fails here,
        // which is why the search for the cancelled one further down does not use this method.
        auto* grid = child<QTableView>(w, "DBGrid1");
        EXPECT_TRUE(grid && grid->model()->rowCount() == 1)
            << action << " rows " << (grid ? grid->model()->rowCount() : -1) << " " << messages().join(u'\n').toStdString();
        return w;
    }
    // The registration's payment made by bank card at the terminal (its sale in the journal).
    void paidByCard(const QString& no, qint64 patient, const QString& reference)
    {
        // Works on a registration that book() has just made: the number leads to the registration,
        // from there to its settlement and on to the payment document, whose number and amount
        // both inserted rows reuse.
        db::SaveScope s(db());
        const db::Row paid = db().query(S("SELECT j.DJH000, j.JFJE00 FROM SF_BRJFB0 j JOIN SF_JZB000 z ON z.JZDH00 = j.JZDH00 JOIN "
                                          "SF_BRXXB0 r ON r.GHID00 = z.MZID00 WHERE r.GHH000 = :no"),
                                        {{S("no"), no}})
                                 .first();
        // The card line covers the full amount of the document, 12.00 here, so that a cancellation
        // has no cash part.
        db().exec(S("INSERT INTO SF_BRZFMX (DJH000, DYCS00, ZFFSMC, ZFJE00, YHKH00) VALUES (:doc, 1, '银行卡', :je, :ck)"),
                  {{S("doc"), paid.value(u"DJH000")}, {S("je"), paid.money(u"JFJE00")}, {S("ck"), reference}});
        // The sale carries the same reference as the card line and the same document number. A
        // payback at the terminal is later recognised by that reference. The patient number also
        // serves as the journal row's key, so a second call for the same patient would reuse that
        // key.
        db().exec(S("INSERT INTO SF_POSLSZ (XTGZH0, BRID00, JYLX00, JYJE00, MISLSH, JYRQ00, XTCKH0, ZT0000, DJH000) VALUES "
                    "(:id, :brid, '00', :je, '931103', '1216', :ck, '1', :doc)"),
                  {{S("id"), patient}, {S("brid"), patient}, {S("je"), paid.money(u"JFJE00")}, {S("ck"), reference},
                   {S("doc"), paid.value(u"DJH000")}});
        s.commit();
    }
    // The statement must name its parameter :no, since that is the single value bound here.
    QString value(const QString& sql, const QString& no) { return db().queryValue(sql, {{S("no"), no}}).toString(); }
};

TEST_F(RegistrationChangeRoad, CancelAndChangeARegistrationAndGiveItNewValidityDays)
{
    // Both registrations are booked before the login, and their numbers are kept because the
    // windows are searched by record number while the database checks go by registration number.
    const QString cancelled = book(931101);
    const QString changed = book(931102);
    start(loginAs(S("1002"), S("abcd")), [&] {
        // 门诊病人挂号退号: 退号 in the list, 退号 in the registration's window, the cash prompt.
        QWidget* list = listBy("Action_GH_TuiHao", "TH931101");
        ASSERT_TRUE(list);
        EXPECT_EQ(list->windowTitle(), S("门诊病人挂号退号"));
        // Alt+Q is used twice: in the list it opens this dialog, and inside the dialog it confirms
        // the cancellation. The handler must therefore be queued before the first press, and the
        // answer to the cash prompt before the second.
        nextModal([&](QDialog& d) {
            EXPECT_EQ(d.objectName(), S("frmMZSF_BRGH00_CANCEL"));
            EXPECT_EQ(d.windowTitle(), S("门诊病人挂号退号"));
            EXPECT_EQ(child<QLineEdit>(&d, "edBRXM00_2")->text(), S("吴退号"));
            EXPECT_EQ(child<QLineEdit>(&d, "edZFJE00")->text(), S("12.00"));
            EXPECT_EQ(child<QPushButton>(&d, "btnOK")->text(), S("退号(&Q)"));
            answer(ui::Answer::Ok); // the cash prompt
            press(Qt::Key_Q, Qt::AltModifier);
            settle();
        });
        press(Qt::Key_Q, Qt::AltModifier);
        settle();
        EXPECT_TRUE(messages().contains(S("提示|请退还病人的挂号现金支付金额:12.00元"))) << messages().join(u'\n').toStdString();
        EXPECT_EQ(value(S("SELECT THBZ00 FROM SF_BRXXB0 WHERE GHH000 = :no"), cancelled), S("0"));
        // A default Money is zero: of the 12.00 charged at booking, nothing may remain in the sum
        // of the visit's fees.
        EXPECT_EQ(db().queryValue(S("SELECT SUM(HJJE00) FROM SF_BRFY00 WHERE MZH000 = :no"), {{S("no"), cancelled}}).toMoney(), Money());

        // 门诊病人挂号修改: the list no longer shows the cancelled one; 郑改号's is changed to 初诊.
        click(S("Action_GH_EditGH"));
        QWidget* none = activeChild();
        ASSERT_TRUE(none);
        QTest::mouseClick(child<QLineEdit>(none, "edBRBLH0"), Qt::LeftButton);
        typeText(S("TH931101"));
        // The notice that nothing was found appears during the Enter key, so its answer has to be
        // waiting beforehand.
        answer(ui::Answer::Ok);
        press(Qt::Key_Return);
        settle();
        EXPECT_TRUE(messages().contains(S("系统提示|系统查找不到满足条件的挂号信息!")));
        // The empty list is closed so that the next lookup starts in a window opened afresh.
        none->close();
        settle();
        QWidget* edit = listBy("Action_GH_EditGH", "TH931102");
        ASSERT_TRUE(edit);
        nextModal([&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), S("门诊病人挂号修改"));
            EXPECT_EQ(child<QPushButton>(&d, "btnOK")->text(), S("改号(&Q)"));
            // A double click on the fee breakdown shows it whole.
            auto* breakdown = child<QLineEdit>(&d, "edGHFJF0_2");
            answer(ui::Answer::Ok);
            QTest::mouseDClick(breakdown, Qt::LeftButton);
            settle();
            // The expected message is built from the field's own text, so the check holds for any
            // way the fee is divided.
            EXPECT_TRUE(messages().contains(S("挂号费提示|") + breakdown->text())) << messages().join(u'\n').toStdString();
            auto* kind = child<QComboBox>(&d, "edSFCZ00_2");
            QTest::mouseClick(kind->lineEdit(), Qt::LeftButton);
            // The text already in the box is selected first, so that typing replaces it and is not
            // added to it.
            kind->lineEdit()->selectAll();
            typeText(S("初诊"));
            settle();
            press(Qt::Key_Q, Qt::AltModifier);
            settle();
        });
        press(Qt::Key_Q, Qt::AltModifier);
        settle();
        // The new value is read from the database view after the dialog has closed, which shows
        // that the change was stored and not merely displayed.
        EXPECT_EQ(value(S("SELECT SFCZMC FROM VW_SF_BRGH00 WHERE GHH000 = :no"), changed), S("初诊"))
            << messages().join(u'\n').toStdString();
        // The new slip of the change is printed.
        ASSERT_EQ(printed.size(), 1u);
        // Recording has been on since SetUp, so a single job also means that the cancellation
        // earlier in this session printed nothing.
        EXPECT_FALSE(findText(printed[0], S("郑改号")).empty());
        // The present number of days is kept, because the refused entry below must leave exactly
        // this value in place.
        const QString storedDays = value(S("SELECT GHYXTS FROM SF_BRXXB0 WHERE GHH000 = :no"), changed);

        // 修改挂号有效天数: "1." is refused, "3" stored.
        QWidget* days = listBy("Action_GH_XGGHYXTS", "TH931102");
        ASSERT_TRUE(days);
        nextModal([&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), S("修改挂号有效天数"));
            child<QLineEdit>(&d, "Edit3")->selectAll();
            typeText(S("1."));
            press(Qt::Key_Return);
            // The answer is queued after Enter has left the field and before Space presses the
            // focused button, because the refusal comes with the button and not while typing.
            answer(ui::Answer::Ok);
            press(Qt::Key_Space);
        });
        press(Qt::Key_Q, Qt::AltModifier);
        settle();
        EXPECT_TRUE(messages().contains(S("|有效天数只能输入整数,请重新输入!"))) << messages().join(u'\n').toStdString();
        EXPECT_EQ(value(S("SELECT GHYXTS FROM SF_BRXXB0 WHERE GHH000 = :no"), changed), storedDays);
        // The list is still open on the same registration, so Alt+Q brings up the dialog again.
        // The handler used for the refused entry is spent and a new one is needed.
        nextModal([&](QDialog& d) {
            child<QLineEdit>(&d, "Edit3")->selectAll();
            typeText(S("3"));
            press(Qt::Key_Return);
            answer(ui::Answer::Ok);
            press(Qt::Key_Space);
        });
        press(Qt::Key_Q, Qt::AltModifier);
        settle();
        EXPECT_TRUE(messages().contains(S("|  修改成功!"))) << messages().join(u'\n').toStdString();
        EXPECT_EQ(value(S("SELECT GHYXTS FROM SF_BRXXB0 WHERE GHH000 = :no"), changed), S("3"));
    });
}

// A registration paid by bank card is cancelled through the list: the bank's terminal pays the
// card part back after the commit and the cash prompt names no cash. Then a station that stopped
// after the insurer confirmed a reversal: the next login finishes that cancellation and says so.
TEST_F(RegistrationChangeRoad, ACardPaidCancellationPaysBackAtTheTerminalAndTheStartFinishesAReversal)
{
    // The bank's library is put into the workstation directory under the file name the platform
    // uses for it, before the session starts.
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(HIS_BANK_POS_LIB), workstationDir.filePath(libs::libraryFileName(S("BankPos.dll")))));
    const QString card = book(931103);
    paidByCard(card, 931103, S("RD9311030001"));
    const QString insured = book(931104);
    {
        // These two rows describe the interrupted state: the insurer's reversal is on record with
        // its number CX931104 and the amount 12, while the registration itself has not been
        // cancelled yet.
        db::SaveScope s(db());
        db().exec(S("UPDATE SF_BRXXB0 SET YBGHH0 = 'GH931104' WHERE GHH000 = :no"), {{S("no"), insured}});
        db().exec(S("INSERT INTO SF_GHCXBJ (GHH000, ZT0000, YBGHH0, YBCXLS, YBGHFY) VALUES (:no, '1', 'GH931104', 'CX931104', 12)"),
                  {{S("no"), insured}});
        s.commit();
    }
    // This question comes up during the login, before the callback runs, so an answer queued
    // inside the callback would be too late.
    atSessionStart = {ui::Answer::Ok}; // what the start found
    start(loginAs(S("1002"), S("abcd")), [&] {
        EXPECT_TRUE(messages().contains(S("提示|挂号号 ") + insured + S(": 医保挂号已冲销,本院退号已补做完成。请退还病人的挂号现金支付金额:12.00元")))
            << messages().join(u'\n').toStdString();
        // The two columns are joined into one value: "0" for the cancelled registration followed
        // by the reversal number CX931104, which the start has copied from the pending record.
        EXPECT_EQ(value(S("SELECT THBZ00 || YBCXLS FROM SF_BRXXB0 WHERE GHH000 = :no"), insured), S("0CX931104"));

        QWidget* list = listBy("Action_GH_TuiHao", "TH931103");
        ASSERT_TRUE(list);
        nextModal([&](QDialog& d) {
            EXPECT_EQ(child<QLineEdit>(&d, "edBRXM00_2")->text(), S("秦刷卡"));
            // The order follows the program: first the terminal's success message, then the cash
            // prompt. Both answers must be queued before Alt+Q, which sets off the whole sequence.
            answer(ui::Answer::Ok); // the terminal paid back
            answer(ui::Answer::Ok); // the cash prompt
            press(Qt::Key_Q, Qt::AltModifier);
            settle();
        });
        press(Qt::Key_Q, Qt::AltModifier);
        settle();
        EXPECT_TRUE(messages().contains(S("pos交易成功|pos退款交易成功,请继续做院内退款操作！"))) << messages().join(u'\n').toStdString();
        // The whole 12.00 was paid by card and went back to the card, so the prompt still appears
        // but names 0.00 in cash.
        EXPECT_TRUE(messages().contains(S("提示|请退还病人的挂号现金支付金额:0.00元"))) << messages().join(u'\n').toStdString();
        EXPECT_EQ(value(S("SELECT THBZ00 FROM SF_BRXXB0 WHERE GHH000 = :no"), card), S("0"));
        EXPECT_EQ(value(S("SELECT ZT0000 FROM SF_GHYHKTK WHERE GHH000 = :no"), card), S("1"));
        // The sale was journalled as '00' and the payback as '02', linked by the reference of the
        // original sale. A count of exactly one shows that the terminal was not asked to pay back
        // twice.
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_POSLSZ WHERE JYLX00 = '02' AND SKCKH0 = 'RD9311030001'")).toInt(), 1);
    });
}

TEST_F(RegistrationChangeRoad, QueryRegistrationsKeepStaffDepartmentsAndEditAPatient)
{
    const QString no = book(931101);
    start(loginAs(S("1002"), S("abcd")), [&] {
        // 门诊病人挂号查询: the record number, 查询; the result ends with its total row.
        click(S("Action_GH_GHCir"));
        QWidget* query = activeChild();
        ASSERT_TRUE(query && query->objectName() == S("frmMZSF_GuaHaoCir"));
        QTest::mouseClick(child<QLineEdit>(query, "edBRBLH0"), Qt::LeftButton);
        typeText(S("TH931101"));
        QTest::mouseClick(child<QPushButton>(query, "btnQuery"), Qt::LeftButton);
        settle();
        QWidget* result = activeChild();
        ASSERT_TRUE(result && result->objectName() == S("frmMZSF_GuaHaoDetail"))
            << (result ? result->objectName().toStdString() : "none") << messages().join(u'\n').toStdString();
        auto* grid = child<QTableView>(result, "DBGrid1");
        // One registration and the total row make two. The total row has its label in the first
        // column and the number of registrations, 1, in the second.
        ASSERT_EQ(grid->model()->rowCount(), 2);
        EXPECT_EQ(grid->model()->index(0, 0).data().toString(), no);
        EXPECT_EQ(grid->model()->index(1, 0).data().toString(), S("合计数"));
        EXPECT_EQ(grid->model()->index(1, 1).data().toString(), S("1"));
        EXPECT_EQ(child<QLabel>(result, "StatusBar1")->text(), S("挂号下所发生的总费用:12元"));
        // The column filter: a double-click on 挂号号 asks the text; the total row is hidden.
        nextModal([&](QDialog& d) {
            EXPECT_EQ(d.objectName(), S("FrmLookFor_GridEh"));
            typeText(no);
            press(Qt::Key_Return);
        });
        // visualRect gives viewport coordinates, so the mouse events go to the viewport and not to
        // the table itself, where headers would shift the position.
        const QRect cell = grid->visualRect(grid->model()->index(0, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        settle();
        // The filter hides rows and does not remove them: row 0 matches the typed number and stays
        // visible, while the total row at index 1 does not match.
        EXPECT_FALSE(grid->isRowHidden(0));
        EXPECT_TRUE(grid->isRowHidden(1)) << messages().join(u'\n').toStdString();
        result->close();
        settle();

        // 挂[职工]类别科室维护: 增加, 外科门诊 from the picker, 保存; 删除 stops the pairing.
        click(S("Action_ZD_ZGLBGHKS"));
        QWidget* staff = activeChild();
        ASSERT_TRUE(staff && staff->objectName() == S("frmMZSF_SKYKS0_ZGLBGH"));
        press(Qt::Key_A, Qt::AltModifier);
        settle();
        // The department picker is opened by the Space key below, so its handler is queued first.
        // Typing the short code WKMZ narrows it down and Enter takes the department.
        nextModal([&](QDialog& departments) {
            EXPECT_EQ(departments.objectName(), S("frmMZSF_ShowBMMC"));
            typeText(S("WKMZ"));
            press(Qt::Key_Return);
        });
        press(Qt::Key_Space);
        settle();
        EXPECT_EQ(child<QLineEdit>(staff, "edKSMC00")->text(), S("外科门诊"));
        press(Qt::Key_S, Qt::AltModifier);
        settle();
        EXPECT_EQ(db().queryValue(S("SELECT BMMC00 || '/' || LBMC00 || '/' || YQBZ00 FROM BM_ZGLBKS WHERE BMMC00 = '外科门诊'")).toString(),
                  S("外科门诊/职工门诊/1"))
            << messages().join(u'\n').toStdString();
        press(Qt::Key_D, Qt::AltModifier);
        settle();
        // Deleting keeps the row and turns its flag from "1" to "0". Had the row been removed,
        // there would be no "0" to read here.
        EXPECT_EQ(db().queryValue(S("SELECT YQBZ00 FROM BM_ZGLBKS WHERE BMMC00 = '外科门诊'")).toString(), S("0"));
        staff->close();
        settle();

        // F6: the patient found by name, 选定; the editor saves a new telephone number.
        nextModal([&](QDialog& search) {
            EXPECT_EQ(search.windowTitle(), S("修改病人基本信息->查询病人"));
            press(Qt::Key_P, Qt::AltModifier);
            settle();
            QTest::mouseClick(child<QLineEdit>(&search, "edBRXM00"), Qt::LeftButton);
            typeText(S("吴退号"));
            press(Qt::Key_Return);
            settle();
            ASSERT_EQ(child<QTableView>(&search, "DBGrid1")->model()->rowCount(), 1) << messages().join(u'\n').toStdString();
            press(Qt::Key_O, Qt::AltModifier);
            settle();
        });
        // F6 first opens the modal search, which the handler above completes. The editor becomes
        // the active child only after that, so it is fetched once the key has been handled.
        press(Qt::Key_F6);
        settle();
        QWidget* editor = activeChild();
        ASSERT_TRUE(editor && editor->objectName() == S("frmMZSF_ShowPsnInfo")) << (editor ? editor->objectName().toStdString() : "none");
        EXPECT_EQ(child<QLineEdit>(editor, "edBRXM00")->text(), S("吴退号"));
        // The age typed gives the birth date when the field is left; Space in the unit name picks a unit.
        auto* years = child<QLineEdit>(editor, "edBRLL00_2");
        QTest::mouseClick(years, Qt::LeftButton);
        years->selectAll();
        typeText(S("3x0"));
        // The field drops the letter while typing, so "3x0" becomes "30".
        EXPECT_EQ(years->text(), S("30"));
        press(Qt::Key_Tab);
        settle();
        EXPECT_EQ(years->text(), S("30"));
        // The seeded birth date is 1 January 1980. The date worked out from an age depends on the
        // day of the run, so the check asks only that the seeded one has been replaced, while the
        // age itself must still read 30.
        EXPECT_NE(child<QDateEdit>(editor, "edBRCSRQ")->date(), QDate(1980, 1, 1));
        nextModal([&](QDialog& units) {
            EXPECT_EQ(units.objectName(), S("frmMZSF_ShowTYDWMC"));
            EXPECT_EQ(units.windowTitle(), S("特约单位名称列表"));
            // By pinyin: the port group and the check-up unit, never the stopped mill.
            auto* list = child<QTableView>(&units, "DBGrid1");
            press(Qt::Key_P, Qt::AltModifier);
            typeText(S("LZ"));
            QStringList names;
            // The names are in column 3 of the picker, and they are collected before the search
            // text changes.
            for (int r = 0; r < list->model()->rowCount(); ++r)
                names << list->model()->index(r, 3).data().toString();
            EXPECT_TRUE(names.contains(S("岚舟港务集团"))) << names.join(u',').toStdString();
            EXPECT_FALSE(names.contains(S("岚舟纺织厂")));
            EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString(), S("编码"));
            // Two Backspaces clear the two letters "LZ". Otherwise the code typed next would be
            // added to them and the search would be for "LZ002".
            press(Qt::Key_Backspace);
            press(Qt::Key_Backspace);
            press(Qt::Key_B, Qt::AltModifier);
            typeText(S("002"));
            press(Qt::Key_Return);
        });
        QTest::mouseClick(child<QLineEdit>(editor, "edTYDWMC"), Qt::LeftButton);
        press(Qt::Key_Space);
        settle();
        EXPECT_EQ(child<QLineEdit>(editor, "edTYDWMC")->text(), S("广州市第一机械厂"));
        QTest::mouseClick(child<QLineEdit>(editor, "edBRDH00"), Qt::LeftButton);
        typeText(S("88886666"));
        answer(ui::Answer::Ok); // no citizen-card library at this desk: the upload is reported
        press(Qt::Key_Q, Qt::AltModifier);
        settle();
        // One joined value checks the whole save: the new telephone number, the name of the
        // operator logged in, and the picked unit with both its name and its number, where code
        // 002 is stored as 2.
        EXPECT_EQ(db().queryValue(S("SELECT BRDH00 || '/' || CZYXM0 || '/' || TYDWMC || '/' || TYDWID FROM BM_BRXXB0 WHERE BRID00 = 931101"))
                      .toString(),
                  S("88886666/李华/广州市第一机械厂/2"))
            << messages().join(u'\n').toStdString();
        EXPECT_TRUE(activeChild() != editor);
    });
}

// An insured patient's data fetched into the patient editor from the insurance client (its
// stand-in process answers the card read); the insured fields lock and the save keeps the reply.
TEST_F(RegistrationChangeRoad, TheEditorFetchesAnInsuredPatientsDataFromTheClient)
{
    {
        // This patient is seeded as insured, with an insurance number and card number of their
        // own, unlike the self-paying patients of the fixture. The values also serve as the
        // starting point for the comparison with the client's reply.
        db::SaveScope s(db());
        db().exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, YBID00, YBKH00, BRLX00) VALUES "
                    "(931105, 'TH931105', '孔医保', '女', '19700301', 3, '1', 'P931105', 'K931105', '复诊')"));
        db().exec(S("INSERT INTO IC_YHXX00 (ICKH00, BRID00, ZT0000) VALUES ('TH931105C', 931105, '1')"));
        s.commit();
    }
    // The object is declared outside the session callback, so it lives until the session has
    // ended. Its login entry and its process must both be in place before start().
    InsuranceClientStation client{workstationDir.path()};
    ASSERT_TRUE(client.addToLoginIni());
    // The reply differs from the stored patient in card number, K931105N against K931105, and in
    // birth date, 2 March against 1 March 1970, so the checks below can tell fetched data from old
    // data. The person number P931105 is the same in both.
    ASSERT_TRUE(client.start("[mzghsk]\nanswer=success\ncardno=K931105N\nid0000=P931105\nxming0=孔医保\nxbie00=1\n"
                             "csrq00=19700302\ndwmc00=岚舟市第二机械厂\nvalid0=TRUE\nfzxmc0=市职工医保\n"));
    start(loginAs(S("1002"), S("abcd")), [&] {
        nextModal([&](QDialog& search) {
            press(Qt::Key_P, Qt::AltModifier);
            settle();
            QTest::mouseClick(child<QLineEdit>(&search, "edBRXM00"), Qt::LeftButton);
            typeText(S("孔医保"));
            press(Qt::Key_Return);
            settle();
            ASSERT_EQ(child<QTableView>(&search, "DBGrid1")->model()->rowCount(), 1) << messages().join(u'\n').toStdString();
            press(Qt::Key_O, Qt::AltModifier);
            settle();
        });
        press(Qt::Key_F6);
        settle();
        QWidget* editor = activeChild();
        ASSERT_TRUE(editor && editor->objectName() == S("frmMZSF_ShowPsnInfo"));
        auto* fetch = child<QPushButton>(editor, "BitBtn1");
        ASSERT_TRUE(fetch->isVisible());
        EXPECT_EQ(fetch->text(), S("获取医保信息"));
        EXPECT_FALSE(child<QLineEdit>(editor, "edBRXM00")->isEnabled()) << "the insured fields are locked";

        answer(ui::Answer::Yes); // the card is in the insurance reader
        // The wait dialog appears while the client is working. The timers are driven by hand in
        // these tests, so the handler has to pump them for the reply to be picked up and the
        // dialog to finish.
        nextModal([&](QDialog& wait) {
            EXPECT_EQ(wait.objectName(), S("frmMZSF_Splash"));
            InsuranceClientStation::pump(wait, *manualTimers);
        });
        QTest::mouseClick(fetch, Qt::LeftButton);
        settle();
        EXPECT_TRUE(messages().contains(S("读卡确认|确认已将医保病人的医保卡放入医保读卡器中,确认吗?"))) << messages().join(u'\n').toStdString();
        // At this point the reply has only been placed in the editor's fields. It reaches the
        // patient's row with Alt+Q below, which the last query confirms.
        EXPECT_EQ(child<QLineEdit>(editor, "edYBICKH")->text(), S("K931105N"));
        EXPECT_EQ(child<QLineEdit>(editor, "edTYDWMC")->text(), S("岚舟市第二机械厂"));
        EXPECT_EQ(child<QDateEdit>(editor, "edBRCSRQ")->date(), QDate(1970, 3, 2));
        answer(ui::Answer::Ok); // no citizen-card library at this desk: the upload is reported
        press(Qt::Key_Q, Qt::AltModifier);
        settle();
        EXPECT_EQ(db().queryValue(S("SELECT YBKH00 || '/' || TYDWMC || '/' || BRCSRQ FROM BM_BRXXB0 WHERE BRID00 = 931105")).toString(),
                  S("K931105N/岚舟市第二机械厂/19700302"))
            << messages().join(u'\n').toStdString();
    });
}

} // namespace
} // namespace his::test
