// Stand-in of the citizen-card service's client library SMK_DLL.dll, scripted by "SMK_DLL.ini"
// beside it. Texts are length-prefixed (one length byte, at most 255 GBK bytes).
//
// [ANSWERS]      Register= Change= ChangeSSID= BuildTSID= GetFullBrxx=: the answer of each entry
//                (default "ok"; an answer containing "error" is a refusal). ChangeSSID's default is
//                the new card number: NewCardNo= of [ANSWERS], else "S" + the first id.
//                Register:<card id>= and Change:<card id>= answer for that card alone.
// [HOLDER]       F1= ... F15=: the fifteen texts PWebGetFullBrxx gives
//
// Each call appends "<entry>|<texts separated by |>" to "SMK_DLL.log" beside the library.

#include "DeviceIni.h"

#include <cstring>
#include <fstream>
#include <string>

#define SMK_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

ickdll::DeviceIni settings() { return ickdll::DeviceIni(ickdll::libraryFolder() + "SMK_DLL.ini"); }

std::string fromShort(const unsigned char* s) { return s ? std::string(reinterpret_cast<const char*>(s + 1), s[0]) : std::string(); }

void toShort(const std::string& text, unsigned char* out)
{
    if (!out)
        return;
    const size_t n = std::min<size_t>(text.size(), 255);
    out[0] = static_cast<unsigned char>(n);
    std::memcpy(out + 1, text.data(), n);
}

void log(const std::string& line)
{
    std::ofstream out(ickdll::libraryFolder() + "SMK_DLL.log", std::ios::app | std::ios::binary);
    out << line << "\n";
}

void holderCall(const char* entry, const char* answerKey, const unsigned char* const* texts, unsigned char* answer)
{
    std::string line = entry;
    for (int i = 0; i < 13; ++i) {
        line += '|';
        line += fromShort(texts ? texts[i] : nullptr);
    }
    log(line);
    // A card of its own answer ("Change:<card id>=") before the entry's answer.
    const ickdll::DeviceIni ini = settings();
    const std::string card = fromShort(texts ? texts[0] : nullptr);
    toShort(ini.get("ANSWERS", std::string(answerKey) + ":" + card, ini.get("ANSWERS", answerKey, "ok")), answer);
}

} // namespace

SMK_EXPORT void pWebRegister(const unsigned char* const* texts, unsigned char* answer)
{
    holderCall("pWebRegister", "Register", texts, answer);
}

SMK_EXPORT void PWebChangeBrxx(const unsigned char* const* texts, unsigned char* answer)
{
    holderCall("PWebChangeBrxx", "Change", texts, answer);
}

SMK_EXPORT void PWebChangeSSID(const char* first, const char* second, unsigned char* answer)
{
    const std::string a = first ? first : "", b = second ? second : "";
    log("PWebChangeSSID|" + a + "|" + b);
    const ickdll::DeviceIni ini = settings();
    toShort(ini.get("ANSWERS", "ChangeSSID", ini.get("ANSWERS", "NewCardNo", "S" + a)), answer);
}

SMK_EXPORT void PWebBuildTSID(const char* issuer, unsigned char* answer)
{
    log(std::string("PWebBuildTSID|") + (issuer ? issuer : ""));
    toShort(settings().get("ANSWERS", "BuildTSID", "T0000001"), answer);
}

SMK_EXPORT void PWebGetFullBrxx(const unsigned char* cardId, unsigned char* const* fields, unsigned char* answer)
{
    log("PWebGetFullBrxx|" + fromShort(cardId));
    const ickdll::DeviceIni ini = settings();
    for (int i = 0; i < 15; ++i) {
        std::string key = "F";
        key += std::to_string(i + 1);
        toShort(ini.get("HOLDER", key), fields ? fields[i] : nullptr);
    }
    toShort(ini.get("ANSWERS", "GetFullBrxx", "ok"), answer);
}
