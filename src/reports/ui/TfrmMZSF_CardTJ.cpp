/*
 * Adds three look-up edits, a card button and a totals line to the shared report window for the
 * card statistic. The constructor fits the widgets into the base's query row, addInputs turns
 * their content into query inputs, and afterStatistic writes the totals of the rows found. Reading
 * a card runs the same query with the card number as an extra input, and m_reading marks that run.
 */
#include "TfrmMZSF_CardTJ.h"

#include "cards/engine/HospitalCardChecks.h"
#include "platform/core/Text.h"
#include "platform/ui/Guard.h"
#include "printing/ui/Widgets.h"
#include "printing/ui/TfrmMZSF_PreviewSFRBB.h"
#include "reports/engine/CardBusiness.h"
#include "session/LoginValues.h"
#include "session/LoginDepartment.h"
#include "widgets/ui/TInputEditBDE.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QScopeGuard>
#include <QTimeEdit>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace his::reports {

namespace {

// A look-up over a dictionary: its fields as name, title and width, all shown.
widgets::TQueryOption dictionaryLookup(const char* table, std::initializer_list<std::pair<const char*, const char*>> fields)
{
    widgets::TQueryOption q;
    q.TableName = S(table);
    // FieldList is flat, with four entries per field, hence the division below: the four fields of
    // the fee class make 16 entries and a FieldNumber of 4.
    for (const auto& [name, title] : fields)
        q.FieldList << S(name) << S(title) << S("80") << S("是");
    q.FieldNumber = int(q.FieldList.size() / 4);
    return q;
}

// The chosen row's value at `index` when the edit still shows a choice; empty otherwise.
QString chosen(const widgets::TInputEditBDE* edit, int index)
{
    // The text is tested first, so an edit the user has emptied gives no filter whatever
    // ResultValues still holds. An index past the end gives an empty string.
    return edit->text().trimmed().isEmpty() ? QString() : edit->ResultValues.value(index).trimmed();
}

} // namespace

TfrmMZSF_CardTJ::TfrmMZSF_CardTJ(const ReportDescription& description, QWidget* parent) : ReportWindow(description, parent)
{
    const int afterPeriod = queryRow->indexOf(edToTime) + 1;
    edCZY000 = lookUp("edCZY000", "操 作 员", afterPeriod);
    edCZY000->QueryOption = widgets::StaffLookup(S("VW_SF_YGBM00"));
    // Taken only after the operator edit is in place, because that insertion shifts whatever
    // stands behind it in the row.
    const int afterOperation = queryRow->indexOf(combo(S("edCZLB00"))) + 1;
    InputED_FBBH = lookUp("InputED_FBBH", "费 别", afterOperation);
    InputED_FBBH->QueryOption = dictionaryLookup("BM_BRFBB0", {{"FBBH00", "编号"}, {"FBMC00", "费别名称"}, {"PY0000", "拼音"}, {"WB0000", "五笔"}});
    InputED_FBBH->QueryOption.InputFieldPYM = S("PY0000");
    InputED_FBBH->InputFieldIndex = widgets::TSRMValue::svPYM;
    InputED_FBBH->OrderField = S("XH0000");
    // The fee class label and edit have just taken two places, so this pair goes two further on.
    InputED_KLDM = lookUp("InputED_KLDM", "卡类型", afterOperation + 2);
    InputED_KLDM->QueryOption = dictionaryLookup("IC_KLDM00", {{"KLDH00", "代号"}, {"KLWBMC", "名称"}});
    InputED_KLDM->QueryOption.InputFieldMC = S("KLWBMC");
    InputED_KLDM->QueryOption.RecordNumber = 100;
    InputED_KLDM->InputFieldIndex = widgets::TSRMValue::svMC;
    InputED_KLDM->OrderField = S("KLWBMC");
    BitBtn1 = printing::namedButton(GroupBox1, "BitBtn1", "读卡(&R)");
    queryRow->insertWidget(queryRow->indexOf(BtnQuery) + 1, BitBtn1);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BitBtn1Click(); }); });
    // Enter in the fee class or card kind shows the chosen row's name.
    for (widgets::TInputEditBDE* e : {InputED_FBBH, InputED_KLDM})
        connect(e, &QLineEdit::returnPressed, this, [e] {
            // Value 0 is the code and value 1 the name, as the fields are listed in QueryOption;
            // without a chosen row there is no value 1 to read.
            if (e->ResultValues.size() >= 2)
                e->setText(e->ResultValues.at(1).trimmed());
        });
    lblFooter = new QLabel(this);
    lblFooter->setObjectName(S("lblFooter"));
    // The cast relies on the base window having a QVBoxLayout as its top layout.
    static_cast<QVBoxLayout*>(layout())->addWidget(lblFooter);
}

widgets::TInputEditBDE* TfrmMZSF_CardTJ::lookUp(const char* name, const char* label, int at)
{
    auto* e = new widgets::TInputEditBDE(GroupBox1);
    e->setObjectName(S(name));
    e->setDataBaseName(S("His_DB"));
    queryRow->insertWidget(at, e);
    // Inserting at the same index pushes the edit one place on, so the label ends up in front of
    // it.
    queryRow->insertWidget(at, new QLabel(S(label), GroupBox1));
    return e;
}

void TfrmMZSF_CardTJ::addInputs(ReportInputs& in) const
{
    // The operator goes in as typed text, the fee class and card kind as the code of the chosen
    // row.
    in.values.insert(S(CardOperatorInput), edCZY000->text().trimmed());
    in.values.insert(S(CardFeeClassInput), chosen(InputED_FBBH, 0));
    in.values.insert(S(CardKindInput), chosen(InputED_KLDM, 0));
    if (session::gDeptHospitalId.trimmed() == u"970391")
        in.values.insert(S(CardNewestFirstInput), S("1"));
    if (m_reading)
        in.values.insert(S(CardHistoryInput), m_card);
}

void TfrmMZSF_CardTJ::BitBtn1Click()
{
    // A card that cannot be read or is refused gives an empty number, so an empty list.
    m_card = cards::ReadAndCheckIcCard(S("1")).cardNo;
    m_reading = true;
    // The guard clears the flag on an exception too; otherwise the next ordinary statistic would
    // still be limited to this card.
    const auto done = qScopeGuard([this] { m_reading = false; });
    BtnQueryClick();
}

void TfrmMZSF_CardTJ::afterStatistic()
{
    const CardFooter f = cardFooter(result().rows);
    lblFooter->setText(S("合计:  卡面号 ") + QString::number(f.count) + S("  金额 ") + f.amount.toString(2));
}

void TfrmMZSF_CardTJ::fillListPrint(printing::TfrmMZSF_PreviewSFRBB& form)
{
    // The form's own total caption and value are left blank on this list.
    form.label(S("qrlbHJJE00_L")).setText(QString());
    form.label(S("qrlbHJJE00_V")).setText(QString());
    form.label(S("lblSFY")).setText(session::gOperatorName);
    form.label(S("QRLabel8")).setText(S("单位：元"));
}

} // namespace his::reports
