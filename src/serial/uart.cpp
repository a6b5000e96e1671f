// The door's own 8250 UART driver. Without a PC bus to reach, no UART answers.
#include "serial/uart.h"

namespace tovran {

void UartOpen(SerialPort& port, std::uint16_t comNumber, std::uint16_t& result) {
  if (port.UartOpen) {
    result = kComAlreadyOpen;
    return;
  }
  if (comNumber < 1 || comNumber > 4) {
    result = kComBadPort;
    return;
  }
  result = kComNoUart;
}

void UartClose(SerialPort& port) { port.UartOpen = false; }
void UartSetBaud(SerialPort&, std::uint16_t) {}
void UartSetLine(SerialPort&, std::uint8_t, std::uint8_t) {}
bool UartCarrier(SerialPort&) { return false; }
void UartWriteChar(SerialPort&, std::uint8_t) {}
std::uint8_t UartReadChar(SerialPort&) { return 0; }
void UartPurgeInput(SerialPort& port) {
  port.receiveCount = 0;
  port.receiveHead = port.receiveTail = 1;
}
void UartPurgeOutput(SerialPort& port) {
  port.transmitCount = 0;
  port.transmitHead = port.transmitTail = 1;
}
void ComInterruptHandler(void*) {}
void ComHoldForChild(SerialPort&) {}
void ComReleaseAfterChild(SerialPort&) {}

}  // namespace tovran
