/*
 * Builds a parameter form at run time and copies the operator's answers back into the caller's
 * list. The constructor places a control for each parameter it can ask and keeps it in m_slots at
 * the parameter's own index, with null for those it does not ask. Once the window is accepted,
 * readValues walks both lists together and picks the conversion by edit type. The parameter list
 * is held by reference, so it must outlive the window and keep its order and edit types between
 * the two steps.
 */
#include "templates/ui/TFrm_Tpl_ParamValue.h"

#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExpandComboBox.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "widgets/ui/InputControls.h"
#include "templates/engine/TemplateRules.h"

#include <QDateEdit>
#include <QDoubleValidator>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace his::templates {

namespace {

// Reports a failed list query and returns, so the form still opens, with that combo box holding
// what it had before the failure.
void badListSql(QWidget* parent, const QString& sql)
{
    ui::message(parent, S("下拉框编辑"), S("无效的SQL语句：") + sql, Icon::Warning);
}

// Starts from the font inherited from the parent and changes only the point size, so the caption
// keeps the family set on the dialog. Positions are absolute because the parameter panel has no
// layout.
QLabel* captionFor(QWidget* parent, const QString& name, int x, int y, int width)
{
    auto* l = new QLabel(name, parent);
    QFont f = l->font();
    f.setPointSize(9);
    l->setFont(f);
    l->setGeometry(x, y, width, 21);
    return l;
}

} // namespace

TFrm_Tpl_ParamValue::TFrm_Tpl_ParamValue(const QString& templateName, std::vector<TSqlParamList>& params, int templateNo,
                                         const std::vector<TemplateSqlChoice>& choices, QWidget* parent)
    : QDialog(parent), m_params(params)
{
    setObjectName(S("Frm_Tpl_ParamValue"));
    setWindowTitle(templateName + S("_参数"));
    QFont font(S("宋体"));
    font.setPixelSize(12);
    setFont(font);
    auto* outer = new QVBoxLayout(this);
    PnlCtrl = new QFrame(this);
    PnlCtrl->setObjectName(S("PnlCtrl"));
    PnlCtrl->setFrameStyle(QFrame::Panel | QFrame::Raised);
    outer->addWidget(PnlCtrl, 1);
    auto* strip = new QHBoxLayout;
    EcmbOtherSQLs = new ui::TExpandComboBox(this);
    EcmbOtherSQLs->setObjectName(S("EcmbOtherSQLs"));
    EcmbOtherSQLs->setFixedWidth(241);
    strip->addWidget(EcmbOtherSQLs);
    strip->addStretch();
    btnOK = new QPushButton(S("确定(&O)"), this);
    btnOK->setObjectName(S("btnOK"));
    btnCancel = new QPushButton(S("取消(&C)"), this);
    btnCancel->setObjectName(S("btnCancel"));
    strip->addWidget(btnOK);
    strip->addWidget(btnCancel);
    outer->addLayout(strip);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    new widgets::TFormKey(this);

    const QString listed = session::parameterValue(S("XT_ZDYBBMRRQWQYTDDBBID"), S("-1"));
    const QDate today = clock().now().date();
    // Both date kinds below start from this day: if today is 10 March, 9 March when
    // startsYesterday says so for this system and template, otherwise 10 March.
    const QDate startDate = startsYesterday(listed, session::gSystemCode, templateNo) ? today.addDays(-1) : today;
    const int panelHeight = 6 * 36 + 15;
    PnlCtrl->setMinimumHeight(panelHeight);
    int left = 100, top = 15, columns = 1;
    // Moves down by the height used and starts a new column when another 57 pixels would not fit
    // into the panel's 231. In steps of 36 the rows lie at 15, 51, 87, 123 and 159; the next top,
    // 195, would need 252, so the sixth control goes to 15, 240 pixels further right.
    auto nextPlace = [&](int used) {
        top += used;
        if (panelHeight < top + 57) {
            top = 15;
            left += 240;
            ++columns;
        }
    };
    db::Connection& db = hisDb();
    for (TSqlParamList& entry : params) {
        TSqlParam& p = entry.param;
        QWidget* control = nullptr;
        // A system parameter is not asked for, but it still takes a null slot, so that index i
        // means the same parameter in m_slots and m_params.
        if (TPrintTemplate::isSystemName(p.name)) {
            m_slots.push_back(nullptr);
            continue;
        }
        switch (p.editType) {
        case 0:
        case 1: {
            auto* e = new widgets::TCCAdvEdit(PnlCtrl);
            // Edit type 1 is type 0 plus a numeric validator; readValues takes both back as plain
            // text.
            if (p.editType == 1)
                e->setValidator(new QDoubleValidator(e));
            e->setGeometry(left, top, 140, 21);
            captionFor(PnlCtrl, p.name, left - 90, top, 88);
            control = e;
            nextPlace(36);
            break;
        }
        case 2:
        case 3: {
            auto* c = new ui::TExpandComboBox(PnlCtrl);
            c->setGeometry(left, top, 140, 21);
            captionFor(PnlCtrl, p.name, left - 90, top, 88);
            if (p.editType == 2) {
                try {
                    // Column 0 is the code and column 1 the name; a single column serves as both.
                    // Values and items must be filled in step, because readValues pairs them by
                    // position.
                    for (const db::Row& r : db.queryReadOnly(p.comboStr)) {
                        c->Values << r.at(0).toString();
                        c->addItem(r.columnCount() > 1 ? r.at(1).toString() : r.at(0).toString());
                    }
                } catch (const db::DbError&) {
                    badListSql(this, p.comboStr);
                }
            } else {
                const FixedList list = parseFixedList(p.comboStr);
                c->Values = list.codes;
                c->addItems(list.names);
            }
            // The first entry is preselected. An empty list, as after a failed query, stays at -1.
            c->setCurrentIndex(c->count() > 0 ? 0 : -1);
            control = c;
            nextPlace(36);
            break;
        }
        case 4: {
            auto* d = new widgets::TCCAdvDatePicker(PnlCtrl);
            d->setDate(startDate);
            d->setGeometry(left, top, 140, 21);
            captionFor(PnlCtrl, p.name, left - 90, top, 88);
            control = d;
            nextPlace(36);
            break;
        }
        case 5: {
            // One frame holds the date and the time, so a single slot can stand for both;
            // readValues finds them again by their object names. Starting the frame at left - 98
            // and the edits at 98 lines them up with the controls of the other kinds.
            auto* box = new QFrame(PnlCtrl);
            box->setGeometry(left - 98, top, 240, 57);
            auto* d = new QDateEdit(box);
            d->setObjectName(S("date"));
            d->setDisplayFormat(S("yyyy-MM-dd"));
            d->setDate(startDate);
            d->setGeometry(98, 0, 140, 21);
            auto* t = new QTimeEdit(box);
            t->setObjectName(S("time"));
            t->setDisplayFormat(S("HH:mm:ss"));
            t->setTime(QTime(0, 0, 0));
            t->setGeometry(98, 28, 140, 21);
            captionFor(box, p.name, 0, 0, 96);
            control = box;
            // The frame is 57 high and gets a gap of 15, so three fit from the top, at 15, 87 and
            // 159. The next top, 231, has no room even for a 21-pixel row and wraps to a new
            // column.
            top += 57 + 15;
            if (panelHeight < top + 21) {
                top = 15;
                left += 240;
            }
            break;
        }
        case 6: {
            // The look-up: the rows of its SQL, name shown and code kept; the first entry is none.
            auto* c = new ui::TExpandComboBox(PnlCtrl);
            c->setEditable(true);
            c->setGeometry(left, top, 140, 21);
            captionFor(PnlCtrl, p.name, left - 48, top + 3, 40);
            c->addItem(QString());
            c->Values << QString();
            try {
                // The column order is the reverse of edit type 2: here column 0 is the name and
                // column 1 the code.
                for (const db::Row& r : db.queryReadOnly(p.comboStr)) {
                    c->addItem(r.at(0).toString());
                    c->Values << (r.columnCount() > 1 ? r.at(1).toString() : r.at(0).toString());
                }
            } catch (const db::DbError&) {
                badListSql(this, p.comboStr);
            }
            c->setCurrentIndex(0);
            control = c;
            nextPlace(36);
            break;
        }
        default:
            break;
        }
        if (control)
            control->setObjectName(S("param_") + p.name);
        // Pushed even when null, as for an edit type outside 0 to 6, to keep the slots aligned
        // with the parameters.
        m_slots.push_back(control);
    }
    PnlCtrl->setMinimumWidth(left + 160);
    // The operator starts at the first parameter.
    for (QWidget* w : m_slots)
        if (w) {
            // The date-and-time frame takes no focus itself, so its date edit stands in for it.
            QWidget* first = w->focusPolicy() != Qt::NoFocus ? w : w->findChild<QDateEdit*>();
            if (first)
                first->setFocus();
            break;
        }
    // The blank first entry lets the operator return to no alternative query after having picked
    // one.
    EcmbOtherSQLs->addItem(QString());
    EcmbOtherSQLs->Values << QString();
    for (const TemplateSqlChoice& c : choices) {
        EcmbOtherSQLs->addItem(c.name);
        EcmbOtherSQLs->Values << c.sql;
    }
    EcmbOtherSQLs->setCurrentIndex(-1);
    EcmbOtherSQLs->setVisible(!choices.empty());
    Q_UNUSED(columns);
}

// Reads the live controls, so call it after the window was accepted and before it is destroyed.
// Parameters with a null slot keep the text and value they came with.
void TFrm_Tpl_ParamValue::readValues(QString& chosenSql)
{
    for (size_t i = 0; i < m_params.size() && i < m_slots.size(); ++i) {
        QWidget* control = m_slots[i];
        if (!control)
            continue;
        TSqlParam& p = m_params[i].param;
        ParamValue v;
        switch (p.editType) {
        case 0:
        case 1: {
            const QString text = static_cast<QLineEdit*>(control)->text();
            v = {text, text};
            break;
        }
        case 2:
        case 3: {
            auto* c = static_cast<ui::TExpandComboBox*>(control);
            QStringList names;
            for (int k = 0; k < c->count(); ++k)
                names << c->itemText(k);
            v = choiceValue(c->Values, names, c->currentIndex());
            break;
        }
        case 4:
            v = dateValue(static_cast<QDateEdit*>(control)->date());
            break;
        case 5:
            v = dateTimeValue(control->findChild<QDateEdit*>(S("date"))->date(),
                              control->findChild<QTimeEdit*>(S("time"))->time());
            break;
        case 6: {
            auto* c = static_cast<ui::TExpandComboBox*>(control);
            // The box is editable, so its text is looked up among the entries instead of relying
            // on the current index. Text that matches nothing gives -1, and with it an empty name,
            // an empty code and false. Index 0 is the blank entry and also counts as nothing
            // chosen; of equal names the first one is taken.
            const int at = c->findText(c->currentText());
            v = lookupValue(c->itemText(at), c->Values.value(at), at > 0);
            break;
        }
        default:
            break;
        }
        p.displayText = v.displayText;
        p.sqlValue = v.sqlValue;
    }
    // The dialog is already hidden when this runs, so isVisible would be false even for a list the
    // operator saw; isVisibleTo ignores that. Index -1 (untouched) and 0 (blank) both give an
    // empty query.
    chosenSql = EcmbOtherSQLs->isVisibleTo(this) && EcmbOtherSQLs->currentIndex() > 0 ? EcmbOtherSQLs->currentValue()
                                                                                      : QString();
}

// The preview window installs this function as its template's askParameters callback.
bool AskTemplateParameters(const QString& templateName, std::vector<TSqlParamList>& params, int templateNo,
                           const std::vector<TemplateSqlChoice>& choices, QString& chosenSql)
{
    TFrm_Tpl_ParamValue window(templateName, params, templateNo, choices);
    if (ui::runModal(window) != QDialog::Accepted)
        return false;
    window.readValues(chosenSql);
    return true;
}

} // namespace his::templates
