#pragma once

#include "interfaces/engine/EmployeeBridge.h"
#include "platform/core/Ask.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace his::db {
class Connection;
}

// The railway scheme's bridge library HG_interface.dll and its function table in gtyb.ini. The
// library keeps one interface object: login makes it, every business call starts a function on
// it, puts its columns, runs it and reads the answers by name. A call's function number goes with
// the call: the table loaded stays as gtyb.ini has it.
namespace his::interfaces {

inline constexpr auto RailwayBridgeLibraryName = "HG_interface.dll";
inline constexpr auto RailwayBridgeIniName = "gtyb.ini";

// The function positions the railway windows call.
inline constexpr int RailFnPerson = 1;          // person query of the ordinary kind
inline constexpr int RailFnCancelOrdinary = 7;  // reversal of an ordinary settlement
inline constexpr int RailFnCatalogueRequest = 8;
inline constexpr int RailFnCatalogueItems = 9;
inline constexpr int RailFnCatalogueDrugs = 10;
inline constexpr int RailFnCatalogueUpload = 11;
inline constexpr int RailFnCatalogueApproved = 12;
inline constexpr int RailFnCatalogueRejected = 13;
inline constexpr int RailFnPersonRead = 2;      // its answer when the query ran with 1
inline constexpr int RailFnPersonReadOther = 3; // its answer otherwise
inline constexpr int RailFnChronicPerson = 14;
inline constexpr int RailFnChronicRead = 15;
inline constexpr int RailFnSpecialPerson = 16;
inline constexpr int RailFnDiseases = 17;
inline constexpr int RailFnReverse = 18;
inline constexpr int RailFnReverseQuery = 19;
inline constexpr int RailFnReverseRows = 20;
inline constexpr int RailCardReadFuncNo = 200900;

// One function of the table (position 1 on; position 0 stays empty).
struct RailwayFunction {
    QString section;
    int funcNo = 0, paramCount = 0, datasetParamCount = 0;
    QString dataset;
};

// [SERVER] and [PARAMETER] of gtyb.ini.
struct RailwaySettings {
    QString server, servlet;
    int port = 0;
    QString staffId, staffPassword, hospitalNo, hospitalName;
    int comPort = 0;
};

// LoadHgInterfaceParamNames: the PARAM keys and the DSET_PARAM keys of a function, slot 1 first.
struct RailwayParamNames {
    QStringList params, datasetColumns;
};

// What a call that sends (CallHgInterface, QueryHgInterface) got: `ran` only when the run itself
// answered; `result` is the answer as the callers compare it.
struct RailwayCall {
    QString result = QStringLiteral("0");
    bool ran = false;
    // The run answered -2: sent, and the centre's answer never came back (it may have acted);
    // any other failure is the centre's refusal or a call that never left.
    bool lost = false;
};

// FetchHgInterfaceResults: the plain results by name, the dataset's rows (columns in DSET_PARAM
// order) and the result as the callers compare it.
struct RailwayReply {
    QString result = QStringLiteral("0");
    BridgeRow values;
    std::vector<BridgeRow> rows;
    QString value(const QString& name) const { return bridgeFieldValue(values, name); }
    // The field over every row, a later row's value replacing an earlier one.
    QString field(const QString& name) const;
};

// A result that, trimmed, does not sort before "1" as text: the railway windows' "answered".
bool railwayAnswered(const QString& result);

RailwaySettings railwaySettings();

// The function table as gtyb.ini has it now; the process keeps the table last loaded.
std::vector<RailwayFunction> LoadHgInterfaceFunctions();
const std::vector<RailwayFunction>& hgInterfaceFunctions();
RailwayParamNames LoadHgInterfaceParamNames(int position);

// The interface object made and logged in; a refusal is told, the object freed, and false.
bool HgInterfaceLogin(Ask& ask);
void FreeHgInterface(Ask& ask);
bool hgInterfaceOpen();

// The railway card's number, or nothing (the caller tells the operator).
std::optional<QString> ReadHgInterfaceCard();

// One function by its table position: parameter i of the function gets values[i - 1] (empty when
// not given); with dataset columns every row goes too, column c from row[c - 1]. `funcNo` other
// than 0 is sent in place of the table's number. Failures are told as the bridge's boxes say.
RailwayCall CallHgInterface(Ask& ask, int position, const QStringList& values, const std::vector<QStringList>& rows = {},
                            int funcNo = 0);
// Parameters only; "-1" without touching the library when the function has none. `names`, when
// given, are sent in place of the table's parameter names.
RailwayCall QueryHgInterface(Ask& ask, int position, const QStringList& values, const QStringList& names = {});
// The answers of the last run read by the layout of `position`.
RailwayReply FetchHgInterfaceResults(Ask& ask, int position);

// Once per run: the table loaded and the interface logged in (gHgIntfReady); false after its box.
bool PrepareHgInterface(Ask& ask);

// Function 7, the reversal of an ordinary settlement: the hospital number, the serial, "1", the
// business type, the person, the operator's badge and name (repeated into any further parameter).
// Answered only when the run answered above 0, compared as a number.
bool CancelHgInterfaceOrdinary(Ask& ask, const QString& serial, const QString& type, const QString& person,
                               const QString& operatorBadgeNo, const QString& operatorName);

// The reversal of a railway settlement at refund; "1" when the centre took it, else "0".
QString CancelHgInterfaceSettlement(Ask& ask, db::Connection& db, const QString& serial, const QString& type,
                                    qint64 patientId, const QString& operatorBadgeNo, const QString& operatorName,
                                    const QDateTime& now);

// The library unloaded and the bridge's process values cleared.
void resetRailwayBridge();

} // namespace his::interfaces
