/*
 * Lays out and prints patient papers: the prescription list, the fee list, treatment slips, the
 * record-book label and the medical-record first page. The two layout classes only place named
 * labels, fields and bands; the Print functions read the database and session settings, fill the
 * labels by those same names and then print or preview. A label name is therefore a contract
 * between constructor and Print function, and some names exist in just one variant of a layout.
 * Two of the functions change the workstation's default printer for the length of the job and rely
 * on PrinterRestore to put it back.
 */
#include "PatientSlipPrinting.h"

#include "DayListLayouts.h"
#include "DayListPrinting.h"
#include "common/engine/DateConversions.h"
#include "common/ui/HostAndPrinter.h"
#include "common/engine/SharedRoutines.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/report/Preview.h"
#include "platform/report/Template.h"
#include "platform/ui/Dialogs.h"
#include "session/DefaultPrinter.h"
#include "session/ChargeParameters.h"
#include "session/LoginIni.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "slips/engine/DayLists.h"
#include "slips/engine/PatientSlips.h"

#include <QFileInfo>

namespace his::slips {

namespace {

using report::Band;
using report::BandKind;
using report::Piece;

// At 96 units to the inch one unit is about 0.265 mm, so the 40-unit title shift in showBarcode is
// about 10.6 mm.
constexpr double ScreenUnitMm = 25.4 / 96.0;   // one screen unit of the layouts

report::TextFont slipFont(double size, bool bold = false)
{
    report::TextFont f;
    f.pointSize = size;
    f.bold = bold;
    return f;
}

// Puts the start-up printer back however the print ends.
struct PrinterRestore {
    // Running in a destructor covers early returns and exceptions as well as the normal end. The
    // guard has to outlive the print call, so it stays a named local of the printing function and
    // not a temporary.
    ~PrinterRestore() { common::SwitchDefaultPrinter(session::gDefaultPrinterName); }
};

} // namespace

// ---- The prescription list ----

TfrmMZSF_CFQD00_Preview::TfrmMZSF_CFQD00_Preview(bool tolu)
{
    // The value labels start empty and are filled by PrintPrescriptionList. Renaming one here
    // means renaming it there too.
    report::BandReport& r = report();
    r.documentName = S("门诊处方清单");
    r.paper = {210.0, 200.0};
    r.margins = {6, 5, 8, 10};
    const double w = r.bandWidthMm();
    Band& ph = r.band(BandKind::PageHeader);
    ph.heightMm = 28.8;
    ph.addLabel(S("qrlbBZNR_1"), QRectF(0, 0, w, 5), {}, slipFont(13, true));
    ph.addLabel(S("qrlbYYMC"), QRectF(0, 5, w, 6), {}, slipFont(12, true), Qt::AlignHCenter | Qt::AlignTop);
    ph.addLabel(S("QRLabel2"), QRectF(0, 11, w, 6), S("    门   诊   费   用   清   单    "), slipFont(12), Qt::AlignHCenter | Qt::AlignTop);
    const double y1 = 18, y2 = 23;
    const double q = w / 4;
    // Places a caption and its value side by side within the given width. The caption gets 3.6 mm
    // per character, counted after the UTF-8 text is decoded: "就诊时间:" has 5 characters, so it
    // takes 18 mm and the value starts at x + 18 with the remaining width.
    const auto pair = [&ph](double x, double y, const char* caption, const char* name, double width, bool bold = false) {
        const QString c = QString::fromUtf8(caption);
        const double cw = c.size() * 3.6;
        ph.addLabel({}, QRectF(x, y, cw, 5), c, slipFont(9, bold));
        ph.addLabel(QString::fromLatin1(name), QRectF(x + cw, y, width - cw, 5), {}, slipFont(9));
    };
    pair(0, y1, "就诊时间:", "qrlbJZSJ", q);
    pair(q, y1, "姓名:", "qrlbBRXM", q);
    pair(2 * q, y1, "就诊科室:", "qrlbJZKS", q);
    pair(3 * q, y1, "主诊医生:", "qrlbJZYS", q);
    pair(0, y2, "挂号号:", "qrlbGHH0", q);
    // Sex and age share one quarter of the line, which leaves the last quarter free for the
    // deposit and balance below.
    pair(q, y2, "性别:", "qrlbBRXB", q / 2);
    pair(q * 1.5, y2, "年龄:", "qrlbBRNL", q / 2);
    pair(2 * q, y2, "病人费别:", "qrlbBRFB", q);
    // These two labels exist only in this variant, so a caller may set them only on a form built
    // with tolu true.
    if (tolu) {
        pair(3 * q, y2, "总预交金：", "qrlbZYJJ", q / 2, true);
        pair(3.5 * q, y2, "余额：", "qrlbZYE", q / 2, true);
    }
    Band& d = r.band(BandKind::Detail);
    d.heightMm = 5.3;
    d.addField(S("FYCK00"), QRectF(0, 0, 40, 5.3), S("FYCK00"), {}, slipFont(15, true));
    // QRShape3: the window's underline, as long as the row's bar column says.
    d.addLine(QPointF(0, 5.0), QPointF(0, 5.0), 6 * ScreenUnitMm);
    // The line is added with zero length and takes its real length from the row's QRSHAPE3 column,
    // which PrintPrescriptionList appends to the data. This must directly follow addLine: with
    // another kind of element at the back, std::get would throw.
    std::get<report::LineItem>(d.elements.back()).lengthColumn = S("QRSHAPE3");
    d.addField(S("BRXX00"), QRectF(40, 0, 10, 5.3), S("BRXX00"), {}, slipFont(9));
    d.addField(S("MC0000"), QRectF(50, 0, 41.3, 5.3), S("MC0000"), {}, slipFont(9));
    d.addField(S("SL0000"), QRectF(92, 0, 14, 5.3), S("SL0000"), {}, slipFont(9), Qt::AlignRight | Qt::AlignTop);
    d.addField(S("BZ0000"), QRectF(108, 0, 20, 5.3), S("BZ0000"), {}, slipFont(9));
    d.addField(S("BZ0001"), QRectF(128, 0, 20, 5.3), S("BZ0001"), {}, slipFont(12, true));
    d.addField(S("DJ0000"), QRectF(148, 0, 22, 5.3), S("DJ0000"), {}, slipFont(9), Qt::AlignRight | Qt::AlignTop);
    // The amount column takes whatever is left of the band after 170 mm, so narrower paper or
    // wider margins shrink this column first.
    d.addField(S("JE0000"), QRectF(170, 0, w - 170, 5.3), S("JE0000"), {}, slipFont(9), Qt::AlignRight | Qt::AlignTop);
    Band& pf = r.band(BandKind::PageFooter);
    pf.heightMm = 6.6;
    pf.addLabel(S("qrlbYYBZ1"), QRectF(0, 0, w * 0.6, 3.3), {}, slipFont(8));
    pf.addLabel(S("qrlbYYBZ2"), QRectF(0, 3.3, w * 0.6, 3.3), {}, slipFont(8));
    // Page 1 of 3 prints as "第1-3页".
    pf.addText(S("qrlbPage"), QRectF(w * 0.7, 0, w * 0.3, 5),
               {Piece::literal(S("第")), Piece::pageNumber(), Piece::literal(S("-")), Piece::pageCount(), Piece::literal(S("页"))}, slipFont(9));
    Band& s = r.band(BandKind::Summary);
    s.heightMm = 19.8;
    s.addLabel(S("qrlbFPXX"), QRectF(0, 0, w / 3, 5), S("发票流水号:"), slipFont(9));
    s.addLabel({}, QRectF(w / 3, 0, 25, 5), S("合计金额(元):"), slipFont(9));
    s.addLabel(S("qrlbHJJE"), QRectF(w / 3 + 25, 0, 30, 5), {}, slipFont(9));
    s.addLabel({}, QRectF(0, 5, w / 2, 5), S("为了您的用药安全,药物处方当天有效"), slipFont(9, true));
    s.addLabel({}, QRectF(w / 2, 5, 18, 5), S("打印日期:"), slipFont(9));
    s.addLabel(S("qrlbDYRQ"), QRectF(w / 2 + 18, 5, 40, 5), {}, slipFont(9));
    s.addLabel({}, QRectF(w - 40, 5, 14, 5), S("操作员:"), slipFont(9));
    s.addLabel(S("qrlbCZY0"), QRectF(w - 26, 5, 26, 5), {}, slipFont(9));
    // Default wording; PrintPrescriptionList replaces it when the parameter SF_FYJSQDBZXX holds
    // text.
    s.addLabel(S("QRLabel15"), QRectF(0, 10, w, 5), S("注：医保病人自付比率0%为甲类项目，自付比率100%为纯自费项目，其余为乙类项目"), slipFont(8));
    s.addLabel(S("qrlbBZNR"), QRectF(0, 15, w, 5), {}, slipFont(9, true));
}

void TfrmMZSF_CFQD00_Preview::showBarcode(const QString& registrationNo)
{
    // The widths alternate bar, gap, bar, starting with a bar, and are counted in modules. When
    // there are none, the header and the title's position stay as they were.
    const std::vector<int> widths = Code128CWidths(registrationNo);
    if (widths.empty())
        return;
    Band& ph = report().band(BandKind::PageHeader);
    // A bar three modules wide is drawn 0.6 mm wide.
    const double module = 0.2;
    const double height = 23 * ScreenUnitMm;
    double x = 2;
    for (size_t i = 0; i < widths.size(); ++i) {
        const double w = widths[i] * module;
        // Odd entries are gaps: they draw nothing but still move x forward.
        if (i % 2 == 0) {
            // A bar: a line as wide as the bar, down its middle.
            ph.addLine(QPointF(x + w / 2, 6), QPointF(x + w / 2, 6 + height), w);
        }
        x += w;
    }
    // The bars start at the left edge and reach down to about 12 mm, past the title's top at 11
    // mm, hence the shift. It is relative, so a second call on the same form would move the title
    // again.
    report::TextElement& title = label(S("QRLabel2"));
    title.rect.translate(40 * ScreenUnitMm, 0);
}

void PrintPrescriptionList(const QString& settlementNo, const QString& registrationNoIn, QWidget* parent)
{
    // From here on the parsed key is used and not the raw argument, which may also carry the
    // reprint mark.
    const PrescriptionListKey key = PrescriptionListKeyOf(registrationNoIn);
    // Refused before the printer is switched, so there is nothing to restore on this path.
    if (settlementNo.trimmed().isEmpty()) {
        ui::message(parent, S("提示"), S("该结算已作废,系统不允许打印该结算对应的清单信息!"), ui::Icon::Question);
        return;
    }
    db::Connection& db = hisDb();
    // The guard on the next line comes before the first return that follows the switch, so a
    // failed read also puts the printer back.
    common::SwitchDefaultPrinter(session::gOtherPrinter);
    PrinterRestore restore;
    const PrescriptionListLines collected = CollectPrescriptionList(db, settlementNo.trimmed(), key.registrationNo);
    // A non-empty user message marks a failed collection; it is shown with the system message and
    // nothing is printed.
    if (!collected.userMessage.isEmpty()) {
        ui::ShowMessageForm(QString(), S("门诊处方清单读取失败,请稍候再试！") + collected.userMessage, collected.systemMessage, true);
        return;
    }
    // Only "Y" selects the plain layout; a blank or other value brings the deposit and balance.
    // The same flag guards the filling of those two labels further down, and both uses must agree.
    const bool standard = session::chargeParameters.slips.mzqdxjsfxszdyh.trimmed() == u"Y";
    TfrmMZSF_CFQD00_Preview form(!standard);
    form.label(S("qrlbYYMC")).setText(session::gHospitalFullName);
    form.label(S("qrlbYYBZ1")).setText(QString());
    form.label(S("qrlbYYBZ2")).setText(QString());
    form.label(S("qrlbBZNR")).setText(session::chargeParameters.slips.fyqdbzxxnrA);
    // The parameter's own description counts as "not set", which leaves the top line blank.
    if (session::gParamFyqdbzxxnrB != u"处方清单备注显示内容")
        form.label(S("qrlbBZNR_1")).setText(session::gParamFyqdbzxxnrB);
    form.label(S("qrlbDYRQ")).setText(db.serverNow().toString(S("yyyy.MM.dd HH:mm:ss")));
    form.label(S("qrlbCZY0")).setText(session::gOperatorName);
    const QString note = session::parameterValue(S("SF_FYJSQDBZXX"), QString());
    if (!note.trimmed().isEmpty())
        form.label(S("QRLabel15")).setText(note.trimmed());
    // Text that is not a number converts to 0, and the queries below then look for settlement 0.
    const qint64 jzdh = settlementNo.trimmed().toLongLong();
    // A registration number of "0" means there is no registration, so the heading comes from the
    // settlement itself in the other branch. If the visit is not found here, the heading values
    // stay blank but the list still prints.
    if (key.registrationNo != u"0") {
        const db::ResultSet h = db.query(S("SELECT * FROM VW_SF_JZXX00 WHERE JZDH00 = :jzdh AND TRIM(GHH000) = :ghh"),
                                         {{S("jzdh"), jzdh}, {S("ghh"), key.registrationNo.trimmed()}});
        if (!h.empty()) {
            const db::Row& r = h[0];
            form.label(S("qrlbJZSJ")).setText(common::YmdToChineseDate(r.str(u"GHRQ00")));
            form.label(S("qrlbJZKS")).setText(r.str(u"GHKSMC"));
            form.label(S("qrlbJZYS")).setText(r.str(u"JZYSXM"));
            // The card number is added in brackets only when there is one, so number 123 with card
            // 456 prints as "123(456)".
            form.label(S("qrlbGHH0")).setText(r.str(u"GHH000").trimmed() +
                                              (r.str(u"ICKH00").trimmed().isEmpty() ? QString() : S("(") + r.str(u"ICKH00").trimmed() + S(")")));
            form.label(S("qrlbFPXX")).setText(S("发票流水号:") + r.str(u"JZDH00"));
            form.label(S("qrlbHJJE")).setText(r.money(u"BRZJE0").toString(2));
            form.label(S("qrlbBRXM")).setText(r.str(u"XM0000"));
            form.label(S("qrlbBRXB")).setText(r.str(u"XB0000"));
            form.label(S("qrlbBRNL")).setText(common::GetAgeText(r.str(u"CSRQ00")));
            form.label(S("qrlbBRFB")).setText(r.str(u"JZYBMC"));
        }
    } else {
        // The left join keeps the settlement when the patient record is missing, with no sex to
        // print. Registration number, department, doctor and age are not filled on this path.
        const db::ResultSet h = db.query(S("SELECT B.XM0000, P.BRXB00 AS XB0000, A.* FROM SF_JZB000 A JOIN SF_PJSYQK B ON A.PJH000 = B.FZPJH0 "
                                           "LEFT JOIN BM_BRXXB0 P ON P.BRID00 = A.BRID00 WHERE A.JZDH00 = :jzdh"),
                                         {{S("jzdh"), jzdh}});
        if (!h.empty()) {
            const db::Row& r = h[0];
            form.label(S("qrlbJZSJ")).setText(common::YmdToChineseDate(r.str(u"JZRQ00")));
            form.label(S("qrlbFPXX")).setText(S("发票流水号:") + r.str(u"JZDH00"));
            form.label(S("qrlbHJJE")).setText(r.money(u"BRZJE0").toString(2));
            form.label(S("qrlbBRXM")).setText(r.str(u"XM0000"));
            form.label(S("qrlbBRXB")).setText(r.str(u"XB0000"));
        }
        // Set outside the row check, so the fee type reads "自费" even when the query finds nothing.
        form.label(S("qrlbBRFB")).setText(S("自费"));
    }
    if (session::chargeParameters.slips.brcfqdsfxstxm.trimmed() == u"Y")
        form.showBarcode(key.registrationNo.trimmed());
    // Appended to the title's current text, so the layout's wording is kept. It does not depend on
    // showBarcode, which moves the title but leaves its text alone.
    if (key.reprint)
        form.label(S("QRLabel2")).setText(form.label(S("QRLabel2")).text + S("[补打]"));
    if (!standard) {
        // The last argument chooses the amount: "0" for the deposit label, "1" for the balance
        // label.
        form.label(S("qrlbZYJJ")).setText(common::GetSettlementDepositText(settlementNo.trimmed(), S("0")));
        form.label(S("qrlbZYE")).setText(common::GetSettlementDepositText(settlementNo.trimmed(), S("1")));
    }
    // Rows in print order, each with its window's bar; the name keeps its own width on every line.
    QStringList columns = collected.lines.columns();
    // The bar column goes last, and the loop below pushes its value last. Values are matched to
    // columns by position, so both orders must change together.
    columns << S("QRSHAPE3");
    auto rows = std::make_shared<report::TableRows>(columns);
    for (const db::Row& line : collected.lines) {
        std::vector<db::Value> values;
        for (const QString& c : collected.lines.columns())
            values.push_back(line.value(c));
        // The bar length is worked out in screen units and stored in millimetres: 96 units become
        // 25.4.
        values.emplace_back(PrescriptionWindowBarUnits(line.str(u"FYCK00")) * ScreenUnitMm);
        rows->add(std::move(values));
    }
    form.setRows(rows);
    form.printOrPreview({session::chargeParameters.operatorPrinting.printInvoiceDirect, session::gOtherPrinter, parent});
}

void PrintFeeList(qint64 settlementNo, QWidget* parent)
{
    db::Connection& db = hisDb();
    DayListForm form(S("TfrmMZSF_PreviewRQD"));
    // The page size is kept as text in the settings; blank or non-numeric text converts to 0.
    form.setPage(session::chargeParameters.operatorPrinting.userPageWidth.trimmed().toDouble(), session::chargeParameters.operatorPrinting.userPageHeight.trimmed().toDouble(), true);
    const db::ResultSet head = db.query(S("SELECT A.JZDH00, A.HJJE00, B.ZWXM00, P.BRXM00, P.BRBLH0 FROM SF_JZB000 A "
                                          "LEFT JOIN BM_YGBM00 B ON A.JZY000 = B.YGBH00 LEFT JOIN BM_BRXXB0 P ON P.BRID00 = A.BRID00 "
                                          "WHERE A.JZDH00 = :jzdh"),
                                        {{S("jzdh"), settlementNo}});
    // An unknown settlement gives an empty row and does not stop the printing.
    const db::Row h = head.empty() ? db::Row() : head[0];
    form.setItems(db.query(S("SELECT * FROM VW_SF_RQDMX1 WHERE JZDH00 = :jzdh ORDER BY GJBM00"), {{S("jzdh"), settlementNo}}));
    form.setLabel(S("QRLabel1"), session::gHospitalFullName.trimmed() + S("门诊费用清单"));
    form.setLabel(S("QRLabel4"), S("结算日期:"));
    form.setLabel(S("qrlbName"), h.str(u"BRXM00").trimmed());
    form.setLabel(S("qrlbMZH"), h.str(u"BRBLH0").trimmed());
    form.setLabel(S("qrlbDate"), DayListDateText(db.serverNow().date().toString(S("yyyyMMdd"))));
    form.setLabel(S("qrlbSumAmount"), h.money(u"HJJE00").toString(2) + S(" 元"));
    form.setLabel(S("qrlbCZYXM"), h.str(u"ZWXM00"));
    form.setLabel(S("qrlbzfje00"), {});
    form.printOrPreview({session::chargeParameters.operatorPrinting.printDailyListDirect, {}, parent});
}

// ---- Treatment slips, the record-book label, the first page ----

TfrmMZSF_PrintBRBLXX::TfrmMZSF_PrintBRBLXX(bool treatmentSlip) : m_slip(treatmentSlip)
{
    // One class holds two unrelated layouts. The hsxm labels exist only on the treatment slip and
    // the qrlb_ labels only on the record-book label, because the slip branch returns early.
    report::BandReport& r = report();
    r.documentName = S("打印");
    Band& t = r.band(BandKind::Title);
    if (treatmentSlip) {
        r.paper = {75, 102};
        r.margins = {0, 30, 0, 0};
        t.heightMm = 72.0;
        // Tops in millimetres of the seven slip lines, named hsxm01 to hsxm07; PrintTreatmentSlips
        // fills them with the same numbering.
        const double tops[] = {3.2, 10.3, 17.5, 25.1, 33.1, 40.7, 48.4};
        for (int i = 0; i < 7; ++i)
            t.addLabel(S("hsxm0%1").arg(i + 1), QRectF(14.6, tops[i], 47.1, 6), {}, slipFont(14));
        return;
    }
    r.paper = {187.06, 67.73};
    r.margins = {10, 10, 10, 10};
    t.heightMm = 47.4;
    const struct {
        const char* name;
        double left;
    } top69[] = {{"qrlb_BRBLH0", 5.3}, {"qrlb_XM0000", 50.3}, {"qrlb_XB0000", 92.9}, {"qrlb_CSRQ00", 125.4}, {"qrlb_FE0000", 156.6}};
    for (const auto& p : top69)
        t.addLabel(QString::fromLatin1(p.name), QRectF(p.left, 6.9, 0, 0), {}, slipFont(9));
    t.addLabel({}, QRectF(147.6, 6.9, 0, 0), S("婚否:"), slipFont(9));
    t.addLabel(S("qrlb_DH0000"), QRectF(15.1, 14.0, 0, 0), {}, slipFont(9));
}

bool TfrmMZSF_PrintBRBLXX::QuickRepPreview(printing::OverprintDocument& document)
{
    // Only the treatment slip fills in the document and returns true; the record-book label leaves
    // it untouched. Modeless is turned off for the slip, whose form is a local of the loop in
    // PrintTreatmentSlips and ends with each pass.
    if (!m_slip)
        return false;
    document.DocKind = S("20");
    document.modeless = false;
    return true;
}

void PrintTreatmentSlips(qint64 patientId, qint64 chargeDocNo, QWidget* parent)
{
    // With slips switched off or no charge document, this ends silently before touching the
    // database.
    if (!session::chargeParameters.slips.printTreatmentSlips || chargeDocNo == 0)
        return;
    db::Connection& db = hisDb();
    // Checked before the prompt, so the operator is not asked to load slip paper when there is
    // nothing to print.
    const QStringList codes = TreatmentSlipCodes(db, patientId, chargeDocNo);
    if (codes.isEmpty())
        return;
    ui::message(parent, QString(), S("请准备好打印机,放入诊疗单打印!"), ui::Icon::Information);
    // Read once from the server, so the slips of one run carry the same date even across midnight.
    const QString today = db.serverNow().date().toString(S("yyyy-MM-dd"));
    for (const QString& code : codes) {
        // The serial is committed before the slip shows: closing the preview keeps it taken.
        const std::optional<TreatmentSlip> slip = TakeTreatmentSlip(db, patientId, chargeDocNo, code, today, session::gOperatorBadgeNo);
        // A code without a slip is skipped and the remaining codes still get theirs.
        if (!slip)
            continue;
        TfrmMZSF_PrintBRBLXX form(true);
        for (int i = 0; i < 7; ++i)
            form.label(S("hsxm0%1").arg(i + 1)).setText(slip->lines.value(i));
        form.preview(parent);
    }
}

void PrintMedicalRecordCover(const QString& name, const QString& sex, const QString& birthDate, const QString& recordNo,
                             const QString& maritalStatus, const QString& phone, QWidget* parent)
{
    try {
        // The setting yields the top margin first and the left second. If it can't be used, the
        // throw leads to the same message as other failures here; the exception text itself is not
        // shown.
        const auto margins = CoverMarginsOf(session::chargeParameters.slips.dybrxxTopleft);
        if (!margins)
            throw std::runtime_error("SF_DYBRXX_TOPLEFT");
        TfrmMZSF_PrintBRBLXX form(false);
        // Replaces only the top and left margins; the other two keep the constructor's 10 mm.
        form.report().margins.topMm = margins->first;
        form.report().margins.leftMm = margins->second;
        form.label(S("qrlb_XM0000")).setText(name);
        form.label(S("qrlb_XB0000")).setText(sex);
        form.label(S("qrlb_CSRQ00")).setText(birthDate);
        form.label(S("qrlb_BRBLH0")).setText(recordNo);
        form.label(S("qrlb_FE0000")).setText(maritalStatus);
        form.label(S("qrlb_DH0000")).setText(phone);
        form.preview(parent);
    } catch (const std::exception&) {
        ui::message(parent, S("系统提示"), S("打印门诊病历本操作失败,请稍候再试!"), ui::Icon::Question);
    }
}

void PrintMedicalRecordFirstPageFr3(const QString& recordNo, QWidget* parent)
{
    db::Connection& db = hisDb();
    // Read before the printer is switched, so a failing query leaves the default printer alone.
    const db::ResultSet rows = MedicalRecordFirstPageRows(db, recordNo);
    common::SwitchDefaultPrinter(session::gInvoicePrinter);
    PrinterRestore restore;
    const QString path = DayListTemplatePath(S("MZBLSY.fr3"));
    // Returning here still restores the printer, since the guard already exists.
    if (!QFileInfo::exists(path)) {
        ui::message(parent, QString(), S("门诊病历首页模板不存在，请和管理员联系！"), ui::Icon::Information);
        return;
    }
    const report::Template t = report::Template::load(path);
    report::Document document;
    document.title = S("门诊病历首页");
    const db::Row row = rows.empty() ? db::Row() : rows[0];
    // A template column that the row lacks prints blank. With no record found the row is empty,
    // and the page is still produced with its fields blank.
    document.pages.push_back(t.build([&row](const QString& column) { return row.has(column) ? row.str(column) : QString(); }));
    report::PrintJob job;
    job.printerName = printing::jobPrinter({});
    // Only "N" opens the preview; a blank setting prints directly.
    if (session::chargeParameters.operatorPrinting.printMedicalRecordDirect.trimmed() != u"N")
        printing::printJob(document, job);
    else
        report::showPreview(document, job, parent);
}

} // namespace his::slips
