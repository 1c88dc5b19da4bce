#pragma once
// The capture engine: writes each sentence of a type being captured, as it
// arrives, to that type's file, one line with a time stamp per sentence.
//
// State: capture is off or on. Starting turns the enabled types into the
// active ones, deletes the files of the types that do not append, opens one
// file per active type (moving a non-appending type's series on to the slot
// the next capture uses) and turns capture on only when every file opened.
// While on, each line is written and flushed at once, so a process killed a
// moment later keeps every completed line. A type leaves the active set when
// its count limit is reached or its file cannot be written (the others go
// on); capture stops when none is left, or when told to.
//
// A line that cannot be written whole is cut off again, so a file holds
// only complete lines.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/capture/capture_control.h"
#include "core/capture/capture_specs.h"
#include "core/link/link_clients.h"
#include "core/link/unit_state.h"

namespace platform {
class Clock;
}

namespace vantor {

class ConfigFile;
class Messages;
struct ProgramState;

// The time stamp of a capture line: the date and time in the user's
// short date and long time formats.
using CaptureStamp = std::function<std::string(std::chrono::system_clock::time_point)>;

// Short date and long time as the C library's locale gives them ("%x %X").
std::string defaultCaptureStamp(std::chrono::system_clock::time_point when);

class CaptureEngine final : public CaptureControl, public CaptureClient {
public:
    struct Deps {
        CaptureSpecs& specs;
        ConfigFile& config;
        Messages& messages;
        std::vector<UnitSlot>& units;
        const ProgramState& state;  // the current unit
        const platform::Clock& clock;
        CaptureStamp stamp;          // null: defaultCaptureStamp
    };

    explicit CaptureEngine(Deps deps);
    ~CaptureEngine() override;
    CaptureEngine(const CaptureEngine&) = delete;
    CaptureEngine& operator=(const CaptureEngine&) = delete;

    // ---- CaptureControl
    bool startCapture() override;
    void stopCapture() override;
    bool isCapturing() const override { return m_d.specs.captureOn; }
    void captureQueried(const SentenceData& data) override;
    void addObserver(CaptureObserver* observer) override;
    void removeObserver(CaptureObserver* observer) override;
    void entriesChanged() override;

    // ---- CaptureClient: an unsolicited sentence of a type being captured
    void captureSentence(const SentenceData& data, bool queried) override;

    // FormatCaptureLine: the line of one sentence, stamped now.
    std::string formatCaptureLine(const SentenceData& data, bool queried) const;
    // WriteCaptureLine: appends the line to the type's file.
    void writeCaptureLine(int typeBit, const std::string& line);

    // The file a type's lines go to while capturing (empty when closed).
    std::filesystem::path openFile(int typeBit) const;

private:
    struct OpenCapture {
        std::FILE* file = nullptr;
        std::filesystem::path path;  // the file being written
    };

    const UnitState& unit() const;
    void closeAll();
    void close(std::size_t entry);
    // Takes a type out of the active set; stops capture when none is left.
    void retire(int typeBit);
    void notifyState();
    void notifyEntries();

    Deps m_d;
    std::array<OpenCapture, 7> m_open{};  // by entry index
    std::vector<CaptureObserver*> m_observers;
};

}  // namespace vantor
