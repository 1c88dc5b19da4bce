/*
 * Turns the [Extended Categories] and [Extended Properties] sections into rows by splitting each
 * value on '|'. Collects the key numbers of malformed entries, and formats the message that lists
 * them. Both readers go through numberedEntries, which keeps only keys that are plain decimal
 * numbers within range, sorted by number. Categories are limited to keys 0–5 and fall back to a
 * single {0, allName} row. Properties are bounded by MaximumEntry and skip entries that begin with
 * ';'.
 */
#include "core/config/extended_catalogue.h"

#include <charconv>
#include <cmath>
#include <map>

#include "core/config/config_file.h"
#include "core/config/text_util.h"
#include "platform/profile_file.h"

namespace vantor {

namespace {

// Keys named exactly by a number 0 … last (as a reader asking for "0", "1", …
// would find them), in number order. Walking the keys that exist keeps a
// huge MaximumEntry from costing anything.
std::map<long, std::string> numberedEntries(const ConfigFile& config, const char* section, long last)
{
    std::map<long, std::string> out;
    for (const auto& [key, value] : config.entries(section)) {
        long number = -1;
        const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), number);
        // A key with trailing text, such as "3a", leaves end short of the key's end and is
        // skipped, as is any number above last.
        if (ec != std::errc() || end != key.data() + key.size() || number < 0 || number > last)
            continue;
        // from_chars reads "07" as 7, so this round trip rejects it because to_string gives "7".
        if (std::to_string(number) != key)
            continue;
        // Should the same number appear twice, emplace keeps the first one in file order.
        out.emplace(number, value);
    }
    return out;
}

}  // namespace

CatalogueRead<ExtCategory> readExtendedCategories(const ConfigFile& config, const std::string& allName)
{
    CatalogueRead<ExtCategory> result;
    for (const auto& [key, raw] : numberedEntries(config, "Extended Categories", kMaxExtCategories - 1)) {
        const std::string value = trimmed(raw);
        if (value.empty())
            continue;
        const std::vector<std::string> fields = splitFields(value, '|');
        // Two or more fields with a non-blank first field are needed. "Tilt" (one field) and "|x"
        // (blank value) both go to invalidKeys, while extra fields after the name are ignored.
        if (fields.size() > 1 && !trimView(fields[0]).empty())
            result.rows.push_back({static_cast<int>(platform::leadingNumber(fields[0])), trimmed(fields[1])});
        else
            result.invalidKeys.push_back(static_cast<int>(key));
    }
    // Also reached when every entry was invalid, so the caller gets both the {0, allName} row and
    // the list of bad keys.
    if (result.rows.empty())
        result.rows.push_back({0, allName});
    return result;
}

CatalogueRead<ExtProperty> readExtendedProperties(const ConfigFile& config)
{
    CatalogueRead<ExtProperty> result;
    const std::string maximum = config.read("Extended Properties", "MaximumEntry");
    // An empty or non-numeric MaximumEntry reads no entries at all, so not even invalid ones are
    // listed.
    if (!isNumeric(maximum))
        return result;
    const double last = std::floor(leadingDouble(maximum));
    if (last < 0)
        return result;
    // Capped at 1e9 so the double converts to long without overflow. The cost stays low because
    // only existing keys are walked.
    const long lastKey = last > 1e9 ? 1000000000L : static_cast<long>(last);
    for (const auto& [key, raw] : numberedEntries(config, "Extended Properties", lastKey)) {
        const std::string value = trimmed(raw);
        if (value.empty() || value.front() == ';')
            continue;
        const std::vector<std::string> fields = splitFields(value, '|');
        // Five or fewer fields, or a blank parameter field, make the entry invalid. "Five
        // fields|12|0|1|2" and "No number||0|1|1|text" are rejected this way.
        if (fields.size() <= 5 || trimView(fields[1]).empty()) {
            result.invalidKeys.push_back(static_cast<int>(key));
            continue;
        }
        ExtProperty p;
        p.name = trimmed(fields[0]);
        p.parameter = platform::leadingNumber(fields[1]);
        p.minimum = trimmed(fields[2]);
        p.maximum = trimmed(fields[3]);
        p.categoryBits = static_cast<int>(platform::leadingNumber(fields[4]));
        std::vector<std::string> lines;
        // Every field from the sixth on is a description line, so each further '|' starts a new
        // line.
        for (std::size_t i = 5; i < fields.size(); ++i)
            lines.push_back(trimmed(fields[i]));
        p.description = joinFields(lines, "\n");
        result.rows.push_back(std::move(p));
    }
    return result;
}

std::string invalidEntriesMessage(const std::string& heading, const std::string& configPath,
                                  const std::string& label, const std::vector<int>& keys)
{
    std::vector<std::string> numbers;
    for (int k : keys)
        numbers.push_back(std::to_string(k));
    return heading + "\n\nINI File:  " + configPath + "\n" + label + "  " + joinFields(numbers, ", ");
}

}  // namespace vantor
