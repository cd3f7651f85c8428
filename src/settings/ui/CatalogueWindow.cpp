/*
 * Looks up how charge items map to insurance types and shows the result in a read-only grid. The
 * text in the fee class box decides which insurance types are offered, and the query button passes
 * both texts and the drug or item choice to CatalogueMappings(). The rows go through a fixed list
 * of columns into the grid's model, on which the filter and the record buttons work. The filter is
 * tied to the grid, so it is created after the grid and released before it.
 */
#include "CatalogueWindow.h"

#include "platform/db/Connection.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "printing/ui/GridFilter.h"
#include "settings/engine/InsuranceCatalogue.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

namespace his::settings {

namespace {

QPushButton* catalogueButton(QWidget* parent, const char* name, const char* caption, const char* hint = nullptr)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    if (hint)
        b->setToolTip(QString::fromUtf8(hint));
    return b;
}

} // namespace

TfrmMZSF_YBSFXM::TfrmMZSF_YBSFXM(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmMZSF_YBSFXM"));
    setWindowTitle(QStringLiteral("医保收费项目查询"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto* query = catalogueButton(this, "TBtnCX", "查询(&Q)");
    auto* exit = catalogueButton(this, "TBtnExit", "退出(&X)");
    bar->addWidget(query);
    bar->addWidget(exit);
    const std::tuple<const char*, const char*, int> nav[] = {
        {"DBNavFirst", "首记录", 0}, {"DBNavPrior", "上一记录", 1}, {"DBNavNext", "下一记录", 2}, {"DBNavLast", "末记录", 3}};
    for (const auto& [name, hint, step] : nav) {
        auto* b = catalogueButton(this, name, hint, hint);
        bar->addWidget(b);
        // The step is captured by an initializer because C++17 does not let a lambda capture a
        // structured binding by its name. The model and grid are created further down, which works
        // because they are read through this only when a button is clicked.
        connect(b, &QPushButton::clicked, this, [this, step = step] {
            const int rows = m_model->rowCount();
            if (rows == 0)
                return;
            // Without a current row the grid counts as standing on row 0, so the next button then
            // goes to row 1 if there is one.
            const int now = dbgrideh1->currentIndex().isValid() ? dbgrideh1->currentIndex().row() : 0;
            // The ends are clamped: with 3 rows and row 2 current, next gives min(2, 3) = 2 and
            // the row stays.
            const int target = step == 0 ? 0 : step == 1 ? qMax(0, now - 1) : step == 2 ? qMin(rows - 1, now + 1) : rows - 1;
            dbgrideh1->setCurrentIndex(m_model->index(target, 0));
        });
    }
    bar->addWidget(new QLabel(QStringLiteral("费别："), this));
    cmbFB = new QComboBox(this);
    cmbFB->setObjectName(QStringLiteral("cmbFB"));
    cmbFB->setEditable(true);
    for (const db::Row& r : CatalogueFeeClasses(hisDb()))
        cmbFB->addItem(r.str(u"FBMC00"), qlonglong(r.value(u"FBBH00").toInt()));
    // Qt makes the first item added to an empty box current, so the choice is taken back here. The
    // change signal is connected further down, so filling the box does not query insurance types.
    cmbFB->setCurrentIndex(-1);
    bar->addWidget(cmbFB);
    bar->addWidget(new QLabel(QStringLiteral("医保类别："), this));
    cmbYBLB = new QComboBox(this);
    cmbYBLB->setObjectName(QStringLiteral("cmbYBLB"));
    bar->addWidget(cmbYBLB);
    // The two radio buttons exclude one another through their shared parent, so reading this one
    // is enough to know which kind is wanted.
    RadioButton1 = new QRadioButton(QStringLiteral("药品"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setChecked(true);
    auto* items = new QRadioButton(QStringLiteral("医疗项目"), this);
    items->setObjectName(QStringLiteral("RadioButton2"));
    bar->addWidget(RadioButton1);
    bar->addWidget(items);
    bar->addStretch();
    layout->addLayout(bar);
    m_model = new printing::ResultSetModel(this);
    dbgrideh1 = new QTableView(this);
    dbgrideh1->setObjectName(QStringLiteral("dbgrideh1"));
    dbgrideh1->setModel(m_model);
    dbgrideh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgrideh1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    dbgrideh1->setTabKeyNavigation(true);
    layout->addWidget(dbgrideh1, 1);
    auto* sb = new QStatusBar(this);
    sb->setObjectName(QStringLiteral("SB"));
    layout->addWidget(sb);
    m_filter = std::make_unique<printing::TDbGridEhFilter>(*dbgrideh1);
    cmbFB->installEventFilter(this);
    cmbYBLB->installEventFilter(this);
    // The box is editable, so typing in it changes the text too, and the insurance types are
    // fetched again for each changed text.
    connect(cmbFB, &QComboBox::currentTextChanged, this, [this] { ui::guard(this, [this] { feeClassChanged(); }); });
    connect(query, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { TBtnCXClick(); }); });
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    connect(dbgrideh1, &QTableView::doubleClicked, this, [this] { m_filter->ShowFilterDialog(); });
    cmbFB->setFocus();
}

// Members are destroyed before QWidget deletes its children, so the filter is cleared and released
// while the grid it refers to still exists.
TfrmMZSF_YBSFXM::~TfrmMZSF_YBSFXM()
{
    if (m_filter)
        m_filter->ClearFilter();
}

// Rebuilds the insurance types from the fee class text. A text with no types leaves the box empty,
// and a query then passes an empty type.
void TfrmMZSF_YBSFXM::feeClassChanged()
{
    cmbYBLB->clear();
    cmbYBLB->addItems(CatalogueInsuranceTypes(hisDb(), cmbFB->currentText()));
    if (cmbYBLB->count() > 0)
        cmbYBLB->setCurrentIndex(0);
}

void TfrmMZSF_YBSFXM::TBtnCXClick()
{
    // The filter is cleared first, so one set on the previous result is not carried into the new
    // rows.
    m_filter->ClearFilter();
    const db::ResultSet rows = CatalogueMappings(hisDb(), RadioButton1->isChecked(), cmbFB->currentText(), cmbYBLB->currentText());
    // The order must match the captions given to setRows(); a column added here needs its caption
    // at the same position.
    const QStringList columns{QStringLiteral("XMMC00"), QStringLiteral("FBMC00"), QStringLiteral("YBMC00"), QStringLiteral("XMJE00"),
                              QStringLiteral("ZFBL00"), QStringLiteral("PYSM00"), QStringLiteral("WBSM00")};
    db::ResultSet shown(columns);
    for (const db::Row& r : rows) {
        std::vector<db::Value> values;
        for (const QString& c : columns)
            values.push_back(r.value(c));
        shown.append(std::move(values));
    }
    m_model->setRows(std::move(shown), {QStringLiteral("收费名称"), QStringLiteral("费别"), QStringLiteral("医保类别"), QStringLiteral("金额"),
                                        QStringLiteral("自付比例"), QStringLiteral("拼音首码"), QStringLiteral("五笔首码")});
}

void TfrmMZSF_YBSFXM::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first showing restores the size, so a window the user maximizes later stays that
    // way when it is hidden and shown again.
    if (m_shown)
        return;
    m_shown = true;
    // This window opens in its own size, also when the window it comes after was maximized (the
    // child area hands that state on once the new frame is active, so it is undone after that).
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The cast gives null when the window is not inside a child frame, and then nothing is
            // done. Because this is the call's context object, Qt drops the queued call if the
            // window is deleted before it runs.
            if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()); frame && frame->isMaximized())
                frame->showNormal();
        },
        Qt::QueuedConnection);
}

bool TfrmMZSF_YBSFXM::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Space opens the list and is consumed, so it never reaches the text of the editable fee
        // class box.
        if ((watched == cmbFB || watched == cmbYBLB) && key == Qt::Key_Space) {
            static_cast<QComboBox*>(watched)->showPopup();
            return true;
        }
        if (watched == cmbFB && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            cmbYBLB->setFocus();
            return true;
        }
        // Left would otherwise change the chosen insurance type; here it leads back to the fee
        // class, as Enter leads forward from it.
        if (watched == cmbYBLB && key == Qt::Key_Left) {
            cmbFB->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace his::settings
