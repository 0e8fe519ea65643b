/*
 * Holds the two controllers' gas lists as function-local statics built on first use. It maps a
 * list entry to its controller gas table by its position, and any listed gas to the short name its
 * table holds.
 */
#include "mixer/GasLists.h"

#include <algorithm>
#include <map>

namespace gasmixer {

const std::vector<std::string>& GasListA()
{
    static const std::vector<std::string> gases{"O2", "5%H2,95%Ar", "H2", "Air", "Air2", "Air3"};
    return gases;
}

const std::vector<std::string>& GasListB()
{
    static const std::vector<std::string> gases{"Ar", "N2", "H2", "H2O"};
    return gases;
}

std::optional<int> GasTableOf(const std::vector<std::string>& list, const std::string& gas)
{
    const auto found = std::find(list.begin(), list.end(), gas);
    if (found == list.end()) return std::nullopt;
    // The table is the position plus two: in GasListA, "H2" at index 2 gives table 4.
    return static_cast<int>(found - list.begin()) + 2;
}

std::optional<std::string> GasShortName(const std::string& gas)
{
    static const std::map<std::string, std::string> names{
        {"O2", "O2"},     {"5%H2,95%Ar", "5%H2/Ar"}, {"H2", "H2"}, {"Air", "Air"}, {"Air2", "Air2"},
        {"Air3", "Air3"}, {"Ar", "Ar"},              {"N2", "N2"}, {"H2O", "H2O"}};
    const auto found = names.find(gas);
    if (found == names.end()) return std::nullopt;
    return found->second;
}

}  // namespace gasmixer
