/*
 * Prepares a railway patient's visit: it chooses the rules for the kind of visit, reads the person
 * from the card, lays out his fields and approved diseases, and looks up the diagnosis and doctor
 * to send. The rule from railwayKindRule steers QueryRailwayPerson, whose disease rows are the
 * sort that RailwayDiseasePicker shows and selects from. The bridge's function table is consulted
 * during the person query, so ConnectRailwayBridge loads it before logging in. Diagnosis and
 * doctor come from the hospital's own database, not from the centre.
 */
#include "RailwayVisit.h"

#include "platform/core/GbkCut.h"
#include "platform/db/Connection.h"
#include "session/RailwayInsurance.h"

namespace his::schemes {

using interfaces::BridgeField;
using interfaces::BridgeRow;

// The rule ties a kind to its medical type, the functions that ask for and read the person, and a
// question to confirm. The ordinary kind has an empty question. An unknown kind gives nothing, so
// callers must test the result.
std::optional<RailwayKindRule> railwayKindRule(const QString& kind)
{
    if (kind == RailwayOrdinary)
        return RailwayKindRule{kind, QStringLiteral("11"), interfaces::RailFnPerson, interfaces::RailFnPersonRead, {}};
    if (kind == RailwayChronic)
        return RailwayKindRule{kind, QStringLiteral("13"), interfaces::RailFnChronicPerson, interfaces::RailFnChronicRead,
                               QStringLiteral("该病人为广铁医保病人,确定要进行“门诊特殊病”费用登记？")};
    if (kind == RailwaySpecial)
        return RailwayKindRule{kind, QStringLiteral("16"), interfaces::RailFnSpecialPerson, interfaces::RailFnPersonRead,
                               QStringLiteral("该病人为广铁医保病人,确定要进行“特治特检”费用登记？")};
    return std::nullopt;
}

bool PrepareRailwayBridgeOnce(Ask& ask) { return interfaces::PrepareHgInterface(ask); }

bool ConnectRailwayBridge(Ask& ask)
{
    interfaces::LoadHgInterfaceFunctions();
    return interfaces::HgInterfaceLogin(ask);
}

std::optional<RailwayPerson> QueryRailwayPerson(Ask& ask, const RailwayKindRule& kind)
{
    const std::optional<QString> card = interfaces::ReadHgInterfaceCard();
    if (!card)
        return std::nullopt;
    QStringList values{*card, interfaces::railwaySettings().hospitalNo};
    const auto& fns = interfaces::hgInterfaceFunctions();
    // A function number outside the loaded table counts as having no parameters, and just the card
    // and the hospital number are sent.
    const int count = size_t(kind.personFn) < fns.size() ? fns[size_t(kind.personFn)].paramCount : 0;
    // Fills the remaining places with the medical type: a function with three parameters gets
    // card, hospital number and "13" for the chronic kind.
    while (values.size() < count)
        values << kind.medicalType;
    const interfaces::RailwayCall asked = interfaces::QueryHgInterface(ask, kind.personFn, values);
    if (!interfaces::railwayAnswered(asked.result))
        return std::nullopt;
    // The answer to the query decides how its result is fetched: exactly "1" uses the kind's own
    // read function, another accepted answer the alternative one.
    const int readFn = asked.result == u"1" ? kind.readFn : interfaces::RailFnPersonReadOther;
    const interfaces::RailwayReply reply = interfaces::FetchHgInterfaceResults(ask, readFn);
    if (!interfaces::railwayAnswered(reply.result))
        return std::nullopt;
    RailwayPerson p;
    p.cardNo = *card;
    p.indiId = reply.field(QStringLiteral("indi_id"));
    p.lastBalance = reply.field(QStringLiteral("last_balance"));
    p.idCard = reply.field(QStringLiteral("idcard"));
    p.insrCode = reply.field(QStringLiteral("insr_code"));
    p.corpName = reply.field(QStringLiteral("corp_name"));
    if (!reply.rows.empty()) {
        // The last row supplies the fields and the first is kept beside it; with a single row both
        // are the same.
        p.fields = reply.rows.back();
        p.firstRow = reply.rows.front();
    }
    // A reply without indi_id is treated as no person found, even when other fields were filled.
    if (p.indiId.isEmpty())
        return std::nullopt;
    // Asked after the person is known, and for the chronic kind alone. An empty list does not fail
    // the query.
    if (kind.kind == RailwayChronic)
        p.diseases = interfaces::FetchHgInterfaceResults(ask, interfaces::RailFnDiseases).rows;
    return p;
}

const std::vector<RailwayPersonField>& railwayPersonFields()
{
    // Each entry holds the control, its label and the bridge field, the last being the name
    // railwayPersonText looks up. The list is built on the first call and shared afterwards.
    static const std::vector<RailwayPersonField> fields = {
        {"edtbrxm", "姓    名", "name"},           {"edtGMSFZH", "身份证号", "idcard"},
        {"edtXB", "性 别", "sex"},                  {"edtGZDW", "参保人单位", "corp_name"},
        {"edtZHYE", "个人帐户余额", "last_balance"}, {"edtYBKH", "医疗保险卡号", "insr_code"},
        {"edtGWYJB", "公务员级别", "official_name"}, {"edtTSZGRQ", "特殊照顾人群", "special_name"},
        {"edtRYLB", "人员类别", "pers_name"},        {"edtMZ", "民 族", "folk_name"},
        {"edtZW", "职务", "position_name"},          {"edtTSGZ", "特殊工种", "work_type"},
        {"edtYDAZCS", "异地安置城市", "city_name"},  {"edtTSBZ", "特殊病种", "disease"},
    };
    return fields;
}

QString railwayPersonText(const BridgeRow& row, const QString& field)
{
    const QString v = interfaces::bridgeFieldValue(row, field);
    if (field == u"sex")
        return v == u"0" ? QStringLiteral("女") : QStringLiteral("男");
    return v;
}

QString railwayDiseaseHeader()
{
    return QStringLiteral("|病种编码  |病种名称                      |申请类型  |申请日期  |有效期限    ");
}

QString railwayDiseaseLine(const BridgeRow& row)
{
    QString line;
    for (const BridgeField& f : row) {
        // The header has no column for this field, so showing it would shift the ones after it.
        // The rest appear in the order of the row, which has to match railwayDiseaseHeader.
        if (f.name.compare(QLatin1String("serial_apply"), Qt::CaseInsensitive) == 0)
            continue;
        const int bytes = f.name.compare(QLatin1String("disease"), Qt::CaseInsensitive) == 0 ? 30 : 10;
        // Widths are counted in GBK bytes, where a Chinese character takes two. The ten blanks are
        // added before the cut, so "I10" becomes 13 characters and is cut to "I10" and seven
        // blanks.
        line += QLatin1Char('|') + text::leftGbkBytes(f.value.trimmed() + QString(10, QLatin1Char(' ')), bytes);
    }
    return line;
}

QStringList RailwayDiseasePicker::lines() const
{
    QStringList out{railwayDiseaseHeader()};
    for (const BridgeRow& row : m_diseases)
        out << railwayDiseaseLine(row);
    return out;
}

bool RailwayDiseasePicker::select(const std::vector<int>& ticked, Ask& ask)
{
    if (ticked.size() >= 2) {
        ask.tell(QString(), QStringLiteral("只能选择一个特殊病种！"));
        return false;
    }
    if (ticked.empty()) {
        // Choosing none is allowed after a confirmation, and an earlier choice is cleared first so
        // that it is not sent by mistake.
        DiseaseCode.clear();
        DiseaseName.clear();
        return ask.yes(QStringLiteral("确认"), QStringLiteral("您未选择一个特殊病种 ,确认吗?"));
    }
    const BridgeRow& row = m_diseases.at(size_t(ticked.front()));
    DiseaseCode = interfaces::bridgeFieldValue(row, QStringLiteral("icd"));
    DiseaseName = interfaces::bridgeFieldValue(row, QStringLiteral("disease"));
    return ask.yes(QStringLiteral("确认"), QStringLiteral("您确认所选择的特殊病种为\"") + DiseaseName + QStringLiteral("\",确认吗?"));
}

bool RailwayDiseasePicker::cancel(bool anyTicked, Ask& ask)
{
    return !anyTicked || ask.yes(QStringLiteral("确认"), QStringLiteral("您已经有选择了病种！,确定要放弃所选的病种吗？"));
}

RailwayDiagnosis railwayDiagnosis(db::Connection& db, qint64 registrationId)
{
    RailwayDiagnosis d;
    const db::ResultSet icd = db.query(QStringLiteral("SELECT ICD900 FROM YS_BRZDXX WHERE GHID00 = :ghid"),
                                       {{QStringLiteral("ghid"), registrationId}});
    if (icd.empty() || icd.first().str(u"ICD900").trimmed().isEmpty())
        return d;
    // Set as soon as the visit has a diagnosis, before the mapping is looked up. Found with an
    // empty code therefore means that the diagnosis has no railway code, while not found means
    // that none was entered.
    d.found = true;
    const db::ResultSet mapped = db.query(QStringLiteral("SELECT GTICD9, JBMC00 FROM XT_ICD900 WHERE ICD900 = :icd"),
                                          {{QStringLiteral("icd"), icd.first().str(u"ICD900").trimmed()}});
    if (!mapped.empty()) {
        d.code = mapped.first().str(u"GTICD9").trimmed();
        d.name = mapped.first().str(u"JBMC00").trimmed();
    }
    return d;
}

std::pair<QString, QString> railwayDoctor(db::Connection& db, const QString& doctorId)
{
    const QString unknown = QStringLiteral("12345");
    const QString id = doctorId.trimmed();
    bool number = false;
    const qint64 n = id.toLongLong(&number);
    // An empty id, "0" or text such as "abc" is answered without a query, with the fallback for
    // both values.
    if (id.isEmpty() || id == u"0" || !number)
        return {unknown, unknown};
    const db::ResultSet r = db.query(QStringLiteral("SELECT XKH000, ZWXM00 FROM BM_YGBM00 WHERE YGBH00 = :id"),
                                     {{QStringLiteral("id"), n}});
    QString badge = r.empty() ? QString() : r.first().str(u"XKH000").trimmed();
    QString name = r.empty() ? QString() : r.first().str(u"ZWXM00").trimmed();
    // Each half falls back by itself: a doctor with a name but no badge gives "12345" and his
    // name.
    return {badge.isEmpty() ? unknown : badge, name.isEmpty() ? unknown : name};
}

} // namespace his::schemes
