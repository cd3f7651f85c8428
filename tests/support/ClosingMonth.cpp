/*
 * Lists the insured settlements of InsuredMonth::standard() as plain rows and writes that same set
 * to the database with the insurance classes dictionary. Both methods read the one set, so listed
 * and stored amounts stay in step.
 */
#include "ClosingMonth.h"

#include "InsuredMonth.h"
#include "platform/core/Text.h"

#include <QByteArray>
#include <deque>

namespace his::test {

std::vector<ClosingMonth::Insured> ClosingMonth::insured()
{
    // The texts live as long as the program: Insured holds them as C strings.
    static const std::vector<Insured> all = [] {
        static std::deque<QByteArray> texts;
        const auto text = [](const QString& t) { return texts.emplace_back(t.toUtf8()).constData(); };
        std::vector<Insured> out;
        for (const InsuredMonth::Settlement& s : InsuredMonth::standard().settlements) {
            if (s.insuranceRegistration() == u"0")
                continue;
            const auto part = [&](size_t i) { return text(Money::fromFen(s.parts[i]).toString()); };
            // The fund texts come from parts 1, 2, 3, 4 and 6, and part 0 goes last as the own
            // payment; part 5 is not carried.
            out.push_back({s.number, s.date, s.time, s.accountClass, text(InsuredMonth::typeName(s.type)), part(1), part(2), part(3),
                           part(4), part(6), part(0)});
        }
        return out;
    }();
    return all;
}

void ClosingMonth::add(db::Connection& c)
{
    InsuredMonth::standard().addSettlements(c);
    db::SaveScope save(c);
    int order = 0;
    // Braced lists evaluate left to right, so id reads order before xh raises it: 990/0, 991/1,
    // 992/2.
    for (const char* name : {"全部", "职工医保", "居民医保"})
        c.exec(S("INSERT INTO BM_TYZD00 (NBBH00, ZDMC00, MC0000, YXBZ00, XSXH00) VALUES (:id, '医保分类', :mc, '1', :xh)"),
               {{S("id"), 990 + order}, {S("mc"), S(name)}, {S("xh"), order++}});
    save.commit();
}

} // namespace his::test
