#pragma once
// What the two log windows share: a list of at most 5440 lines (a LogView
// for CommLog or TuneLog), "Show most recent entry" and "Enlarge fonts"
// kept in a flags setting, Clear Display, New Log File, Close Window, and
// the window's tooltip naming the current file.
//
// The windows are loaded hidden when the main window loads, so they collect
// lines from the start; closing them only hides them.

#include <QAbstractListModel>

#include <filesystem>

#include "core/logs/log_files.h"
#include "core/logs/log_lines.h"
#include "core/shell/child_window.h"

class QCheckBox;
class QListView;
class QPushButton;
class QVBoxLayout;

namespace vantor {

class ConfigFile;
class Messages;
struct ProgramState;

// The lines as a list model (one column, display role).
class LogLinesModel final : public QAbstractListModel {
    Q_OBJECT
public:
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    void add(const std::vector<std::string>& lines);
    void clear();
    const LogLines& lines() const { return m_lines; }

private:
    LogLines m_lines;
};

class LogWindow : public ChildWindow, public LogView {
    Q_OBJECT
public:
    struct Setup {
        ChildKind kind;
        QString caption;
        QColor listColour;   // when the screen shows enough colours, else white
        int& flags;          // LogFlags or TuneLogFlags
        const char* flagsKey;  // "LogCode" or "TuneLogCode"
    };

    LogWindow(ChildFrame& frame, Messages& messages, ProgramState& state, Setup setup);

    // ---- LogView
    void addLines(const std::vector<std::string>& lines) override;
    void clearLines() override;
    std::size_t lineCount() const override;

    QListView* list() const { return m_list; }
    const LogLinesModel& model() const { return m_model; }
    // The window's tooltip: "Contents of current log file:" and the path.
    void showPath(const std::filesystem::path& path);

protected:
    // The check boxes go into this column, before "Show most recent entry".
    QVBoxLayout* boxes() const { return m_boxes; }
    QCheckBox* addBox(TextId text, TextId tip, const char* name);
    QCheckBox* showLatestBox() const { return m_showLatest; }
    // Sets or clears a bit of the flags and writes them.
    void storeFlag(int bit, bool on);
    // Shows the flags in the boxes (under UpdatingControls).
    virtual void showFlags();
    // After New Log File was confirmed.
    virtual void newLogFile() = 0;
    // The newest line selected when "Show most recent entry" is set, else the first.
    void selectPerFlags();

    Messages& messages() { return m_messages; }
    ProgramState& state() { return m_state; }
    int flags() const { return m_flags; }

private:
    void wire();
    void clearDisplayClicked();
    void newLogFileClicked();
    void enlargeFonts(bool on);

    Messages& m_messages;
    ProgramState& m_state;
    int& m_flags;
    const char* m_flagsKey;
    LogLinesModel m_model;
    QListView* m_list = nullptr;
    QVBoxLayout* m_boxes = nullptr;
    QCheckBox* m_showLatest = nullptr;
    QCheckBox* m_enlarge = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_close = nullptr;
};

}  // namespace vantor
