/*
 * Moves the tune window's settings between the compass and a settings file. readCompass gathers
 * the unit's identity and reads every parameter through ts::readAll. prepare parses a file, reads
 * the compass's present values for the file's rows, and asks ts::planRestore for a plan, with
 * mayWriteAtLevel as the write rule. previewText turns that plan into the user's question, and
 * write carries out the plan's writes in order, logging each one to the tune log. All link traffic
 * runs inside a BusyScope on the link's host, and every time comes from the injected m_now clock.
 */
#include "tuning/windows/tune/settings_transfer.h"

#include <ctime>

#include "core/link/compass_link.h"
#include "core/link/result_text.h"
#include "core/link/unit_state.h"
#include "core/logs/log_files.h"
#include "core/texts/messages.h"
#include "tarsel/kvx_ids.h"
#include "tuning/settings/settings_catalogue.h"

namespace vantor {

namespace ts = tarsel::settings;

namespace {

// Refused rows beyond this many are counted, not listed.
constexpr std::size_t kListedRefusals = 12;

// localtime_r converts to local time and strftime formats into a 64-byte buffer; the two formats
// used here need far less.
std::string localStamp(std::chrono::system_clock::time_point when, const char* format)
{
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, format, &tm);
    return buf;
}

}  // namespace

bool mayWriteAtLevel(int parameter, int accessLevel)
{
    // This relies on the rate-index IDs being contiguous between ID_cHDGrateIndex and
    // ID_cASCIIrateIndex.
    if (parameter >= tarsel::ID_cHDGrateIndex && parameter <= tarsel::ID_cASCIIrateIndex)
        return true;  // the rate lists are there at every level
    // The first setting row with this parameter decides the result. Rows marked WhileSeparateMagTc
    // are always writable, and other rows follow visibleAt at this level.
    for (const SettingRow& row : settingRows())
        if (row.parameter == parameter)
            return row.access == Access::WhileSeparateMagTc || visibleAt(row, accessLevel, true);
    // A parameter with no setting row needs bit 2 of the level. For example, level 1 gives 1 & 2 =
    // 0 and is refused, while level 2 or 3 gives 2 and is allowed.
    return (accessLevel & 2) != 0;
}

SettingsTransfer::SettingsTransfer(CompassLink& link, Messages& messages, int unit, int accessLevel, TuneLog* tuneLog,
                                   std::function<std::chrono::system_clock::time_point()> now)
    : m_link(link),
      m_messages(messages),
      m_unit(unit),
      m_accessLevel(accessLevel),
      m_tuneLog(tuneLog),
      m_now(std::move(now))
{
}

ts::Identity SettingsTransfer::identity()
{
    ts::Identity id;
    // The serial number and firmware revision start from the cached unit state, and the date from
    // the injected clock.
    const UnitState& unit = m_link.unit(m_unit).state;
    id.serial = unit.serialNumber;
    id.firmwareRev = unit.firmwareRev;
    id.date = localStamp(m_now(), "%Y-%m-%d %H:%M:%S");
    if (tarsel::ITarselControl* control = m_link.control(m_unit)) {
        std::string name, version;
        // Name and version are filled only when the call succeeds. The communication log is
        // appended after the call either way, and the control's FirmwareRev replaces the cached
        // revision.
        if (control->GetFirmwareVersion(nullptr, &name, &version) == kResultSuccess) {
            id.name = name;
            id.version = version;
        }
        m_link.appendCommLog(m_unit);
        id.firmwareRev = control->FirmwareRev();
    }
    return id;
}

std::string SettingsTransfer::proposedName() const
{
    const std::string serial = m_link.unit(m_unit).state.serialNumber;
    // An empty serial number gives "compass" in its place. For example, serial 123 gives
    // Tarsel-123-YYYYMMDD-HHMMSS.tarsel.
    return "Tarsel-" + (serial.empty() ? std::string("compass") : serial) + "-" +
           localStamp(m_now(), "%Y%m%d-%H%M%S") + ".tarsel";
}

ts::SettingsFile SettingsTransfer::readCompass()
{
    const ts::Identity id = identity();
    const UnitState& unit = m_link.unit(m_unit).state;
    BusyScope busy(m_link.host());
    // The callback reads one parameter. On failure it marks a timeout when the result is
    // kResultTimeout or the link is down, and gives the reason "no link" when down, otherwise the
    // result's text, or an empty string when there is none.
    ts::SettingsFile file = ts::readAll(id, unit.anglesX10 ? ts::AngleUnit::Tenths : ts::AngleUnit::Mils, [this](int param) {
        ts::ReadResult r;
        long value = 0;
        if (m_link.readParameter(m_unit, static_cast<tarsel::eKvxID>(param), TextId::None, value)) {
            r.value = value;
        } else {
            const int result = m_link.lastResult();
            r.timedOut = result == kResultTimeout || !m_link.isUp();
            r.why = !m_link.isUp() ? std::string("no link") : resultTextFor(result).value_or("");
        }
        return r;
    });
    // The serial number as read now, should the compass have been changed.
    if (file.rows[tarsel::ID_wUnitSerialNum].value)
        file.identity.serial = std::to_string(*file.rows[tarsel::ID_wUnitSerialNum].value);
    return file;
}

SettingsTransfer::Preview SettingsTransfer::prepare(std::string_view text)
{
    Preview p;
    p.parsed = ts::parse(text);
    if (!p.parsed.ok())
        return p;
    const UnitState& unit = m_link.unit(m_unit).state;
    ts::Target target;
    target.identity = identity();
    target.angles = unit.anglesX10 ? ts::AngleUnit::Tenths : ts::AngleUnit::Mils;
    target.decimalRadix = unit.radix == 1;
    target.mayWrite = [level = m_accessLevel](int id) { return mayWriteAtLevel(id, level); };

    // The compass's present values of the rows the file has.
    std::map<int, long> current;
    BusyScope busy(m_link.host());
    // Any other read failure leaves that row out of current and moves on. A timeout or a lost link
    // stops at once with readError set and no plan, so nothing may be written.
    for (const ts::Row& row : p.parsed.file.rows) {
        long value = 0;
        if (m_link.readParameter(m_unit, static_cast<tarsel::eKvxID>(row.id), TextId::None, value)) {
            current[row.id] = value;
            continue;
        }
        if (m_link.lastResult() == kResultTimeout || !m_link.isUp()) {
            p.readError = resultTextFor(m_link.lastResult()).value_or("no link");
            return p;
        }
    }
    // The serial number the compass has now decides which rows are its own.
    if (const auto it = current.find(tarsel::ID_wUnitSerialNum); it != current.end())
        target.identity.serial = std::to_string(it->second);
    p.plan = ts::planRestore(p.parsed, target, current);
    return p;
}

std::string SettingsTransfer::previewText(const Preview& p)
{
    std::string text;
    if (!p.plan.writes.empty()) {
        text += m_messages.text(TextId::RestoreChanges) + "\n";
        for (const ts::PlanRow& r : p.plan.writes)
            text += "  " + r.name + ":  " + (r.currentText.empty() ? "?" : r.currentText) + "  →  " + r.wantedText + "\n";
    } else {
        text += m_messages.text(TextId::RestoreNothing) + "\n";
    }
    if (!p.plan.refused.empty()) {
        text += "\n" + m_messages.text(TextId::RestoreRefused) + "\n";
        std::size_t listed = 0;
        for (const ts::PlanRow& r : p.plan.refused) {
            // The first twelve refusals are listed. At the thirteenth, one summary line replaces
            // the rest; for example, 15 refusals list 12 and then "… 3 more".
            if (listed++ == kListedRefusals) {
                text += "  … " + std::to_string(p.plan.refused.size() - kListedRefusals) + " more\n";
                break;
            }
            text += "  " + r.name + ":  " + r.reason + "\n";
        }
    }
    // The question is added only when something would be written, so an empty plan shows just the
    // notice.
    if (!p.plan.writes.empty())
        text += "\n" + m_messages.text(TextId::RestoreQuestion);
    return text;
}

SettingsTransfer::Outcome SettingsTransfer::write(const ts::Plan& plan)
{
    Outcome out;
    bool first = true;
    BusyScope busy(m_link.host());
    for (const ts::PlanRow& r : plan.writes) {
        const bool ok = m_link.writeParameter(m_unit, static_cast<tarsel::eKvxID>(r.id), TextId::None, r.wanted);
        // Every attempt is logged, whether it succeeds or not. The last argument is true for the
        // plan's first row only.
        if (m_tuneLog)
            m_tuneLog->write(r.name, r.currentText, r.wantedText, m_now(), ok ? "" : m_messages.text(TextId::Failed), first);
        first = false;
        if (ok) {
            ++out.written;
            continue;
        }
        ts::PlanRow failed = r;
        failed.reason = resultTextFor(m_link.lastResult()).value_or("no link");
        out.failed.push_back(failed);
        // Other failures are recorded and the loop goes on. A timeout or a lost link records the
        // row, sets stopped and leaves the remaining rows untried.
        if (m_link.lastResult() == kResultTimeout || !m_link.isUp()) {
            out.stopped = true;
            break;
        }
    }
    return out;
}

}  // namespace vantor
