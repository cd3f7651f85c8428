/*
 * Fills a database with one working demonstration hospital: master rows, departments, card kinds,
 * parameters, operators and system messages. seedDemoData writes them in one pass over the given
 * connection, and demoOperators is the list from which the employee, group and card rows are made.
 * The rows hang together by literal codes, above all the hospital id, departments 101 and 102,
 * groups 01 and 02 and the operator numbers, so a code changed in one statement has to be changed
 * in the others. The inserts are unconditional and use fixed numbers, so a second run on the same
 * database would insert the same rows again.
 */
#include "DemoData.h"

#include "session/LoginIni.h"
#include "shell/engine/Commands.h"
#include "session/PasswordForms.h"
#include "shell/engine/RequiredRows.h"
#include "shell/ui/VersionCheck.h"

namespace his::shell {

namespace {

// System messages for the tray pop-up (one already read by 张敏), an expired notice and another
// system's notice (a valid notice of this system would open the message window at every login),
// the polling switch, and the two public modules, one of them the production/query switch.
void seedDemoMessages(db::Connection& c)
{
    const QDate today = c.serverNow().date();
    // Negative offsets lie in the past: day(-3) is three days ago. The result is eight digits,
    // year first, so text order is also date order. Counting from the server's day keeps the
    // expired message expired whenever the data is seeded.
    const auto day = [&](int offset) { return today.addDays(offset).toString(QStringLiteral("yyyyMMdd")); };
    // departments is a comma-separated list of department numbers, or null for none; validDays
    // counts from today and may be negative.
    struct Message {
        int no;
        const char* system;
        const char* kind;
        const char* departments;
        int validDays;
        const char* title;
        const char* text;
    };
    const Message messages[] = {
        {9001, "8", "1", nullptr, 30, "住院系统升级通知", "本周六晚八点住院系统升级。"},
        {9002, "4", "0", "101", 10, "收费处消息", "新版发票已到，请到财务科领取。"},
        {9003, "4", "1", nullptr, -3, "已过期通知", "上月盘点已结束。"},
        {9004, "4", "0", "101,102", 20, "消息", "请各窗口核对备用金。"},
        {9005, "-1", "0", "101", 15, "已读消息", "医保目录已更新。"},
    };
    // Titles and texts are Chinese and go through fromUtf8; fromLatin1 would turn their UTF-8
    // bytes into separate characters, so it serves the plain codes alone. The rich text is the
    // title in bold, not the body. All messages are dated yesterday, so 9003, with its -3 days,
    // ran out before it was sent.
    for (const Message& m : messages)
        c.exec(QStringLiteral("INSERT INTO XT_XTTSXX (XH0000, XTDM00, TITLE0, XXNR00, XXNR01, FOOTER, CZYKS0, CZYGBH, CZRQ00, "
                              "YXQ000, XXXZ00, JSKSBH) VALUES (:xh, :xt, :title, :text, :rich, '信息科', 102, 1002, :rq, :yxq, :kind, :ks)"),
               {{QStringLiteral("xh"), m.no}, {QStringLiteral("xt"), QString::fromLatin1(m.system)},
                {QStringLiteral("title"), QString::fromUtf8(m.title)}, {QStringLiteral("text"), QString::fromUtf8(m.text)},
                {QStringLiteral("rich"), QStringLiteral("<b>") + QString::fromUtf8(m.title) + QStringLiteral("</b>")},
                {QStringLiteral("rq"), day(-1)}, {QStringLiteral("yxq"), day(m.validDays)},
                {QStringLiteral("kind"), QString::fromLatin1(m.kind)},
                {QStringLiteral("ks"), m.departments ? QString::fromLatin1(m.departments) : QString()}});
    // The receipt that makes message 9005 read for operator 1001. It repeats that message's
    // number, its system code -1 and its department 101, so these must change together with the
    // table above.
    c.exec(QStringLiteral("INSERT INTO XT_YHXXRZ (ID0000, XH0000, XTDM00, JSKSBH, JSYGBH, JSRQ00, JSSJ00) "
                          "VALUES (:id, 9005, '-1', '101', 1001, :rq, '08:00:00')"),
           {{QStringLiteral("id"), c.nextValue(QStringLiteral("SQ_XT_YHXXRZ_ID0000"))}, {QStringLiteral("rq"), day(-1)}});
    c.exec(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, BZ0000) VALUES ('HT_SFQYXTXXTSGN', 'Y', :note)"),
           {{QStringLiteral("note"), QStringLiteral("是否启用系统消息提示功能")}});
    // The interval is in milliseconds, so 60000 polls once a minute.
    c.exec(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, BZ0000) VALUES ('HT_XTXXTSSJJG', '60000', :note)"),
           {{QStringLiteral("note"), QStringLiteral("系统消息提示时间间隔(毫秒)")}});
    c.exec(QStringLiteral("INSERT INTO XT_XTMK00 (XTDM00, MKDM00, MKNBMC, MKWBMC) VALUES ('+', '+$1', 'PUBLIC_ZSKQH', :name)"),
           {{QStringLiteral("name"), QStringLiteral("正式库与查询库相互切换")}});
    c.exec(QStringLiteral("INSERT INTO XT_XTMK00 (XTDM00, MKDM00, MKNBMC, MKWBMC) VALUES ('+', '+$2', 'PUBLIC_TXL', :name)"),
           {{QStringLiteral("name"), QStringLiteral("院内通讯录")}});
}

} // namespace

// The numbers double as badges here, and department and group must be codes that seedDemoData also
// creates. The entries cover both password forms: 2001 is stored in the old form, the other two as
// a hash.
const std::vector<DemoOperator>& demoOperators()
{
    // Built once at the first call and kept until the program ends, so the returned reference and
    // the pointers in it stay valid for callers.
    static const std::vector<DemoOperator> ops{
        {1001, "1001", "张敏", "1234", false, 101, "01"},
        {1002, "1002", "李华", "abcd", false, 102, "02"},
        {2001, "2001", "王芳", "1111", true, 101, "01"},
    };
    return ops;
}

void seedDemoData(db::Connection& c)
{
    // The same id goes into the hospital row, the department rows, the card rows and the encoding
    // of the schema password, so it is taken from the one constant.
    const QString hospital = QString::fromLatin1(DemoHospitalId);
    c.exec(QStringLiteral("INSERT INTO XT_YYXX00 (YYID00, YYQC00, YYJC00, FLAG00) VALUES (:id, :full, :short, '1')"),
           {{QStringLiteral("id"), hospital}, {QStringLiteral("full"), QStringLiteral("岚舟市第一人民医院")},
            {QStringLiteral("short"), QStringLiteral("岚舟一院")}});
    // The version comes from the program's own constant, so the stored value follows the build;
    // the database version further down is treated the same way.
    c.exec(QStringLiteral("INSERT INTO XT_YYXT00 (XTDM00, XTMC00, DLFS00, MMXSF0, XTBB00) VALUES ('4', :name, '0', '0', :version)"),
           {{QStringLiteral("name"), QStringLiteral("门诊收费")}, {QStringLiteral("version"), QString::fromLatin1(ProgramVersion)}});
    // The embedded file asks for no password; the row is there because the login reads it.
    c.exec(QStringLiteral("INSERT INTO XT_DBMS00 (SJKYH0, SYZT00, SJKKL0, DBBB00) VALUES (:user, '1', :kl, :version)"),
           {{QStringLiteral("user"), session::gSchemaUserName.toUpper()},
            {QStringLiteral("kl"), session::EncodePassword(hospital, QStringLiteral("demo"))},
            {QStringLiteral("version"), QString::fromLatin1(RequiredDatabaseVersion)}});
    const std::pair<int, const char*> departments[] = {{101, "门诊收费处"}, {102, "门诊挂号室"}};
    for (const auto& [id, name] : departments)
        c.exec(QStringLiteral("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BH0000, FLAG00, YYID00) VALUES (:id, :name, :code, '1', :yyid)"),
               {{QStringLiteral("id"), id}, {QStringLiteral("name"), QString::fromUtf8(name)},
                {QStringLiteral("code"), QString::number(id)}, {QStringLiteral("yyid"), hospital}});
    // The card kind the readers of the default Login.INI read, and the hospital's own cards.
    c.exec(QStringLiteral("INSERT INTO IC_KLDM00 (KLDH00, KLWBMC, KLLB00, SYBZ00) VALUES ('SLE4442', :name, '0', '1')"),
           {{QStringLiteral("name"), QStringLiteral("院内IC卡")}});
    // The patients' visit cards are magnetic cards, whose numbers may also be typed (XT_SGLRKH).
    c.exec(QStringLiteral("INSERT INTO IC_KLDM00 (KLDH00, KLWBMC, KLLB00, SYBZ00) VALUES ('CK', :name, '0', '1')"),
           {{QStringLiteral("name"), QStringLiteral("就诊磁卡")}});
    c.exec(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, BZ0000) VALUES ('XT_SGLRKH', 'Y', :note)"),
           {{QStringLiteral("note"), QStringLiteral("是否允许手工录入卡号")}});
    c.exec(QStringLiteral("INSERT INTO IC_YYID00 (YYID00, YYMC00, BZ0000) VALUES (:id, :name, '0')"),
           {{QStringLiteral("id"), hospital}, {QStringLiteral("name"), QStringLiteral("岚舟市第一人民医院")}});
    seedRequiredDictionaries(c);
    seedCommandModules(c);
    seedRightsGroup(c, QStringLiteral("01"), {});
    seedRightsGroup(c, QStringLiteral("02"), {QStringLiteral("系统维护(&U)"), QStringLiteral("就诊卡(&K)"), QStringLiteral("挂号(&V)")});
    // Three rows per operator: the employee, the group membership and the employee card.
    for (const DemoOperator& op : demoOperators()) {
        const QString password = QString::fromUtf8(op.password);
        // One of the two password columns is filled and the other is bound as a null string, as
        // legacyForm decides. The hash takes the operator number as well as the password, so a
        // changed number needs a new hash, which this call gives.
        c.exec(QStringLiteral("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, CZBZ00, YHKL00, DLMM00, BMBH00) "
                              "VALUES (:no, :badge, :name, '1', :hash, :legacy, :dept)"),
               {{QStringLiteral("no"), op.number}, {QStringLiteral("badge"), QString::fromUtf8(op.badge)},
                {QStringLiteral("dept"), op.department},
                {QStringLiteral("name"), QString::fromUtf8(op.name)},
                {QStringLiteral("hash"), op.legacyForm ? QString() : session::HashPassword(op.number, password)},
                {QStringLiteral("legacy"), op.legacyForm ? session::LegacyEncodePassword(password) : QString()}});
        c.exec(QStringLiteral("INSERT INTO XT_YHZB00 (YGBH00, ZBDM00) VALUES (:no, :grp)"),
               {{QStringLiteral("no"), op.number}, {QStringLiteral("grp"), QString::fromLatin1(op.group)}});
        // Each demo operator has a valid employee card "YG" + badge (the demo card reader holds YG1001).
        c.exec(QStringLiteral("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, YGBH00, ZT0000, ICKLB0, ICKSX0) "
                              "VALUES (:card, :card, :no, '1', '0', :yyid)"),
               {{QStringLiteral("card"), QStringLiteral("YG") + QString::fromUtf8(op.badge)},
                {QStringLiteral("no"), op.number}, {QStringLiteral("yyid"), hospital}});
    }
    seedDemoMessages(c);
}

} // namespace his::shell
