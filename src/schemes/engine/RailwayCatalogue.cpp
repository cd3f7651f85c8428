/*
 * Exchanges catalogue data with the railway centre through the bridge in two directions. A
 * download asks for one kind, reads its rows through a layout chosen by that kind and swaps them
 * for the stored ones in a single save. An upload collects the mappings still pending, records the
 * new ones, sends them all and then writes the centre's approvals and rejections onto the recorded
 * rows. Treatment items and drugs share the same tables and are kept apart by the SFYP00 flag, so
 * the deletes and updates here carry it. The bridge has to be connected before either direction is
 * run.
 */
#include "RailwayCatalogue.h"

#include "RailwayVisit.h"
#include "interfaces/engine/RailwayBridge.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"

#include <QDateTime>
#include <QSet>
#include <cmath>

namespace his::schemes {

namespace {

// A price as the centre sent it: blank or bad text is 0.
double catalogueNumber(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

// The reading of a download's rows, its code and name fields and the further columns stored
// from them as they came (catalogue column, then field).
struct DownloadLayout {
    // The bridge function the rows are read with after the request has been answered.
    int reading;
    const char* code;
    const char* name;
    std::vector<std::pair<const char*, const char*>> columns;
};

// The layouts are static, so the reference handed out stays valid for the whole run.
const DownloadLayout& layoutOf(RailwayCatalogueKind kind)
{
    static const DownloadLayout items{interfaces::RailFnCatalogueItems, "item_code", "item_name",
                                      {{"PYSM00", "code_py"}, {"WBSM00", "code_wb"}}};
    static const DownloadLayout drugs{interfaces::RailFnCatalogueDrugs,
                                      "medi_code",
                                      "medi_name",
                                      {{"SCCJ00", "factory"},
                                       {"YPGG00", "standard"},
                                       {"YPJX00", "model_name"},
                                       {"YPYBLB", "staple_flag"},
                                       {"PYSM00", "code_py"},
                                       {"WBSM00", "code_wb"}}};
    return kind == RailwayCatalogueKind::Drugs ? drugs : items;
}

} // namespace

// The same value is written by the download, filtered on by the pending query and matched by the
// verdict updates, so changing it here would cut stored rows off from all three.
QString railwayCatalogueFlag(RailwayCatalogueKind kind) { return kind == RailwayCatalogueKind::Drugs ? S("Y") : S("N"); }

RailwayPendingMappings railwayPendingMappings(RailwayCatalogueKind kind, const QString& today)
{
    // A mapping leaves this set once a match row of its item and flag has an effect date up to
    // today. A match row with a null date does not satisfy the comparison, so a mapping sent but
    // not approved stays pending. The statement using this text must name the view "a". The dates
    // compare as "YYYYMMDD" text, which sorts in date order.
    return {S("a.YBZXLB = '3' AND a.FBBH00 = 3 AND a.YBXMBH IS NOT NULL AND a.SFYP00 = :kind "
              "AND NOT EXISTS (SELECT 1 FROM BM_PPXX00_GTYB b WHERE b.hosp_sfxmid = a.SFXMID AND b.SFYP00 = a.SFYP00 "
              "AND b.effect_date <= :today)"),
            {{S("kind"), railwayCatalogueFlag(kind)}, {S("today"), today}}};
}

QStringList railwayUploadRow(const QString& hospitalNo, const db::Row& m, const QDate& today, const session::Operator& op)
{
    // The values are positional, so the blank ones hold their columns' places and must stay. The
    // start date is the day after the upload: a row sent on the 31st starts on the 1st of the next
    // month.
    return {hospitalNo,
            m.str(u"PPLX00").trimmed(),
            m.str(u"XMBH00").trimmed(),
            m.str(u"XMMC00").trimmed(),
            m.str(u"JX0000").trimmed(),
            QString(),
            m.str(u"YBXMBH").trimmed(),
            m.str(u"YBXMMC").trimmed(),
            m.str(u"YBJX00").trimmed(),
            today.addDays(1).toString(S("yyyy-MM-dd")),
            S("2099-12-31"),
            op.badgeNo,
            op.name,
            QString(),
            QString()};
}

// The connection and the Ask are held by reference and must outlive this object; the operator is
// kept as its own copy.
RailwayCatalogue::RailwayCatalogue(db::Connection& db, Ask& ask, session::Operator op)
    : m_db(db), m_ask(ask), m_op(std::move(op))
{
}

// Neither download() nor upload() calls this, so the caller connects first.
bool RailwayCatalogue::connect() { return ConnectRailwayBridge(m_ask); }

bool RailwayCatalogue::download(RailwayCatalogueKind kind)
{
    const QString value = kind == RailwayCatalogueKind::Drugs ? S("1") : S("0");
    QStringList values;
    // The function table decides how many parameters the request has, and each gets the same kind
    // value: with two parameters a drug request sends "1", "1".
    for (int i = 0; i < int(interfaces::LoadHgInterfaceParamNames(interfaces::RailFnCatalogueRequest).params.size()); ++i)
        values << value;
    const interfaces::RailwayCall call = interfaces::CallHgInterface(m_ask, interfaces::RailFnCatalogueRequest, values);
    if (!call.ran || !interfaces::railwayAnswered(call.result))
        return false;
    const DownloadLayout& layout = layoutOf(kind);
    // The request only starts the download; its rows come from this second call. A failure in
    // either returns before the delete, leaving the stored catalogue as it was.
    const interfaces::RailwayReply reply = interfaces::FetchHgInterfaceResults(m_ask, layout.reading);
    if (!interfaces::railwayAnswered(reply.result))
        return false;

    // A row without code or name is skipped, a code sent twice is kept once.
    QSet<QString> codes;
    // These point into reply.rows, so the reply must stay alive and unchanged until the inserts
    // are done.
    std::vector<const interfaces::BridgeRow*> kept;
    for (const interfaces::BridgeRow& r : reply.rows) {
        const QString code = interfaces::bridgeFieldValue(r, QString::fromLatin1(layout.code)).trimmed();
        const QString name = interfaces::bridgeFieldValue(r, QString::fromLatin1(layout.name)).trimmed();
        // Codes are compared after trimming, so "A1" and "A1 " are one code and the first row sent
        // wins.
        if (code.isEmpty() || name.isEmpty() || codes.contains(code))
            continue;
        codes.insert(code);
        kept.push_back(&r);
    }
    // Without this stop the delete below would run with nothing to put in its place.
    if (kept.empty()) {
        m_ask.tell(S("提示"), S("广铁医保中心没有返回可用的目录数据,原目录未改变!"));
        return false;
    }

    QString columns = S("GXXLH0, SFYP00, XMBH00, XMMC00, XMDJ00, XMDW00, YPDL00, YPDLMC");
    // XMDW00 gets a literal empty string, so eight columns need only seven parameters. The
    // layout's columns are then added to both texts in step: two more make 9 parameters for items,
    // six more make 13 for drugs.
    QString binds = S(":GXXLH0, :SFYP00, :XMBH00, :XMMC00, :XMDJ00, '', :YPDL00, :YPDLMC");
    for (const auto& [column, field] : layout.columns) {
        columns += S(", ") + QString::fromLatin1(column);
        binds += S(", :") + QString::fromLatin1(column);
    }
    const QString insert = S("INSERT INTO BM_YBSFXM_GTYB (") + columns + S(") VALUES (") + binds + u')';
    const bool drugs = kind == RailwayCatalogueKind::Drugs;
    db::SaveScope save(m_db);
    // The delete shares the save with the inserts, so a failing insert does not leave the
    // catalogue half replaced. Rows of the other kind are not touched.
    save.exec(S("DELETE FROM BM_YBSFXM_GTYB WHERE SFYP00 = :kind"), {{S("kind"), railwayCatalogueFlag(kind)}});
    for (const interfaces::BridgeRow* r : kept) {
        const auto field = [&](const char* name) { return interfaces::bridgeFieldValue(*r, QString::fromLatin1(name)); };
        // Each parameter must match a name in the insert text above. The code is stored trimmed,
        // as it was compared; the name keeps its spaces. Treatment items carry no drug class, so
        // they get a fixed "0" and label.
        db::Params p{{S("GXXLH0"), m_db.nextValue(S("SQ_BM_YBSFXM_GTYB_GXXLH0"))},
                     {S("SFYP00"), railwayCatalogueFlag(kind)},
                     {S("XMBH00"), field(layout.code).trimmed()},
                     {S("XMMC00"), field(layout.name)},
                     {S("XMDJ00"), catalogueNumber(field("price"))},
                     {S("YPDL00"), drugs ? field("medi_item_type") : S("0")},
                     {S("YPDLMC"), drugs ? field("medi_item_name") : S("诊疗项目")}};
        for (const auto& [column, name] : layout.columns)
            p.push_back({QString::fromLatin1(column), field(name)});
        save.exec(insert, p);
    }
    save.commit();
    return true;
}

RailwayCatalogue::Upload RailwayCatalogue::upload(RailwayCatalogueKind kind)
{
    // The day comes from the database server, so the workstation's clock has no say in what is
    // pending.
    const QDate today = m_db.serverNow().date();
    const RailwayPendingMappings pending = railwayPendingMappings(kind, today.toString(S("yyyyMMdd")));
    const db::ResultSet mappings = m_db.query(
        S("SELECT DISTINCT a.SFXMID, a.SFYP00, a.PPLX00, a.XMBH00, a.XMMC00, a.JX0000, a.XMJE00, a.YBXMBH, a.YBXMMC, a.YBJX00 "
          "FROM VW_BM_YBSFDY_GTYB a WHERE ") + pending.where + S(" ORDER BY a.SFXMID"),
        pending.params);
    // Leaves before anything is recorded or sent.
    if (mappings.empty())
        return Upload::NothingPending;
    const QString hospitalNo = interfaces::railwaySettings().hospitalNo;
    std::vector<QStringList> rows;
    for (const db::Row& m : mappings)
        rows.push_back(railwayUploadRow(hospitalNo, m, today, m_op));

    // Only a mapping without any match row gets one: one sent before and still unapproved is sent
    // again but recorded once.
    {
        // A copy, because the two operator parameters belong to the insert alone.
        db::Params p = pending.params;
        p.push_back({S("staff"), m_op.badgeNo});
        p.push_back({S("man"), m_op.name});
        db::SaveScope save(m_db);
        // The match rows are committed before the centre is called, since the verdicts are stored
        // by updating them. The insert sets no effect date, so after a stopped upload the mappings
        // are still picked up next time.
        save.exec(S("INSERT INTO BM_PPXX00_GTYB (SFYP00, hosp_sfxmid, match_type, hosp_code, hosp_name, hosp_model, price, "
                    "item_code, item_name, model_name, edit_staff, edit_man) "
                    "SELECT DISTINCT a.SFYP00, a.SFXMID, a.PPLX00, a.XMBH00, a.XMMC00, a.JX0000, a.XMJE00, a.YBXMBH, a.YBXMMC, "
                    "a.YBJX00, :staff, :man FROM VW_BM_YBSFDY_GTYB a WHERE ") +
                      pending.where +
                      S(" AND NOT EXISTS (SELECT 1 FROM BM_PPXX00_GTYB c WHERE c.hosp_sfxmid = a.SFXMID AND c.SFYP00 = a.SFYP00)"),
                  p);
        save.commit();
    }
    const interfaces::RailwayCall call = interfaces::CallHgInterface(m_ask, interfaces::RailFnCatalogueUpload, {}, rows);
    // This compares text, not numbers: "-1" and an empty answer sort before "0" and stop the
    // upload, while "0" itself goes on.
    if (!call.ran || call.result.trimmed() < QLatin1String("0"))
        return Upload::Stopped;
    storeVerdicts(kind);
    return Upload::Sent;
}

void RailwayCatalogue::storeVerdicts(RailwayCatalogueKind kind)
{
    // An approval takes effect on the day it is read here, and that date ends the mapping's
    // pending state.
    const QString today = m_db.serverNow().date().toString(S("yyyyMMdd"));
    const bool drugs = kind == RailwayCatalogueKind::Drugs;
    // Treatment uploads read the rejections first, drug uploads the approvals.
    const int passes[2] = {drugs ? interfaces::RailFnCatalogueApproved : interfaces::RailFnCatalogueRejected,
                           drugs ? interfaces::RailFnCatalogueRejected : interfaces::RailFnCatalogueApproved};
    db::SaveScope save(m_db);
    for (const int pass : passes) {
        const interfaces::RailwayReply reply = interfaces::FetchHgInterfaceResults(m_ask, pass);
        // Again a text comparison: "1" is read on, while "0", "-1" or an empty answer skips this
        // pass and leaves the other one to run.
        if (!(reply.result.trimmed() > QLatin1String("0")))
            continue;
        for (const interfaces::BridgeRow& r : reply.rows) {
            const auto field = [&](const char* name) {
                return interfaces::bridgeFieldValue(r, QString::fromLatin1(name)).trimmed();
            };
            const QString hospCode = field("hosp_code"), matchType = field("match_type");
            // The flag follows the row's own match type, not the kind uploaded: type "0" updates
            // only the "N" row of a hospital code, so a drug with the same code keeps its verdict.
            const QString flag = matchType == u"0" ? S("N") : S("Y");
            if (hospCode.isEmpty() || matchType.isEmpty())
                continue;
            if (pass == interfaces::RailFnCatalogueApproved) {
                // An approval without the centre's serial number is passed over, so its mapping
                // stays pending.
                if (field("serial_match").isEmpty())
                    continue;
                save.exec(S("UPDATE BM_PPXX00_GTYB SET effect_date = :effect_date, serial_match = :serial_match "
                            "WHERE hosp_code = :hosp_code AND SFYP00 = :SFYP00"),
                          {{S("effect_date"), today},
                           {S("serial_match"), field("serial_match")},
                           {S("hosp_code"), hospCode},
                           {S("SFYP00"), flag}});
            } else {
                // The update below also matches on the centre's code, so a drug rejection that
                // names none is left out.
                if (drugs && field("item_code").isEmpty())
                    continue;
                // The fetched code is already trimmed, hence the TRIM on the stored one. The
                // reason is read without the trimming helper and stored as it came.
                save.exec(S("UPDATE BM_PPXX00_GTYB SET reason = :reason "
                            "WHERE hosp_code = :hosp_code AND TRIM(item_code) = :item_code AND SFYP00 = :SFYP00"),
                          {{S("reason"), interfaces::bridgeFieldValue(r, S("reason"))},
                           {S("hosp_code"), hospCode},
                           {S("item_code"), field("item_code")},
                           {S("SFYP00"), flag}});
            }
        }
    }
    // Both passes are committed together, after the last row.
    save.commit();
}

} // namespace his::schemes
