#pragma once
// The extended-settings catalogue that [Extended Categories] and
// [Extended Properties] of the configuration file describe.
//
//   [Extended Categories]
//   0=1|Magnetics                 category value | name
//   [Extended Properties]
//   MaximumEntry=2
//   0=Gain pot|76|0|255|1|Gain of the magnetometer amplifier|Takes effect at once
//   1=;a comment
//
// A property needs more than five fields and a parameter number; a category
// needs two fields and a value. Entries in other shapes are collected by key
// number so one message can list them; they are then ignored.

#include <string>
#include <vector>

namespace vantor {

class ConfigFile;

struct ExtCategory {
    int value = 0;
    std::string name;
    bool operator==(const ExtCategory&) const = default;
};

struct ExtProperty {
    std::string name;
    long parameter = 0;
    std::string minimum;
    std::string maximum;
    int categoryBits = 0;
    std::string description;  // description lines joined by "\n"
    bool operator==(const ExtProperty&) const = default;
};

template <typename Row>
struct CatalogueRead {
    std::vector<Row> rows;
    std::vector<int> invalidKeys;
};

inline constexpr int kMaxExtCategories = 6;

// Keys "0" to "5"; with no valid category, the single row {0, allName}.
CatalogueRead<ExtCategory> readExtendedCategories(const ConfigFile& config, const std::string& allName);
CatalogueRead<ExtProperty> readExtendedProperties(const ConfigFile& config);

// The text of the message that lists invalid entries: the heading text, an
// empty line, "INI File:" and the file, then the label and the key numbers.
std::string invalidEntriesMessage(const std::string& heading, const std::string& configPath,
                                  const std::string& label, const std::vector<int>& keys);

}  // namespace vantor
