/*
 * Gives the device libraries their settings lookup, GBK conversion, amount arithmetic and
 * "|"-separated records. The DeviceIni constructor reads a whole file once, converts it to GBK and
 * fills a map; the getters then search only that map, so a later change to the file shows only in
 * a newly built object. Section and key pass through the same lowercasing on storing and on
 * lookup, which is what makes them match.
 */
#include "DeviceIni.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fstream>
#include <iconv.h>
#include <sstream>

namespace ickdll {

namespace {

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::string trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

bool convert(const std::string& text, std::string& out)
{
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == iconv_t(-1))
        return false;
    std::string in = text;
    // A UTF-8 character takes at least one byte and a GBK one at most two, so twice the input
    // length always suffices; the unused tail is cut off after the conversion.
    out.assign(text.size() * 2 + 4, '\0');
    char* src = in.data();
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (rc == size_t(-1))
        return false;
    out.resize(out.size() - dstLeft);
    return true;
}

} // namespace

std::string utf8ToGbk(const std::string& text)
{
    std::string out;
    return convert(text, out) ? out : text;
}

std::string libraryFolder()
{
    Dl_info info{};
    // The address of this very function makes dladdr report the module that contains it, not the
    // main program.
    if (dladdr(reinterpret_cast<void*>(&libraryFolder), &info) && info.dli_fname) {
        std::string path = info.dli_fname;
        const auto slash = path.rfind('/');
        if (slash != std::string::npos)
            return path.substr(0, slash + 1);
    }
    return "./";
}

DeviceIni::DeviceIni(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened leaves the map empty, so each lookup gives its default.
    if (!in)
        return;
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    // The byte order mark must go first, or a section header on the first line would not begin
    // with "[".
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    text = utf8ToGbk(text);

    std::istringstream lines(text);
    std::string line;
    std::string section;
    while (std::getline(lines, line)) {
        line = trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            section = lower(trim(line.substr(1, line.size() - 2)));
            continue;
        }
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string value = trim(line.substr(eq + 1));
        // Quotes come off after trimming, so blanks inside them survive; the size check keeps a
        // lone quote from counting as both ends.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // emplace leaves an existing entry alone, so the first value stays. No line holds a
        // newline, so the joined key stays unambiguous.
        m_values.emplace(section + "\n" + lower(trim(line.substr(0, eq))), value);
    }
}

std::string DeviceIni::get(const std::string& section, const std::string& key, const std::string& def) const
{
    const auto it = m_values.find(lower(section) + "\n" + lower(key));
    // A key present with an empty value gives the empty text, not def.
    return it == m_values.end() ? def : it->second;
}

int DeviceIni::getInt(const std::string& section, const std::string& key, int def) const
{
    const std::string v = get(section, key);
    if (v.empty())
        return def;
    char* end = nullptr;
    const long n = std::strtol(v.c_str(), &end, 10);
    // Trailing characters reject the whole number: "12x" gives def.
    return (end && *end == '\0') ? int(n) : def;
}

long long fenOf(const std::string& text)
{
    long long whole = 0, part = 0;
    int digits = 0;
    bool negative = false, dot = false;
    for (char c : text) {
        if (c == '-' && whole == 0 && !dot)
            negative = true;
        else if (c == '.')
            dot = true;
        else if (c >= '0' && c <= '9') {
            if (!dot)
                whole = whole * 10 + (c - '0');
            else if (digits < 2)
                part = part * 10 + (c - '0'), ++digits;
        } else if (c != ' ')
            return 0;
    }
    // For "12.5" part is 5 after one digit and becomes 50, giving 1200 + 50 = 1250.
    if (digits == 1)
        part *= 10;
    const long long v = whole * 100 + part;
    return negative ? -v : v;
}

std::string yuanOf(long long fen)
{
    char buf[40];
    const long long a = fen < 0 ? -fen : fen;
    // The sign is printed separately because -5 / 100 is 0 and would lose it: -5 gives "-0.05".
    std::snprintf(buf, sizeof buf, "%s%lld.%02lld", fen < 0 ? "-" : "", a / 100, a % 100);
    return buf;
}

std::vector<std::string> splitFields(const std::string& text, char sep)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        const size_t p = text.find(sep, start);
        // The rest after the last separator is always added, so "a|" gives "a" and "", and an
        // empty text gives one empty field.
        out.push_back(text.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos)
            return out;
        start = p + 1;
    }
}

std::vector<std::vector<std::string>> readBook(const std::string& path)
{
    std::vector<std::vector<std::string>> out;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            out.push_back(splitFields(line, '|'));
    return out;
}

} // namespace ickdll
