#pragma once
// termios conversions shared by the real and the virtual port.

#include <termios.h>

#include "platform/serial_port.h"

namespace platform {

bool speedFromBaud(int baud, speed_t& code);
int baudFromSpeed(speed_t code);
LineSettings settingsFromTermios(const termios& t);

}  // namespace platform
