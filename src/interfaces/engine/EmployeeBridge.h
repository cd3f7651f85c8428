#pragma once

#include "BridgeLibrary.h"
#include "platform/core/Ask.h"
#include "platform/core/Money.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace his::db {
class Connection;
}

// The Panyu employee scheme's bridge library HNHISBridge.dll and its function table in si.ini.
// A call returns its own typed reply: its run code, its return values by name and the rows of its
// datasets; nothing of an earlier call is ever read as this call's answer.
namespace his::interfaces {

inline constexpr auto EmployeeBridgeLibraryName = "HNHISBridge.dll";
inline constexpr auto EmployeeBridgeIniName = "si.ini";

struct BridgeField {
    QString name, value;
};
using BridgeRow = std::vector<BridgeField>;

QString bridgeFieldValue(const BridgeRow& row, const QString& name);
// A reply's text as an amount: blank is 0; nothing for text that is no plain decimal (nan, inf,
// "1e3") or beyond a yuan amount's range.
std::optional<Money> bridgeAmount(const QString& text);

struct BridgeReply {
    QString result = QStringLiteral("0"); // "0" until the run answered, then its answer
    BridgeRow values;                     // the return values, RETURN1.. in order
    std::vector<BridgeRow> rows;          // the last dataset's rows, columns in PARAM order
    int firstDatasetColumns = 0;          // PARAMCOUNT of the function's first dataset
    std::vector<int> datasetColumns;      // PARAMCOUNT of each of its datasets, the first at 0
    bool sent = false;     // the run was started: the centre may have acted
    bool answered = false; // the run came back with the centre's answer
    QString message;       // the centre's MSG with a refusal
    bool ok() const { return result == u"1"; }
    // Sent and no answer came back: whether the centre acted is not known.
    bool lost() const { return sent && !answered; }
    QString value(const QString& name) const { return bridgeFieldValue(values, name); }
    // A return value as an amount: blank is 0; nothing for text that is no plain decimal (nan,
    // inf, "1e3") or beyond a yuan amount's range.
    std::optional<Money> amount(const QString& name) const;
};

// The function table as si.ini has it now; the process keeps the table last loaded.
std::vector<BridgeFunction> LoadHnHisBridgeFunctions();
const std::vector<BridgeFunction>& hnHisBridgeFunctions();
BridgeParamNames LoadHnHisBridgeParamNames(int position);

// HnHisBridgeLogin: the LOGIN values into Initialize; a refusal is told and gives false.
bool HnHisBridgeLogin(Ask& ask);

// CallHnHisBridge: one function by its table position. `values` pairs with the names of
// LoadHnHisBridgeParamNames (the function number first); `rows` go to the function's dataset for
// 2004, 2018 and 5002. Failures are told as the bridge's boxes say.
BridgeReply CallHnHisBridge(Ask& ask, int position, const QStringList& values, const std::vector<BridgeRow>& rows = {});

// LoadHnHisBridgeDiseases and the look-ups on the dictionary loaded.
void LoadHnHisBridgeDiseases(db::Connection& db);
QString GetHnHisBridgeDiseaseName(const QString& code);
QString GetHnHisBridgeDiseaseItemKind(const QString& code);

// gHisBridgeHospitalNo: YYBH of si.ini's LOGIN, the hospital the settlement is sent for.
QString HnHisBridgeHospitalNo();
// Once per run: table, login and dictionary; true when the bridge is ready (gHisBridgeReady).
bool PrepareHnHisBridge(Ask& ask, db::Connection& db);

// The library unloaded and the bridge's process values cleared.
void resetEmployeeBridge();

} // namespace his::interfaces
