/*
 * Carries out capture for the engine declared with it. startCapture turns the enabled set into the
 * active one, warns about types the compass will not send by itself, deletes the files of
 * non-appending types, opens one file per active type and moves each non-appending series on,
 * turning capture on only if every open succeeded. Sentences then arrive through captureSentence
 * or captureQueried, are formatted with a time stamp and appended by writeCaptureLine, which
 * flushes, counts toward the limit and retires a type on its limit or on a write error. retire
 * stops capture once the active set is empty. m_open and specs.entries() share one index, the
 * kCaptureBits order.
 */
#include "core/capture/capture_engine.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "core/capture/sentence_fields.h"
#include "core/config/config_file.h"
#include "core/config/program_state.h"
#include "core/texts/messages.h"
#include "platform/clock.h"

namespace vantor {

namespace fs = std::filesystem;

namespace {

// Linear search in kCaptureBits; a bit not listed gives 7, which openFile and writeCaptureLine
// treat as out of range.
std::size_t entryIndex(int typeBit)
{
    for (std::size_t i = 0; i < kCaptureBits.size(); ++i)
        if (kCaptureBits[i] == typeBit)
            return i;
    return kCaptureBits.size();
}

std::string systemError(int error)
{
    return std::strerror(error);
}

}  // namespace

// Converts to local time with localtime_r and formats it with the locale's "%x %X"; if the text
// does not fit in the 96 bytes, strftime returns 0 and the stamp is empty.
std::string defaultCaptureStamp(std::chrono::system_clock::time_point when)
{
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[96];
    const std::size_t n = std::strftime(buf, sizeof buf, "%x %X", &tm);
    return std::string(buf, n);
}

CaptureEngine::CaptureEngine(Deps deps) : m_d(std::move(deps))
{
    // Replacing a null stamp here means formatCaptureLine can always call m_d.stamp.
    if (!m_d.stamp)
        m_d.stamp = defaultCaptureStamp;
}

CaptureEngine::~CaptureEngine()
{
    // Closes any files still open so no FILE handle outlives the engine.
    closeAll();
}

const UnitState& CaptureEngine::unit() const
{
    // at() throws if the program state names a unit slot that does not exist.
    return m_d.units.at(static_cast<std::size_t>(m_d.state.currentUnit)).state;
}

// ---- starting and stopping ---------------------------------------------------

bool CaptureEngine::startCapture()
{
    CaptureSpecs& specs = m_d.specs;
    // Already on: nothing is reopened or deleted.
    if (specs.captureOn)
        return true;
    // The set being captured is the configured one; the tune window may
    // have changed it since capture last stopped.
    specs.activeTypes = specs.enabledTypes;
    // Nothing enabled: a warning, and capture stays off.
    if (specs.activeTypes == 0) {
        m_d.messages.report(TextId::CaptureNotEnabled, "", ReportKind::Warning);
        return false;
    }

    // Types that the compass does not send by itself are captured only when queried.
    const UnitState& u = unit();
    bool strobe = false;
    std::string silent;
    for (NmeaType type : kRateOrder) {
        if (!(specs.activeTypes & typeBit(type)))
            continue;
        // In stop mode every active type counts as strobe-only; otherwise a type whose rate is 0
        // adds a line such as "\tHDG\n" to the list of silent types.
        if (u.operatingMode == kModeStop)
            strobe = true;
        else if (u.rate(type) == 0)
            silent += "\t" + specs.byBit(typeBit(type))->name + "\n";
    }
    // Only one reminder is shown, and the list of silent types takes precedence over the strobe
    // notice.
    if (!silent.empty())
        m_d.messages.report(TextId::CaptureReminderSilent, silent, ReportKind::Warning);
    else if (strobe)
        m_d.messages.report(TextId::CaptureReminderStrobe, "", ReportKind::Information);

    // Closes any handles left open before the deletions below.
    closeAll();
    for (CaptureSpec& e : specs.entries()) {
        if ((specs.activeTypes & e.bit) && !e.append) {
            std::error_code ec;
            // Errors go to ec and are ignored, so a file that does not exist yet is no failure.
            fs::remove(e.currentFile, ec);
        }
    }

    std::string failures;
    for (NmeaType type : kRateOrder) {
        const int bit = typeBit(type);
        if (!(specs.activeTypes & bit))
            continue;
        const std::size_t i = entryIndex(bit);
        CaptureSpec& e = specs.entries()[i];
        // Cleared so that a stale errno is never reported; EIO stands in when fopen sets none.
        errno = 0;
        std::FILE* file = std::fopen(e.currentFile.c_str(), "ab");
        if (!file) {
            const int error = errno ? errno : EIO;
            failures += "\t" + e.currentFile.string() + "  (" + systemError(error) + ")\n";
            continue;
        }
        // The file just opened keeps its own path here, because currentFile is moved on below.
        m_open[i] = {file, e.currentFile};
        if (!e.append) {
            // The series moves on to the slot the next capture writes.
            e.seriesIndex = e.seriesIndex >= e.seriesLength ? 1 : e.seriesIndex + 1;
            e.currentFile = seriesName(e.baseFile, e.seriesIndex);
            specs.writeEntry(m_d.config, i);
        }
    }
    if (!failures.empty()) {
        // One failure undoes the whole start: the files already opened are closed and every
        // failure is reported in one message, but the series moves already saved stay; observers
        // still hear of the entries, whose currentFile changed.
        closeAll();
        m_d.messages.report(TextId::CaptureFilesFailed, failures, ReportKind::Warning);
        notifyEntries();
        return false;
    }

    for (std::size_t i = 0; i < m_open.size(); ++i) {
        CaptureSpec& e = specs.entries()[i];
        std::error_code ec;
        const auto size = m_open[i].file ? fs::file_size(m_open[i].path, ec) : 0;
        // nextPos is 1-based: an appending file of 120 bytes gives 121; a fresh file, a closed
        // entry or a size that cannot be read gives 1.
        e.nextPos = e.append && !ec ? static_cast<long>(size) + 1 : 1;
        e.captured = 0;
    }
    // Turned on only after every file opened; entries are announced before the state.
    specs.captureOn = true;
    notifyEntries();
    notifyState();
    return true;
}

void CaptureEngine::stopCapture()
{
    CaptureSpecs& specs = m_d.specs;
    specs.captureOn = false;
    // Restoring the enabled set undoes any retirements, so isCapturing and the active set agree
    // for the next start.
    specs.activeTypes = specs.enabledTypes;
    closeAll();
    notifyState();
}

void CaptureEngine::close(std::size_t i)
{
    if (m_open[i].file)
        std::fclose(m_open[i].file);
    // Nulling the handle makes a second close harmless.
    m_open[i].file = nullptr;
}

void CaptureEngine::closeAll()
{
    for (std::size_t i = 0; i < m_open.size(); ++i)
        close(i);
}

void CaptureEngine::retire(int typeBit)
{
    // Active HDG and XDR: retiring HDG leaves XDR; retiring XDR then empties the set and stops
    // capture.
    m_d.specs.activeTypes &= ~typeBit;
    if (m_d.specs.activeTypes == 0)
        stopCapture();
}

fs::path CaptureEngine::openFile(int typeBit) const
{
    const std::size_t i = entryIndex(typeBit);
    if (i >= m_open.size() || !m_open[i].file)
        return {};
    return m_open[i].path;
}

// ---- lines ----------------------------------------------------------------------

std::string CaptureEngine::formatCaptureLine(const SentenceData& data, bool queried) const
{
    // The time comes from the injected clock, so the stamp can be controlled.
    return captureLine(captureFields(data, unit(), queried), m_d.stamp(m_d.clock.wallNow()));
}

void CaptureEngine::captureSentence(const SentenceData& data, bool queried)
{
    const int bit = typeBit(typeOf(data));
    // Ignored while off or once the type has been retired.
    if (!m_d.specs.captureOn || !(m_d.specs.activeTypes & bit))
        return;
    writeCaptureLine(bit, formatCaptureLine(data, queried));
}

void CaptureEngine::captureQueried(const SentenceData& data)
{
    captureSentence(data, true);
}

void CaptureEngine::writeCaptureLine(int typeBit, const std::string& line)
{
    const std::size_t i = entryIndex(typeBit);
    // An unknown type or a closed file drops the line.
    if (i >= m_open.size() || !m_open[i].file)
        return;
    CaptureSpec& e = m_d.specs.entries()[i];
    OpenCapture& out = m_open[i];

    errno = 0;
    const bool written =
        std::fwrite(line.data(), 1, line.size(), out.file) == line.size() && std::fflush(out.file) == 0;
    if (written) {
        e.nextPos += static_cast<long>(line.size());
        // A limit of 0 never closes; with a limit of 5, the fifth line closes the file and retires
        // the type.
        if (e.countLimit > 0 && ++e.captured >= e.countLimit) {
            close(i);
            retire(typeBit);
        }
        return;
    }

    const int error = errno ? errno : EIO;
    const fs::path path = out.path;
    close(i);
    // Whatever part of the line reached the file goes again: the file keeps
    // complete lines only.
    std::error_code ec;
    // nextPos - 1 is the length of the complete lines: with nextPos 121 and a file that grew to
    // 130 bytes through a partial write, it is cut back to 120; nothing is cut when the size
    // cannot be read.
    if (fs::file_size(path, ec) > static_cast<std::uintmax_t>(e.nextPos - 1) && !ec)
        fs::resize_file(path, static_cast<std::uintmax_t>(e.nextPos - 1), ec);
    // Retired before the warning, so capture may already have stopped and observers been told when
    // the message appears.
    retire(typeBit);
    m_d.messages.report(TextId::None,
                        "Error capturing sentences to file:  " + path.string() + "\n\n" + std::to_string(error) +
                            ":  " + systemError(error),
                        ReportKind::Warning);
}

// ---- observers ------------------------------------------------------------------

void CaptureEngine::addObserver(CaptureObserver* observer)
{
    // Null and duplicate observers are ignored, so each is told once.
    if (observer && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void CaptureEngine::removeObserver(CaptureObserver* observer)
{
    // Removes every occurrence; an observer that is not registered is a no-op.
    std::erase(m_observers, observer);
}

void CaptureEngine::entriesChanged()
{
    notifyEntries();
}

void CaptureEngine::notifyState()
{
    // A copy: an observer may withdraw (its window closing) while being told.
    const std::vector<CaptureObserver*> observers = m_observers;
    for (CaptureObserver* o : observers)
        if (std::find(m_observers.begin(), m_observers.end(), o) != m_observers.end())
            o->captureStateChanged(m_d.specs.captureOn);
}

void CaptureEngine::notifyEntries()
{
    const std::vector<CaptureObserver*> observers = m_observers;
    for (CaptureObserver* o : observers)
        if (std::find(m_observers.begin(), m_observers.end(), o) != m_observers.end())
            o->captureEntriesChanged();
}

}  // namespace vantor
