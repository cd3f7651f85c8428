// Stand-in of the bank's POS library BankPos: answers bankcbc from "BankPos.ini" beside it and
// appends every call to "BankPos.calls" there.
//
// [POS]
// Result=approve     approve (default), refuse, timeout or cancel: how the terminal answers
// Code=              the return code of a refusal (default "51"; timeout "98", cancel "99")
// Text=              the error text of a failure (default per result)
// Amount=            the amount in fen the terminal charges (default: the one asked for)
// CardNo=            the masked card number of the reply
// Bank=              the issuing bank's name
// CancelResult=      how a cancellation ("01") is answered (default: as Result)
//
// Request: 74 bytes (code 2, amount 12, MIS serial 6, terminal serial 6, date 4, reference 12,
// instalments 2, operator 15, cash desk 15), unused bytes binary zeros; the reply area follows it
// at once, 322 bytes of blank-padded GBK fields. Serial and reference numbers count the calls.

#include "DeviceIni.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#define POS_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int RequestSize = 74;
constexpr int ReplySize = 322;

std::string field(const char* record, int offset, int width)
{
    std::string s(record + offset, record + offset + width);
    const auto end = s.find('\0');
    if (end != std::string::npos)
        s.resize(end);
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

void put(char* reply, int offset, int width, const std::string& value)
{
    for (int i = 0; i < width; ++i)
        reply[offset + i] = i < int(value.size()) ? value[size_t(i)] : ' ';
}

std::string padded(long long n, int width)
{
    std::string s = std::to_string(n);
    return s.size() >= size_t(width) ? s.substr(s.size() - size_t(width)) : std::string(size_t(width) - s.size(), '0') + s;
}

// Calls so far, counted from the call log.
long long callsSoFar(const std::string& path)
{
    std::ifstream in(path);
    long long n = 0;
    std::string line;
    while (std::getline(in, line))
        ++n;
    return n;
}

} // namespace

POS_EXPORT int bankcbc(char* request, char* reply)
{
    if (!request || !reply)
        return -1;
    const std::string folder = ickdll::libraryFolder();
    const ickdll::DeviceIni ini(folder + "BankPos.ini");
    const std::string code = field(request, 0, 2);
    const std::string amount = field(request, 2, 12);
    const std::string callsPath = folder + "BankPos.calls";
    const long long serial = callsSoFar(callsPath) + 1;
    {
        std::ofstream log(callsPath, std::ios::app);
        log << code << '|' << amount << '|' << field(request, 14, 6) << '|' << field(request, 20, 6) << '|'
            << field(request, 44, 15) << '|' << field(request, 59, 15) << '\n';
    }

    std::string result = ini.get("POS", "Result", "approve");
    if (code == "01")
        result = ini.get("POS", "CancelResult", result);
    for (int i = 0; i < ReplySize; ++i)
        reply[i] = ' ';
    if (result != "approve") {
        std::string rc = ini.get("POS", "Code", "51");
        std::string text = ickdll::utf8ToGbk("余额不足");
        if (result == "timeout") {
            rc = "98";
            text = ickdll::utf8ToGbk("交易超时");
        } else if (result == "cancel") {
            rc = "99";
            text = ickdll::utf8ToGbk("持卡人取消交易");
        }
        text = ini.get("POS", "Text", text);
        put(reply, 0, 2, rc);
        put(reply, 218, 101, text);
        return 0;
    }

    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[8];
    char time[8];
    std::strftime(date, sizeof date, "%m%d", &local);
    std::strftime(time, sizeof time, "%H%M%S", &local);
    const std::string charged = ini.get("POS", "Amount", amount.empty() ? "0" : amount);
    put(reply, 0, 2, "00");
    put(reply, 2, 12, padded(std::strtoll(charged.c_str(), nullptr, 10), 12));
    put(reply, 14, 6, padded(serial, 6));
    put(reply, 20, 6, time);
    put(reply, 26, 4, date);
    put(reply, 30, 20, ickdll::utf8ToGbk("借记卡"));
    put(reply, 50, 20, ickdll::utf8ToGbk(code == "01" ? "消费撤销" : code == "00" ? "消费" : "其他"));
    put(reply, 70, 12, "RF" + padded(serial, 10));
    put(reply, 82, 6, padded(serial * 7 % 1000000, 6));
    put(reply, 88, 16, ini.get("POS", "Bank", ickdll::utf8ToGbk("工商银行")));
    put(reply, 104, 15, "T0000001");
    put(reply, 119, 15, "M000000000001");
    put(reply, 134, 6, padded(serial, 6));
    put(reply, 140, 6, "000001");
    put(reply, 146, 3, "001");
    put(reply, 149, 20, ini.get("POS", "CardNo", "622202******1234"));
    if (code == "01") {
        put(reply, 169, 6, field(request, 20, 6));
        put(reply, 175, 4, field(request, 26, 4));
    }
    put(reply, 191, 1, "1");
    put(reply, 192, 12, padded(0, 12));
    put(reply, 204, 12, padded(std::strtoll(charged.c_str(), nullptr, 10), 12));
    put(reply, 216, 2, "00");
    return 0;
}
