// Stand-in of the outside invoicing system's library KpJk: scripted by "KpJk.ini" beside it, every
// call recorded in "KpJk.log" (GBK, one line per call, fields split by "|").
//
// [KP]
// Offline=1        the system cannot be reached: connects give 0, readings write nothing
// Connect=n        result of PConnect and PAdvConnect (default 1)
// User= TaxNo= Password=   the account PAdvConnect accepts (empty: any); the log says only
//                          whether the password matched
// CurrentNo=       the current invoice number (default 00000001)
// CardNo=          the invoicing card number
// Refuse=1         transfers and voids are refused with RefuseReply
// Reply= VoidReply= RefuseReply=   the reply texts (defaults below)
//
// Buffers are the caller's, of the sizes the library was built for (50, 1800, 1500 characters):
// nothing is written past them. The result is the number of characters written.

#include "DeviceIni.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>

#define KP_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int NumberBuffer = 50;
constexpr int TransferBuffer = 1800;
constexpr int VoidBuffer = 1500;

ickdll::DeviceIni settings()
{
    return ickdll::DeviceIni(ickdll::libraryFolder() + "KpJk.ini");
}

std::string text(const char* s) { return s ? std::string(s) : std::string(); }

void record(const std::string& line)
{
    std::ofstream out(ickdll::libraryFolder() + "KpJk.log", std::ios::app | std::ios::binary);
    out << line << '\n';
}

bool offline(const ickdll::DeviceIni& ini) { return ini.getInt("KP", "Offline", 0) != 0; }

int put(const std::string& value, char* buffer, int size)
{
    if (!buffer)
        return 0;
    const int n = std::min<int>(int(value.size()), size);
    std::memcpy(buffer, value.data(), size_t(n));
    return n;
}

std::string reply(const ickdll::DeviceIni& ini, const char* key, const char* done)
{
    if (offline(ini))
        return ickdll::utf8ToGbk("开票系统未连接");
    if (ini.getInt("KP", "Refuse", 0) != 0)
        return ini.get("KP", "RefuseReply", ickdll::utf8ToGbk("票据号已被使用,开票失败"));
    return ini.get("KP", key, ickdll::utf8ToGbk(done));
}

} // namespace

KP_EXPORT int PConnect()
{
    const auto ini = settings();
    const int r = offline(ini) ? 0 : ini.getInt("KP", "Connect", 1);
    record("PConnect|" + std::to_string(r));
    return r;
}

KP_EXPORT int PAdvConnect(const char* user, const char* password, const char* taxNo)
{
    const auto ini = settings();
    const std::string wantUser = ini.get("KP", "User"), wantTax = ini.get("KP", "TaxNo"), wantPassword = ini.get("KP", "Password");
    const bool passwordOk = wantPassword.empty() || wantPassword == text(password);
    const bool accepted = (wantUser.empty() || wantUser == text(user)) && (wantTax.empty() || wantTax == text(taxNo)) && passwordOk;
    const int r = offline(ini) || !accepted ? 0 : ini.getInt("KP", "Connect", 1);
    record("PAdvConnect|" + text(user) + "|" + text(taxNo) + "|password " + (passwordOk ? "ok" : "wrong") + "|" +
           std::to_string(r));
    return r;
}

KP_EXPORT int PGetCardh(char* buffer)
{
    const auto ini = settings();
    const int n = offline(ini) ? 0 : put(ini.get("KP", "CardNo"), buffer, NumberBuffer);
    record("PGetCardh|" + std::to_string(n));
    return n;
}

KP_EXPORT int PGetCurPh(const char* typeCode, char* buffer)
{
    const auto ini = settings();
    const int n = offline(ini) ? 0 : put(ini.get("KP", "CurrentNo", "00000001"), buffer, NumberBuffer);
    record("PGetCurPh|" + text(typeCode) + "|" + std::to_string(n));
    return n;
}

KP_EXPORT int PZrPj(const char* dataText, int printMode, const char* typeCode, const char* spare, char* buffer)
{
    const auto ini = settings();
    const int n = put(reply(ini, "Reply", "开票成功"), buffer, TransferBuffer);
    record("PZrPj|" + std::to_string(printMode) + "|" + text(typeCode) + "|" + text(spare) + "|" + text(dataText));
    return n;
}

KP_EXPORT int PDelPj(const char* typeLine, char* buffer)
{
    const auto ini = settings();
    const int n = put(reply(ini, "VoidReply", "作废成功"), buffer, VoidBuffer);
    record("PDelPj|" + text(typeLine));
    return n;
}

KP_EXPORT void PDisConnect()
{
    record("PDisConnect");
}
