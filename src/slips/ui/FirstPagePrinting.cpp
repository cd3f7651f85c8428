/*
 * Prints a patient's details at fixed positions on pre-printed paper. The constructor lays out one
 * empty label per entry of the position table, fill() puts the texts in by label name, and
 * PrintFirstPageOverprint runs both before it prints or previews. The names in the table and in
 * fill() must therefore stay in step.
 */
#include "slips/ui/FirstPagePrinting.h"

#include "platform/db/Connection.h"
#include "platform/core/Text.h"
#include "session/ChargeParameters.h"

namespace his::slips {

namespace {


constexpr double Margin = 10;

// Label, left and top on the paper.
struct Place {
    const char* name;
    double left, top;
};
const Place Places[] = {
    {"QRL_mzh", 54.5, 81.5},  {"QRL_zyh", 54.5, 93.4},  {"QRL_xm", 41.8, 104.2}, {"QRL_xb", 84.7, 104.2},
    {"QRL_nl", 117.2, 104.2}, {"QRL_fy", 41.8, 114.8},  {"QRL_zg", 82.6, 114.8}, {"QRL_zy", 111.9, 114.8},
    {"QRL_dz", 49.7, 124.6},  {"QRL_rq", 40.5, 141.6},
};

} // namespace

TFrmMZSF_BLSYDY::TFrmMZSF_BLSYDY()
{
    report::BandReport& r = report();
    r.documentName = S("病历首页打印");
    r.paper = {165.4, 178.1};
    r.margins = {Margin, Margin, Margin, Margin};
    report::Band& band = r.band(report::BandKind::Title);
    band.heightMm = 178.1 - 2 * Margin;
    report::TextFont font;
    font.pointSize = 12;
    // Places are measured from the paper's edge but labels from the margins, so the margin is
    // taken off: QRL_mzh at 54.5, 81.5 lands at 44.5, 71.5 in the band.
    for (const Place& p : Places)
        band.addLabel(QString::fromLatin1(p.name), QRectF(p.left - Margin, p.top - Margin, 0, 0), {}, font);
}

void TFrmMZSF_BLSYDY::fill(const FirstPageFields& f, const QString& serverDate)
{
    const auto set = [this](const char* name, const QString& text) { label(QString::fromLatin1(name)).setText(text); };
    set("QRL_mzh", f.recordNo);
    set("QRL_zyh", {});
    set("QRL_xm", f.name);
    set("QRL_xb", f.sex);
    set("QRL_nl", f.age);
    set("QRL_fy", f.maritalStatus);
    set("QRL_zg", {});
    set("QRL_zy", f.occupation);
    set("QRL_dz", f.unitOrAddress);
    // Ten blanks leave room for the words between the parts of the date: "YYYYMMDD" is cut into
    // four, two and two characters.
    const QString gap(10, u' ');
    set("QRL_rq", serverDate.left(4) + gap + serverDate.mid(4, 2) + gap + serverDate.mid(6, 2));
}

void PrintFirstPageOverprint(const FirstPageFields& fields)
{
    // The database server's date is used, so a wrong workstation clock does not reach the paper.
    const QString today = db::connection(S("His_DB")).serverNow().date().toString(S("yyyyMMdd"));
    TFrmMZSF_BLSYDY form;
    form.fill(fields, today);
    form.printOrPreview({session::chargeParameters.operatorPrinting.printDepositSlipDirect, {}, nullptr});
}

} // namespace his::slips
