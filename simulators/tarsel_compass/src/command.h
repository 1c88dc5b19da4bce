#pragma once
// The '#' configuration commands, from the compass's side.
//
//   #X?                        identity (version line)
//   #F<addr>.<bit>?            query a flag: reply "#0" or "#1"
//   #B<addr>?  #W<addr>?  #I<addr>?
//                              query a byte / unsigned word / signed word:
//                              reply "#B<addr>,<value>" (letter and address echoed)
//   #F<addr>.<bit>=<0|1>  #B<addr>=<v>  #W<addr>=<v>  #I<addr>=<v>
//                              write: reply "#!00<SS>", or "#!1<d><SS>" when refused
//
// <addr> is hexadecimal (the host sends it upper case without leading
// zeros); "*hh" and CR LF follow every line. Angle words travel in the
// selected units (numbers.h). Refusals carry one error digit:
//   1 wrong type (a byte command on a word or the reverse), 2 syntax,
//   3 unknown address, 4 bad flag (no such bit, or a flag value other than
//   0/1), 5 bad length (value longer than 7 characters), 6 write-protected,
//   7 bad data (not a number, or outside the row's range), 8 EEPROM error.

#include <cstdint>
#include <string>
#include <string_view>

#include "tarsel_sim/memory.h"

namespace tarsel_sim {

enum class CommandError : int {
    None = 0,
    WrongType = 1,
    Syntax = 2,
    UnknownAddress = 3,
    BadFlag = 4,
    BadLength = 5,
    WriteProtected = 6,
    BadData = 7,
    Eeprom = 8,
};

struct Command {
    enum class Kind { Version, Query, Write };
    Kind kind = Kind::Query;
    char letter = 0;  // 'F', 'B', 'W', 'I', or 'X' for the identity
    int address = 0;
    int bit = -1;  // flag commands
    std::string value;
};

struct ParsedCommand {
    Command command;
    CommandError error = CommandError::None;
};

// `body` is the text after '#' up to, not including, the '*' (or the end of
// the line when it carries no checksum). Finds syntax and length errors only.
ParsedCommand parseCommand(std::string_view body);

struct CommandOutcome {
    CommandError error = CommandError::None;
    std::string reply;  // the query's answer without checksum tail
};

CommandOutcome runQuery(const Command& command, const CompassMemory& memory);
// Changes `memory` only when the write is accepted.
CommandOutcome runWrite(const Command& command, CompassMemory& memory, const ProtectedRows& protectedRows);

// The address as the host writes it: upper-case hexadecimal, no leading zeros.
std::string addressText(int address);

}  // namespace tarsel_sim
