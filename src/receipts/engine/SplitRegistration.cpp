/*
 * Registers the new invoices of a split by running a stored procedure once per invoice inside one
 * save scope, then reading back the serial stored under each returned id. The two public functions
 * supply a procedure name and a callback that sets their own inputs. The shared helper adds the
 * total and the position, checks the procedure's message and chooses between commit and rollback.
 */
#include "SplitRegistration.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"

#include <functional>

namespace his::receipts {

namespace {

// Calls the procedure once per new invoice inside one save; reads the serials back before the commit.
SplitRegistration registerSplitInvoices(db::Connection& db, const QString& procedure, int count,
                              const std::function<void(db::StoredProc&, int)>& setInputs)
{
    SplitRegistration out;
    db::SaveScope save(db);
    for (int i = 1; i <= count; ++i) {
        db::StoredProc sp(db, procedure);
        setInputs(sp, i);
        sp.set(S("ad_FPSL00"), count);
        sp.set(S("ad_FPZS00"), i);
        sp.execProc();
        // A non-blank AS_YHMSG0 is a refusal. If invoice 3 of 4 is refused, ids 1 and 2 are
        // dropped along with their rollback and invoice 4 is not attempted.
        if (!sp.str(S("AS_YHMSG0")).trimmed().isEmpty()) {
            out.message = sp.str(S("AS_YHMSG0")).trimmed();
            out.detail = sp.str(S("AS_SYSMSG"));
            out.ids.clear();
            save.rollback();
            return out;
        }
        out.ids.push_back(sp.integer(S("AD_NEWPJH")));
    }
    // One lookup per id, in id order, keeps serials[k] paired with ids[k]. It uses the same
    // connection, which sees the rows before they are committed.
    for (qint64 id : out.ids)
        out.serials.push_back(
            db.queryValue(S("SELECT PJXH00 FROM SF_PJSYQK WHERE PJH000 = :id"), {{S("id"), id}}).toString().trimmed());
    save.commit();
    return out;
}

} // namespace

SplitRegistration RegisterColumnSplit(db::Connection& db, const SplitRequest& r, const std::vector<SplitInvoiceInput>& invoices)
{
    return registerSplitInvoices(db, S("SP_SF_FPCF00_REG000"), int(invoices.size()), [&](db::StoredProc& sp, int i) {
        sp.set(S("AD_PJH000"), r.sourceInvoiceId);
        // "0" goes out just for the first invoice of a split that is not a reprint: three invoices
        // give 0, 1, 1, or 1, 1, 1 with flag "Y".
        sp.set(S("AD_CZBZ00"), i == 1 && r.reprintFlag != u"Y" ? S("0") : S("1"));
        sp.set(S("AS_SFBDFP"), r.reprintFlag == u"Y" ? S("Y") : S("N"));
        sp.set(S("AS_SFTJFP"), r.checkup ? S("Y") : S("N"));
        sp.set(S("AD_CZY000"), r.operatorId);
        sp.set(S("AS_CZYXM0"), r.operatorName);
        sp.set(S("AD_ZFBL00"), double(r.selfPayRatio) / 10000.0);
        const SplitInvoiceInput& in = invoices[size_t(i - 1)];
        // Parameter names are zero-padded, AD_XMJE01 to AD_XMJE20. Columns 1 to 18 come from array
        // slots 0 to 17, while 19 and 20 have no slot and get a default Money.
        for (int c = 1; c <= 20; ++c)
            sp.set(S("AD_XMJE") + QStringLiteral("%1").arg(c, 2, 10, QLatin1Char('0')), c <= 18 ? in.columns[size_t(c - 1)] : Money());
    });
}

SplitRegistration RegisterTemplateSplit(db::Connection& db, const SplitRequest& r, int count, bool even)
{
    return registerSplitInvoices(db, S("SP_SF_FPCF00_REG000_NEW"), count, [&](db::StoredProc& sp, int) {
        sp.set(S("AD_PJH000"), r.sourceInvoiceId);
        sp.set(S("as_SFBDFP"), r.reprintFlag);
        sp.set(S("ad_CZY000"), r.operatorId);
        sp.set(S("as_CZYXM0"), r.operatorName);
        sp.set(S("as_SFZC00"), even ? S("Y") : S("N"));
    });
}

} // namespace his::receipts
