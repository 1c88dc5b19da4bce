#pragma once
// The host side of the control in tarselctl: the events it receives become
// records (the same records `query` prints), the calibration events go to
// the calibrate command, and nothing is ever shown to anybody.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "calibrate.h"
#include "output.h"
#include "tarsel/tarsel_control.h"

namespace tarselctl {

// Formats values for people when --units is given.
class Formatter {
public:
    Formatter(tarsel::ITarselControl& control, bool units) : m_control(control), m_units(units) {}

    // Tenths of a degree or mils, as the compass is set.
    Field angle(const char* name, std::int16_t v) const;
    // A tilt tangent × 32768.
    Field tangent(const char* name, std::int16_t v) const;
    // A status character ('N', 'L', …).
    static Field status(const char* name, std::int16_t code);
    bool units() const { return m_units; }

private:
    tarsel::ITarselControl& m_control;
    bool m_units;
};

class Host final : public tarsel::ITarselEvents, public tarsel::ITarselUi {
public:
    void setFormatter(const Formatter* f) { m_f = f; }

    // Sentence events and RESET/ALERT, by kind ("HDG", "RESET", …).
    std::function<void(const std::string& kind, std::vector<Field> fields)> onEvent;
    // The last Statistics event.
    bool statsArrived = false;
    std::int32_t statsType = 0;
    std::vector<std::int16_t> stats;
    tarselctl::CalibrateEvents calibration;

    void CompassWasReset() override;
    void CompassSerialAlert(std::int16_t code) override;
    void RCD(std::int16_t tiltAp, std::int16_t tiltAm, std::int16_t tiltBp, std::int16_t tiltBm, std::int16_t magA,
             std::int16_t magB, std::int16_t magC, std::int16_t magAsr, std::int16_t magBsr,
             std::int16_t magCsr) override;
    void CCD(std::int16_t tanP, std::int16_t tanR, std::int16_t magX, std::int16_t magY, std::int16_t magZ,
             std::int16_t magT, std::int16_t headingX10, std::int16_t noHeading) override;
    void HDG(std::int16_t heading, std::int16_t deviation, std::int16_t variation, std::int16_t noHeading) override;
    void HDT(std::int16_t heading, std::int16_t noHeading) override;
    void HPR(std::int16_t heading, std::int16_t headingStatus, std::int16_t pitch, std::int16_t pitchStatus,
             std::int16_t roll, std::int16_t rollStatus) override;
    void ASCII(std::int16_t heading) override;
    void XDR(std::int16_t pitch, std::int16_t roll, std::int16_t magX, std::int16_t magY, std::int16_t magZ,
             std::int16_t magT, std::int16_t present) override;
    void Statistics(std::int32_t nmeaType, std::span<const std::int16_t> data) override;
    void CalibProgress(std::int32_t state, std::int16_t numVectors, std::int32_t rotation, std::int16_t graphX,
                       std::int16_t graphY, std::int16_t magH) override;
    void CalibResults(std::span<const std::int16_t> compData, std::span<const double> fitData) override;

    // ITarselUi: nobody to show anything to.
    void ShowAboutBox(const tarsel::AboutBoxInfo& about) override;
    void ShowPropertyPage(const tarsel::PropertyPageInfo&) override {}
    Answer ask(const char* text) override;

    // Records of each sentence, shared by query and stream.
    std::vector<Field> hdgFields(std::int16_t heading, std::int16_t deviation, std::int16_t variation,
                                 std::int16_t noHeading) const;
    std::vector<Field> hdtFields(std::int16_t heading, std::int16_t noHeading) const;
    std::vector<Field> xdrFields(std::int16_t pitch, std::int16_t roll, std::int16_t magX, std::int16_t magY,
                                 std::int16_t magZ, std::int16_t magT, std::int16_t present) const;
    std::vector<Field> hprFields(std::int16_t heading, std::int16_t headingStatus, std::int16_t pitch,
                                 std::int16_t pitchStatus, std::int16_t roll, std::int16_t rollStatus) const;
    std::vector<Field> ccdFields(std::int16_t tanP, std::int16_t tanR, std::int16_t magX, std::int16_t magY,
                                 std::int16_t magZ, std::int16_t magT, std::int16_t heading,
                                 std::int16_t noHeading) const;
    std::vector<Field> rcdFields(std::int16_t tiltAp, std::int16_t tiltAm, std::int16_t tiltBp, std::int16_t tiltBm,
                                 std::int16_t magA, std::int16_t magB, std::int16_t magC, std::int16_t magAsr,
                                 std::int16_t magBsr, std::int16_t magCsr) const;
    std::vector<Field> asciiFields(std::int16_t heading) const;

private:
    void emit(const char* kind, std::vector<Field> fields);
    const Formatter* m_f = nullptr;
};

}  // namespace tarselctl
