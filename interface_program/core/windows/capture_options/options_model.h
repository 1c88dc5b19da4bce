#pragma once
// The options window without its widgets: the inputs of both tabs with the
// value each showed when last loaded or saved (so a changed input can be
// shown and restored), the checks of OK and Apply with their messages, and
// the saving: the capture entries with their [Capture] lines, and the four
// calibration settings in the registry.
//
// Capture tab, one row per entry (CCD, HDG, HDT, HPR, RCD, XDR, Ascii):
// append, files in series (its box is off while appending), file name.
// Calibration tab: readings, rotation minutes (1, 2 or 4), noise, samples.

#include <array>
#include <optional>
#include <string>

#include "core/config/calibration_settings.h"
#include "core/texts/text_ids.h"

namespace platform {
class Registry;
}

namespace vantor {

class CaptureSpecs;
class ConfigFile;

// One input of the window.
struct OptionsInput {
    enum class Kind { Append, Series, File, Readings, Rotation, Noise, Samples };
    Kind kind = Kind::File;
    int row = 0;  // the entry, for the capture inputs
    bool operator==(const OptionsInput&) const = default;
};

// A value an input shows: the box's text, or the check box / list choice as "1"/"0", "2"…
struct OptionsValues {
    struct Row {
        bool append = false;
        std::string series;
        std::string file;
        bool operator==(const Row&) const = default;
    };
    std::array<Row, 7> rows;
    std::string readings, noise, samples;
    long rotation = 1;
    bool operator==(const OptionsValues&) const = default;
};

// Why OK or Apply stopped: the message and the input to focus (which takes
// back its remembered value when `restore` is set).
struct OptionsFailure {
    TextId text;
    OptionsInput input;
    bool restore = false;
};

inline constexpr std::array<long, 3> kRotationMinutes{1, 2, 4};

class OptionsModel {
public:
    OptionsModel(CaptureSpecs& specs, ConfigFile& config, platform::Registry& registry);

    // Loads the rows from the capture entries and the calibration settings
    // from the registry; false when the registry key is missing.
    bool load();
    bool registryKeyPresent() const { return m_registryKey; }

    const OptionsValues& stored() const { return m_stored; }
    // What the window shows now (the view keeps it current).
    OptionsValues shown;

    bool differs(const OptionsInput& input) const;
    bool anyDiffers() const { return !(shown == m_stored); }
    // Puts an input's remembered value back into `shown`.
    void restore(const OptionsInput& input);

    // OK and Apply: checks the inputs that may be changed now, then saves.
    // Capture inputs are left alone while capturing, calibration inputs
    // while the calibration window is open or the registry key is missing.
    std::optional<OptionsFailure> validate(bool capturing, bool calibrating) const;
    std::optional<OptionsFailure> apply(bool capturing, bool calibrating);

    // "0": a whole number; other text is left as it is.
    static std::string reformatNumber(const std::string& text);

private:
    OptionsValues fromEntries() const;

    CaptureSpecs& m_specs;
    ConfigFile& m_config;
    platform::Registry& m_registry;
    CalibrationSettings m_calibration;
    bool m_registryKey = true;
    OptionsValues m_stored;
};

}  // namespace vantor
