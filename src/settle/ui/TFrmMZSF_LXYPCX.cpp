/*
 * Shows the rows stored for one insurance reply in a read-only grid. The constructor builds an
 * empty grid, ShowResult fills it from the database by batch id, and the caller then runs the
 * dialog; one column table drives both the titles and the cells.
 */
#include "TFrmMZSF_LXYPCX.h"

#include "interfaces/engine/InsuranceReply.h"
#include "platform/db/Connection.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace his::settle {

namespace {
// Each pair is the result column and its title. The first must match a name or alias in the query
// of ShowResult.
const char* const Columns[][2] = {{"BZSM01", "编码"}, {"BZSM02", "名称"}, {"BZSM03", "标志"}, {"BZSM04", "使用情况"}};
}

TFrmMZSF_LXYPCX::TFrmMZSF_LXYPCX(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmMZSF_LXYPCX"));
    setWindowTitle(QStringLiteral("药品使用情况查询"));
    auto* layout = new QVBoxLayout(this);
    DBGridEh1 = new QTableWidget(0, int(std::size(Columns)), this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    QStringList headers;
    for (const auto& c : Columns)
        headers << QString::fromUtf8(c[1]);
    DBGridEh1->setHorizontalHeaderLabels(headers);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->verticalHeader()->hide();
    layout->addWidget(DBGridEh1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    Button1 = new QPushButton(QStringLiteral("关闭"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    row->addWidget(Button1);
    layout->addLayout(row);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

void TFrmMZSF_LXYPCX::ShowResult(qint64 patientId, qint64 batchId)
{
    m_patientId = patientId;
    // The alias gives SJYSXM the name the column table expects, so the fill loop needs no special
    // case. Rows are selected by batch alone; the patient id takes no part.
    const db::ResultSet rows = db::connection(QStringLiteral("His_DB"))
                                   .query(QStringLiteral("SELECT BZSM01, BZSM02, BZSM03, SJYSXM AS BZSM04 FROM BM_YYSFTJ "
                                                         "WHERE ID0000 = :id"),
                                          {{QStringLiteral("id"), batchId}});
    // Dropping the old rows first lets a second call replace the list instead of adding to it.
    DBGridEh1->setRowCount(0);
    for (const db::Row& r : rows) {
        const int at = DBGridEh1->rowCount();
        DBGridEh1->insertRow(at);
        for (int c = 0; c < int(std::size(Columns)); ++c)
            DBGridEh1->setItem(at, c, new QTableWidgetItem(r.str(QString::fromLatin1(Columns[c][0]))));
    }
}

} // namespace his::settle
