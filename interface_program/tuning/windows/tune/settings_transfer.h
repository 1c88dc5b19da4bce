#pragma once
// Save Settings and Load Settings of the tune window, without the window:
// every compass parameter into a settings file, and a settings file back to
// the compass — first the plan (what would change, what is refused and
// why), then, once the user agrees, the writes, each one on the tune log.
//
// The access level decides what may be written: the rows of the tune
// window as it shows them at that level, the output rates always, and every
// other parameter at level 3 only.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "tarsel/settings_file.h"

namespace vantor {

class CompassLink;
class Messages;
class TuneLog;

// Whether a level may write a parameter.
bool mayWriteAtLevel(int parameter, int accessLevel);

class SettingsTransfer {
public:
    SettingsTransfer(CompassLink& link, Messages& messages, int unit, int accessLevel, TuneLog* tuneLog,
                     std::function<std::chrono::system_clock::time_point()> now);

    // Every parameter of the compass, with its identity and the date.
    tarsel::settings::SettingsFile readCompass();
    // The file's name a save proposes: serial number and date.
    std::string proposedName() const;

    struct Preview {
        tarsel::settings::Parsed parsed;
        tarsel::settings::Plan plan;
        std::string readError;  // the compass's values could not be read: nothing may be written
    };
    Preview prepare(std::string_view text);
    // The question (or the notice, when nothing would be written) of a preview.
    std::string previewText(const Preview& preview);

    struct Outcome {
        int written = 0;
        std::vector<tarsel::settings::PlanRow> failed;  // reason: the result text
        bool stopped = false;  // a write timed out: the rest was not tried
    };
    // Writes the plan's rows in order, one tune-log line each.
    Outcome write(const tarsel::settings::Plan& plan);

private:
    tarsel::settings::Identity identity();

    CompassLink& m_link;
    Messages& m_messages;
    int m_unit;
    int m_accessLevel;
    TuneLog* m_tuneLog;
    std::function<std::chrono::system_clock::time_point()> m_now;
};

}  // namespace vantor
