#pragma once

#include "EmployeeBridge.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The Panyu residents' scheme's bridge library HNBridge.dll and its function table in si_jm.ini.
// Replies are the typed replies of the employee bridge: each call answers for itself. Every call
// instance, the login's included, is destroyed before the routine returns, whatever it came to.
namespace his::interfaces {

inline constexpr auto ResidentBridgeLibraryName = "HNBridge.dll";
inline constexpr auto ResidentBridgeIniName = "si_jm.ini";

// One function of the residents' table: with the input dataset each row of which has
// dataParamCount fields, closed under dataName.
struct ResidentBridgeFunction : BridgeFunction {
    int dataParamCount = 0;
    QString dataName;
};

std::vector<ResidentBridgeFunction> LoadHnBridgeFunctions();
const std::vector<ResidentBridgeFunction>& hnBridgeFunctions();
// "FN" then the PARAM keys of the entry; titles "功能号" then PARAMNAME.
BridgeParamNames LoadHnBridgeParamNames(int position);

// HnBridgeLogin: Initialize with the LOGIN values, then function 1; true when its FHZ is "1".
bool HnBridgeLogin(Ask& ask);

// CallHnBridge: the header values, `values` by the entry's parameter names (the function number
// first), `rows` as the input dataset when the entry has one (each row's first dataParamCount
// fields by position), the run, FHZ, the return values and the result rows.
BridgeReply CallHnBridge(Ask& ask, int position, const QStringList& values, const std::vector<BridgeRow>& rows = {});

// The columns a row of a reply is read with, by the function number and the row's GetColSize.
int residentColumnsRead(const QString& funcNo, int colSize, int configured);

// bm_pyjmbz and the look-up on the dictionary loaded.
void LoadHnBridgeDiseases(db::Connection& db);
QString GetHnBridgeDiseaseName(const QString& code);

// The code texts; nothing for a code the routine does not know.
std::optional<QString> GetHnBridgeSexText(int code);
std::optional<QString> GetHnBridgeResidentKindText(int code);
std::optional<QString> GetHnBridgeInsuredStateText(int code);
std::optional<QString> GetHnBridgeSettleModeText(int code);
// A coded field of the person (XB, RYLB, ZYYILCBZT, JISFS) as it is shown: its text; empty for a
// number the decoder does not know; the raw value when it is no whole number. Other fields raw.
QString residentFieldText(const QString& name, const QString& value);

// Once per run: table, login and dictionary (gResBridgeReady).
bool PrepareHnBridge(Ask& ask, db::Connection& db);

// The library unloaded and the bridge's process values cleared.
void resetResidentBridge();

} // namespace his::interfaces
