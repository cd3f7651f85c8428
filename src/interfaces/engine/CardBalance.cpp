/*
 * Asks a library, loaded for this one call, for a patient's card message. The GBK reply is turned
 * into a QString before the library is unloaded, so the answer keeps no pointer into it.
 */
#include "CardBalance.h"

#include "platform/core/Text.h"
#include "platform/libs/Library.h"

#include <QByteArray>

namespace his::interfaces {

CardBalanceAnswer AskCardBalance(qint64 patientId)
{
    libs::Library lib(QStringLiteral("ptkyecx.dll"));
    if (!lib.load())
        return {CardBalanceAnswer::Kind::LibraryMissing, {}};
    CardBalanceAnswer answer;
    using GetBalance = const char* (*)(const char* patientId, void* connection);
    if (const auto getBRKYE = lib.entry<GetBalance>("getBRKYE")) {
        try {
            const QByteArray id = QByteArray::number(patientId);
            const char* reply = getBRKYE(id.constData(), nullptr);
            // A null reply becomes an empty text and leaves Nothing; a reply "2abc" gives the
            // message "abc".
            const QString text = reply ? text::fromGbk(QByteArray(reply)) : QString();
            if (text.startsWith(u'2'))
                answer = {CardBalanceAnswer::Kind::Message, text.mid(1)};
        } catch (...) {
            // The library's own failures are not the cashier's concern.
        }
    }
    lib.unload();
    return answer;
}

} // namespace his::interfaces
