#pragma once

#include "schemes/ui/SchemeVisitSearchDialog.h"

namespace his::schemes {

// "查询--广铁医保": the search of the railway chronic and special kinds, which checks the visit,
// asks the railway centre for the person and opens the railway fee window in that kind.
class TfrmMZSF_FYXX00_Search_gtmt : public SchemeVisitSearchDialog {
    Q_OBJECT
public:
    explicit TfrmMZSF_FYXX00_Search_gtmt(QWidget* parent = nullptr);

protected:
    QString kindCaption(const QString& kind) const override;
    void dispatch(const db::Row& row) override;
};

} // namespace his::schemes
