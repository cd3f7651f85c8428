#include "RegionalCardDemoData.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"

namespace his::cards {

void seedRegionalCardDemoData(db::Connection& c)
{
    // Nation codes of the identity card (an unknown code reads as 汉族).
    const std::pair<const char*, const char*> nations[] = {{"01", "汉族"}, {"02", "蒙古族"}, {"03", "回族"}, {"04", "藏族"},
                                                           {"05", "维吾尔族"}, {"06", "苗族"}, {"08", "壮族"}, {"11", "满族"}};
    for (const auto& [code, name] : nations) {
        c.exec(S("UPDATE XT_MZ0000 SET DM0000 = :dm WHERE MC0000 = :mc AND DM0000 IS NULL"), {{S("dm"), S(code)}, {S("mc"), S(name)}});
        c.exec(S("INSERT INTO XT_MZ0000 (MC0000, DM0000) SELECT :mc, :dm WHERE NOT EXISTS (SELECT 1 FROM XT_MZ0000 WHERE MC0000 = :mc)"),
               {{S("dm"), S(code)}, {S("mc"), S(name)}});
    }
    // The address picker's dictionary (家庭地址, Space).
    const std::tuple<const char*, const char*, const char*, const char*> addresses[] = {
        {"001", "DDJ", "AAW", "芸台省岚舟市东大街1号"}, {"002", "XHL", "IXK", "芸台省岚舟市西湖路8号"}, {"003", "QYS", "GMM", "芸台省青屿市港湾路3号"}};
    for (const auto& [code, py, wb, name] : addresses)
        c.exec(S("INSERT INTO BM_XS0000 (BH0000, PYSM00, WBSM00, MC0000, BZ0000) VALUES (:bh, :py, :wb, :mc, NULL)"),
               {{S("bh"), S(code)}, {S("py"), S(py)}, {S("wb"), S(wb)}, {S("mc"), S(name)}});
    for (const char* region : {"本市", "外地"})
        c.exec(S("INSERT INTO XT_SF0000 (MC0000) VALUES (:mc)"), {{S("mc"), S(region)}});
    // The city health card's kind, an insurance kind the readers are asked for at its issue.
    c.exec(S("INSERT INTO IC_KLDM00 (KLDH00, KLWBMC, KLLB00, SYBZ00) VALUES ('YB-XMJK', :name, '1', '4')"), {{S("name"), S("居民健康卡")}});
    // The card fee's item; the regional desk's blank cards 66929001 to 66929010 carry a 5.00 fee.
    c.exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00, MZFPID, PYSM00, WBSM00, DW0000, BH0000, FYID00, JSXM00, FLAG00) "
             "VALUES (990201, '诊疗卡费', 5, 6, 'ZLKF', 'YUHX', '张', '069201', '0', '0', '0')"));
    c.exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, BZ0000) SELECT 'IC_SFDM', '990201', :note "
             "WHERE NOT EXISTS (SELECT 1 FROM XT_XTCS00 WHERE NAME00 = 'IC_SFDM')"),
           {{S("note"), S("就诊卡费的收费项目")}});
    for (int n = 1; n <= 10; ++n) {
        const QString card = S("669290") + QString::number(n).rightJustified(2, u'0');
        c.exec(S("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, KMH000, KLDH00, ZT0000, ICKLB0, ICKJE0, SFDM00) "
                 "VALUES (:kh, :kh, :kh, 'CK', '0', '0', 5, '990201')"),
               {{S("kh"), card}});
    }
}

} // namespace his::cards
