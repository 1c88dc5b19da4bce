#pragma once
// The base of every child window of the main window, and the table of who
// builds each one.
//
// A child window is a QWidget shown in a QMdiSubWindow of the main window.
// The base does what every child does the same way:
//   - loading: its bit in the set of open windows, its caption, its default
//     size centred in the main window, then its saved placement;
//   - unloading: its placement saved, its bit removed (onUnload() first);
//   - Esc closes, Enter is swallowed, a click on the background closes the
//     notice window;
//   - font scaling on resize: the window names a reference control by its
//     height at the default window size; that height grows and shrinks with
//     the window, and every control's font follows it.
// A window derives from ChildWindow, builds its controls in its constructor,
// and has one builder, registered in app/window_builders.cpp; the main
// window's commands open it through ChildWindows::open().

#include <QRect>
#include <QWidget>

#include "core/shell/child_frame.h"
#include "core/shell/child_windows.h"
#include "core/shell/command_states.h"

class QMdiArea;
class QMdiSubWindow;

namespace vantor {

class Messages;
class Program;

class ChildWindow : public QWidget {
    Q_OBJECT
public:
    ChildWindow(ChildFrame& frame, ChildKind kind);
    ~ChildWindow() override;

    ChildKind kind() const { return m_spec.kind; }
    const ChildSpec& details() const { return m_spec; }
    QMdiSubWindow* subWindow() const { return m_sub; }
    // True once the window has unloaded (closed, its placement saved).
    bool unloaded() const { return m_unloaded; }

    // Called once, when the window has been put into its sub-window.
    void load(QMdiSubWindow* sub);
    // Restore Default Window Size and Position: normal state, default size,
    // centred in the main window.
    void restoreDefaultPlacement();
    // The default size in pixels.
    QSize defaultSize() const;
    // What the window's Help button does: its help topic (that of the tab
    // shown, on a window whose tab pages carry their own). F1 does the same.
    void showHelp();

    // The main window's command states changed (RefreshCommandStates).
    virtual void commandStatesChanged(const CommandStates&) {}

    // Unloads a window that hides on close (at shutdown).
    void closeForGood();

protected:
    ChildFrame& frame() { return m_frame; }
    // Controls take the font size [pt] given by the reference control's
    // height [twips] ÷ `divisor` whenever the window is resized; the
    // reference is `designHeightTwips` high at the default window size and
    // scales with the window's height (0: no scaling).
    void setFontScaling(int designHeightTwips, double divisor = kFontDivisor);
    // The font size scaling gives now [pt]; 0 without scaling.
    double scaledPointSize() const;
    // Extra work of a window's load and unload.
    virtual void onLoad() {}
    virtual void onUnload() {}
    // QueryUnload: asked before the window closes; false keeps it open.
    virtual bool queryUnload() { return true; }
    // Closing by the user (close box, Esc, a button) only hides the window;
    // it stays loaded until closeForGood() (the log windows).
    void setHidesOnClose(bool hides) { m_hidesOnClose = hides; }

    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scaleFonts();

    ChildFrame& m_frame;
    ChildSpec m_spec;
    QMdiSubWindow* m_sub = nullptr;
    QRect m_normalGeometry;  // the sub-window's last geometry in normal state
    int m_fontReferenceTwips = 0;
    double m_fontDivisor = kFontDivisor;
    bool m_unloaded = false;
    bool m_hidesOnClose = false;
    bool m_closingForGood = false;
};

// Who builds each child window, and the ones now open.
class ChildWindows {
public:
    // `builders` holds one builder per kind (app/window_builders.cpp); a kind
    // without one does not open.
    ChildWindows(Program& program, WindowBuilders builders);
    bool hasBuilder(ChildKind kind) const;

    // OpenChildWindow: closes the notice window; refuses (with a warning)
    // when an excluding window is open; brings an open window to front, or
    // builds and shows it; restores it from minimised.
    ChildWindow* open(ChildKind kind);
    // Builds and loads a window without showing it (the log windows, which
    // collect lines from the start); open() shows it later.
    ChildWindow* loadHidden(ChildKind kind);
    ChildWindow* find(ChildKind kind) const;
    // The child window that is active in the main window, if any.
    ChildWindow* active() const;

private:
    QMdiArea* area() const;

    Program& m_program;
    WindowBuilders m_builders;
};

// The placeholder of a window that a later version brings: its caption, a
// note that it is not available yet, and Close.
class PlaceholderWindow final : public ChildWindow {
    Q_OBJECT
public:
    PlaceholderWindow(ChildFrame& frame, Messages& messages, ChildKind kind);
};

}  // namespace vantor
