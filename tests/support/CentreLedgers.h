#pragma once

// Whether a bridge centre's stand-in and the hospital's settlement records tell the same story:
// every settlement the centre holds standing is one the hospital holds standing ('0' waiting for its
// charge, '1' charged) or one of its unanswered marks ('9', '-9' closed by the cashier) may be; none
// the centre reversed is standing here still; a negated copy exists only of a settlement the centre
// reversed, and only one. Settlements only: what the centre holds of visits is not compared.

#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "support/EngineFixtures.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace his::test {

enum class BridgeCentre { Employee, Resident, Railway };

struct CentreSettlement {
    QString key; // railway: the serial; Panyu: visit/business
    bool reversed = false;
};

inline QStringList centreBookLines(const QString& path)
{
    QFile f(path);
    QStringList out;
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.isEmpty())
            out << text::fromGbk(line);
    return out;
}

inline QString centreField(const QString& line, const QString& name)
{
    for (const QString& pair : line.split(u'|'))
        if (pair.startsWith(name + u'='))
            return pair.mid(name.size() + 1);
    return {};
}

inline void centreReverses(QList<CentreSettlement>& held, const QString& key)
{
    for (CentreSettlement& s : held)
        if (s.key == key)
            s.reversed = true;
}

// The settlements of the centre's book, as its stand-in reads it; `book` names another path than
// the workstation's (stations sharing one centre).
inline QList<CentreSettlement> centreSettlements(BridgeCentre centre, const QString& book = {})
{
    QList<CentreSettlement> held;
    if (centre == BridgeCentre::Employee) {
        int specials = 0;
        for (const QString& l : centreBookLines(book.isEmpty() ? workstation::filePath(QStringLiteral("HNHISBridge.ledger")) : book)) {
            if (l.startsWith(u"2018|") || (l.startsWith(u"5001|") && !l.endsWith(u"|refused")))
                held.append({centreField(l, QStringLiteral("JZJLH")) + u'/' + centreField(l, QStringLiteral("JSYWH"))});
            else if (l.startsWith(u"2004|"))
                held.append({centreField(l, QStringLiteral("JZJLH")) + QStringLiteral("/MS%1").arg(++specials, 6, 10, QLatin1Char('0'))});
            else if (l.startsWith(u"2005|") && l.endsWith(u"|accepted"))
                centreReverses(held, centreField(l, QStringLiteral("JZJLH")) + u'/' + centreField(l, QStringLiteral("JSYWH")));
        }
        return held;
    }
    const bool railway = centre == BridgeCentre::Railway;
    const QString path =
        book.isEmpty() ? workstation::filePath(railway ? QStringLiteral("HG_interface.centre") : QStringLiteral("HNBridge.centre")) : book;
    for (const QString& l : centreBookLines(path)) {
        const QStringList f = l.split(u'|');
        const QString key = railway ? f.value(1) : f.value(1) + u'/' + f.value(2);
        if (f.value(0) == u"SETTLED")
            held.append({key});
        else if (f.value(0) == u"REVERSED")
            centreReverses(held, key);
    }
    return held;
}

inline testing::AssertionResult centreAgreesWithHospital(db::Connection& db, BridgeCentre centre, const QString& book = {})
{
    const bool railway = centre == BridgeCentre::Railway;
    const QString table = railway ? QStringLiteral("SF_GTYBDJ")
                          : centre == BridgeCentre::Resident ? QStringLiteral("SF_PYJMYB")
                                                             : QStringLiteral("SF_PYYBDJ");
    const QString amount = centre == BridgeCentre::Resident ? QStringLiteral("YLFYZE") : QStringLiteral("PZJE00");
    const QString key = railway ? QStringLiteral("PWYXLH") : QStringLiteral("PJZJLH, PJSYWH");
    QMap<QString, int> standing, negated;
    int marks = 0;
    for (const db::Row& r : db.query(QStringLiteral("SELECT %1, CXZT00, %2 FROM %3").arg(key, amount, table))) {
        const QString k = railway ? r.str(u"PWYXLH").trimmed() : r.str(u"PJZJLH").trimmed() + u'/' + r.str(u"PJSYWH").trimmed();
        const QString state = r.str(u"CXZT00").trimmed();
        if (state == u"9" || state == u"-9")
            ++marks;
        else if (r.money(amount) < Money())
            ++negated[k];
        else if (state == u"0" || state == u"1")
            ++standing[k];
    }
    QStringList wrong;
    int unknown = 0;
    for (const CentreSettlement& s : centreSettlements(centre, book)) {
        if (s.reversed) {
            if (standing.value(s.key) > 0)
                wrong << s.key + QStringLiteral(": reversed at the centre, standing here");
            if (negated.value(s.key) > 1)
                wrong << s.key + QStringLiteral(": reversed once at the centre, %1 times here").arg(negated.value(s.key));
        } else if (negated.value(s.key) > 0) {
            wrong << s.key + QStringLiteral(": standing at the centre, reversed here");
        } else if (standing.value(s.key) == 0) {
            ++unknown;
            if (unknown > marks)
                wrong << s.key + QStringLiteral(": standing at the centre, unknown here");
        }
        negated.remove(s.key);
    }
    for (auto it = negated.cbegin(); it != negated.cend(); ++it)
        wrong << it.key() + QStringLiteral(": reversed here, never at the centre");
    if (wrong.isEmpty())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << table.toStdString() << " and the centre differ:\n" << wrong.join(u'\n').toStdString();
}

// The same on a connection of the test's own, for a test whose program has closed its connection.
inline testing::AssertionResult centreAgreesWithHospital(BridgeCentre centre)
{
    const std::unique_ptr<db::Connection> records = database().connect(QStringLiteral("CentreCheck"));
    return centreAgreesWithHospital(*records, centre);
}

} // namespace his::test
