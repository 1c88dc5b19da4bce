#pragma once
// The compass settings of the tune window without the window: for each row
// of the catalogue what its control shows now, the value last loaded from
// or written to the compass (the control's tag), and how it is painted; and
// the moves between the compass and those values — load a tab, clear it,
// restore it from the tags.
//
// A control's value is a text: the converted number of a text box, "1" or
// "0" for a check box or an option pair (first option = "1"), the position
// in its list for a list ("" when nothing is selected).
//
// Loading reads the tab's rows one by one through the link's wrappers, which
// report a failed read under the row's read message. A failed row keeps what
// it showed and is painted as failed; the rows after it still load. When a
// read times out (the wrapper has already asked twice) the compass is taken
// as silent: the remaining rows of the tab are marked failed without being
// asked, so the window never waits more than one read's time-outs.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "tuning/settings/settings_catalogue.h"

namespace vantor {

class CompassLink;
class Messages;
struct UnitState;

enum class Paint {
    Normal,
    Changed,     // differs from the loaded value (blue)
    ReadFailed,  // the last read of the row failed (red)
};

struct SettingState {
    std::string value;   // what the control shows
    std::string loaded;  // the tag
    Paint paint = Paint::Normal;
    bool visible = false;  // controls start hidden; only the access rule shows them
};

// ShowTabSettings modes.
enum class ShowMode { Load = 0, Clear = 1, Restore = 2 };

// The range an entry is checked against: raw limits (×10 under the
// tenth-degree rule) and the limits the refusal message names.
struct EntryRange {
    long long min = 0, max = 0;
    std::string minText, maxText;
};

class SettingsModel {
public:
    SettingsModel(CompassLink& link, Messages& messages, int unit, int accessLevel);

    // ShowTabSettings: Load, Clear or Restore one tab. Load returns false
    // when a read timed out and the rest of the tab was not asked.
    bool show(TuneTab tab, ShowMode mode);
    bool load(TuneTab tab);
    void clear(TuneTab tab);
    void restore(TuneTab tab);
    // A tab number outside 0..3 is reported ("Invalid Property tab").
    bool showTabNumber(int tab, ShowMode mode);

    const SettingState& state(Setting s) const { return m_states[index(s)]; }
    SettingState& state(Setting s) { return m_states[index(s)]; }
    const std::string& value(Setting s) const { return state(s).value; }

    // The user changed a control: the value and its paint (ToggleEntry and
    // the click rules: blue when it differs from the loaded value).
    void edit(Setting s, std::string value);
    // Escape, and the end of a failed write: back to the loaded value.
    void revert(Setting s);
    // After a successful write: the value becomes the loaded value.
    void accept(Setting s, std::string value);

    // The control differs from its tag as DirtyTab compares them: as texts
    // (so "12.0" differs from "12"); an empty check or option counts as off.
    bool dirty(Setting s) const;
    bool dirtyTab(TuneTab tab) const;
    // The comparison that paints an edit blue: numbers compare as numbers.
    bool differsFromLoaded(Setting s) const;

    // S factor and reset level are greyed while the L factor is 0.
    bool greyed(Setting s) const;
    // "Degrees" or "Mils" beside an angle, from the unit's AngleUnits.
    std::string unitsText() const;

    // The tenth-degree rule now: decimal radix, degrees and tenths.
    bool tenthDegrees() const;
    // The raw value as the control shows it ("" when a list has no entry for it).
    std::optional<std::string> shown(Setting s, long raw) const;
    // The raw value an entry is written as; nothing when not numeric.
    std::optional<long long> toRaw(Setting s, std::string_view text) const;
    EntryRange range(Setting s) const;

    bool separateMagTc() const { return m_separateMagTc; }
    void setSeparateMagTc(bool on);
    int accessLevel() const { return m_accessLevel; }
    UnitState& unit();
    const UnitState& unit() const;
    // Re-applies the access rule to every row of a tab.
    void applyVisibility(TuneTab tab);

private:
    static std::size_t index(Setting s) { return static_cast<std::size_t>(s); }
    // One row: true when read; `timedOut` when the read ended in a time-out.
    bool loadRow(const SettingRow& row, bool& timedOut);

    CompassLink& m_link;
    Messages& m_messages;
    int m_unit;
    int m_accessLevel;
    bool m_separateMagTc = false;
    std::array<SettingState, kSettingCount> m_states{};
};

}  // namespace vantor
