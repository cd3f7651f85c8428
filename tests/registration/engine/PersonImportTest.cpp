/*
 * Checks the import of a student list from a sheet into the patient table, and the patient list
 * and fee-class change that work on the result. The class to import under is read from the
 * settings before each test and handed on as cls. ImportPersons builds a record number from the
 * student number and a prefix for the kind of person, then inserts, updates or refuses the row.
 * Refusals are gathered as texts while the rows after them are still imported; a missing column
 * ends the whole import.
 */
#include "platform/core/Text.h"
#include "platform/sheet/XlsWorkbook.h"
#include "registration/engine/PersonImport.h"
#include "support/EngineFixtures.h"

#include <QDir>
#include <gtest/gtest.h>

namespace his::registration {
namespace {

// The import class 5 (公费学生, insurance class G); 赵一 already holds S1001 as a self-pay patient,
// 钱二 holds S1002 of the import class from an earlier import.
class PersonImportTest : public his::test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        db::SaveScope seed(db());
        // 孙三 (X9) has no CZRQ00, so a list by date can't return that patient, while a list by
        // record number can.
        for (const char* sql : {
                 "INSERT INTO BM_BRFBB0 (FBBH00, FBMC00, SFYX00) VALUES (1, '自费', 'Y'), (5, '公费学生', 'Y')",
                 "INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0) VALUES ('G', 5, '学生公费', 'G', '0'), "
                 "('0', 1, '自费', '0', '0')",
                 "INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_DRRYFBBH00', '5', '999')",
                 "INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, FBBH00, YBLB00, CZRQ00) VALUES "
                 "(9001, 'S1001', '赵一', 1, '0', '20261201'), (9002, 'S1002', '钱二', 5, 'G', '20261201'), "
                 "(9003, 'X9', '孙三', 1, '0', NULL)",
             })
            seed.exec(S(sql));
        seed.commit();
        // Comes after the rows because the class is found through the setting SF_DRRYFBBH00 and
        // the class tables seeded above.
        cls = LoadImportFeeClass(db());
    }
    sheet::XlsSheet students(const QList<QStringList>& rows)
    {
        // Row 1 is the header that names the columns, so the first person stands in row 2. The
        // error texts count the same way: the third person is 第4行.
        sheet::XlsSheet s{S("学生信息"), {{S("XM"), S("XBMC"), S("XH"), S("CSNY")}}};
        s.rows << rows;
        return s;
    }
    db::Row patient(const char* record)
    {
        const db::ResultSet rows = db().query(S("SELECT * FROM BM_BRXXB0 WHERE BRBLH0 = :b"), {{S("b"), S(record)}});
        // Any count but one fails the test and names the record. The empty Row returned for a
        // missing record lets the remaining checks run instead of reading from an empty set.
        EXPECT_EQ(rows.size(), 1) << record;
        return rows.empty() ? db::Row() : rows.first();
    }
    ImportFeeClass cls;
};

TEST_F(PersonImportTest, TheImportClassComesFromTheSettings)
{
    EXPECT_TRUE(cls.usable);
    EXPECT_EQ(cls.feeClass, S("5"));
    EXPECT_EQ(cls.name, S("公费学生"));
    EXPECT_EQ(cls.insClass, S("G"));
    EXPECT_EQ(ImportPanelCaption(PersonKind::Graduate, cls), S("导入人员：研究生  导入费别：公费学生(5)"));
    struct Case {
        const char* value;
        bool usable;
    };
    // No fee class has the number -1 or 9, so neither is usable; 1 is seeded in both class tables
    // and is. Each case overwrites the setting, while cls keeps what SetUp loaded.
    for (const Case& c : {Case{"-1", false}, Case{"9", false}, Case{"1", true}}) {
        db::SaveScope s(db());
        s.exec(S("UPDATE XT_XTCS00 SET VALUE0 = :v WHERE NAME00 = 'SF_DRRYFBBH00'"), {{S("v"), S(c.value)}});
        s.commit();
        EXPECT_EQ(LoadImportFeeClass(db()).usable, c.usable) << c.value;
    }
}

TEST_F(PersonImportTest, BirthDatesAsTheRecordKeepsThem)
{
    // A nullptr marks input that must be refused. Year and month alone are enough and are kept as
    // six digits. Empty text is accepted and stays empty, unlike text that can't be read as a
    // date.
    const std::pair<const char*, const char*> cases[] = {
        {"2005-03-07", "20050307"}, {"2005-3-7", "20050307"}, {"2004-11", "200411"}, {"20050307", "20050307"},
        {"", ""}, {"2005-13-40", nullptr}, {"abc", nullptr}, {"2004-13", nullptr}};
    for (const auto& [in, out] : cases) {
        const std::optional<QString> got = ConvertBirthDate(S(in));
        if (out)
            EXPECT_EQ(got.value_or(S("<none>")), S(out)) << in;
        else
            EXPECT_FALSE(got.has_value()) << in;
    }
}

TEST_F(PersonImportTest, AStudentListInsertsUpdatesAndListsTheRest)
{
    // Seven rows, each with its own outcome: 2001 is inserted, then updated by the second row;
    // 1001 is refused because a self-pay patient holds S1001; 1002 is updated; the rows without a
    // number or with an unreadable date are refused; 2004 is inserted without a birth date. That
    // makes 2 + 2 + 3 = 7.
    const PersonImportResult r = ImportPersons(db(), students({
                                                    {S(" 周四 "), S("男"), S(" 2001 "), S("2005-03-07")},
                                                    {S("周四改"), S("男"), S("2001"), S("2005-03-08")},
                                                    {S("赵一"), S("女"), S("1001"), S("2004-11")},
                                                    {S("钱二"), S("女"), S("1002"), S("2004-10")},
                                                    {S("吴五"), S("男"), S(""), S("2005-01-01")},
                                                    {S("郑六"), S("男"), S("2003"), S("明年")},
                                                    {S("王'七"), S("女"), S("2004"), S("")},
                                                }),
                                               PersonKind::Undergraduate, cls, 7);
    EXPECT_EQ(r.inserted, 2);
    EXPECT_EQ(r.updated, 2) << "the second row of 2001 and the re-import of 1002";
    EXPECT_EQ(r.rowErrors, (QStringList{S("第4行: 病历号S1001已被其他病人使用,未导入"), S("第6行: 学号为空"),
                                        S("第7行: 出生日期无法识别: 明年")}));
    const db::Row s2001 = patient("S2001");
    // When a number is listed twice the later row wins, for the name as for the birth date.
    EXPECT_EQ(s2001.str(u"BRXM00"), S("周四改"));
    EXPECT_EQ(s2001.str(u"BRCSRQ"), S("20050308"));
    EXPECT_EQ(s2001.integer(u"FBBH00"), 5);
    EXPECT_EQ(s2001.str(u"YBLB00"), S("G"));
    EXPECT_EQ(s2001.integer(u"CZY000"), 7);
    // No date is passed to ImportPersons, so this value rests on the clock of the test environment
    // standing at that day.
    EXPECT_EQ(s2001.str(u"CZRQ00"), S("20261214"));
    EXPECT_EQ(patient("S1001").str(u"BRXM00"), S("赵一"));
    EXPECT_EQ(patient("S1001").integer(u"FBBH00"), 1) << "a self-pay patient is never overwritten";
    EXPECT_EQ(patient("S1002").str(u"BRCSRQ"), S("200410"));
    EXPECT_EQ(patient("S2004").str(u"BRXM00"), S("王'七"));
    // Refused rows must not leave a save open behind them.
    EXPECT_FALSE(db().inSave());
}

TEST_F(PersonImportTest, GraduatesTakeTheNPrefix)
{
    const PersonImportResult r =
        ImportPersons(db(), students({{S("冯八"), S("男"), S("2001"), S("2000-01-01")}}), PersonKind::Graduate, cls, 7);
    EXPECT_EQ(r.inserted, 1);
    EXPECT_EQ(patient("N2001").str(u"BRXM00"), S("冯八"));
    // An undergraduate with the number 2001 would be S2001. The prefix keeps the two apart, so a
    // graduate may not create or touch that record.
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_BRXXB0 WHERE BRBLH0 = 'S2001'")).toInt(), 0);
}

TEST_F(PersonImportTest, AMissingColumnWritesNothing)
{
    // The person's row is filled, but the header lacks two columns. The check has to come before
    // the first write, so the count stays at the three seeded patients.
    sheet::XlsSheet s{S("学生信息"), {{S("XM"), S("XH")}, {S("周四"), S("2001")}}};
    EXPECT_EQ(MissingPersonColumns(s), (QStringList{S("XBMC"), S("CSNY")}));
    EXPECT_THROW(ImportPersons(db(), s, PersonKind::Undergraduate, cls, 7), std::runtime_error);
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_BRXXB0")).toInt(), 3);
}

TEST_F(PersonImportTest, ThePatientListAndTheFeeClassChange)
{
    PatientListFilter f;
    // The start lies after the end here. The range must still cover 1 December, the date of S1001
    // and S1002.
    f.from = QDate(2026, 12, 14);
    f.to = QDate(2026, 11, 1);
    const auto records = [&](const PatientListFilter& lf) {
        QStringList out;
        for (const db::Row& r : ListImportedPatients(db(), lf, cls))
            out << r.str(u"BRBLH0");
        return out;
    };
    EXPECT_EQ(records(f), (QStringList{S("S1001"), S("S1002")})) << "the dates in either order; no date: not listed";
    f.fee = PatientListFilter::Fee::Import;
    EXPECT_EQ(records(f), (QStringList{S("S1002")}));
    // X9 is a self-pay patient too, but the date range still applies and that record has no date.
    f.fee = PatientListFilter::Fee::SelfPay;
    EXPECT_EQ(records(f), (QStringList{S("S1001")}));
    f.fee = PatientListFilter::Fee::All;
    f.byDate = false;
    f.recordTo = S("X9");
    EXPECT_EQ(records(f), (QStringList{S("X9")})) << "only the end given: that one record";
    // With both ends given the filter is a range in text order: S1002 and X9 lie within it, S1001
    // comes before it.
    f.recordFrom = S("S1002");
    EXPECT_EQ(records(f), (QStringList{S("S1002"), S("X9")}));
    // The first record is S1002, and the list brings the names of its fee class and insurance
    // class along with the patient's own columns.
    const db::ResultSet listed = ListImportedPatients(db(), f, cls);
    EXPECT_EQ(listed.first().str(u"FBMC00"), S("公费学生"));
    EXPECT_EQ(listed.first().str(u"YBMC00"), S("学生公费"));

    // Takes BRID00 values, not record numbers, and returns how many patients were changed. True
    // moves them to the import class with insurance class G; false puts them back to self-pay, fee
    // class 1 with insurance class 0.
    EXPECT_EQ(ChangeFeeClass(db(), {9001, 9003}, true, cls, 7), 2);
    EXPECT_EQ(patient("S1001").integer(u"FBBH00"), 5);
    EXPECT_EQ(patient("X9").str(u"YBLB00"), S("G"));
    EXPECT_EQ(ChangeFeeClass(db(), {9001}, false, cls, 7), 1);
    EXPECT_EQ(patient("S1001").integer(u"FBBH00"), 1);
    EXPECT_EQ(patient("S1001").str(u"YBLB00"), S("0"));
}

} // namespace
} // namespace his::registration
