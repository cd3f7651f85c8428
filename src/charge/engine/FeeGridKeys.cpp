/*
 * Holds the rules of the bill's grid without touching a widget: callers pass in the key, column
 * and line and get back an action, a picker, a pattern or a cell. A key goes first through
 * gridKeyAction, and a TypedInCell answer is then narrowed by typedCellPicker. Text typed into a
 * cell is limited by cellInputPattern and stored by takeCellText.
 */
#include "charge/engine/FeeGridKeys.h"

namespace his::charge {

GridKeyAction gridKeyAction(int key, Qt::KeyboardModifiers modifiers, const QString& text, int column)
{
    if (key == Qt::Key_Delete)
        return GridKeyAction::DeleteLine;
    // Ctrl pressed alone may arrive as its own key or as key 0 with the modifier. Ctrl with
    // another key falls through and is refused as text below.
    if (key == Qt::Key_Control || (modifiers == Qt::ControlModifier && key == 0))
        return GridKeyAction::EnterPackage;
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return GridKeyAction::WalkOn;
    // Shift is let through, so capitals and shifted signs such as % still reach a picker.
    if (text.size() != 1 || !text[0].isPrint() || (modifiers & (Qt::ControlModifier | Qt::AltModifier)))
        return GridKeyAction::None;
    if (column == FeeColumns::Price || column == FeeColumns::Quantity || column == FeeColumns::SelfPaid)
        return GridKeyAction::None;
    return GridKeyAction::TypedInCell;
}

CellPicker typedCellPicker(int column, QChar c, const FeeLine& line)
{
    const bool wordChar = c == u' ' || c.isDigit() || c.isLetter();
    // A document's lines keep their item and department.
    const bool keyedLine = line.docNo.trimmed().isEmpty();
    if (column == FeeColumns::Name && wordChar && keyedLine && !line.isRegAccountLine())
        return CellPicker::Item;
    if (column == FeeColumns::Dept && wordChar && keyedLine)
        return CellPicker::Department;
    // Unlike item and department, the doctor may be changed on a document's line too, and % and &
    // open this picker as well.
    if (column == FeeColumns::Doctor && (wordChar || c == u'%' || c == u'&'))
        return CellPicker::Doctor;
    return CellPicker::None;
}

QRegularExpression cellInputPattern(int column)
{
    if (column == FeeColumns::Quantity || column == FeeColumns::Ratio)
        return QRegularExpression(QStringLiteral("[0-9. ]*"));
    return QRegularExpression(QStringLiteral("-?[0-9. ]*"));
}

bool isCellEditable(const FeeLine& l, int column)
{
    if (!l.hasItem())
        return false;
    if (column == FeeColumns::SelfPaid)
        return true;
    const bool keyed = l.docNo.trimmed().isEmpty() && !l.isRegAccountLine();
    if (column == FeeColumns::Quantity)
        return keyed;
    // A keyed line priced 12.00 is locked unless priceEditable is set; one priced 0 is open.
    if (column == FeeColumns::Price)
        return keyed && (l.price.isZero() || l.priceEditable);
    return false;
}

bool takeCellText(FeeLine& l, int column, const QString& text)
{
    switch (column) {
    case FeeColumns::Price: l.price = his::Money::parse(text.trimmed()).value_or(his::Money()); return true;
    case FeeColumns::Quantity: l.quantity = text.trimmed().isEmpty() ? Fixed4::whole(1) : Fixed4::parseOrZero(text); return true;
    case FeeColumns::SelfPaid: l.selfPaid = his::Money::parse(text.trimmed()).value_or(his::Money()); return true;
    case FeeColumns::Ratio:
        // Blank gives 1 but unreadable text gives 0. Both ratio fields are set so that the shown
        // value and the one used for the split agree; amounts are not recalculated here.
        l.shownRatio = text.trimmed().isEmpty() ? Fixed4::whole(1) : Fixed4::parseOrZero(text);
        l.selfPayRatio = l.shownRatio;
        return true;
    default: return false;
    }
}

std::optional<LineRefusal> lineRefusal(LineCheck check)
{
    switch (check) {
    case LineCheck::NegativeValue:
        return LineRefusal{QStringLiteral("金额出现负值，非法操作！请重新输入！"), FeeColumns::SelfPaid};
    case LineCheck::SelfPaidWrong:
        return LineRefusal{QStringLiteral("自费额出现错误，非法操作！请重新输入！"), FeeColumns::SelfPaid};
    case LineCheck::RatioWrong:
        return LineRefusal{QStringLiteral("自付比例出现错误，非法操作！请重新输入！"), FeeColumns::Ratio};
    case LineCheck::Ok:
        break;
    }
    return std::nullopt;
}

GridCell cellAfterItem(const QString& siteId, bool lineHasDept, GridCell current, int lastRow)
{
    const QString site = siteId.trimmed();
    if (site == QLatin1String("970539"))
        return {lastRow, FeeColumns::Quantity};
    if (lineHasDept && site == QLatin1String("970745"))
        return current;
    return {lastRow, lineHasDept ? FeeColumns::Doctor : FeeColumns::Dept};
}

} // namespace his::charge
