#pragma once
// The help topics the program opens, in one place: the help file maps each
// number to its page. Until the help file is installed every one of them
// says so, as the Help menu does.

namespace vantor {

enum class HelpTopic : int {
    Contents = 0,
    // The tune window, one topic per tab.
    TuneGeneral = 4500,
    TuneTilt = 4600,
    TuneMagnetic = 4700,
    TuneSerial = 4800,
};

}  // namespace vantor
