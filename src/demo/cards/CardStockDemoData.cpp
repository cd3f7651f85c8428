/*
 * Adds a few fixed rows for card stock and registration: five blank cards, a void card, a
 * hospital, an insurance card kind and two sub-centres. The void card refers to patient 910002,
 * whom this function does not insert.
 */
#include "CardStockDemoData.h"

#include "platform/db/Connection.h"
#include "platform/core/Text.h"

namespace his::cards {

namespace {


} // namespace

void seedCardStockDemoData(db::Connection& c)
{
    // The serial is padded to five digits after the prefix, so the cards run from 9100001900001 to
    // 9100001900005.
    for (int n = 1; n <= 5; ++n)
        c.exec(S("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, KMH000, ZT0000, ICKLB0, KLDH00) VALUES (:card, :card, :card, '0', '0', 'CK')"),
               {{S("card"), S("91000019%1").arg(n, 5, 10, QLatin1Char('0'))}});
    // 黄丽 changed to a new card; the old one, with its 10.00 deposit, is void.
    c.exec(S("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, KMH000, BRID00, ZT0000, ICKLB0, KLDH00, ICKJE0) "
             "VALUES ('66910902', '66910902', '66910902', 910002, '3', '0', 'CK', 10)"));
    c.exec(S("INSERT INTO IC_YYID00 (YYID00, YYMC00, BZ0000) VALUES ('200002', :name, '1')"), {{S("name"), S("岚舟市中医院")}});
    c.exec(S("INSERT INTO IC_KLDM00 (KLDH00, KLWBMC, KLLB00, SYBZ00) VALUES ('YB-SBK', :name, '1', '3')"),
           {{S("name"), S("社保卡")}});
    const std::pair<const char*, const char*> areas[] = {{"440101", "越秀分中心"}, {"440106", "天河分中心"}};
    for (const auto& [code, name] : areas)
        c.exec(S("INSERT INTO BM_DQFZX0 (XZQH00, FZXMC0) VALUES (:code, :name)"), {{S("code"), S(code)}, {S("name"), S(name)}});
}

} // namespace his::cards
