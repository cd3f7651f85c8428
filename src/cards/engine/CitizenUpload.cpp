/*
 * Finds citizen cards by upload state and resubmits chosen ones through SubmitCitizenInfo, one
 * call per card.
 */
#include "CitizenUpload.h"

#include "interfaces/engine/CitizenCards.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"

namespace his::cards {

db::ResultSet SearchCitizenCards(db::Connection& db, const QString& state, const CitizenUploadFilter& filter)
{
    QString sql = S(" select  *  from  VW_IC_SMBTDJ A where 1=1  and SCBZ00 = :lvSCBZ00 ");
    db::Params p{{S("lvSCBZ00"), state}};
    // A blank filter adds no condition. The others are bound as parameters, with % appended for a
    // prefix match, so record number "123" also finds "1234".
    const auto add = [&](const QString& value, const char* condition, const char* name, bool prefix) {
        const QString v = value.trimmed();
        if (v.isEmpty())
            return;
        sql += S(condition);
        p.push_back({S(name), prefix ? v + u'%' : v});
    };
    add(filter.name, "  and  BRXM00 = :lvBRXM00", "lvBRXM00", false);
    add(filter.sex, "  and  BRXB00 = :lvBRXB00", "lvBRXB00", false);
    add(filter.recordNo, "  and  BRBLH0 like :lvBRBLH0", "lvBRBLH0", true);
    add(filter.certNo, "  and  BRZJBH like :lvBRZJBH", "lvBRZJBH", true);
    add(filter.cardNo, "  and  ICKH00 = :lvICKH00", "lvICKH00", false);
    add(filter.faceNo, "  and  KMH000 = :lvKMH000", "lvKMH000", false);
    return db.query(sql + S(" order by ICKH00"), p);
}

int SendCitizenCards(Ask& ask, db::Connection& db, const QStringList& cards, int mode)
{
    int sent = 0;
    for (const QString& card : cards) {
        // Stopping here makes the count double as an index: a result of 2 for five cards means
        // cards[2] was refused and the two after it were not tried.
        if (!interfaces::SubmitCitizenInfo(ask, db, card, mode))
            break;
        ++sent;
    }
    return sent;
}

} // namespace his::cards
