#pragma once

#include <map>
#include <string>

namespace his::closing {

// The cells of a statistic (row | column -> amount text) that differ from the test's own, one a
// line; empty when they agree.
inline std::string cellDiff(const std::map<std::string, std::string>& got, const std::map<std::string, std::string>& want)
{
    std::string diff;
    for (const auto& [k, v] : want)
        if (!got.count(k) || got.at(k) != v)
            diff += "\n  " + k + ": want " + v + ", got " + (got.count(k) ? got.at(k) : std::string("none"));
    for (const auto& [k, v] : got)
        if (!want.count(k))
            diff += "\n  " + k + ": got " + v + ", want none";
    return diff;
}

} // namespace his::closing
