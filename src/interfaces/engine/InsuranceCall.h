#pragma once

#include "InsuranceReply.h"
#include "InsuranceWait.h"
#include "platform/core/Ask.h"

#include <QString>
#include <functional>
#include <optional>

// One request to the insurance client and the wait for its answer, as every insured routine
// runs it; and the check-up departments the insurer knows by a disease code of their own.
namespace his::interfaces {

// The window's wait for the reply of the operation the timer names; 1 when the reply was taken.
// The reply it read (also one it refused) goes into the second argument.
using InsuranceWaitFn = std::function<int(SplashTimer, InsuranceReply&)>;

// Writes the operation's request and waits for the reply: nothing when the request could not be
// written (`failure` shown in a "提示" box), else whether the reply was taken; the reply the wait
// read is in `reply`. `sent` runs between the two.
std::optional<bool> ExchangeWithClient(Ask& ask, const QString& operation, InsuranceRequest& request,
                                       InsuranceReply& reply, const QString& ruralMark, qint64 patientId,
                                       SplashTimer timer, const QString& failure, const InsuranceWaitFn& wait,
                                       const std::function<void()>& sent = {}, const QString& failureCaption = {});

// A check-up department ("公务员体检", "职工体检", "居民体检") with the disease code and name of its
// kind; nothing for any other department.
struct CheckupKind {
    QString code;
    QString name;
};
std::optional<CheckupKind> CheckupKindOf(const QString& deptName);

} // namespace his::interfaces
