#pragma once
// Enumerations of the Tarsel control's type library (TarselLib 2.5).
//
// Hosts see these values through every method result and event argument, so
// they are part of the stable interface: numbers never change, names are the
// type library's own.

#include <cstdint>

namespace tarsel {

// The result of every control method (read as 16 bits).
enum eNmeaResult : std::int32_t {
    TUNE_NO_IO_OBJECT = 10,
    TUNE_SUCCESS = 11,
    TUNE_TIMEOUT = 12,
    TUNE_TYPE_BAD = 13,
    TUNE_CMD_BAD = 14,
    TUNE_TOO_MANY = 15,
    TUNE_ADR_BAD = 16,
    TUNE_NUL_PTR = 17,
    TUNE_WR_PROT = 18,
    TUNE_EE_ERROR = 19,
    TUNE_SYNTAX = 20,
    TUNE_FLAG_BAD = 21,
    TUNE_LEN_BAD = 22,
    TUNE_DATA_BAD = 23,
    TUNE_SEND_ERR = 24,
    TUNE_EVENT_ERR = 25,
    TUNE_BAD_SENTENCE = 26,  // declared, never produced
    TUNE_PORT_READ_ERROR = 27,
    TUNE_THREAD_EXIT_ERROR = 28,
};

enum eNmeaType : std::int32_t {
    NMEA_HDG = 0,
    NMEA_HDT = 1,
    NMEA_XDR = 2,
    NMEA_HPR = 3,
    NMEA_CCD = 4,
    NMEA_ASCII = 5,
    NMEA_RCD = 6,
};
inline constexpr int kNmeaTypeCount = 7;

// Sentences per minute.
enum eNmeaRate : std::int32_t {
    RATE_0 = 0,
    RATE_1 = 1,
    RATE_2 = 2,
    RATE_3 = 3,
    RATE_6 = 6,
    RATE_12 = 12,
    RATE_20 = 20,
    RATE_30 = 30,
    RATE_60 = 60,
    RATE_120 = 120,
    RATE_180 = 180,
    RATE_300 = 300,
    RATE_413 = 413,
    RATE_600 = 600,
    RATE_825 = 825,
    RATE_1200 = 1200,
};

enum eNmeaEvent : std::int32_t {
    NMEA_ENABLE_EVENT = 0,
    NMEA_DISABLE_EVENT = 1,
};

enum eBaudRates : std::int32_t {
    KVX_BAUD_2400 = 2400,
    KVX_BAUD_4800 = 4800,
    KVX_BAUD_9600 = 9600,
    KVX_BAUD_19200 = 19200,
};

// List of compass data and control flags: "ID_f" flag bits, "ID_c" bytes,
// "ID_w" unsigned words, "ID_i" signed words (the row's type decides how a
// value travels; a few names do not match their row's type).
enum eKvxID : std::int32_t {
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
inline constexpr int kKvxIdCount = 81;

enum eCalibrateModes : std::int32_t {
    CAL_MODE_CONTINUOUS = 0,
    CAL_MODE_SAMPLE_MANUAL = 2,
    CAL_MODE_VREF = 4,
    CAL_MODE_3D_MOVING = 5,
};

enum eCalibrateCmd : std::int32_t {
    CAL_ABORT = 1,
    CAL_TRIGGER_SAMPLE = 2,
    CAL_FINISH = 3,
    CAL_REMOVE_LAST_SAMPLE = 4,
};

enum eCalibrateState : std::int32_t {
    CAL_SETUP_ERR = 0,
    CAL_RESTORE = 1,
    CAL_BAD_COMMAND = 2,
    CAL_DESTROYING_OBJECT = 3,
    CAL_COMMAND_ASSERTED = 4,
    CAL_NO_IO_OBJECT = 10,
    CAL_CONTINUE = 11,
    CAL_SAMPLE_DIRECTION_RESET = 12,
    CAL_COLLECT_DIRECTION_RESET = 13,
    CAL_COLLECT_OVERFLOW_RESET = 14,
    CAL_COLLECT_SLOW_RESET = 15,
    CAL_COLLECT_FAST_RESET = 16,
    CAL_COLLECT_COUNT_RESET = 17,
    CAL_COLLECT_TIME_RESET = 18,
    CAL_COLLECT_MAG_RESET = 19,
    CAL_SAMPLE_IGNORE = 20,
    CAL_SAMPLE_ROTATE = 21,
    CAL_SAMPLE_STOP = 22,
    CAL_COLLECT_OK = 23,
    CAL_COLLECT_SLOWER = 24,
    CAL_COLLECT_FASTER = 25,
    CAL_COLLECT_START = 26,
    CAL_SAMPLE_COLLECT = 27,
    CAL_CALCULATE = 28,
    CAL_RESULTS_READY = 29,
    CAL_SAMPLE_ERROR = 30,
};

// One channel of an averaging run's statistics.
struct sStat {
    std::int16_t avg;
    std::int16_t max;
    std::int16_t min;
    std::int16_t sixStdDev;
};

// The name of a result ("TUNE_TIMEOUT"), or nullptr for a value outside the table.
inline constexpr const char* resultName(int result)
{
    constexpr const char* names[] = {
        "TUNE_NO_IO_OBJECT", "TUNE_SUCCESS",     "TUNE_TIMEOUT",   "TUNE_TYPE_BAD",
        "TUNE_CMD_BAD",      "TUNE_TOO_MANY",    "TUNE_ADR_BAD",   "TUNE_NUL_PTR",
        "TUNE_WR_PROT",      "TUNE_EE_ERROR",    "TUNE_SYNTAX",    "TUNE_FLAG_BAD",
        "TUNE_LEN_BAD",      "TUNE_DATA_BAD",    "TUNE_SEND_ERR",  "TUNE_EVENT_ERR",
        "TUNE_BAD_SENTENCE", "TUNE_PORT_READ_ERROR", "TUNE_THREAD_EXIT_ERROR",
    };
    return result >= TUNE_NO_IO_OBJECT && result <= TUNE_THREAD_EXIT_ERROR ? names[result - TUNE_NO_IO_OBJECT]
                                                                          : nullptr;
}

}  // namespace tarsel
