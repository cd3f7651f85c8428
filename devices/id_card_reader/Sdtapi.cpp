// Stand-in of the desktop identity-card reader library sdtapi.dll: reads the scripted holder from
// "sdtapi.ini" beside it and hands it over as the card's UCS-2 text block.
//
// [READER]       Port=n: the only port that opens (default: any); Open=0: no port opens
//                Card=0: no card on the reader (SDT_StartFindIDCard fails)
//                Select=n: the result of SDT_SelectIDCard (default 0x90; 0x81 = not a valid card)
//                Read=0: SDT_ReadBaseMsg fails
// [HOLDER]       (UTF-8) Name= Sex= (code) Nation= (code) Birth= (YYYYMMDD) Address= IDCode= Office= Validity=
//
// Each call appends its entry's name to "sdtapi.log" beside the library.

#include "DeviceIni.h"

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#define SDT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

ickdll::DeviceIni sdtSettings() { return ickdll::DeviceIni(ickdll::libraryFolder() + "sdtapi.ini"); }

void sdtLog(const std::string& entry) { std::ofstream(ickdll::libraryFolder() + "sdtapi.log", std::ios::app) << entry << "\n"; }

// UTF-8 (the settings file's text) to the UTF-16 code units of the card's block.
std::u16string utf16(const std::string& utf8)
{
    std::u16string out;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        char32_t cp = 0;
        int n = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 6 && i + 1 < utf8.size()) {
            cp = ((c & 0x1F) << 6) | (utf8[i + 1] & 0x3F);
            n = 2;
        } else if ((c >> 4) == 14 && i + 2 < utf8.size()) {
            cp = ((c & 0x0F) << 12) | ((utf8[i + 1] & 0x3F) << 6) | (utf8[i + 2] & 0x3F);
            n = 3;
        } else {
            cp = u'?';
        }
        out.push_back(static_cast<char16_t>(cp));
        i += n;
    }
    return out;
}

// The raw UTF-8 value of a key: the INI file is read again without conversion.
std::string rawValue(const std::string& section, const std::string& key)
{
    std::ifstream in(ickdll::libraryFolder() + "sdtapi.ini", std::ios::binary);
    std::string line, current;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '[') {
            current = line.substr(1, line.find(']') - 1);
            continue;
        }
        const size_t eq = line.find('=');
        if (current == section && eq != std::string::npos && line.substr(0, eq) == key)
            return line.substr(eq + 1);
    }
    return {};
}

// A field of the block: the text padded with blanks to its width in characters.
void field(std::u16string& block, const std::string& key, size_t width)
{
    std::u16string v = utf16(rawValue("HOLDER", key)).substr(0, width);
    v.resize(width, u' ');
    block += v;
}

int portOpen(int port)
{
    const ickdll::DeviceIni ini = sdtSettings();
    const int wanted = ini.getInt("READER", "Port", 0);
    return ini.getInt("READER", "Open", 1) == 1 && (wanted == 0 || wanted == port);
}

} // namespace

SDT_EXPORT int SDT_OpenPort(int port)
{
    sdtLog("SDT_OpenPort");
    return portOpen(port) ? 0x90 : 0x01;
}

SDT_EXPORT int SDT_StartFindIDCard(int port, unsigned char* work, int)
{
    sdtLog("SDT_StartFindIDCard");
    if (work)
        std::memset(work, 0, 4);
    return portOpen(port) && sdtSettings().getInt("READER", "Card", 1) == 1 ? 0x9F : 0x80;
}

SDT_EXPORT int SDT_SelectIDCard(int, unsigned char* work, int)
{
    sdtLog("SDT_SelectIDCard");
    if (work)
        std::memset(work, 0, 4);
    return sdtSettings().getInt("READER", "Select", 0x90);
}

SDT_EXPORT int SDT_ReadBaseMsg(int, unsigned char* text, unsigned int* textLen, unsigned char* photo, unsigned int* photoLen, int)
{
    sdtLog("SDT_ReadBaseMsg");
    if (sdtSettings().getInt("READER", "Read", 1) != 1)
        return 0x41;
    std::u16string block;
    field(block, "Name", 15);
    field(block, "Sex", 1);
    field(block, "Nation", 2);
    field(block, "Birth", 8);
    field(block, "Address", 35);
    field(block, "IDCode", 18);
    field(block, "Office", 15);
    field(block, "Validity", 16);
    block.resize(128, u' ');
    for (size_t i = 0; i < block.size(); ++i) {
        text[2 * i] = static_cast<unsigned char>(block[i] & 0xFF);
        text[2 * i + 1] = static_cast<unsigned char>(block[i] >> 8);
    }
    if (textLen)
        *textLen = static_cast<unsigned int>(block.size() * 2);
    if (photo)
        std::memset(photo, 0x5A, 16);
    if (photoLen)
        *photoLen = 16;
    return 0x90;
}

SDT_EXPORT int SDT_ClosePort(int)
{
    sdtLog("SDT_ClosePort");
    return 0x90;
}
