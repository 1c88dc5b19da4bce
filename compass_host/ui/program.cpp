/*
 * Builds the running program in a fixed order. The host is made in the body once its link,
 * profile, timers and message service exist, followed by the magnetic model, the help and finally
 * the main window. The destructor takes them down window first, then help, and closes the link
 * last.
 */
#include "ui/program.h"

#include "platform/locations.h"
#include "suite_help/help.h"
#include "suite_help/topics.h"

namespace orbisk {

// The message-box parent is looked up at each call, so a box shown before m_window is built has no
// parent. The dispatcher's callbacks reach m_host, which the body creates.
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
    // The options may supply a message service; otherwise the Qt one is used, both by the host and
    // by the help's not-installed notice.
    MessageService& messages = m_options.messages ? *m_options.messages : m_qtMessages;
    m_host = std::make_unique<CompassHost>(m_link, m_profile, messages, m_timers, platform::Clock::system(), logDir);

    m_model = std::make_shared<wmm::MagneticModel>();
    const std::filesystem::path file =
        m_options.wmmFile.empty() ? wmm::defaultCoefficientFile() : m_options.wmmFile;
    // A model that fails to load is dropped. The window then gets a null model, and m_modelError
    // keeps the reason.
    if (!m_model->load(file, m_modelError))
        m_model.reset();

    m_help = std::make_unique<suite_help::Help>(suite_help::HelpSetup{
        m_options.helpFile.isEmpty() ? suite_help::shippedHelpFile("Orbisk") : m_options.helpFile, "Orbisk Help",
        suite_help::topic::orbisk::kContents, {}});
    m_help->setNotInstalledHandler([m = &messages](const QString& file) {
        m->show({"Orbisk", "The help file is not installed:\n" + file.toStdString(), MessageIcon::Information});
    });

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
    m_help.reset();
    m_link.Close();
}

}  // namespace orbisk
