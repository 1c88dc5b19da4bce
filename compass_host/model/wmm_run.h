#pragma once
// "Magnetic Declination (WMM)": the user gives a place (latitude N/S,
// longitude E/W, altitude in feet) and a date; Submit asks the module to
// compute the declination from the World Magnetic Model and take it into
// use. Beside it the dialog shows Orbisk's own evaluation of the same
// model for the same place and date (the shared coefficients), so the two
// can be compared; the result box repeats it under the module's answer.
//
//   Editing --Submit--> Awaiting --DWMM state 1--> Ended ("WMM Result")
//   Awaiting --no DWMM in 2000 ms--> Editing ("Compass failed to reply.")
//
// Fields are checked when they lose the focus: latitude within 90,
// longitude within 180 (a leading '+' or '-' picks the hemisphere and is
// removed), altitude -1000 … 30000 feet in whole feet; the day is limited
// to its month. Submit works only when latitude, longitude and altitude
// are valid.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "model/compass_host.h"
#include "wmm/magnetic_model.h"

namespace orbisk {

inline constexpr double kMetresPerFoot = 0.3048006096012;

class WmmRun final : public ReplyHandler {
public:
    static constexpr int kReplyTimeoutMs = 2000;
    static constexpr int kMinAltitudeFt = -1000;
    static constexpr int kMaxAltitudeFt = 30000;
    static const char* const kMonths[12];
    enum class State { Editing, Awaiting, Ended };

    // `model` may be null or unloaded: the dialog then says it cannot compare.
    WmmRun(CompassHost& host, std::shared_ptr<const wmm::MagneticModel> model);
    ~WmmRun() override;

    State state() const { return m_state; }

    // ---- fields as shown
    const std::string& latitude() const { return m_lat; }
    bool north() const { return m_north; }
    const std::string& longitude() const { return m_lon; }
    bool east() const { return m_east; }
    int month() const { return m_month; }  // 1-12
    const std::string& day() const { return m_day; }
    const std::string& year() const { return m_year; }  // two digits after "20 "
    const std::string& altitude() const { return m_alt; }
    bool submitEnabled() const { return m_latValid && m_lonValid && m_altValid; }
    // Orbisk's own declination for the fields as they stand, or why there is none.
    const std::string& ownEvaluation() const { return m_own; }

    // ---- what the user did; false: the field takes the focus back, its text selected.
    // Typing re-checks a field silently, so Submit follows what stands in it;
    // leaving the field corrects it and says what is wrong.
    void latitudeEdited(const std::string& text);
    void longitudeEdited(const std::string& text);
    void altitudeEdited(const std::string& text);
    void dayEdited(const std::string& text) { m_day = text; }
    void yearEdited(const std::string& text) { m_year = text; }
    bool latitudeLeft();
    bool longitudeLeft();
    bool altitudeLeft();
    void dayLeft();
    void yearLeft();
    void monthChosen(int month);
    void setNorth(bool north);
    void setEast(bool east);

    void submit();
    // False while a reply is awaited (Cancel is ignored then).
    bool cancel();
    void onReply(const ModuleMessage& message) override;

    // The query Submit sends for the fields as they stand.
    WmmQuery query() const;

    std::function<void()> onChanged;
    std::function<void()> onEnded;

private:
    enum class Problem { None, NotANumber, OutOfRange };
    struct HemisphereText {
        std::string rest;              // the text without its leading blanks and signs
        std::optional<bool> positive;  // chosen by the last leading sign
        double degrees = 0;
        Problem problem = Problem::None;
        bool good() const { return !rest.empty() && problem == Problem::None; }
    };
    struct AltitudeText {
        bool empty = true;
        int feet = 0;
        Problem problem = Problem::None;
        bool good() const { return !empty && problem == Problem::None; }
    };
    static HemisphereText readHemisphere(const std::string& text, double limit);
    static AltitudeText readAltitude(const std::string& text);
    bool hemisphereLeft(std::string& text, bool& positive, double limit, const char* tooFar, const char* title,
                        bool& valid);
    void evaluate();
    void timedOut();
    void changed();

    CompassHost& m_host;
    std::shared_ptr<const wmm::MagneticModel> m_model;
    State m_state = State::Editing;
    std::string m_lat, m_lon, m_alt = "0", m_day, m_year;
    bool m_north = true, m_east = false;
    int m_month = 1;
    bool m_latValid = false, m_lonValid = false, m_altValid = true;
    bool m_latDirty = false, m_lonDirty = false, m_altDirty = false;  // edited since last checked
    std::string m_own;
    std::optional<double> m_ownDeclination;
    std::string m_refusal;  // a DWMM of another state that came while waiting
};

}  // namespace orbisk
