/*
 * Filters a table view by hiding the rows that fail a list of column conditions. A double-click
 * leads to ShowFilterDialog, which guesses the column's type from its values, asks for a text or a
 * range, and hands the answer to addCondition; applyFilter then tests each record and sets the
 * hidden state of its grid row. Records come either from the grid's ResultSetModel or from a
 * vector the window keeps, and in both cases record r belongs to grid row r. Conditions keep their
 * bounds as text, and conditionHolds parses them again for each value.
 */
#include "printing/ui/GridFilter.h"

#include "printing/ui/GridData.h"

#include "platform/core/Clock.h"
#include "platform/core/Money.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace his::printing {

namespace {

// These kinds must be typed as whole numbers in the dialog; the other number kinds may carry
// decimals.
bool isWholeKind(FilterType t)
{
    return t == FilterType::Int || t == FilterType::SmallInt || t == FilterType::Word || t == FilterType::LargeInt;
}

bool isNumberKind(FilterType t)
{
    return isWholeKind(t) || t == FilterType::Float || t == FilterType::Currency;
}

// A number's text as an exact amount (ten-thousandths), so money and large integers compare exactly.
std::optional<Money> numberOf(const QString& text)
{
    return Money::parse(QStringView(text).trimmed());
}

std::optional<QDateTime> dateTimeOf(const QString& text)
{
    const QString t = text.trimmed();
    // The whole text has to match a format, so a bare date falls through the formats with a time:
    // "2024.03.05" fails the first three and the fourth reads it as midnight of that day.
    for (const char* f : {"yyyy.MM.dd HH:mm:ss", "yyyy-MM-dd HH:mm:ss", "yyyy.MM.dd HH:mm", "yyyy.MM.dd", "yyyy-MM-dd", "yyyyMMdd"}) {
        const QDateTime d = QDateTime::fromString(t, QString::fromLatin1(f));
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

} // namespace

QString filterTypeName(FilterType type)
{
    switch (type) {
    case FilterType::String: return QStringLiteral("string");
    case FilterType::Date: return QStringLiteral("date");
    case FilterType::Float: return QStringLiteral("float");
    case FilterType::Int: return QStringLiteral("int");
    case FilterType::SmallInt: return QStringLiteral("smallint");
    case FilterType::Word: return QStringLiteral("word");
    case FilterType::Currency: return QStringLiteral("currency");
    case FilterType::WideString: return QStringLiteral("widestring");
    case FilterType::LargeInt: return QStringLiteral("Largeint");
    case FilterType::None: break;
    }
    return {};
}

// The type follows how the value is stored, not what it spells: a date held as text is a String
// here.
FilterType filterTypeOf(const db::Value& value)
{
    const auto& v = value.variant();
    if (std::holds_alternative<QString>(v))
        return FilterType::String;
    // The 32-bit limits themselves still count as Int: 2147483647 is Int, 2147483648 is LargeInt.
    if (const auto* i = std::get_if<std::int64_t>(&v))
        return *i > INT32_MAX || *i < INT32_MIN ? FilterType::LargeInt : FilterType::Int;
    if (std::holds_alternative<Money>(v))
        return FilterType::Currency;
    if (std::holds_alternative<double>(v))
        return FilterType::Float;
    // A null ends here too; ShowFilterDialog takes None as a sign to look at the next row.
    return FilterType::None;
}

bool conditionHolds(const FilterCondition& c, const db::Value& value)
{
    // Only `from` counts for a text; `to` is ignored. The value is trimmed but the searched text
    // is not, so blanks typed at its ends must be found in the value as well.
    if (c.type == FilterType::String || c.type == FilterType::WideString)
        return value.toString().trimmed().toLower().contains(c.from.toLower());
    if (isNumberKind(c.type)) {
        if (value.isNull())
            return false;
        const auto v = numberOf(value.toString());
        const auto from = numberOf(c.from);
        const auto to = numberOf(c.to);
        // Both ends belong to the range: with 10 to 20, the values 10 and 20 pass and 20.01 fails.
        // A value or bound that does not parse fails the row, and a range with its ends reversed
        // matches nothing, which is why the dialog orders them first.
        return v && from && to && *from <= *v && *v <= *to;
    }
    if (c.type == FilterType::Date) {
        const auto v = dateTimeOf(value.toString());
        const auto from = dateTimeOf(c.from);
        const auto to = dateTimeOf(c.to);
        if (!v || !from || !to)
            return false;
        // A date alone is ten characters long, so a longer text carries a time. The end is then
        // moved on by one day, because a bare end date means midnight at its start: with the end
        // 2024.03.05, a value of 2024.03.05 14:30 would otherwise be too late.
        const bool hasTime = value.toString().trimmed().size() > 10;
        return *from <= *v && *v <= (hasTime ? to->addDays(1) : *to);
    }
    return false;
}

// An empty list accepts every row. Two conditions on the same field must both hold, so a second
// one narrows the first.
bool rowAccepted(const std::vector<FilterCondition>& conditions, const db::Row& row)
{
    for (const FilterCondition& c : conditions) {
        if (!row.has(c.field) || !conditionHolds(c, row.value(c.field)))
            return false;
    }
    return true;
}

// Both panels are built whatever the type, so all the public widget pointers are set; the type
// then decides which panel shows, which inputs are hidden and which control gets the focus.
TFrmLookFor_GridEh::TFrmLookFor_GridEh(const QString& field, const QString& title, FilterType type, const QString& start,
                                       QWidget* parent)
    : QDialog(parent), m_field(field), m_type(type)
{
    setObjectName(QStringLiteral("FrmLookFor_GridEh"));
    setWindowTitle(QStringLiteral("查询条件"));
    auto* layout = new QVBoxLayout(this);
    m_panels = new QStackedWidget(this);
    auto* textPanel = new QWidget(m_panels);
    auto* tl = new QVBoxLayout(textPanel);
    Lblstring = new QLabel(QStringLiteral("输入在\"") + title + QStringLiteral("\"字段中查找的关键字符:"), textPanel);
    Lblstring->setObjectName(QStringLiteral("Lblstring"));
    EdtString = new QLineEdit(textPanel);
    EdtString->setObjectName(QStringLiteral("EdtString"));
    tl->addWidget(Lblstring);
    tl->addWidget(EdtString);
    auto* rangePanel = new QWidget(m_panels);
    auto* rl = new QGridLayout(rangePanel);
    LblNotString = new QLabel(QStringLiteral("请输入您要查找的  ") + title + QStringLiteral("  范围:"), rangePanel);
    LblNotString->setObjectName(QStringLiteral("LblNotString"));
    rl->addWidget(LblNotString, 0, 0, 1, 3);
    rl->addWidget(new QLabel(QStringLiteral("自:"), rangePanel), 1, 0);
    rl->addWidget(new QLabel(QStringLiteral("止:"), rangePanel), 2, 0);
    EdtNotString1 = new QLineEdit(rangePanel);
    EdtNotString1->setObjectName(QStringLiteral("EdtNotString1"));
    EdtNotString2 = new QLineEdit(rangePanel);
    EdtNotString2->setObjectName(QStringLiteral("EdtNotString2"));
    DtPck1 = new QDateEdit(rangePanel);
    DtPck1->setObjectName(QStringLiteral("DtPck1"));
    DtPck2 = new QDateEdit(rangePanel);
    DtPck2->setObjectName(QStringLiteral("DtPck2"));
    for (QDateEdit* d : {DtPck1, DtPck2})
        d->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
    rl->addWidget(EdtNotString1, 1, 1);
    rl->addWidget(DtPck1, 1, 2);
    rl->addWidget(EdtNotString2, 2, 1);
    rl->addWidget(DtPck2, 2, 2);
    m_panels->addWidget(textPanel);
    m_panels->addWidget(rangePanel);
    layout->addWidget(m_panels);
    auto* buttons = new QHBoxLayout;
    BtnOK = new QPushButton(QStringLiteral("确定(&Q)"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    // Neither button may become the dialog's automatic default, since keyPressEvent decides what
    // Enter does from the control that has the focus.
    BtnOK->setAutoDefault(false);
    BtnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setAutoDefault(false);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    layout->addLayout(buttons);
    connect(BtnOK, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnOKClick(); }); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    if (type == FilterType::String || type == FilterType::WideString) {
        m_panels->setCurrentIndex(0);
        // Trimmed because conditionHolds does not trim the searched text: a padded cell value
        // taken as it stands could fail to match its own cell.
        EdtString->setText(start.trimmed());
        m_first = EdtString;
        m_first->setFocus();
    } else if (type == FilterType::Date) {
        m_panels->setCurrentIndex(1);
        EdtNotString1->hide();
        EdtNotString2->hide();
        const QDate today = clock().now().date();
        // The first ten characters drop a time part, so "2024.03.05 14:30" starts from 2024.03.05.
        // Only the dotted form is read here.
        const QDate d = QDate::fromString(start.left(10), QStringLiteral("yyyy.MM.dd"));
        // With a readable start date both pickers show that one day. Otherwise they span the last
        // 30 days: on 2024.03.31 the range starts at 2024.03.01.
        DtPck1->setDate(d.isValid() ? d : today.addDays(-30));
        DtPck2->setDate(d.isValid() ? d : today);
        m_first = DtPck1;
        m_first->setFocus();
    } else {
        m_panels->setCurrentIndex(1);
        DtPck1->hide();
        DtPck2->hide();
        // Both ends start from the current cell's value, so an OK without edits looks for the rows
        // equal to it.
        EdtNotString1->setText(start);
        EdtNotString2->setText(start);
        m_first = EdtNotString1;
        m_first->setFocus();
    }
}

// Closing and giving a condition are separate: empty input also accepts the dialog but leaves
// m_result unset, so a caller has to look at result() and not at how the dialog closed.
void TFrmLookFor_GridEh::BtnOKClick()
{
    if (m_type == FilterType::String || m_type == FilterType::WideString) {
        if (!EdtString->text().isEmpty())
            m_result = std::pair{EdtString->text(), EdtString->text()};
        accept();
        return;
    }
    if (m_type == FilterType::Date) {
        QDate from = DtPck1->date(), to = DtPck2->date();
        // The ends may be entered in either order; conditionHolds needs the earlier one first.
        if (to < from)
            std::swap(from, to);
        m_result = std::pair{from.toString(QStringLiteral("yyyy.MM.dd")), to.toString(QStringLiteral("yyyy.MM.dd"))};
        accept();
        return;
    }
    QString from = EdtNotString1->text().trimmed(), to = EdtNotString2->text().trimmed();
    // One empty end is enough to drop the condition; there are no open-ended ranges.
    if (from.isEmpty() || to.isEmpty()) {
        accept();
        return;
    }
    bool ok = true;
    if (isWholeKind(m_type)) {
        bool a = false, b = false;
        // toLongLong refuses "1.5" and anything outside 64 bits, so a whole-number column never
        // gets a fractional bound.
        from.toLongLong(&a);
        to.toLongLong(&b);
        ok = a && b;
    } else {
        ok = numberOf(from).has_value() && numberOf(to).has_value();
    }
    if (!ok) {
        ui::message(this, QString(),
                    u'[' + from + u']' + QStringLiteral(" 或 ") + u'[' + to + u']' + QStringLiteral("不符合 ") + m_field +
                        QStringLiteral(" 数据类型！"),
                    ui::Icon::Warning);
        // Returning without accept() keeps the dialog open with the typed text, ready to be
        // corrected.
        EdtNotString1->setFocus();
        return;
    }
    // Ordered as numbers, since as text "10" would come before "9". Equal ends are swapped as
    // well, which leaves the range the same.
    if (!(*numberOf(from) < *numberOf(to)))
        std::swap(from, to);
    m_result = std::pair{from, to};
    accept();
}

void TFrmLookFor_GridEh::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_first)
        m_first->setFocus();
}

// Enter confirms from the search text or OK, cancels from Cancel, and elsewhere moves to the next
// control, so a range can be typed with Enter between its fields. It is not passed on to QDialog,
// which has its own handling of Enter; other keys, such as Escape, are.
void TFrmLookFor_GridEh::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (focusWidget() == EdtString || focusWidget() == BtnOK)
            BtnOK->click();
        else if (focusWidget() == BtnCancel)
            BtnCancel->click();
        else
            focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The filter is a child of the grid and so goes with it. The grid needs its model before this
// runs: the reset connection is made once, here, to the model present at that moment.
TDbGridEhFilter::TDbGridEhFilter(QTableView& grid) : QObject(&grid), m_grid(grid)
{
    setObjectName(grid.objectName() + QStringLiteral("Filter"));
    connect(&grid, &QTableView::doubleClicked, this, &TDbGridEhFilter::doubleClicked);
    // New rows of the same grid keep its conditions until they are cleared.
    if (QAbstractItemModel* model = grid.model())
        connect(model, &QAbstractItemModel::modelReset, this, [this] { applyFilter(); });
}

// The vector is referred to, not copied, so it must outlive this object and be refilled in place.
TDbGridEhFilter::TDbGridEhFilter(QTableView& grid, const std::vector<db::Row>& rows) : QObject(&grid), m_grid(grid), m_rows(&rows)
{
    setObjectName(grid.objectName() + QStringLiteral("Filter"));
    connect(&grid, &QTableView::doubleClicked, this, &TDbGridEhFilter::doubleClicked);
}

namespace {

// Null when the grid has no model or one of another class; callers treat that as having no
// records.
const ResultSetModel* resultModel(const QTableView& grid)
{
    return qobject_cast<const ResultSetModel*>(grid.model());
}

} // namespace

int TDbGridEhFilter::rowCount() const
{
    if (m_rows)
        return int(m_rows->size());
    const ResultSetModel* model = resultModel(m_grid);
    return model ? model->rows().size() : 0;
}

// Nothing is checked here: `row` must be below rowCount(), and without m_rows the model must be a
// ResultSetModel. ShowFilterDialog and applyFilter test for a row source before they come here.
const db::Row& TDbGridEhFilter::rowAt(int row) const
{
    return m_rows ? (*m_rows)[size_t(row)] : resultModel(m_grid)->rows()[row];
}

// `at` only decides whether the column may be filtered; the dialog then works from the grid's
// current cell.
void TDbGridEhFilter::doubleClicked(const QModelIndex& at)
{
    const QString field = m_grid.model() ? m_grid.model()->headerData(at.column(), Qt::Horizontal, Qt::UserRole).toString() : QString();
    if (m_fields.isEmpty() || m_fields.contains(field))
        ui::guard(&m_grid, [this] { ShowFilterDialog(); });
}

void TDbGridEhFilter::ShowFilterDialog()
{
    const QAbstractItemModel* model = m_grid.model();
    const QModelIndex current = m_grid.currentIndex();
    if (!model || (!m_rows && !resultModel(m_grid)) || !current.isValid())
        return;
    const int column = current.column();
    const QString field = model->headerData(column, Qt::Horizontal, Qt::UserRole).toString();
    // Without a field name no condition could be tested, since rowAccepted looks values up by
    // field.
    if (field.isEmpty())
        return;
    // A result model's column is its result column; a window's rows are read by field.
    const auto cell = [&](int r) { return m_rows ? rowAt(r).value(field) : rowAt(r).at(column); };
    const int count = rowCount();
    FilterType type = FilterType::None;
    // The first non-null value decides for the whole column: null, 5, "abc" gives Int.
    for (int r = 0; r < count && type == FilterType::None; ++r)
        if (!cell(r).isNull())
            type = filterTypeOf(cell(r));
    if (type == FilterType::None)
        type = FilterType::String;   // an all-empty column searches as text
    // The server's decimal columns arrive as exact text ("777.77"): a column whose every value is
    // such a decimal is an amount, compared as a number.
    if (type == FilterType::String) {
        // A decimal point is required and needless leading zeros are refused: "777.77" and "-0.5"
        // match, while "12" and "007.5" do not, so columns of digit-only codes stay text.
        static const QRegularExpression decimal(QStringLiteral("^-?(0|[1-9][0-9]*)\\.[0-9]+$"));
        // `any` keeps a column of nothing but nulls as text; without it such a column would pass
        // as all decimal.
        bool any = false, all = true;
        for (int r = 0; r < count && all; ++r) {
            const db::Value v = cell(r);
            if (v.isNull())
                continue;
            any = true;
            all = decimal.match(v.toString()).hasMatch();
        }
        if (any && all)
            type = FilterType::Currency;
    }
    // The grid can have more rows than there are records; a current cell past the last record
    // starts the dialog empty.
    const db::Value start = current.row() < count ? cell(current.row()) : db::Value();
    TFrmLookFor_GridEh dialog(field, model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(), type,
                              start.toString(), m_grid.window());
    ui::runModal(dialog);
    const auto result = dialog.result();
    if (!result)
        return;
    // The new condition joins the earlier ones, even on the same column, and does not replace
    // them.
    addCondition({field, model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(), type, result->first,
                  result->second});
}

void TDbGridEhFilter::addCondition(FilterCondition condition)
{
    m_conditions.push_back(std::move(condition));
    applyFilter();
}

void TDbGridEhFilter::applyFilter()
{
    if (!m_rows && !resultModel(m_grid))
        return;
    // The grid and the records can differ in length, and only rows present in both are tested:
    // with 12 grid rows and 10 records, rows 10 and 11 keep their state.
    const int count = std::min(rowCount(), m_grid.model() ? m_grid.model()->rowCount() : 0);
    for (int r = 0; r < count; ++r)
        m_grid.setRowHidden(r, !m_conditions.empty() && !rowAccepted(m_conditions, rowAt(r)));
}

// Walks all the model's rows, not just those with a record, so every row shows again. The fields
// set by setFilterFields stay.
void TDbGridEhFilter::ClearFilter()
{
    m_conditions.clear();
    if (const QAbstractItemModel* model = m_grid.model())
        for (int r = 0; r < model->rowCount(); ++r)
            m_grid.setRowHidden(r, false);
}

// Counted from the grid's own hidden flags, so a row hidden by other code is left out too.
int TDbGridEhFilter::visibleRows() const
{
    int n = 0;
    if (const QAbstractItemModel* model = m_grid.model())
        for (int r = 0; r < model->rowCount(); ++r)
            n += m_grid.isRowHidden(r) ? 0 : 1;
    return n;
}

} // namespace his::printing
