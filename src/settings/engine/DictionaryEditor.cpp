/*
 * Runs several small dictionaries with one editor, driven by a DictionaryDef that names the list
 * query, the edit procedure, the key, the fields and the checks. reload and select keep row, key
 * and mode in step; add switches to mode "1", and save or remove send the panel's values through
 * call and read the list again. Panel values travel as column and text pairs in the order valuesOf
 * gives them. A refusal by the procedure waits in the editor until takeRefusal is called.
 */
#include "DictionaryEditor.h"

#include "platform/db/StoredProc.h"

namespace his::settings {

namespace {

DictionaryField dictField(const char* column, const char* param, const char* control, const char* caption)
{
    // The captions hold Chinese text and need UTF-8; the other three are plain ASCII names.
    return {QString::fromLatin1(column), QString::fromLatin1(param), QString::fromLatin1(control), QString::fromUtf8(caption)};
}

std::vector<DictionaryField> codeFields()
{
    return {dictField("PY0000", "AS_PY0000", "edPY0000", "拼音编码"), dictField("WB0000", "AS_WB0000", "edWB0000", "五笔编码")};
}

} // namespace

const std::vector<DictionaryDef>& SmallDictionaryDefs()
{
    // Built once, on first use, and constant from then on. Editors keep a reference to their
    // definition and FindDictionaryDef returns a pointer into this vector, so the entries must
    // stay in place.
    static const std::vector<DictionaryDef> defs = [] {
        std::vector<DictionaryDef> d;
        DictionaryDef pay;
        pay.windowClass = QStringLiteral("TfrmMZSF_BRJFLB");
        pay.formName = QStringLiteral("frmMZSF_BRJFLB");
        pay.caption = QStringLiteral("病人交费类别维护");
        pay.listSql = QStringLiteral("select * from VW_BM_BRJFLB");
        pay.procedure = QStringLiteral("SP_SF_BRJFLB_EDIT00");
        pay.keyColumn = QStringLiteral("JFLBID");
        pay.keyParam = QStringLiteral("AD_JFLBID");
        pay.name = dictField("JFLBMC", "AS_JFLBMC", "edJFLBMC", "交费类别");
        // These two come before the pinyin and wubi codes, because the order of the fields is the
        // Enter order of the panel.
        pay.fields = {dictField("SYBZ00", "AS_SYBZ00", "edJFCKXX", "使用标志"), dictField("SFMZ00", "AS_SFMZ00", "edSFMZ00", "是否门诊")};
        for (const DictionaryField& f : codeFields())
            pay.fields.push_back(f);
        pay.gridColumns = {{QStringLiteral("JFLBID"), QStringLiteral("交费ID")}, {QStringLiteral("JFLBMC"), QStringLiteral("交费类别")},
                           {QStringLiteral("SYBZ00"), QStringLiteral("使用标志")}, {QStringLiteral("SFMZ00"), QStringLiteral("是否门诊")},
                           {QStringLiteral("PY0000"), QStringLiteral("拼音编码")}, {QStringLiteral("WB0000"), QStringLiteral("五笔编码")}};
        pay.nameMessage = QStringLiteral("请先输入交费类别!");
        // Makes save insist on "Y" or "N" in SFMZ00, and makes add and beforeRowMove ignore an
        // addition whose SYBZ00 is blank.
        pay.outpatientFlag = true;
        d.push_back(pay);

        // Fills in the definitions that differ only in names and flags. The three booleans at the
        // end are easy to mix up: trim before the call, have a print-invoice flag, offer printing.
        // For the payment methods they are false, true, false.
        auto simple = [](const char* cls, const char* caption, const char* sql, const char* proc, const char* key,
                         const char* keyParam, const char* nameColumn, const char* nameParam, const char* nameCaption,
                         const char* message, bool trim, bool flag, bool prints) {
            DictionaryDef x;
            x.windowClass = QString::fromLatin1(cls);
            // The form name is the class name without its leading T: "TfrmMZSF_BRFB00" gives
            // "frmMZSF_BRFB00".
            x.formName = x.windowClass.mid(1);
            x.caption = QString::fromUtf8(caption);
            x.listSql = QString::fromLatin1(sql);
            x.procedure = QString::fromLatin1(proc);
            x.keyColumn = QString::fromLatin1(key);
            x.keyParam = QString::fromLatin1(keyParam);
            // All dictionaries made here share the name control "edFBMC00", whatever their name
            // column is.
            x.name = dictField(nameColumn, nameParam, "edFBMC00", nameCaption);
            x.fields = codeFields();
            // The flag has to reach three places: the field sent to the procedure, the grid
            // column, and printFlag, which turns on the check in save.
            if (flag)
                x.fields.push_back(dictField("SFDYFP", "AS_SFDYFP", "edDYFP00", "打印发票"));
            x.gridColumns = {{x.name.column, x.name.caption}, {QStringLiteral("PY0000"), QStringLiteral("拼音编码")},
                             {QStringLiteral("WB0000"), QStringLiteral("五笔编码")}};
            if (flag)
                x.gridColumns.push_back({QStringLiteral("SFDYFP"), QStringLiteral("打印发票")});
            x.nameMessage = QString::fromUtf8(message);
            x.trimOnSave = trim;
            x.printFlag = flag;
            x.prints = prints;
            return x;
        };
        d.push_back(simple("TfrmMZSF_BRFB00", "病人费别字典表", "select * from VW_BM_BRFBB0", "SP_SF_BRFBB0_EDIT00", "FBBH00",
                           "AD_FBBH00", "FBMC00", "AS_FBMC00", "费别名称", "请先输入费别名称!", true, true, true));
        d.push_back(simple("TfrmMZSF_BRZFFS", "病人支付方式维护", "select * from  VW_BM_BRZFFS", "SP_SF_BRZFFS_EDIT00", "ZFFSBH",
                           "AD_ZFFSBH", "ZFFSMC", "AS_ZFFSMC", "支付方式", "请先输入支付方式!", false, true, false));
        d.push_back(simple("TfrmMZSF_BRZT00", "病人职退字典表", "select  *  from  VW_BM_BRZTB0", "SP_SF_BRZTB0_EDIT00", "ZTBH00",
                           "AD_ZTBH00", "ZTMC00", "AS_ZTMC00", "职退名称", "请先输入职退名称！", true, false, true));
        d.push_back(simple("TfrmMZSF_PJLX00", "票据类型维护", "select * from  vw_bm_pjlxb0", "SP_SF_PJLXB0_EDIT00", "PLBH00",
                           "AD_PLBH00", "PLMC00", "AS_PLMC00", "票据类型", "请先输入票据类型！", true, false, false));
        d.push_back(simple("TfrmMZSF_ZKMC00", "专科名称字典表", "select  *  from  VW_BM_ZKMC00", "SP_SF_ZKMC00_EDIT00", "ZKBM00",
                           "AD_ZKBM00", "ZKMC00", "AS_ZKMC00", "专科名称", "请先输入专科名称！", true, false, true));
        return d;
    }();
    return defs;
}

const DictionaryDef* FindDictionaryDef(const QString& windowClass)
{
    for (const DictionaryDef& d : SmallDictionaryDefs())
        if (d.windowClass == windowClass)
            return &d;
    // Null for an unknown class, so the result must be tested before an editor is built from it.
    return nullptr;
}

DictionaryEditor::DictionaryEditor(db::Connection& db, const DictionaryDef& def) : m_db(db), m_def(def) {}

void DictionaryEditor::reload(int row)
{
    m_rows = m_db.query(m_def.listSql);
    if (m_rows.empty()) {
        // With no row there is nothing to change or delete: remove stops at -1, and saveEnabled
        // stays false until add sets mode "1".
        m_current = -1;
        m_mode = QStringLiteral("2");
        return;
    }
    // Clamping keeps a remembered position usable when the list has become shorter: row 4 of a
    // list that now has 4 rows becomes row 3.
    select(row < 0 ? m_rows.size() - 1 : qBound(0, row, m_rows.size() - 1));
}

void DictionaryEditor::select(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_current = row;
    // The key is held apart from the typed values and goes with every call, so the row that was
    // selected last decides which key the procedure gets.
    m_key = m_rows[row].integer(m_def.keyColumn);
    m_mode = QStringLiteral("2");
}

DictionaryValues DictionaryEditor::valuesOf(int row) const
{
    DictionaryValues v;
    // A row outside the list still yields every column, with blank texts, so the result keeps its
    // size and order. The name goes first, then the fields of the definition.
    const bool have = row >= 0 && row < m_rows.size();
    v.push_back({m_def.name.column, have ? m_rows[row].str(m_def.name.column) : QString()});
    // A field that the list query does not return is shown blank. The name has no such check and
    // must be a column of the list.
    for (const DictionaryField& f : m_def.fields)
        v.push_back({f.column, have && m_rows[row].has(f.column) ? m_rows[row].str(f.column) : QString()});
    return v;
}

QString DictionaryEditor::value(const DictionaryValues& v, const QString& column) const
{
    for (const auto& [c, text] : v)
        if (c == column)
            return text;
    // A missing column reads the same as a blank one, so the checks in save treat both as not
    // filled in.
    return {};
}

bool DictionaryEditor::differs(const DictionaryValues& typed) const
{
    const DictionaryValues shown = valuesOf(m_current);
    // Compared by position, not by column name: the typed values must come in the order of
    // valuesOf. Texts are compared untrimmed, so an added space counts as a change.
    for (size_t i = 0; i < shown.size() && i < typed.size(); ++i)
        if (shown[i].second != typed[i].second)
            return true;
    return false;
}

void DictionaryEditor::add(Ask& ask, const DictionaryValues& typed)
{
    // Decides whether a pending addition is worth asking about; one without a name is dropped
    // without a question.
    const bool named = !value(typed, m_def.name.column).trimmed().isEmpty() &&
                       (!m_def.outpatientFlag || !value(typed, QStringLiteral("SYBZ00")).trimmed().isEmpty());
    if (m_mode == u"1" && named &&
        ask.yes(QStringLiteral("添加确认"), QStringLiteral("您刚才添加的内容未保存，是否要保存？"), Answer::No))
        save(ask, typed);
    // Must follow the save, since its reload selects a row and so returns the mode to "2".
    m_mode = QStringLiteral("1");
}

void DictionaryEditor::beforeRowMove(Ask& ask, const DictionaryValues& typed)
{
    // Does not move the row itself. When the user agrees to save, the reload inside save can
    // change the current row, to the last one after an addition.
    if (!saveEnabled() || value(typed, m_def.name.column).trimmed().isEmpty())
        return;
    if (m_def.outpatientFlag && value(typed, QStringLiteral("SYBZ00")).trimmed().isEmpty())
        return;
    if (m_mode == u"1") {
        // In mode "1" any named entry is offered for saving. In mode "2" the values must also
        // differ from the stored row, or each step through the list would raise the question.
        if (ask.yes(QStringLiteral("添加确认"), QStringLiteral("您刚才添加的内容未保存，是否要保存？"), Answer::No))
            save(ask, typed);
    } else if (m_mode == u"2" && m_current >= 0 && differs(typed)) {
        if (ask.yes(QStringLiteral("修改确认"), QStringLiteral("您刚才所做的修改未保存，是否要保存？"), Answer::No))
            save(ask, typed);
    }
}

// Takes the values by copy because a blank print flag is filled in below before they are sent. A
// failed check returns with `called` false and the control to focus, before the database or the
// mode is touched.
DictionaryEditor::Outcome DictionaryEditor::save(Ask& ask, DictionaryValues typed)
{
    Outcome out;
    if (value(typed, m_def.name.column).trimmed().isEmpty()) {
        ask.message(QStringLiteral("系统提示"), m_def.nameMessage, Icon::None);
        out.focus = m_def.name.control;
        return out;
    }
    if (m_def.printFlag) {
        for (auto& [column, text] : typed)
            if (column == u"SFDYFP") {
                if (text.trimmed().isEmpty())
                    text = QStringLiteral("Y");
                // Tested after the default, so a blank passes as "Y"; lower case or a value with
                // spaces around it is rejected.
                if (text != u"Y" && text != u"N") {
                    ask.message(QStringLiteral("错误输入"), QStringLiteral("你所输入的是否打印发票的值不合法，请重新输入！"), Icon::None);
                    out.focus = QStringLiteral("edDYFP00");
                    return out;
                }
            }
    }
    if (m_def.outpatientFlag) {
        const QString flag = value(typed, QStringLiteral("SFMZ00")).trimmed();
        if (flag != u"Y" && flag != u"N") {
            ask.message(QStringLiteral("系统提示"), QStringLiteral("请先输入是否门诊使用的标志,并且值只能是\"Y\" 或者\"N\"!"), Icon::None);
            out.focus = QStringLiteral("edSFMZ00");
            return out;
        }
    }
    const QString mode = m_mode;
    const int remembered = m_current;
    call(typed, mode);
    // Reads the list again whether or not the procedure refused, so `called` does not mean stored;
    // takeRefusal tells the difference.
    reload(mode == u"1" ? -1 : remembered);
    out.called = true;
    return out;
}

void DictionaryEditor::remove(const DictionaryValues& typed)
{
    if (m_current < 0)
        return;
    // The key picks the row; the typed values are passed along because the procedure takes the
    // same parameters in every mode.
    call(typed, QStringLiteral("3"));
    reload(0);
}

void DictionaryEditor::call(const DictionaryValues& v, const QString& mode)
{
    m_mode = mode;
    // Declared outside the block so that the messages outlive the procedure and the save scope;
    // the refusal is recorded after both have ended.
    QString userMessage, systemMessage;
    {
        db::SaveScope save(m_db);
        db::StoredProc proc(m_db, m_def.procedure);
        proc.set(m_def.keyParam, m_key);
        auto text = [this](const QString& s, const QString& column) {
            // Trimming is limited to the name and the two search codes. Flags such as SFDYFP go to
            // the procedure exactly as they stand.
            const bool codes = column == m_def.name.column || column == u"PY0000" || column == u"WB0000";
            return m_def.trimOnSave && codes ? s.trimmed() : s;
        };
        proc.set(m_def.name.param, text(value(v, m_def.name.column), m_def.name.column));
        for (const DictionaryField& f : m_def.fields)
            proc.set(f.param, text(value(v, f.column), f.column));
        proc.set(QStringLiteral("AS_CZBZ00"), mode);
        proc.execProc();
        userMessage = proc.str(QStringLiteral("AS_YHMSG0")).trimmed();
        systemMessage = proc.str(QStringLiteral("AS_SYSMSG"));
        // The commit depends on the procedure's own message: a blank one means that it accepted
        // the change.
        if (userMessage.isEmpty())
            save.commit();
    }
    // A later successful call does not clear an earlier refusal, so it should be collected after
    // each save, remove, add or row move.
    if (!userMessage.isEmpty())
        m_refusal = {userMessage, systemMessage};
}

std::optional<std::pair<QString, QString>> DictionaryEditor::takeRefusal()
{
    auto r = std::move(m_refusal);
    // Moving out of an optional does not empty it; the reset makes the next call return nothing.
    m_refusal.reset();
    return r;
}

std::pair<QString, QString> DictionaryEditor::searchCodes(const QString& name)
{
    // Only looks up codes: row, key and mode stay untouched, and the result reaches the procedure
    // only if the caller puts it into the typed values.
    db::StoredProc proc(m_db, QStringLiteral("SP_YK_GETPYWB"));
    proc.set(QStringLiteral("P_HZ"), name);
    proc.execProc();
    return {proc.str(QStringLiteral("P_PY")), proc.str(QStringLiteral("P_WB"))};
}

} // namespace his::settings
