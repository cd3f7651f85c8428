/*
 * Serves the clerk's work on issued cards: finding a card and running an operation on it, changing
 * or reissuing it, setting or deleting its password, and looking up its details. Each of the four
 * windows here reads or takes a card number, queries the database and puts the rows into its grid
 * or holder fields. Two of them open the shared change dialog for the row picked, which checks the
 * new card and its fee, may have a deposit paid in, and then saves. The opener must set the
 * dialog's PatientId before SetMode, because the fee state is worked out for that patient. Grids
 * are filled through ShowCardGrid, and the slots that reach the database run inside ui::guard.
 */
#include "CardLifeWindows.h"
#include "printing/ui/Widgets.h"

#include "cards/engine/HospitalCardChecks.h"
#include "cards/ui/CardNoEntry.h"
#include "common/ui/DbErrorDisplay.h"
#include "interfaces/engine/CardReading.h"
#include "interfaces/engine/InsuranceClientCards.h"
#include "interfaces/engine/MagneticCardEntry.h"
#include "interfaces/ui/CardEntryControls.h"
#include "interfaces/engine/OneCardService.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "printing/ui/GridTools.h"
#include "session/LoginIni.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "widgets/ui/Messages.h"
#include "widgets/ui/ModuleRights.h"
#include "session/PasswordForms.h"
#include "widgets/ui/WindowHost.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace his::cards {

namespace {

// The blank first entry lets a search leave the sex out. The list is editable, so setCurrentText
// can show a value from the database that is not among the entries; a fixed list would ignore it.
QComboBox* lifeSexList(QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(S("edBRXB00"));
    c->setEditable(true);
    c->addItems({QString(), S("男"), S("女")});
    return c;
}

void lifeProcRefusal(const CardProcOutcome& out)
{
    widgets::ShowMessageForm(S("操作失败"), out.message, out.detail);
}

// True for Yes alone; closing the question in some other way counts as a refusal.
bool lifeAsk(QWidget* parent, const QString& caption, const QString& text)
{
    return ui::message(parent, caption, text, ui::Icon::Question, ui::Buttons::YesNo, ui::Answer::Yes) == ui::Answer::Yes;
}

// Qt reports the main Enter key as Key_Return and the one on the keypad as Key_Enter, so both are
// tested.
bool lifeEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// These two texts are compared with the window's mode text and also become the dialog's title, so
// a change in the wording changes which path btnOKClick takes.
const QString ChangeMode = S("就诊卡换卡");
const QString ReissueMode = S("就诊卡补卡");

} // namespace

// Shows just the listed columns, in the order listed, whatever order the query returns them in. A
// listed column that the rows lack is skipped, and the unlisted ones stay in the model but hidden,
// so code can still read them from a row. With rows A, B, C and the list C, A, `order` becomes 2,
// 0 and the grid shows C, A.
void ShowCardGrid(QTableView* grid, printing::ResultSetModel* model, db::ResultSet rows,
                  const std::vector<std::pair<const char*, const char*>>& columns)
{
    // Taken before the rows are moved into the model, because the loops after setRows still need
    // the number of columns.
    const QStringList names = rows.columns();
    QStringList titles;
    for (int i = 0; i < names.size(); ++i)
        titles << QString();
    std::vector<int> order;
    for (const auto& [caption, column] : columns) {
        // The match ignores case and stops at the first hit, so a name that occurs twice in the
        // result is shown once.
        for (int i = 0; i < names.size(); ++i)
            if (names[i].compare(S(column), Qt::CaseInsensitive) == 0) {
                titles[i] = S(caption);
                order.push_back(i);
                break;
            }
    }
    model->setRows(std::move(rows), titles);
    QHeaderView* header = grid->horizontalHeader();
    // Hiding everything first drops what an earlier fill of the same grid left visible.
    for (int i = 0; i < names.size(); ++i)
        grid->setColumnHidden(i, true);
    for (int v = 0; v < int(order.size()); ++v) {
        grid->setColumnHidden(order[v], false);
        // moveSection works on visual positions while `order` holds model columns. The position is
        // looked up afresh on each turn because the moves before it have shifted the sections. For
        // C, A out of A, B, C: C goes from position 2 to 0, which pushes A to 1, where the second
        // turn finds it already in place.
        header->moveSection(header->visualIndex(order[v]), v);
    }
}

// --- the card change dialog ---

TfrmMZSF_ChangeCard::TfrmMZSF_ChangeCard(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("frmMZSF_ChangeCard"));
    setWindowTitle(S("换卡"));
    edICKH00 = printing::namedEdit(this, "edICKH00", true);
    BitBtn1 = printing::namedButton(this, "BitBtn1", "读卡(&R)");
    edBRXM00 = printing::namedEdit(this, "edBRXM00", true);
    edBRXB00 = printing::namedEdit(this, "edBRXB00", true);
    edCSRQ00 = printing::namedEdit(this, "edCSRQ00", true);
    edBRBLH0 = printing::namedEdit(this, "edBRBLH0", true);
    edSFZH00 = printing::namedEdit(this, "edSFZH00", true);
    edGRZHYE = printing::namedEdit(this, "edGRZHYE", true);
    edGRZHYE->setText(S("0"));
    // Never shown: it carries the old card's number from the window that opens the dialog to
    // btnOKClick.
    edOLDICKH = printing::namedEdit(this, "edOLDICKH", true);
    edOLDICKH->hide();
    ckSQKF = new QCheckBox(S("收取卡费(&S)"), this);
    ckSQKF->setObjectName(S("ckSQKF"));
    btnOK = printing::namedButton(this, "btnOK", "换卡(&Q)");
    BitBtn3 = printing::namedButton(this, "BitBtn3", "退出(&X)");
    btnOK->setEnabled(false);

    auto* form = new QFormLayout;
    auto* cardRow = new QHBoxLayout;
    cardRow->addWidget(edICKH00);
    cardRow->addWidget(BitBtn1);
    form->addRow(S("新就诊卡"), cardRow);
    form->addRow(S("姓    名"), edBRXM00);
    form->addRow(S("性别"), edBRXB00);
    form->addRow(S("出生年月"), edCSRQ00);
    form->addRow(S("病 历 号"), edBRBLH0);
    form->addRow(S("证件编号"), edSFZH00);
    form->addRow(S("个人账户"), edGRZHYE);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ckSQKF);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(BitBtn3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(edOLDICKH);
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { ui::guard(this, [&] { readCard(); }); });
    connect(btnOK, &QPushButton::clicked, this, [this] { ui::guard(this, [&] { btnOKClick(); }); });
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
    // Follows the text however it changes, by typing, by a card read or by clear(), so refusing a
    // card also switches the button off again.
    connect(edICKH00, &QLineEdit::textChanged, this, [this](const QString& t) { btnOK->setEnabled(!t.trimmed().isEmpty()); });
    edICKH00->installEventFilter(this);
}

// PatientId must be set before this call, since CardChangeSetup is given it. The settings are
// loaded first for the same reason. The state returned supplies the button's caption and whether
// the fee box is ticked and open to the clerk.
void TfrmMZSF_ChangeCard::SetMode(const QString& mode)
{
    m_settings = CardChangeSettings::load();
    m_state = CardChangeSetup(hisDb(), m_settings, mode, PatientId);
    setWindowTitle(mode);
    btnOK->setText(m_state.okCaption);
    edGRZHYE->setText(S("0"));
    ckSQKF->show();
    ckSQKF->setChecked(m_state.feeTicked);
    ckSQKF->setEnabled(m_state.feeEnabled);
}

void TfrmMZSF_ChangeCard::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    SetupCardNoEdit(BitBtn1, edICKH00);
}

// Fills the new card's number in one of two ways. With HealthCardMode set it comes from
// ExchangeYktCardInfo, and a result other than 0 leaves the fields as they were; the price is then
// looked up in btnOKClick. Otherwise the registered card is read and checked at once by
// CheckNewCard.
void TfrmMZSF_ChangeCard::readCard()
{
    if (HealthCardMode != 0) {
        ui::DialogAsk ask(this);
        interfaces::YktHolder holder;
        holder.deptId = session::gCitizenCardIssuerCode;
        if (interfaces::ExchangeYktCardInfo(ask, S("4"), holder) != 0)
            return;
        HealthCardId = holder.cardNo.trimmed();
        // A prefix setting of "N" means no prefix. With prefix "A" and number 123 the field shows
        // A123, with "N" it shows 123; HealthCardId keeps the bare 123 in both cases, and the save
        // receives both forms.
        edICKH00->setText(m_settings.healthCardPrefix == u"N" ? HealthCardId : m_settings.healthCardPrefix + HealthCardId);
        return;
    }
    edICKH00->setText(ReadRegisteredCard(S("1")).cardNo);
    CheckNewCard();
}

// Looks up the price of the card in the field. A card for which BlankCardPrice gives no value is
// refused and the field cleared, which also disables btnOK. An empty field just resets the price
// without a message.
void TfrmMZSF_ChangeCard::CheckNewCard()
{
    // Reset first, so that a refused or empty card does not keep the price of the one before it.
    m_price = Money();
    if (edICKH00->text().trimmed().isEmpty())
        return;
    const auto price = BlankCardPrice(hisDb(), edICKH00->text().trimmed());
    if (!price) {
        ui::message(this, S("提示"), S("该卡非法,请确认!"), ui::Icon::Question);
        edICKH00->clear();
        edICKH00->setFocus();
        return;
    }
    m_price = *price;
}

// Runs the change in a fixed order: auditor, price, fee against the balance, deposit if short,
// save. A refusal at the auditor, price or fee question leaves the dialog open with nothing saved.
void TfrmMZSF_ChangeCard::btnOKClick()
{
    // The auditor is asked for when the rule is "Y" or "YN" and the card flag is "1"; otherwise
    // the && chain stops before the password form opens.
    if ((m_settings.auditorRule == u"Y" || m_settings.auditorRule == u"YN") && m_state.cardFlag == u"1"
        && !widgets::VerifyAuditor(S("换卡审核"), S("审核人")))
        return;
    const QString cardNo = edICKH00->text().trimmed();
    // A health card may have no price and then skips this block, while another card without one is
    // refused through CheckNewCard, which shows the message and clears the field.
    if (HealthCardMode == 0 || BlankCardPrice(hisDb(), cardNo)) {
        // The price is always read again: the deposit check and the fee use the card's own.
        const auto price = BlankCardPrice(hisDb(), cardNo);
        if (HealthCardMode == 0 && !price) {
            CheckNewCard();
            return;
        }
        m_price = price.value_or(Money());
    }
    // The fee box as the clerk left it.
    m_state.feeTicked = ckSQKF->isChecked();
    m_state.feeEnabled = ckSQKF->isEnabled();
    const CardFeeCheck fee = CheckCardFeeBalance(hisDb(), m_settings, m_state, PatientId, m_price);
    // Kept so that both failure paths below can tell the clerk that the deposit went through
    // although the change did not.
    bool toppedUp = false;
    if (fee.applies && fee.shortOfFee) {
        if (!lifeAsk(this, S("提示"), fee.question()))
            return;
        // The deposit is its own save: it stands whatever the change does next.
        int result = 0;
        // The deposit window gets its set-up as "name:argument" texts, among them the card's price
        // as the amount and the patient to load.
        if (widgets::mainWindowHost())
            result = widgets::runModalWindow(S("TfrmMZSF_MZYJJ0_Reg000"),
                                           {S("CardDepositCheck:1"), S("CardDeposit:") + m_price.plainText(), S("ChargeCardFee:1"),
                                            S("SetMode:收预交金"), S("LoadPatient:") + QString::number(PatientId)},
                                           *widgets::mainWindowHost(), S("门诊预交金收款处理"));
        // Without a main window `result` is still 0, which is QDialog::Rejected, so that case ends
        // like a cancelled deposit: the dialog closes and the card is not changed.
        if (result != QDialog::Accepted) {
            reject();
            return;
        }
        toppedUp = true;
    }
    CardChangeInput in;
    in.patientId = PatientId;
    in.newCardNo = cardNo;
    // Empty for a reissue, where the opening window passes no old card.
    in.oldCardNo = edOLDICKH->text().trimmed();
    // The box counts only while it is visible; a card flag of "2" charges the fee whatever the box
    // says. An unticked box with flag "2" therefore still gives true.
    in.chargeFee = (ckSQKF->isChecked() && ckSQKF->isVisible()) || m_state.cardFlag == u"2";
    in.healthCard = HealthCardMode != 0;
    in.healthCardId = HealthCardId;
    in.issuerCode = session::gCitizenCardIssuerCode;
    // toLongLong yields 0 when the parameter is blank or not a number.
    in.feeItemId = session::parameterValue(S("IC_SFDM")).trimmed().toLongLong();
    ui::DialogAsk ask(this);
    CardProcOutcome out;
    // Caught here rather than left to the guard around the click, so that the deposit notice can
    // follow the error. The dialog stays open in this case.
    try {
        out = SaveCardChange(hisDb(), ask, m_settings, in, session::loggedInOperator());
    } catch (const std::exception& e) {
        common::ShowDbError(S("操作失败"), S("系统操作失败!"), QString::fromUtf8(e.what()));
        if (toppedUp)
            ui::message(this, S("提示"), S("预交金已交款成功,换卡操作未完成!"), ui::Icon::Warning);
        return;
    }
    // A refusal without a message shows no error box of its own; the deposit notice still appears
    // if money was taken. The dialog stays open for another try.
    if (!out.done) {
        if (!out.message.isEmpty())
            lifeProcRefusal(out);
        // The deposit just taken was saved on its own: it stays on the account.
        if (toppedUp)
            ui::message(this, S("提示"), S("预交金已交款成功,换卡操作未完成!"), ui::Icon::Warning);
        return;
    }
    // The window title is the mode given to SetMode, so the text names the operation just done,
    // for instance 就诊卡换卡.
    ui::message(this, S("提示"), S("恭喜,") + windowTitle() + S("操作成功!"), ui::Icon::Information);
    accept();
}

// Hands each key pressed in the card field to the magnetic card entry before the edit itself sees
// it. Enter is then consumed, because QDialog would otherwise take it as a press of its default
// button.
bool TfrmMZSF_ChangeCard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edICKH00 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // When the guard reports failure the field is emptied, which also disables btnOK, so a
        // number from a failed entry cannot be confirmed.
        if (!ui::guard(this, [&] { interfaces::MagneticCardKeyPress(S("0"), S("1"), edICKH00, key); }))
            edICKH00->clear();
        if (edICKH00->text().trimmed().isEmpty())
            edICKH00->setFocus();
        if (lifeEnter(key)) {
            if (!edICKH00->text().trimmed().isEmpty())
                ui::guard(this, [&] { CheckNewCard(); });
            // CheckNewCard may just have cleared the field and so disabled the button; the focus
            // moves on only when a number is still there.
            if (btnOK->isEnabled())
                btnOK->setFocus();
            return true;
        }
        return false;
    }
    return QDialog::eventFilter(watched, event);
}

// --- the card operations window ---


TfrmMZSF_LostCardInfo::TfrmMZSF_LostCardInfo(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_LostCardInfo"));
    gbSearch = new QGroupBox(S("查询病人信息(&S)"), this);
    gbSearch->setObjectName(S("gbSearch"));
    edBRXM00 = printing::namedEdit(gbSearch, "edBRXM00");
    edBRXB00 = lifeSexList(gbSearch);
    edBRBLH0 = printing::namedEdit(gbSearch, "edBRBLH0");
    edSFZH00 = printing::namedEdit(gbSearch, "edSFZH00");
    edKMH000 = printing::namedEdit(gbSearch, "edKMH000");
    edICKH00 = printing::namedEdit(gbSearch, "edICKH00", true);
    edICKMM0 = printing::namedEdit(gbSearch, "edICKMM0");
    edICKMM0->setEchoMode(QLineEdit::Password);
    // The card number and password edits stay out of sight; the number is filled by the card read
    // and still goes into the search.
    edICKH00->hide();
    edICKMM0->hide();
    BitBtn1 = printing::namedButton(gbSearch, "BitBtn1", "读卡(&R)");
    BitBtn3 = printing::namedButton(gbSearch, "BitBtn3", "查询(&U)");
    auto* search = new QHBoxLayout(gbSearch);
    for (auto [caption, w] : std::initializer_list<std::pair<const char*, QWidget*>>{
             {"姓名", edBRXM00}, {"性别", edBRXB00}, {"病历号", edBRBLH0}, {"证件编号", edSFZH00}, {"卡面号", edKMH000}}) {
        search->addWidget(new QLabel(S(caption), gbSearch));
        search->addWidget(w);
    }
    search->addWidget(edICKH00);
    search->addWidget(edICKMM0);
    search->addWidget(BitBtn1);
    search->addWidget(BitBtn3);
    m_model = new printing::ResultSetModel(this);
    DBGrid1 = printing::rowList(this, "DBGrid1", m_model);
    btnOK = printing::namedButton(this, "btnOK", "确定(&Q)");
    BitBtn2 = printing::namedButton(this, "BitBtn2", "退出(&X)");
    // Alt+Q is the operation's own button and Alt+R the card read: the card changes take their own keys.
    btnHK = printing::namedButton(this, "btnHK", "医保卡更换(&H)");
    BtnXMJKK = printing::namedButton(this, "BtnXMJKK", "健康卡更换(&J)");
    BtnXMJKK->hide();
    btnOK->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnHK);
    buttons->addWidget(BtnXMJKK);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gbSearch);
    layout->addWidget(DBGrid1);
    layout->addLayout(buttons);

    // Wraps a handler to run inside ui::guard. The handler is captured by copy because the slot
    // outlives this constructor's locals.
    const auto guarded = [this](auto f) { return [this, f] { ui::guard(this, [&] { f(); }); }; };
    connect(BitBtn3, &QPushButton::clicked, this, guarded([this] { BitBtn3Click(); }));
    connect(btnOK, &QPushButton::clicked, this, guarded([this] { btnOKClick(); }));
    connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);
    // Shares btnOKClick with the ordinary button; the flag set here is what makes the change
    // dialog open in health card mode.
    connect(BtnXMJKK, &QPushButton::clicked, this, guarded([this] {
                HealthCardChange = 1;
                btnOKClick();
            }));
    // Repeats the test by which rowChanged shows this button, so a click without a fitting row
    // does nothing.
    connect(btnHK, &QPushButton::clicked, this, guarded([this] {
                const db::Row* row = currentRow();
                if (!row || row->integer(u"FBBH00") != 3)
                    return;
                ui::DialogAsk ask(this);
                interfaces::ReplaceInsuranceCard(ask, row->integer(u"BRID00"));
            }));
    // The focus is set before the search, since SearchCards then moves it to the grid or, with
    // nothing found, to the record number.
    connect(BitBtn1, &QPushButton::clicked, this, guarded([this] {
                edICKH00->setText(ReadAndCheckIcCard(S("1")).cardNo);
                (edICKMM0->isEnabled() && edICKMM0->isVisible() ? edICKMM0 : edICKH00)->setFocus();
                if (!edICKH00->text().trimmed().isEmpty())
                    SearchCards();
            }));
    // A number left from an earlier card read would otherwise narrow the search for the record
    // number now being typed.
    connect(edBRBLH0, &QLineEdit::textChanged, this, [this] { edICKH00->clear(); });
    // The connection belongs to the grid's current selection model. It lasts because searches
    // refill the same m_model; setting another model on the grid would lose it.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { rowChanged(); });
    for (QWidget* w : std::initializer_list<QWidget*>{edBRXM00, edBRXB00, edBRBLH0, edSFZH00, edKMH000, DBGrid1})
        w->installEventFilter(this);
    // While the window lives, a wheel turn over any grid moves its current row as Up and Down would.
    m_hook = new printing::GridWheelRows(this);
    rowChanged();
}

TfrmMZSF_LostCardInfo::~TfrmMZSF_LostCardInfo()
{
}

// Accepts the one set-up call this window knows, SetMode, and answers false to other names.
bool TfrmMZSF_LostCardInfo::applySetup(const widgets::SetupCall& call)
{
    if (call.name == QLatin1String("SetMode")) {
        SetMode(call.argument);
        return true;
    }
    return false;
}

// Turns the mode text into the operation's code and captions. The insurance card button is hidden
// until rowChanged finds a row that it fits.
void TfrmMZSF_LostCardInfo::SetMode(const QString& mode)
{
    Mode = CardOperationModeOf(mode);
    btnHK->hide();
    setWindowTitle(Mode.caption);
    gbSearch->setTitle(Mode.groupCaption);
    btnOK->setText(Mode.okCaption);
}

void TfrmMZSF_LostCardInfo::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window gets further show events, for example when it is restored after being minimised;
    // the set-up and the focus change below run on the first one alone.
    if (m_shown)
        return;
    m_shown = true;
    SetupCardNoEdit(BitBtn1, edICKH00);
    edICKH00->hide();
    HealthCardChange = 0;
    // Without rows in this view the title says that the function cannot be used, and the card and
    // password edits are locked. The notice is appended to the title, so SetMode has to come
    // before the first show: a later call would overwrite it.
    if (hisDb().query(S(" select  *  from  vw_sf_brjflb  ")).empty()) {
        setWindowTitle(windowTitle() + S(" [ **系统未设置可用的预交金账户名称,本功能无法使用!** ]"));
        edICKH00->setReadOnly(true);
        edICKMM0->setEnabled(false);
    }
    // It is "N" that shows the button, and "N" is also the value passed along with the parameter's
    // name; other values hide it.
    BtnXMJKK->setVisible(session::parameterValue(S("SF_SFXSSMKJK"), S("N")).trimmed().toUpper() == u"N");
    edBRBLH0->setFocus();
}

// Null when no row is current. The pointer leads into the model's own rows, so it must not be kept
// across a new search, which replaces them.
const db::Row* TfrmMZSF_LostCardInfo::currentRow() const
{
    const int row = DBGrid1->currentIndex().row();
    if (row < 0 || row >= int(m_model->rows().size()))
        return nullptr;
    return &m_model->rows()[row];
}

// Brings the buttons in line with the grid: btnOK needs at least one row, btnHK a current row
// whose FBBH00 is 3.
void TfrmMZSF_LostCardInfo::rowChanged()
{
    btnOK->setEnabled(m_model->rowCount() > 0);
    const db::Row* row = currentRow();
    btnHK->setVisible(row && row->integer(u"FBBH00") == 3);
}

void TfrmMZSF_LostCardInfo::SearchCards()
{
    CardSearchFields f{edBRXM00->text(), edBRXB00->currentText(), edBRBLH0->text(), edSFZH00->text(), edICKH00->text(),
                       edKMH000->text()};
    // The namespace has to be written out, because inside this class plain SearchCards would find
    // the member function.
    ShowCardGrid(DBGrid1, m_model, cards::SearchCards(hisDb(), Mode, f),
                 {{"卡类别", "KLBMC0"}, {"就诊卡号", "ICKH00"}, {"姓名", "BRXM00"}, {"性别", "BRXB00"}, {"出生日期", "BRCSRQ"},
                  {"病历号", "BRBLH0"}, {"费别", "FBMC00"}, {"医疗保险号", "YBID00"}, {"证件类型", "BRZJLX"},
                  {"证件编号", "BRZJBH"}, {"卡面号", "KMH000"}});
    // The buttons are updated before the message, so btnOK is already off while the clerk reads
    // it.
    if (m_model->rowCount() == 0) {
        rowChanged();
        ui::message(this, S("系统提示"), S("系统查找不到满足条件的记录！"), ui::Icon::Question);
        edBRBLH0->setFocus();
        return;
    }
    DBGrid1->selectRow(0);
    // Called directly as well, so the buttons fit the new rows whether or not selecting row 0
    // signals a change.
    rowChanged();
    DBGrid1->setFocus();
}

// With the parameter on "Y" a search needs at least one filled field, spaces not counting. The
// hidden card number is not among those tested. The card read and Enter in a field call
// SearchCards directly, having checked for a value of their own.
void TfrmMZSF_LostCardInfo::BitBtn3Click()
{
    if (session::parameterValue(S("SF_BKDJCXTJBNQWK"), S("N")).trimmed() == u"Y") {
        bool any = false;
        for (const QString& t : {edBRBLH0->text(), edBRXM00->text(), edBRXB00->currentText(), edSFZH00->text(), edKMH000->text()})
            any = any || !t.trimmed().isEmpty();
        if (!any) {
            widgets::ShowWarningBox(S("至少应输入一个查询条件!"));
            return;
        }
    }
    SearchCards();
}

// Asks for confirmation and an auditor's consent, then either runs the operation at once or, for a
// change or reissue, opens the change dialog, since those need a new card.
void TfrmMZSF_LostCardInfo::btnOKClick()
{
    const db::Row* picked = currentRow();
    if (!picked)
        return;
    // Copied because the question and the dialogs below run their own event loops, and a search
    // replaces the rows that the pointer leads into.
    const db::Row row = *picked;
    // A health card change counts for this one confirmation only.
    const int healthCard = HealthCardChange;
    HealthCardChange = 0;
    if (!lifeAsk(this, S("确认"), S("确定对就诊卡进行 -") + Mode.mode + S("操作吗?")))
        return;
    if (!widgets::CheckAuditorIfRequired(Mode.mode, S("审核人"), S("SF_SHRXKHWH"), S("-1")))
        return;
    // The three conditions must hold together: FBBH00 of 3, operation code "4" and ICKLB0 of "2".
    // The same card passes here under a different operation code.
    if (row.integer(u"FBBH00") == 3 && Mode.code == u"4" && row.str(u"ICKLB0").trimmed() == u"2") {
        ui::message(this, S("错误"), S("医保卡不能进行作废操作"), ui::Icon::Warning);
        return;
    }
    // These operations finish in one procedure call and close the window. On a refusal the message
    // is shown and the window stays open with its rows.
    if (Mode.mode != ChangeMode && Mode.mode != ReissueMode) {
        const CardProcOutcome out = RunCardOperation(hisDb(), row.str(u"ICKH00"), Mode.code, session::gOperatorId);
        if (!out.done) {
            lifeProcRefusal(out);
            return;
        }
        close();
        return;
    }
    TfrmMZSF_ChangeCard dialog(this);
    // Must come before SetMode, which works out the fee state for this patient.
    dialog.PatientId = row.integer(u"BRID00");
    dialog.HealthCardMode = healthCard;
    dialog.SetMode(Mode.mode);
    // A reissue passes no old card number, a change passes the number of the row picked.
    dialog.edOLDICKH->setText(Mode.mode == ReissueMode ? QString() : row.str(u"ICKH00"));
    dialog.edBRXM00->setText(row.str(u"BRXM00"));
    dialog.edBRXB00->setText(row.str(u"BRXB00"));
    dialog.edCSRQ00->setText(row.str(u"BRCSRQ"));
    dialog.edBRBLH0->setText(row.str(u"BRBLH0"));
    dialog.edSFZH00->setText(row.str(u"BRZJBH"));
    // The same search runs again so that the grid shows the state after the save.
    if (ui::runModal(dialog) == QDialog::Accepted)
        SearchCards();
}

// Handles Enter alone: from the grid it returns to the record number, from a filled field it
// searches, from a blank one it moves to the next field. It is consumed in each case; other keys
// go on to the widget.
bool TfrmMZSF_LostCardInfo::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !lifeEnter(static_cast<QKeyEvent*>(event)->key()))
        return QWidget::eventFilter(watched, event);
    if (watched == DBGrid1) {
        edBRBLH0->setFocus();
        return true;
    }
    QString text;
    // The sex list is not a QLineEdit, so the cast gives null for it and its text is taken in the
    // second branch.
    if (auto* e = qobject_cast<QLineEdit*>(watched))
        text = e->text();
    else if (watched == edBRXB00)
        text = edBRXB00->currentText();
    if (!text.trimmed().isEmpty()) {
        ui::guard(this, [&] { SearchCards(); });
        return true;
    }
    focusNextChild();
    return true;
}

// --- the card password window ---

TfrmMZSF_BackCardInfo::TfrmMZSF_BackCardInfo(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_BackCardInfo"));
    setWindowTitle(S("就诊卡操作"));
    auto* cardBox = new QGroupBox(S("就诊卡信息"), this);
    edICKH00 = printing::namedEdit(cardBox, "edICKH00", true);
    BitBtn1 = printing::namedButton(cardBox, "BitBtn1", "读卡(&R)");
    edICKMM0 = printing::namedEdit(cardBox, "edICKMM0");
    edICKMM0->setEchoMode(QLineEdit::Password);
    BitBtn2 = printing::namedButton(cardBox, "BitBtn2", "查询(&U)");
    auto* cardRow = new QHBoxLayout(cardBox);
    cardRow->addWidget(new QLabel(S("就诊卡号"), cardBox));
    cardRow->addWidget(edICKH00);
    cardRow->addWidget(BitBtn1);
    cardRow->addWidget(new QLabel(S("口令"), cardBox));
    cardRow->addWidget(edICKMM0);
    cardRow->addWidget(BitBtn2);
    auto* holderBox = new QGroupBox(S("病人信息"), this);
    auto* holder = new QFormLayout(holderBox);
    // Paired by position with `columns` below, 25 entries in each. The tenth field, edBRFBMC,
    // takes the tenth column, FBMC00, so names need not match but the order must. An entry added
    // to one list needs its partner at the same place in the other, or the later fields show wrong
    // data and the index can run past the end.
    const std::pair<const char*, const char*> fields[] = {
        {"edBRXM00", "姓    名"}, {"edBRXB00", "性    别"}, {"edBRCSRQ", "出生日期"}, {"edBRBLH0", "病 历 号"},
        {"edBRZJLX", "证件类型"}, {"edBRZJBH", "证件号码"}, {"edMRN000", "病 案 号"}, {"edBRMZ00", "民    族"},
        {"edBRZY00", "职    业"}, {"edBRFBMC", "费    别"}, {"edBRHYZK", "婚姻状况"}, {"edBRXX00", "血    型"},
        {"edBRGJ00", "国籍"}, {"edBRDYFW", "地域范围"}, {"edBRJKQK", "健康状况"}, {"edBRZTQK", "职退情况"},
        {"edBRLX00", "病人类型"}, {"edTYDWMC", "单位名称"}, {"edBRDH00", "家庭电话"}, {"edBRJTDZ", "家庭地址"},
        {"edBRYB00", "邮    编"}, {"edBRLXXM", "联 系 人"}, {"edBRLXDH", "联系人电话"}, {"edBRLXGX", "联系人关系"},
        {"edBRLXDZ", "联系人地址"}};
    const char* columns[] = {"BRXM00", "BRXB00", "BRCSRQ", "BRBLH0", "BRZJLX", "BRZJBH", "MRN000", "BRMZ00", "BRZY00",
                             "FBMC00", "BRHYZK", "BRXX00", "BRGJ00", "BRDYFW", "BRJKQK", "BRZTQK", "BRLX00", "TYDWMC",
                             "BRDH00", "BRJTDZ", "BRYB00", "BRLXXM", "BRLXDH", "BRLXGX", "BRLXDZ"};
    int i = 0;
    for (const auto& [name, caption] : fields) {
        QLineEdit* e = printing::namedEdit(holderBox, name, true);
        holder->addRow(S(caption), e);
        holderFields.emplace_back(e, columns[i++]);
    }
    edNewPass = printing::namedEdit(this, "edNewPass");
    edNewPass->setEchoMode(QLineEdit::Password);
    lbNewPass = new QLabel(S("新口令"), this);
    btnOK = printing::namedButton(this, "btnOK", "确定(&Q)");
    BitBtn4 = printing::namedButton(this, "BitBtn4", "退出(&X)");
    btnOK->setEnabled(false);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lbNewPass);
    bottom->addWidget(edNewPass);
    bottom->addStretch();
    bottom->addWidget(btnOK);
    bottom->addWidget(BitBtn4);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cardBox);
    layout->addWidget(holderBox);
    layout->addLayout(bottom);

    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        ui::guard(this, [&] {
            edICKH00->setText(ReadAndCheckIcCard(S("1")).cardNo);
            (edICKMM0->isEnabled() && edICKMM0->isVisible() ? edICKMM0 : edICKH00)->setFocus();
        });
    });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { ui::guard(this, [&] { ShowCardHolder(); }); });
    connect(btnOK, &QPushButton::clicked, this, [this] { ui::guard(this, [&] { btnOKClick(); }); });
    connect(BitBtn4, &QPushButton::clicked, this, &QWidget::close);
    // The first holder field is the patient's name. It acts as the sign that a holder is shown:
    // filling it enables btnOK and clearing it disables the button, so it has to stay first in the
    // list.
    connect(holderFields.front().first, &QLineEdit::textChanged, this,
            [this](const QString& t) { btnOK->setEnabled(!t.isEmpty()); });
    edICKH00->installEventFilter(this);
    edICKMM0->installEventFilter(this);
}

bool TfrmMZSF_BackCardInfo::applySetup(const widgets::SetupCall& call)
{
    if (call.name == QLatin1String("SetMode")) {
        SetMode(call.argument);
        return true;
    }
    return false;
}

// Deleting a password needs no new one, so its label and edit are hidden. The mode text is
// compared again in ShowCardHolder and btnOKClick and has to be the same there.
void TfrmMZSF_BackCardInfo::SetMode(const QString& mode)
{
    Mode = mode;
    setWindowTitle(mode);
    const bool remove = mode == u"就诊卡口令删除";
    lbNewPass->setVisible(!remove);
    edNewPass->setVisible(!remove);
}

void TfrmMZSF_BackCardInfo::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    SetupCardNoEdit(BitBtn1, edICKH00);
}

// Empties the edits but leaves m_shown as it is; clearing the name disables btnOK, so the result
// kept there cannot be saved from the button.
void TfrmMZSF_BackCardInfo::clearHolder()
{
    for (auto& [edit, column] : holderFields)
        edit->clear();
}

// Looks up the card's holder, fills the fields and keeps the result in m_shown for btnOKClick to
// save against. A wrong password and a card without a holder both end with empty fields and btnOK
// off.
void TfrmMZSF_BackCardInfo::ShowCardHolder()
{
    const bool remove = Mode == u"就诊卡口令删除";
    const QString cardNo = edICKH00->text();
    // Deleting checks the password too when one is typed; without it an auditor must agree.
    const bool checkPassword = !remove || !edICKMM0->text().trimmed().isEmpty();
    m_shown = LookUpCardHolder(hisDb(), cardNo, edICKMM0->text(), checkPassword,
                               [](const QString& typed) { return session::LegacyEncodePassword(typed); });
    if (m_shown.wrongPassword) {
        ui::message(this, S("系统提示"), S("你所输入的就诊卡的密码不对，请重新输入密码!"), ui::Icon::Information);
        edICKMM0->selectAll();
        edICKMM0->setFocus();
        btnOK->setEnabled(false);
        clearHolder();
        return;
    }
    // With nothing found the fields are set to empty text, which removes the holder of an earlier
    // look-up and disables btnOK through the name field.
    for (auto& [edit, column] : holderFields)
        edit->setText(m_shown.found ? m_shown.holder.str(QString::fromLatin1(column)) : QString());
    if (!m_shown.found) {
        ui::message(this, S("系统提示"), S("系统查找不到该就诊卡对应的病人的账户信息，请重新输入卡号进行查找!"), ui::Icon::Information);
        if (edICKH00->isEnabled())
            edICKH00->setFocus();
        return;
    }
    // The holder is already on screen while the auditor is asked. A refusal clears the fields
    // again and so closes the way to the save.
    if (remove && !checkPassword && !widgets::CheckAuditorIfRequired(Mode, S("审核人"), S("SF_SHRXKHWH"), S("-1"))) {
        clearHolder();
        return;
    }
    // The new password edit is hidden when deleting, so the focus then stays where it is.
    if (edNewPass->isEnabled() && edNewPass->isVisible())
        edNewPass->setFocus();
}

// Saves against the holder last looked up. Deleting passes an empty new password whatever the
// hidden edit may hold. The window closes on success and stays open after a refusal.
void TfrmMZSF_BackCardInfo::btnOKClick()
{
    const bool remove = Mode == u"就诊卡口令删除";
    const CardProcOutcome out =
        SaveCardPassword(hisDb(), m_shown, edICKH00->text().trimmed(), remove ? QString() : edNewPass->text());
    if (!out.done) {
        lifeProcRefusal(out);
        return;
    }
    close();
}

// Leads the clerk along with Enter: from a filled card field to the password, and from the
// password to the look-up.
bool TfrmMZSF_BackCardInfo::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (watched == edICKH00) {
        CardEditKey(edICKH00, key);
        if (edICKH00->text().trimmed().isEmpty())
            edICKH00->setFocus();
        else if (lifeEnter(key))
            edICKMM0->setFocus();
        // Enter is consumed, while other keys still go on to the edit after CardEditKey has
        // handled them.
        return lifeEnter(key);
    }
    if (watched == edICKMM0 && lifeEnter(key)) {
        ui::guard(this, [&] { ShowCardHolder(); });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// --- card details ---

TfrmIC_KXXXXCX::TfrmIC_KXXXXCX(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmIC_KXXXXCX"));
    setWindowTitle(S("卡详细信息查询"));
    edICKH00 = printing::namedEdit(this, "edICKH00", true);
    BitBtn1 = printing::namedButton(this, "BitBtn1", "读卡(&R)");
    BtnRefresh = printing::namedButton(this, "BtnRefresh", "刷新(&R)");
    BtnExit = printing::namedButton(this, "BtnExit", "退出(&X)");
    m_cards = new printing::ResultSetModel(this);
    m_patient = new printing::ResultSetModel(this);
    DBGrid1 = printing::rowList(this, "DBGrid1", m_cards);
    DBGrid2 = printing::rowList(this, "DBGrid2", m_patient);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(S("就诊卡号"), this));
    top->addWidget(edICKH00);
    top->addWidget(BitBtn1);
    top->addWidget(BtnRefresh);
    top->addWidget(BtnExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(new QLabel(S("就诊卡信息:"), this));
    layout->addWidget(DBGrid1);
    layout->addWidget(new QLabel(S("该就诊卡对应的病人信息:"), this));
    layout->addWidget(DBGrid2);
    connect(BtnRefresh, &QPushButton::clicked, this, [this] { ui::guard(this, [&] { QueryCards(); }); });
    connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        ui::guard(this, [&] {
            // The card rows are emptied before reading, so a read that yields no number does not
            // leave the previous card in the list.
            m_cards->setRows({});
            const ReadCard read = ReadRegisteredCard(S("1"));
            if (read.cardNo.isEmpty())
                return;
            edICKH00->setText(read.cardNo);
            QueryCards();
        });
    });
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { rowChanged(); });
    edICKH00->installEventFilter(this);
}

void TfrmIC_KXXXXCX::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    SetupCardNoEdit(BitBtn1, edICKH00);
}

// Lists the cards for the number in the field and then the patient of the first one. The query
// must also return BRID00: ShowCardGrid hides it, but rowChanged reads it from the row.
void TfrmIC_KXXXXCX::QueryCards()
{
    ShowCardGrid(DBGrid1, m_cards, QueryCardDetails(hisDb(), edICKH00->text().trimmed()),
                 {{"就诊卡号", "ICKH00"}, {"卡面号", "KMH000"}, {"状态", "ZT0000"}, {"状态名称", "ZTMC00"}, {"金额", "ICKJE0"},
                  {"类别名称", "KLWBMC"}});
    // No card means no patient either, so the lower grid is emptied along with it.
    if (m_cards->rowCount() == 0) {
        m_patient->setRows({});
        ui::message(this, S("提示"), S("系统没有查找到满足条件的就诊卡信息！"), ui::Icon::Question);
        edICKH00->setFocus();
        return;
    }
    DBGrid1->selectRow(0);
    rowChanged();
}

// Shows the patient belonging to the current card. A card with a blank BRID00 has no patient, and
// the lower grid is then emptied instead of queried.
void TfrmIC_KXXXXCX::rowChanged()
{
    const int row = DBGrid1->currentIndex().row();
    // The index is tested against the row count before the row is read; the order of the
    // conditions matters, because without a current row the index is -1.
    if (row < 0 || row >= int(m_cards->rows().size()) || m_cards->rows()[row].str(u"BRID00").trimmed().isEmpty()) {
        m_patient->setRows({});
        return;
    }
    // The certificate column shows the certificate number itself.
    ShowCardGrid(DBGrid2, m_patient,
                 hisDb().query(S("select  *  from  bm_brxxb0  where  brid00 =:lvBRID00"),
                               {{S("lvBRID00"), m_cards->rows()[row].integer(u"BRID00")}}),
                 {{"病历号", "BRBLH0"}, {"姓名", "BRXM00"}, {"性别", "BRXB00"}, {"出生日期", "BRCSRQ"}, {"单位名称", "TYDWMC"},
                  {"证件类型", "BRZJLX"}, {"证件编号", "BRZJBH"}, {"病案号", "MRN000"}});
}

// Enter in a filled card field runs the query; an empty field keeps the focus. Other keys still
// reach the edit after CardEditKey.
bool TfrmIC_KXXXXCX::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edICKH00 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        CardEditKey(edICKH00, key);
        if (edICKH00->text().trimmed().isEmpty())
            edICKH00->setFocus();
        else if (lifeEnter(key))
            ui::guard(this, [&] { QueryCards(); });
        return lifeEnter(key);
    }
    return QWidget::eventFilter(watched, event);
}

// --- the restricted card change ---

TForm_Jzkhkdj_xzdk::TForm_Jzkhkdj_xzdk(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("Form_Jzkhkdj_xzdk"));
    setWindowTitle(S("就诊卡换卡登记（限制读卡）"));
    auto* box = new QGroupBox(S("病人信息"), this);
    edBRBLH0 = printing::namedEdit(box, "edBRBLH0");
    edBRXM00 = printing::namedEdit(box, "edBRXM00");
    edBRXB00 = lifeSexList(box);
    edICKH00 = printing::namedEdit(box, "edICKH00", true);
    BitBtn1 = printing::namedButton(box, "BitBtn1", "读卡(&R)");
    auto* row = new QHBoxLayout(box);
    for (auto [caption, w] : std::initializer_list<std::pair<const char*, QWidget*>>{
             {"病历号", edBRBLH0}, {"姓名", edBRXM00}, {"性别", edBRXB00}, {"卡号", edICKH00}}) {
        row->addWidget(new QLabel(S(caption), box));
        row->addWidget(w);
    }
    row->addWidget(BitBtn1);
    m_model = new printing::ResultSetModel(this);
    DBGrid1 = printing::rowList(this, "DBGrid1", m_model);
    btnOK = printing::namedButton(this, "btnOK", "确定(&Q)");
    BitBtn2 = printing::namedButton(this, "BitBtn2", "退出(&X)");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addWidget(DBGrid1);
    layout->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { ui::guard(this, [&] { BitBtn1Click(); }); });
    connect(btnOK, &QPushButton::clicked, this, [this] { ui::guard(this, [&] { btnOKClick(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);
}

// Lists cards whose ZT0000 is 1 or 2, narrowed by `condition`. That text is appended straight
// after the where clause, so it must start with " and", as in " and ICKH00 = :kh", and its values
// come through `params`.
void TForm_Jzkhkdj_xzdk::reload(const QString& condition, const db::Params& params)
{
    ShowCardGrid(DBGrid1, m_model,
                 hisDb().query(S(" select  *  from  VW_IC_YHXXB0  where  ZT0000 in ('1','2' ) ") + condition, params),
                 {{"就诊卡号", "ICKH00"}, {"姓名", "BRXM00"}, {"性别", "BRXB00"}, {"出生日期", "BRCSRQ"}, {"病历号", "BRBLH0"},
                  {"费别", "FBMC00"}, {"证件类型", "BRZJLX"}, {"证件编号", "BRZJBH"}});
    if (m_model->rowCount() == 0) {
        ui::message(this, S("系统提示"), S("系统查找不到满足条件的记录！"), ui::Icon::Question);
        edBRBLH0->setFocus();
        return;
    }
    DBGrid1->selectRow(0);
    DBGrid1->setFocus();
}

// Goes from the card read to its patient id, then to the patient's fields and finally to the
// card's row in the grid.
void TForm_Jzkhkdj_xzdk::BitBtn1Click()
{
    const ReadCard read = ReadRegisteredCard(S("1"));
    if (read.cardNo.isEmpty())
        return;
    edICKH00->setText(read.cardNo);
    const QString patient =
        hisDb().queryValue(S("select brid00 from ic_yhxx00 where ICKH00 = :kh"), {{S("kh"), read.cardNo}}).toString().trimmed();
    // A blank or 0 patient id means the card is tied to no patient, so there is nothing to show
    // and the search is not run.
    if (patient.isEmpty() || patient == u"0")
        return;
    const db::ResultSet p =
        hisDb().query(S("select brxm00,brxb00,brblh0 from bm_brxxb0 where brid00 = :b"), {{S("b"), patient.toLongLong()}});
    // The fields change only when the patient's record exists; the grid is reloaded either way.
    if (!p.empty()) {
        edBRBLH0->setText(p.first().str(u"BRBLH0"));
        edBRXM00->setText(p.first().str(u"BRXM00"));
        edBRXB00->setCurrentText(p.first().str(u"BRXB00"));
    }
    reload(S(" and ICKH00 = :kh"), {{S("kh"), read.cardNo}});
}

// Opens the same change dialog as the card operations window, with the mode fixed to a card change
// and PatientId set before SetMode as it requires.
void TForm_Jzkhkdj_xzdk::btnOKClick()
{
    const int r = DBGrid1->currentIndex().row();
    if (m_model->rowCount() == 0 || r < 0)
        return;
    if (!lifeAsk(this, S("确认"), S("确定对就诊卡进行 -就诊卡换卡登记操作吗?")))
        return;
    // Taken as a copy, since the modal dialog runs an event loop and the reload afterwards
    // replaces the model's rows.
    const db::Row row = m_model->rows()[r];
    TfrmMZSF_ChangeCard dialog(this);
    dialog.PatientId = row.integer(u"BRID00");
    dialog.SetMode(ChangeMode);
    dialog.edOLDICKH->setText(row.str(u"ICKH00"));
    dialog.edBRXM00->setText(row.str(u"BRXM00"));
    dialog.edBRXB00->setText(row.str(u"BRXB00"));
    dialog.edCSRQ00->setText(row.str(u"BRCSRQ"));
    dialog.edBRBLH0->setText(row.str(u"BRBLH0"));
    dialog.edSFZH00->setText(row.str(u"BRZJBH"));
    // After the change the grid is reloaded by record number, because the card number in the
    // picked row is that of the old card. Without a record number the list is left as it is.
    const QString recordNo = dialog.edBRBLH0->text();
    if (ui::runModal(dialog) == QDialog::Accepted && !recordNo.isEmpty())
        reload(S(" and BRBLH0 = :blh"), {{S("blh"), recordNo}});
}

} // namespace his::cards
