#pragma once
// Orbisk's main window: the message list filling it, menus, toolbar and
// status bar, the Status View and the plot as docks, and the Nav Console.
// A thin view over CompassHost: commands go to the host, and the host tells
// the window what to show through HostView.

#include <QFont>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>

#include "model/compass_host.h"

class QAction;
class QActionGroup;
class QDockWidget;
class QLabel;
class QToolBar;

namespace wmm {
class MagneticModel;
}

namespace orbisk {

class AttitudePlot;
class MessageListView;
class NavConsole;
class StatusViewWidget;

class MainWindow final : public QMainWindow, public HostView {
    Q_OBJECT
public:
    enum class Command {
        ComPort,
        LogOpen,
        LogClose,
        LogBump,
        Exit,
        Toolbar,
        StatusBar,
        StatusView,
        NavConsole,
        Plot,
        Font,
        SerialNo,
        Initialize,
        ResetModule,
        SelfTest,
        StartupDefaults,
        MagDecl,
        Baud4800,
        Baud9600,
        Baud19200,
        Baud38400,
        CompStatus,
        CompStart,
        CompAbort,
        CompRevert,
        HelpContents,
        HelpSearch,
        HelpHowTo,
        About,
    };

    // How the window asks for a log file; tests replace the file dialog.
    using LogFileChooser =
        std::function<std::optional<std::filesystem::path>(const std::filesystem::path&, const std::string&)>;

    MainWindow(CompassHost& host, std::shared_ptr<const wmm::MagneticModel> model);
    ~MainWindow() override;

    void setLogFileChooser(LogFileChooser chooser) { m_chooseLogFile = std::move(chooser); }

    QAction* action(Command command) const { return m_actions.at(command); }
    // The toolbar's button for a command, null when it has none.
    QAction* toolAction(Command command) const;
    QToolBar* toolbar() const { return m_toolbar; }
    MessageListView* messageList() const { return m_list; }
    StatusViewWidget* statusView() const { return m_statusView; }
    QDockWidget* statusDock() const { return m_statusDock; }
    QDockWidget* plotDock() const { return m_plotDock; }
    AttitudePlot* plot() const { return m_plot; }
    NavConsole* navConsole() const;
    QLabel* loggingPane() const { return m_loggingPane; }
    QLabel* versionPane() const { return m_versionPane; }
    QLabel* portPane() const { return m_portPane; }
    QLabel* lostPane() const { return m_lostPane; }
    const QFont& displayFont() const { return m_font; }
    void setDisplayFont(const QFont& font);

    // ---- HostView
    void runPortDialog() override;
    void postInitialValues(const InitialValues& values) override;
    std::optional<std::filesystem::path> chooseLogFile(const std::filesystem::path& directory,
                                                       const std::string& proposed) override;
    void lineAdded() override;
    void attitudeShown(const Attitude& attitude) override;
    void statusViewBlanked() override;
    void stateChanged() override;
    void versionShown() override;

    // Runs a command as its menu item does.
    void run(Command command);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void buildToolbar();
    void buildStatusBar();
    void wire();
    QAction* add(QMenu* menu, Command command, const QString& text, const QString& prompt = {});
    void setNavConsoleShown(bool shown);
    void setStatusViewShown(bool shown);
    void chooseFont();
    void showAbout();
    void openHelp(Command command);
    void openStartupDefaults();
    void openCompensation();
    void openWmm();
    void openInitialValues(const InitialValues& values);

    CompassHost& m_host;
    std::shared_ptr<const wmm::MagneticModel> m_model;
    LogFileChooser m_chooseLogFile;
    std::map<Command, QAction*> m_actions;
    std::map<Command, QAction*> m_tools;
    QActionGroup* m_baudGroup = nullptr;
    QToolBar* m_toolbar = nullptr;
    MessageListView* m_list;
    StatusViewWidget* m_statusView;
    QDockWidget* m_statusDock;
    AttitudePlot* m_plot;
    QDockWidget* m_plotDock;
    QPointer<NavConsole> m_navConsole;
    QLabel* m_loggingPane = nullptr;
    QLabel* m_versionPane = nullptr;
    QLabel* m_portPane = nullptr;
    QLabel* m_lostPane = nullptr;
    QFont m_font;
    bool m_closing = false;
};

}  // namespace orbisk
