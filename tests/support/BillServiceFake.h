#pragma once

#include "invoice/engine/EBillService.h"

#include <QStringList>

namespace his::test {

// The e-bill service's library in the process: reachable or not; each single call is recorded as
// "bill:<code>/<settlement>/<key>" and answered with the bill number "EB<settlement>".
class BillServiceFake : public invoice::BillServiceLibrary {
public:
    BillServiceFake(bool reachable, QStringList& calls) : m_reachable(reachable), m_calls(calls) {}
    bool present() override { return true; }
    int connect() override { return m_reachable ? 0 : 1; }
    int call(const invoice::BillCall& c, QString& billNo) override
    {
        m_calls << QStringLiteral("bill:%1/%2/%3").arg(c.operationCode).arg(c.settlementNo).arg(c.key);
        billNo = QStringLiteral("EB%1").arg(c.settlementNo);
        return 0;
    }
    int batch(const invoice::BillCall&) override { return 0; }

private:
    bool m_reachable;
    QStringList& m_calls;
};

} // namespace his::test
