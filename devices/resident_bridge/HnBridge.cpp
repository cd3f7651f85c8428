// Stand-in of the residents' insurance bridge library HNBridge.dll, scripted by "HNBridge.ini"
// beside it. Texts are GBK, NUL-terminated; output buffers hold 1024 bytes.
//
// [LOGIN]            Answer=  Initialize's answer (default 1); FHZ=, MSG= the login function's
//                    answer (default FHZ=1); Run= the login's run answer (default 1)
// [PERSON:<id no>]   the resident's columns, returned by 4002 as one row; Extra= the number of
//                    trailing columns the centre adds to each row (default 2); an unknown
//                    identity number answers FHZ "0" with "无此参保人"
//                    Rows= the rows 4002 returns (default 1): row k > 1 is the first with the
//                    fields of RowK= ("NAME=value|..."); a 4002 without identity number finds the
//                    person by its card number through [CARD:<ZKBH>] GMSFHM=
// [DISEASES:<id no>] Count=, Row1= ...: the approvals 1001 returns, "NAME=value|NAME=value|..."
// [SETTLEMENTS:<JZJLH>] Count=, Row1= ...: the settlement records 4006 returns, likewise (else
//                    the centre's own settlements of the visit)
// [SUMMARY:<JJYWH>]  (else [SUMMARY]) Count=, Row1= ...: the declaration rows 2202 and 2302
//                    return; Details=, Detail1= ...: the detail rows of 2203 and 2303; 2201
//                    answers the summary number JJYWH= of [FN:2201] (default JJ100001..)
// [FN:<number>]      any function: Mode= ok (default), refuse (FHZ "0" with MSG=), late (the run
//                    answers 0 after the centre acted), kill (acted, then the calling process
//                    ends); Return1=NAME=value ... the values it returns, over the
//                    centre's own: 2040 and 2001 a visit number JZ1001.. (2001 with ZYBZ and
//                    ECFYSPBZ "0"), 2004 a business number JS1001..,
//                    YLFYZE the sum of the visit's 3001 rows' JE and SBZFJE FundPercent= (default
//                    70) of it
//
// 2005 (a settlement 2004 made), 2010 and 2003 (a visit 2040 or 2001 registered) are refused
// (FHZ "0") for empty, unknown or repeated numbers; what the centre holds is kept in
// "HNBridge.centre" beside the library (see centreLines); 4006 answers from it when not scripted.
//
// The ledger "HNBridge.ledger" beside the library keeps what the centre received, one line each:
//   <FN>|<header and parameters by name>|rows=<n>|<dataset name>
//   ROW|<n>|<fields by name>                  (each input row of it, numbered from 1)
// "HNBridge.log" has one line per entry called: CreateInstace|<n>, DestroyInstance|<n>, Run|<FN>.
// The login's password is never written anywhere.

#include "DeviceIni.h"

#include <csignal>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#define HNB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

struct Instance {
    Fields params;
    bool inDataSet = false;
    Fields row;
    std::vector<Fields> rowsIn;
    std::string dataName;
    std::map<std::string, std::string> returns;
    std::vector<Fields> rowsOut;
    size_t current = 0;
    std::string message;
};

std::map<int, Instance> gInstances;
std::map<std::string, long long> gUploadedFen; // the centre's sum of the 3001 rows, by visit
int gNextInstance = 1;
bool gInitialized = false;

std::string folder() { return ickdll::libraryFolder(); }
ickdll::DeviceIni settings() { return ickdll::DeviceIni(folder() + "HNBridge.ini"); }

void append(const char* file, const std::string& line)
{
    std::ofstream out(folder() + file, std::ios::app | std::ios::binary);
    out << line << "\n";
}

std::string param(const Instance& in, const std::string& name)
{
    std::string value;
    for (const auto& [n, v] : in.params)
        if (n == name)
            value = v;
    return value;
}

void copyOut(const std::string& text, char* buffer, int size = 1024)
{
    if (!buffer || size <= 0)
        return;
    const size_t n = std::min<size_t>(text.size(), size_t(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

std::vector<std::string> split(const std::string& s, char sep) { return ickdll::splitFields(s, sep); }

Fields pairsOf(const std::string& text)
{
    Fields out;
    for (const std::string& pair : split(text, '|')) {
        const size_t eq = pair.find('=');
        if (eq != std::string::npos)
            out.emplace_back(pair.substr(0, eq), pair.substr(eq + 1));
    }
    return out;
}

Instance* find(int instance)
{
    auto it = gInstances.find(instance);
    return it == gInstances.end() ? nullptr : &it->second;
}

void refuse(Instance& in, const std::string& message)
{
    in.returns["FHZ"] = std::string(1, '0');
    in.returns["MSG"] = message;
}

void runPerson(Instance& in)
{
    const ickdll::DeviceIni ini = settings();
    std::string id = param(in, "GMSFHM");
    if (id.empty() && !param(in, "ZKBH").empty())
        id = ini.get("CARD:" + param(in, "ZKBH"), "GMSFHM");
    const char* keys[] = {"GMSFHM", "ZKBH", "XM", "XB", "CSRQ", "RYLB", "ZYYILCBRQ", "ZYYILCBZT", "ZYYLKBJE",
                          "JISFS", "DWMC", "JTDZ", "LXDH", "CBDQ", "YLLB", "BZ1", "BZ2", "BZ3"};
    Fields row;
    bool any = false;
    for (const char* k : keys) {
        const std::string v = ini.get("PERSON:" + id, k);
        any = any || !v.empty();
        row.emplace_back(k, v);
    }
    if (!any) {
        refuse(in, ickdll::utf8ToGbk("无此参保人"));
        return;
    }
    const int extra = ini.getInt("PERSON:" + id, "Extra", 2);
    for (int i = 1; i <= extra; ++i)
        row.emplace_back("EXTRA" + std::to_string(i), "x");
    in.rowsOut.push_back(row);
    const int rows = ini.getInt("PERSON:" + id, "Rows", 1);
    for (int k = 2; k <= rows; ++k) {
        Fields more = row;
        for (const auto& [name, value] : pairsOf(ini.get("PERSON:" + id, "Row" + std::to_string(k))))
            for (auto& field : more)
                if (field.first == name)
                    field.second = value;
        in.rowsOut.push_back(more);
    }
}

// The centre's own book "HNBridge.centre" beside the library: what it holds, one line each:
//   VISIT|<JZJLH>                         a visit registered (2040, 2001)
//   SETTLED|<JZJLH>|<JSYWH>|<YLFYZE>|<SBZFJE>   a settlement (2004)
//   REVERSED|<JZJLH>|<JSYWH>              a settlement reversed (2005)
//   UNDONE|<JZJLH>                        a visit's second reversal step (2010)
//   CANCELLED|<JZJLH>                     a visit's registration cancelled (2003)
std::vector<std::vector<std::string>> centreLines() { return ickdll::readBook(folder() + "HNBridge.centre"); }

// The centre's latest word on a visit and on a settlement of it: a number given again later
// starts afresh.
struct VisitState {
    bool known = false, undone = false, cancelled = false;
};
VisitState visitState(const std::string& visit)
{
    VisitState v;
    for (const auto& l : centreLines()) {
        if (l.size() < 2 || l[1] != visit)
            continue;
        if (l[0] == "VISIT")
            v = VisitState{true, false, false};
        else if (l[0] == "UNDONE")
            v.undone = true;
        else if (l[0] == "CANCELLED")
            v.cancelled = true;
    }
    return v;
}

// "SETTLED", "REVERSED" or empty when the centre never settled it.
std::string settlementState(const std::string& visit, const std::string& business)
{
    std::string state;
    for (const auto& l : centreLines())
        if (l.size() >= 3 && l[1] == visit && l[2] == business && (l[0] == "SETTLED" || l[0] == "REVERSED"))
            state = l[0];
    return state;
}

// 2005's settlement number: the last named parameter (the table may repeat it).
std::string settledNumberOf(const Instance& in)
{
    std::string business;
    for (const auto& [name, value] : in.params)
        if (name != "FN" && name != "JZJLH" && name != "YYBH" && name != "JBR" && name != "JBRQ" && name != "CLIENTTYPE")
            business = value;
    return business;
}

// Why the centre refuses a reversal: empty, unknown or repeated numbers; nothing when it takes it.
std::string reversalRefused(const std::string& fn, const Instance& in)
{
    const std::string visit = param(in, "JZJLH");
    if (fn == "2005") {
        const std::string state = visit.empty() ? std::string() : settlementState(visit, settledNumberOf(in));
        if (state.empty())
            return "无此结算记录";
        return state == "REVERSED" ? "该结算已撤消" : std::string();
    }
    const VisitState v = visit.empty() ? VisitState{} : visitState(visit);
    if (!v.known)
        return "无此就医登记";
    if (fn == "2010" ? v.undone : v.cancelled)
        return fn == "2010" ? "该就医登记已撤消" : "该就医登记已取消";
    return {};
}

// What the centre records of a call it acts on (before its answer may be lost).
void centreActs(const Instance& in, const std::string& fn)
{
    const std::string visit = param(in, "JZJLH");
    std::string line;
    if (fn == "2040" || fn == "2001") {
        const auto v = in.returns.find("JZJLH");
        line = "VISIT|" + (v == in.returns.end() ? std::string() : v->second);
    } else if (fn == "2004") {
        line = "SETTLED|" + visit + "|" + in.returns.at("JSYWH") + "|" + in.returns.at("YLFYZE") + "|" + in.returns.at("SBZFJE");
    } else if (fn == "2005") {
        line = "REVERSED|" + visit + "|" + settledNumberOf(in);
    } else if (fn == "2010") {
        line = "UNDONE|" + visit;
    } else if (fn == "2003") {
        line = "CANCELLED|" + visit;
    }
    if (!line.empty())
        append("HNBridge.centre", line);
}

// 4006: the rows scripted for the visit ([SETTLEMENTS:<JZJLH>]), else the centre's settlements
// of it, JSBZ 2 settled or 3 reversed.
void runSettlements(Instance& in)
{
    const std::string visit = param(in, "JZJLH");
    const ickdll::DeviceIni ini = settings();
    const int count = ini.getInt("SETTLEMENTS:" + visit, "Count", 0);
    for (int i = 1; i <= count; ++i)
        in.rowsOut.push_back(pairsOf(ini.get("SETTLEMENTS:" + visit, "Row" + std::to_string(i))));
    if (count > 0 || visit.empty())
        return;
    for (const auto& l : centreLines())
        if (l.size() >= 5 && l[0] == "SETTLED" && l[1] == visit)
            in.rowsOut.push_back({{"JZJLH", visit},
                                  {"JSYWH", l[2]},
                                  {"JSBZ", settlementState(visit, l[2]) == "REVERSED" ? "3" : "2"},
                                  {"QSRQ", ""},
                                  {"ZZRQ", ""},
                                  {"JSRQ", ""}});
}

// The rows of a fee summary by its number: the declaration rows, or the detail rows.
void runSummaryRows(Instance& in, bool details)
{
    const ickdll::DeviceIni ini = settings();
    std::string section = "SUMMARY:" + param(in, "JJYWH");
    if (ini.get(section, "Count").empty() && ini.get(section, "Details").empty())
        section = "SUMMARY";
    const int count = ini.getInt(section, details ? "Details" : "Count", 0);
    for (int i = 1; i <= count; ++i)
        in.rowsOut.push_back(pairsOf(ini.get(section, (details ? "Detail" : "Row") + std::to_string(i))));
}

void runDiseases(Instance& in)
{
    const std::string id = param(in, "GMSFHM");
    const ickdll::DeviceIni ini = settings();
    const int count = ini.getInt("DISEASES:" + id, "Count", 0);
    for (int i = 1; i <= count; ++i)
        in.rowsOut.push_back(pairsOf(ini.get("DISEASES:" + id, "Row" + std::to_string(i))));
}

// "12.34" as fen; anything else counts 0.
long long fenOf(const std::string& text)
{
    long long whole = 0, part = 0;
    int decimals = 0;
    bool point = false, negative = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == 0 && c == '-')
            negative = true;
        else if (c == '.' && !point)
            point = true;
        else if (c >= '0' && c <= '9') {
            if (!point)
                whole = whole * 10 + (c - '0');
            else if (decimals < 2) {
                part = part * 10 + (c - '0');
                ++decimals;
            }
        } else
            return 0;
    }
    while (decimals++ < 2)
        part *= 10;
    return (negative ? -1 : 1) * (whole * 100 + part);
}

std::string yuanText(long long fen)
{
    const long long a = fen < 0 ? -fen : fen;
    std::string cents = std::to_string(a % 100);
    if (cents.size() < 2)
        cents = "0" + cents;
    return (fen < 0 ? "-" : "") + std::to_string(a / 100) + "." + cents;
}

int ledgerCount(const std::string& fn)
{
    std::ifstream in(folder() + "HNBridge.ledger", std::ios::binary);
    std::string line;
    int n = 0;
    while (std::getline(in, line))
        if (line.rfind(fn + "|", 0) == 0)
            ++n;
    return n;
}

// What the centre answers by itself before the script's values: 2040 a visit number, 3001 keeps
// the rows' sum, 2004 a business number and the sum split by FundPercent (default 70).
void centreDefaults(Instance& in, const std::string& fn, const ickdll::DeviceIni& ini)
{
    if (fn == "2040" || fn == "2001") {
        in.returns["JZJLH"] = "JZ" + std::to_string(1000 + ledgerCount("2040") + ledgerCount("2001"));
        if (fn == "2001")
            in.returns["ZYBZ"] = in.returns["ECFYSPBZ"] = "0";
    } else if (fn == "2201") {
        in.returns["JJYWH"] = ini.get("FN:2201", "JJYWH", "JJ" + std::to_string(100000 + ledgerCount("2201")));
    } else if (fn == "3001") {
        std::map<std::string, long long> sums;
        for (const Fields& row : in.rowsIn) {
            std::string visit, amount;
            for (const auto& [name, value] : row) {
                if (name == "JZJLH")
                    visit = value;
                else if (name == "JE")
                    amount = value;
            }
            if (!visit.empty())
                sums[visit] += fenOf(amount);
        }
        for (const auto& [visit, fen] : sums)
            gUploadedFen[visit] = fen;
    } else if (fn == "2004") {
        const long long total = gUploadedFen[param(in, "JZJLH")];
        const long long fund = total * ini.getInt("FN:2004", "FundPercent", 70) / 100;
        in.returns["JSYWH"] = "JS" + std::to_string(1000 + ledgerCount("2004"));
        in.returns["YLFYZE"] = yuanText(total);
        in.returns["SBZFJE"] = yuanText(fund);
        in.returns["XM"] = ickdll::utf8ToGbk("Li Si");
        in.returns["XB"] = "2";
        in.returns["QFJE"] = "0.00";
        in.returns["GRZFJE1"] = yuanText(total - fund);
        in.returns["DEJSBZ"] = "0";
    }
}

} // namespace

HNB_EXPORT int Initialize(const char* ip, int port, int sendSize, int recvSize)
{
    append("HNBridge.log", std::string("Initialize|") + (ip ? ip : "") + "|" + std::to_string(port) + "|" +
                               std::to_string(sendSize) + "|" + std::to_string(recvSize));
    const int answer = settings().getInt("LOGIN", "Answer", 1);
    gInitialized = true;
    return answer;
}

HNB_EXPORT int CreateInstace()
{
    if (!gInitialized)
        return 0;
    const int n = gNextInstance++;
    gInstances[n] = Instance{};
    append("HNBridge.log", "CreateInstace|" + std::to_string(n));
    return n;
}

HNB_EXPORT int SetParam(int instance, const char* name, const char* value)
{
    Instance* in = find(instance);
    if (!in || !name)
        return -1;
    in->params.emplace_back(name, value ? value : "");
    return 1;
}

HNB_EXPORT int InsertDataSet(int instance)
{
    Instance* in = find(instance);
    if (!in)
        return -1;
    in->inDataSet = true;
    in->rowsIn.clear();
    return 1;
}

HNB_EXPORT int InsertRow(int instance)
{
    Instance* in = find(instance);
    if (!in || !in->inDataSet)
        return -1;
    in->row.clear();
    return 1;
}

HNB_EXPORT int SetField(int instance, const char* name, const char* value)
{
    Instance* in = find(instance);
    if (!in || !in->inDataSet || !name)
        return -1;
    in->row.emplace_back(name, value ? value : "");
    return 1;
}

HNB_EXPORT int EndRow(int instance, int row)
{
    Instance* in = find(instance);
    if (!in || !in->inDataSet || row != int(in->rowsIn.size()) + 1)
        return -1;
    in->rowsIn.push_back(in->row);
    in->row.clear();
    return 1;
}

HNB_EXPORT int EndDataSet(int instance, const char* name)
{
    Instance* in = find(instance);
    if (!in || !in->inDataSet || !name || !*name)
        return -1;
    in->dataName = name;
    in->inDataSet = false;
    return 1;
}

HNB_EXPORT int Run(int instance)
{
    Instance* in = find(instance);
    if (!in)
        return 0;
    const std::string fn = param(*in, "FN");
    append("HNBridge.log", "Run|" + fn);
    const ickdll::DeviceIni ini = settings();
    in->returns["FHZ"] = std::string(1, '1');
    if (fn == "1") {
        in->returns["FHZ"] = ini.get("LOGIN", "FHZ", "1");
        in->returns["MSG"] = ini.get("LOGIN", "MSG");
        if (ini.getInt("LOGIN", "Run", 1) != 1) {
            in->message = ickdll::utf8ToGbk("连接中心失败");
            return 0;
        }
        return 1;
    }
    // What the centre received, before it answers.
    std::string line = fn;
    for (const auto& [name, value] : in->params)
        if (name != "FN")
            line += "|" + name + "=" + value;
    line += "|rows=" + std::to_string(in->rowsIn.size()) + "|" + in->dataName;
    append("HNBridge.ledger", line);
    for (size_t r = 0; r < in->rowsIn.size(); ++r) {
        std::string row = "ROW|" + std::to_string(r + 1);
        for (const auto& [name, value] : in->rowsIn[r])
            row += "|" + name + "=" + value;
        append("HNBridge.ledger", row);
    }
    const std::string section = "FN:" + fn;
    const std::string mode = ini.get(section, "Mode", "ok");
    if (mode == "refuse") {
        refuse(*in, ini.get(section, "MSG", ickdll::utf8ToGbk("中心拒绝")));
        return 1;
    }
    // A reversal of what the centre does not hold, or holds reversed already, is refused.
    if (fn == "2005" || fn == "2010" || fn == "2003")
        if (const std::string why = reversalRefused(fn, *in); !why.empty()) {
            refuse(*in, ickdll::utf8ToGbk(why));
            return 1;
        }
    // The centre acts, then its answer may be lost (late) or its caller end (kill).
    centreDefaults(*in, fn, ini);
    for (int k = 1; k <= 40; ++k)
        for (const auto& [name, value] : pairsOf(ini.get(section, "Return" + std::to_string(k))))
            in->returns[name] = value;
    centreActs(*in, fn);
    if (mode == "kill")
        std::raise(SIGKILL);
    if (mode == "late") {
        in->message = ickdll::utf8ToGbk("网络超时");
        return 0;
    }
    if (fn == "4002")
        runPerson(*in);
    else if (fn == "1001")
        runDiseases(*in);
    else if (fn == "4006")
        runSettlements(*in);
    else if (fn == "2202" || fn == "2302" || fn == "2203" || fn == "2303")
        runSummaryRows(*in, fn == "2203" || fn == "2303");
    return 1;
}

HNB_EXPORT int GetParam(int instance, const char* name, char* buffer, int size)
{
    Instance* in = find(instance);
    const std::string key = name ? name : "";
    copyOut(!in || !in->returns.count(key) ? std::string() : in->returns[key], buffer, size);
    return 1;
}

HNB_EXPORT int LocateDataSet(int instance, const char* name)
{
    (void)name;
    Instance* in = find(instance);
    if (!in)
        return -1;
    in->current = 0;
    return 1;
}

HNB_EXPORT int GetRowSize(int instance)
{
    Instance* in = find(instance);
    return in ? int(in->rowsOut.size()) : 0;
}

HNB_EXPORT int GetColSize(int instance)
{
    Instance* in = find(instance);
    return in && in->current < in->rowsOut.size() ? int(in->rowsOut[in->current].size()) : 0;
}

HNB_EXPORT int GetFieldValue(int instance, const char* column, char* buffer, int size)
{
    Instance* in = find(instance);
    std::string value;
    if (in && in->current < in->rowsOut.size())
        for (const auto& [name, v] : in->rowsOut[in->current])
            if (column && name == column)
                value = v;
    copyOut(value, buffer, size);
    return 1;
}

HNB_EXPORT int NextRow(int instance)
{
    Instance* in = find(instance);
    if (!in)
        return -1;
    ++in->current;
    return 1;
}

HNB_EXPORT int GetSysMessage(int instance, char* buffer, int size)
{
    Instance* in = find(instance);
    copyOut(in ? in->message : std::string(), buffer, size);
    return 1;
}

HNB_EXPORT int DestroyInstance(int instance)
{
    append("HNBridge.log", "DestroyInstance|" + std::to_string(instance));
    return gInstances.erase(instance) ? 1 : 0;
}
