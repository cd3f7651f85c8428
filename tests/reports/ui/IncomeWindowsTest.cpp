// The site options of the income windows: the outpatient income report opens on yesterday at
// one site, the department daily report without "显示全部项目" at another.
#include "platform/core/Text.h"
#include "platform/registry/Registry.h"
#include "reports/IncomeDay.h"
#include "reports/ui/ReportWindow.h"
#include "session/LoginValues.h"
#include "support/Fixtures.h"

#include <QCheckBox>
#include <QDateEdit>
#include <gtest/gtest.h>

namespace his::reports {
namespace {

class IncomeWindowsTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        seedIncomeDay(db());
        db::SaveScope save(db());
        save.exec(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, FLAG00, YYID00) VALUES (9403, '站点科', '1', '940317')"));
        save.commit();
    }
    std::unique_ptr<ReportWindow> open(const char* className)
    {
        std::unique_ptr<ReportWindow> w(qobject_cast<ReportWindow*>((*registry().findWindow(S(className)))(nullptr)));
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        return w;
    }
};

TEST_F(IncomeWindowsTest, TheOutpatientIncomeReportOpensOnYesterdayAtItsSite)
{
    const QDate today = db().serverNow().date();
    for (const auto& [dept, day] : {std::pair{qint64(9403), today.addDays(-1)}, std::pair{qint64(0), today}}) {
        session::gDepartmentId = dept;
        const auto w = open("TfrmMZSF_MZSR00_BB");
        EXPECT_EQ(w->edFromDate->date(), day) << dept;
        EXPECT_EQ(w->edToDate->date(), day) << dept;
    }
    session::gDepartmentId = 0;
}

TEST_F(IncomeWindowsTest, TheDepartmentDailyReportShowsEveryItemExceptAtItsSite)
{
    for (const auto& [site, every] : {std::pair{"970517", false}, std::pair{"000001", true}}) {
        session::gHospitalId = S(site);
        const auto w = open("TfrmZYSF_KDBQ00_RBB000");
        EXPECT_EQ(w->check(S("CBQBXM"))->isChecked(), every) << site;
    }
    session::gHospitalId.clear();
}

} // namespace
} // namespace his::reports
