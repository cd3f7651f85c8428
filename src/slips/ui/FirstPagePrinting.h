#pragma once

#include "printing/ui/LayoutForm.h"

#include <QString>

namespace his::slips {

// What the medical-record first page carries besides the server's date.
struct FirstPageFields {
    QString recordNo;
    QString name;
    QString sex;
    QString age;
    QString maritalStatus;
    QString occupation;
    QString unitOrAddress; // the employer at the card desk, the address at the registration desk
};

// The first page's values over its pre-printed paper ("病历首页打印").
class TFrmMZSF_BLSYDY : public printing::LayoutForm {
public:
    TFrmMZSF_BLSYDY();
    // `serverDate` as "YYYYMMDD".
    void fill(const FirstPageFields& fields, const QString& serverDate);
};

// Prints the medical-record first page on its pre-printed paper, or previews it when deposit slips
// are set to preview first.
void PrintFirstPageOverprint(const FirstPageFields& fields);

} // namespace his::slips
