#include "ui/program.h"

#include "platform/locations.h"

namespace orbisk {

Program::Program(ProgramOptions options)
    : m_options(std::move(options)), m_qtMessages([this]() -> QWidget* { return m_window.get(); }),
      m_dispatcher([this] { m_host->onMessageArrived(); }, [this] { m_host->onLineLost(); }),
      m_link(&m_dispatcher)
{
    std::filesystem::path logDir = m_options.logDirectory;
    if (logDir.empty()) {
        logDir = platform::userDataDir() / "LogFiles";
        platform::ensureDir(logDir);
    }
    MessageService& messages = m_options.messages ? *m_options.messages : m_qtMessages;
    m_host = std::make_unique<CompassHost>(m_link, m_profile, messages, m_timers, platform::Clock::system(), logDir);

    m_model = std::make_shared<wmm::MagneticModel>();
    const std::filesystem::path file =
        m_options.wmmFile.empty() ? wmm::defaultCoefficientFile() : m_options.wmmFile;
    if (!m_model->load(file, m_modelError))
        m_model.reset();

    if (m_options.startPort > 0)
        m_profile.setComPort(m_options.startPort);

    m_window = std::make_unique<MainWindow>(*m_host, m_model);
    if (m_options.chooseLogFile)
        m_window->setLogFileChooser(m_options.chooseLogFile);
}

Program::~Program()
{
    // The window first (it may hold dialogs registered with the host), then
    // the port, so no notice arrives for a host that is gone.
    m_window.reset();
    m_link.Close();
}

}  // namespace orbisk
