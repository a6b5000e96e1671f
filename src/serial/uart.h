// The door's own interrupt-driven driver for an 8250-compatible UART on COM1 to COM4; every
// call but UartOpen expects the port open.
#pragma once

#include <cstdint>

#include "serial/serial.h"

namespace tovran {

void UartOpen(SerialPort& port, std::uint16_t comNumber, std::uint16_t& result);
void UartClose(SerialPort& port);
void UartSetBaud(SerialPort& port, std::uint16_t rate);
void UartSetLine(SerialPort& port, std::uint8_t kind, std::uint8_t stopBits);
bool UartCarrier(SerialPort& port);
bool UartTxRoom(SerialPort& port);
bool UartInputEmpty(SerialPort& port);
bool UartOutputEmpty(SerialPort& port);
void UartWriteChar(SerialPort& port, std::uint8_t byte);
std::uint8_t UartReadChar(SerialPort& port);
void UartPurgeInput(SerialPort& port);
void UartPurgeOutput(SerialPort& port);

}  // namespace tovran
