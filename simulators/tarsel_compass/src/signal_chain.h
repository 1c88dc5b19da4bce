#pragma once
// What the compass's firmware does with its sensor readings: subtract the
// hard-iron offsets, apply the factory alignment matrix and tilt
// calibration, low-pass filter (ID_cTiltTC, ID_cMagTC), freeze the tilt on
// request, compensate the heading for tilt, smooth it (ID_wSLKnee …), apply
// deviation, variation and the pitch/roll offsets, and judge the results
// against the tilt and field alarm levels.

#include <vector>

#include "physics.h"
#include "tarsel_sim/memory.h"
#include "tarsel_sim/types.h"

namespace tarsel_sim {

// A sensor reading after the compass's own corrections.
struct Corrected {
    Vec3 mag;         // counts, compass axes: (raw − offsets) × alignment
    double sinA = 0;  // sine of the forward axis's elevation
    double sinB = 0;  // sine of the lateral (left) axis's elevation
};

Corrected correct(const RawSample& sample, const CompassMemory& memory);

// Everything after filtering: tilt, heading, alarms, formatting-ready values.
// `headingTilt` is the tilt used for the heading (it differs from `outputs`'
// tilt while the tilt is frozen).
Reading evaluate(const Corrected& outputs, const Corrected& headingTilt, const RawSample& raw,
                 const CompassMemory& memory, const double* smoothedHeading = nullptr);

// The compass's running state between measurements in RUN mode.
class SignalChain {
public:
    // The low-pass filters start over with the next measurement.
    void resetFilters() { m_valid = false; }
    Reading measure(const RawSample& sample, const CompassMemory& memory);

    // SAMPLE mode: the mean of `samples`, without filtering.
    static Reading average(const std::vector<RawSample>& samples, const CompassMemory& memory);

private:
    bool m_valid = false;
    Corrected m_filtered;
    bool m_frozen = false;
    Corrected m_frozenTilt;
    bool m_headingValid = false;
    double m_heading = 0;
};

}  // namespace tarsel_sim
