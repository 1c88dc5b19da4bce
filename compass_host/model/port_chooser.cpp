#include "model/port_chooser.h"

#include "platform/port_map.h"

namespace orbisk {

bool PortChooser::start()
{
    m_entries.clear();
    m_selected.reset();
    const int open = m_host.port();
    for (int port = CModuleLink::kFirstPort; port <= CModuleLink::kLastPort; ++port) {
        if (port != open && !platform::PortMap::canOpen(port))
            continue;
        m_entries.push_back({port, " COM" + std::to_string(port), platform::PortMap::devicePath(port)});
        if (port == open)
            m_selected = m_entries.size() - 1;
    }
    if (m_entries.empty()) {
        m_host.messages().show({"No Ports", "There are no available COM ports.", MessageIcon::Error});
        return false;
    }
    afterChange();
    return true;
}

void PortChooser::select(std::optional<std::size_t> index)
{
    m_selected = index && *index < m_entries.size() ? index : std::nullopt;
}

bool PortChooser::selectedIsOpen() const
{
    return m_selected && m_host.portOpen() && m_entries[*m_selected].port == m_host.port();
}

bool PortChooser::canOpen() const { return m_selected && !selectedIsOpen(); }
bool PortChooser::canClose() const { return selectedIsOpen(); }

bool PortChooser::open()
{
    if (!canOpen())
        return false;
    const int port = m_entries[*m_selected].port;
    const bool ok = m_host.openPort(port);
    m_reason = ok ? std::string() : m_host.link().LastError();
    afterChange(ok ? std::nullopt : std::optional<int>(port));
    return ok;
}

void PortChooser::close()
{
    m_host.closePort();
    m_selected.reset();
    m_reason.clear();
    afterChange();
}

bool PortChooser::doubleClick(std::size_t index)
{
    select(index);
    if (selectedIsOpen())
        return true;
    return open();
}

void PortChooser::afterChange(std::optional<int> failedPort)
{
    const int open = m_host.portOpen() ? m_host.port() : 0;
    m_host.profile().setComPort(open);
    if (open > 0)
        m_status = "COM" + std::to_string(open) + " is open.";
    else if (failedPort)
        m_status = "COM" + std::to_string(*failedPort) + " failed to open.";
    else
        m_status = "No COM port open.";
}

}  // namespace orbisk
