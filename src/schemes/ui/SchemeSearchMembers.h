#pragma once

#include "schemes/engine/GuangzhouExchange.h"
#include "schemes/engine/PanyuIdentity.h"
#include "schemes/ui/SchemeVisitSearchDialog.h"

namespace his::schemes {

// The Panyu special-outpatient searches: the visit's insured person checked at the scheme's
// bridge, his disease picked, then the scheme's fee window.
class PanyuVisitSearchDialog : public SchemeVisitSearchDialog {
    Q_OBJECT
public:
    PanyuVisitSearchDialog(PanyuScheme scheme, QWidget* parent);

protected:
    void dispatch(const db::Row& row) override;

private:
    PanyuScheme m_scheme;
};

// "查询--番禺居民门特".
class TfrmMZSF_FYXX00_Search_pyjmmt : public PanyuVisitSearchDialog {
    Q_OBJECT
public:
    explicit TfrmMZSF_FYXX00_Search_pyjmmt(QWidget* parent = nullptr);

protected:
    QString kindCaption(const QString& kind) const override;
};

// "查询--番禺门特": the employees' special outpatient ("番禺门特") or their chemotherapy and
// anti-rejection checks ("番禺放化疗检查").
class TfrmMZSF_FYXX00_Search_pymt : public PanyuVisitSearchDialog {
    Q_OBJECT
public:
    explicit TfrmMZSF_FYXX00_Search_pymt(QWidget* parent = nullptr);
};

// The Guangzhou searches: the visit opens the scheme's fee window at once; a registration is
// first matched to the insurer's visit.
class GuangzhouVisitSearchDialog : public SchemeVisitSearchDialog {
    Q_OBJECT
public:
    GuangzhouVisitSearchDialog(GuangzhouScheme scheme, const QString& feeWindowClass, QWidget* parent);

    // The current row matched to the insurer's visit typed or picked; the list searched again.
    void btnYBDYClick() override;

protected:
    void dispatch(const db::Row& row) override;

private:
    GuangzhouScheme m_scheme;
    QString m_feeWindowClass;
};

// "查询" (Shift+F2): the Guangzhou scheme; a patient of another fee class is asked about.
class TfrmMZSF_FYXX00_Search_gdyb : public GuangzhouVisitSearchDialog {
    Q_OBJECT
public:
    explicit TfrmMZSF_FYXX00_Search_gdyb(QWidget* parent = nullptr);

protected:
    bool acceptFirstRow(const db::Row& row) override;
};

// "查询" (Shift+F3): the Guangzhou special outpatient.
class TfrmMZSF_FYXX00_Search_gdmt : public GuangzhouVisitSearchDialog {
    Q_OBJECT
public:
    explicit TfrmMZSF_FYXX00_Search_gdmt(QWidget* parent = nullptr);
};

} // namespace his::schemes
