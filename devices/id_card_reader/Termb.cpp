// Stand-in of the resident identity card reader library termb.dll: reads the scripted holder from
// "termb.ini" beside it.
//
// [READER]       Open=0: InitComm fails (default 1, the port opens)
//                Port=n: the only port that opens (default: any)
//                Card=0: no card on the reader, Read_Content fails (default 1)
// [HOLDER]       Name= Sex= Nation= Birthday= IDCode= Address= Department= StartDate= EndDate= Reserve=
//                PhotoColor=RRGGBB: the photo, a small bitmap of that colour (default 808080)
//                Photo=0: the card gives no photo
//
// Each read appends "read <IDCode>" to "termb.log" beside the library.

#include "DeviceIni.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#define TERMB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

ickdll::DeviceIni settings() { return ickdll::DeviceIni(ickdll::libraryFolder() + "termb.ini"); }

bool g_open = false;
bool g_read = false;

int copyText(const std::string& key, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    const std::string value = g_read ? settings().get("HOLDER", key) : std::string();
    const size_t n = std::min(value.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

void put16(std::vector<unsigned char>& b, uint16_t v)
{
    b.push_back(v & 0xff);
    b.push_back(v >> 8);
}

void put32(std::vector<unsigned char>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back((v >> (8 * i)) & 0xff);
}

// A 4 x 4 24-bit bitmap of one colour.
std::vector<unsigned char> bitmap(uint32_t rgb)
{
    const int w = 4, h = 4, row = w * 3;
    std::vector<unsigned char> b;
    b.push_back('B');
    b.push_back('M');
    put32(b, 54 + row * h);
    put32(b, 0);
    put32(b, 54);
    put32(b, 40);
    put32(b, w);
    put32(b, h);
    put16(b, 1);
    put16(b, 24);
    put32(b, 0);
    put32(b, row * h);
    put32(b, 2835);
    put32(b, 2835);
    put32(b, 0);
    put32(b, 0);
    for (int i = 0; i < w * h; ++i) {
        b.push_back(rgb & 0xff);
        b.push_back((rgb >> 8) & 0xff);
        b.push_back((rgb >> 16) & 0xff);
    }
    return b;
}

} // namespace

TERMB_EXPORT int InitComm(int port)
{
    const ickdll::DeviceIni ini = settings();
    const int wanted = ini.getInt("READER", "Port", 0);
    g_open = ini.getInt("READER", "Open", 1) == 1 && (wanted == 0 || wanted == port);
    g_read = false;
    return g_open ? 1 : 0;
}

TERMB_EXPORT int CloseComm()
{
    g_open = false;
    return 1;
}

TERMB_EXPORT int Authenticate() { return g_open ? 1 : 0; }

TERMB_EXPORT int Read_Content(int)
{
    g_read = g_open && settings().getInt("READER", "Card", 1) == 1;
    if (g_read) {
        std::ofstream log(ickdll::libraryFolder() + "termb.log", std::ios::app);
        log << "read " << settings().get("HOLDER", "IDCode") << "\n";
    }
    return g_read ? 1 : 0;
}

TERMB_EXPORT int SetBaseData(const char*) { return 1; }
TERMB_EXPORT int SetPhotoData(const char*) { return 1; }

TERMB_EXPORT int GetPeopleName(char* b, int n) { return copyText("Name", b, n); }
TERMB_EXPORT int GetPeopleSex(char* b, int n) { return copyText("Sex", b, n); }
TERMB_EXPORT int GetPeopleNation(char* b, int n) { return copyText("Nation", b, n); }
TERMB_EXPORT int GetPeopleAddress(char* b, int n) { return copyText("Address", b, n); }
TERMB_EXPORT int GetPeopleBirthday(char* b, int n) { return copyText("Birthday", b, n); }
TERMB_EXPORT int GetPeopleIDCode(char* b, int n) { return copyText("IDCode", b, n); }
TERMB_EXPORT int GetDepartment(char* b, int n) { return copyText("Department", b, n); }
TERMB_EXPORT int GetStartDate(char* b, int n) { return copyText("StartDate", b, n); }
TERMB_EXPORT int GetEndDate(char* b, int n) { return copyText("EndDate", b, n); }
TERMB_EXPORT int GetReserve(char* b, int n) { return copyText("Reserve", b, n); }

TERMB_EXPORT int GetPhotoBMP(char* buffer, int size)
{
    const ickdll::DeviceIni ini = settings();
    if (!g_read || ini.getInt("HOLDER", "Photo", 1) != 1)
        return 0;
    const std::string colour = ini.get("HOLDER", "PhotoColor", "808080");
    const std::vector<unsigned char> photo = bitmap(static_cast<uint32_t>(std::strtoul(colour.c_str(), nullptr, 16)));
    if (static_cast<int>(photo.size()) > size)
        return 0;
    std::memcpy(buffer, photo.data(), photo.size());
    return static_cast<int>(photo.size());
}
