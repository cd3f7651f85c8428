/*
 * Carries the card-reader settings between the running configuration, the setup record and
 * Login.INI. Showing first corrects the running ports, then copies them into the record. Applying
 * writes the record into texts closed by ";" and lets the parsers of CardReading rebuild the
 * arrays from them. Saving stores those texts, not a record, so a confirmed choice must be applied
 * before it is saved.
 */
#include "CardReaderSettings.h"

#include "platform/ini/IniFile.h"
#include "session/LoginIni.h"

#include <QDir>

namespace his::interfaces {

namespace {

// Takes off the closing ";": "1;100;" is stored as "1;100". The parsers ignore whatever follows
// the last ";", so a text read back needs its closing ";" again.
QString withoutLastChar(const QString& text) { return text.left(qMax(0, text.size() - 1)); }

} // namespace

CardReaderSetup ShowCardReaderSetup()
{
    if (session::gCardPortInUse != u"1")
        session::gCardPortInUse = QStringLiteral("0");
    CardReaderSetup s;
    s.portHeld = session::gCardPortInUse == u"1";
    s.count = gCardReaderCount >= 1 && gCardReaderCount <= MaxCardReaders ? gCardReaderCount : 1;
    for (int i = 0; i < MaxCardReaders; ++i) {
        int& port = gCardReaderPorts[size_t(i)];
        if (port >= 5)
            port = UsbReaderPort;
        else if (port < 1)
            port = i == 0 || gCardReaderCount >= i + 1 ? 1 : 0;
        s.ports[size_t(i)] = port;
        s.models[size_t(i)] = gCardReaders[size_t(i)].trimmed();
        s.patientKinds[size_t(i)] = gPatientCardTypeList[size_t(i)].trimmed();
    }
    s.staffKind = session::gStaffCardType.trimmed();
    s.insuranceKind = session::loginIni.insuranceClient.cardType.trimmed();
    return s;
}

void ApplyCardReaderSetup(const CardReaderSetup& s)
{
    session::gCardPortInUse = s.portHeld ? QStringLiteral("1") : QStringLiteral("0");
    gCardReaderCount = s.count;
    QString ports, models, kinds;
    for (int i = 0; i < s.count && i < MaxCardReaders; ++i) {
        const int port = s.ports[size_t(i)];
        // The same correction for a confirmed port: 7 and 0 for two readers give "100;1;".
        ports += QString::number(port >= 5 ? UsbReaderPort : qMax(1, port)) + u';';
        models += s.models[size_t(i)] + u';';
        kinds += s.patientKinds[size_t(i)] + u';';
    }
    session::gCardReaderPortsText = ports;
    session::gCardReaderTypesText = models;
    session::gPatientCardTypesText = kinds;
    session::gStaffCardType = s.staffKind;
    session::loginIni.insuranceClient.cardType = s.insuranceKind;
    // Needs the texts set above. It also sets gCardReaderCount again, to the number of ports in
    // the text.
    ParseComPortList(session::gCardReaderPortsText, gCardReaderPorts);
    ParseCardReaderList(session::gCardReaderTypesText, gCardReaders);
    ExpandCardTypeLists(session::gPatientCardTypesText, gCardTypeLists);
    SplitCardTypeList(session::gPatientCardTypesText, gPatientCardTypeList);
    gCardReaderPort = gCardReaderPorts[0];
    gCardReaderType = gCardReaders[0];
    gCardTypeNames = gCardTypeLists[0];
}

void SaveCardReaderSettings(const QString& folder)
{
    ini::IniFile file(QDir(folder).filePath(QStringLiteral("Login.INI")));
    const QString section = QStringLiteral("ICK");
    file.writeString(section, QStringLiteral("COM"), withoutLastChar(session::gCardReaderPortsText));
    file.writeString(section, QStringLiteral("ICKJ"), withoutLastChar(session::gCardReaderTypesText));
    file.writeString(section, QStringLiteral("YGKL"), session::gStaffCardType);
    // Without a second staff kind the key is not written, so a value already in the file is left
    // alone.
    if (!session::gStaffCardType2.isEmpty())
        file.writeString(section, QStringLiteral("YGKL2"), session::gStaffCardType2);
    file.writeString(section, QStringLiteral("BRKL"), withoutLastChar(session::gPatientCardTypesText));
    file.writeString(section, QStringLiteral("YBKL"), session::loginIni.insuranceClient.cardType);
    file.save();
}

} // namespace his::interfaces
