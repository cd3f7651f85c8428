// Stand-in of the receipt-printing library PJDY: it prints nothing and records every call in
// "PJDY.log" beside it (GBK, one line per call, fields split by "|", a null text as "<null>").
//
// Print_MZGHD          registration slips: kind, fifteen zero-terminated texts, last number
// MZSF_MZYJJD0_Print   deposit receipts and refund slips: layout, kind, preview, thirteen texts
// Print_MZFP           the self-pay-ratio invoice: 31 texts
// The deposit and invoice texts are length-prefixed (a length byte, then at most 255 bytes).

#include "DeviceIni.h"

#include <fstream>
#include <vector>
#include <string>

#define PJDY_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

void record(const std::string& line)
{
    std::ofstream out(ickdll::libraryFolder() + "PJDY.log", std::ios::app | std::ios::binary);
    out << line << '\n';
}

std::string zeroTerminated(const char* s) { return s ? std::string(s) : std::string("<null>"); }

std::string lengthPrefixed(const unsigned char* s)
{
    return s ? std::string(reinterpret_cast<const char*>(s + 1), s[0]) : std::string("<null>");
}

} // namespace

PJDY_EXPORT void Print_MZGHD(char*, int kind, const char* t1, const char* t2, const char* t3, const char* t4,
                             const char* t5, const char* t6, const char* t7, const char* t8, const char* t9,
                             const char* t10, const char* t11, const char* t12, const char* t13, const char* t14,
                             const char* t15, int last)
{
    std::string line = "Print_MZGHD|" + std::to_string(kind);
    for (const char* t : {t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12, t13, t14, t15}) {
        line += '|';
        line += zeroTerminated(t);
    }
    record(line + "|" + std::to_string(last));
}

using Lp = const unsigned char*;

PJDY_EXPORT void MZSF_MZYJJD0_Print(char*, int layout, int kind, int preview, Lp t1, Lp t2, Lp t3, Lp t4, Lp t5, Lp t6,
                                    Lp t7, Lp t8, Lp t9, Lp t10, Lp t11, Lp t12, Lp t13)
{
    std::string line = "MZSF_MZYJJD0_Print|" + std::to_string(layout) + "|" + std::to_string(kind) + "|" +
                       std::to_string(preview);
    for (Lp t : {t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12, t13}) {
        line += '|';
        line += lengthPrefixed(t);
    }
    record(line);
}

PJDY_EXPORT void Print_MZFP(char*, Lp t1, Lp t2, Lp t3, Lp t4, Lp t5, Lp t6, Lp t7, Lp t8, Lp t9, Lp t10, Lp t11, Lp t12,
                            Lp t13, Lp t14, Lp t15, Lp t16, Lp t17, Lp t18, Lp t19, Lp t20, Lp t21, Lp t22, Lp t23,
                            Lp t24, Lp t25, Lp t26, Lp t27, Lp t28, Lp t29, Lp t30, Lp t31)
{
    std::string line = "Print_MZFP";
    std::vector<std::string> v;
    for (Lp t : {t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12, t13, t14, t15, t16, t17, t18, t19, t20, t21, t22, t23,
                 t24, t25, t26, t27, t28, t29, t30, t31}) {
        line += '|';
        line += lengthPrefixed(t);
        v.push_back(lengthPrefixed(t));
    }
    record(line);
    // The receipt as the library lays it out: one page of text in "PJDY_MZFP.txt" (GBK).
    std::ofstream page(ickdll::libraryFolder() + "PJDY_MZFP.txt", std::ios::trunc | std::ios::binary);
    page << "\xB9\xE3\xB6\xAB\xCA\xA1\xD2\xBD\xC1\xC6\xCA\xD5\xB7\xD1\xD7\xA8\xD3\xC3\xCA\xD5\xBE\xDD"
         << "\r\nNO." << v[2] << "\r\n" << v[3] << "  " << v[4] << "\r\n";
    for (int i = 0; i < 18; ++i)
        page << (i + 1) << ":" << v[size_t(5 + i)] << ((i % 3 == 2) ? "\r\n" : "  ");
    page << v[0] << " " << v[1] << "\r\n" << v[23] << "  " << v[24] << "  " << v[29] << "\r\n" << v[25] << "  " << v[30]
         << "\r\n" << v[26] << "  " << v[27] << "\r\n" << v[28] << "\r\n\f";
}
