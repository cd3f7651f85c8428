/*
 * Drives the special-disease choosers against the test database, with their dialogs operated by
 * script. Documents carrying a disease code make that disease pending, and session parameters
 * decide whether a dialog opens. One pending disease or none leads to TfrmMZSF_InputBox, several
 * to TfrmMZSF_FYJS00_tsbz. The result keeps the pending disease apart from the code to send, and
 * the two can differ. dialogs.drive and dialogs.answer must be set up before the chooser is
 * called, because the call does not return until its dialog has ended. The last two tests build
 * the dialogs directly to look at their lists.
 */
#include "interfaces/engine/InsuranceRulesFixture.h"
#include "support/Fixtures.h"
#include "interfaces/ui/DiseaseChoiceDialogs.h"
#include "interfaces/ui/DiseaseChoosers.h"

#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <array>

namespace his::test {
namespace {

using namespace his::interfaces;

// The special-disease rules' fixture with the dialogs of the windows.
using DiseaseChoosers = InsuranceRulesTestOn<DbTest>;

QStringList entries(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

QStringList ticked(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            texts << list->item(i)->text();
    return texts;
}

// Finds the entry by its code, the part before the arrow, as in M01. setCheckState emits
// itemChanged just as a user's tick does, so the dialog can react to it or undo it. A code not in
// the list changes nothing, and the test notices only by its later checks.
void tick(QListWidget* list, const QString& code, bool on = true)
{
    for (int i = 0; i < list->count(); ++i)
        if (DiseaseEntryCode(list->item(i)->text()) == code)
            list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

const QString M01 = QStringLiteral("M01→糖尿病");
const QString M02 = QStringLiteral("M02→高血压");
const QString M03 = QStringLiteral("M03→尿毒症透析");

TEST_F(DiseaseChoosers, SwitchedOffTheSpecialDiseaseRoutinesAnswerWithoutTheDatabase)
{
    SpecialDiseaseChoice c;
    document(QStringLiteral("CF01"), QStringLiteral("M01"));   // what a query would find
    // Either switch alone turns the routines off: the first pair has settlement at N with an
    // ordinary slip type, the second has settlement at Y with slip type 9. The pending document
    // shows that the empty answers come from the switches and not from missing data.
    for (const auto& [settle, slipType] : {std::pair{"N", "100001"}, std::pair{"Y", "9"}}) {
        session::chargeParameters.insurance.settleBySpecialDisease = QString::fromLatin1(settle);
        session::chargeParameters.regSlip.regSlipType = QString::fromLatin1(slipType);
        c.code = QStringLiteral("M01");
        c.pending = QStringLiteral("M01");
        // Any query would now fail.
        db::closeConnection(QStringLiteral("His_DB"));
        // The returned choice replaces c whole, so the M01 put into both fields beforehand must be
        // gone.
        c = ChooseVisitSpecialDisease(Visit, QStringLiteral("1"), City);
        EXPECT_FALSE(c.chosen);
        EXPECT_TRUE(c.code.isEmpty());
        EXPECT_TRUE(c.pending.isEmpty());
        c.code = QStringLiteral("M01");
        c = ChooseBillSpecialDisease(Visit, QStringLiteral("1"), QStringLiteral("20261201"),
                                              QStringLiteral("20261231"), QStringLiteral("N"), {}, City);
        EXPECT_FALSE(c.chosen);
        EXPECT_TRUE(c.code.isEmpty());
        EXPECT_EQ(CountVisitSpecialDiseases(Visit, City), 0);
        EXPECT_EQ(CountBillSpecialDiseases(Visit, QStringLiteral("20261201"), QStringLiteral("20261231"), City), 0);
        // InputSpecialDiseaseName does not look at the slip type. In the second pass, with
        // settlement at Y, it would go on to the closed connection, so it is called in the first
        // pass only.
        if (session::chargeParameters.insurance.settleBySpecialDisease == u"N") {
            EXPECT_TRUE(InputSpecialDiseaseName(Visit, QStringLiteral("1"), QStringLiteral("M01")).isEmpty());
        }
    }
}

TEST_F(DiseaseChoosers, NoPendingDiseaseWithoutTheBoxIsFalseAndEmpty)
{
    SpecialDiseaseChoice c;
    // Mode M suppresses the input box. With nothing pending there is then no source for a code,
    // and the OLD value must not come back.
    session::chargeParameters.feeDesk.paramFydjtsbzzd = QStringLiteral("M");
    c.code = QStringLiteral("OLD");
    c = ChooseVisitSpecialDisease(Visit, QStringLiteral("1"), City);
    EXPECT_FALSE(c.chosen);
    EXPECT_TRUE(c.code.isEmpty());
    EXPECT_TRUE(c.pending.isEmpty());
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(DiseaseChoosers, NoPendingDiseaseTheBoxOffersTheCentresDiseasesAndRecordsTheChoice)
{
    SpecialDiseaseChoice c;
    // The handler runs while the box is open. click() is synchronous, so the confirmation queued
    // below is answered inside it, and d.result() is final when it is read.
    dialogs.drive([](QDialog& d) {
        auto& box = dynamic_cast<TfrmMZSF_InputBox&>(d);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("请输入病种名称"));
        EXPECT_EQ(entries(box.ckTSBZ00), (QStringList{M01, M02, M03}));
        EXPECT_TRUE(ticked(box.ckTSBZ00).isEmpty());
        EXPECT_EQ(box.registrationId(), QStringLiteral("1"));
        tick(box.ckTSBZ00, QStringLiteral("M02"));
        box.BtnConfirm->click();
        return d.result();
    });
    dialogs.answer(Answer::Yes);
    c = ChooseVisitSpecialDisease(Visit, QStringLiteral("1"), City);
    // chosen reports a pending disease, not a confirmed box. Here it is false although code
    // carries M02, so a caller that tests chosen alone would miss the user's answer.
    EXPECT_FALSE(c.chosen) << "no disease was pending";
    EXPECT_EQ(dialogs.last().text, QStringLiteral("确认您所选择的特殊病种") + M02 + QStringLiteral(",确认?"));
    EXPECT_EQ(dialogs.last().caption, QStringLiteral("确认"));
    EXPECT_EQ(c.code, QStringLiteral("M02")) << "the box's answer stays";
    EXPECT_TRUE(c.pending.isEmpty());
    EXPECT_EQ(recorded(QStringLiteral("M02")), 1);

    // The recorded disease is ticked the next time; a new choice replaces it on the registration.
    dialogs.drive([](QDialog& d) {
        auto& box = dynamic_cast<TfrmMZSF_InputBox&>(d);
        EXPECT_EQ(ticked(box.ckTSBZ00), QStringList{M02});
        tick(box.ckTSBZ00, QStringLiteral("M02"), false);
        tick(box.ckTSBZ00, QStringLiteral("M03"));
        box.BtnConfirm->click();
        return d.result();
    });
    dialogs.answer(Answer::Yes);
    // No code is passed in, so the tick on M02 can only come from what the first round recorded.
    // After the change M02 counts 0 and M03 counts 1: the record is replaced, not added to.
    EXPECT_EQ(InputSpecialDiseaseName(Visit, QStringLiteral("1"), {}), QStringLiteral("M03"));
    EXPECT_EQ(recorded(QStringLiteral("M02")), 0);
    EXPECT_EQ(recorded(QStringLiteral("M03")), 1);
}

TEST_F(DiseaseChoosers, RecordingRefusesABlankCodeAndNeedsAPatient)
{
    // The procedure is called directly, without a dialog, to reach inputs that the box does not
    // send in these tests.
    db::SaveScope save(db());
    db::StoredProc proc(db(), QStringLiteral("SP_SF_TSBZ00_REG000"));
    proc.set(QStringLiteral("AD_BRID00"), 7);
    proc.set(QStringLiteral("AD_GHID00"), 1);
    proc.set(QStringLiteral("AS_TSBZBH"), QStringLiteral("  "));
    proc.execProc();
    EXPECT_EQ(proc.str(QStringLiteral("AS_YHMSG0")), QStringLiteral("特殊病种编码不能为空!"));
    // Patient 0 with a valid code is passed over in silence: the message is empty, yet nothing is
    // recorded.
    proc.set(QStringLiteral("AD_BRID00"), 0);
    proc.set(QStringLiteral("AS_TSBZBH"), QStringLiteral("M01"));
    proc.execProc();
    EXPECT_TRUE(proc.str(QStringLiteral("AS_YHMSG0")).isEmpty());
    // Committing first makes the count meaningful: 0 rows then means that none was written, not
    // that a rollback removed them.
    save.commit();
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM XT_YBTSBZ")).toInt(), 0);
}

TEST_F(DiseaseChoosers, OnePendingDiseaseIsPresetAndCancelEmptiesTheCode)
{
    SpecialDiseaseChoice c;
    document(QStringLiteral("CF01"), QStringLiteral("M01"));
    // Two documents with the same disease count as one pending disease, so the input box is used
    // below and not the picker.
    document(QStringLiteral("CF02"), QStringLiteral("M01"));
    // With exactly one pending disease, mode M takes it as the code without opening a box. Modes N
    // and Y below both open one, with ToggleOnClick false and true.
    session::chargeParameters.feeDesk.paramFydjtsbzzd = QStringLiteral("M");
    c = ChooseVisitSpecialDisease(Visit, QStringLiteral("1"), City);
    EXPECT_TRUE(c.chosen);
    EXPECT_EQ(c.pending, QStringLiteral("M01"));
    EXPECT_EQ(c.code, QStringLiteral("M01"));
    EXPECT_TRUE(dialogs.shown().empty());

    session::chargeParameters.feeDesk.paramFydjtsbzzd = QStringLiteral("N");
    dialogs.drive([](QDialog& d) {
        auto& box = dynamic_cast<TfrmMZSF_InputBox&>(d);
        EXPECT_EQ(ticked(box.ckTSBZ00), QStringList{M01});
        EXPECT_FALSE(box.ToggleOnClick);
        box.BtnCancel->click();
        EXPECT_TRUE(box.chosenCode().isEmpty());
        return d.result();
    });
    c = ChooseVisitSpecialDisease(Visit, QStringLiteral("1"), City);
    // Cancelling empties the code but leaves chosen true and pending at M01, because the pending
    // disease still exists. Callers must look at code to learn whether anything is to be sent.
    EXPECT_TRUE(c.chosen);
    EXPECT_EQ(c.pending, QStringLiteral("M01"));
    EXPECT_TRUE(c.code.isEmpty()) << "a cancelled box sends no disease";

    session::chargeParameters.feeDesk.paramFydjtsbzzd = QStringLiteral("Y");
    dialogs.drive([](QDialog& d) {
        auto& box = dynamic_cast<TfrmMZSF_InputBox&>(d);
        EXPECT_TRUE(box.ToggleOnClick);
        box.BtnConfirm->click();
        return d.result();
    });
    dialogs.answer(Answer::Yes);
    c = ChooseVisitSpecialDisease(Visit, QStringLiteral("1"), City);
    EXPECT_TRUE(c.chosen);
    EXPECT_EQ(c.code, QStringLiteral("M01"));
}

TEST_F(DiseaseChoosers, SeveralPendingDiseasesArePickedOneTickAtATime)
{
    SpecialDiseaseChoice c;
    document(QStringLiteral("CF01"), QStringLiteral("M01"));
    document(QStringLiteral("502"), QStringLiteral("M02"), 0, Visit, true);
    dialogs.drive([](QDialog& d) {
        auto& picker = dynamic_cast<TfrmMZSF_FYJS00_tsbz&>(d);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("特殊病种"));
        EXPECT_EQ(picker.DBGrid1->rowCount(), 2);
        EXPECT_EQ(picker.DBGrid1->item(1, 1)->text(), QStringLiteral("高血压"));
        EXPECT_TRUE(picker.btnSelect->isEnabled());
        EXPECT_EQ(entries(picker.ckTSBZ00), (QStringList{M01, M02, M03}));
        EXPECT_EQ(ticked(picker.ckTSBZ00), QStringList{M01}) << "the first pending disease";
        tick(picker.ckTSBZ00, QStringLiteral("M02"));
        picker.btnSelect->click();   // two ticks
        // A result of 0 after the click shows that the dialog has not been accepted: two ticks are
        // refused first, then the No to the confirmation keeps it open for another try.
        EXPECT_EQ(d.result(), 0);
        tick(picker.ckTSBZ00, QStringLiteral("M01"), false);
        picker.btnSelect->click();   // No
        EXPECT_EQ(d.result(), 0);
        picker.btnSelect->click();   // Yes
        return d.result();
    });
    // One answer for each message box, in the order of the three clicks: the warning about two
    // ticks, the refused confirmation and the accepted one.
    dialogs.answer(Answer::Ok).answer(Answer::No).answer(Answer::Yes);
    c = ChooseVisitSpecialDisease(Visit, QStringLiteral("1"), City);
    EXPECT_TRUE(c.chosen);
    // The picker itself is entry 0, followed by its three message boxes, which makes 4 and puts
    // the warning at index 1.
    ASSERT_EQ(dialogs.shown().size(), 4u);
    EXPECT_EQ(dialogs.shown()[1].text, QStringLiteral("只能选择一个特殊病种！"));
    EXPECT_EQ(dialogs.last().text, QStringLiteral("您确认所选择发送的特殊病种为") + M02 + QStringLiteral(",确认吗?"));
    EXPECT_EQ(dialogs.last().caption, QStringLiteral("确认"));
    EXPECT_EQ(c.code, QStringLiteral("M02")) << "the ticked disease is sent";
    // code follows the tick and pending follows the current grid row, which nobody moved from M01.
    EXPECT_EQ(c.pending, QStringLiteral("M01")) << "the current pending row";

    // Nothing ticked: the current pending row is both.
    dialogs.drive([](QDialog& d) {
        auto& picker = dynamic_cast<TfrmMZSF_FYJS00_tsbz&>(d);
        tick(picker.ckTSBZ00, QStringLiteral("M01"), false);
        // The second row, M02, is made current after the tick is removed. With no tick to go by,
        // the row supplies both values.
        picker.DBGrid1->setCurrentCell(1, 0);
        picker.btnSelect->click();
        return d.result();
    });
    c = ChooseVisitSpecialDisease(Visit, QStringLiteral("1"), City);
    EXPECT_TRUE(c.chosen);
    EXPECT_EQ(c.code, QStringLiteral("M02"));
    EXPECT_EQ(c.pending, QStringLiteral("M02"));

    dialogs.drive([](QDialog& d) {
        dynamic_cast<TfrmMZSF_FYJS00_tsbz&>(d).BtnClock->click();
        return d.result();
    });
    c = ChooseVisitSpecialDisease(Visit, QStringLiteral("1"), City);
    // Leaving the picker by BtnClock clears chosen and pending as well, unlike cancelling the
    // input box, which keeps both.
    EXPECT_FALSE(c.chosen);
    EXPECT_TRUE(c.code.isEmpty());
    EXPECT_TRUE(c.pending.isEmpty());
}

TEST_F(DiseaseChoosers, BillChoiceTakesTheDefaultCodeUnlessTheModeIsN)
{
    SpecialDiseaseChoice c;
    // The bill is dated 20261210, inside the range 20261201 to 20261231 passed below, and the
    // document is tied to it by its number 77.
    exec(QStringLiteral("INSERT INTO SF_BRFY00 (DJH000, JZDH00, MZH000, BRID00, CZRQ00) VALUES (77, 0, :v, 7, '20261210')"),
         {{QStringLiteral("v"), Visit}});
    document(QStringLiteral("CF01"), QStringLiteral("M03"), 77);
    c = ChooseBillSpecialDisease(Visit, QStringLiteral("1"), QStringLiteral("20261201"), QStringLiteral("20261231"),
                                         QStringLiteral("1"), QStringLiteral("M02"), City);
    EXPECT_TRUE(c.chosen);
    EXPECT_EQ(c.pending, QStringLiteral("M03"));
    // In mode 1 the default code M02 is sent although M03 is pending, and no dialog is scripted
    // because none is needed.
    EXPECT_EQ(c.code, QStringLiteral("M02"));

    dialogs.drive([](QDialog& d) {
        auto& box = dynamic_cast<TfrmMZSF_InputBox&>(d);
        EXPECT_EQ(ticked(box.ckTSBZ00), QStringList{M03});
        box.BtnConfirm->click();
        return d.result();
    });
    dialogs.answer(Answer::Yes);
    // The same call in mode N ignores the default M02. The box opens with the pending M03 ticked,
    // and confirming it sends M03.
    c = ChooseBillSpecialDisease(Visit, QStringLiteral("1"), QStringLiteral("20261201"), QStringLiteral("20261231"),
                                         QStringLiteral("N"), QStringLiteral("M02"), City);
    EXPECT_TRUE(c.chosen);
    EXPECT_EQ(c.code, QStringLiteral("M03"));
}

TEST_F(DiseaseChoosers, ReadOnlyBoxKeepsItsTicks)
{
    session::chargeParameters.regSlip.regSlipType = QStringLiteral("9");   // the input box looks only at the settle switch
    dialogs.drive([](QDialog& d) {
        auto& box = dynamic_cast<TfrmMZSF_InputBox&>(d);
        box.ReadOnly = QStringLiteral("Y");
        // Both changes are undone by the box, one tick added and one removed, so M01 stays the
        // only one. Confirming still works and returns it.
        tick(box.ckTSBZ00, QStringLiteral("M03"));
        tick(box.ckTSBZ00, QStringLiteral("M01"), false);
        EXPECT_EQ(ticked(box.ckTSBZ00), QStringList{M01});
        box.BtnConfirm->click();
        return d.result();
    });
    dialogs.answer(Answer::Yes);
    EXPECT_EQ(InputSpecialDiseaseName(Visit, QStringLiteral("1"), QStringLiteral("M01")), QStringLiteral("M01"));
}

TEST_F(DiseaseChoosers, GroupedCodesNarrowTheBoxToThePendingDiseasesGroup)
{
    session::chargeParameters.feeDesk.paramMztsbzgxbm = QStringLiteral("M01,M03");
    document(QStringLiteral("CF01"), QStringLiteral("M01"));
    // Builds a new box for each question, so its list reflects the rows and parameters of that
    // moment. Registration, bill scope and patient are set before LoadDiseases, which fills the
    // list.
    const auto offered = [this] {
        TfrmMZSF_InputBox box(db());
        box.SetRegistration(Visit);
        box.SetBillScope(QStringLiteral("0"));
        box.SetPatientId(City);
        box.LoadDiseases(QStringLiteral("1"));
        return entries(box.ckTSBZ00);
    };
    EXPECT_EQ(offered(), (QStringList{M01, M03}));
    // The update has no WHERE clause and hits the one document there is, moving its disease from
    // inside the group M01,M03 to M02 outside it.
    exec(QStringLiteral("UPDATE YF_MZCF00 SET TSBZBH = 'M02'"));
    EXPECT_EQ(offered(), QStringList{M02}) << "a pending disease outside the group is offered alone";
    document(QStringLiteral("CF02"), QStringLiteral("M01"));
    EXPECT_EQ(offered(), (QStringList{M01, M02, M03})) << "several pending: the group and the pending ones";
    // A bill number other than 0 takes both documents out of the pending set for scope 0.
    exec(QStringLiteral("UPDATE YF_MZCF00 SET DJH000 = 5"));
    EXPECT_EQ(offered(), (QStringList{M01, M02, M03})) << "nothing pending: the whole centre";
    // The new document has bill number 0 but belongs to another registration. If it counted here,
    // the list would shrink to M02 alone, as it did above.
    document(QStringLiteral("CF03"), QStringLiteral("M02"), 0, OtherVisit);
    EXPECT_EQ(offered(), (QStringList{M01, M02, M03})) << "another registration's disease is not this one's";
}

TEST_F(DiseaseChoosers, PickerRebuildsTheGroupOfTheCurrentPendingRow)
{
    session::chargeParameters.feeDesk.paramMztsbzgxbm = QStringLiteral("M01,M03");
    document(QStringLiteral("CF01"), QStringLiteral("M01"));
    document(QStringLiteral("CF02"), QStringLiteral("M02"));
    TfrmMZSF_FYJS00_tsbz picker(db());
    picker.SetInsuranceClass(QStringLiteral("1"));
    // Setting the insurance class already fills the list with the whole centre; the group applies
    // only once the pending diseases are loaded.
    EXPECT_EQ(entries(picker.ckTSBZ00), (QStringList{M01, M02, M03}));
    picker.SetBillScope(QStringLiteral("0"));
    picker.SetRegistrationNo(Visit);
    // Scope and registration must be set by now, since this call loads the rows for them. The
    // first row, M01, becomes current and narrows the list to its group.
    picker.LoadPendingDiseases(City);
    EXPECT_EQ(entries(picker.ckTSBZ00), (QStringList{M01, M03}));
    EXPECT_EQ(ticked(picker.ckTSBZ00), QStringList{M01});
    // The key goes to the disease list but moves the grid's current row. Row 1 is M02, which is
    // outside the group, so the list is rebuilt with M02 alone and ticked.
    QTest::keyClick(picker.ckTSBZ00, Qt::Key_Down);
    EXPECT_EQ(picker.DBGrid1->currentRow(), 1);
    EXPECT_EQ(entries(picker.ckTSBZ00), QStringList{M02});
    EXPECT_EQ(ticked(picker.ckTSBZ00), QStringList{M02});
}

} // namespace
} // namespace his::test
