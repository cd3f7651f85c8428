/*
 * Supplies the pieces card-issue windows are built from: controls made under fixed object names, a
 * reader that collects them into a CardIssueForm, focus moves, a contract unit picker, a card
 * reader call and the four-level address entry. Object names tie these together, since both the
 * form reader and the INI focus rules find controls by name. AddressLevels shares one lookup
 * control among four edits: pick lays it over a field, choose takes the result and hides it. The
 * id kept for a level narrows the search one level below.
 */
#include "CardIssueParts.h"

#include "cards/engine/CardIssueEntries.h"
#include "interfaces/engine/CardReading.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/Dialogs.h"
#include "widgets/ui/WindowHost.h"
#include "widgets/ui/TInputEditBDE.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <memory>
#include <stdexcept>
#include <string>

namespace his::cards {

namespace {
// Pairs a form member with the object name of its control. A row added here becomes a demand on
// each window passed to ReadNamedFields, which throws when the control is missing.
const struct {
    QString CardIssueForm::*field;
    const char* control;
} kNamedFields[] = {
    {&CardIssueForm::name, "edBRXM00"},
    {&CardIssueForm::sex, "edBRXB00"},
    {&CardIssueForm::recordNo, "edBRBLH0"},
    {&CardIssueForm::caseRecordNo, "edMRN000"},
    {&CardIssueForm::insuranceCategory, "edYBZXMC"},
    {&CardIssueForm::certKind, "edBRZJLX"},
    {&CardIssueForm::certNo, "edBRZJBH"},
    {&CardIssueForm::nation, "edBRMZ00"},
    {&CardIssueForm::nationality, "edBRGJ00"},
    {&CardIssueForm::occupation, "edBRZY00"},
    {&CardIssueForm::marital, "edBRHYZK"},
    {&CardIssueForm::workState, "edBRZTQK"},
    {&CardIssueForm::area, "edBRDYFW"},
    {&CardIssueForm::detail, "edBRJTDZ"},
    {&CardIssueForm::postcode, "edBRYB00"},
    {&CardIssueForm::homePhone, "edBRDH00"},
    {&CardIssueForm::unitName, "edTYDWMC"},
    {&CardIssueForm::unitId, "edTYDWID"},
    {&CardIssueForm::contactName, "edBRLXXM"},
    {&CardIssueForm::contactPhone, "edBRLXDH"},
    {&CardIssueForm::contactAddress, "edBRLXDZ"},
    {&CardIssueForm::contactRelation, "edBRLXGX"},
    {&CardIssueForm::bloodType, "edBRXX00"},
    {&CardIssueForm::health, "edBRJKQK"},
    {&CardIssueForm::patientType, "edBRLX00"},
    {&CardIssueForm::insCardNo, "edYBICKH"},
    {&CardIssueForm::insPersonId, "edYBH000"},
    {&CardIssueForm::deposit, "edYJJE00"},
    {&CardIssueForm::accountNo, "edZPH000"},
    {&CardIssueForm::bank, "edZPYH00"},
    {&CardIssueForm::transferUnit, "edZZDW00"},
    {&CardIssueForm::warningLimit, "edBJJE00"},
    {&CardIssueForm::stopLimit, "edTYJE00"},
    {&CardIssueForm::arrears, "edYXQFJE"},
    {&CardIssueForm::receiptSerial, "edYJJPJH"},
};
} // namespace

void ReadNamedFields(const QWidget* window, CardIssueForm& f)
{
    // Texts are taken as they stand, untrimmed. A control that is absent or neither a list nor a
    // line edit raises an exception, with the members before it already filled, so the form should
    // not be used after a throw.
    for (const auto& n : kNamedFields) {
        const QWidget* w = window->findChild<QWidget*>(S(n.control));
        if (const auto* list = qobject_cast<const QComboBox*>(w))
            f.*n.field = list->currentText();
        else if (const auto* edit = qobject_cast<const QLineEdit*>(w))
            f.*n.field = edit->text();
        else
            throw std::logic_error("card desk without the field " + std::string(n.control));
    }
}

QLineEdit* cardLine(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(S(name));
    return e;
}

QComboBox* cardList(QWidget* parent, const char* name, const QStringList& items, bool editable)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(S(name));
    c->setEditable(editable);
    // Adding to an empty list makes the first item current, so the order of items decides the
    // starting choice.
    c->addItems(items);
    return c;
}

QStringList textsOf(const db::ResultSet& rows, QStringView column)
{
    QStringList out;
    // Row order, blanks and duplicates are kept, so an index in the list matches the row's index
    // in the result.
    for (const db::Row& r : rows)
        out << r.str(column).trimmed();
    return out;
}

QStringList OccupationChoices()
{
    // The leading empty entry lets a list filled from this start with no occupation chosen.
    QStringList jobs{QString()};
    for (const char* j : {"干部", "工人", "农民", "学生", "离退休", "待业", "无", "个体", "医生", "婴儿", "儿童", "教师", "教授",
                          "工程师", "技术员", "营业员", "售货员", "服务员", "厨师", "司机", "军人", "职工", "临时工", "家务",
                          "新生儿", "其他"})
        jobs << S(j);
    return jobs;
}

void PickContractUnit(QWidget* window, QLineEdit* unitId, QLineEdit* unitName)
{
    // The window parents the picker, but the unique_ptr deletes it on leaving; Qt then takes it
    // off the parent's children, so it is not deleted twice.
    std::unique_ptr<QWidget> created(widgets::createWindow(S("TfrmMZSF_ShowTYDWMC"), window));
    auto* picker = qobject_cast<QDialog*>(created.get());
    if (!picker)
        return;
    // The choice comes back as dynamic properties. Cancelling, or accepting without a DWMC00
    // property, leaves both edits untouched, so id and name change together.
    if (ui::runModal(*picker) == QDialog::Accepted && picker->property("DWMC00").isValid()) {
        unitId->setText(picker->property("DWID00").toString());
        unitName->setText(picker->property("DWMC00").toString());
    }
}

bool FocusNextFromIni(QWidget* window, const IniFocus& how, const QString& caption)
{
    const ini::IniFile ini(workstation::filePath(S("mzjksetfocus.INI")));
    // Two lookups: the caption gives a target caption, and that gives an object name. If GOTO maps
    // 姓名 to 性别 and CAPTION-OBJECT maps 性别 to edBRXB00, the focus goes to edBRXB00. An absent
    // caption yields "N", which ends as false unless the second section has an entry for "N"
    // itself.
    const QString target = ini.readString(S("GOTO") + how.sectionSuffix, caption, S("N"));
    const QString name = ini.readString(S("CAPTION-OBJECT") + how.sectionSuffix, target, S("N")).trimmed().toUpper();
    if (name == u"N")
        return false;
    // Names are compared in upper case, so the file's spelling may differ in case. The search ends
    // at the first match even if that control cannot take the focus, and the result is true even
    // with no match, so a caller's own next field is not used then.
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->objectName().toUpper() == name) {
            if (!how.onlyFocusable || (w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus))
                w->setFocus();
            break;
        }
    return true;
}

bool FollowEnterStep(QWidget* window, const IniFocus& how, std::initializer_list<EnterStep> steps, QWidget* field)
{
    for (const EnterStep& s : steps)
        if (s.from == field) {
            // The step's fixed target is the fallback for a caption without an INI rule. The first
            // step starting at the field decides, and true means a step was found, not that the
            // focus moved.
            if (!FocusNextFromIni(window, how, S(s.caption)))
                s.to->setFocus();
            return true;
        }
    return false;
}

QWidget* FieldOf(QObject*& watched)
{
    auto* w = qobject_cast<QWidget*>(watched);
    // Editable lists and date edits hold an inner line edit that gets the events itself. Moving up
    // to the owner, and changing the caller's watched pointer as well, lets later comparisons with
    // the window's field pointers succeed. An object that is no widget gives null.
    if (w && w->parentWidget() && (qobject_cast<QComboBox*>(w->parentWidget()) || qobject_cast<QDateEdit*>(w->parentWidget()))) {
        w = w->parentWidget();
        watched = w;
    }
    return w;
}

widgets::TInputEditBDE* AddressLookup(QWidget* parent)
{
    auto* lookup = new widgets::TInputEditBDE(parent);
    lookup->setObjectName(S("EditZCMC"));
    widgets::TQueryOption o;
    o.TableName = S("BM_BRXXZD");
    // Four groups of four entries, as many groups as FieldNumber says. AddressLevels::choose reads
    // result 0 as the name and result 3 as the id, in line with MC0000 standing first and XXZDID
    // fourth, so a change of order here must be made there too.
    o.FieldList = QStringList{S("MC0000"), S("地点名称"), S("12"), S("是"), S("PY0000"), S("拼音编码"), S("12"), S("是"),
                              S("WB0000"), S("五笔编码"), S("12"), S("是"), S("XXZDID"), S("XXZDID"), S("6"), S("否")};
    o.FieldNumber = 4;
    o.InputFieldBM = S("XXZDID");
    o.InputFieldMC = S("MC0000");
    o.InputFieldPYM = S("PY0000");
    o.InputFieldWBM = S("WB0000");
    lookup->QueryOption = o;
    lookup->setDataBaseName(S("His_DB"));
    lookup->InputFieldIndex = widgets::TSRMValue::svPYM;
    // Stays hidden until AddressLevels::pick shows it; choose takes visibility as the sign that a
    // pick is open.
    lookup->hide();
    return lookup;
}

bool KindReaderDesk::readCard(QString& cardNo, QString& innerNo)
{
    // A local copy goes to the reader, so m_kind keeps its value whatever the call does with its
    // argument.
    QString kind = m_kind;
    // Cleared before reading, so a number left by an earlier card cannot be taken for this one.
    // When the read fails, both output arguments keep their old values.
    interfaces::gCardNo.clear();
    interfaces::gCardNoCopy.clear();
    if (!interfaces::ReadIcCard(S("2"), kind))
        return false;
    cardNo = interfaces::gCardNo.trimmed();
    innerNo = interfaces::gCardNoCopy.trimmed();
    return true;
}

AddressLevels::AddressLevels(widgets::TInputEditBDE* lookup, std::array<QLineEdit*, 4> fields, Seed seed)
    : m_lookup(lookup), m_fields(fields), m_seed(seed)
{
}

// Levels count from 1 while the array counts from 0: the field at index 2 is level 3. Zero means
// the object is none of the four.
int AddressLevels::levelOf(const QObject* field) const
{
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i] == field)
            return int(i) + 1;
    return 0;
}

void AddressLevels::loadDefaults(db::Connection& db, const std::optional<QString>& provinceWithout, bool clearWithout)
{
    for (int level = 1; level <= 4; ++level) {
        // A default entry wins; without one, level 1 takes the given province text if there is
        // any, and otherwise clearWithout decides between emptying the field and leaving it.
        const std::optional<AddressEntry> entry = DefaultAddress(db, level);
        if (entry)
            field(level)->setText(entry->name);
        else if (level == 1 && provinceWithout)
            field(level)->setText(*provinceWithout);
        else if (clearWithout)
            field(level)->clear();
        // Level 4 has nothing below it, so ids are kept for levels 1 to 3. A province filled in
        // from provinceWithout has no entry behind it and gets id "0".
        if (level <= 3)
            m_ids[size_t(level - 1)] = entry ? entry->id : S("0");
    }
}

void AddressLevels::pick(int level)
{
    QLineEdit* target = field(level);
    // The filter uses the id of the level above: level 4 reads m_ids[2], the id of level 3, and
    // level 1 uses "0".
    m_lookup->QueryOption.FilterStr = AddressLookupFilter(level, level >= 2 ? m_ids[size_t(level - 2)] : S("0"));
    m_level = level;
    // Geometry is relative to the parent, so the lookup must move into the target's parent before
    // taking over its rectangle. Changing the parent hides a widget, which is why show comes
    // later.
    m_lookup->setParent(target->parentWidget());
    m_lookup->setGeometry(target->geometry());
    // Typed seeding starts the search from the field's text at levels 2 to 4, the other way at
    // level 4 alone. The lookup must take the level 4 text before the field is overwritten with
    // level 3's: with 鼓楼区 above 中山路, the lookup gets 中山路 and the field then shows 鼓楼区.
    if (m_seed == Seed::Typed) {
        m_lookup->setText(level == 1 ? QString() : target->text().trimmed());
        if (level == 4)
            target->setText(field(3)->text().trimmed());
    } else {
        m_lookup->setText(level == 4 ? target->text() : QString());
        if (level == 4)
            target->setText(field(3)->text());
    }
    // Emptied so that choose cannot read a row picked for an earlier level as the answer for this
    // one.
    m_lookup->ResultValues.clear();
    m_lookup->show();
    m_lookup->raise();
    m_lookup->setFocus();
}

int AddressLevels::choose()
{
    // Zero tells the caller that no pick was open and nothing changed; otherwise the level just
    // finished is returned.
    if (!m_lookup->isVisible() || m_level == 0)
        return 0;
    const int level = m_level;
    const bool chosen = !m_lookup->text().trimmed().isEmpty();
    // Text typed without a picked row is accepted as the name. A blank lookup leaves the field as
    // pick left it.
    if (chosen)
        field(level)->setText(m_lookup->ResultValues.value(0, m_lookup->text()).trimmed());
    // Without a picked row the id becomes "0", so the next level's search is not narrowed by the
    // id of an earlier choice.
    if (level <= 3)
        m_ids[size_t(level - 1)] = chosen ? m_lookup->ResultValues.value(3, S("0")) : S("0");
    // Cleared after its text and results have been read, since both are needed above. Resetting
    // m_level as well makes a second call return 0.
    m_lookup->clear();
    m_lookup->hide();
    m_level = 0;
    return level;
}

} // namespace his::cards
