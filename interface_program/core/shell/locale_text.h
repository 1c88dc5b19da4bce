#pragma once
// Dates and times in the user's own formats (the locale Qt reports), where
// the program writes "the system's" short date or long time: the lines that
// open and close the communication log and the stamps of capture lines.

#include <chrono>
#include <string>

namespace vantor {

// The short date, e.g. "3/5/24" in the United States, "05/03/2024" in Britain.
std::string localeShortDate(std::chrono::system_clock::time_point when);
// The long time without a time zone, e.g. "2:07:09 PM", "14:07:09".
std::string localeLongTime(std::chrono::system_clock::time_point when);
// Short date, a blank, long time.
std::string localeDateTime(std::chrono::system_clock::time_point when);

}  // namespace vantor
