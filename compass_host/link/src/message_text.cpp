/*
 * Turns a received message into its display name and one-line text through a table that pairs each
 * shown ID with a name, the payload bytes its formatter reads and the formatter itself.
 * decodeMessage looks the ID up. When the payload is shorter than that minimum, it shows the bytes
 * in hex instead; otherwise it lets the formatter fill the text through the Payload reader.
 * Formatters build their text with appendf, a printf-style append to a std::string. logTextOf runs
 * the same path, but only for DBUG.
 */
#include "orbisk/message_text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "payload_reader.h"

namespace orbisk {

namespace {

// Measures the output with a null buffer first, then writes into the grown string. The extra byte
// holds the terminator vsnprintf writes, and the final resize trims it: "%d" with 42 gives n = 2,
// writes "42\0", keeps "42". The va_copy is needed because the measuring call uses up args. Empty
// output or an error (n <= 0) appends nothing.
[[gnu::format(printf, 2, 3)]] void appendf(std::string& out, const char* format, ...)
{
    va_list args, again;
    va_start(args, format);
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (n > 0) {
        const std::size_t at = out.size();
        out.resize(at + static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data() + at, static_cast<std::size_t>(n) + 1, format, again);
        out.resize(at + static_cast<std::size_t>(n));
    }
    va_end(again);
}

// Appended after a literal 'o', this gives "on" for a nonzero flag and "off" for zero.
const char* onOff(std::uint8_t flag) { return flag ? "n" : "ff"; }

// Axes 1 to 3 give X to Z, with '-' for a negative value, so -2 gives "-Y". Zero and magnitudes
// above 3 give "?". Negating after promotion to int keeps -128 in range.
std::string axisName(std::int8_t axis)
{
    const int a = axis < 0 ? -axis : axis;
    if (a < 1 || a > 3)
        return "?";
    return std::string(axis < 0 ? "-" : "") + static_cast<char>('X' + a - 1);
}

// Seconds as h:mm:ss, so 45296 gives 12:34:56.
void timeOfDay(std::string& out, std::int32_t seconds)
{
    appendf(out, "%d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

// 195 DVRSN
void dvrsn(const Payload& p, std::string& t)
{
    // The minor number always shows two digits: major 3 and minor 5 give 3.05.
    appendf(t, "Vrsn=%d.%02d  Opts=0x%04X  Ser.#=%d  Up=", p.i16(0), p.i16(2), p.u16(4), p.i32(6));
    t += axisName(p.i8(10));
    t += "  Fwd=";
    t += axisName(p.i8(11));
}

// 68 DPOWER: the module's start-up text.
void dpower(const Payload& p, std::string& t) { t = p.text(0); }

// 86 DZDR, 82 DINIP: listed by name only.
void noText(const Payload&, std::string&) {}

// 87 DPOSN
void dposn(const Payload& p, std::string& t)
{
    appendf(t, "rate=%d  N=%.1f  E=%.1f  Lat=%.5f  Lon=%.5f  alt=%d  Hdg=%.1f  epe=%d  steps=%d", p.u8(0),
            p.i32(1) / 1000.0, p.i32(5) / 1000.0, p.f32(9), p.f32(13), p.i16(17), p.heading(19), p.i16(21),
            p.u16(23));
}

// 80 DINICAL
void dinical(const Payload& p, std::string& t)
{
    appendf(t, "body offset=%.1f  roll offset=%.1f  pitch offset=%.1f", p.angle(1), p.angle(3), p.angle(5));
}

// 83 DINIA
void dinia(const Payload& p, std::string& t) { appendf(t, "altitude=%d", p.i16(1)); }

// 84 DIMVAR
void dimvar(const Payload& p, std::string& t) { appendf(t, "magnetic declination=%.1f", p.angle(1)); }

// 74 DFCTRY
void dfctry(const Payload& p, std::string& t) { t = p.u8(0) ? "Factory mode on" : "Factory mode off"; }

// 101 DCCTBL
void dcctbl(const Payload& p, std::string& t)
{
    t = p.u8(0) ? "Success" : "Fail";
    // The minimum is 1, so the page is shown only when a second byte exists. The remaining bytes
    // are counted but not printed: 34 bytes give "<32 bytes of data>".
    if (p.size() >= 2)
        appendf(t, "  Page %d  <%d bytes of data>", p.u8(1), static_cast<int>(p.size()) - 2);
}

// 73 DSTAT
void dstat(const Payload& p, std::string& t)
{
    // Temperature comes in tenths, so 235 shows as 23.5.
    appendf(t, "Temp=%.1f  Hdg=%.1f  Alt=%d", p.i16(0) / 10.0, p.heading(2), p.i16(4));
}

// 100 DRAWD
void drawd(const Payload& p, std::string& t)
{
    appendf(t, "Acc=(%d, %d, %d)  Mag=(%d, %d, %d)  Temp=%.1f  Alt=%d  Hdg=%.1f", p.i16(0), p.i16(2), p.i16(4),
            p.i16(18), p.i16(20), p.i16(22), p.i16(36) / 10.0, p.i16(38), p.heading(40));
}

// 95 DGPVT
void dgpvt(const Payload& p, std::string& t)
{
    const std::uint8_t fix = p.u8(0);
    t = fix == 1 ? "Coarse" : fix == 2 ? "Precise" : "Invalid";
    t += "  UTC=";
    timeOfDay(t, p.i32(17));
    const int hdop = p.i16(11);
    // HDOP comes in tenths and is printed as whole.tenth, so 17 gives 1.7.
    appendf(t, "  Lat=%.5f  Lon=%.5f  EPE=%d  HDOP=%d.%d  SatCnt=%d  Alt=%d", p.f32(1), p.f32(5), p.i16(9),
            hdop / 10, hdop % 10, p.i16(13), p.i16(15));
}

// 89 DOBSR
void dobsr(const Payload& p, std::string& t)
{
    appendf(t, "Req=%u  Lat=%.5f  Lon=%.5f  EPE=%d  Alt=%d  EVE=%d", p.u8(0), p.f32(1), p.f32(5), p.i16(9),
            p.i16(11), p.i16(13));
}

// 94 DGPSCT
void dgpsct(const Payload& p, std::string& t)
{
    appendf(t, "Status=%d  Error=%d", p.u8(0), p.u8(1));
    if (p.u8(0) != 0) {
        t += p.u8(2) ? "  Active" : "  Sleeping";
        appendf(t, "  DutyCycle=%d%%", p.u8(3));
    }
    // The firmware text starts at offset 4 and is shown only when that first byte is nonzero.
    if (p.u8(4) != 0)
        t += "  FirmVer=" + p.text(4, 20);
}

// 78 DPED
void dped(const Payload& p, std::string& t)
{
    t = std::string("Running o") + onOff(p.u8(0)) + ", Side/Back o" + onOff(p.u8(1));
}

// 126 DBUG: a type character and up to 4 floats or 8 shorts.
void dbug(const Payload& p, std::string& t)
{
    t = "Type=";
    t += static_cast<char>(p.u8(1));
    // The minimum of 2 keeps this from wrapping. Byte 0 chooses floats or shorts. With 12 bytes,
    // room is 10: two floats when byte 0 is nonzero, five shorts when it is zero.
    const std::size_t room = p.size() - 2;
    if (p.u8(0)) {
        for (std::size_t i = 0; i < std::min<std::size_t>(room / 4, 4); ++i)
            appendf(t, "  %.6G", static_cast<double>(p.f32(2 + 4 * i)));
    } else {
        for (std::size_t i = 0; i < std::min<std::size_t>(room / 2, 8); ++i)
            appendf(t, "  %d(%04X)", p.i16(2 + 2 * i), p.u16(2 + 2 * i));
    }
}

// 72 DTEST
void dtest(const Payload& p, std::string& t)
{
    // A zero result word means no test reported a failure bit.
    if (p.u16(0) == 0)
        t = "All passed";
    else
        appendf(t, "Results=0x%04X", p.u16(0));
}

// 71 DBAUD
void dbaud(const Payload& p, std::string& t)
{
    static const char* const rates[] = {"4800", "9600", "19200", "38400"};
    t = p.u8(0) < 4 ? rates[p.u8(0)] : "???";
}

// 102 DSDFLT
void dsdflt(const Payload& p, std::string& t)
{
    appendf(t, "Result=0x%02X  MagDecl=%.1f  BOffset=%.1f  POffset=%.1f  ROffset=%.1f  DORIENTIntrvl=%d", p.u8(0),
            p.angle(2), p.angle(4), p.angle(6), p.angle(8), p.i16(10));
}

// 103 DMCALP
void dmcalp(const Payload& p, std::string& t)
{
    appendf(t, "N=%d  A=%d  B=%d  C=%d  F0=%d  F1=%d  MagDecl=%.1f  MagOffset=%.1f  RMS=%d", p.i16(0), p.i16(2),
            p.i16(4), p.i16(6), p.i16(8), p.i16(10), p.angle(12), p.angle(14), p.i16(16));
}

// 105 DSVCAL
void dsvcal(const Payload& p, std::string& t) { t = p.u8(0) ? "Success" : "Failure"; }

// 112 DORIENT, with the raw vectors when the module sends them.
void dorient(const Payload& p, std::string& t)
{
    appendf(t, "Roll=%.1f  Pitch=%.1f  Azimuth=%.1f", p.angle(0), p.angle(2), p.heading(4));
    if (p.size() >= 18)
        appendf(t, "  RFUAcc=%d,%d,%d  RFUMag=%d,%d,%d", p.i16(6), p.i16(8), p.i16(10), p.i16(12), p.i16(14),
                p.i16(16));
}

// 127 DORRATE
void dorrate(const Payload& p, std::string& t) { appendf(t, "DORIENT interval=%d msec", p.i16(0)); }

// 113 DRMC: date bytes are day (21), month (22), year (23), shown month first.
void drmc(const Payload& p, std::string& t)
{
    // The date is printed as month/day/year, from bytes 22, 21 and 23 in that order.
    appendf(t, "Stat=%c  %d/%d/%02d  ", static_cast<char>(p.u8(4)), p.u8(22), p.u8(21), p.u8(23));
    timeOfDay(t, p.i32(0));
    appendf(t, "  Lat=%.5f  Lon=%.5f  EPE=%d  Azim=%.1f  Speed=%.1f", p.f32(5), p.f32(9), p.i16(13), p.heading(19),
            static_cast<double>(p.f32(15)));
}

// 114 DMCAL
void dmcal(const Payload& p, std::string& t)
{
    static const char* const states[] = {"off", "get data", "compute", "abort"};
    appendf(t, "State=%s  Status=%d  Bins=", p.u8(0) < 4 ? states[p.u8(0)] : "???", p.u8(1));
    for (std::size_t bin = 0; bin < 8; ++bin)
        appendf(t, "%d,", p.u8(2 + bin));
    // The loop always appends eight "n," pieces, so this removes only the trailing comma.
    t.pop_back();
    appendf(t, "  Comp=%d  Qual=%d", p.u8(10), p.i16(11));
}

// 85 DWMM
void dwmm(const Payload& p, std::string& t)
{
    appendf(t, "state=%d  MagDecl=%f  Source=", p.u8(0), p.angle(1));
    t += p.text(3);
}

// 32: the sentence itself.
void nmea(const Payload& p, std::string& t) { t = p.text(0); }

// minimum is the highest payload offset the formatter reads plus one; decodeMessage checks it
// before calling text.
struct Layout {
    std::uint16_t id;
    const char* name;
    std::size_t minimum;
    void (*text)(const Payload&, std::string&);
};

// Lookup is linear and takes the first match, so each ID appears once. Entries with minimum 0 are
// never shown as short.
constexpr Layout kLayouts[] = {
    {msg::DVRSN, "DVRSN", 12, dvrsn},    {msg::DPOWER, "DPOWER", 0, dpower},  {msg::DZDR, "DZDR", 0, noText},
    {msg::DPOSN, "DPOSN", 25, dposn},    {msg::DINICAL, "DINICAL", 7, dinical}, {msg::DINIP, "DINIP", 0, noText},
    {msg::DINIA, "DINIA", 3, dinia},     {msg::DIMVAR, "DIMVAR", 3, dimvar},  {msg::DFCTRY, "DFCTRY", 1, dfctry},
    {msg::DCCTBL, "DCCTBL", 1, dcctbl},  {msg::DSTAT, "DSTAT", 6, dstat},     {msg::DRAWD, "DRAWD", 42, drawd},
    {msg::DGPVT, "DGPVT", 21, dgpvt},    {msg::DOBSR, "DOBSR", 15, dobsr},    {msg::DGPSCT, "DGPSCT", 4, dgpsct},
    {msg::DPED, "DPED", 2, dped},        {msg::DBUG, "DBUG", 2, dbug},        {msg::DTEST, "DTEST", 2, dtest},
    {msg::DBAUD, "DBAUD", 1, dbaud},     {msg::DSDFLT, "DSDFLT", 12, dsdflt}, {msg::DMCALP, "DMCALP", 18, dmcalp},
    {msg::DSVCAL, "DSVCAL", 1, dsvcal},  {msg::DORIENT, "DORIENT", 6, dorient}, {msg::DORRATE, "DORRATE", 2, dorrate},
    {msg::DRMC, "DRMC", 24, drmc},       {msg::DMCAL, "DMCAL", 13, dmcal},    {msg::DWMM, "DWMM", 3, dwmm},
    {msg::NMEA, "NMEA", 0, nmea},
};

// Returns nullptr for any ID not in kLayouts, which is how callers tell that an ID is not shown.
const Layout* findLayout(std::uint16_t id)
{
    for (const Layout& layout : kLayouts)
        if (layout.id == id)
            return &layout;
    return nullptr;
}

}  // namespace

const char* messageName(std::uint16_t id)
{
    const Layout* layout = findLayout(id);
    return layout ? layout->name : nullptr;
}

std::size_t minimumPayload(std::uint16_t id)
{
    const Layout* layout = findLayout(id);
    return layout ? layout->minimum : 0;
}

std::optional<DisplayLine> decodeMessage(const ModuleMessage& message)
{
    const Layout* layout = findLayout(message.id);
    if (!layout)
        return std::nullopt;
    DisplayLine line{layout->name, {}};
    const Payload payload(message);
    // For example, a DSTAT with 4 bytes gives "Short payload (4 of 6 bytes): 01 02 03 04", and the
    // formatter is never called.
    if (payload.size() < layout->minimum) {
        appendf(line.text, "Short payload (%zu of %zu bytes):", payload.size(), layout->minimum);
        // message.bytes() caps the dump at the buffer size whatever length claims.
        for (std::uint8_t byte : message.bytes())
            appendf(line.text, " %02X", byte);
        return line;
    }
    layout->text(payload, line.text);
    return line;
}

std::optional<std::string> logTextOf(const ModuleMessage& message)
{
    if (message.id != msg::DBUG)
        return std::nullopt;
    // DBUG is always in kLayouts, so decodeMessage returns a value here, either decoded or short.
    return decodeMessage(message)->text;
}

}  // namespace orbisk
