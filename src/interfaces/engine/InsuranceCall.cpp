/*
 * Runs one request to the insurance client, from writing the request to waiting for the reply, and
 * maps check-up department names to disease codes.
 */
#include "InsuranceCall.h"

#include "InsuranceExchange.h"

#include <stdexcept>

namespace his::interfaces {

std::optional<bool> ExchangeWithClient(Ask& ask, const QString& operation, InsuranceRequest& request,
                                       InsuranceReply& reply, const QString& ruralMark, qint64 patientId,
                                       SplashTimer timer, const QString& failure, const InsuranceWaitFn& wait,
                                       const std::function<void()>& sent, const QString& failureCaption)
{
    bool written = false;
    try {
        written = WriteInsuranceRequestFile(ask, operation, request, ruralMark, patientId);
    } catch (const std::runtime_error&) {
        // A runtime_error while writing counts as not written, so both cases end in the same box;
        // other exceptions pass through.
        written = false;
    }
    if (!written) {
        ask.message(failureCaption.isEmpty() ? QStringLiteral("提示") : failureCaption, failure, Icon::Question);
        return std::nullopt;
    }
    if (sent)
        sent();
    // Cleared so that values the caller's object held before cannot pass for this answer.
    reply = InsuranceReply{};
    // An empty `wait` gives false, with the reply left blank.
    return wait && wait(timer, reply) == 1;
}

std::optional<CheckupKind> CheckupKindOf(const QString& deptName)
{
    // Only surrounding blanks are forgiven; the name must otherwise match exactly.
    const QString dept = deptName.trimmed();
    if (dept == u"公务员体检")
        return CheckupKind{QStringLiteral("000003000005"), dept};
    if (dept == u"职工体检")
        return CheckupKind{QStringLiteral("000003000006"), dept};
    if (dept == u"居民体检")
        return CheckupKind{QStringLiteral("000003000007"), dept};
    return std::nullopt;
}

} // namespace his::interfaces
