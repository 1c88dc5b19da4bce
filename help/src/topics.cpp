/*
 * Holds the one table that maps each help topic number to the help file it belongs to and the page
 * it opens, and answers lookups over it. The table is a compile-time array of string views onto
 * literals. Both topicTable and findTopic therefore hand out data that stays valid for the whole
 * program. Lookups are a linear scan in table order.
 */
#include "suite_help/topics.h"

#include <algorithm>
#include <array>

namespace suite_help {

namespace {

using namespace topic;

constexpr std::array kTopics{
    Topic{kUsingHelp, "", "using-help"},
    Topic{kGettingStarted, "", "getting-started"},
    Topic{kSerialPorts, "", "troubleshooting"},

    Topic{vantor32::kContents, "Vantor32", "vantor32/contents"},
    Topic{vantor32::kMessages, "Vantor32", "vantor32/messages"},
    Topic{vantor32::kMainWindow, "Vantor32", "vantor32/main-window"},
    Topic{vantor32::kCommunicationDetails, "Vantor32", "vantor32/communication-details"},
    Topic{vantor32::kAbout, "Vantor32", "vantor32/about"},
    Topic{vantor32::kNotice, "Vantor32", "vantor32/notice-window"},
    Topic{vantor32::kLiveDisplay, "Vantor32", "vantor32/live-display"},
    Topic{vantor32::kNmeaMonitor, "Vantor32", "vantor32/nmea-monitor"},
    Topic{vantor32::kCaptureOptions, "Vantor32", "vantor32/capture-options"},
    Topic{vantor32::kCalibrationOptions, "Vantor32", "vantor32/calibration-options"},
    Topic{vantor32::kCommLog, "Vantor32", "vantor32/communication-log"},
    Topic{vantor32::kTuneLog, "Vantor32", "vantor32/tune-log"},
    Topic{vantor32::kTune, "Vantor32", "vantor32/tune-parameters"},
    Topic{vantor32::kTuneGeneral, "Vantor32", "vantor32/tune-general"},
    Topic{vantor32::kTuneTilt, "Vantor32", "vantor32/tune-tilt"},
    Topic{vantor32::kTuneMagnetic, "Vantor32", "vantor32/tune-magnetic"},
    Topic{vantor32::kTuneSerialOutput, "Vantor32", "vantor32/tune-serial-output"},
    Topic{vantor32::kCalibration, "Vantor32", "vantor32/calibration"},
    Topic{vantor32::kZReference, "Vantor32", "vantor32/z-reference"},
    Topic{vantor32::kExtended, "Vantor32", "vantor32/extended-settings"},

    Topic{wendry::kContents, "WendryDemo", "wendrydemo/contents"},
    Topic{wendry::kMessages, "WendryDemo", "wendrydemo/messages"},
    Topic{wendry::kSettings, "WendryDemo", "wendrydemo/compass-settings"},
    Topic{wendry::kGauges, "WendryDemo", "wendrydemo/gauges"},
    Topic{wendry::kText, "WendryDemo", "wendrydemo/text-output"},
    Topic{wendry::kGraph, "WendryDemo", "wendrydemo/graph"},
    Topic{wendry::kAbout, "WendryDemo", "wendrydemo/about"},

    Topic{mirrak::kContents, "MirrakDemo", "mirrakdemo/contents"},
    Topic{mirrak::kMessages, "MirrakDemo", "mirrakdemo/messages"},
    Topic{mirrak::kSettings, "MirrakDemo", "mirrakdemo/magnetometer-settings"},
    Topic{mirrak::kCompass, "MirrakDemo", "mirrakdemo/compass"},
    Topic{mirrak::kText, "MirrakDemo", "mirrakdemo/text-output"},
    Topic{mirrak::kGraph, "MirrakDemo", "mirrakdemo/graph"},
    Topic{mirrak::kAbout, "MirrakDemo", "mirrakdemo/about"},

    Topic{orbisk::kContents, "Orbisk", "orbisk/contents"},
    Topic{orbisk::kMessages, "Orbisk", "orbisk/messages"},
    Topic{orbisk::kMainWindow, "Orbisk", "orbisk/main-window"},
    Topic{orbisk::kPortDialog, "Orbisk", "orbisk/port-dialog"},
    Topic{orbisk::kStatusView, "Orbisk", "orbisk/status-view"},
    Topic{orbisk::kNavConsole, "Orbisk", "orbisk/nav-console"},
    Topic{orbisk::kPlot, "Orbisk", "orbisk/plot"},
    Topic{orbisk::kLogFiles, "Orbisk", "orbisk/log-files"},
    Topic{orbisk::kInitializations, "Orbisk", "orbisk/initializations"},
    Topic{orbisk::kStartupDefaults, "Orbisk", "orbisk/startup-defaults"},
    Topic{orbisk::kCompensation, "Orbisk", "orbisk/compensation"},
    Topic{orbisk::kWmm, "Orbisk", "orbisk/wmm"},
};

}  // namespace

// The span covers the whole array in the order written above, with no copy.
std::span<const Topic> topicTable() { return kTopics; }

std::optional<Topic> findTopic(int number)
{
    // A linear scan in table order; if a number appears twice, the earlier row wins.
    const auto it = std::find_if(kTopics.begin(), kTopics.end(), [number](const Topic& t) { return t.number == number; });
    // An unknown number gives nullopt, and Help::topicUrl then falls back to the contents topic.
    if (it == kTopics.end())
        return std::nullopt;
    // Returns a copy of the row; its views still point at the string literals, so the copy never
    // dangles.
    return *it;
}

}  // namespace suite_help
