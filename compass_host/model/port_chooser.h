#pragma once
// The "Open COM Port" dialog without the dialog: which ports it lists, what
// its status line says, which buttons work, and what Open, Close and a
// double click do. Every change is written to the profile ("COMPort": the
// open port, or 0).
//
// A port is listed when it is the one open now, or when its device can be
// opened at this moment (by this program it could then be claimed).

#include <optional>
#include <string>
#include <vector>

#include "model/compass_host.h"

namespace orbisk {

class PortChooser {
public:
    struct Entry {
        int port = 0;
        std::string label;       // " COM3"
        std::string devicePath;  // what the number stands for here
    };

    explicit PortChooser(CompassHost& host) : m_host(host) {}

    // Lists the ports; false (after the "No Ports" box) when there is none,
    // and the dialog ends.
    bool start();

    const std::vector<Entry>& entries() const { return m_entries; }
    // Index of the selected entry, if any.
    std::optional<std::size_t> selected() const { return m_selected; }
    void select(std::optional<std::size_t> index);
    const std::string& statusText() const { return m_status; }
    // Why the last Open failed (the operating system's words); empty otherwise.
    const std::string& failureReason() const { return m_reason; }
    bool canOpen() const;
    bool canClose() const;

    // Opens the selected port; true when it opened and the dialog ends.
    bool open();
    void close();
    // True when the dialog ends.
    bool doubleClick(std::size_t index);

private:
    void afterChange(std::optional<int> failedPort = std::nullopt);
    bool selectedIsOpen() const;

    CompassHost& m_host;
    std::vector<Entry> m_entries;
    std::optional<std::size_t> m_selected;
    std::string m_status;
    std::string m_reason;
};

}  // namespace orbisk
