#pragma once
// mdiMain: the frame window. Its menus and toolbar, the status bands about
// the connected compass, the rules of which commands are available
// (computeCommandStates), the Window menu, placement and the about box.
//
// Every command is a QAction; menu entries and toolbar buttons are separate
// actions that run the same command, so each can carry its own picture.

#include <QMainWindow>

#include <array>
#include <map>

#include "core/capture/capture_control.h"
#include "core/shell/command_states.h"
#include "core/texts/text_ids.h"

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;

namespace vantor {

class Program;

// The five status bands: ID, Port, Baud, Serial, Angles.
class StatusBands final : public QWidget {
    Q_OBJECT
public:
    StatusBands(bool textured, QWidget* parent);
    void show(const std::array<StatusBand, 5>& bands);
    QLabel* band(int i) const { return m_bands[static_cast<std::size_t>(i)]; }

    static constexpr QRgb kActive = 0x000080;    // dark blue
    static constexpr QRgb kInactive = 0x808080;  // grey

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<QLabel*, 5> m_bands{};
    bool m_textured;
};

class MainWindow final : public QMainWindow, public CaptureObserver {
    Q_OBJECT
public:
    enum class Command {
        ViewInterface,
        MonitorNmea,
        TuneLog,
        CloseWindow,
        Restore,
        Exit,
        TuneParameters,
        Options,
        ZReference,
        Calibration,
        ForceReset,
        StrobeMode,
        Capture,
        Connect,
        ViewLog,
        Extended,
        Cascade,
        Tile,
        ArrangeIcons,
        HelpContents,
        HelpSearch,
        HelpHowTo,
        About,
    };

    explicit MainWindow(Program& program);
    ~MainWindow() override;

    QMdiArea* mdiArea() const { return m_area; }
    // The main window's load: tune log, texts, placement, command states, the first notice.
    void load();
    // RefreshCommandStates.
    void refreshCommandStates();
    // Strobe Mode check mark and the "Mode" button image from the unit's operating mode.
    void showOperatingMode();
    // Capture check mark and the "Record" button image.
    void showCapture(bool on);
    // CaptureObserver: capture started or stopped (also by itself).
    void captureStateChanged(bool on) override;

    QAction* menuAction(Command command) const;
    QAction* toolAction(Command command) const;  // null when the command has no button
    QToolBar* toolbar() const { return m_toolbar; }
    StatusBands* statusBands() const { return m_bands; }
    QMenu* windowMenu() const { return m_windowMenu; }
    // The image a toolbar button shows now ("Run", "Sample", "On", "Off", …).
    QString toolImage(Command command) const;

    // ---- commands
    void toggleOperatingMode();
    void captureCommand();
    void restoreDefaultWindow();
    void tileHorizontally();
    void arrangeIcons();
    void showAbout();
    // The topic of the active child window (the contents when none is
    // active), or a note that the help file is not installed.
    void openHelp();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void buildToolbar();
    void wire();
    QAction* addMenuEntry(QMenu* menu, Command command, const QString& text, const QString& picture = {});
    QAction* addToolButton(Command command, const QString& key, TextId caption, TextId tooltip, const QString& image);
    void setToolImage(Command command, const QString& image);
    void run(Command command);
    void openHelp(Command command);
    void rebuildWindowMenu();
    void restorePlacement();
    void savePlacement();
    CommandInputs commandInputs() const;

    Program& m_program;
    QMdiArea* m_area;
    QToolBar* m_toolbar = nullptr;
    QToolBar* m_bandBar = nullptr;
    StatusBands* m_bands = nullptr;
    QMenu* m_windowMenu = nullptr;
    QAction* m_diagnosticsSeparator = nullptr;  // above View Log; hidden with Connect
    QAction* m_tempSep = nullptr;                // the toolbar separator "TempSep"
    std::map<Command, QAction*> m_menu;
    std::map<Command, QAction*> m_tools;
    std::map<Command, QString> m_pictures;
    std::map<Command, QString> m_images;
    std::vector<QAction*> m_windowEntries;
    bool m_closing = false;
};

}  // namespace vantor
