#pragma once
// frmHidden: the program's never-shown utility window. It holds the timer
// that ends the program after Shutdown, the timer of the short pause, and the
// file dialog the windows share. Its bit in the set of open windows is the
// last to go.

#include <QObject>
#include <QString>

#include <functional>

class QEventLoop;
class QTimer;
class QWidget;

namespace vantor {

struct ProgramState;

class HiddenWindow final : public QObject {
    Q_OBJECT
public:
    HiddenWindow(ProgramState& state, std::function<void()> endProgram);
    ~HiddenWindow() override;

    // Starts the 100 ms timer whose first tick stops itself, unloads this
    // window and ends the program.
    void startExitTimer();
    bool exitPending() const;
    // Waits on the 250 ms timer while window events run (the short pause).
    void shortPause();
    void stopPauseTimer();

    // The common file dialog in its save form: asks before overwriting,
    // requires an existing directory. Empty when cancelled.
    static QString chooseSaveFile(QWidget* parent, const QString& title, const QString& directory,
                                  const QString& proposedName, const QString& filter);

private:
    ProgramState& m_state;
    std::function<void()> m_endProgram;
    QTimer* m_exitTimer;
    QTimer* m_pauseTimer;
    QEventLoop* m_pauseLoop = nullptr;
};

}  // namespace vantor
