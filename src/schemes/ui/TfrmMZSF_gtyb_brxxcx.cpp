/*
 * Asks the railway centre for an insured person, by typed numbers or by card, and for special
 * diseases, and shows the answers in one window. The constructor builds the widgets and routes the
 * three query buttons through ui::guard to their click methods. Both person searches end in
 * showPerson, while the disease search fills the list and one edit of the person block. An answer
 * without a value leaves the window as it was.
 */
#include "TfrmMZSF_gtyb_brxxcx.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "schemes/engine/RailwayPersonQuery.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace his::schemes {

namespace {

QPushButton* queryButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

TfrmMZSF_gtyb_brxxcx::TfrmMZSF_gtyb_brxxcx(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmMZSF_gtyb_brxxcx"));
    setWindowTitle(QStringLiteral("广铁医保病人信息查询"));
    // Closing destroys the window, so it has to be created with new and its pointer must not be
    // used after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* conditions = new QGroupBox(QStringLiteral("查询条件"), this);
    auto* row = new QHBoxLayout(conditions);
    edtBRZJBH = new QLineEdit(conditions);
    edtBRZJBH->setObjectName(QStringLiteral("edtBRZJBH"));
    edtZKBH = new QLineEdit(conditions);
    edtZKBH->setObjectName(QStringLiteral("edtZKBH"));
    btnQuery = queryButton(conditions, "btnQuery", QStringLiteral("查询(&C)"));
    btnReadCard = queryButton(conditions, "btnReadCard", QStringLiteral("读卡(&D)"));
    btnExit = queryButton(conditions, "btnExit", QStringLiteral("退出(&X)"));
    row->addWidget(new QLabel(QStringLiteral("身份证号"), conditions));
    row->addWidget(edtBRZJBH);
    row->addWidget(new QLabel(QStringLiteral("医疗保险卡号"), conditions));
    row->addWidget(edtZKBH);
    row->addWidget(btnQuery);
    row->addWidget(btnReadCard);
    row->addWidget(btnExit);
    person = new RailwayPersonBlock(this);
    btnDiseases = queryButton(this, "btnDiseases", QStringLiteral("查询特殊病种(&S)"));
    ckTSBZ00 = new QListWidget(this);
    ckTSBZ00->setObjectName(QStringLiteral("ckTSBZ00"));
    btnExit2 = queryButton(this, "btnExit2", QStringLiteral("退出(&X)"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(conditions);
    layout->addWidget(person->group());
    layout->addWidget(btnDiseases, 0, Qt::AlignLeft);
    layout->addWidget(ckTSBZ00, 1);
    // The group's own exit closes the window; the second one, as the original, does nothing.
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    btnExit2->hide();
    connect(btnQuery, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnQueryClick(); }); });
    connect(btnReadCard, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnReadCardClick(); }); });
    connect(btnDiseases, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnDiseasesClick(); }); });
    resize(760, 520);
}

// Every row goes to the same person block in turn, the last one last. An empty answer makes no
// call, so the person shown before stays.
void TfrmMZSF_gtyb_brxxcx::showPerson(const std::vector<interfaces::BridgeRow>& rows)
{
    for (const interfaces::BridgeRow& r : rows)
        person->show(r);
}

void TfrmMZSF_gtyb_brxxcx::btnQueryClick()
{
    ui::DialogAsk ask(this);
    // One of the two numbers is enough. Blanks alone count as empty here, but the text is passed
    // on below as typed, untrimmed.
    if (edtBRZJBH->text().trimmed().isEmpty() && edtZKBH->text().trimmed().isEmpty()) {
        ask.tell(QStringLiteral("错误"), QStringLiteral("请输入身份证号或医保卡号查询条件!"), Icon::Critical);
        edtBRZJBH->setFocus();
        return;
    }
    if (const auto rows = askRailwayPerson(ask, edtBRZJBH->text(), edtZKBH->text()))
        showPerson(*rows);
}

// The two condition fields are neither read nor filled here, so a disease search after a card read
// still goes by what is typed in them.
void TfrmMZSF_gtyb_brxxcx::btnReadCardClick()
{
    ui::DialogAsk ask(this);
    if (const auto rows = askRailwayPersonByCard(ask))
        showPerson(*rows);
}

void TfrmMZSF_gtyb_brxxcx::btnDiseasesClick()
{
    ui::DialogAsk ask(this);
    const auto rows = askRailwayDiseases(ask, edtBRZJBH->text(), edtZKBH->text());
    if (!rows)
        return;
    // The header is always the first line: two diseases give three lines, and an empty answer
    // leaves the header alone in the list.
    QStringList lines{railwayDiseaseHeader()};
    for (const interfaces::BridgeRow& r : *rows)
        lines << railwayDiseaseLine(r);
    fillRailwayDiseaseList(ckTSBZ00, lines);
    // Only the last disease of the answer goes into the person block, whose edit is looked up by
    // name and may be absent. With no disease the edit keeps its text.
    if (!rows->empty())
        if (QLineEdit* e = person->edit(QStringLiteral("edtTSBZ")))
            e->setText(interfaces::bridgeFieldValue(rows->back(), QStringLiteral("disease")));
}

} // namespace his::schemes
