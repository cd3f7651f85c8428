/*
 * Gives card tests a known starting state on top of the base fixture they choose. SetUp puts the
 * fakes behind the global card library and insurance client hooks, sets the session values and
 * fills the card kind table. A test then adds cards, configures readers, scripts the fakes, queues
 * box answers and compares the texts shown. The hooks point at members of the fixture, so TearDown
 * has to clear them before the object goes.
 */
#pragma once

#include "FakeCardLibrary.h"
#include "support/EngineFixtures.h"
#include "interfaces/engine/CardReading.h"
#include "interfaces/engine/CardReading.h"
#include "session/LoginIni.h"
#include "session/LoginValues.h"
#include "session/LoginValues.h"
#include "session/LoginIni.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace his::test {

inline const QString OwnHospital = QStringLiteral("100001");

// Card kinds of the dictionary, the own hospital, a fake library and the error box channel; on an
// engine test or, for the windows, on a window test.
template <class Base>
class CardTestOn : public Base {
protected:
    void SetUp() override
    {
        // The base comes first because addKind below already needs its database.
        Base::SetUp();
        // Card values are global, so whatever an earlier test in the process left is cleared here.
        interfaces::resetCardValues();
        session::gErrorDisplayMode = QStringLiteral("0");
        session::gStaffCardType = QStringLiteral("SLE4442");
        session::gHospitalId = OwnHospital;
        interfaces::setCardLibrary(&library);
        interfaces::setInsuranceClientCards(&client);
        // code, class, prefix, in-use order
        addKind(QStringLiteral("SLE4442"), QStringLiteral("0"), {}, QStringLiteral("1"));
        addKind(QStringLiteral("YB-SBK"), QStringLiteral("1"), QStringLiteral("SB"), QStringLiteral("2"));
        addKind(QStringLiteral("M1"), QStringLiteral("0"), {}, QStringLiteral("3"));
        addKind(QStringLiteral("OLDKIND"), QStringLiteral("0"), {}, QStringLiteral("0"));
        addKind(QStringLiteral("CK"), QStringLiteral("0"), {}, QStringLiteral("4"));
        addKind(QStringLiteral("ALL"), QStringLiteral("0"), {}, QStringLiteral("5"));
    }
    void TearDown() override
    {
        interfaces::setCardLibrary(nullptr);
        interfaces::setInsuranceClientCards(nullptr);
        interfaces::resetCardValues();
        Base::TearDown();
    }
    // Base is a template parameter, so its members are found through this-> alone; a plain db()
    // would not compile.
    void exec(const QString& sql, const db::Params& params = {})
    {
        db::SaveScope save(this->db());
        this->db().exec(sql, params);
        save.commit();
    }
    void addKind(const QString& code, const QString& cls, const QString& prefix, const QString& order)
    {
        // :c stands for two columns, so a kind's name is the same as its code.
        exec(QStringLiteral("INSERT INTO IC_KLDM00 (KLDH00, KLWBMC, KLLB00, KHQZBH, SYBZ00) VALUES (:c, :c, :l, :p, :o)"),
             {{QStringLiteral("c"), code}, {QStringLiteral("l"), cls}, {QStringLiteral("p"), prefix}, {QStringLiteral("o"), order}});
    }
    // The face number is derived from the card number: card 123 gets F-123. Zero for employee or
    // patient is stored as 0, not as null.
    void addCard(const QString& cardNo, const QString& innerNo, int state, int employee = 0, qint64 patient = 0,
                 const QString& kind = QStringLiteral("SLE4442"))
    {
        exec(QStringLiteral("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, ZT0000, YGBH00, BRID00, KMH000, KLDH00) "
                            "VALUES (:no, :inner, :zt, :yg, :br, :face, :kind)"),
             {{QStringLiteral("no"), cardNo}, {QStringLiteral("inner"), innerNo}, {QStringLiteral("zt"), QString::number(state)},
              {QStringLiteral("yg"), employee}, {QStringLiteral("br"), patient}, {QStringLiteral("face"), QStringLiteral("F-") + cardNo},
              {QStringLiteral("kind"), kind}});
    }
    // Login.INI ICK as ReadLoginIni stores it, then the login's set-up.
    void configure(const QString& ports, const QString& models, const QString& kinds)
    {
        // SetUpCardReaders takes no arguments and works from these globals, so they are set first.
        // The three texts are lists with a semicolon after each entry, matched by position.
        session::gCardReaderPortsText = ports;
        session::gCardReaderTypesText = models;
        session::gPatientCardTypesText = kinds;
        interfaces::SetUpCardReaders();
    }
    // Every box shown so far, in order.
    QStringList shownTexts()
    {
        QStringList t;
        for (const ShownDialog& d : this->answers().shown())
            t << d.text;
        return t;
    }
    // Expects one box per text, answered with Ok.
    void expectBoxes(int n)
    {
        // Answers are queued ahead, so call this before the code that opens the boxes. It does not
        // check which boxes came; compare shownTexts for that.
        for (int i = 0; i < n; ++i)
            this->answers().answer(Answer::Ok);
    }

    FakeCardLibrary library;
    FakeClientCards client;
};

using CardTest = CardTestOn<EngineDbTest>;

} // namespace his::test
