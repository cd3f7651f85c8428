#pragma once

#include <map>
#include <string>
#include <vector>

namespace ickdll {

// The stand-in's own settings file, read the way the workstation's INI files are read: sections
// and keys without case, the first of a repeated key counts, values trimmed. Values come back in
// GBK, the code page the library speaks to the program: a UTF-8 file is converted.
class DeviceIni {
public:
    explicit DeviceIni(const std::string& path);
    std::string get(const std::string& section, const std::string& key, const std::string& def = {}) const;
    int getInt(const std::string& section, const std::string& key, int def) const;

private:
    std::map<std::string, std::string> m_values;   // "section\nkey" in lower case
};

// UTF-8 to GBK; the text unchanged when it is no valid UTF-8 (already GBK).
std::string utf8ToGbk(const std::string& text);
// The folder this library was loaded from, with a trailing "/"; the current folder when unknown.
std::string libraryFolder();

// An amount in fen: "12.5" 1250, "-3" -300, places after the second dropped; anything
// unreadable counts 0. And back: 1250 "12.50".
long long fenOf(const std::string& text);
std::string yuanOf(long long fen);

// A text cut at each `sep`: "a||b" gives "a", "", "b".
std::vector<std::string> splitFields(const std::string& text, char sep);
// A stand-in's own book of what it did, one "|"-separated line each; empty lines skipped, nothing
// when the file is missing.
std::vector<std::vector<std::string>> readBook(const std::string& path);

} // namespace ickdll
