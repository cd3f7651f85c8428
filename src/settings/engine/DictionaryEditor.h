#pragma once

#include "platform/core/Ask.h"
#include "platform/db/Connection.h"
#include "platform/db/ResultSet.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The small dictionary editors: one list read from a view, an entry panel, and one edit procedure
// that adds ("1"), changes ("2") or deletes ("3") a row.
namespace his::settings {

struct DictionaryField {
    QString column;     // the list's column shown in the control
    QString param;      // the procedure's parameter
    QString control;    // the entry control's name
    QString caption;
};

struct DictionaryDef {
    QString windowClass;
    QString formName;
    QString caption;
    QString listSql;
    QString procedure;
    QString keyColumn;
    QString keyParam;
    DictionaryField name;
    std::vector<DictionaryField> fields;          // after the name, in the panel's Enter order
    std::vector<std::pair<QString, QString>> gridColumns;   // column, title
    QString nameMessage;
    bool trimOnSave = false;        // name, pinyin and wubi trimmed before the call
    bool printFlag = false;         // a "打印发票" flag (SFDYFP) checked as "Y"/"N", blank is "Y"
    bool outpatientFlag = false;    // the payment class's "是否门诊" and "使用标志"
    bool prints = false;            // "打印(&P)" prints the list
};

// The six editors, by window class.
const std::vector<DictionaryDef>& SmallDictionaryDefs();
const DictionaryDef* FindDictionaryDef(const QString& windowClass);

// Values of the entry panel by column.
using DictionaryValues = std::vector<std::pair<QString, QString>>;

class DictionaryEditor {
public:
    DictionaryEditor(db::Connection& db, const DictionaryDef& def);

    const DictionaryDef& def() const { return m_def; }
    const db::ResultSet& rows() const { return m_rows; }
    int current() const { return m_current; }
    QString mode() const { return m_mode; }
    bool canEdit() const { return !m_rows.empty(); }   // delete, save and print enabled
    bool saveEnabled() const { return canEdit() || m_mode == u"1"; }

    // Reads the list again and goes to the row (clamped; the last row for -1).
    void reload(int row = 0);
    // The current row changes: its key is remembered and the mode returns to "2".
    void select(int row);
    DictionaryValues valuesOf(int row) const;
    QString value(const DictionaryValues& v, const QString& column) const;

    // "增加(&A)": a pending addition offered for saving first; then mode "1".
    void add(Ask& ask, const DictionaryValues& typed);
    // "保存(&S)": the checks, the procedure, the list read again. False when a check stopped it
    // (the focus goes to `focus`).
    struct Outcome {
        bool called = false;
        QString focus;
    };
    Outcome save(Ask& ask, DictionaryValues typed);
    // "删除(&D)": without a question.
    void remove(const DictionaryValues& typed);
    // The procedure's last refusal (message, detail), shown by the window as "操作失败".
    std::optional<std::pair<QString, QString>> takeRefusal();
    // Up or Down in the panel: an unsaved addition or change is offered for saving first.
    void beforeRowMove(Ask& ask, const DictionaryValues& typed);
    bool differs(const DictionaryValues& typed) const;

    // The pinyin and wubi codes of a name (SP_YK_GETPYWB).
    std::pair<QString, QString> searchCodes(const QString& name);

private:
    void call(const DictionaryValues& v, const QString& mode);
    std::optional<std::pair<QString, QString>> m_refusal;
    db::Connection& m_db;
    const DictionaryDef& m_def;
    db::ResultSet m_rows;
    int m_current = -1;
    QString m_mode = QStringLiteral("2");
    qint64 m_key = 0;
};

} // namespace his::settings
