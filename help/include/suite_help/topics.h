#pragma once
// Help topic numbers: what a window, a tab, a Help button or a Help command
// of a program asks the help for, and the page each number opens. The
// numbers are the programs' context ids; the table in topics.cpp is the one
// place where a number meets its page, and its tests check that every page
// is in the help file of the program that uses the number.

#include <optional>
#include <span>
#include <string_view>

namespace suite_help {

struct Topic {
    int number;
    std::string_view book;  // the help file it lives in ("Vantor32"); empty: in every program's help
    std::string_view page;  // relative to help/pages, without ".md"
};

namespace topic {

// In every program's help.
inline constexpr int kUsingHelp = 1;
inline constexpr int kGettingStarted = 2;
inline constexpr int kSerialPorts = 3;  // the common troubleshooting page

namespace vantor32 {
inline constexpr int kContents = 4000;
inline constexpr int kMessages = 4001;
inline constexpr int kMainWindow = 4010;
inline constexpr int kCommunicationDetails = 4020;
inline constexpr int kAbout = 4030;
inline constexpr int kNotice = 4040;
inline constexpr int kLiveDisplay = 4100;
inline constexpr int kNmeaMonitor = 4200;
inline constexpr int kCaptureOptions = 4300;  // the Options window; its Capture tab
inline constexpr int kCalibrationOptions = 4310;  // its Calibration tab
inline constexpr int kCommLog = 4400;
inline constexpr int kTuneLog = 4450;
inline constexpr int kTune = 4490;  // the window; each tab has its own
inline constexpr int kTuneGeneral = 4500;
inline constexpr int kTuneTilt = 4600;
inline constexpr int kTuneMagnetic = 4700;
inline constexpr int kTuneSerialOutput = 4800;
inline constexpr int kCalibration = 4900;
inline constexpr int kZReference = 5000;
inline constexpr int kExtended = 5100;
}  // namespace vantor32

namespace wendry {
inline constexpr int kContents = 6000;
inline constexpr int kMessages = 6001;
inline constexpr int kSettings = 6010;
inline constexpr int kGauges = 6020;
inline constexpr int kText = 6030;
inline constexpr int kGraph = 6040;
inline constexpr int kAbout = 6050;
}  // namespace wendry

namespace mirrak {
inline constexpr int kContents = 7000;
inline constexpr int kMessages = 7001;
inline constexpr int kSettings = 7010;
inline constexpr int kCompass = 7020;
inline constexpr int kText = 7030;
inline constexpr int kGraph = 7040;
inline constexpr int kAbout = 7050;
}  // namespace mirrak

namespace orbisk {
inline constexpr int kContents = 8000;
inline constexpr int kMessages = 8001;
inline constexpr int kMainWindow = 8010;
inline constexpr int kPortDialog = 8020;
inline constexpr int kStatusView = 8030;
inline constexpr int kNavConsole = 8040;
inline constexpr int kPlot = 8050;
inline constexpr int kLogFiles = 8060;
inline constexpr int kInitializations = 8100;
inline constexpr int kStartupDefaults = 8200;
inline constexpr int kCompensation = 8300;
inline constexpr int kWmm = 8400;
}  // namespace orbisk

}  // namespace topic

// Every topic of the suite.
std::span<const Topic> topicTable();

// The topic of a number; nothing for a number the table does not know.
std::optional<Topic> findTopic(int number);

}  // namespace suite_help
