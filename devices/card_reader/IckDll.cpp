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
// [SBK]              the social-security card read by SBK_YKT_ICGETINFO (the hospital id is not checked)
// Card=1             a card lies in the reader (default 0: no card, code 24)
// Balance=n          its electronic wallet's balance in fen (missing: the card has no wallet, code 25)
// Name= Sex= BirthDate= IdType= IdNo= BankCardNo= SocialCardNo=
//                    the holder, laid out in the fixed-width card information text
// CardData=          the text of function 3 (default: "#"-separated fields built from the holder)
// Error=n            the library answers with this code instead of reading
// PurchaseError=n    SBK_YKT_ICPURCHASE answers with this code instead of paying
// Counter=n          the wallet's transaction counter, counted up by each payment
// Terminal=          the terminal number the payments report (12 characters)
//                    A payment takes its amount off Balance and writes Balance and Counter back.
//
// [YKT]              the one-card service ICK_YKT_JK_UZ, which reads "request_ykt.txt" beside the
//                    library and writes "reply_ykt.txt" there (the holder's fields sent back as they came)
// Result=n           the service answers n instead of 0 and writes no reply
// CardNo=            the card the service issues (flag "1") or finds in the reader (flag "4"); a
//                    temporary card (flag "2") keeps the number sent
// DeptId=            the issuing institution the reply names (default: the one sent)
//                    each call appends "ykt <FLAG> <CARDNO>" to "ICK_DLL.log"
// [HSXK]             Error=n: ICK_HSXK answers n; each rewrite appends "hsxk <new> <inner>" to "ICK_DLL.log"
//
// Texts pass as the Windows library passed them: zero-terminated GBK, the outputs pointing at
// the library's own buffers (valid until the next call).

#include "DeviceIni.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#define ICK_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int WrongKind = 23;
constexpr int NoCard = 24;
constexpr int NoWallet = 25;
constexpr int UnknownFunction = 26;
constexpr int NotEnoughMoney = 27;

thread_local std::string g_cardNo;
thread_local std::string g_innerNo;
thread_local std::string g_errorText;
thread_local std::string g_version;
thread_local std::string g_cardInfo;
thread_local std::string g_upload;
thread_local std::string g_account;
thread_local std::string g_idNo;
thread_local std::string g_socialNo;
thread_local std::string g_extra;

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

// A GBK text cut or blank-padded to width bytes; a double-byte character is never split.
std::string fixedWidth(const std::string& s, size_t width)
{
    size_t n = 0;
    while (n < s.size()) {
        const size_t step = static_cast<unsigned char>(s[n]) >= 0x81 && n + 1 < s.size() ? 2 : 1;
        if (n + step > width)
            break;
        n += step;
    }
    return s.substr(0, n) + std::string(width - n, ' ');
}

// The card information text: name 32, sex 2, birth date 8, document type 2, document number 32,
// bank card number 20, social-security card number 9 bytes.
std::string cardInformation(const ickdll::DeviceIni& ini)
{
    return fixedWidth(ini.get("SBK", "Name"), 32) + fixedWidth(ini.get("SBK", "Sex"), 2) +
           fixedWidth(ini.get("SBK", "BirthDate"), 8) + fixedWidth(ini.get("SBK", "IdType"), 2) +
           fixedWidth(ini.get("SBK", "IdNo"), 32) + fixedWidth(ini.get("SBK", "BankCardNo"), 20) +
           fixedWidth(ini.get("SBK", "SocialCardNo"), 9);
}

// Function 3's card data: fields counted from 1, 4 card number, 6 document number, 7 name, 8 sex,
// 9 birth date; the unit, address and phone (10-12) stay empty.
std::string cardData(const ickdll::DeviceIni& ini)
{
    const std::string scripted = ini.get("SBK", "CardData");
    if (!scripted.empty())
        return scripted;
    return "###" + ini.get("SBK", "SocialCardNo") + "##" + ini.get("SBK", "IdNo") + "#" + ini.get("SBK", "Name") + "#" +
           ini.get("SBK", "Sex") + "#" + ini.get("SBK", "BirthDate") + "###";
}

// Rewrites the [SBK] keys of the script in place (numbers only, so the file's code page stays).
void writeSbkNumbers(long long balance, long long counter)
{
    const std::string path = ickdll::libraryFolder() + "ICK_DLL.ini";
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    in.close();
    std::string out;
    std::string line;
    bool inSbk = false;
    bool counterWritten = false;
    std::istringstream lines(all.str());
    auto keyIs = [](const std::string& l, const char* key) {
        const size_t n = std::strlen(key);
        return l.size() > n && l[n] == '=' && sameText(l.substr(0, n), key);
    };
    while (std::getline(lines, line)) {
        const bool cr = !line.empty() && line.back() == '\r';
        if (cr)
            line.pop_back();
        if (!line.empty() && line.front() == '[') {
            if (inSbk && !counterWritten) {
                out += "Counter=" + std::to_string(counter) + "\r\n";
                counterWritten = true;
            }
            inSbk = sameText(line, "[SBK]");
        } else if (inSbk && keyIs(line, "Balance")) {
            line = "Balance=" + std::to_string(balance);
        } else if (inSbk && keyIs(line, "Counter")) {
            line = "Counter=" + std::to_string(counter);
            counterWritten = true;
        }
        out += line + "\r\n";
    }
    if (inSbk && !counterWritten)
        out += "Counter=" + std::to_string(counter) + "\r\n";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << out;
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
        case NoWallet: message = "卡内无电子钱包"; break;
        case NotEnoughMoney: message = "电子钱包余额不足"; break;
        case UnknownFunction: message = "不支持的功能号"; break;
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

// The social-security card in the reader. Functions: 0 holder and balance, 1 holder, 2 balance,
// 3 card data. info comes in pointing at the caller's text and leaves pointing at the answer;
// balance is in fen. 0 = read.
ICK_EXPORT int SBK_YKT_ICGETINFO(const char* hospitalId, int function, char** info, int* balance)
{
    (void)hospitalId;
    const ickdll::DeviceIni ini = settings();
    g_cardInfo.clear();
    int fen = 0;
    int code = 0;
    const bool wantsBalance = function == 0 || function == 2;
    if (const int scripted = ini.getInt("SBK", "Error", 0); scripted != 0) {
        code = scripted;
    } else if (function < 0 || function > 3) {
        code = UnknownFunction;
    } else if (ini.get("SBK", "Card", "0") != "1") {
        code = NoCard;
    } else if (wantsBalance && ini.get("SBK", "Balance").empty()) {
        code = NoWallet;
    } else {
        if (wantsBalance)
            fen = ini.getInt("SBK", "Balance", 0);
        if (function == 0 || function == 1)
            g_cardInfo = cardInformation(ini);
        else if (function == 3)
            g_cardInfo = cardData(ini);
    }
    if (info)
        *info = g_cardInfo.data();
    if (balance)
        *balance = fen;
    return code;
}

// Pays from the wallet of the social-security card in the reader: amount in fen, time as
// YYYYMMDDHHMMSS. The outputs point at the library's own buffers. 0 = paid.
ICK_EXPORT int SBK_YKT_ICPURCHASE(const char* hospitalId, int amountFen, const char* time, char** upload, int* counter,
                                  int* balanceAfter, int* unused, char** account, char** idNo, char** socialNo,
                                  char** extra)
{
    (void)hospitalId;
    const ickdll::DeviceIni ini = settings();
    g_upload.clear();
    g_account.clear();
    g_idNo.clear();
    g_socialNo.clear();
    g_extra.clear();
    int code = 0;
    const long long balance = ini.getInt("SBK", "Balance", 0);
    const long long count = ini.getInt("SBK", "Counter", 0) + 1;
    if (const int scripted = ini.getInt("SBK", "PurchaseError", 0); scripted != 0)
        code = scripted;
    else if (const int error = ini.getInt("SBK", "Error", 0); error != 0)
        code = error;
    else if (ini.get("SBK", "Card", "0") != "1")
        code = NoCard;
    else if (ini.get("SBK", "Balance").empty())
        code = NoWallet;
    else if (amountFen <= 0 || amountFen > balance)
        code = NotEnoughMoney;
    if (code == 0) {
        writeSbkNumbers(balance - amountFen, count);
        g_upload = "UP" + text(time) + std::to_string(amountFen);
        g_account = ini.get("SBK", "Account", "QB" + ini.get("SBK", "SocialCardNo"));
        g_idNo = ini.get("SBK", "IdNo");
        g_socialNo = ini.get("SBK", "SocialCardNo");
        // Characters 31 to 42 carry the terminal number.
        g_extra = std::string(30, '0') + fixedWidth(ini.get("SBK", "Terminal", "ZD0000000001"), 12) + "00";
    }
    if (upload)
        *upload = g_upload.data();
    if (counter)
        *counter = code == 0 ? int(count) : 0;
    if (balanceAfter)
        *balanceAfter = code == 0 ? int(balance - amountFen) : 0;
    if (unused)
        *unused = 0;
    if (account)
        *account = g_account.data();
    if (idNo)
        *idNo = g_idNo.data();
    if (socialNo)
        *socialNo = g_socialNo.data();
    if (extra)
        *extra = g_extra.data();
    return code;
}

namespace {

std::string trimmed(const std::string& s)
{
    const size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

void logLine(const std::string& line)
{
    std::ofstream(ickdll::libraryFolder() + "ICK_DLL.log", std::ios::app) << line << "\n";
}

} // namespace

// The one-card service: answers the request file with the reply file.
ICK_EXPORT int ICK_YKT_JK_UZ()
{
    const ickdll::DeviceIni ini = settings();
    std::ifstream in(ickdll::libraryFolder() + "request_ykt.txt", std::ios::binary);
    std::map<std::string, std::string> request;
    std::string line;
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos)
            request[line.substr(0, eq)] = trimmed(line.substr(eq + 1));
    }
    const std::string flag = request["FLAG"];
    std::string card = flag == "2" ? request["CARDNO"] : ini.get("YKT", "CardNo");
    logLine("ykt " + flag + " " + card);
    if (const int result = ini.getInt("YKT", "Result", 0); result != 0)
        return result;
    std::string out = "[YKT-JK]\r\nFLAG=" + flag + "\r\n";
    for (const char* key : {"IDTYPE", "ID", "NAME", "SEX", "BIRTH", "ADDRESS", "TELEPHONE"})
        out += std::string(key) + "=" + request[key] + "\r\n";
    out += "CARDNO=" + card + "\r\n";
    out += "DEPTID=" + ini.get("YKT", "DeptId", request["DEPTID"]) + "\r\n";
    std::ofstream(ickdll::libraryFolder() + "reply_ykt.txt", std::ios::binary | std::ios::trunc) << out;
    return 0;
}

// Rewrites the card in the reader with a new number.
ICK_EXPORT int ICK_HSXK(const char* mode, int port, const char* model, const char* kind, const char* newNo,
                        const char* innerNo)
{
    (void)mode;
    (void)port;
    (void)model;
    (void)kind;
    if (const int error = settings().getInt("HSXK", "Error", 0); error != 0)
        return error;
    logLine("hsxk " + text(newNo) + " " + text(innerNo));
    return 0;
}
