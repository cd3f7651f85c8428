/*
 * Offers the specialties for selection, using the shared picker dialog with its class combo
 * hidden. Typing a code or clicking a search key runs RefreshSpecialties, which queries the view
 * again; pickSpecialty wraps the whole exchange for callers that only need the chosen code and
 * name.
 */
#include "TfrmMZSF_ShowZKMC.h"

#include "platform/ui/Dialogs.h"

#include <QLabel>

namespace his::registration {

TfrmMZSF_ShowZKMC::TfrmMZSF_ShowZKMC(QWidget* parent)
    : PickerBase(QStringLiteral("frmMZSF_ShowZKMC"), QStringLiteral("专科名称"), QString(), 0, parent)
{
    // No class list here: only the typed code narrows the specialties.
    edSFXMLB->hide();
    for (QLabel* l : findChildren<QLabel*>())
        if (l->text() == u"类别:")
            l->hide();
    addColumns({{QStringLiteral("ZKMC00"), QStringLiteral("专科名称")}, {QStringLiteral("ZKBM00"), QStringLiteral("编号")},
                {QStringLiteral("PY0000"), QStringLiteral("拼音码")}, {QStringLiteral("WB0000"), QStringLiteral("五笔码")}});
    connect(edSRM, &QLineEdit::textChanged, this, [this] { RefreshSpecialties(); });
    for (QRadioButton* b : {CKBM, CKPYM, CKWBM})
        connect(b, &QRadioButton::clicked, this, [this] { RefreshSpecialties(); });
}

void TfrmMZSF_ShowZKMC::RefreshSpecialties()
{
    // The column is one of three fixed names. ZKBM00 is cast to text so that it can be searched
    // like the two letter codes, and "1 = 1" gives the search condition a WHERE clause to attach
    // to.
    db::Params p;
    const QString column = CKBM->isChecked() ? QStringLiteral("CAST(ZKBM00 AS TEXT)")
                           : CKWBM->isChecked() ? QStringLiteral("WB0000")
                                                : QStringLiteral("PY0000");
    showRows(db::connection(QStringLiteral("His_DB"))
                 .query(QStringLiteral("SELECT * FROM VW_BM_ZKMC00 WHERE 1 = 1") + searchCondition(column, p) +
                            QStringLiteral(" ORDER BY ZKBM00"),
                        p));
    edSRM->setFocus();
}

std::optional<std::pair<QString, QString>> pickSpecialty(QWidget* parent)
{
    TfrmMZSF_ShowZKMC picker(parent);
    // Fills the list before the dialog opens, since the constructor only connects the signals.
    picker.RefreshSpecialties();
    if (ui::runModal(picker) != QDialog::Accepted)
        return std::nullopt;
    // Callers can tell two outcomes apart: nullopt means the picker was cancelled, while a pair of
    // empty strings means it was accepted with no row. The strings are copied into the pair
    // because the row belongs to the picker, which ends with this function.
    const db::Row* row = picker.currentRow();
    if (!row)
        return std::make_pair(QString(), QString());
    return std::make_pair(row->str(u"ZKBM00"), row->str(u"ZKMC00"));
}

} // namespace his::registration
