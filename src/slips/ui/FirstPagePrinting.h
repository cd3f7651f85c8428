#pragma once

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

// Prints the medical-record first page on its pre-printed paper, or previews it when deposit slips
// are set to preview first.
void PrintFirstPageOverprint(const FirstPageFields& fields);

} // namespace his::slips
