// Citizen data sent again: the cards of each page found by their filters, and the sending that
// stops at the first card the citizen-card service refuses.
#include "cards/engine/CitizenUpload.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "platform/libs/Library.h"
#include "support/EngineFixtures.h"

#include <QFile>
#include <gtest/gtest.h>

namespace his::cards {
namespace {

class UploadAsk : public Ask {
public:
    QStringList told;
    Answer message(const QString&, const QString& text, Icon, Buttons, Answer) override
    {
        told << text;
        return Answer::Ok;
    }
    std::optional<QString> input(const QString&, const QString&, const QString&, bool) override { return std::nullopt; }
};

class CitizenUploadTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        const QString target = libs::libraryPath(S("SMK_DLL.dll"));
        QFile::remove(target);
        ASSERT_TRUE(QFile::copy(S(HIS_SMK_LIB), target));
        db::SaveScope save(db());
        db().exec(S("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00, SFYX00) VALUES (1, '自费', 'Y')"));
        const char* names[] = {"甲一", "乙二", "丙三", "丁四", "戊五", "己六"};
        const char* marks[] = {"3", "3", "3", "3", "0", "1"};
        for (int i = 0; i < 6; ++i) {
            db().exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRZJBH, FBBH00) VALUES (:id, :blh, :xm, '男', :zj, 1)"),
                      {{S("id"), 770001 + i}, {S("blh"), S("SB%1").arg(i + 1)}, {S("xm"), S(names[i])}, {S("zj"), S("35020319900101%1").arg(1000 + i)}});
            db().exec(S("INSERT INTO IC_YHXX00 (ICKH00, BRID00, ZT0000, ICKLB0, SCBZ00, KMH000) VALUES (:kh, :id, '1', '0', :bz, :km)"),
                      {{S("kh"), S("C%1").arg(i + 1)}, {S("id"), 770001 + i}, {S("bz"), S(marks[i])}, {S("km"), S("KM%1").arg(i + 1)}});
        }
        save.commit();
    }
    void script(const QString& text)
    {
        QFile f(workstation::filePath(S("SMK_DLL.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }
    QStringList marks()
    {
        QStringList out;
        for (const db::Row& r : db().query(S("SELECT SCBZ00 FROM IC_YHXX00 ORDER BY ICKH00")))
            out << r.str(u"SCBZ00").trimmed();
        return out;
    }
    QStringList cardsOf(const db::ResultSet& rows)
    {
        QStringList out;
        for (const db::Row& r : rows)
            out << r.str(u"ICKH00").trimmed();
        return out;
    }
    UploadAsk ask;
};

TEST_F(CitizenUploadTest, EachPageFindsItsCardsByTheFilters)
{
    struct Case {
        const char* state;
        CitizenUploadFilter filter;
        QStringList cards;
    } cases[] = {
        {"3", {}, {S("C1"), S("C2"), S("C3"), S("C4")}},
        {"0", {}, {S("C5")}},
        {"3", {S("乙二"), {}, {}, {}, {}, {}}, {S("C2")}},
        {"3", {{}, S("男"), S("SB3"), {}, {}, {}}, {S("C3")}},
        {"3", {{}, {}, {}, S("35020319900101100"), {}, {}}, {S("C1"), S("C2"), S("C3"), S("C4")}},
        {"3", {{}, {}, {}, {}, S("C4"), {}}, {S("C4")}},
        {"3", {{}, {}, {}, {}, {}, S("KM2")}, {S("C2")}},
        {"3", {{}, {}, {}, {}, S("C1' OR '1'='1"), {}}, {}},
        {"0", {S("甲一"), {}, {}, {}, {}, {}}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cardsOf(SearchCitizenCards(db(), S(c.state), c.filter)), c.cards) << c.state << c.filter.name.toStdString();
    const db::Row row = SearchCitizenCards(db(), S("0"), {}).first();
    EXPECT_EQ(row.str(u"FBMC00"), S("自费"));
    EXPECT_EQ(row.str(u"BRBLH0"), S("SB5"));
}

// "全选" on the change page with the service refusing the third card: the first two are sent,
// the rest wait; with nothing selected nothing is sent.
TEST_F(CitizenUploadTest, SendingStopsAtTheFirstRefusal)
{
    script(S("[ANSWERS]\r\nChange=ok\r\nChange:C3=error:holder unknown\r\n"));
    EXPECT_EQ(SendCitizenCards(ask, db(), {}, 1), 0);
    EXPECT_EQ(marks(), (QStringList{S("3"), S("3"), S("3"), S("3"), S("0"), S("1")}));
    EXPECT_EQ(SendCitizenCards(ask, db(), cardsOf(SearchCitizenCards(db(), S("3"), {})), 1), 2);
    EXPECT_EQ(marks(), (QStringList{S("4"), S("4"), S("3"), S("3"), S("0"), S("1")}));
    ASSERT_EQ(ask.told.size(), 1);
    EXPECT_TRUE(ask.told.first().startsWith(S("error:holder unknown(病人姓名:丙三"))) << ask.told.first().toStdString();
    EXPECT_EQ(cardsOf(SearchCitizenCards(db(), S("3"), {})), (QStringList{S("C3"), S("C4")}));
    // The registration page's card goes through.
    EXPECT_EQ(SendCitizenCards(ask, db(), {S("C5")}, 0), 1);
    EXPECT_EQ(marks().at(4), S("1"));
}

} // namespace
} // namespace his::cards
