// Stand-in of the electronic-bill service's library HisCallBillPrint: scripted by
// "HisCallBillPrint.ini" beside it, every call recorded in "HisCallBillPrint.log" (GBK, one line
// per call, fields split by "|"). It is handed no database connection and no parameters: the
// log says so when it is.
//
// [SERVICE]
// Reachable=0      the platform cannot be reached: the connect answers 1 (default 1: answers 0)
// Result=n         what each single call answers (default 0: done; with Reachable=0 it is 1)
// BillNo=          the bill number a done call returns (default "EB" and the settlement number)
// BatchResult=n    what each batch upload answers when reachable (default 0: done)
//
// A batch uploads the bills issued (code 4), voided (6) or left blank (7) while the platform was
// out of reach, named by their log ids joined with ","; any other code answers 2, a key that is
// no such list answers 3.

#include "DeviceIni.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>

#define EB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

ickdll::DeviceIni settings()
{
    return ickdll::DeviceIni(ickdll::libraryFolder() + "HisCallBillPrint.ini");
}

std::string text(const char* s) { return s ? std::string(s) : std::string(); }

std::string number(double d) { return std::to_string(static_cast<long long>(d)); }

void record(const std::string& line)
{
    std::ofstream out(ickdll::libraryFolder() + "HisCallBillPrint.log", std::ios::app | std::ios::binary);
    out << line << '\n';
}

// What the program handed in place of a connection: it must be nothing.
std::string handed(const void* connection, const char* params)
{
    return (connection ? "connection" : "no connection") + std::string(text(params).empty() ? "|no parameters" : "|parameters");
}

bool reachable(const ickdll::DeviceIni& ini) { return ini.getInt("SERVICE", "Reachable", 1) != 0; }

// "12,13,14": ids joined by commas, none empty.
bool idList(const std::string& key)
{
    if (key.empty() || key.front() == ',' || key.back() == ',')
        return false;
    for (size_t i = 0; i < key.size(); ++i) {
        const char c = key[i];
        if (c == ',' ? key[i + 1] == ',' : (c < '0' || c > '9'))
            return false;
    }
    return true;
}

} // namespace

EB_EXPORT int PConnectCallBillService(void* module, void* connection, const char* params)
{
    (void)module;
    const auto ini = settings();
    const int r = reachable(ini) ? 0 : 1;
    record("PConnectCallBillService|" + handed(connection, params) + "|" + std::to_string(r));
    return r;
}

EB_EXPORT int PCallBillService(void* module, void* connection, const char* params, const char* printer,
                               const char* billingPoint, double code, double spare, double operatorNo, double patientId,
                               double settlementNo, double invoiceId, const char* key, double bookId, char* billNo,
                               int billNoSize)
{
    (void)module;
    (void)spare;
    const auto ini = settings();
    const int r = ini.getInt("SERVICE", "Result", reachable(ini) ? 0 : 1);
    std::string issued;
    if (r == 0 && billNo && billNoSize > 0) {
        issued = ini.get("SERVICE", "BillNo", "EB" + number(settlementNo));
        const size_t n = std::min(issued.size(), size_t(billNoSize - 1));
        std::memcpy(billNo, issued.data(), n);
        billNo[n] = '\0';
    }
    record("PCallBillService|" + handed(connection, params) + "|" + text(printer) + "|" + text(billingPoint) + "|" +
           number(code) + "|" + number(operatorNo) + "|" + number(patientId) + "|" + number(settlementNo) + "|" +
           number(invoiceId) + "|" + text(key) + "|" + number(bookId) + "|" + std::to_string(r) + "|" + issued);
    return r;
}

EB_EXPORT int PBatchCallBillService(void* module, void* connection, const char* params, const char* printer,
                                    const char* billingPoint, double code, double spare, double operatorNo, const char* key)
{
    (void)module;
    (void)spare;
    const auto ini = settings();
    const long long op = static_cast<long long>(code);
    int r = reachable(ini) ? ini.getInt("SERVICE", "BatchResult", 0) : 1;
    if (r == 0 && op != 4 && op != 6 && op != 7)
        r = 2;
    if (r == 0 && !idList(text(key)))
        r = 3;
    record("PBatchCallBillService|" + handed(connection, params) + "|" + text(printer) + "|" + text(billingPoint) + "|" +
           number(code) + "|" + number(operatorNo) + "|" + text(key) + "|" + std::to_string(r));
    return r;
}
