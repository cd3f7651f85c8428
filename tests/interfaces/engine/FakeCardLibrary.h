#pragma once

#include "interfaces/engine/CardLibrary.h"
#include "interfaces/engine/InsuranceClientCards.h"

#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace his::test {

// The card library in process: one scripted card (or error) per reader port; records each read.
class FakeCardLibrary : public interfaces::CardLibrary {
public:
    struct Card {
        QString kind;       // empty: a card of any kind
        QString cardNo;
        QString innerNo;    // null: the card number
        int error = 0;      // the reader answers with this code
    };
    struct Call {
        int port;
        QString model;
        QString kind;
    };

    // One call of SBK_YKT_ICGETINFO as it came in.
    struct InfoCall {
        QString hospitalId;
        int function;
        QString inText;
    };

    std::map<int, Card> readers;
    bool unusable = false;  // the library cannot be loaded
    std::vector<Call> calls;
    // SBK_YKT_ICGETINFO answers with this code; with 0 also with the text and the balance.
    int infoCode = 0;
    QString infoText;
    int infoBalanceFen = 0;
    std::vector<InfoCall> infoCalls;

    int readCard(const QString& mode, int port, const QString& readerModel, const QString& cardKind, QString& cardNo,
                 QString& innerNo) override
    {
        calls.push_back({port, readerModel, cardKind});
        if (unusable)
            throw interfaces::CardLibraryError(interfaces::CardLibraryLoadFailedText);
        const auto it = readers.find(port);
        if (it == readers.end())
            return 24;
        const Card& c = it->second;
        if (c.error)
            return c.error;
        if (!c.kind.isEmpty() && c.kind != cardKind)
            return 23;
        cardNo = c.cardNo;
        innerNo = c.innerNo.isNull() ? c.cardNo : c.innerNo;
        return 0;
    }
    QString errorString(int code, const QString&, const QString&) override
    {
        return QStringLiteral("ERR%1").arg(code);
    }
    int cardInfo(const QString& hospitalId, int function, QString& info, int& balanceFen) override
    {
        infoCalls.push_back({hospitalId, function, info});
        if (unusable)
            throw interfaces::CardLibraryError(interfaces::CardLibraryLoadFailedText);
        if (infoCode != 0)
            return infoCode;
        info = infoText;
        balanceFen = infoBalanceFen;
        return 0;
    }
    QStringList kindsTried() const
    {
        QStringList k;
        for (const Call& c : calls)
            k << QStringLiteral("%1/%2").arg(c.port).arg(c.kind);
        return k;
    }
};

// The insurance client's card service in process.
class FakeClientCards : public interfaces::InsuranceClientCards {
public:
    bool running = false;
    bool readOk = false;
    QString cardNo;
    QString id;
    std::vector<QString> modes;

    bool clientRunning(const QString&) override { return running; }
    bool readCard(const QString& mode, QString& c, QString& i) override
    {
        modes.push_back(mode);
        if (!readOk)
            return false;
        c = cardNo;
        i = id;
        return true;
    }
};

} // namespace his::test
