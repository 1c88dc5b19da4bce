#pragma once
// Where the suite keeps its files on this system. Every path a program
// writes is under one of these roots, so tests redirect them all with two
// environment variables (see docs/file-locations.md).

#include <filesystem>
#include <string>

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

// Base name of the running executable, without directory.
std::string programBaseName();

// Creates a directory and its parents; false when that fails.
bool ensureDir(const std::filesystem::path& dir);

}  // namespace platform
