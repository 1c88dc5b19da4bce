/*
 * Converts between numeric baud rates and termios speed codes through one table, and reads a
 * LineSettings back out of a termios structure.
 */
#include "termios_util.h"

namespace platform {

namespace {
struct BaudEntry {
    int baud;
    speed_t code;
};

// The only supported rates: speedFromBaud refuses any other, and baudFromSpeed returns 0 for a
// code not listed.
constexpr BaudEntry kBauds[] = {
    {50, B50},       {75, B75},       {110, B110},     {134, B134},     {150, B150},       {200, B200},
    {300, B300},     {600, B600},     {1200, B1200},   {1800, B1800},   {2400, B2400},     {4800, B4800},
    {9600, B9600},   {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
};
}  // namespace

bool speedFromBaud(int baud, speed_t& code)
{
    for (const auto& e : kBauds)
        if (e.baud == baud) {
            code = e.code;
            return true;
        }
    return false;
}

int baudFromSpeed(speed_t code)
{
    for (const auto& e : kBauds)
        if (e.code == code)
            return e.baud;
    return 0;
}

LineSettings settingsFromTermios(const termios& t)
{
    LineSettings out;
    // Only the output speed is read; a speed outside the table gives baud 0.
    out.baud = baudFromSpeed(::cfgetospeed(&t));
    const tcflag_t size = t.c_cflag & CSIZE;
    // Any character size other than CS5, CS6 or CS7 reads as 8 bits.
    out.dataBits = size == CS5 ? 5 : size == CS6 ? 6 : size == CS7 ? 7 : 8;
    out.parity = !(t.c_cflag & PARENB) ? Parity::None : (t.c_cflag & PARODD) ? Parity::Odd : Parity::Even;
    out.stopBits = (t.c_cflag & CSTOPB) ? 2 : 1;
    return out;
}

}  // namespace platform
