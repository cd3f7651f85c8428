// Stand-in of the card library ICK_DLL: reads scripted cards from "ICK_DLL.ini" beside it.
//
// [PORT<n>]          one section per reader port (1-4 serial, 100 USB)
// Card=1             a card lies in the reader (default 0: no card, code 24)
// Kind=SLE4442       kind of that card; asking for another kind gives code 23 (empty: any kind)
// CardNo=...         the card number the reader returns
// InnerNo=...        the chip's inner number (default: the card number)
// Error=n            the reader answers with this code instead of reading
// [ERRORS]           <code>=text: texts of ICK_ErrorString in place of the built-in ones
// [LIBRARY]          Version=: the text of ICK_DLL_BBH
// [CK]               Refuse=1: every magnetic stripe is refused
//
// Texts pass as the Windows library passed them: zero-terminated GBK, the outputs pointing at
// the library's own buffers (valid until the next call).

#include "DeviceIni.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#define ICK_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int WrongKind = 23;
constexpr int NoCard = 24;

thread_local std::string g_cardNo;
thread_local std::string g_innerNo;
thread_local std::string g_errorText;
thread_local std::string g_version;

ickdll::DeviceIni settings()
{
    return ickdll::DeviceIni(ickdll::libraryFolder() + "ICK_DLL.ini");
}

std::string text(const char* s)
{
    return s ? std::string(s) : std::string();
}

bool sameText(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string shortString(const unsigned char* s)
{
    return s ? std::string(reinterpret_cast<const char*>(s + 1), s[0]) : std::string();
}

} // namespace

// Reads the card in the reader on the port. Mode "1" reads a card of the given kind; any other
// mode reads whatever card lies there. 0 = read.
ICK_EXPORT unsigned char ICK_DKH(const char* mode, int port, const char* model, const char* kind, char** cardNo,
                                 char** innerNo)
{
    const ickdll::DeviceIni ini = settings();
    const std::string section = "PORT" + std::to_string(port);
    g_cardNo.clear();
    g_innerNo.clear();
    int code = 0;
    if (const int scripted = ini.getInt(section, "Error", 0); scripted != 0) {
        code = scripted;
    } else if (ini.get(section, "Card", "0") != "1") {
        code = NoCard;
    } else {
        const std::string cardKind = ini.get(section, "Kind");
        if (text(mode) == "1" && !cardKind.empty() && !sameText(cardKind, text(kind))) {
            code = WrongKind;
        } else {
            g_cardNo = ini.get(section, "CardNo");
            g_innerNo = ini.get(section, "InnerNo", g_cardNo);
        }
    }
    (void)model;
    if (cardNo)
        *cardNo = g_cardNo.data();
    if (innerNo)
        *innerNo = g_innerNo.data();
    return static_cast<unsigned char>(code);
}

// The message of a result code.
ICK_EXPORT void ICK_ErrorString(char** out, int code, const char* model, const char* kind)
{
    (void)model;
    (void)kind;
    const ickdll::DeviceIni ini = settings();
    std::string message = ini.get("ERRORS", std::to_string(code));
    if (message.empty()) {
        switch (code) {
        case 0: message = "成功"; break;
        case WrongKind: message = "卡类型不符"; break;
        case NoCard: message = "读卡器中无卡"; break;
        default: message = "读卡器错误"; break;
        }
        message = ickdll::utf8ToGbk(message);
    }
    g_errorText = message;
    if (out)
        *out = g_errorText.data();
}

// Checks and decodes a magnetic stripe: the stripe's start and end sentinels are dropped and the
// rest must be letters and digits. Texts are length-prefixed (one length byte, up to 255 bytes).
ICK_EXPORT int CK_DKH(const unsigned char* mode, const unsigned char* kind, const unsigned char* stripe,
                      unsigned char* number, int maxLength)
{
    (void)mode;
    (void)kind;
    if (number)
        number[0] = 0;
    if (settings().get("CK", "Refuse") == "1")
        return 1;
    std::string s = shortString(stripe);
    while (!s.empty() && (s.front() == ';' || s.front() == '%'))
        s.erase(0, 1);
    while (!s.empty() && s.back() == '?')
        s.pop_back();
    if (s.empty())
        return 1;
    for (unsigned char c : s)
        if (!std::isalnum(c))
            return 1;
    const size_t n = std::min<size_t>(s.size(), size_t(std::max(0, std::min(maxLength, 255))));
    if (number) {
        number[0] = static_cast<unsigned char>(n);
        std::memcpy(number + 1, s.data(), n);
    }
    return 0;
}

// The library's version text.
ICK_EXPORT void ICK_DLL_BBH(char** out)
{
    g_version = settings().get("LIBRARY", "Version", "ICK_DLL stand-in 1.0");
    if (out)
        *out = g_version.data();
}
