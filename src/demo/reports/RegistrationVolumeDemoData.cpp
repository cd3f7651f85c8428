/*
 * Fills the current month up to today with registrations, and a card journal with sales, a loss
 * and a return. The registrations come from two nested loops, over days and over visits of the
 * day, and remainders of a running mix number spread class, department, doctor and cancellation
 * without any randomness, so the same date gives the same rows. The card part uses a local helper
 * that writes one journal row per call under its own counter. Everything goes through one
 * db::SaveScope, committed at the end.
 */
#include "RegistrationVolumeDemoData.h"

#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <algorithm>

namespace his::reports {

void seedRegistrationVolumeDemoData(db::Connection& c)
{
    const QDate today = c.serverNow().date();
    db::SaveScope save(c);
    const QString branch = c.queryValue(S("SELECT MIN(YYID00) FROM XT_YYXX00")).toString();
    save.exec(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BH0000, FLAG00, YYID00, PYSM00) VALUES "
                "(8921, '挂号示例内科', '8921', '1', :h, 'GHSLNK'), (8922, '挂号示例外科', '8922', '1', :h, 'GHSLWK')"),
              {{S("h"), branch}});
    // Two classes the class report can caption (numbers up to 39).
    for (const auto& [no, name] : {std::pair{36, "示例普通号"}, std::pair{39, "示例专家号"}})
        if (c.queryValue(S("SELECT COUNT(*) FROM BM_GHLBB0 WHERE LBBH00 = :n"), {{S("n"), no}}).toInt() == 0)
            save.exec(S("INSERT INTO BM_GHLBB0 (LBBH00, LBMC00, SFYX00) VALUES (:n, :m, 'Y')"), {{S("n"), no}, {S("m"), S(name)}});
    qint64 id = 8920000;
    for (int day = 1; day <= today.day(); ++day) {
        const QString date = QDate(today.year(), today.month(), day).toString(S("yyyyMMdd"));
        // The loop below includes k == count, so a day gets count visits and one appointment. Day
        // 1 has count 4 and so five rows; the count stays between 3 and 6.
        const int count = 3 + day % 4;
        for (int k = 0; k <= count; ++k) {
            ++id;
            // This number only mixes the attributes and may repeat from one day to the next; id is
            // the key. Day 2 with k = 0 gives 10, and 10 % 7 is 3, so that visit is cancelled.
            const int i = day * 5 + k;
            // The last of the day is an appointment for it, and every seventh visit is cancelled at noon.
            const bool appointment = k == count, cancelled = !appointment && i % 7 == 3;
            // Class 39 costs 1500 fen and class 36 costs 500. SFCZ00 is "1" when i % 3 is 1, so it
            // occurs with class 36 alone.
            const int regClass = i % 3 == 0 ? 39 : 36;
            // THBZ00 is "0" for a cancelled registration and "1" for one that stands; date, time
            // and clerk of the cancellation stay null unless it is cancelled. The same id serves
            // as registration and patient number. For i = 10 and k = 0 the time is 08:10:00 and
            // the department 8922.
            save.exec(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHLB00, GHRQ00, GHSJ00, FBBH00, GHKS00, JZKS00, JZYSXM, GHYXM0, "
                        "SFCZ00, SFNLYD, GHJE00, THBZ00, THRQ00, THSJ00, THYXM0, SFYY00) VALUES (:id, :no, :id, :lb, :rq, :sj, 1, :ks, :ks, "
                        ":ys, :czy, :cz, '0', :je, :th, :thrq, :thsj, :thy, :yy)"),
                      {{S("id"), id}, {S("no"), S("S%1").arg(id)}, {S("lb"), regClass}, {S("rq"), date},
                       {S("sj"), S("%1:%2:00").arg(8 + k, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'))},
                       {S("ks"), i % 2 ? 8921 : 8922}, {S("ys"), i % 2 ? S("示例王医生") : S("示例李医生")},
                       {S("czy"), k % 2 ? S("示例挂号员乙") : S("示例挂号员甲")}, {S("cz"), i % 3 == 1 ? S("1") : S("0")},
                       {S("je"), Money::fromFen(regClass == 39 ? 1500 : 500)}, {S("th"), cancelled ? S("0") : S("1")},
                       {S("thrq"), cancelled ? db::Value(date) : db::Value()}, {S("thsj"), cancelled ? db::Value(S("12:00:00")) : db::Value()},
                       {S("thy"), cancelled ? db::Value(S("示例挂号员甲")) : db::Value()}, {S("yy"), appointment ? S("Y") : S("N")}});
        }
    }
    // Six cards sold over the first days, one lost and found again, one returned.
    const qint64 clerk = c.queryValue(S("SELECT MIN(YGBH00) FROM BM_YGBM00")).toInt();
    qint64 journal = 8920000;
    // The day is capped at today, so early in the month several operations share a date, and the
    // rising journal number still keeps their order. It captures by reference, which is how the
    // counter advances between calls.
    const auto operation = [&](const QString& card, const char* code, int fen, int day, const char* time) {
        const QString date = QDate(today.year(), today.month(), std::min(day, today.day())).toString(S("yyyyMMdd"));
        save.exec(S("INSERT INTO IC_YWLS00 (YWID00, ICKH00, YWCZ00, FSJE00, YGBH00, CZRQ00, CZSJ00) VALUES (:id, :kh, :cz, :je, :yg, :rq, :sj)"),
                  {{S("id"), ++journal}, {S("kh"), card}, {S("cz"), S(code)}, {S("je"), Money::fromFen(fen)}, {S("yg"), clerk},
                   {S("rq"), date}, {S("sj"), S(time)}});
    };
    // Cards SL8901 to SL8906 are sold for 1000 fen on days 1 to 6; the card row is written before
    // its first journal row.
    for (int n = 1; n <= 6; ++n) {
        const QString card = S("SL89%1").arg(n, 2, 10, QLatin1Char('0'));
        save.exec(S("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, KMH000, ZT0000) VALUES (:kh, :kh, :km, '1')"),
                  {{S("kh"), card}, {S("km"), S("M89%1").arg(n, 2, 10, QLatin1Char('0'))}});
        operation(card, "1", 1000, n, "09:10:00");
    }
    // Losing and finding a card moves no money, hence the zero amounts; both come after the sale
    // of SL8902 on day 2.
    operation(S("SL8902"), "3", 0, 4, "10:00:00");
    operation(S("SL8902"), "6", 0, 5, "10:00:00");
    // The negative amount gives back the 1000 fen of the sale on day 5, leaving 5000 fen over the
    // six cards.
    operation(S("SL8905"), "5", -1000, 6, "15:30:00");
    save.commit();
}

} // namespace his::reports
