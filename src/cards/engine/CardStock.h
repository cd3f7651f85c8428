#pragma once

#include "platform/core/Ask.h"
#include "session/Operator.h"

#include <QString>
#include <optional>
#include <vector>

// The card stock: outside cards (insurance cards, other hospitals' cards) and the hospital's
// magnetic cards registered as blank cards (IC_YHXX00 state "0"), a stock entry never given out
// cancelled, and a void card taken back with its deposit. Each save is one transaction of its
// own that commits on success and rolls back on a refusal.
namespace his::cards {

// The stock windows' swipe flag: "Y" when the last number accepted in one of their card-number
// edits came from a swipe.
extern QString gStockCardSwiped;
void resetCardStockValues();

struct StockCardKind {
    QString code;   // KLDH00
    QString name;   // KLWBMC
};
// Kinds in use of a card class ("1" insurance cards, "0" other hospitals' cards), group codes left out.
std::vector<StockCardKind> StockCardKinds(const QString& cardClass);

enum class OutsideCardClass { Insurance, OtherHospital };

struct OutsideCard {
    QString cardNo;
    QString innerNo;
};
// Reads an outside card of the kind: an insurance card through the card routines, another
// hospital's through the card library, whose hospital id must be listed in IC_YYID00 and not be
// this hospital's. A card whose inner number is registered already is refused. Refusals are told.
std::optional<OutsideCard> ReadOutsideCard(Ask& ask, OutsideCardClass cardClass, const QString& kind);
// Registers the card in stock under the kind (SP_SF_ICKRK0_REG000, "8" or "9"). True when done;
// a refusal of the procedure is shown under "操作失败".
bool RegisterOutsideCard(Ask& ask, OutsideCardClass cardClass, const QString& kind, const OutsideCard& card, const session::Operator& op);
// The question after a registration: true for the next card.
bool AskNextOutsideCard(Ask& ask, OutsideCardClass cardClass);

// A stock entry may be cancelled only while blank and not given to a patient; false (told) empties the field.
bool StockCardCancellable(Ask& ask, const QString& cardNo);
// SP_SF_ICKRK0_CANCEL; true (told) when the entry is gone.
bool CancelStockCard(Ask& ask, const QString& cardNo, const session::Operator& op);

// A magnetic card not yet registered; a known number is told and refused.
bool MagneticCardIsNew(Ask& ask, const QString& cardNo);
enum class MagneticStockResult { Refused, Failed, Stocked };
// Puts a hospital magnetic card into stock. With XT_SGLRKH "N" only a swiped number is taken.
MagneticStockResult StockMagneticCard(Ask& ask, const QString& cardNo, bool swiped, const session::Operator& op);

// Reads the card in the reader; its number when it is a void card (state "3"), told otherwise.
std::optional<QString> ReadVoidCard(Ask& ask);
// Asks, then SP_SF_SXKHS0_HSREG0; true (told) when the card was taken back.
bool RecoverVoidCard(Ask& ask, const QString& cardNo, const session::Operator& op);

} // namespace his::cards
