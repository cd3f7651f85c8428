/*
 * Builds a small dialog that shows the number, name, class and fee of a registration just made.
 * The constructor only creates empty value labels; the caller fills the public label pointers
 * before showing it. The dialog returns no choice, since its one button just accepts.
 */
#include "TfrmMZSF_GHXS00_LIST00.h"
#include "platform/core/Text.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace his::registration {

namespace {

// The object name lets the label be found with findChild(); the style is set per label, so the
// number and the fee can stand out.
QLabel* value(QWidget* parent, const char* name, const char* style)
{
    auto* l = new QLabel(parent);
    l->setObjectName(S(name));
    l->setStyleSheet(S(style));
    return l;
}
} // namespace

TfrmMZSF_GHXS00_LIST00::TfrmMZSF_GHXS00_LIST00(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("frmMZSF_GHXS00_LIST00"));
    setWindowTitle(S("挂号提示"));
    resize(409, 173);
    auto* outer = new QVBoxLayout(this);
    auto* headline = new QLabel(S("恭喜!病人挂号成功,请记录该病人的挂号号!"), this);
    headline->setStyleSheet(S("font-family: 楷体_GB2312; font-size: 16px; font-weight: bold"));
    outer->addWidget(headline);
    auto* grid = new QGridLayout;
    lbGHH000 = value(this, "lbGHH000", "color: blue; font-size: 24px; font-weight: bold");
    lbBRXM00 = value(this, "lbBRXM00", "font-family: 幼圆; font-size: 19px; font-weight: bold");
    lbBRGHLB = value(this, "lbBRGHLB", "font-family: 幼圆; font-size: 19px; font-weight: bold");
    lbGHF000 = value(this, "lbGHF000", "color: red; font-family: 幼圆; font-size: 19px; font-weight: bold");
    const std::pair<const char*, QLabel*> rows[] = {
        {"挂 号 号:", lbGHH000}, {"姓  名:", lbBRXM00}, {"挂号类别:", lbBRGHLB}, {"挂号费:", lbGHF000}};
    int row = 0;
    // row goes up in the second call only, so a caption and its value share a grid row.
    for (const auto& [caption, label] : rows) {
        grid->addWidget(new QLabel(S(caption), this), row, 0);
        grid->addWidget(label, row++, 1);
    }
    outer->addLayout(grid);
    auto* exit = new QPushButton(S("退出(&Q)"), this);
    exit->setObjectName(S("BitBtn1"));
    // As the default button it also closes the dialog on Enter.
    exit->setDefault(true);
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
    outer->addWidget(exit, 0, Qt::AlignHCenter);
}

} // namespace his::registration
