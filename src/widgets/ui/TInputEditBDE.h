#pragma once

#include "platform/db/Connection.h"

#include <QLineEdit>
#include <QStringList>

namespace his::widgets {

class TfrmdisplayinputBDE;

enum class TDBTValue { dvOracle, dvSQL, dvOther };
enum class TPPFXValue { pvXHPP, pvQHPP, pvWQPP };            // prefix, anywhere, in order
enum class TSRMValue { svBM, svMC, svPYM, svWBM, svALL };    // code, name, pinyin, wubi, all

// What a look-up queries and shows; set by the window that places the edit.
struct TQueryOption {
    int RecordNumber = 30;
    QString TableName;
    int FieldNumber = 0;
    QStringList FieldList;   // four lines per field: name, title, width, "是" when shown
    QString FilterStr;       // the window's own condition, joined with "and"
    QString InputFieldBM, InputFieldMC, InputFieldPYM, InputFieldWBM;
    QString MemoFieldName;
    bool DisplayMemo = false;
    QString ColorFieldName;
    bool ShowAllFields = false;

    QString fieldName(int i) const { return FieldList.value(i * 4).trimmed(); }
    int fieldCount() const { return qMin(FieldNumber, int(FieldList.size() / 4)); }
};

// The staff look-up of the cashier and collector filters on `view`: name, badge (badge first when
// `badgeFirst`), pinyin and wubi initials and department, found by badge and name.
TQueryOption StaffLookup(const QString& view, bool badgeFirst = false);

// A look-up statement and its bound values; the typed text is never part of the text.
struct LookupSql {
    QString sql;
    db::Params params;
};

struct LookupSettings {
    TQueryOption option;
    TDBTValue dbType = TDBTValue::dvOracle;
    TPPFXValue mode = TPPFXValue::pvXHPP;
    TSRMValue field = TSRMValue::svBM;
    QString orderField, orderField1;
};

// "%a%b%c%" for "abc", each character escaped for LIKE with "\".
QString FuzzyPattern(const QString& text);
// % _ and \ of typed text made literal for LIKE ... ESCAPE '\'.
QString EscapeLike(const QString& text);
// "UPPER(column) LIKE UPPER(:name) ESCAPE '\\'" for a typed prefix, bounded as a range when the text
// is plain ASCII so an index on UPPER(column) serves it; the parameters are added to params.
QString UpperPrefixMatch(const QString& column, const QString& typed, const QString& name, db::Params& params);
// The searched column: the pinyin column for "all".
QString SearchedColumn(const LookupSettings& s);
// The search of the pop-up and of the direct look-up (they differ only in the position term).
LookupSql BuildSearchSql(const LookupSettings& s, const QString& text, const db::Dialect& dialect,
                         bool positionTerm = true);
// "A.XMMC00" binds the grid column XMMC00.
QString StripTablePrefix(const QString& field);

// The look-up edit: typing opens the pop-up list of matching rows; the chosen row's values land
// in ResultValues, its first value in the text, and the window gets an Enter (returnPressed).
class TInputEditBDE : public QLineEdit {
    Q_OBJECT
public:
    explicit TInputEditBDE(QWidget* parent = nullptr);
    ~TInputEditBDE() override;

    QString DataBaseName() const { return m_dataBaseName; }
    void setDataBaseName(const QString& name);
    TDBTValue DataBaseType = TDBTValue::dvOracle;
    TPPFXValue PPFX = TPPFXValue::pvXHPP;
    TSRMValue InputFieldIndex = TSRMValue::svBM;
    TQueryOption QueryOption;
    bool EnterBh = false;
    bool ActAsEdit = false;
    int DispWinWidth = 0;
    bool DispWinAutoFitColWidth = true;
    QString OrderField, OrderField1;
    QStringList ResultValues;

    // Direct look-up of the typed text; true when exactly one row matched (then taken over).
    bool LookupExact(const QString& text);
    TfrmdisplayinputBDE* popup() const { return m_popup; }
    LookupSettings settings() const;
    // The connection of DataBaseName.
    db::Connection& database() const;

    // The "chosen" flag shared by all look-up edits: a value was just taken.
    static bool chosenFlag();
    static void resetProcessValues();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;

private:
    friend class TfrmdisplayinputBDE;
    void openPopup();
    QString m_dataBaseName;
    TfrmdisplayinputBDE* m_popup = nullptr;
};

} // namespace his::widgets
