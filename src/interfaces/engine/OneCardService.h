#pragma once

#include "platform/core/Ask.h"

#include <QString>

namespace his::db {
class Connection;
}

// The regional one-card service behind the card library (ICK_YKT_JK_UZ, a request and a reply
// file in the workstation folder) and the recycling of a void or returned hospital card
// (ICK_HSXK, then the card is registered again under a new number).
namespace his::interfaces {

inline constexpr auto OneCardRequestFile = "request_ykt.txt";
inline constexpr auto OneCardReplyFile = "reply_ykt.txt";

// The holder's fields the service takes and gives back.
struct YktHolder {
    QString idType, id, name, sex, birth, address, telephone, cardNo, deptId;
};

// Flags the card windows pass: "1" issue a formal card, "2" write a temporary card, "3" without
// the holder's identity, "4" read the card in the reader.
// 0: answered, the reply's fields are in `holder`; the service's code after its text was shown as
// a warning; -1 when the library file is missing (nothing written back).
int ExchangeYktCardInfo(Ask& ask, const QString& flag, YktHolder& holder);

// ICK_HSXK with the values as given; -1 when the library file is missing. A library that cannot
// be used throws CardLibraryError.
int CallIckHsxk(const QString& mode, int port, const QString& readerModel, const QString& cardKind,
                const QString& newCardNo, const QString& innerNo);

// A void or returned hospital card (state "3" or "4", class "0") rewritten with a new number and
// registered again in its own save; false silently when IC_ICKZDHSXK is not "Y", otherwise after
// the reason was shown.
bool RecycleIcCard(Ask& ask, db::Connection& db, const QString& cardNo, qint64 operatorId);

} // namespace his::interfaces
