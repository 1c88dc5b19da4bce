#pragma once
// What the extended-settings window does, without the window: the settings
// that [Extended Properties] lists, by [Extended Categories]; reading one
// setting's raw value and writing a new one within its limits; the tune-log
// line of every write; the follow-ups for the parameters other parts of the
// program mirror; and the question before closing with an unwritten edit.
//
// Reads and writes go through the link with no error text (one attempt, no
// message from the wrapper): this window reports failures itself.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/config/extended_catalogue.h"

namespace vantor {

class CompassLink;
class ConfigFile;
class Messages;
class TuneLog;
struct ProgramState;

struct ExtendedDeps {
    CompassLink& link;
    Messages& messages;
    ProgramState& state;
    ConfigFile& config;
    TuneLog* tuneLog;
    const std::vector<ExtCategory>& categories;
    const std::vector<ExtProperty>& properties;
    std::function<void(double seconds)> pause;
    std::function<void()> ratesChanged;  // the views that show the output rates refresh
    std::function<std::chrono::system_clock::time_point()> now = [] { return std::chrono::system_clock::now(); };
};

class ExtendedModel {
public:
    explicit ExtendedModel(ExtendedDeps deps);

    // The category shown at opening: [Application] Category when it is 0 to 3
    // and has a category, else the first.
    int startingCategory() const;
    const std::vector<ExtCategory>& categories() const { return m_d.categories; }
    const std::string& propertyName(std::size_t row) const { return m_d.properties.at(row).name; }
    // Choosing a category: the properties whose bits contain all of the
    // category's bits, sorted by name (indices into the property table).
    // The choice is stored as [Application] Category.
    std::vector<std::size_t> chooseCategory(int position);
    const std::vector<std::size_t>& listed() const { return m_listed; }

    // Choosing a setting: reads its present raw value (9105 when that fails).
    void chooseProperty(std::optional<std::size_t> row);
    const ExtProperty* property() const;

    // The value box changed; returns the text it should show (a non-numeric
    // entry other than "" or "-" goes back to the loaded value).
    std::string edit(const std::string& text);
    const std::string& value() const { return m_value; }
    const std::string& loaded() const { return m_loaded; }
    bool modified() const { return m_modified; }

    enum class Refusal { None, NotNumeric, BelowMinimum, AboveMaximum, NoSetting, WriteFailed };
    // ApplyValue: true when written.
    bool apply();
    Refusal lastRefusal() const { return m_refusal; }

    // QueryUnload: true when the window may close (asks about an unwritten edit).
    bool mayClose();

private:
    void followUp(long parameter, long value);

    ExtendedDeps m_d;
    std::vector<std::size_t> m_listed;
    std::optional<std::size_t> m_row;
    std::string m_value;
    std::string m_loaded;
    bool m_modified = false;
    bool m_loading = false;
    Refusal m_refusal = Refusal::None;
};

}  // namespace vantor
