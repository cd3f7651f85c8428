#pragma once

#include "platform/core/Ask.h"
#include "platform/db/ResultSet.h"

#include <QString>
#include <QStringList>

namespace his::db {
class Connection;
}

// Citizen data sent again: the cards whose registration ("0") or change ("3") has not reached the
// citizen-card service, searched, and sent one by one until the service refuses one.
namespace his::cards {

struct CitizenUploadFilter {
    QString name, sex, recordNo, certNo, cardNo, faceNo;
};

// The cards of the page: "0" unregistered, "3" changed data not sent.
db::ResultSet SearchCitizenCards(db::Connection& db, const QString& state, const CitizenUploadFilter& filter);

// Sends the cards in the order given (mode 0 register, 1 change); stops at the first the service
// refuses (SubmitCitizenInfo has told why and marked it). The number of cards accepted.
int SendCitizenCards(Ask& ask, db::Connection& db, const QStringList& cards, int mode);

} // namespace his::cards
