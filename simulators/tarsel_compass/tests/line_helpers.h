#pragma once
// Test helpers: the host's end of the line. HostDecoder reads frames the way
// the host's parsers do (fields backwards from the '*', decimal fields
// without their point, XDR quantities found by their markers), so the tests
// check the simulator against the reader it must satisfy.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/serial_port.h"

namespace tarsel_test {

// Bytes from the port cut into lines: "...\r\n" frames, or heading-only
// "123.4\r"; each line keeps its terminator.
class LineReader {
public:
    explicit LineReader(platform::SerialPort& port) : m_port(port) {}
    // The next line, or nullopt when none is complete within `timeout`.
    std::optional<std::string> next(std::chrono::milliseconds timeout);
    // The next line starting with `prefix`; other lines are skipped (and kept in skipped()).
    std::optional<std::string> nextStartingWith(const std::string& prefix, std::chrono::milliseconds timeout);
    // Everything received within `duration`, as raw bytes.
    std::string collect(std::chrono::milliseconds duration);
    void discardPending();
    const std::vector<std::string>& skipped() const { return m_skipped; }

private:
    bool fill(std::chrono::milliseconds timeout);
    platform::SerialPort& m_port;
    std::string m_buffer;
    std::vector<std::string> m_skipped;
};

// `body` with its checksum tail and CR LF.
std::string withChecksum(const std::string& body);
// True when the line is "<start>…*hh\r\n" with hh the XOR of the characters between.
bool checksumValid(const std::string& line);
// The line without "*hh\r\n" (or without the CR of a heading-only line).
std::string bodyOf(const std::string& line);

struct HostValues {
    bool ok = false;
    // HDG / HDT / HPR / CCD / ASCII heading ×10 (or mils), and its absence.
    int heading = 0;
    bool noHeading = false;
    int deviation = 0, variation = 0;
    int pitch = 0, roll = 0;
    char headingStatus = 0, pitchStatus = 0, rollStatus = 0;
    int tanP = 0, tanR = 0, magX = 0, magY = 0, magZ = 0, magT = 0;
    int xdrMask = 0;
    std::vector<int> rcd;
    bool anyPoint = false;  // a decimal point was seen (AnglesX10)
};

// Decodes a sentence body ("$HCHDG,…" without "*hh") as the host does.
HostValues decodeSentence(const std::string& body);

struct HostVersion {
    bool ok = false;
    std::string name, version;
    int firmwareRev = 0;
    int status = -1;
};
HostVersion decodeVersion(const std::string& body);

// A write reply "#!…": 0 for success, else the error digit; the status byte in `status`.
int decodeWriteReply(const std::string& body, int& status);

}  // namespace tarsel_test
