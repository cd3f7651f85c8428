/*
 * Shows the lines of a fee bill as an editable table. The bill holds the data, and m_rows is the
 * row count the view has been told of; refresh() brings the two together. Cells are read straight
 * from the bill, while a typed value goes through setData into the bill, then to afterEdit, then
 * to refresh(), so whatever the hook changes in other lines is repainted too.
 */
#include "FeeGridModel.h"

#include "charge/engine/FeeGridKeys.h"

#include <QBrush>

namespace his::charge {

namespace {
const char* const Headings[] = {"单据号", "项目名称", "规格", "单位", "收费标准", "数量", "合计金额",
                                "现金支付", "记账支付", "其它支付", "自费额", "执行科室", "医生", "自付比例"};
}

QVariant FeeGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_bill.lineCount())
        return {};
    const FeeLine& l = m_bill.line(index.row());
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return cellText(l, index.column());
    if (role == Qt::ForegroundRole) {
        // By ratio, a line without an item is not coloured and a ratio of exactly 1 is not red;
        // otherwise the "Y" flag alone decides.
        const bool red = m_coloursByRatio ? l.hasItem() && l.selfPayRatio != Fixed4::whole(1) : l.insItemFlag == QLatin1String("Y");
        if (red)
            return QBrush(Qt::red);
    }
    return {};
}

QVariant FeeGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return QString::fromUtf8(Headings[section]);
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return {};
}

Qt::ItemFlags FeeGridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.isValid() && index.row() < m_bill.lineCount() && isCellEditable(m_bill.line(index.row()), index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool FeeGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= m_bill.lineCount() || index.row() >= m_rows)
        return false;
    if (!takeCellText(m_bill.line(index.row()), index.column(), value.toString()))
        return false;
    if (afterEdit)
        afterEdit(index.row(), index.column());
    refresh();
    return true;
}

void FeeGridModel::refresh()
{
    // With 3 rows known and 5 lines, rows 3 to 4 are announced as inserted; with 5 known and 2
    // lines, rows 2 to 4 are removed.
    const int lines = m_bill.lineCount();
    if (lines > m_rows) {
        beginInsertRows({}, m_rows, lines - 1);
        m_rows = lines;
        endInsertRows();
    } else if (lines < m_rows) {
        beginRemoveRows({}, lines, m_rows - 1);
        m_rows = lines;
        endRemoveRows();
    }
    if (m_rows > 0)
        Q_EMIT dataChanged(index(0, 0), index(m_rows - 1, ColumnCount - 1));
}

} // namespace his::charge
