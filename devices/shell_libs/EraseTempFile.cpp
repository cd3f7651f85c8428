// Stand-in of EraseTempFile: DelDirFromFileType removes the files of the folder whose names match
// one of the ";"-separated patterns (only "*" wildcards, case ignored) and records the call in
// "EraseTempFile.log" beside itself.

#include "DeviceIni.h"

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

// The call is logged before the folder is opened, so a folder that cannot be opened still leaves a
// line. Patterns are lowered once when split, and each entry's name is lowered for the test.
#define ETF_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// A star either matches nothing, moving on in the pattern, or takes one character and stays. With
// "*.tmp" and "a.tmp" it takes "a", then the rest matches literally.
bool wildcard(const char* p, const char* s)
{
    if (*p == '\0')
        return *s == '\0';
    if (*p == '*')
        return wildcard(p + 1, s) || (*s && wildcard(p, s + 1));
    return *s && *p == *s && wildcard(p + 1, s + 1);
}

} // namespace

ETF_EXPORT int DelDirFromFileType(const char* folder, const char* patterns)
{
    std::string dir = folder ? folder : "";
    std::ofstream(ickdll::libraryFolder() + "EraseTempFile.log", std::ios::app | std::ios::binary)
        << dir << '|' << (patterns ? patterns : "") << '\n';
    std::vector<std::string> list;
    std::string p = patterns ? patterns : "";
    size_t start = 0;
    // With "a;" the last pass starts at 2, the text's length, and yields an empty piece, which is
    // dropped.
    while (start <= p.size()) {
        const size_t end = p.find(';', start);
        const std::string one = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!one.empty())
            list.push_back(lower(one));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    // An empty folder name stays empty and fails here, giving 0; 1 means the folder was read, even
    // if nothing matched.
    DIR* d = opendir(dir.c_str());
    if (!d)
        return 0;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        for (const std::string& pattern : list)
            if (wildcard(pattern.c_str(), lower(name).c_str())) {
                unlink((dir + name).c_str());
                break;
            }
    }
    closedir(d);
    return 1;
}
