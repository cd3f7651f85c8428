/*
 * Looks a person up at the railway centre by identity number, insurance number or card and returns
 * the rows of the answer. Each query connects the bridge first, sends one identifying value with
 * the hospital number and a business type, and then reads the rows with a separate call. An empty
 * optional means that a step on the way failed.
 */
#include "RailwayPersonQuery.h"

#include "schemes/engine/RailwayVisit.h"

namespace his::schemes {

namespace {

using Rows = std::vector<interfaces::BridgeRow>;

std::optional<Rows> readPersonAnswer(Ask& ask, const interfaces::RailwayCall& asked)
{
    if (!interfaces::railwayAnswered(asked.result))
        return std::nullopt;
    // The answer picks the reader: exactly "1" uses the first, any other accepted answer the
    // second.
    const int readFn = asked.result == u"1" ? interfaces::RailFnPersonRead : interfaces::RailFnPersonReadOther;
    const interfaces::RailwayReply reply = interfaces::FetchHgInterfaceResults(ask, readFn);
    if (!interfaces::railwayAnswered(reply.result))
        return std::nullopt;
    return reply.rows;
}

// The first pair: the identity number, else the insurance card number, else the card read.
std::pair<QString, QString> firstPair(const QString& idCard, const QString& insrCode, const QString& cardNo)
{
    // Blank counts as missing: an identity number of spaces with insurance number " 123 " gives
    // insr_code and "123".
    if (!idCard.trimmed().isEmpty())
        return {QStringLiteral("idcard"), idCard.trimmed()};
    if (!insrCode.trimmed().isEmpty())
        return {QStringLiteral("insr_code"), insrCode.trimmed()};
    return {QStringLiteral("iccardno"), cardNo};
}

} // namespace

std::optional<Rows> askRailwayPerson(Ask& ask, const QString& idCard, const QString& insrCode)
{
    if (!ConnectRailwayBridge(ask))
        return std::nullopt;
    // No card is read here, so the caller should supply one of the two numbers; with both blank
    // the pair is iccardno with an empty value.
    const auto [name, value] = firstPair(idCard, insrCode, {});
    const interfaces::RailwayCall asked = interfaces::QueryHgInterface(
        ask, interfaces::RailFnPerson, {value, interfaces::railwaySettings().hospitalNo, QStringLiteral("11")},
        {name, QStringLiteral("hospital_id"), QStringLiteral("busi_type")});
    return readPersonAnswer(ask, asked);
}

std::optional<Rows> askRailwayPersonByCard(Ask& ask)
{
    if (!ConnectRailwayBridge(ask))
        return std::nullopt;
    const std::optional<QString> card = interfaces::ReadHgInterfaceCard();
    if (!card)
        return std::nullopt;
    QStringList values{*card, interfaces::railwaySettings().hospitalNo};
    const auto& fns = interfaces::hgInterfaceFunctions();
    // The size check guards the index; if the table has no such entry the count is 0 and nothing
    // is added below.
    const int count = size_t(interfaces::RailFnPerson) < fns.size() ? fns[size_t(interfaces::RailFnPerson)].paramCount : 0;
    // Fills up to the number of parameters the table asks for: with three, the card and hospital
    // number are followed by one "11".
    while (values.size() < count)
        values << QStringLiteral("11");
    return readPersonAnswer(ask, interfaces::QueryHgInterface(ask, interfaces::RailFnPerson, values));
}

std::optional<Rows> askRailwayDiseases(Ask& ask, const QString& idCard, const QString& insrCode)
{
    if (!ConnectRailwayBridge(ask))
        return std::nullopt;
    QString cardNo;
    // The card is needed only when neither number was given, so a typed number works without a
    // card reader.
    if (idCard.trimmed().isEmpty() && insrCode.trimmed().isEmpty()) {
        const std::optional<QString> card = interfaces::ReadHgInterfaceCard();
        if (!card)
            return std::nullopt;
        cardNo = *card;
    }
    // The card value has a say only when both numbers are blank; otherwise it is still empty and
    // goes unused.
    const auto [name, value] = firstPair(idCard, insrCode, cardNo);
    const interfaces::RailwayCall asked = interfaces::QueryHgInterface(
        ask, interfaces::RailFnChronicPerson, {value, interfaces::railwaySettings().hospitalNo, QStringLiteral("13")},
        {name, QStringLiteral("hospital_id"), QStringLiteral("busi_type")});
    if (!interfaces::railwayAnswered(asked.result))
        return std::nullopt;
    // Diseases have a single reader, so the answer's value does not choose one as it does for
    // persons.
    return interfaces::FetchHgInterfaceResults(ask, interfaces::RailFnDiseases).rows;
}

} // namespace his::schemes
