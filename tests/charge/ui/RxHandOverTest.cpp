// The prescription desk's hand-over to a fee window that is already open.
#include "ChargeDbTest.h"
#include "RecordingHost.h"

#include "charge/ui/FeeDispatch.h"
#include "charge/ui/TfrmMZSF_FYXX00_REG000.h"
#include "charge/ui/TfrmYF_MZCFGJ.h"
#include "platform/core/Text.h"

#include <gtest/gtest.h>

namespace his::test {
namespace {

class OpenFeeWindowHost : public RecordingHost {
public:
    QWidget* findChildWindow(const QString& name) override
    {
        // The name is compared without regard to case, and with no window set the answer is null
        // before objectName() is reached.
        return open && name.compare(open->objectName(), Qt::CaseInsensitive) == 0 ? open : nullptr;
    }
    QWidget* open = nullptr;
};

class RxHandOverTest : public ChargeDbTest {
protected:
    void SetUp() override
    {
        ChargeDbTest::SetUp();
        charge::setChargeWindowHost(&host);
    }
    void TearDown() override
    {
        // The host is a member of this fixture, so the global pointer to it is dropped before the
        // fixture goes away.
        charge::setChargeWindowHost(nullptr);
        ChargeDbTest::TearDown();
    }
    OpenFeeWindowHost host;
};

// The window holds registration 800001. A prescription of 800002 returns false with a box, and one
// of 800001 returns true and leaves its number as the last imported document.
TEST_F(RxHandOverTest, AnOpenFeeWindowTakesThePrescriptionOnlyForItsOwnVisit)
{
    charge::TfrmMZSF_FYXX00_REG000 fee;
    fee.visit().RegistrationId = 800001;
    fee.visit().PatientId = 900001;
    host.open = &fee;
    charge::RxHandOver other;
    other.registrationId = 800002;
    other.rxNo = S("20261214004");
    dialogs.answer(ui::Answer::Ok);
    EXPECT_FALSE(charge::OpenFeeWindowWith(other, {other.rxNo}, S("0"), QString(), {}, true, nullptr));
    ASSERT_FALSE(dialogs.shown().empty());
    EXPECT_EQ(dialogs.shown().back().text, S("收费窗口已打开其他病人,请先完成或关闭该病人的收费!"));
    EXPECT_TRUE(fee.importState().LastImportedDocNo.isEmpty()) << "the other patient's window takes nothing";
    // The refusal does not open a second window beside the first one either.
    EXPECT_TRUE(host.shown.empty());

    charge::RxHandOver same;
    same.registrationId = 800001;
    same.rxNo = S("20261214001");
    EXPECT_TRUE(charge::OpenFeeWindowWith(same, {same.rxNo}, S("0"), QString(), {}, true, nullptr));
    EXPECT_EQ(fee.importState().LastImportedDocNo.trimmed(), S("20261214001"));
}

} // namespace
} // namespace his::test
