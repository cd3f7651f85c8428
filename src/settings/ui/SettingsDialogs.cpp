/*
 * Builds four operator dialogs, for system parameters, report paper, overprint paper and printers,
 * and hands their contents to the settings engine. A constructor fills the widgets from session
 * values or the database; the confirm handler collects them again and calls one engine save, which
 * checks or stores them. Where a check refuses the input, the engine answers with a Qt object name
 * that is looked up to set the focus, so the names given to widgets here are part of that
 * contract. Some controls bypass the save and write session values on click. A confirmed dialog
 * closes only after its save succeeded.
 */
#include "SettingsDialogs.h"

#include "WorkstationLists.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "session/DefaultPrinter.h"
#include "session/ChargeParameters.h"
#include "session/LoginIni.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "settings/engine/PaperSetup.h"
#include "settings/engine/SystemParams.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <tuple>

namespace his::settings {

namespace {

// Returns the same pointer with its own type, so creation, naming and assignment fit in one
// expression. The name is more than a label: findChild locates widgets by it, so renaming one can
// break the focus handling after a refusal. It is read as Latin-1, whereas the Chinese captions go
// through fromUtf8.
template <class W>
W* settingsNamed(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// The editable flag decides how a later setCurrentText behaves. An editable box shows any text,
// even one missing from items, so a stored value whose entry has disappeared is still displayed
// and saved back; a fixed list ignores a text it does not contain.
QComboBox* settingsCombo(QWidget* parent, const char* name, const QStringList& items, bool editable)
{
    auto* box = settingsNamed(new QComboBox(parent), name);
    box->setEditable(editable);
    box->addItems(items);
    return box;
}

// Shows the two messages of a failed save under a fixed title. ShowMessageForm is given no parent,
// which is why w is not needed.
void settingsFailed(QWidget* w, const QString& userMessage, const QString& systemMessage)
{
    Q_UNUSED(w);
    ui::ShowMessageForm(QStringLiteral("操作失败"), userMessage, systemMessage);
}

// Replaces the window flags as a whole, leaving a title bar with system menu and close button.
// Call it before the dialog is shown, because setWindowFlags hides a visible window. With
// WA_DeleteOnClose off, closing does not destroy the dialog, so its owner can still use it and has
// to end its life.
void settingsDialogFrame(QDialog* d, const char* name, const QString& caption)
{
    d->setObjectName(QString::fromLatin1(name));
    d->setWindowTitle(caption);
    d->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    d->setAttribute(Qt::WA_DeleteOnClose, false);
}

} // namespace

// ---------------------------------------------------------------- system parameters

QRadioButton* TfrmMZSF_SysParams::pair(const char* group, const char* preview, const char* direct,
                                       const char* previewCaption, const char* directCaption, const QString& value,
                                       QWidget* host)
{
    // Both buttons share this group box as parent, which makes them exclusive with each other and
    // independent of the other pairs. Only "N" checks the first button; "Y" and any other value
    // check the second.
    auto* box = new QGroupBox(QString::fromUtf8(group), host);
    auto* row = new QHBoxLayout(box);
    auto* p = settingsNamed(new QRadioButton(QString::fromUtf8(previewCaption), box), preview);
    auto* d = settingsNamed(new QRadioButton(QString::fromUtf8(directCaption), box), direct);
    row->addWidget(p);
    row->addWidget(d);
    (value == u"N" ? p : d)->setChecked(true);
    // The host must already have a layout, since the box is added through host->layout().
    host->layout()->addWidget(box);
    // Only the first button is returned. With exactly one of the two checked, its state tells the
    // other's; a caller that wants the second has to find it by object name.
    return p;
}

TfrmMZSF_SysParams::TfrmMZSF_SysParams(QWidget* parent) : QDialog(parent)
{
    settingsDialogFrame(this, "frmMZSF_SysParams", QStringLiteral("系统参数设置"));
    // One snapshot of the parameters feeds the saved widgets below, and BtnConfirmClick builds a
    // fresh SysParams from them.
    const SysParams p = ShownSysParams();
    auto* main = new QHBoxLayout(this);
    auto* left = new QWidget(this);
    // A layout constructed with a widget installs itself there, so left->layout() and pair can
    // reach it without a variable. Both columns need theirs before the first pair call.
    new QVBoxLayout(left);
    auto* right = new QWidget(this);
    new QVBoxLayout(right);
    main->addWidget(left);
    main->addWidget(right);

    auto* ime = new QGroupBox(QStringLiteral("汉字输入法设置"), left);
    auto* imeRow = new QHBoxLayout(ime);
    imeRow->addWidget(new QLabel(QStringLiteral("汉字输入法"), ime));
    // Editable, so a stored input method that is not installed on this workstation still appears.
    // Saving checks the text against the installed list again.
    edInputMethod = settingsCombo(ime, "edInputMethod", InstalledInputMethods(), true);
    edInputMethod->setCurrentText(p.imeName);
    imeRow->addWidget(edInputMethod);
    left->layout()->addWidget(ime);

    auto* lookup = new QGroupBox(QStringLiteral("辅助输入法设置"), left);
    auto* grid = new QGridLayout(lookup);
    grid->addWidget(new QLabel(QStringLiteral("查询方式"), lookup), 0, 0);
    edInputMethodType = settingsCombo(lookup, "edInputMethodType", LookupMethodNames(), true);
    edInputMethodType->setCurrentText(p.lookupMethodName);
    grid->addWidget(edInputMethodType, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("匹配方向"), lookup), 1, 0);
    edPPFX00 = settingsCombo(lookup, "edPPFX00", MatchModeTexts(), true);
    edPPFX00->setCurrentText(p.matchModeText);
    grid->addWidget(edPPFX00, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("返回记录"), lookup), 2, 0);
    edJLS000 = settingsNamed(new QLineEdit(p.recordCount, lookup), "edJLS000");
    grid->addWidget(edJLS000, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("数"), lookup), 2, 2);
    left->layout()->addWidget(lookup);

    // Never visible or editable here: the field only carries validDays from loading to saving.
    // Without it BtnConfirmClick would have no value to put back.
    edGHYXTS = settingsNamed(new QLineEdit(p.validDays, left), "edGHYXTS");
    edGHYXTS->setVisible(false);
    edGHYXTS->setEnabled(false);
    ckShowKJ = settingsNamed(new QCheckBox(QStringLiteral("显示系统快捷工具条"), left), "ckShowKJ");
    ckShowKJ->setChecked(p.showToolbar);
    left->layout()->addWidget(ckShowKJ);

    // The stored values answer "print directly?", so "N" selects the preview button. The member
    // keeps that preview button, and BtnConfirmClick turns its state back into "N" or "Y".
    ckFPPreview = pair("门诊发票打印设置", "ckFPPreview", "RadioButton1", "先预览再打印", "直接打印", p.invoiceDirect, left);
    ckMZGHDPreview = pair("门诊挂号单打印设置", "ckMZGHDPreview", "RadioButton4", "先预览再打印", "直接打印", p.regSlipDirect, left);
    ckMZYJJPreview = pair("门诊预交金打印设置", "ckMZYJJPreview", "RadioButton6", "先预览再打印", "直接打印", p.depositSlipDirect, left);
    ckRQDPreview = pair("门诊缴款单打印设置", "ckRQDPreview", "RadioButton3", "先预览再打印", "直接打印", p.dailyListDirect, left);
    ckMZBLPreview = pair("门诊病历打印设置", "ckMZBLPreview", "ckMZBLPrint", "先预览再打印", "直接打印", p.medicalRecordDirect, left);
    ckMZJSDPreview = pair("结算单打印设置", "ckMZJSDPreview", "RadioButton7", "先预览再打印", "直接打印", p.statementDirect, right);

    auto* settle = new QGroupBox(QStringLiteral("费用结算、现金病人费用登记打印选择"), right);
    auto* settleRow = new QVBoxLayout(settle);
    // Three exclusive choices for one value: "N" is invoice only, "Y" is statement only, and
    // anything else falls to neither, which is saved as "M".
    ckDYFP = settingsNamed(new QRadioButton(QStringLiteral("只打印发票"), settle), "ckDYFP");
    ckDYJSD = settingsNamed(new QRadioButton(QStringLiteral("只打印结算单"), settle), "ckDYJSD");
    RadioButton2 = settingsNamed(new QRadioButton(QStringLiteral("既不打印发票，也不打印结算单"), settle), "RadioButton2");
    for (QRadioButton* b : {ckDYFP, ckDYJSD, RadioButton2})
        settleRow->addWidget(b);
    (p.settlementMode == u"N" ? ckDYFP : p.settlementMode == u"Y" ? ckDYJSD : RadioButton2)->setChecked(true);
    right->layout()->addWidget(settle);
    // Here the first button means no, and pair would check the second for any value but "N".
    // Reducing the value to "Y" or "N" first makes everything except "Y" select no. The member is
    // then pointed at the second button, so checked means "Y" when saving.
    ckDYYJJTK = pair("费用结算是否打印预交金退款单", "RadioButton5", "ckDYYJJTK", "否", "是",
                     p.depositRefundSlip == u"Y" ? QStringLiteral("Y") : QStringLiteral("N"), right);
    // The pair helper checks its first button for "N": here the first is "否".
    ckDYYJJTK = findChild<QRadioButton*>(QStringLiteral("ckDYYJJTK"));
    // "N" stands for the invoice and "Y" for the statement, matching the first and second button.
    ckDYFP_TK = pair("费用退款打印选择", "ckDYFP_TK", "ckDYJSD_TK", "打印发票", "打印结算单", p.refundStatement, right);

    auto* lower = new QWidget(right);
    auto* lowerRows = new QGridLayout(lower);
    ckDYYBFP = settingsNamed(new QCheckBox(QStringLiteral("打印门诊医保发票"), lower), "ckDYYBFP");
    ckBLHSC0 = settingsNamed(new QCheckBox(QStringLiteral("打印病历首页"), lower), "ckBLHSC0");
    ckPJHSC0 = settingsNamed(new QCheckBox(QStringLiteral("票据号自动生成"), lower), "ckPJHSC0");
    ckNewFPGS = settingsNamed(new QCheckBox(QStringLiteral("使用新发票格式"), lower), "ckNewFPGS");
    ckQYKPXT = settingsNamed(new QCheckBox(QStringLiteral("启用财政开票系统"), lower), "ckQYKPXT");
    ckDYYBFP->setChecked(p.insuranceInvoice);
    ckBLHSC0->setChecked(p.medicalRecordPage);
    ckPJHSC0->setChecked(p.autoReceiptNo);
    ckNewFPGS->setChecked(p.newInvoiceFormat);
    ckQYKPXT->setChecked(p.invoicingSystem);
    // These three show their stored state but cannot be changed here. They still have to be filled
    // before saving, because BtnConfirmClick reads them back like the others.
    for (QCheckBox* c : {ckDYYBFP, ckBLHSC0, ckPJHSC0})
        c->setEnabled(false);
    // Display only: the box is disabled, has no member and is not read by BtnConfirmClick. A
    // missing parameter counts as "N" through the default passed to parameterValue.
    auto* ckJKAJEBSJ = settingsNamed(new QCheckBox(QStringLiteral("收费员缴款按交接班时间"), lower), "ckJKAJEBSJ");
    ckJKAJEBSJ->setChecked(session::parameterValue(QStringLiteral("SF_JKSFAJJBSJ"), QStringLiteral("N")) == u"Y");
    ckJKAJEBSJ->setEnabled(false);
    // r is the next free grid row and moves on with the last widget of a row. The six boxes take
    // rows 0 to 5, the format caption row 6, the three format buttons row 7 and the port box row
    // 8, so a new row can be inserted without renumbering.
    int r = 0;
    for (QCheckBox* c : {ckDYYBFP, ckBLHSC0, ckPJHSC0, ckNewFPGS, ckQYKPXT, ckJKAJEBSJ})
        lowerRows->addWidget(c, r++, 0, 1, 3);
    lowerRows->addWidget(new QLabel(QStringLiteral("缴款单格式:"), lower), r++, 0);
    // These three have lower as their direct parent, which makes them one exclusive group. Format
    // "0" checks the first and "3" the last; any other code shows as the new format, and clicking
    // that one writes "2".
    auto* ckMRGE = settingsNamed(new QRadioButton(QStringLiteral("按默认格式打印"), lower), "ckMRGE");
    auto* ckNewGS = settingsNamed(new QRadioButton(QStringLiteral("按新格式打印"), lower), "ckNewGS");
    auto* ckKJPZ = settingsNamed(new QRadioButton(QStringLiteral("会计凭证格式"), lower), "ckKJPZ");
    (session::chargeParameters.slips.handInSlipFormat == u"0" ? ckMRGE : session::chargeParameters.slips.handInSlipFormat == u"3" ? ckKJPZ : ckNewGS)->setChecked(true);
    lowerRows->addWidget(ckMRGE, r, 0);
    lowerRows->addWidget(ckNewGS, r, 1);
    lowerRows->addWidget(ckKJPZ, r++, 2);
    // The hand-in slip format and the reader port apply at once, for the running program only.
    const std::pair<QRadioButton*, const char*> formats[] = {{ckMRGE, "0"}, {ckNewGS, "2"}, {ckKJPZ, "3"}};
    // The handlers use clicked, which setChecked does not emit, so the initial selection above
    // leaves the session value untouched. Each lambda copies the pointer to a string literal,
    // which outlives the local array.
    for (const auto& [button, code] : formats)
        connect(button, &QRadioButton::clicked, this, [code] { session::chargeParameters.slips.handInSlipFormat = QString::fromLatin1(code); });
    auto* ckICKDK = settingsNamed(new QCheckBox(QStringLiteral("端口占用"), lower), "ckICKDK");
    ckICKDK->setChecked(session::gCardPortInUse == u"1");
    // Stored as the text "1" or "0", not as a bool, to match the comparison with "1" above. Cancel
    // does not undo the click.
    connect(ckICKDK, &QCheckBox::clicked, this,
            [](bool on) { session::gCardPortInUse = on ? QStringLiteral("1") : QStringLiteral("0"); });
    lowerRows->addWidget(ckICKDK, r++, 0);
    // Session values shown for information in read-only fields; BtnConfirmClick does not collect
    // them.
    const std::tuple<const char*, const char*, QString> shown[] = {
        {"收费员交接班时间:", "edMZJZBSJ", session::chargeParameters.lists.cashierHandoverTime},
        {"统计开始时间:", "edTJFromTime", session::chargeParameters.lists.statStartTime},
        {"统计截止时间:", "edTJToTime", session::chargeParameters.lists.statEndTime}};
    for (const auto& [caption, name, value] : shown) {
        lowerRows->addWidget(new QLabel(QString::fromUtf8(caption), lower), r, 0);
        auto* e = settingsNamed(new QLineEdit(value, lower), name);
        e->setReadOnly(true);
        lowerRows->addWidget(e, r++, 1, 1, 2);
    }
    lowerRows->addWidget(new QLabel(QStringLiteral("医保目录："), lower), r, 0);
    lowerRows->addWidget(settingsNamed(new QLabel(session::loginIni.insuranceClient.exchangeDir, lower), "lbYBJK"), r++, 1, 1, 2);
    right->layout()->addWidget(lower);

    auto* buttons = new QHBoxLayout;
    auto* ok = settingsNamed(new QPushButton(QStringLiteral("确定(&Q)"), this), "BtnConfirm");
    auto* cancel = settingsNamed(new QPushButton(QStringLiteral("取消(&C)"), this), "BtnCancel");
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    right->layout()->addItem(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnConfirmClick(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Collects the widgets, has them checked, saves them and closes. A refusal or a failed save
// returns early and leaves the dialog open with the entries intact.
void TfrmMZSF_SysParams::BtnConfirmClick()
{
    SysParams p;
    p.imeName = edInputMethod->currentText();
    p.lookupMethodName = edInputMethodType->currentText();
    p.matchModeText = edPPFX00->currentText();
    p.recordCount = edJLS000->text();
    p.validDays = edGHYXTS->text();
    p.showToolbar = ckShowKJ->isChecked();
    // Reverses the choice made in pair: preview checked gives "N", otherwise "Y". A stored value
    // that was neither is therefore written as "Y" on the next save.
    auto direct = [](QRadioButton* preview) { return preview->isChecked() ? QStringLiteral("N") : QStringLiteral("Y"); };
    p.invoiceDirect = direct(ckFPPreview);
    p.regSlipDirect = direct(ckMZGHDPreview);
    p.depositSlipDirect = direct(ckMZYJJPreview);
    p.dailyListDirect = direct(ckRQDPreview);
    p.medicalRecordDirect = direct(ckMZBLPreview);
    p.statementDirect = direct(ckMZJSDPreview);
    // The order mirrors the constructor: first button "N", second "Y", neither of them "M".
    p.settlementMode = ckDYFP->isChecked() ? QStringLiteral("N") : ckDYJSD->isChecked() ? QStringLiteral("Y") : QStringLiteral("M");
    p.depositRefundSlip = ckDYYJJTK->isChecked() ? QStringLiteral("Y") : QStringLiteral("N");
    p.refundStatement = ckDYFP_TK->isChecked() ? QStringLiteral("N") : QStringLiteral("Y");
    p.insuranceInvoice = ckDYYBFP->isChecked();
    p.medicalRecordPage = ckBLHSC0->isChecked();
    p.autoReceiptNo = ckPJHSC0->isChecked();
    p.newInvoiceFormat = ckNewFPGS->isChecked();
    p.invoicingSystem = ckQYKPXT->isChecked();
    // The check runs before anything is written. refusal->control is an object name; if no child
    // has it, findChild returns null and only the message is shown.
    if (const auto refusal = CheckSysParams(p, InstalledInputMethods())) {
        ui::message(this, refusal->caption, refusal->text, refusal->question ? Icon::Question : Icon::None);
        if (auto* w = findChild<QWidget*>(refusal->control))
            w->setFocus();
        return;
    }
    const SaveOutcome out = SaveSysParams(hisDb(), session::gOperatorId, p);
    if (!out.saved) {
        settingsFailed(this, out.userMessage, out.systemMessage);
        return;
    }
    // Reached only after a successful save, so open windows do not pick up lookup settings that
    // were refused or failed to store.
    ApplyLookupSettingsToOpenWindows();
    accept();
}

// ---------------------------------------------------------------- report paper

TfrmZYSF_PageSetup::TfrmZYSF_PageSetup(QWidget* parent) : QDialog(parent)
{
    settingsDialogFrame(this, "frmZYSF_PageSetup", QStringLiteral("报表纸张设置"));
    auto* rows = new QGridLayout(this);
    rows->addWidget(new QLabel(QStringLiteral("页面设置 "), this), 0, 0);
    rows->addWidget(new QLabel(QStringLiteral("纸张类型:"), this), 1, 0);
    cmbpage = settingsCombo(this, "cmbpage", PaperNames(), false);
    rows->addWidget(cmbpage, 1, 1, 1, 2);
    rows->addWidget(new QLabel(QStringLiteral("宽:"), this), 2, 0);
    // The fields start with the operator's current size from the session, not with the size of the
    // paper selected in the list.
    edWidth = settingsNamed(new QLineEdit(session::chargeParameters.operatorPrinting.userPageWidth, this), "edWidth");
    rows->addWidget(edWidth, 2, 1);
    rows->addWidget(new QLabel(QStringLiteral("厘米"), this), 2, 2);
    rows->addWidget(new QLabel(QStringLiteral("高:"), this), 3, 0);
    edHeight = settingsNamed(new QLineEdit(session::chargeParameters.operatorPrinting.userPageHeight, this), "edHeight");
    rows->addWidget(edHeight, 3, 1);
    rows->addWidget(new QLabel(QStringLiteral("厘米"), this), 3, 2);
    auto* direction = new QGroupBox(QStringLiteral("方向"), this);
    auto* dirRow = new QHBoxLayout(direction);
    // Only "0" selects portrait; any other stored orientation selects landscape.
    ckZX = settingsNamed(new QRadioButton(QStringLiteral("纵向(&T)"), direction), "ckZX");
    ckHX = settingsNamed(new QRadioButton(QStringLiteral("横向(&L)"), direction), "ckHX");
    dirRow->addWidget(ckZX);
    dirRow->addWidget(ckHX);
    (session::chargeParameters.operatorPrinting.userPageOrientation != u"0" ? ckHX : ckZX)->setChecked(true);
    rows->addWidget(direction, 4, 0, 1, 3);
    auto* scale = settingsNamed(new QCheckBox(QStringLiteral("报表打印纸张自动扩展"), this), "ckZZZDKZ");
    scale->setChecked(session::chargeParameters.lists.paramPrintscale == u"Y");
    // Changes the session value on click, independently of the save button, so Cancel does not
    // take it back.
    connect(scale, &QCheckBox::clicked, this,
            [](bool on) { session::chargeParameters.lists.paramPrintscale = on ? QStringLiteral("Y") : QStringLiteral("N"); });
    rows->addWidget(scale, 5, 0, 1, 3);
    auto* ok = settingsNamed(new QPushButton(QStringLiteral("保存(&Q)"), this), "BtnConfirm");
    auto* cancel = settingsNamed(new QPushButton(QStringLiteral("取消(&C)"), this), "BtnCancel");
    auto* reset = settingsNamed(new QPushButton(QStringLiteral("恢复默认设置(&R)"), this), "BitBtn1");
    rows->addWidget(ok, 6, 0);
    rows->addWidget(cancel, 6, 1);
    rows->addWidget(reset, 6, 2);
    // Changing the index in code does not emit activated, so the size fields keep the operator's
    // values until a paper is picked by hand.
    cmbpage->setCurrentIndex(0);
    connect(cmbpage, &QComboBox::activated, this, [this](int i) { choosePaper(i); });
    // Resets the widgets only; nothing is stored until the save button is pressed. Sizes are
    // written with two decimals, so a default of 21 appears as 21.00.
    connect(reset, &QPushButton::clicked, this, [this] {
        ckZX->setChecked(true);
        const QSignalBlocker quiet(cmbpage);
        cmbpage->setCurrentIndex(3);
        edWidth->setText(QString::number(session::chargeParameters.lists.defaultPageWidth, 'f', 2));
        edHeight->setText(QString::number(session::chargeParameters.lists.defaultPageHeight, 'f', 2));
    });
    connect(ok, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnConfirmClick(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// A paper with a known size fills both fields and locks them. If PaperOf yields no size, the
// fields become editable and keep their present text as a starting point.
void TfrmZYSF_PageSetup::choosePaper(int index)
{
    const auto size = PaperOf(index);
    edWidth->setReadOnly(bool(size));
    edHeight->setReadOnly(bool(size));
    if (size) {
        edWidth->setText(size->width);
        edHeight->setText(size->height);
    }
}

// Passes the raw field texts on, so parsing and range checks belong to SaveReportPaper. A
// non-empty text is a refusal and is tested before saved; otherwise a mistyped size would be
// reported as a failed operation.
void TfrmZYSF_PageSetup::BtnConfirmClick()
{
    const PaperOutcome out = SaveReportPaper(hisDb(), session::gOperatorId, edWidth->text(), edHeight->text(), ckHX->isChecked());
    if (!out.text.isEmpty()) {
        ui::message(this, QStringLiteral("提示"), out.text, Icon::Question);
        if (auto* w = findChild<QWidget*>(out.control))
            w->setFocus();
        return;
    }
    if (!out.saved) {
        settingsFailed(this, out.userMessage, out.systemMessage);
        return;
    }
    accept();
}

// ---------------------------------------------------------------- overprint paper

TfrmMZSF_FPPageSetup::TfrmMZSF_FPPageSetup(QWidget* parent) : QDialog(parent)
{
    settingsDialogFrame(this, "frmMZSF_FPPageSetup", QStringLiteral("套打纸张设置"));
    // The sizes come from the database each time the dialog is built, unlike the report paper,
    // which starts from session values.
    const OverprintSizes sizes = LoadOverprintSizes(hisDb());
    auto* rows = new QVBoxLayout(this);
    // Builds one width and height box and returns its two fields in that order, ready for
    // std::tie. boxName may be null, which leaves the group box unnamed.
    auto group = [this, rows](const char* caption, const char* boxName, const char* wName, const char* hName, double w,
                              double h) {
        auto* box = new QGroupBox(QString::fromUtf8(caption), this);
        if (boxName)
            box->setObjectName(QString::fromLatin1(boxName));
        auto* g = new QGridLayout(box);
        g->addWidget(new QLabel(QStringLiteral("宽:"), box), 0, 0);
        auto* ew = settingsNamed(new QLineEdit(ShortestNumber(w), box), wName);
        g->addWidget(ew, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("高:"), box), 1, 0);
        auto* eh = settingsNamed(new QLineEdit(ShortestNumber(h), box), hName);
        g->addWidget(eh, 1, 1);
        g->addWidget(new QLabel(QStringLiteral("厘米"), box), 0, 2);
        rows->addWidget(box);
        return std::pair{ew, eh};
    };
    std::tie(edWidth, edHeight) = group("门诊发票大小设置", nullptr, "edWidth", "edHeight", sizes.invoiceWidth, sizes.invoiceHeight);
    std::tie(edGHDWidth, edGHDHeigh) = group("门诊挂号单大小设置", "GBGHDSZ", "edGHDWidth", "edGHDHeigh", sizes.slipWidth, sizes.slipHeight);
    // In print mode "1" the slip size can be seen but not edited. Its texts still go to
    // SaveOverprintSizes with the rest.
    if (session::chargeParameters.regSlip.regSlipPrintMode == u"1")
        for (QLineEdit* e : {edGHDWidth, edGHDHeigh}) {
            e->setReadOnly(true);
            e->setBackgroundRole(QPalette::Window);
        }
    auto* buttons = new QHBoxLayout;
    auto* ok = settingsNamed(new QPushButton(QStringLiteral("保存(&Q)"), this), "BtnConfirm");
    auto* cancel = settingsNamed(new QPushButton(QStringLiteral("取消(&C)"), this), "BtnCancel");
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    rows->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnConfirmClick(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Follows the same three outcomes as the report paper: refused text, failed save, or close. The
// four texts are passed by position, width before height and invoice before slip, so swapping two
// of them would still compile.
void TfrmMZSF_FPPageSetup::BtnConfirmClick()
{
    const PaperOutcome out = SaveOverprintSizes(hisDb(), edWidth->text(), edHeight->text(), edGHDWidth->text(), edGHDHeigh->text());
    if (!out.text.isEmpty()) {
        ui::message(this, QStringLiteral("提示"), out.text, Icon::Question);
        if (auto* w = findChild<QWidget*>(out.control))
            w->setFocus();
        return;
    }
    if (!out.saved) {
        settingsFailed(this, out.userMessage, out.systemMessage);
        return;
    }
    accept();
}

// ---------------------------------------------------------------- printers

TfrmZYSF_SetupPrinters::TfrmZYSF_SetupPrinters(QWidget* parent) : QDialog(parent)
{
    settingsDialogFrame(this, "frmZYSF_SetupPrinters", QStringLiteral("打印机设置"));
    const QStringList printers = InstalledPrinters();
    auto* rows = new QGridLayout(this);
    rows->addWidget(new QLabel(QStringLiteral("系统默认打印机"), this), 0, 0);
    auto* lvlPrinter = settingsNamed(new QLineEdit(session::gDefaultPrinterName, this), "lvlPrinter");
    lvlPrinter->setReadOnly(true);
    rows->addWidget(lvlPrinter, 0, 1);
    rows->addWidget(new QLabel(QStringLiteral("其它票据打印机"), this), 1, 0);
    cbPrinters = settingsCombo(this, "cbPrinters", printers, true);
    // With no other printer set, the default printer is shown instead. Since saving takes the
    // displayed text, confirming unchanged passes the default printer's name on as the chosen one.
    cbPrinters->setCurrentText(session::gOtherPrinter.isEmpty() ? session::gDefaultPrinterName : session::gOtherPrinter);
    rows->addWidget(cbPrinters, 1, 1);
    ckGHD = settingsNamed(new QCheckBox(QStringLiteral("设置挂号单打印机(&G)"), this), "ckGHD");
    lbGHD = settingsNamed(new QLabel(QStringLiteral("挂号单打印机"), this), "lbGHD");
    cbPrinters_GHD = settingsCombo(this, "cbPrinters_GHD", printers, true);
    cbPrinters_GHD->setCurrentText(session::gRegSlipPrinter);
    ckFP = settingsNamed(new QCheckBox(QStringLiteral("设置发票打印机(&F)"), this), "ckFP");
    lbFP = settingsNamed(new QLabel(QStringLiteral("发票打印机"), this), "lbFP");
    cbPrinters_FP = settingsCombo(this, "cbPrinters_FP", printers, true);
    cbPrinters_FP->setCurrentText(session::gInvoicePrinter);
    rows->addWidget(ckGHD, 2, 0, 1, 2);
    rows->addWidget(lbGHD, 3, 0);
    rows->addWidget(cbPrinters_GHD, 3, 1);
    rows->addWidget(ckFP, 4, 0, 1, 2);
    rows->addWidget(lbFP, 5, 0);
    rows->addWidget(cbPrinters_FP, 5, 1);
    rows->addWidget(new QLabel(QStringLiteral("医保发票打印机"), this), 6, 0);
    cbPrinters_YB = settingsCombo(this, "cbPrinters_YB", printers, true);
    cbPrinters_YB->setCurrentText(session::chargeParameters.insurance.documentPrinter);
    rows->addWidget(cbPrinters_YB, 6, 1);
    rows->addWidget(new QLabel(QStringLiteral("提示：选择打印机后,按下确定键,系统将设置相关的打印机！"), this), 7, 0, 1, 2);
    // Ties each check box to the label and list it shows or hides, so both printers share one
    // piece of code.
    const std::tuple<QCheckBox*, QLabel*, QComboBox*, QString> switched[] = {
        {ckGHD, lbGHD, cbPrinters_GHD, session::gRegSlipPrinter}, {ckFP, lbFP, cbPrinters_FP, session::gInvoicePrinter}};
    for (const auto& [check, label, list, value] : switched) {
        // A printer counts as set when its name has more than blanks. The box and the visibility
        // are set together here because setChecked does not emit clicked.
        const bool on = !value.trimmed().isEmpty();
        check->setChecked(on);
        label->setVisible(on);
        list->setVisible(on);
        // Hiding the list does not clear it, so unticking and ticking again brings back the same
        // printer name.
        connect(check, &QCheckBox::clicked, this, [label, list](bool c) {
            label->setVisible(c);
            list->setVisible(c);
        });
    }
    auto* buttons = new QHBoxLayout;
    auto* ok = settingsNamed(new QPushButton(QStringLiteral("确定(&Q)"), this), "BtnConfirm");
    auto* apply = settingsNamed(new QPushButton(QStringLiteral("应用(&A)"), this), "BtnSave");
    auto* exit = settingsNamed(new QPushButton(QStringLiteral("退出(&X)"), this), "BtnExit");
    buttons->addWidget(ok);
    buttons->addWidget(apply);
    buttons->addWidget(exit);
    rows->addLayout(buttons, 8, 0, 1, 2);
    // Apply ignores the result and leaves the dialog open, whereas the confirm button closes only
    // when the save reports success.
    connect(apply, &QPushButton::clicked, this, [this] { BtnSaveClick(); });
    connect(ok, &QPushButton::clicked, this, [this] {
        if (BtnSaveClick())
            accept();
    });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
}

// Returns what ui::guard reports for the save, so the callers need no guard of their own. A hidden
// list still delivers its text; regSlipOn and invoiceOn tell SavePrinters whether the operator
// wants that printer.
bool TfrmZYSF_SetupPrinters::BtnSaveClick()
{
    PrinterChoice p;
    p.other = cbPrinters->currentText();
    p.regSlip = cbPrinters_GHD->currentText();
    p.regSlipOn = ckGHD->isChecked();
    p.invoice = cbPrinters_FP->currentText();
    p.invoiceOn = ckFP->isChecked();
    p.insurance = cbPrinters_YB->currentText();
    return ui::guard(this, [&] { SavePrinters(hisDb(), session::gOperatorId, p); });
}

} // namespace his::settings
