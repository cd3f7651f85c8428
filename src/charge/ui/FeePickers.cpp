/*
 * Lets the operator pick a charge item, a department or a doctor from a list narrowed by typing.
 * The shared base builds the dialog, handles the keys and keeps the result in m_rows, whose
 * indexes match the grid's rows; after the modal run the caller reads the choice through
 * currentRow. Each picker turns the search text, the checked code button and the chosen category
 * into SQL conditions with bound parameters, and hands the result to showRows or, for item
 * searches, to showPagedRows. Callers set the public filter fields before loading or searching,
 * because the queries read them at that moment. While a category list is refilled, m_filling keeps
 * the combo box from starting a search.
 */
#include "FeePickers.h"

#include "charge/engine/ChargeGlobals.h"
#include "platform/db/Connection.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "session/LoginDepartment.h"
#include "widgets/ui/TInputEditBDE.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QScrollBar>
#include <QVBoxLayout>

namespace his::charge {

namespace {


// Items of every branch (FYID00 "0") or of the login department's hospital.
QString branchCondition(db::Params& params)
{
    // The returned text starts with AND, so it must follow an existing WHERE, and the parameter
    // name must not be used elsewhere in the same query.
    params.emplace_back(QStringLiteral("fyid"), session::gDeptHospitalId.trimmed());
    return QStringLiteral(" AND (TRIM(FYID00) = '0' OR TRIM(FYID00) = CAST(:fyid AS TEXT))");
}

QString specialItemCondition(db::Params& params)
{
    // The list shrinks to the one configured item only during proxy fee entry with an item set; in
    // every other case nothing is added to the query.
    if (session::chargeParameters.charge.tsbrfydjxmwh == u"0" || gProxyFeeEntry != u"Y")
        return {};
    params.emplace_back(QStringLiteral("tsxm"), session::chargeParameters.charge.tsbrfydjxmwh.toLongLong());
    return QStringLiteral(" AND SFXMID = :tsxm");
}

QString position(const db::Dialect& d)
{
    // Both functions take the text first and the sought part second, and give 0 when it is absent,
    // so one "> 0" test serves either database.
    return d.isPostgres() ? QStringLiteral("strpos") : QStringLiteral("instr");
}

} // namespace

QString DistinctCsv(const QString& csv)
{
    // The test looks for the entry anywhere in the joined text, not for an equal entry:
    // "123,12,123,4" becomes "123,4", while "12,123" keeps both. That suits a list that is itself
    // searched as text, since whatever is found in "12" is also found in "123".
    QStringList kept;
    for (const QString& e : csv.split(u',', Qt::SkipEmptyParts))
        if (!kept.join(u',').contains(e))
            kept << e;
    return kept.join(u',');
}

// ---- PickerBase

PickerBase::PickerBase(const QString& objectName, const QString& caption, const QString& allText, int pageRows,
                       QWidget* parent)
    : QDialog(parent), m_allText(allText), m_pageRows(pageRows)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    // The caller owns the picker and reads its row after the modal run, so closing frees nothing.
    edSFXMLB = new QComboBox(this);
    edSFXMLB->setObjectName(QStringLiteral("edSFXMLB"));
    edSFXMLB->addItem(allText);
    edSRM = new QLineEdit(this);
    edSRM->setObjectName(QStringLiteral("edSRM"));
    CKBM = new QRadioButton(QStringLiteral("按编码(&B)"), this);
    CKBM->setObjectName(QStringLiteral("CKBM"));
    CKPYM = new QRadioButton(QStringLiteral("按拼音码(&P)"), this);
    CKPYM->setObjectName(QStringLiteral("CKPYM"));
    CKPYM->setChecked(true);
    CKWBM = new QRadioButton(QStringLiteral("按五笔码(&N)"), this);
    CKWBM->setObjectName(QStringLiteral("CKWBM"));
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // A push button in a dialog is auto-default unless told otherwise, and Enter could then press
    // cancel instead of choosing a row.
    BitBtn2->setAutoDefault(false);
    DBGrid1 = new QTableWidget(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);

    // The item picker inserts a fourth code button into this row by position, so the order and
    // number of widgets here matter to it.
    auto* top = new QHBoxLayout;
    filterLabel = new QLabel(QStringLiteral("类别:"), this);
    top->addWidget(filterLabel);
    top->addWidget(edSFXMLB);
    top->addWidget(new QLabel(QStringLiteral("输入码"), this));
    top->addWidget(edSRM);
    top->addWidget(CKBM);
    top->addWidget(CKPYM);
    top->addWidget(CKWBM);
    top->addStretch();
    top->addWidget(BitBtn2);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(DBGrid1, 1);
    resize(760, 420);

    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
    // Reaching the bottom of the scroll bar loads the next page; for a list shown by showRows this
    // does nothing, because m_moreRows is false.
    connect(DBGrid1->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value >= DBGrid1->verticalScrollBar()->maximum())
            fetchMoreRows();
    });
    connect(edSFXMLB, &QComboBox::currentTextChanged, this, [this] {
        if (!m_filling)
            refresh();
    });
    edSRM->installEventFilter(this);
    DBGrid1->installEventFilter(this);
    edSFXMLB->installEventFilter(this);
}

void PickerBase::addColumns(const QList<std::pair<QString, QString>>& columns)
{
    // The field name travels in the header item's user data, where addGridRows finds it again, so
    // columns must be set before any rows are shown.
    DBGrid1->setColumnCount(int(columns.size()));
    for (int i = 0; i < columns.size(); ++i) {
        auto* h = new QTableWidgetItem(columns[i].second);
        h->setData(Qt::UserRole, columns[i].first);
        DBGrid1->setHorizontalHeaderItem(i, h);
    }
}

namespace {

void addGridRows(QTableWidget* grid, const db::ResultSet& rows, int from)
{
    // Rows before "from" keep their cells, so an added page costs no redraw of the earlier ones.
    // Grid row r must stay row r of the result, because currentRow relies on it.
    grid->setRowCount(rows.size());
    const int columns = grid->columnCount();
    for (int r = from; r < rows.size(); ++r) {
        const db::Row& row = rows[r];
        // An insurance item is drawn in red.
        const bool insurance = row.has(u"SFYBXM") && row.str(u"SFYBXM").trimmed() == u"Y";
        for (int c = 0; c < columns; ++c) {
            const QString field = grid->horizontalHeaderItem(c)->data(Qt::UserRole).toString();
            // A field the query does not deliver leaves an empty cell, so pickers may list columns
            // that a view lacks.
            auto* item = new QTableWidgetItem(row.has(field) ? row.str(field) : QString());
            if (insurance)
                item->setForeground(Qt::red);
            grid->setItem(r, c, item);
        }
    }
}

} // namespace

void PickerBase::showRows(db::ResultSet rows)
{
    // Clearing the flag stops a later scroll or key from appending pages of an earlier paged
    // search to this complete list.
    m_moreRows = false;
    m_rows = std::move(rows);
    addGridRows(DBGrid1, m_rows, 0);
    if (!m_rows.empty())
        DBGrid1->setCurrentCell(0, 0);
}

void PickerBase::showPagedRows(const QString& sql, db::Params params)
{
    // The statement must end in an ORDER BY that leaves no ties; otherwise rows could repeat or go
    // missing between pages. The names pick_rows and pick_from are reserved for the paging.
    m_pagedSql = sql + QStringLiteral(" LIMIT :pick_rows OFFSET :pick_from");
    m_pagedParams = std::move(params);
    // The number of rows held is the next offset, so the old rows must go before the first fetch
    // or the new search would start in its middle.
    m_rows = db::ResultSet();
    DBGrid1->setRowCount(0);
    m_moreRows = true;
    fetchMoreRows();
    if (!m_rows.empty())
        DBGrid1->setCurrentCell(0, 0);
}

void PickerBase::fetchMoreRows()
{
    if (!m_moreRows)
        return;
    // The page values go into a copy, so m_pagedParams stays clean for the next page with its new
    // offset.
    db::Params p = m_pagedParams;
    p.emplace_back(QStringLiteral("pick_rows"), PageFetchRows);
    p.emplace_back(QStringLiteral("pick_from"), m_rows.size());
    const db::ResultSet page = hisDb().query(m_pagedSql, p);
    // A full page means there may be more, a short one ends the search. A result that fills
    // exactly two pages therefore takes a third, empty fetch before the end is known.
    m_moreRows = page.size() == PageFetchRows;
    // Taken before the append: it is the first grid row the new page fills.
    const int from = m_rows.size();
    m_rows.appendRows(page);
    addGridRows(DBGrid1, m_rows, from);
}

const db::Row* PickerBase::currentRow() const
{
    // Without a current cell the grid gives -1 and the caller gets nullptr. The pointer leads into
    // m_rows, so it must not be kept across another search or page fetch.
    const int r = DBGrid1->currentRow();
    return r >= 0 && r < m_rows.size() ? &m_rows[r] : nullptr;
}

QString PickerBase::checkedColumn() const
{
    // The result is placed in the SQL text itself, not bound, so it must remain one of these fixed
    // expressions. Pinyin is the fallback when no other button is checked.
    if (CKBM->isChecked())
        return QStringLiteral("BH0000");
    if (CKWBM->isChecked())
        return QStringLiteral("WBSM00");
    // The pointer is set by the item picker alone, hence the null test. The cast lets the text
    // functions of searchCondition work on this column.
    if (CKXHButton && CKXHButton->isChecked())
        return QStringLiteral("CAST(XH0000 AS TEXT)");
    return QStringLiteral("PYSM00");
}

QString PickerBase::searchCondition(const QString& column, db::Params& params) const
{
    // Blank input adds no condition and so lists everything. Mode "Y" matches from the start of
    // the column; otherwise "ab" is bound as "%ab%" and matches anywhere. EscapeLike goes with the
    // ESCAPE clause, so a typed percent sign is sought as a character.
    const QString text = edSRM->text();
    if (text.trimmed().isEmpty())
        return {};
    if (session::chargeParameters.operatorLookup.lookupMatchMode == u"Y")
        return QStringLiteral(" AND ") + widgets::UpperPrefixMatch(column, text, QStringLiteral("srm"), params);
    params.emplace_back(QStringLiteral("srm"), u'%' + widgets::EscapeLike(text) + u'%');
    return QStringLiteral(" AND UPPER(%1) LIKE UPPER(:srm) ESCAPE '\\'").arg(column);
}

// Filters the search box, the grid and the category box together. Returning true swallows a key,
// and returning false leaves it to the widget, which is why focus events, handled here only in
// passing, return false.
bool PickerBase::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == edSRM)
            edSRM->end(false);
        else if (watched == edSFXMLB)
            refillNames();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Enter moves on to the search box instead of accepting the dialog; Space and the arrows stay
    // with the combo box for choosing a category.
    if (watched == edSFXMLB) {
        if (enter) {
            edSRM->setFocus();
            return true;
        }
        return false;
    }
    // From the search box or the grid both keys accept, so a space cannot be typed into the
    // search. The dialog also accepts with no row found, so callers have to expect a null
    // currentRow.
    if (enter || key == Qt::Key_Space) {
        accept();
        return true;
    }
    if (watched == edSRM) {
        // These keys move the grid's selection while the focus stays in the search box. The page
        // keys work only for pickers built with a page size; the department picker passes 0.
        int step = 0;
        if (key == Qt::Key_Down) step = 1;
        if (key == Qt::Key_Up) step = -1;
        if (m_pageRows > 0 && key == Qt::Key_PageDown) step = m_pageRows;
        if (m_pageRows > 0 && key == Qt::Key_PageUp) step = -m_pageRows;
        if (step != 0 && !m_rows.empty()) {
            // A step past the loaded rows fetches the next page first, and the target is then
            // clamped. With 100 rows loaded and row 90 current, a step of 18 aims at 108; if no
            // further rows come, it stops at 99.
            if (step > 0 && DBGrid1->currentRow() + step >= m_rows.size())
                fetchMoreRows();
            DBGrid1->setCurrentCell(qBound(0, DBGrid1->currentRow() + step, m_rows.size() - 1), 0);
            return true;
        }
    }
    return false;
}

// ---- item picker

TfrmMZSF_ShowAllSFXMMC::TfrmMZSF_ShowAllSFXMMC(QWidget* parent)
    : PickerBase(QStringLiteral("frmMZSF_ShowAllSFXMMC"), QStringLiteral("选择收费项目名称"), QStringLiteral("所有类别"),
                 18, parent)
{
    CKXH = new QRadioButton(QStringLiteral("序号(&X)"), this);
    CKXH->setObjectName(QStringLiteral("CKXH"));
    // Makes the additional button known to checkedColumn in the base.
    CKXHButton = CKXH;
    // Item 0 of the outer layout is the top row. Position 7 there lies after the three code
    // buttons and before the stretch.
    static_cast<QHBoxLayout*>(static_cast<QVBoxLayout*>(layout())->itemAt(0)->layout())->insertWidget(7, CKXH);
    addColumns({{QStringLiteral("XH0000"), QStringLiteral("序号")}, {QStringLiteral("BH0000"), QStringLiteral("编码")},
                {QStringLiteral("XMMC00"), QStringLiteral("名称")}, {QStringLiteral("BZ0000"), QStringLiteral("说明/规格")},
                {QStringLiteral("SFJE00"), QStringLiteral("单价")}, {QStringLiteral("DW0000"), QStringLiteral("单位")},
                {QStringLiteral("ZFBL00"), QStringLiteral("自付比例")}, {QStringLiteral("PYSM00"), QStringLiteral("拼音码")},
                {QStringLiteral("WBSM00"), QStringLiteral("五笔码")}, {QStringLiteral("JMBL00"), QStringLiteral("公费比例")},
                {QStringLiteral("YBFPMC"), QStringLiteral("发票项目")}});
    // CentreClass is empty until LoadItems or the first show, so a text set before that does not
    // query; set after LoadItems, it searches at once.
    connect(edSRM, &QLineEdit::textChanged, this, [this] {
        if (!CentreClass.isEmpty())
            RefreshItems();
    });
    for (QRadioButton* b : {CKBM, CKPYM, CKWBM, CKXH})
        connect(b, &QRadioButton::clicked, this, [this] {
            if (!CentreClass.isEmpty())
                RefreshItems();
        });
    edSRM->setFocus();
}

void TfrmMZSF_ShowAllSFXMMC::SetSearchText(const QString& text)
{
    edSRM->setText(text);
}

void TfrmMZSF_ShowAllSFXMMC::LoadItems(const QString& centreClass)
{
    // An operator without a look-up method keeps the design-time pinyin search.
    const QString m = session::chargeParameters.operatorLookup.lookupMethodName.trimmed();
    (m.isEmpty() || m == u"拼音码" ? CKPYM : m == u"编码" ? CKBM : m == u"五笔码" ? CKWBM : CKXH)->setChecked(true);
    // A blank class counts as "0". Filling the field also switches on the searches that the text
    // box and the code buttons start.
    CentreClass = centreClass.trimmed().isEmpty() || centreClass.trimmed() == u"0" ? QStringLiteral("0") : centreClass;
    db::Params p;
    // This first list is read whole and ignores the search text, the category and the visit
    // restriction; those come in with RefreshItems.
    QString sql = QStringLiteral("SELECT * FROM VW_SF_YYSFXM WHERE 1=1") + specialItemCondition(p);
    sql += QStringLiteral(" AND YBZXLB = :zx");
    p.emplace_back(QStringLiteral("zx"), CentreClass);
    sql += QStringLiteral(" AND YBBRLB = :br");
    p.emplace_back(QStringLiteral("br"), InsuredCategory.trimmed().isEmpty() ? QStringLiteral("0") : InsuredCategory);
    if (!FeeClassNo.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND FBBH00 = :fb");
        p.emplace_back(QStringLiteral("fb"), FeeClassNo.trimmed().toLongLong());
    }
    sql += branchCondition(p);
    showRows(hisDb().query(sql, p));
}

// Turns the items already charged on the visit into an SQL condition on further items, kept in
// ItemRestriction with its values in m_restrictionParams. The two belong together: a query that
// takes the text must also take the parameters. With the setting off both stay empty.
void TfrmMZSF_ShowAllSFXMMC::BuildVisitRestriction()
{
    ItemRestriction.clear();
    m_restrictionParams.clear();
    if (session::chargeParameters.charge.lsclsfxz != u"Y")
        return;
    const db::ResultSet base = hisDb().query(
        QStringLiteral("SELECT DISTINCT LSCL00, GJBM00 FROM VW_BM_YYSFXM WHERE GJBM00 IS NOT NULL AND JSXM00 = '0'"
                       " AND SFXMID IN (SELECT a.XMBH00 FROM SF_FYMX00 a JOIN SF_BRFY00 b ON a.DJH000 = b.DJH000"
                       " WHERE a.CXBZ00 = 'Z' AND b.MZID00 = :mzid)"),
        {{QStringLiteral("mzid"), RegistrationId}});
    QStringList lscl, codes;
    for (const db::Row& r : base) {
        if (r.str(u"LSCL00") != u"0")
            lscl << r.str(u"LSCL00");
        codes << r.str(u"GJBM00");
    }
    // Class 0 items are allowed whatever was charged, and they are the only ones allowed when the
    // visit has no charged base item with a code.
    QString sql = QStringLiteral(" ((JSXM00='0') ");
    if (!codes.isEmpty()) {
        // Class 1: its GJBM00 begins a charged base item's code; class 2: its first six in the list.
        QStringList tests;
        for (int i = 0; i < codes.size(); ++i) {
            // Each charged code needs a parameter name of its own. A charged "AB1234" admits a
            // class 1 item whose GJBM00 is "AB12", but not one whose GJBM00 is "B12".
            const QString name = QStringLiteral("vg%1").arg(i);
            tests << QStringLiteral("SUBSTR(CAST(:%1 AS TEXT), 1, LENGTH(GJBM00)) = GJBM00").arg(name);
            m_restrictionParams.emplace_back(name, codes[i]);
        }
        sql += QStringLiteral("OR (JSXM00='1' AND (") + tests.join(QStringLiteral(" OR ")) + QStringLiteral("))");
        sql += QStringLiteral(" OR (JSXM00='2' AND %1(CAST(:vl AS TEXT), SUBSTR(GJBM00, 1, 6)) > 0)")
                   .arg(position(hisDb().dialect()));
        m_restrictionParams.emplace_back(QStringLiteral("vl"), DistinctCsv(lscl.join(u',')));
    }
    ItemRestriction = sql + u')';
}

// Does for the grid rows handed over what BuildVisitRestriction does for stored charges. Only rows
// of kind "0" count; without one the result is empty and RefreshItems uses the visit restriction
// alone.
QString TfrmMZSF_ShowAllSFXMMC::gridCondition(db::Params& params)
{
    QStringList clauses;
    for (const PickerGridRow& row : GridRows) {
        if (row.kind != u"0")
            continue;
        QString lscl;
        try {
            lscl = hisDb()
                       .queryValue(QStringLiteral("SELECT LSCL00 FROM BM_YYSFXM WHERE SFXMID = :id"),
                                   {{QStringLiteral("id"), row.itemId.trimmed().toLongLong()}})
                       .toString();
            if (lscl.isEmpty())
                lscl = QStringLiteral("0");
        } catch (const db::DbError&) {
            // A failed look-up does not stop the search; the row then takes part with "-1" as its
            // list.
            lscl = QStringLiteral("-1");
        }
        if (clauses.isEmpty())
            clauses << QStringLiteral("JSXM00='0' ");
        // The parameter count serves as the name's number. The first row adds gg0 and gl0, so the
        // next new row gets gg2 and gl2; the count grows with every addition, so no name comes
        // twice.
        const int n = int(params.size());
        const QString g = QStringLiteral(" OR (JSXM00='1' AND SUBSTR(CAST(:gg%1 AS TEXT), 1, LENGTH(GJBM00)) = GJBM00)").arg(n);
        const QString l = QStringLiteral(" OR (JSXM00='2' AND %1(CAST(:gl%2 AS TEXT), SUBSTR(BH0000, 1, 6)) > 0)")
                              .arg(position(hisDb().dialect()))
                              .arg(n);
        // Each clause once: the same code or list adds nothing.
        bool seenG = false, seenL = false;
        for (const auto& [name, value] : params) {
            seenG = seenG || (name.startsWith(u"gg") && value.toString() == row.nationalCode);
            seenL = seenL || (name.startsWith(u"gl") && value.toString() == lscl);
        }
        if (!seenG) {
            clauses << g;
            params.emplace_back(QStringLiteral("gg%1").arg(n), row.nationalCode);
        }
        if (!seenL) {
            clauses << l;
            params.emplace_back(QStringLiteral("gl%1").arg(n), lscl);
        }
    }
    return clauses.join(QString());
}

void TfrmMZSF_ShowAllSFXMMC::RefreshItems()
{
    // Runs the whole search afresh from the fields and controls. The visit and grid conditions are
    // built first because the SQL below takes in their finished text.
    db::Params p;
    QString category;
    const QString chosen = edSFXMLB->currentText();
    if (chosen != m_allText)
        category = hisDb()
                       .queryValue(QStringLiteral("SELECT BH0000 FROM VW_BM_SFXMLB WHERE XMMC00 = :mc"),
                                   {{QStringLiteral("mc"), chosen}})
                       .toString();
    if (CentreClass.trimmed().isEmpty())
        CentreClass = QStringLiteral("0");
    if (InsuredCategory.trimmed().isEmpty())
        InsuredCategory = QStringLiteral("0");
    QString grid;
    if (session::chargeParameters.charge.lsclsfxz == u"Y") {
        BuildVisitRestriction();
        grid = gridCondition(p);
    }
    QString sql = QStringLiteral("SELECT * FROM VW_SF_YYSFXM WHERE YBZXLB = :zx");
    p.emplace_back(QStringLiteral("zx"), CentreClass);
    sql += specialItemCondition(p);
    sql += QStringLiteral(" AND YBBRLB LIKE :br ESCAPE '\\'");
    p.emplace_back(QStringLiteral("br"), u'%' + widgets::EscapeLike(InsuredCategory.trimmed()) + u'%');
    if (!FeeClassNo.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND FBBH00 = :fb");
        p.emplace_back(QStringLiteral("fb"), FeeClassNo.trimmed().toLongLong());
    }
    sql += searchCondition(checkedColumn(), p);
    if (chosen != m_allText) {
        // An unknown category matches nothing.
        sql += QStringLiteral(" AND BH0000 LIKE :lb ESCAPE '\\'");
        p.emplace_back(QStringLiteral("lb"), category.isEmpty() ? QString() : widgets::EscapeLike(category) + u'%');
    }
    if (session::chargeParameters.charge.lsclsfxz == u"Y") {
        // ItemRestriction brings its own brackets and the grid part gets a pair here, so their ORs
        // cannot escape the AND chain. An item passes when either the stored charges or the grid
        // rows allow it.
        sql += grid.isEmpty() ? QStringLiteral(" AND") + ItemRestriction
                              : QStringLiteral(" AND (") + ItemRestriction + QStringLiteral(" OR (") + grid + QStringLiteral("))");
        p.insert(p.end(), m_restrictionParams.begin(), m_restrictionParams.end());
    }
    sql += branchCondition(p);
    // Pages need one order: the code when the parameter asks for it, else the searched key; the
    // item and class make it total.
    const QString column = checkedColumn();
    // The sequence number is ordered by the column itself, not by its text form, in which 10 would
    // come before 9.
    const QString key = session::chargeParameters.charge.lrsfxmsfabhpx == u"Y" ? QStringLiteral("BH0000")
        : column.startsWith(QStringLiteral("CAST(")) ? QStringLiteral("XH0000")
                                                     : QStringLiteral("UPPER(%1)").arg(column);
    sql += QStringLiteral(" ORDER BY ") + key + QStringLiteral(", SFXMID, YBBRLB");
    showPagedRows(sql, std::move(p));
    // Puts the focus back in the search box after a click on a button or a category, so typing can
    // go on.
    edSRM->setFocus();
}

void TfrmMZSF_ShowAllSFXMMC::refresh()
{
    RefreshItems();
}

void TfrmMZSF_ShowAllSFXMMC::refillNames()
{
    // Clearing and filling change the current text, which would start searches on a half-filled
    // list. The choice goes back to all categories without a query.
    m_filling = true;
    edSFXMLB->clear();
    edSFXMLB->addItem(m_allText);
    for (const db::Row& r : hisDb().query(QStringLiteral("SELECT XMMC00 FROM VW_BM_SFXMLB")))
        edSFXMLB->addItem(r.str(u"XMMC00"));
    edSFXMLB->setCurrentIndex(0);
    m_filling = false;
}

void TfrmMZSF_ShowAllSFXMMC::showEvent(QShowEvent* e)
{
    if (CentreClass.trimmed().isEmpty())
        CentreClass = QStringLiteral("0");
    // LoadItems leaves out the visit restriction, so with the setting on the list is searched
    // again before it appears. RegistrationId and GridRows must be set by then.
    if (session::chargeParameters.charge.lsclsfxz == u"Y")
        RefreshItems();
    PickerBase::showEvent(e);
}

// ---- department picker

TfrmMZSF_ShowBMMC::TfrmMZSF_ShowBMMC(QWidget* parent)
    : PickerBase(QStringLiteral("frmMZSF_ShowBMMC"), QStringLiteral("选择部门名称"), QStringLiteral("所有科室"), 0, parent)
{
    addColumns({{QStringLiteral("BH0000"), QStringLiteral("部门编号")}, {QStringLiteral("PYSM00"), QStringLiteral("拼音码")},
                {QStringLiteral("WBSM00"), QStringLiteral("五笔码")}, {QStringLiteral("BMMC00"), QStringLiteral("部门名称")}});
    // Unlike the item picker there is no guard, so each change of the text queries;
    // LoadDepartments has to come first for KindFilter to apply.
    connect(edSRM, &QLineEdit::textChanged, this, [this] { RefreshDepartments(); });
    for (QRadioButton* b : {CKBM, CKPYM, CKWBM})
        connect(b, &QRadioButton::clicked, this, [this] { RefreshDepartments(); });
    edSRM->setFocus();
}

void TfrmMZSF_ShowBMMC::LoadDepartments(const QString& kind)
{
    const QString& m = session::chargeParameters.operatorLookup.lookupMethodName;
    // An unknown method name leaves the checked button as it was, which is pinyin after
    // construction.
    if (m == u"编码") CKBM->setChecked(true);
    else if (m == u"拼音码") CKPYM->setChecked(true);
    else if (m == u"五笔码") CKWBM->setChecked(true);
    // The kind's condition is one of the program's own texts.
    if (kind == u"挂号科室")
        KindFilter = QStringLiteral(" AND BMXZ00 IN ('0','1')");
    else if (kind == u"执行科室")
        KindFilter = QStringLiteral(" AND BMXZ00 IN ('1','5','2')");
    else
        KindFilter.clear();
    // KindFilter outlives this call and narrows every later search and the name list too. The
    // search text is not applied here.
    showRows(hisDb().query(QStringLiteral("SELECT * FROM VW_SF_MZGHKS WHERE 1 = 1") + KindFilter));
}

void TfrmMZSF_ShowBMMC::SetSearchText(const QString& text)
{
    edSRM->setText(text);
}

void TfrmMZSF_ShowBMMC::RefreshDepartments()
{
    db::Params p;
    QString sql = QStringLiteral("SELECT * FROM VW_SF_MZGHKS WHERE 1 = 1") + searchCondition(checkedColumn(), p);
    const QString name = edSFXMLB->currentText();
    if (name != m_allText) {
        const QString code = hisDb()
                                 .queryValue(QStringLiteral("SELECT BH0000 FROM BM_BMBM00 WHERE BMMC00 = :mc"),
                                             {{QStringLiteral("mc"), name}})
                                 .toString();
        // The chosen department is turned into its code and matched as a prefix: code "02" also
        // lists "0201".
        sql += QStringLiteral(" AND BH0000 LIKE :lb ESCAPE '\\'");
        p.emplace_back(QStringLiteral("lb"), code.isEmpty() ? QString() : widgets::EscapeLike(code) + u'%');
    }
    showRows(hisDb().query(sql + KindFilter, p));
    edSRM->setFocus();
}

void TfrmMZSF_ShowBMMC::refillNames()
{
    m_filling = true;
    edSFXMLB->clear();
    edSFXMLB->addItem(m_allText);
    // The same KindFilter is applied to this table and to VW_SF_MZGHKS, so a new kind may only use
    // columns that both have.
    for (const db::Row& r : hisDb().query(QStringLiteral("SELECT BMMC00 FROM BM_BMBM00 WHERE FLAG00 = '0'") + KindFilter))
        edSFXMLB->addItem(r.str(u"BMMC00"));
    edSFXMLB->setCurrentIndex(0);
    m_filling = false;
}

// ---- doctor picker

TfrmMZSF_ShowInput::TfrmMZSF_ShowInput(QWidget* parent)
    : PickerBase(QStringLiteral("frmMZSF_ShowInput"), QStringLiteral("辅助输入医生信息"), QStringLiteral("所有科室"), 18, parent)
{
    filterLabel->setText(QStringLiteral("科室："));
    // Only the caption changes here; checkedColumn still answers BH0000 for this button, and
    // RefreshDoctors exchanges it for XKH000.
    CKBM->setText(QStringLiteral("按胸卡号(&B)"));
    addColumns({{QStringLiteral("XKH000"), QStringLiteral("胸卡号")}, {QStringLiteral("PYSM00"), QStringLiteral("拼音码")},
                {QStringLiteral("WBSM00"), QStringLiteral("五笔码")}, {QStringLiteral("ZWXM00"), QStringLiteral("中文姓名")},
                {QStringLiteral("YWXM00"), QStringLiteral("英文姓名")}, {QStringLiteral("XB0000"), QStringLiteral("性别")},
                {QStringLiteral("BMMC00"), QStringLiteral("部门名称")}});
    const QString m = session::chargeParameters.operatorLookup.lookupMethodName.trimmed();
    (m == u"编码" ? CKBM : m == u"五笔码" ? CKWBM : CKPYM)->setChecked(true);
    connect(edSRM, &QLineEdit::textChanged, this, [this] { RefreshDoctors(); });
    for (QRadioButton* b : {CKBM, CKPYM, CKWBM})
        connect(b, &QRadioButton::clicked, this, [this] { RefreshDoctors(); });
}

void TfrmMZSF_ShowInput::SetSearchText(const QString& text)
{
    // The search hangs on the change signal, so setting the text already in the box queries
    // nothing.
    edSRM->setText(text);
}

void TfrmMZSF_ShowInput::refillNames()
{
    // The choice made stays chosen while the list is filled again.
    const QString chosen = edSFXMLB->currentText();
    m_filling = true;
    edSFXMLB->clear();
    edSFXMLB->addItem(m_allText);
    for (const db::Row& r : hisDb().query(QStringLiteral("SELECT DISTINCT BMMC00 FROM VW_SF_YSXX00 WHERE BMMC00 IS NOT NULL")))
        edSFXMLB->addItem(r.str(u"BMMC00"));
    // A combo box that is not editable ignores setCurrentText for a text it does not list, so a
    // missing choice, such as a department from the caller, is added first.
    if (edSFXMLB->findText(chosen) < 0)
        edSFXMLB->addItem(chosen);
    edSFXMLB->setCurrentText(chosen);
    m_filling = false;
}

void TfrmMZSF_ShowInput::RefreshDoctors()
{
    // The department handed over by the caller is the filter's first choice.
    if (!m_deptFilterApplied) {
        // The flag lets DeptFilter count once, at the first search, so the operator's later choice
        // is not overwritten. The caller must set it before that search.
        m_deptFilterApplied = true;
        const QString dept = DeptFilter.trimmed();
        if (!dept.isEmpty() && dept != m_allText) {
            // Selecting the department would otherwise start a second search from inside this one.
            m_filling = true;
            edSFXMLB->addItem(dept);
            edSFXMLB->setCurrentText(dept);
            m_filling = false;
        }
    }
    db::Params p;
    const QString column = checkedColumn() == u"BH0000" ? QStringLiteral("XKH000") : checkedColumn();
    QString sql = QStringLiteral("SELECT * FROM VW_SF_YSXX00 WHERE 1=1") + searchCondition(column, p);
    const QString dept = edSFXMLB->currentText();
    // The filter compares names by their beginning, so "内科" also finds "内科一".
    if (!dept.isEmpty() && dept != m_allText) {
        sql += QStringLiteral(" AND BMMC00 LIKE :dept ESCAPE '\\'");
        p.emplace_back(QStringLiteral("dept"), widgets::EscapeLike(dept) + u'%');
    }
    // With the setting on, only doctors of the hospital that the login department belongs to are
    // listed.
    if (session::chargeParameters.charge.sryssfxsbyys.trimmed() == u"Y") {
        sql += QStringLiteral(" AND YYID00 IN (SELECT YYID00 FROM BM_BMBM00 WHERE BMBH00 = :lvBMBH00)");
        p.emplace_back(QStringLiteral("lvBMBH00"), qint64(session::gDepartmentId));
    }
    showRows(hisDb().query(sql + QStringLiteral(" ORDER BY XKH000"), p));
}

void TfrmMZSF_ShowInput::showEvent(QShowEvent* e)
{
    PickerBase::showEvent(e);
    // The focus is set after the base has handled the show, and the cursor goes behind any text
    // handed over, so further typing extends it.
    edSRM->setFocus();
    edSRM->end(false);
}

} // namespace his::charge
