// Stand-in of the employee-insurance bridge library HNHISBridge.dll, scripted by "HNHISBridge.ini"
// beside it. Texts are GBK, NUL-terminated; every output buffer holds 1024 bytes.
//
// [LOGIN]            Answer=   Initialize's answer (default 1)
// [PERSON:<id no>]   the insured person's columns, returned by 4002 as one row of any dataset;
//                    an unknown identity number is refused ("无此参保人"); without an identity
//                    number the person is found by the card number through [CARD:<ZKBH>] GMSFHM=
// [DISEASES:<id no>] Count=, Row1= ... : the special diseases 1001 returns, each row
//                    "NAME=value|NAME=value|..."
// [2018]             Mode= settle (default), refuse (the run answers 2), late (settled at the
//                    centre, the run answers 0), kill (settled, then the calling process ends)
//                    Offset= added to the items' sum for ZYZJE; Fund= SBZFJE (default 60% of it)
// [2005]             Mode= accept (default), refuse (answers 2), timeout (answers 0, nothing done);
//                    accepts only a settlement of the ledger (2018, 5001, 2004) not yet reversed:
//                    empty, unknown or repeated numbers are refused (answers 2); After= late or
//                    kill loses the answer of a reversal the centre made
// [FN:<number>]      the special-outpatient functions 2001, 2006, 2004 (its YBJS rows kept), 2010
//                    and 2003 (and 2005 when scripted here): Mode= ok, refuse, late, kill;
//                    Return1=NAME=value ...; 2004 settles FYZE (+Offset=) with Fund= or 60%
// [4002], [1001]     Mode= ok (default), refuse (answers 2 with MSG=), late (answers 0)
// [FN:5002], [FN:5001] the examination visit's upload (its CFXMDR rows kept) and settlement, which
//                    settles what the visit's last upload came to (+Offset=) with Fund= or 60%:
//                    Mode= ok, refuse, late, kill; Return1=NAME=value ... over the centre's answers
// [FN:4006]          the state of settlements: Count=, Row1=NAME=value|... as scripted; else the
//                    ledger's settlements of the JZJLH asked (without one, those made under the
//                    hospital serial asked as YWLSH), JSBZ 2 settled or 3 reversed; an unknown
//                    JZJLH answers one row of the numbers asked with JSBZ= (default 2), QSRQ=,
//                    ZZRQ=, JSRQ=; Mode= as 4002
// [QUOTA:<number>]   the quota-item handover: 2201 (a new summary; answers JJYWH= of the section
//                    or QX000001..), 2204 (its cancel), 2205 (BBLB "1" the declaration rows into
//                    dataset XEXMHZ, "2" the detail rows into XEXMMX): Mode= ok, refuse, late, kill;
//                    2205 also Mode1=, Mode2= by BBLB
// [QUOTAROWS]        (or [QUOTAROWS:<JJYWH>]) Count=, Row1=NAME=value|...; Details=, Detail1=...
// The fee summaries (2201 new, 2204 cancel, 2202/2302 and 8410 BBLB "1" the declaration rows,
// 2203/2303 and 8410 BBLB "2" the detail rows), scripted by [FN:<number>] Mode= ok, refuse,
// late, kill (8410 also Mode1=, Mode2= by BBLB); 2201 answers JJYWH= of [FN:2201] or JJ000001..
// [SUMMARY:<JJYWH>]  (else [SUMMARY]) Count=, Row1=NAME=value|... the declaration rows;
//                    Details=, Detail1=NAME=value|... the detail rows
//
// The ledger "HNHISBridge.ledger" beside the library (or Path= of [LEDGER], for stations that
// share one centre) keeps what the centre did, one line each:
//   2018|<params by name>|rows=<n>|JZJLH=..|JSYWH=..|ZYZJE=..|SBZFJE=..      (a settlement)
//   CFXMLR|<row>|<fields>           (each item row of it by the index it was put with; a row
//                                   index given twice or differing within a row is refused)
//   2005|JZJLH=..|JSYWH=..|accepted / refused / timeout / unknown / repeated
//   <fn>|<params by name>|rows=<n>                                        (2001, 2006, 2004, 2010, 2003)
//   YBJS|<fields>                                                         (each row of such a call)
//   5002|<params by name>|rows=<n>, then CFXMDR|<row>|<fields>             (an examination upload)
//   5001|<params by name>|JSYWH=..|ZYZJE=..|SBZFJE=..  or  ..|refused      (its settlement)
//   QUOTA|<fn>|<params by name>|JJYWH=..|rows=<n>                         (2201, 2204, 2205)
//   <fn>|<params by name>|JJYWH=..|rows=<n>                               (2201-2204, 2302, 2303, 8410)
// Every call is appended to "HNHISBridge.log" with its function and parameters.

#include "DeviceIni.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#define HNHIS_EXPORT extern "C" __attribute__((visibility("default")))

struct HNHISParameter {
    const char* name;
    const char* value;
};
struct HNHISFieldData {
    int row;
    const char* name;
    const char* value;
};

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

struct Instance {
    Fields params;
    std::map<std::string, std::map<int, Fields>> rowsIn; // by the row index the client gave
    std::map<std::string, std::string> returns;
    std::vector<std::map<std::string, std::string>> rowsOut;
    std::string outDataset; // the only dataset the rows belong to; any when empty
    std::string message;
};

std::map<int, Instance> gInstances;
int gNextInstance = 1;
bool gInitialized = false;

std::string folder() { return ickdll::libraryFolder(); }
ickdll::DeviceIni settings() { return ickdll::DeviceIni(folder() + "HNHISBridge.ini"); }

std::string pathOf(const std::string& file)
{
    if (file == "HNHISBridge.ledger") {
        const std::string shared = settings().get("LEDGER", "Path");
        if (!shared.empty())
            return shared;
    }
    return folder() + file;
}

void append(const char* file, const std::string& line)
{
    std::ofstream out(pathOf(file), std::ios::app | std::ios::binary);
    out << line << "\n";
    out.flush();
}

// A dataset's rows in the order of their indexes.
std::vector<Fields> rowsOf(Instance& in, const std::string& dataset)
{
    std::vector<Fields> out;
    for (const auto& [index, row] : in.rowsIn[dataset])
        out.push_back(row);
    return out;
}

std::string param(const Instance& in, const std::string& name)
{
    for (const auto& [n, v] : in.params)
        if (n == name)
            return v;
    return {};
}

void copyOut(const std::string& text, char* buffer, int size = 1024)
{
    if (!buffer || size <= 0)
        return;
    const size_t n = std::min<size_t>(text.size(), size_t(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

long long fen(const std::string& text) { return ickdll::fenOf(text); }
std::string yuan(long long f) { return ickdll::yuanOf(f); }

int countLedger(const char* prefix)
{
    std::ifstream in(pathOf("HNHISBridge.ledger"), std::ios::binary);
    std::string line;
    int n = 0;
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0)
            ++n;
    return n;
}

std::vector<std::string> split(const std::string& s, char sep)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        const size_t p = s.find(sep, start);
        out.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos)
            return out;
        start = p + 1;
    }
}

// The person's columns of 4002.
int runPerson(Instance& in)
{
    const ickdll::DeviceIni ini = settings();
    std::string id = param(in, "GMSFHM");
    if (id.empty() && !param(in, "ZKBH").empty())
        id = ini.get("CARD:" + param(in, "ZKBH"), "GMSFHM");
    const char* keys[] = {"GMSFHM", "ZKBH", "XM", "DWMC", "XB", "CSRQ", "JBYILCBRQ", "JBYILKBJE", "BCYLKBJE", "JBYILCBZT", "RYLB"};
    std::map<std::string, std::string> row;
    bool any = false;
    for (const char* k : keys) {
        row[k] = ini.get("PERSON:" + id, k);
        any = any || !row[k].empty();
    }
    if (!any) {
        in.message = ickdll::utf8ToGbk("无此参保人");
        return 2;
    }
    in.rowsOut.push_back(row);
    return 1;
}

int runDiseases(Instance& in)
{
    const std::string id = param(in, "GMSFHM");
    const ickdll::DeviceIni ini = settings();
    const int count = ini.getInt("DISEASES:" + id, "Count", 0);
    for (int i = 1; i <= count; ++i) {
        std::map<std::string, std::string> row;
        for (const std::string& pair : split(ini.get("DISEASES:" + id, "Row" + std::to_string(i)), '|')) {
            const size_t eq = pair.find('=');
            if (eq != std::string::npos)
                row[pair.substr(0, eq)] = pair.substr(eq + 1);
        }
        in.rowsOut.push_back(row);
    }
    return 1;
}

// A scripted function's answer by its Mode=: refuse (2), kill (the process ends), late (0), else 1.
int answerBy(Instance& in, const std::string& mode)
{
    if (mode == "refuse") {
        in.message = ickdll::utf8ToGbk("中心拒绝");
        return 2;
    }
    if (mode == "kill")
        std::raise(SIGKILL);
    if (mode == "late") {
        in.message = ickdll::utf8ToGbk("网络超时");
        return 0;
    }
    return 1;
}

int runSettle(Instance& in)
{
    const ickdll::DeviceIni ini = settings();
    const std::string mode = ini.get("2018", "Mode", "settle");
    if (mode == "refuse") {
        in.message = ickdll::utf8ToGbk("中心拒绝结算");
        return 2;
    }
    long long total = 0;
    const auto rows = in.rowsIn["CFXMLR"];
    for (const auto& [index, row] : rows)
        for (const auto& [n, v] : row)
            if (n == "JE")
                total += fen(v);
    total += fen(ini.get("2018", "Offset", "0"));
    const std::string fundText = ini.get("2018", "Fund");
    const long long fund = fundText.empty() ? total * 60 / 100 : fen(fundText);
    const int n = countLedger("2018|") + 1;
    char visit[32], business[32];
    std::snprintf(visit, sizeof visit, "JZ%06d", n);
    std::snprintf(business, sizeof business, "JS%06d", n);
    in.returns = {{"JZJLH", visit},     {"JSYWH", business}, {"ZYZJE", yuan(total)}, {"SBZFJE", yuan(fund)},
                  {"ZDZFJE", "0.00"},   {"ZHZFJE", "0.00"},  {"QFJE", "0.00"},       {"GRZFJE1", yuan(total - fund)},
                  {"GRZFJE2", "0.00"},  {"GRZFJE3", "0.00"}, {"CXZFJE", "0.00"},     {"BCZFJE", "0.00"},
                  {"BCYLZF", "0.00"}};
    std::string line = "2018";
    for (const auto& [name, value] : in.params)
        line += "|" + name + "=" + value;
    line += "|rows=" + std::to_string(rows.size()) + "|JZJLH=" + visit + "|JSYWH=" + business + "|ZYZJE=" + yuan(total) +
            "|SBZFJE=" + yuan(fund);
    append("HNHISBridge.ledger", line);
    for (const auto& [index, row] : rows) {
        std::string item = "CFXMLR|" + std::to_string(index);
        for (const auto& [name, value] : row)
            item += "|" + name + "=" + value;
        append("HNHISBridge.ledger", item);
    }
    // A refusal was answered above, before the centre recorded anything.
    return answerBy(in, mode);
}

// The settlements the centre holds, as its ledger has them: each 2018 and 5001 with its numbers,
// each special-outpatient 2004 with the number it was given, and whether a 2005 reversed it.
struct Settled {
    std::string visit, business, hospitalSerial;
    bool reversed = false;
};

std::string fieldOf(const std::string& line, const std::string& name)
{
    for (const std::string& pair : split(line, '|'))
        if (pair.rfind(name + "=", 0) == 0)
            return pair.substr(name.size() + 1);
    return {};
}

std::vector<Settled> settlements()
{
    std::vector<Settled> out;
    std::ifstream in(pathOf("HNHISBridge.ledger"), std::ios::binary);
    int specials = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("2018|", 0) == 0 || (line.rfind("5001|", 0) == 0 && line.find("|refused") == std::string::npos)) {
            out.push_back({fieldOf(line, "JZJLH"), fieldOf(line, "JSYWH"), fieldOf(line, "YYLSH")});
        } else if (line.rfind("2004|", 0) == 0) {
            char number[32];
            std::snprintf(number, sizeof number, "MS%06d", ++specials);
            out.push_back({fieldOf(line, "JZJLH"), number, {}});
        } else if (line.rfind("2005|", 0) == 0 && line.size() > 9 && line.compare(line.size() - 9, 9, "|accepted") == 0) {
            for (Settled& s : out)
                if (s.visit == fieldOf(line, "JZJLH") && s.business == fieldOf(line, "JSYWH"))
                    s.reversed = true;
        }
    }
    return out;
}

// 2005: only a settlement the centre holds and has not reversed; empty, unknown and repeated
// numbers are refused as the centre refuses them.
int runWithdraw(Instance& in)
{
    const std::string mode = settings().get("2005", "Mode", "accept");
    const std::string visit = param(in, "JZJLH"), business = param(in, "JSYWH");
    const std::string what = "2005|JZJLH=" + visit + "|JSYWH=" + business + "|";
    if (mode == "timeout") {
        append("HNHISBridge.ledger", what + "timeout");
        in.message = ickdll::utf8ToGbk("连接超时");
        return 0;
    }
    if (mode == "refuse") {
        append("HNHISBridge.ledger", what + "refused");
        in.message = ickdll::utf8ToGbk("中心拒绝撤消");
        return 2;
    }
    const Settled* found = nullptr;
    const std::vector<Settled> held = settlements();
    for (const Settled& s : held)
        if (!visit.empty() && !business.empty() && s.visit == visit && s.business == business)
            found = &s;
    if (!found || found->reversed) {
        append("HNHISBridge.ledger", what + (found ? "repeated" : "unknown"));
        in.message = ickdll::utf8ToGbk(found ? "该结算已撤消" : "无此结算记录");
        return 2;
    }
    const std::string late = settings().get("2005", "After");
    append("HNHISBridge.ledger", what + "accepted");
    return answerBy(in, late.empty() ? "ok" : late);
}

// A scripted mode's answer for a caller that goes on with ok: -1 for ok, else as answerBy.
int scriptedFailure(Instance& in, const std::string& mode)
{
    return mode == "ok" ? -1 : answerBy(in, mode);
}

// A special-outpatient settlement's answer: the total (+Offset=), the fund's part (Fund= or 60%).
void settleReturns(Instance& in, const ickdll::DeviceIni& ini, const std::string& section, long long total, const char* number)
{
    total += fen(ini.get(section, "Offset", "0"));
    const std::string fundText = ini.get(section, "Fund");
    const long long fund = fundText.empty() ? total * 60 / 100 : fen(fundText);
    in.returns = {{"JSYWH", number},   {"ZYZJE", yuan(total)}, {"SBZFJE", yuan(fund)}, {"ZDZFJE", "0.00"},
                  {"ZHZFJE", "0.00"},  {"QFJE", "0.00"},       {"GRZFJE1", yuan(total - fund)},
                  {"GRZFJE2", "0.00"}, {"GRZFJE3", "0.00"},    {"CXZFJE", "0.00"},     {"BCZFJE", "0.00"},
                  {"BCYLZF", "0.00"}};
}

// Return1=NAME=value ... of the function's section over the centre's own answers.
void scriptedReturns(Instance& in, const ickdll::DeviceIni& ini, const std::string& section)
{
    for (int k = 1; k <= 20; ++k) {
        const std::string pair = ini.get(section, "Return" + std::to_string(k));
        const size_t eq = pair.find('=');
        if (eq != std::string::npos)
            in.returns[pair.substr(0, eq)] = pair.substr(eq + 1);
    }
}

// The special-outpatient functions (2001, 2006, 2004, 2010, 2003), scripted by [FN:<number>]:
// Mode= ok (default), refuse (answers 2), late (recorded, answers 0), kill (recorded, then the
// calling process ends); Return1=NAME=value ... over the centre's own answers.
int runSpecial(Instance& in, const std::string& fn)
{
    const ickdll::DeviceIni ini = settings();
    const std::string section = "FN:" + fn;
    const std::vector<Fields> rows = rowsOf(in, "YBJS");
    std::string line = fn;
    for (const auto& [name, value] : in.params)
        if (name != "FUNCNO")
            line += "|" + name + "=" + value;
    line += "|rows=" + std::to_string(rows.size());
    append("HNHISBridge.ledger", line);
    for (const Fields& row : rows) {
        std::string item = "YBJS";
        for (const auto& [name, value] : row)
            item += "|" + name + "=" + value;
        append("HNHISBridge.ledger", item);
    }
    const std::string mode = ini.get(section, "Mode", "ok");
    if (mode != "ok")
        return answerBy(in, mode);
    char number[32];
    if (fn == "2001") {
        std::snprintf(number, sizeof number, "MT%06d", countLedger("2001|"));
        in.returns = {{"JZJLH", number}, {"SFECFY", "0"}, {"SFZZZY", "0"}};
    } else if (fn == "2004") {
        long long total = 0;
        for (const Fields& row : rows)
            for (const auto& [n, v] : row)
                if (n == "FYZE")
                    total += fen(v);
        std::snprintf(number, sizeof number, "MS%06d", countLedger("2004|"));
        settleReturns(in, ini, section, total, number);
    }
    scriptedReturns(in, ini, section);
    return 1;
}

// The examination visit's upload (5002) and settlement (5001), scripted by [FN:<number>].
int runExamination(Instance& in, const std::string& fn)
{
    const ickdll::DeviceIni ini = settings();
    const std::string section = "FN:" + fn;
    const std::string mode = ini.get(section, "Mode", "ok");
    std::string line = fn;
    for (const auto& [name, value] : in.params)
        if (name != "FUNCNO")
            line += "|" + name + "=" + value;
    if (fn == "5002") {
        const std::vector<Fields> rows = rowsOf(in, "CFXMDR");
        append("HNHISBridge.ledger", line + "|rows=" + std::to_string(rows.size()));
        for (size_t r = 0; r < rows.size(); ++r) {
            std::string item = "CFXMDR|" + std::to_string(r);
            for (const auto& [name, value] : rows[r])
                item += "|" + name + "=" + value;
            append("HNHISBridge.ledger", item);
        }
    } else if (mode == "refuse") {
        append("HNHISBridge.ledger", line + "|refused");
    } else {
        // What the visit's last upload came to.
        const std::string visit = "|JZJLH=" + param(in, "JZJLH") + "|";
        long long total = 0;
        std::ifstream ledger(pathOf("HNHISBridge.ledger"), std::ios::binary);
        std::string l;
        bool inUpload = false;
        while (std::getline(ledger, l)) {
            if (l.rfind("5002|", 0) == 0 && (l + "|").find(visit) != std::string::npos) {
                inUpload = true;
                total = 0;
            } else if (l.rfind("CFXMDR|", 0) == 0 && inUpload) {
                for (const std::string& pair : split(l, '|'))
                    if (pair.rfind("JE=", 0) == 0)
                        total += fen(pair.substr(3));
            } else {
                inUpload = false;
            }
        }
        char number[32];
        std::snprintf(number, sizeof number, "FH%06d", countLedger("5001|") + 1);
        settleReturns(in, ini, section, total, number);
        scriptedReturns(in, ini, section);
        append("HNHISBridge.ledger", line + "|JSYWH=" + in.returns["JSYWH"] + "|ZYZJE=" + in.returns["ZYZJE"] +
                                         "|SBZFJE=" + in.returns["SBZFJE"]);
    }
    return answerBy(in, mode);
}

// The centre's state of one settlement (4006).
int runSettlementState(Instance& in)
{
    const ickdll::DeviceIni ini = settings();
    const std::string section = "FN:4006";
    const int count = ini.getInt(section, "Count", 0);
    for (int i = 1; i <= count; ++i) {
        std::map<std::string, std::string> row;
        for (const std::string& pair : split(ini.get(section, "Row" + std::to_string(i)), '|')) {
            const size_t eq = pair.find('=');
            if (eq != std::string::npos)
                row[pair.substr(0, eq)] = pair.substr(eq + 1);
        }
        in.rowsOut.push_back(row);
    }
    if (count > 0)
        return 1;
    // The ledger's settlements of the visit asked, or (without a visit) those made under the
    // hospital serial asked as YWLSH: JSBZ 2 settled, 3 reversed.
    const std::string visit = param(in, "JZJLH"), serial = param(in, "YWLSH");
    for (const Settled& s : settlements())
        if (visit.empty() ? (!serial.empty() && s.hospitalSerial == serial) : s.visit == visit)
            in.rowsOut.push_back({{"JZJLH", s.visit}, {"JSYWH", s.business}, {"JSBZ", s.reversed ? "3" : "2"},
                                  {"QSRQ", ini.get(section, "QSRQ")}, {"ZZRQ", ini.get(section, "ZZRQ")},
                                  {"JSRQ", ini.get(section, "JSRQ")}});
    if (in.rowsOut.empty() && !visit.empty())
        in.rowsOut.push_back({{"JZJLH", visit},
                              {"JSYWH", serial},
                              {"JSBZ", ini.get(section, "JSBZ", "2")},
                              {"QSRQ", ini.get(section, "QSRQ")},
                              {"ZZRQ", ini.get(section, "ZZRQ")},
                              {"JSRQ", ini.get(section, "JSRQ")}});
    return 1;
}

// The quota-item handover's summaries: 2201 makes a number up, 2205 answers the scripted rows of
// either report, 2204 cancels; each recorded in the ledger before it answers.
int runQuotaHandover(Instance& in, const std::string& fn)
{
    const ickdll::DeviceIni ini = settings();
    const std::string section = "QUOTA:" + fn;
    const std::string kind = param(in, "BBLB");
    const std::string mode = ini.get(section, "Mode" + kind, ini.get(section, "Mode", "ok"));
    std::string number = param(in, "JJYWH");
    if (fn == "2201") {
        char made[32];
        std::snprintf(made, sizeof made, "QX%06d", countLedger("QUOTA|2201|") + 1);
        number = ini.get(section, "JJYWH", made);
    }
    std::vector<std::map<std::string, std::string>> rows;
    if (fn == "2205") {
        std::string from = "QUOTAROWS:" + number;
        if (ini.get(from, "Count").empty() && ini.get(from, "Details").empty())
            from = "QUOTAROWS";
        const bool details = kind == "2";
        const int count = ini.getInt(from, details ? "Details" : "Count", 0);
        for (int i = 1; i <= count; ++i) {
            std::map<std::string, std::string> row;
            for (const std::string& pair : split(ini.get(from, (details ? "Detail" : "Row") + std::to_string(i)), '|')) {
                const size_t eq = pair.find('=');
                if (eq != std::string::npos)
                    row[pair.substr(0, eq)] = pair.substr(eq + 1);
            }
            rows.push_back(row);
        }
        in.outDataset = details ? "XEXMMX" : "XEXMHZ";
    }
    std::string line = "QUOTA|" + fn;
    for (const auto& [name, value] : in.params)
        if (name != "FUNCNO" && name != "JJYWH")
            line += "|" + name + "=" + value;
    line += "|JJYWH=" + number + "|rows=" + std::to_string(rows.size());
    append("HNHISBridge.ledger", line);
    const int failed = scriptedFailure(in, mode);
    if (failed >= 0)
        return failed;
    if (fn == "2201")
        in.returns["JJYWH"] = number;
    in.rowsOut = rows;
    return 1;
}


// The fee summaries of the schemes' handover: a summary number made up by the centre, its rows
// as scripted, the cancel.
std::map<std::string, std::string> pairsOf(const std::string& text)
{
    std::map<std::string, std::string> row;
    for (const std::string& pair : split(text, '|')) {
        const size_t eq = pair.find('=');
        if (eq != std::string::npos)
            row[pair.substr(0, eq)] = pair.substr(eq + 1);
    }
    return row;
}

bool isSummaryFunction(const std::string& fn)
{
    return fn == "2201" || fn == "2202" || fn == "2203" || fn == "2204" || fn == "2302" || fn == "2303" || fn == "8410";
}

int runSummary(Instance& in, const std::string& fn)
{
    const ickdll::DeviceIni ini = settings();
    const std::string section = "FN:" + fn;
    const std::string kind = param(in, "BBLB");
    std::string mode = ini.get(section, "Mode", "ok");
    if (fn == "8410")
        mode = ini.get(section, "Mode" + kind, mode);
    std::string number = param(in, "JJYWH");
    if (fn == "2201") {
        char made[32];
        std::snprintf(made, sizeof made, "JJ%06d", countLedger("2201|") + 1);
        number = ini.get(section, "JJYWH", made);
    }
    const bool details = fn == "2203" || fn == "2303" || (fn == "8410" && kind == "2");
    std::string rowsSection = "SUMMARY:" + number;
    if (ini.get(rowsSection, "Count").empty() && ini.get(rowsSection, "Details").empty())
        rowsSection = "SUMMARY";
    std::vector<std::map<std::string, std::string>> rows;
    if (fn != "2201" && fn != "2204") {
        const std::string key = details ? "Detail" : "Row";
        const int count = ini.getInt(rowsSection, details ? "Details" : "Count", 0);
        for (int i = 1; i <= count; ++i)
            rows.push_back(pairsOf(ini.get(rowsSection, key + std::to_string(i))));
    }
    std::string line = fn;
    for (const auto& [name, value] : in.params)
        if (name != "FUNCNO" && name != "JJYWH")
            line += "|" + name + "=" + value;
    line += "|JJYWH=" + number + "|rows=" + std::to_string(rows.size());
    append("HNHISBridge.ledger", line);
    if (const int failed = scriptedFailure(in, mode); failed >= 0)
        return failed;
    if (fn == "2201")
        in.returns["JJYWH"] = number;
    in.rowsOut = rows;
    if (fn == "8410")
        in.outDataset = details ? "FHXMMX" : "FHXMHZ";
    return 1;
}


// The quota-item handover's 2201 asks for class "3"; its 2204 cancels a number the handover made.
bool isQuotaHandover(const Instance& in, const std::string& fn)
{
    if (fn == "2205")
        return true;
    if (fn == "2201")
        return param(in, "TJLB") == "3";
    if (fn != "2204")
        return false;
    std::ifstream ledger(pathOf("HNHISBridge.ledger"), std::ios::binary);
    const std::string made = "|JJYWH=" + param(in, "JJYWH") + "|";
    for (std::string l; std::getline(ledger, l);)
        if (l.rfind("QUOTA|2201|", 0) == 0 && l.find(made) != std::string::npos)
            return true;
    return false;
}

} // namespace

HNHIS_EXPORT int Initialize(const char* ip, int port, const char* user, const char* password)
{
    append("HNHISBridge.log", std::string("Initialize|") + (ip ? ip : "") + "|" + std::to_string(port) + "|" +
                                  (user ? user : "") + "|" + (password && *password ? "***" : ""));
    const int answer = settings().getInt("LOGIN", "Answer", 1);
    gInitialized = answer > 0;
    return answer;
}

HNHIS_EXPORT int Release()
{
    gInitialized = false;
    return 1;
}

HNHIS_EXPORT int CreateInstace()
{
    if (!gInitialized)
        return 0;
    gInstances[gNextInstance] = Instance{};
    return gNextInstance++;
}

HNHIS_EXPORT int PutParam(int instance, const HNHISParameter* params, int highest, int count)
{
    auto it = gInstances.find(instance);
    if (it == gInstances.end() || !params)
        return 0;
    for (int i = 0; i < count && i <= highest; ++i)
        it->second.params.emplace_back(params[i].name ? params[i].name : "", params[i].value ? params[i].value : "");
    return 1;
}

HNHIS_EXPORT int PutRow(int instance, const char* dataset, const HNHISFieldData* fields, int highest, int count)
{
    auto it = gInstances.find(instance);
    if (it == gInstances.end() || !fields || !dataset || count <= 0)
        return 0;
    // Every field of a row carries its row index; a row given twice or fields of two rows in
    // one call are refused, as the library refuses them.
    const int index = fields[0].row;
    Fields row;
    for (int i = 0; i < count && i <= highest; ++i) {
        if (fields[i].row != index || index < 0) {
            it->second.message = ickdll::utf8ToGbk("数据行序号错误");
            return 0;
        }
        row.emplace_back(fields[i].name ? fields[i].name : "", fields[i].value ? fields[i].value : "");
    }
    auto& rows = it->second.rowsIn[dataset];
    if (rows.count(index)) {
        it->second.message = ickdll::utf8ToGbk("数据行序号重复");
        return 0;
    }
    rows[index] = row;
    return 1;
}

HNHIS_EXPORT int RunInstance(int instance)
{
    auto it = gInstances.find(instance);
    if (it == gInstances.end())
        return 0;
    Instance& in = it->second;
    std::string line = "RunInstance";
    for (const auto& [n, v] : in.params)
        line += "|" + n + "=" + v;
    append("HNHISBridge.log", line);
    const std::string fn = param(in, "FUNCNO");
    // The person and approval queries fail as the centre's refusal or a lost answer.
    if (fn == "4002" || fn == "1001" || fn == "4006") {
        const ickdll::DeviceIni ini = settings();
        const std::string mode = ini.get(fn == "4006" ? "FN:4006" : fn, "Mode", "ok");
        if (mode == "refuse") {
            in.message = ini.get(fn, "MSG", ickdll::utf8ToGbk("中心拒绝"));
            return 2;
        }
        if (mode == "late") {
            in.message = ickdll::utf8ToGbk("网络超时");
            return 0;
        }
    }
    if (fn == "4002")
        return runPerson(in);
    if (fn == "1001")
        return runDiseases(in);
    if (fn == "2018")
        return runSettle(in);
    if (fn == "2005" && !settings().get("FN:2005", "Mode").empty())
        return runSpecial(in, fn);
    if (fn == "2005")
        return runWithdraw(in);
    if (fn == "2001" || fn == "2006" || fn == "2004" || fn == "2010" || fn == "2003")
        return runSpecial(in, fn);
    if (fn == "5002" || fn == "5001")
        return runExamination(in, fn);
    if (fn == "4006")
        return runSettlementState(in);
    if (isQuotaHandover(in, fn))
        return runQuotaHandover(in, fn);
    if (isSummaryFunction(fn))
        return runSummary(in, fn);
    in.message = ickdll::utf8ToGbk("未知功能号") + fn;
    return 2;
}

HNHIS_EXPORT int GetParam(int instance, const char* name, char* buffer, int size)
{
    auto it = gInstances.find(instance);
    const std::string key = name ? name : "";
    copyOut(it == gInstances.end() || !it->second.returns.count(key) ? std::string() : it->second.returns[key], buffer, size);
    return 1;
}

static bool holdsDataset(const Instance& in, const char* dataset)
{
    return in.outDataset.empty() || in.outDataset == (dataset ? dataset : "");
}

HNHIS_EXPORT int GetRowSize(int instance, const char* dataset)
{
    auto it = gInstances.find(instance);
    return it == gInstances.end() || !holdsDataset(it->second, dataset) ? 0 : int(it->second.rowsOut.size());
}

HNHIS_EXPORT int GetColData(int instance, const char* dataset, int row, const char* column, char* buffer)
{
    auto it = gInstances.find(instance);
    std::string value;
    if (it != gInstances.end() && holdsDataset(it->second, dataset) && row >= 1 && row <= int(it->second.rowsOut.size())) {
        const auto& r = it->second.rowsOut[size_t(row - 1)];
        const auto c = r.find(column ? column : "");
        if (c != r.end())
            value = c->second;
    }
    copyOut(value, buffer);
    return 1;
}

HNHIS_EXPORT int GetSysMessage(int instance, char* buffer, int size)
{
    auto it = gInstances.find(instance);
    copyOut(it == gInstances.end() ? std::string() : it->second.message, buffer, size);
    return 1;
}

HNHIS_EXPORT int DestroyInstance(int instance)
{
    return gInstances.erase(instance) ? 1 : 0;
}
