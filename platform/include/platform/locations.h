#pragma once
// Where the suite keeps its files on this system. Every path a program
// writes is under one of these roots, so tests redirect them all with two
// environment variables (see docs/file-locations.md).

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// Per-user settings: the registry stand-in, the serial port map, and the
// configuration files a user keeps. $VANTOR_CONFIG_HOME, else
// $XDG_CONFIG_HOME/vantor, else ~/.config/vantor.
std::filesystem::path userConfigDir();

// Per-user data the programs write: log files, captured sentences.
// $VANTOR_DATA_HOME, else $XDG_DATA_HOME/vantor, else ~/.local/share/vantor.
std::filesystem::path userDataDir();

// The directory of the running executable (or of the shared library that
// contains `addressInside`, when given), where shipped files live.
std::filesystem::path programDir();
std::filesystem::path moduleDir(const void* addressInside);

// Machine-wide settings that serve users who have none of their own (the
// control's registration made when the suite is installed), most important
// first: $VANTOR_SYSTEM_CONFIG_DIRS (colon-separated; set but empty means
// none) when set, else each absolute entry of $XDG_CONFIG_DIRS (default
// /etc/xdg) with "vantor" appended.
std::vector<std::filesystem::path> systemConfigDirs();

// Where the running program's shipped read-only files are (numbered texts,
// default configuration, magnetic model coefficients): <prefix>/share/vantor
// when the program runs from an installed tree (<prefix>/bin), otherwise the
// program's own directory (a build tree).
std::filesystem::path shippedDataDir();

// Where the control library is: <prefix>/lib/vantor in an installed tree,
// otherwise the program's own directory.
std::filesystem::path shippedLibraryDir();

// Base name of the running executable, without directory.
std::string programBaseName();

// Creates a directory and its parents; false when that fails.
bool ensureDir(const std::filesystem::path& dir);

}  // namespace platform
