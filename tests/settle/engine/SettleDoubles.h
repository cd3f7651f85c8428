#pragma once

#include "platform/core/Ask.h"
#include "platform/db/Connection.h"
#include "settle/engine/SettlementAccount.h"

#include <optional>

namespace his::test {

// Loading asks nothing a test looks at: each question takes its default answer.
class DefaultAsk : public Ask {
public:
    Answer message(const QString&, const QString&, Icon, Buttons, Answer defaultAnswer) override { return defaultAnswer; }
    std::optional<QString> input(const QString&, const QString&, const QString&, bool) override { return std::nullopt; }
};

// No special disease chosen; the first registration offered is taken.
class NoChoosers : public settle::SettleChoosers {
public:
    interfaces::SpecialDiseaseChoice chooseBillSpecialDisease(const QString&, const QString&, const QString&, const QString&,
                                                              const QString&, const QString&, qint64) override
    {
        return {};
    }
    std::optional<QString> pickRegistration(const db::ResultSet& r) override
    {
        return r.empty() ? std::nullopt : std::optional<QString>(r.first().str(u"GHH000"));
    }
};

} // namespace his::test
