#pragma once

#include "schemes/ui/RailwayDialogs.h"

#include <QWidget>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace his::schemes {

// "广铁医保病人信息查询": the centre asked for an insured person and his special diseases.
class TfrmMZSF_gtyb_brxxcx : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_gtyb_brxxcx(QWidget* parent = nullptr);

    void btnQueryClick();
    void btnReadCardClick();
    void btnDiseasesClick();

    QLineEdit *edtBRZJBH, *edtZKBH;
    RailwayPersonBlock* person;
    QListWidget* ckTSBZ00;
    QPushButton *btnQuery, *btnReadCard, *btnExit, *btnExit2, *btnDiseases;

private:
    void showPerson(const std::vector<interfaces::BridgeRow>& rows);
};

} // namespace his::schemes
