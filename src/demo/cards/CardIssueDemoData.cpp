/*
 * Fills the tables behind card issue with fixed rows over one connection: a card kind, a hospital,
 * twenty blank cards, an address tree, work states and general dictionary entries. Most of the
 * rows sit in local arrays, and a loop binds each element into one INSERT. Nothing checks for
 * existing rows, so a second run would insert everything again.
 */
#include "CardIssueDemoData.h"

#include "platform/db/Connection.h"
#include "platform/core/Text.h"

namespace his::cards {

namespace {
} // namespace

void seedCardIssueDemoData(db::Connection& c)
{
    c.exec(S("INSERT INTO IC_KLDM00 (KLDH00, KLWBMC, KLLB00, SYBZ00) VALUES ('JMCK', '加密磁卡', '0', '0')"));
    c.exec(S("INSERT INTO IC_YYID00 (YYID00, YYMC00, BZ0000) VALUES ('100002', '岚舟市第二人民医院', '0')"));
    // Blank visit cards of the stock: magnetic cards 66919001 to 66919020.
    for (int n = 1; n <= 20; ++n) {
        // Padding to two digits keeps the numbers eight characters long: n = 7 gives 66919007 and
        // n = 20 gives 66919020.
        const QString card = S("669190") + QString::number(n).rightJustified(2, u'0');
        // The one bound :kh fills all three number columns. BRID00 is left out, since a blank card
        // belongs to nobody.
        c.exec(S("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, KMH000, KLDH00, ZT0000, ICKLB0, ICKJE0) "
                 "VALUES (:kh, :kh, :kh, 'CK', '0', '0', 0)"),
               {{S("kh"), card}});
    }
    // The address dictionary: province, two cities, towns and villages; the first of each is the default.
    struct Place {
        int id;
        const char* name;
        const char* py;
        int level;
        // The id of the place one level up, 0 for the province.
        int parent;
        // "1" marks the default among places with the same parent: 青屿市 under 芸台省, 西岭镇 under 岚舟市,
        // 荷塘居委会 under 东湖镇.
        const char* isDefault;
    };
    // Parents stand before their children, so FJDID0 refers to a row already inserted.
    const Place places[] = {{9001, "芸台省", "YTS", 1, 0, "0"},      {9011, "岚舟市", "LZS", 2, 9001, "0"},
                            {9012, "青屿市", "QYS", 2, 9001, "1"},   {9021, "东湖镇", "DHZ", 3, 9011, "0"},
                            {9022, "西岭镇", "XLZ", 3, 9011, "1"},   {9031, "桂花村", "GHC", 4, 9021, "0"},
                            {9032, "荷塘居委会", "HTJWH", 4, 9021, "1"}};
    for (const Place& p : places)
        c.exec(S("INSERT INTO BM_BRXXZD (XXZDID, MC0000, PY0000, WB0000, SFYX00, ZDLB00, FJDID0, SFMRZ0) "
                 "VALUES (:id, :mc, :py, :py, 'Y', :lb, :fj, :mr)"),
               {{S("id"), p.id}, {S("mc"), S(p.name)}, {S("py"), S(p.py)}, {S("lb"), QString::number(p.level)},
                {S("fj"), p.parent}, {S("mr"), S(p.isDefault)}});
    const std::pair<int, const char*> states[] = {{1, "在职"}, {2, "退休"}, {3, "离休"}};
    for (const auto& [id, name] : states)
        c.exec(S("INSERT INTO BM_BRZTB0 (ZTBH00, ZTMC00) VALUES (:id, :mc)"), {{S("id"), id}, {S("mc"), S(name)}});
    struct Entry {
        qint64 id;
        // Names the dictionary a row belongs to; codes restart at 1 in each, so a code means
        // nothing without it.
        const char* dictionary;
        const char* code;
        const char* name;
        const char* py;
    };
    const Entry entries[] = {{880001, "地域范围", "1", "本市", "BS"},           {880002, "地域范围", "2", "外市", "WS"},
                             {880003, "地域范围", "3", "外省", "WS"},           {880011, "病人其他属性", "1", "普通", "PT"},
                             {880012, "病人其他属性", "2", "军人", "JR"},       {880021, "病人职业信息维护", "1", "工人", "GR"},
                             {880022, "病人职业信息维护", "2", "干部", "GB"},   {880023, "病人职业信息维护", "3", "学生", "XS"},
                             {880031, "预交金转账单位维护", "1", "华南电力公司", "HNDLGS"}};
    // :bh goes into both BH0000 and XSXH00, and :py into both PYSM00 and WBSM00.
    for (const Entry& e : entries)
        c.exec(S("INSERT INTO BM_TYZD00 (NBBH00, BH0000, ZDMC00, MC0000, YXBZ00, PYSM00, WBSM00, XSXH00) "
                 "VALUES (:id, :bh, :zd, :mc, '1', :py, :py, :bh)"),
               {{S("id"), e.id}, {S("bh"), S(e.code)}, {S("zd"), S(e.dictionary)}, {S("mc"), S(e.name)}, {S("py"), S(e.py)}});
}

} // namespace his::cards
