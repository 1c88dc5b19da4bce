/*
 * Implements ITarselControl from public script fields: result codes are queued per call or per key
 * and popped one at a time, with a fixed success or calibration state once a queue runs dry.
 * Values reach out-parameters only when the popped result is TUNE_SUCCESS. Calls that note
 * themselves are appended to `calls` and to a private comm-log text that GetCommLog drains.
 * factoryCompass fills in the values a fresh compass reports, and FakeFactory creates one control
 * per request and wraps it so that destroying the wrapper calls Release, while holding its own
 * shared pointer so tests can still inspect the control afterwards.
 */
#pragma once
// A scripted stand-in for the Tarsel control, for tests of the link's own
// rules (retries, messages, event dispatch) where the exact result codes
// matter more than a compass. Tests against the real control and the
// simulator cover the conversation itself.

#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/link/compass_link.h"
#include "tarsel/tarsel_control.h"

namespace vantor::test {

class FakeControl final : public tarsel::ITarselControl {
public:
    // ---- script
    std::deque<int> versionResults;          // one per GetFirmwareVersion; then TUNE_SUCCESS
    // GetFirmwareVersion returns this as the version and builds the signature as "#!Tarsel "
    // followed by it.
    std::string version = "Rev 2.05 SC11/20/01";
    std::map<int, std::int32_t> parameters;  // value of each parameter; absent reads 0
    std::map<int, std::deque<int>> parameterResults;  // results per parameter, then TUNE_SUCCESS
    std::map<int, std::int32_t> rates;       // per eNmeaType
    // When false, SetCommPort leaves the port at 0 and PortOpenError returns portError; when true,
    // PortOpenError returns an empty string.
    bool portOpens = true;
    std::string portError = "permission denied: join the group dialout";
    std::int32_t firmwareRev = 205;
    bool anglesX10 = true;
    // Calibration: one result per StartCalibrate (then CAL_NO_IO_OBJECT), the
    // results of CalibrateCmd per command (then CAL_DESTROYING_OBJECT for
    // CAL_ABORT, CAL_COMMAND_ASSERTED for the others), and the readings
    // GetCalibrationReadings hands out.
    std::deque<int> startCalibrateResults;
    std::map<int, std::deque<int>> calibrateCmdResults;
    // While empty, GetCalibrationReadings reports CAL_NO_IO_OBJECT instead of CAL_RESULTS_READY.
    std::vector<std::int16_t> calibrationReadings;
    std::map<int, std::deque<int>> queryResults;  // per eNmeaType, then TUNE_SUCCESS
    std::map<int, std::vector<std::int16_t>> queryValues;  // the out-parameters in order, per eNmeaType

    // ---- what happened
    std::vector<std::string> calls;          // "SetCommBaud 19200", "Get 68", …
    // Every Put is recorded here in call order before its result is known, so writes the control
    // refuses appear too.
    std::vector<std::pair<int, std::int32_t>> writes;
    // Counts every GetFirmwareVersion call, whether it succeeds or fails.
    int versionCalls = 0;
    // Holds the last site passed to SetClientSite.
    tarsel::TarselSite site;

    // Pops the next scripted result, and an empty queue gives TUNE_SUCCESS, so a queue holding {X,
    // Y} answers X, then Y, then success on every later call.
    int next(std::deque<int>& q)
    {
        if (q.empty())
            return tarsel::TUNE_SUCCESS;
        const int r = q.front();
        q.pop_front();
        return r;
    }
    // Shared by the fixed-arity sentence queries. On success it copies queryValues[type] in order
    // into the out-pointers, padding with 0, so GetHDT with values {123} sets a=123 and b=0. A
    // null pointer still takes up its position, and on failure no out-pointer is written.
    tarsel::eNmeaResult query(tarsel::eNmeaType type, std::initializer_list<std::int16_t*> outs)
    {
        note("Query " + std::to_string(type));
        // operator[] creates an empty queue for a type nobody scripted, so such queries succeed.
        const int r = next(queryResults[type]);
        if (r == tarsel::TUNE_SUCCESS) {
            const std::vector<std::int16_t>& values = queryValues[type];
            std::size_t i = 0;
            for (std::int16_t* out : outs) {
                if (out)
                    *out = i < values.size() ? values[i] : 0;
                ++i;
            }
        }
        return static_cast<tarsel::eNmeaResult>(r);
    }
    void note(std::string call)
    {
        calls.push_back(call);
        // Each call is written into the log as a tab-separated "Call:" line, which is what
        // GetCommLog later hands out.
        m_log += "Call:\t" + call + "\n";
    }

    std::int16_t CommPort() const noexcept override { return m_port; }
    void SetCommPort(std::int16_t port) noexcept override
    {
        note("SetCommPort " + std::to_string(port));
        // A failing port open leaves the port at 0, whatever number was asked for.
        m_port = portOpens ? port : 0;
    }
    std::int32_t CommBaud() const noexcept override { return m_baud; }
    void SetCommBaud(std::int32_t baud) noexcept override
    {
        note("SetCommBaud " + std::to_string(baud));
        m_baud = baud;
    }
    bool AnglesX10() const noexcept override { return anglesX10; }
    void SetAnglesX10(bool t) noexcept override { anglesX10 = t; }
    std::int32_t FirmwareRev() const noexcept override { return firmwareRev; }
    bool LogAll() const noexcept override { return m_logAll; }
    void SetLogAll(bool all) noexcept override
    {
        note(std::string("SetLogAll ") + (all ? "1" : "0"));
        m_logAll = all;
    }
    bool EnableNmeaEvent(tarsel::eNmeaType) const noexcept override { return false; }
    void SetEnableNmeaEvent(tarsel::eNmeaType, bool) noexcept override {}
    std::int32_t ReadyState() const noexcept override { return tarsel::kReadyStateLoading; }

    tarsel::eNmeaResult GetFirmwareVersion(std::string* sig, std::string* name, std::string* ver) noexcept override
    {
        ++versionCalls;
        note("GetFirmwareVersion");
        const int r = next(versionResults);
        if (r == tarsel::TUNE_SUCCESS) {
            if (sig)
                *sig = "#!Tarsel " + version;
            if (name)
                *name = "Tarsel";
            if (ver)
                *ver = version;
        }
        return static_cast<tarsel::eNmeaResult>(r);
    }
    tarsel::eNmeaResult GetNmeaRate(tarsel::eNmeaType type, std::int32_t* rate) noexcept override
    {
        note("GetNmeaRate " + std::to_string(type));
        // Rate reads and writes draw from the parameterResults queue of the parameter that
        // rateParameter(type) names, so they share results with direct Get and Put calls on that
        // parameter.
        const int r = next(parameterResults[tarsel::rateParameter(type)]);
        if (r == tarsel::TUNE_SUCCESS && rate)
            *rate = rates[type];
        return static_cast<tarsel::eNmeaResult>(r);
    }
    tarsel::eNmeaResult PutNmeaRate(tarsel::eNmeaType type, std::int32_t rate) noexcept override
    {
        note("PutNmeaRate " + std::to_string(type) + " " + std::to_string(rate));
        const int r = next(parameterResults[tarsel::rateParameter(type)]);
        if (r == tarsel::TUNE_SUCCESS)
            rates[type] = rate;
        return static_cast<tarsel::eNmeaResult>(r);
    }
    std::string GetCommLog() noexcept override
    {
        std::string out;
        // Swapping empties the buffer, so each call returns only what was noted since the previous
        // call.
        out.swap(m_log);
        return out;
    }
    tarsel::eNmeaResult GetCompassParameter(tarsel::eKvxID id, std::int32_t* value) noexcept override
    {
        note("Get " + std::to_string(id));
        const int r = next(parameterResults[id]);
        if (r == tarsel::TUNE_SUCCESS && value)
            *value = parameters[id];
        return static_cast<tarsel::eNmeaResult>(r);
    }
    tarsel::eNmeaResult PutCompassParameter(tarsel::eKvxID id, std::int32_t value) noexcept override
    {
        note("Put " + std::to_string(id) + " " + std::to_string(value));
        writes.emplace_back(id, value);
        const int r = next(parameterResults[id]);
        if (r == tarsel::TUNE_SUCCESS)
            parameters[id] = value;
        return static_cast<tarsel::eNmeaResult>(r);
    }
    tarsel::eNmeaResult GetCCD(std::int16_t* a, std::int16_t* b, std::int16_t* c, std::int16_t* d, std::int16_t* e,
                               std::int16_t* f, std::int16_t* g, std::int16_t* h) noexcept override
    {
        return query(tarsel::NMEA_CCD, {a, b, c, d, e, f, g, h});
    }
    tarsel::eNmeaResult GetHDT(std::int16_t* a, std::int16_t* b) noexcept override
    {
        return query(tarsel::NMEA_HDT, {a, b});
    }
    tarsel::eNmeaResult GetHDG(std::int16_t* a, std::int16_t* b, std::int16_t* c, std::int16_t* d) noexcept override
    {
        return query(tarsel::NMEA_HDG, {a, b, c, d});
    }
    tarsel::eNmeaResult GetRCD(std::int16_t* a, std::int16_t* b, std::int16_t* c, std::int16_t* d, std::int16_t* e,
                               std::int16_t* f, std::int16_t* g, std::int16_t* h, std::int16_t* i,
                               std::int16_t* j) noexcept override
    {
        return query(tarsel::NMEA_RCD, {a, b, c, d, e, f, g, h, i, j});
    }
    tarsel::eCalibrateState StartCalibrate(std::int16_t mode) noexcept override
    {
        note("StartCalibrate " + std::to_string(mode));
        if (startCalibrateResults.empty())
            return tarsel::CAL_NO_IO_OBJECT;
        const int r = startCalibrateResults.front();
        startCalibrateResults.pop_front();
        return static_cast<tarsel::eCalibrateState>(r);
    }
    tarsel::eNmeaResult AverageRCD(std::int16_t) noexcept override { return tarsel::TUNE_SUCCESS; }
    tarsel::eNmeaResult AverageCCD(std::int16_t) noexcept override { return tarsel::TUNE_SUCCESS; }
    tarsel::eCalibrateState CalibrateCmd(std::int16_t command) noexcept override
    {
        note("CalibrateCmd " + std::to_string(command));
        std::deque<int>& q = calibrateCmdResults[command];
        if (q.empty())
            return command == tarsel::CAL_ABORT ? tarsel::CAL_DESTROYING_OBJECT : tarsel::CAL_COMMAND_ASSERTED;
        const int r = q.front();
        q.pop_front();
        return static_cast<tarsel::eCalibrateState>(r);
    }
    tarsel::eCalibrateState GetCalibrationReadings(std::vector<std::int16_t>* values) noexcept override
    {
        note("GetCalibrationReadings");
        if (values)
            *values = calibrationReadings;
        // The readings are copied even when empty; the returned state depends only on whether any
        // readings are scripted.
        return calibrationReadings.empty() ? tarsel::CAL_NO_IO_OBJECT : tarsel::CAL_RESULTS_READY;
    }
    tarsel::eNmeaResult PutNmeaText(const char*, std::string*) noexcept override { return tarsel::TUNE_SUCCESS; }
    tarsel::eNmeaResult GetNmeaStats(std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*) noexcept override
    {
        return tarsel::TUNE_SUCCESS;
    }
    std::int16_t GetHPR(std::int16_t* a, std::int16_t* b, std::int16_t* c, std::int16_t* d, std::int16_t* e,
                        std::int16_t* f) noexcept override
    {
        // HPR and XDR return a 16-bit value, so the query result is narrowed to that type.
        return static_cast<std::int16_t>(query(tarsel::NMEA_HPR, {a, b, c, d, e, f}));
    }
    std::int16_t GetXDR(std::int16_t* a, std::int16_t* b, std::int16_t* c, std::int16_t* d, std::int16_t* e,
                        std::int16_t* f, std::int16_t* g) noexcept override
    {
        return static_cast<std::int16_t>(query(tarsel::NMEA_XDR, {a, b, c, d, e, f, g}));
    }
    void AboutBox() noexcept override {}
    void SetClientSite(const tarsel::TarselSite& s) noexcept override { site = s; }
    void ShowPropertyPages() noexcept override {}
    std::string PortOpenError() const noexcept override { return portOpens ? std::string() : portError; }
    void ResetState() noexcept override {}
    // The only effect is the `released` flag, which the factory's wrapper sets when it is
    // destroyed.
    void Release() noexcept override { released = true; }

    bool released = false;

private:
    // The port starts at 0 until SetCommPort succeeds.
    std::int16_t m_port = 0;
    std::int32_t m_baud = 0;
    bool m_logAll = false;
    std::string m_log;
};

// The settings of a compass fresh from the factory, as the identity reads them.
inline void factoryCompass(FakeControl& c)
{
    // Parameters not set here read as 0 through GetCompassParameter.
    c.parameters[tarsel::ID_wUnitSerialNum] = 1001;
    c.parameters[tarsel::ID_fRunStop] = 1;
    c.parameters[tarsel::ID_fDecimalHex] = 1;
    c.parameters[tarsel::ID_fAnglesInDegrees] = 1;
    c.parameters[tarsel::ID_cSampleModeCount] = 10;
    c.parameters[tarsel::ID_cSampleIgnoreCount] = 2;
    // Only HDG and XDR get a rate; every other sentence type reads a rate of 0.
    c.rates[tarsel::NMEA_HDG] = 60;
    c.rates[tarsel::NMEA_XDR] = 30;
}

// Hands out one FakeControl per creation; the test keeps a pointer to the
// latest. `fail` makes creation fail like an unregistered ProgID.
struct FakeFactory {
    // Replaced on each creation; because it is shared with the wrapper, the control stays readable
    // after the link has destroyed its wrapper.
    std::shared_ptr<FakeControl> latest;
    // Run on each new control before it is handed out, after `latest` and `created` are updated.
    std::function<void(FakeControl&)> prepare;
    // While set, creation returns null with kErrorCannotCreateObject, and neither `latest` nor
    // `created` changes.
    bool fail = false;
    int created = 0;

    // The lambda captures `this`, so the factory object must outlive every use of the
    // ControlFactory it returns.
    ControlFactory factory()
    {
        return [this](LinkError& error) -> std::unique_ptr<OwnedControl> {
            if (fail) {
                error = {kErrorCannotCreateObject, "Tarsel.TarselCtrl.1 is not registered"};
                return nullptr;
            }
            latest = std::make_shared<FakeControl>();
            ++created;
            if (prepare)
                prepare(*latest);
            struct Owned final : OwnedControl {
                std::shared_ptr<FakeControl> c;
                tarsel::ITarselControl& control() override { return *c; }
                // Destroying the wrapper releases the control, so a test can see through `latest`
                // that the link let go of it.
                ~Owned() override { c->Release(); }
            };
            auto owned = std::make_unique<Owned>();
            owned->c = latest;
            return owned;
        };
    }
};

}  // namespace vantor::test
