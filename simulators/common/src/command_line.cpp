/*
 * Takes an option's value from the following argument and checks it as a number, ending the
 * process with status 2 and a --help hint when the value is missing or malformed.
 */
#include "sim_common/command_line.h"

#include <cstdio>
#include <cstdlib>

namespace sim_common {

const char* CommandLine::value()
{
    if (m_index + 1 >= m_argc)
        fail(std::string(m_option) + " needs a value");
    // The pre-increment consumes the value, so the next call to next() moves past it.
    return m_argv[++m_index];
}

double CommandLine::number()
{
    const char* text = value();
    const auto v = parseNumber(text);
    if (!v)
        fail(std::string(m_option) + " needs a number, not \"" + text + "\"");
    return *v;
}

void CommandLine::fail(const std::string& message) const
{
    std::fprintf(stderr, "%s: %s\n(%s --help lists the options)\n", m_program, message.c_str(), m_program);
    std::exit(2);
}

}  // namespace sim_common
