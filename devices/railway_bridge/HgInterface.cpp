// Stand-in of the railway-insurance bridge library HG_interface.dll, scripted by
// "HG_interface.ini" beside it. Texts are GBK, NUL-terminated; every output buffer holds 1024 bytes.
//
// [LOGIN]   Init= init's answer (default 1); Answer= the login run's answer (default 1);
//           Staff=, Password= when set, the login is refused (run answers 0) for other values
// [CARD]    CardNo= the card in the reader; Answer= the read's run answer (default 1);
//           Port= set_ic_commport's answer (default 0)
// [FUNC:<no>:<first parameter>] or [FUNC:<no>]: what function <no> answers, the first section
//           found counting:
//             Answer=  the run's answer (default 1)     Message= the library message
//             Values=  name=value|name=value ...        the plain results
//             Rows=    n, Row1= ... Rown=  name=value|...   the dataset's rows
//             <dataset>.Rows=, <dataset>.Row1= ...  rows read under that dataset name instead
//             Start=   start's answer (default 0)
//             Mode=    refuse (the run answers -1, nothing done), late (done, then the run
//                      answers -2: the answer is lost) or kill (done, then the calling process ends)
// A settlement (function 4: a run with settle_flag) works out its fund split from the rows sent
// unless its section scripts fundinfo rows (see hgSettle); with settle_flag 1 the centre keeps it
// in "HG_interface.centre". The reversal of an ordinary settlement (function 7: a run with
// cancel_flag) is refused (-1) for a serial the centre does not hold or holds reversed already.
// [SPLIT]   FundPercent= (default 60), AccountPercent= (default 30) of a worked-out split
//
// The ledger "HG_interface.ledger" beside the library keeps what the centre was asked to do, one
// line per business run and one per row sent:
//   <funcno>|<name>=<value>|...|rows=<n>
//   ROW|<row>|<column>=<value>|...
// Every entry called is appended to "HG_interface.log" (the staff password masked).

#include "DeviceIni.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#define HG_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

struct HgObject {
    std::string server, servlet;
    int port = 0, funcNo = -1, comPort = 0;
    bool ran = false;
    Pairs cols;
    std::map<int, Pairs> rowsIn;
    std::map<std::string, std::string> values;
    std::vector<std::map<std::string, std::string>> rowsOut;
    std::map<std::string, std::vector<std::map<std::string, std::string>>> worked; // datasets the centre worked out
    size_t cursor = 0;
    std::string message, section;
};

std::string hgFolder() { return ickdll::libraryFolder(); }
ickdll::DeviceIni hgSettings() { return ickdll::DeviceIni(hgFolder() + "HG_interface.ini"); }

void hgAppend(const char* file, const std::string& line)
{
    std::ofstream out(hgFolder() + file, std::ios::app | std::ios::binary);
    out << line << "\n";
}

void hgCopy(const std::string& text, char* buffer)
{
    if (!buffer)
        return;
    const size_t n = std::min<size_t>(text.size(), 1023);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

std::vector<std::string> hgSplit(const std::string& s, char sep) { return ickdll::splitFields(s, sep); }

std::map<std::string, std::string> hgPairs(const std::string& text)
{
    std::map<std::string, std::string> out;
    for (const std::string& pair : hgSplit(text, '|')) {
        const size_t eq = pair.find('=');
        if (eq != std::string::npos)
            out[pair.substr(0, eq)] = pair.substr(eq + 1);
    }
    return out;
}

HgObject* hgObject(void* handle) { return static_cast<HgObject*>(handle); }

int hgLogin(HgObject& o)
{
    const ickdll::DeviceIni ini = hgSettings();
    std::string staff, pwd;
    for (const auto& [n, v] : o.cols) {
        if (n == "staff_id")
            staff = v;
        if (n == "staff_pwd")
            pwd = v;
    }
    hgAppend("HG_interface.log", "login|" + staff + "|" + (pwd.empty() ? "" : "***"));
    const std::string wantStaff = ini.get("LOGIN", "Staff"), wantPwd = ini.get("LOGIN", "Password");
    if ((!wantStaff.empty() && wantStaff != staff) || (!wantPwd.empty() && wantPwd != pwd)) {
        o.message = ickdll::utf8ToGbk("操作员密码错误");
        return 0;
    }
    return ini.getInt("LOGIN", "Answer", 1);
}

int hgCard(HgObject& o)
{
    const ickdll::DeviceIni ini = hgSettings();
    hgAppend("HG_interface.log", "readcard");
    const int answer = ini.getInt("CARD", "Answer", 1);
    if (answer < 0) {
        o.message = ickdll::utf8ToGbk("读卡失败");
        return answer;
    }
    o.values["card_no"] = ini.get("CARD", "CardNo");
    return answer;
}

std::string hgCol(const HgObject& o, const std::string& name)
{
    for (const auto& [n, v] : o.cols)
        if (n == name)
            return v;
    return {};
}

// The centre's own book "HG_interface.centre" beside the library, one line each:
//   SETTLED|<serial>|<busi_type>|<total>|<fund>|<account>|<cash>
//                                             a settlement (function 4 with settle_flag 1): what
//                                             it came to, from the pooled funds, the personal
//                                             account and in cash
//   REVERSED|<serial>                         its reversal (function 7)
std::vector<std::vector<std::string>> hgCentre() { return ickdll::readBook(hgFolder() + "HG_interface.centre"); }

// The latest state of a serial in the centre's book ("SETTLED", "REVERSED"; empty when unknown).
std::string hgState(const std::string& serial)
{
    std::string state;
    for (const auto& l : hgCentre())
        if (l.size() >= 2 && l[1] == serial)
            state = l[0];
    return state;
}

// Function 4: the split of what the rows sent come to (unless the section scripts fundinfo):
// FundPercent= (default 60) from the pooled fund 001, AccountPercent= (default 30, at most the
// balance sent) from the personal account 003, the rest in cash 999; the serial GT000001...
// A real settlement (settle_flag 1) is kept in the centre's book.
void hgSettle(HgObject& o, const ickdll::DeviceIni& ini, const std::string& section)
{
    std::string serial;
    long long total = 0, fund = 0, account = 0, cash = 0;
    if (ini.getInt(section, "fundinfo.Rows", -1) >= 0) {
        for (int i = 1; i <= ini.getInt(section, "fundinfo.Rows", 0); ++i) {
            std::map<std::string, std::string> row = hgPairs(ini.get(section, "fundinfo.Row" + std::to_string(i)));
            if (serial.empty())
                serial = row["serial_no"];
            const long long paid = ickdll::fenOf(row["real_pay"]);
            total += paid;
            (row["fund_id"] == "003" ? account : row["fund_id"] == "999" ? cash : fund) += paid;
        }
    } else {
        for (const auto& [r, cols] : o.rowsIn)
            for (const auto& [n, v] : cols)
                if (n == "money")
                    total += ickdll::fenOf(v);
        const long long balance = ickdll::fenOf(hgCol(o, "last_balance"));
        fund = total * ini.getInt("SPLIT", "FundPercent", 60) / 100;
        account = total * ini.getInt("SPLIT", "AccountPercent", 30) / 100;
        if (account > balance)
            account = balance < 0 ? 0 : balance;
        cash = total - fund - account;
        char made[32];
        int settled = 0;
        for (const auto& l : hgCentre())
            settled += l.size() >= 1 && l[0] == "SETTLED";
        std::snprintf(made, sizeof made, "GT%06d", settled + 1);
        serial = made;
        o.worked["fundinfo"] = {{{"fund_id", "001"}, {"fund_name", "统筹"}, {"real_pay", ickdll::yuanOf(fund)}, {"serial_no", serial}},
                                {{"fund_id", "003"}, {"fund_name", "个人帐户"}, {"real_pay", ickdll::yuanOf(account)}, {"serial_no", ""}},
                                {{"fund_id", "999"}, {"fund_name", "现金"}, {"real_pay", ickdll::yuanOf(cash)}, {"serial_no", ""}}};
        o.worked["acctinfo"] = {{{"last_balance", ickdll::yuanOf(balance - account)},
                                 {"acct_pay", ickdll::yuanOf(account)},
                                 {"cash_pay", ickdll::yuanOf(cash)},
                                 {"total_pay", ickdll::yuanOf(total)}}};
        o.rowsOut = o.worked["fundinfo"];
    }
    if (hgCol(o, "settle_flag") == "1")
        hgAppend("HG_interface.centre", "SETTLED|" + serial + "|" + hgCol(o, "busi_type") + "|" + ickdll::yuanOf(total) + "|" +
                                            ickdll::yuanOf(fund) + "|" + ickdll::yuanOf(account) + "|" + ickdll::yuanOf(cash));
}

int hgBusiness(HgObject& o)
{
    const ickdll::DeviceIni ini = hgSettings();
    const std::string no = std::to_string(o.funcNo);
    std::string line = no;
    for (const auto& [n, v] : o.cols)
        line += "|" + n + "=" + v;
    line += "|rows=" + std::to_string(o.rowsIn.size());
    hgAppend("HG_interface.ledger", line);
    for (const auto& [r, cols] : o.rowsIn) {
        std::string row = "ROW|" + std::to_string(r);
        for (const auto& [n, v] : cols)
            row += "|" + n + "=" + v;
        hgAppend("HG_interface.ledger", row);
    }
    std::string section = "FUNC:" + no;
    if (!o.cols.empty()) {
        const std::string own = section + ":" + o.cols.front().second;
        for (const char* key : {"Answer", "Rows", "Values", "Mode", "Message"})
            if (!ini.get(own, key).empty()) {
                section = own;
                break;
            }
    }
    o.section = section;
    o.message = ini.get(section, "Message");
    o.values = hgPairs(ini.get(section, "Values"));
    const int rows = ini.getInt(section, "Rows", 0);
    for (int i = 1; i <= rows; ++i)
        o.rowsOut.push_back(hgPairs(ini.get(section, "Row" + std::to_string(i))));
    const std::string mode = ini.get(section, "Mode");
    const int answer = ini.getInt(section, "Answer", 1);
    if (mode == "refuse" || answer < 0) {
        // The centre's refusal: nothing done.
        if (o.message.empty())
            o.message = ickdll::utf8ToGbk("中心处理失败");
        return answer < 0 ? answer : -1;
    }
    // Function 7 reverses only an ordinary settlement the centre holds, once.
    const bool reversal = !hgCol(o, "cancel_flag").empty() && !hgCol(o, "serial_no").empty();
    if (!hgCol(o, "cancel_flag").empty()) {
        const std::string state = hgState(hgCol(o, "serial_no"));
        if (state != "SETTLED") {
            o.message = ickdll::utf8ToGbk(state.empty() ? "无此结算" : "该结算已撤消");
            return -1;
        }
    }
    // The centre acts; then its answer may be lost (late) or its caller end (kill).
    if (!hgCol(o, "settle_flag").empty())
        hgSettle(o, ini, section);
    else if (reversal)
        hgAppend("HG_interface.centre", "REVERSED|" + hgCol(o, "serial_no"));
    if (mode == "kill")
        std::raise(SIGKILL);
    if (mode == "late") {
        o.message = ickdll::utf8ToGbk("网络超时");
        return -2;
    }
    return answer;
}

} // namespace

HG_EXPORT void* newinterface()
{
    hgAppend("HG_interface.log", "newinterface");
    return new HgObject;
}

HG_EXPORT void destoryinterface(void* handle)
{
    hgAppend("HG_interface.log", "destoryinterface");
    delete hgObject(handle);
}

HG_EXPORT int init(void* handle, const char* server, int port, const char* servlet)
{
    HgObject* o = hgObject(handle);
    if (!o)
        return -1;
    o->server = server ? server : "";
    o->servlet = servlet ? servlet : "";
    o->port = port;
    hgAppend("HG_interface.log", "init|" + o->server + "|" + std::to_string(port) + "|" + o->servlet);
    return hgSettings().getInt("LOGIN", "Init", 1);
}

HG_EXPORT int set_ic_commport(void* handle, int port)
{
    HgObject* o = hgObject(handle);
    if (!o)
        return -1;
    o->comPort = port;
    hgAppend("HG_interface.log", "set_ic_commport|" + std::to_string(port));
    const int answer = hgSettings().getInt("CARD", "Port", 0);
    if (answer < 0)
        o->message = ickdll::utf8ToGbk("端口打开失败");
    return answer;
}

HG_EXPORT int start(void* handle, int funcNo)
{
    HgObject* o = hgObject(handle);
    if (!o)
        return -1;
    o->funcNo = funcNo;
    o->ran = false;
    o->cols.clear();
    o->rowsIn.clear();
    o->values.clear();
    o->rowsOut.clear();
    o->worked.clear();
    o->cursor = 0;
    o->message.clear();
    o->section.clear();
    hgAppend("HG_interface.log", "start|" + std::to_string(funcNo));
    const int answer = hgSettings().getInt("FUNC:" + std::to_string(funcNo), "Start", 0);
    if (answer < 0)
        o->message = ickdll::utf8ToGbk("功能号不可用");
    return answer;
}

HG_EXPORT int putcol(void* handle, const char* name, const char* value)
{
    HgObject* o = hgObject(handle);
    if (!o || !name)
        return -1;
    o->cols.emplace_back(name, value ? value : "");
    return 0;
}

HG_EXPORT int setresultset(void* handle, const char* name)
{
    HgObject* o = hgObject(handle);
    if (!o)
        return -1;
    o->cursor = 0;
    // After a run, a dataset scripted under its own name answers in place of the plain rows.
    const std::string dataset = name ? name : "";
    if (o->ran && o->worked.count(dataset)) {
        o->rowsOut = o->worked[dataset];
        return 0;
    }
    if (o->ran && !o->section.empty() && !dataset.empty()) {
        const ickdll::DeviceIni ini = hgSettings();
        const int rows = ini.getInt(o->section, dataset + ".Rows", -1);
        if (rows >= 0) {
            o->rowsOut.clear();
            for (int i = 1; i <= rows; ++i)
                o->rowsOut.push_back(hgPairs(ini.get(o->section, dataset + ".Row" + std::to_string(i))));
        }
    }
    return 0;
}

HG_EXPORT int put(void* handle, int row, const char* name, const char* value)
{
    HgObject* o = hgObject(handle);
    if (!o || !name || row < 1)
        return -1;
    o->rowsIn[row].emplace_back(name, value ? value : "");
    return 0;
}

HG_EXPORT int run(void* handle)
{
    HgObject* o = hgObject(handle);
    if (!o)
        return -1;
    o->ran = true;
    if (o->funcNo == 0)
        return hgLogin(*o);
    if (o->funcNo == 200900)
        return hgCard(*o);
    return hgBusiness(*o);
}

HG_EXPORT int getbyname(void* handle, const char* name, char* buffer)
{
    HgObject* o = hgObject(handle);
    if (!o || !name)
        return -1;
    std::string value;
    const auto v = o->values.find(name);
    if (v != o->values.end())
        value = v->second;
    else if (o->cursor < o->rowsOut.size()) {
        const auto c = o->rowsOut[o->cursor].find(name);
        if (c != o->rowsOut[o->cursor].end())
            value = c->second;
    }
    hgCopy(value, buffer);
    return 1;
}

HG_EXPORT int getrowcount(void* handle)
{
    HgObject* o = hgObject(handle);
    return o ? int(o->rowsOut.size()) : -1;
}

HG_EXPORT int nextrow(void* handle)
{
    HgObject* o = hgObject(handle);
    if (!o)
        return -1;
    ++o->cursor;
    return 0;
}

HG_EXPORT int getmessage(void* handle, char* buffer)
{
    HgObject* o = hgObject(handle);
    hgCopy(o ? o->message : std::string(), buffer);
    return 0;
}
