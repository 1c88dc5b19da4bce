#pragma once
// The program's version information: the version and the two legal notices
// shown by the splash window and the about box.

namespace vantor {

inline constexpr int kVersionMajor = 2;
inline constexpr int kVersionMinor = 5;
inline constexpr const char* kLegalCopyright = "Copyright \u00a9 Calderan Instruments. All rights reserved.";
inline constexpr const char* kLegalTrademarks = "Tarsel and Vantor are trademarks of Calderan Instruments.";

}  // namespace vantor
