/*
 * Lets the operator pick one number table for a registration, narrowing the list by doctor,
 * department, class and date. Changes to the search boxes and combos lead to RefreshList, which
 * gathers the controls into a PickerFilter and queries again; a date change first goes through
 * dateChanged, which may refuse the day. The caller sets the mode through SetMode, which also
 * loads the list, and reads current() after the dialog is accepted. The last checked date and the
 * choice of starting box are globals, shared by the pickers of the program.
 */
#include "TfrmMZSF_ShowGHHB.h"
#include "platform/db/Connection.h"

#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "platform/ui/Dialogs.h"
#include "session/ChargeParameters.h"
#include "session/Parameter.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace his::registration {

QString gPickerLastDate;
QString gPickerDepartmentFirst;

// Puts both globals back to empty, so the next picker starts in the doctor search.
void resetPickerValues()
{
    gPickerLastDate.clear();
    gPickerDepartmentFirst.clear();
}

namespace {
} // namespace

TfrmMZSF_ShowGHHB::TfrmMZSF_ShowGHHB(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("frmMZSF_ShowGHHB"));
    setWindowTitle(S("选择挂号号表的记录"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(804, 513);
    // Adds the button through the panel's layout, so the layout must be set before the first call.
    // Radio buttons exclude each other within one parent, which is why the doctor keys and the
    // department keys each have their own panel.
    const auto radio = [&](QWidget* panel, const char* name, const char* caption) {
        auto* r = new QRadioButton(S(caption), panel);
        r->setObjectName(S(name));
        panel->layout()->addWidget(r);
        return r;
    };
    edSRM = new QLineEdit(this);
    edSRM->setObjectName(S("edSRM"));
    edKSM = new QLineEdit(this);
    edKSM->setObjectName(S("edKSM"));
    Panel2 = new QFrame(this);
    Panel2->setObjectName(S("Panel2"));
    Panel2->setLayout(new QHBoxLayout);
    CKBM = radio(Panel2, "CKBM", "按胸卡号(&B)");
    CKPYM = radio(Panel2, "CKPYM", "按拼音码(&P)");
    CKWBM = radio(Panel2, "CKWBM", "按五笔码(&N)");
    CKPYM->setChecked(true);
    Panel3 = new QFrame(this);
    Panel3->setObjectName(S("Panel3"));
    Panel3->setLayout(new QHBoxLayout);
    CKKSBM = radio(Panel3, "CKKSBM", "按编号(&B)");
    CKKSPYM = radio(Panel3, "CKKSPYM", "按拼音码(&P)");
    CKKSWBM = radio(Panel3, "CKKSWBM", "按五笔码(&N)");
    CKKSPYM->setChecked(true);
    // Only one key panel is shown at a time; eventFilter swaps them as the focus moves between the
    // two search boxes.
    Panel3->hide();
    edSFXMLB = new QComboBox(this);
    edSFXMLB->setObjectName(S("edSFXMLB"));
    edSFXMLB->setEditable(true);
    edGHLBMC = new QComboBox(this);
    edGHLBMC->setObjectName(S("edGHLBMC"));
    edGHLBMC->setEditable(true);
    GHRQ00 = new QDateEdit(clock().now().date(), this);
    GHRQ00->setObjectName(S("GHRQ00"));
    GHRQ00->setDisplayFormat(S("yyyy年M月d日"));
    BitBtn2 = new QPushButton(S("取消(&C)"), this);
    BitBtn2->setObjectName(S("BitBtn2"));
    // In a QDialog, Enter can press an auto-default button. Turning that off keeps Enter in the
    // date field from cancelling the picker.
    BitBtn2->setAutoDefault(false);

    model = new ListModel({{S("GHKSMC"), S("门诊科室")}, {S("GHLBMC"), S("挂号类别")}, {S("GHZKMC"), S("专科名称")},
                           {S("YSXM00"), S("医生")}, {S("CKMC00"), S("窗口名称")}, {S("GHMZSJ"), S("日期")},
                           {S("GHQSSJ"), S("起始时间")}, {S("GHJSSJ"), S("截止时间")}, {S("GHXHS0"), S("限号")},
                           {S("GHYGHS"), S("已挂")}, {S("YYXHS0"), S("预约号")}, {S("GHYYHS"), S("已预约")},
                           {S("SDSYMX"), S("各时段剩余")}, {S("TQYYS0"), S("提前号")}, {S("YSXKH0"), S("胸卡号")},
                           {S("PYSM00"), S("拼音码")}, {S("WBSM00"), S("五笔码")}},
                          this);
    DBGrid1 = makeGrid(this, "DBGrid1", model);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(S("医生"), this));
    top->addWidget(edSRM);
    top->addWidget(new QLabel(S("门诊科室"), this));
    top->addWidget(edKSM);
    top->addWidget(Panel2);
    top->addWidget(Panel3);
    layout->addLayout(top);
    auto* second = new QHBoxLayout;
    second->addWidget(new QLabel(S("门诊科室"), this));
    second->addWidget(edSFXMLB);
    second->addWidget(new QLabel(S("挂号类别"), this));
    second->addWidget(edGHLBMC);
    second->addWidget(new QLabel(S("挂号日期"), this));
    second->addWidget(GHRQ00);
    second->addWidget(BitBtn2);
    layout->addLayout(second);
    layout->addWidget(DBGrid1);

    // The operator's look-up method chooses the search keys.
    const QString method = session::chargeParameters.operatorLookup.lookupMethodName;
    // The same method is applied to both searches: 编码, for example, checks CKBM and CKKSBM. A name
    // that matches none of the three leaves the pinyin defaults set above.
    if (method == u"编码") {
        CKBM->setChecked(true);
        CKKSBM->setChecked(true);
    } else if (method == u"五笔码") {
        CKWBM->setChecked(true);
        CKKSWBM->setChecked(true);
    } else if (method == u"拼音码") {
        CKPYM->setChecked(true);
        CKKSPYM->setChecked(true);
    }

    // The signals are connected after the controls have their starting values, so construction
    // runs no query.
    connect(edSRM, &QLineEdit::textChanged, this, [this] { RefreshList(); });
    connect(edKSM, &QLineEdit::textChanged, this, [this] { RefreshList(); });
    // showEvent clears and refills the combos, which changes their text several times; m_filling
    // keeps each of those changes from starting a query.
    connect(edSFXMLB, &QComboBox::currentTextChanged, this, [this] {
        if (!m_filling)
            RefreshList();
    });
    connect(edGHLBMC, &QComboBox::currentTextChanged, this, [this] {
        if (!m_filling)
            RefreshList();
    });
    connect(GHRQ00, &QDateEdit::dateChanged, this, [this] { dateChanged(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { choose(); });
    for (QWidget* w : std::initializer_list<QWidget*>{edSRM, edKSM, edSFXMLB, edGHLBMC, DBGrid1})
        w->installEventFilter(this);
}

void TfrmMZSF_ShowGHHB::SetMode(const QString& mode)
{
    const QDate today = clock().now().date();
    // A picker that is kept between uses may still hold an earlier day. The date is moved up to
    // today with signals blocked, so dateChanged does not run and the list is loaded just once
    // below; a future date is left alone.
    if (GHRQ00->date() < today) {
        const QSignalBlocker block(GHRQ00);
        GHRQ00->setDate(today);
    }
    Mode = mode;
    RefreshList();
}

PickerFilter TfrmMZSF_ShowGHHB::filter() const
{
    PickerFilter f;
    f.mode = Mode;
    f.date = GHRQ00->date();
    f.minEndTime = MinEndTime;
    f.department = edSFXMLB->currentText();
    f.className = edGHLBMC->currentText();
    f.doctorText = edSRM->text();
    // Pinyin is the fallback when neither the code nor the wubi button is checked; the department
    // key follows the same order.
    f.doctorKey = CKBM->isChecked() ? SearchKey::Code : CKWBM->isChecked() ? SearchKey::Wubi : SearchKey::Pinyin;
    f.departmentText = edKSM->text();
    f.departmentKey = CKKSBM->isChecked() ? SearchKey::Code : CKKSWBM->isChecked() ? SearchKey::Wubi : SearchKey::Pinyin;
    f.prefixMatch = session::chargeParameters.operatorLookup.lookupMatchMode == u"Y";
    f.hospitalOfDepartment = hospitalRestriction(S("SF_GHSFZNCLBYYS"));
    return f;
}

void TfrmMZSF_ShowGHHB::RefreshList()
{
    model->show(listNumberTables(hisDb(), filter(), clock().now()));
    // The first row becomes current after each load, so Enter can take the top match straight
    // away.
    selectRow(*DBGrid1, 0);
    // Before the dialog is shown only the rows are loaded; the focus is set later by showEvent.
    if (!isVisible())
        return;
    // The focus goes to the preferred search box unless the operator is in the other one. Without
    // that test, each typed character, which reloads the list, would pull the focus out of the box
    // being typed in.
    if (gPickerDepartmentFirst == u"Y") {
        if (!edSRM->hasFocus())
            edKSM->setFocus();
    } else if (!edKSM->hasFocus()) {
        edSRM->setFocus();
    }
}

void TfrmMZSF_ShowGHHB::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Forgetting the last date makes the first date change after each showing go through the
    // checks again.
    gPickerLastDate.clear();
    const QDate today = clock().now().date();
    if (GHRQ00->date() < today) {
        const QSignalBlocker block(GHRQ00);
        GHRQ00->setDate(today);
    }
    m_filling = true;
    // The texts are saved because clear() wipes them. Both combos are editable, so setCurrentText
    // restores even a text that is not among the new items.
    const QString dept = edSFXMLB->currentText();
    const QString cls = edGHLBMC->currentText();
    edSFXMLB->clear();
    // The empty first item lets the operator take the restriction off again.
    edSFXMLB->addItem(QString());
    for (const db::Row& r : hisDb().query(S("SELECT BMMC00 FROM BM_BMBM00 ORDER BY BMBH00")))
        edSFXMLB->addItem(r.str(u"BMMC00"));
    edGHLBMC->clear();
    edGHLBMC->addItem(QString());
    for (const db::Row& r : hisDb().query(S("SELECT LBMC00 FROM VW_BM_GHLBB0 ORDER BY XSXH00")))
        edGHLBMC->addItem(r.str(u"LBMC00"));
    edSFXMLB->setCurrentText(dept);
    edGHLBMC->setCurrentText(cls);
    m_filling = false;
    (gPickerDepartmentFirst == u"Y" ? edKSM : edSRM)->setFocus();
}

// Accepts only a row with a doctor number in GHYSBH; an empty list or a blank number closes the
// dialog as cancelled. Callers can therefore read current() after an accepted result.
void TfrmMZSF_ShowGHHB::choose()
{
    const db::Row* row = current();
    if (row && !row->str(u"GHYSBH").trimmed().isEmpty())
        accept();
    else
        reject();
}

void TfrmMZSF_ShowGHHB::dateChanged()
{
    const QDate today = clock().now().date();
    const QString chosen = GHRQ00->date().toString(S("yyyyMMdd"));
    // A day that was already checked is not checked or listed again, so its questions are not
    // repeated.
    if (chosen != gPickerLastDate) {
        // A past day is replaced by today with signals blocked, which keeps this handler from
        // being entered a second time. The patient check below is then skipped, since the date is
        // now today.
        if (GHRQ00->date() < today) {
            ui::message(this, QString(), S("挂号日期不能小于当天日期!"), ui::Icon::None);
            const QSignalBlocker block(GHRQ00);
            GHRQ00->setDate(today);
        }
        // The day check needs a known patient and a day other than today; both parameters are read
        // afresh for each check.
        if (!PatientId.trimmed().isEmpty() && GHRQ00->date() != today) {
            ui::DialogAsk ask(this);
            const int limit = session::parameterValue(S("SF_GYBRDTGHXDCS")).trimmed().toInt();
            const bool selfPay = session::parameterValue(S("SF_GFBRSFKAZFGH")).trimmed() == u"Y";
            if (stopForDayRegistrations(hisDb(), ask, GHRQ00->date(), today, PatientId.trimmed().toLongLong(), limit,
                                        selfPay)) {
                // When the day is refused the grid is emptied, so no row of that day can be
                // chosen, and the day is still remembered as checked.
                model->show(db::ResultSet());
                gPickerLastDate = chosen;
                return;
            }
        }
        RefreshList();
    }
    // Reads the field again instead of using the chosen text, because a past day may have been
    // replaced: picking yesterday stores today's date.
    gPickerLastDate = GHRQ00->date().toString(S("yyyyMMdd"));
}

bool TfrmMZSF_ShowGHHB::eventFilter(QObject* watched, QEvent* event)
{
    // The key panel follows the search box that gains the focus. Other controls leave the panel as
    // it is, so the keys last used stay visible.
    if (event->type() == QEvent::FocusIn && (watched == edSRM || watched == edKSM)) {
        auto* edit = static_cast<QLineEdit*>(watched);
        edit->setCursorPosition(int(edit->text().size()));
        Panel2->setVisible(watched == edSRM);
        Panel3->setVisible(watched == edKSM);
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if ((watched == edSFXMLB || watched == edGHLBMC || watched == edKSM) && enter) {
        edSRM->setFocus();
        return true;
    }
    // Space takes the current row here, so it cannot be typed into the doctor search.
    if ((watched == edSRM || watched == DBGrid1) && (enter || key == Qt::Key_Space)) {
        choose();
        return true;
    }
    if (watched == edSRM) {
        // The arrow and page keys move the grid's current row while the focus stays in the search
        // box. From row 3, Page Down asks for row 21; with no current row the index is -1, so Down
        // asks for row 0.
        const int row = DBGrid1->currentIndex().row();
        const int step = key == Qt::Key_Down ? 1 : key == Qt::Key_Up ? -1 : key == Qt::Key_PageDown ? 18 : key == Qt::Key_PageUp ? -18 : 0;
        if (step != 0) {
            selectRow(*DBGrid1, row + step);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace his::registration
