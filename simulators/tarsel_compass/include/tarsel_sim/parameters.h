#pragma once
// The compass's parameters as the host addresses them: 81 named rows, each a
// flag bit, a byte or a 16-bit word at an address of the compass's memory
// (0x000-0x3FF). Several rows share memory: ID_cConfigFlags and
// ID_cXDRcontentFlags are the whole bytes whose bits other rows name, and
// ID_fResetTiltFilter / ID_fResetMagFilter are the same bit.
//
// Values in this table are raw memory contents. Angle rows (type 'S' and
// 'U') hold mils, the firmware's own angle unit (6400 to the circle); the
// compass converts them to tenths of a degree on the line when it is set to
// degrees.

#include <bitset>
#include <optional>
#include <span>
#include <string_view>

namespace tarsel_sim {

enum ParamId : int {
    ID_fRunStop = 0,
    ID_fDecimalHex = 1,
    ID_fForceSetReset = 2,
    ID_fLEDEnable = 3,
    ID_fXDRhasPitch = 4,
    ID_fXDRhasRoll = 5,
    ID_fXDRhasMagX = 6,
    ID_fXDRhasMagY = 7,
    ID_fXDRhasMagZ = 8,
    ID_fXDRhasMagT = 9,
    ID_fNoFreezePR = 10,
    ID_fUseTimeConstantM = 11,
    ID_fAnglesInDegrees = 12,
    ID_cConfigFlags = 13,
    ID_cTiltTC = 14,
    ID_cMagTC = 15,
    ID_cBaudIndex = 16,
    ID_cHDGrateIndex = 17,
    ID_cHDTrateIndex = 18,
    ID_cXDRrateIndex = 19,
    ID_cHPRrateIndex = 20,
    ID_cRCDrateIndex = 21,
    ID_cCCDrateIndex = 22,
    ID_cASCIIrateIndex = 23,
    ID_cSampleModeCount = 24,
    ID_cSampleIgnoreCount = 25,
    ID_cSetResetCyclesToAvg = 26,
    ID_cSecBetweenSRCal = 27,
    ID_wSLResetLevel = 28,
    ID_cMagSample = 29,
    ID_cMagGainSetting = 30,
    ID_fUseROMdefaults = 31,
    ID_fInternalPitchRoll = 32,
    ID_fFreezeTilt = 33,
    ID_fResetTiltFilter = 34,
    ID_fResetMagFilter = 35,
    ID_fCalibrateMode = 36,
    ID_fSendTiltRef = 37,
    ID_fForceReset = 38,
    ID_iPitchInput = 39,
    ID_iRollInput = 40,
    ID_iDeviation = 41,
    ID_iVariation = 42,
    ID_wTiltAlarmMax = 43,
    ID_wTiltAlarmHigh = 44,
    ID_iPitchOffset = 45,
    ID_iRollOffset = 46,
    ID_wSLKnee = 47,
    ID_wSLDiffGain = 48,
    ID_wMagUnits = 49,
    ID_iMagXoffset = 50,
    ID_iMagYoffset = 51,
    ID_iMagZoffset = 52,
    ID_iMagVreference = 53,
    ID_wTiltScaleFactor = 54,
    ID_wTiltAoffset = 55,
    ID_wTiltBoffset = 56,
    ID_wBridgeReference = 57,
    ID_wBridgeMultiplier = 58,
    ID_wMagOffsetMax = 59,
    ID_iMagXYgain = 60,
    ID_iMagXZgain = 61,
    ID_iMagYXgain = 62,
    ID_iMagYgain = 63,
    ID_iMagYZgain = 64,
    ID_iMagZXgain = 65,
    ID_iMagZYgain = 66,
    ID_iMagZgain = 67,
    ID_wUnitSerialNum = 68,
    ID_cTiltTableEntries = 69,
    ID_cXDRcontentFlags = 70,
    ID_iUserZoffset = 71,
    ID_wMagHighAlarmLevel = 72,
    ID_wMagHighWarnLevel = 73,
    ID_wMagLowWarnLevel = 74,
    ID_wMagLowAlarmLevel = 75,
    ID_cMagGainPot = 76,
    ID_cMagDrivePot = 77,
    ID_cMagTempMaxTC = 78,
    ID_fReloadAnalog = 79,
    ID_cDacH = 80,
};

inline constexpr int kParamCount = 81;

// A set of rows, by ID (write protection).
using ProtectedRows = std::bitset<kParamCount>;

// The "(P)" rows.
ProtectedRows factoryRows();

// The vertical reference's "not set" value.
inline constexpr int kVreferenceNotSet = 32767;

struct ParamRow {
    int id;
    std::string_view name;
    // '0'…'7' a flag (the bit number), 'B' byte, 'W' unsigned word,
    // 'I' signed word, 'S' signed angle, 'U' unsigned angle.
    char type;
    int address;
    // A "(P)" row: factory set-up, write-protectable as a group.
    bool factory;
    // Factory default, raw (angles in mils).
    int factoryDefault;

    bool isFlag() const { return type >= '0' && type <= '7'; }
    int bit() const { return type - '0'; }
    bool isByte() const { return type == 'B'; }
    bool isWord() const { return type == 'W' || type == 'I' || type == 'S' || type == 'U'; }
    bool isAngle() const { return type == 'S' || type == 'U'; }
    bool isSigned() const { return type == 'I' || type == 'S'; }
};

std::span<const ParamRow> paramRows();
// The row of an ID; nullptr outside 0 … 80.
const ParamRow* findParam(int id);

struct ValueRange {
    long min;
    long max;
};
// Values the compass accepts for a row, raw (angles in mils), beyond what the
// row's size allows: rate indices 0-24, baud index 1-4, sample count 1-255,
// angles within ±180° (pitch and roll inputs ±90°, alarm levels 0-90°).
ValueRange acceptedRange(const ParamRow& row);

// Output rates: a rate index selects sentences per minute from this table;
// indices of 25 or more are not rates.
inline constexpr int kRateIndexCount = 25;
// Sentences per minute for a rate index; nullopt for an index outside 0-24.
std::optional<int> ratePerMinute(int rateIndex);

// Baud rate of a baud index (1 = 2400, 2 = 4800, 3 = 9600, 4 = 19200); 0 when invalid.
int baudForIndex(int baudIndex);

}  // namespace tarsel_sim
