#pragma once
// Walks a simulator program's options, ending the program with a usage
// message (exit status 2) when an option's value is missing or malformed.
//
//   sim_common::CommandLine cl("wendry-sim", argc, argv);
//   while (cl.next()) {
//       if (cl.is("--rate")) config.rateHz = cl.number();
//       else cl.fail("unknown option " + std::string(cl.option()));
//   }

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "sim_common/options.h"

namespace sim_common {

class CommandLine {
public:
    CommandLine(const char* program, int argc, char** argv) : m_program(program), m_argc(argc), m_argv(argv) {}

    // Moves to the next option; false when none is left.
    bool next()
    {
        if (++m_index >= m_argc)
            return false;
        m_option = m_argv[m_index];
        return true;
    }
    std::string_view option() const { return m_option; }
    bool is(std::string_view name) const { return option() == name; }

    // The option's value (the next argument).
    const char* value();
    double number();
    template <std::size_t N>
    std::array<double, N> numbers()
    {
        const char* text = value();
        const auto list = parseNumberList(text, N);
        if (!list)
            fail(std::string(option()) + " needs " + std::to_string(N) + " numbers separated by commas");
        std::array<double, N> out{};
        std::copy(list->begin(), list->end(), out.begin());
        return out;
    }

    [[noreturn]] void fail(const std::string& message) const;

private:
    const char* m_program;
    int m_argc;
    char** m_argv;
    int m_index = 0;
    std::string_view m_option;
};

}  // namespace sim_common
