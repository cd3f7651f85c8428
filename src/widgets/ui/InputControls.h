#pragma once

#include "platform/ui/ExpandComboBox.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QStringList>

// The small in-house controls placed on many windows.
namespace his::widgets {

// A combo box with a code behind each item: Values[i] is the code of item i.
using ui::TExpandComboBox;

enum TUserMaskValue : unsigned {
    uvInt = 1u << 0,
    uvMinusInt = 1u << 1,
    uvFloat = 1u << 2,
    uvMinusFloat = 1u << 3,
    uvDate = 1u << 4,
    uvLetter = 1u << 5,
    uvLowerLetter = 1u << 6,
    uvUperLetter = 1u << 7,
};
using TUserMaskValues = unsigned;

// A masked edit whose set of input classes limits what can be typed.
class TUserMaskEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TUserMaskEdit(QWidget* parent = nullptr);
    TUserMaskValues UserMaskType() const { return m_type; }
    // Applies the exclusions of the added members, then the date mask or none.
    void setUserMaskType(TUserMaskValues type);
    QDateEdit* datePicker() const { return m_picker; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void takeDate(const QDate& date);
    TUserMaskValues m_type = 0;
    QDateEdit* m_picker;
};

enum TMoveOption : unsigned { moEnter = 1u << 0, moUpDn = 1u << 1 };

// Enter and the arrow keys move between the fields of its form. One per form.
class TFormKey : public QObject {
    Q_OBJECT
public:
    // Throws std::logic_error when the form already has one.
    explicit TFormKey(QWidget* form);
    ~TFormKey() override;
    bool Active = false;
    unsigned Options = moEnter | moUpDn;
    bool EditNoBeep = true;
    bool activeIsEdit() const { return m_activeIsEdit; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_form;
    bool m_activeIsEdit = false;
};

// Moves the focus to the next (or previous) field of the widget's window in tab order.
void MoveFocus(QWidget* from, bool forward);

// Enter moves to the next control of `window` (its controls at the call); grids and buttons keep
// their own Enter.
void enterMovesOn(QWidget* window);

// An edit that shows a code while focused and a name otherwise, with zero-filled whole numbers
// and trimmed decimals.
class TCCAdvEdit : public QLineEdit {
    Q_OBJECT
public:
    enum EditType { etString, etNumeric, etFloat, etMoney };
    explicit TCCAdvEdit(QWidget* parent = nullptr);
    void setEditType(EditType t);
    EditType editType() const { return m_type; }
    int Precision = 0;
    QString Bm, Mc;
    bool AutoBmMc = false;
    bool ClearXsZero = true;
    int FixLength = 3;
    bool EnterToTab = false;
    bool ZeroToEmpty = true;

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    void padNumber();
    void trimDecimals();
    EditType m_type = etString;
};

class TCCAdvComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TCCAdvComboBox(QWidget* parent = nullptr) : QComboBox(parent) {}
    QStringList ItemsId;
};

// A date picker whose calendar names the days Monday to Sunday "一" … "日".
class TCCAdvDatePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit TCCAdvDatePicker(QWidget* parent = nullptr);
};

} // namespace his::widgets
