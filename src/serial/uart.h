// The door's own interrupt-driven driver for an 8250-compatible UART on COM1 to COM4. Its
// state (registers, saved settings, rings) lives in the SerialPort's UartState; every call but Open
// expects the port open.
#pragma once

#include <cstdint>
#include <string_view>

#include "serial/com_port.h"

namespace tovran {

class UartComPort final : public ComPort {
 public:
  // Finds the UART of COM comNumber, installs the interrupt handler and enables the received
  // data interrupt; result is one of ComOpenResult.
  static void Open(SerialPort& port, std::uint16_t comNumber, std::uint16_t& result);

  void Close(SerialPort& port) const override;
  void SetBaud(SerialPort& port, std::uint16_t rate) const override;
  void SetLine(SerialPort& port, std::uint8_t kind, std::uint8_t stopBits) const override;
  bool Carrier(SerialPort& port) const override;
  bool TxRoom(SerialPort& port) const override;
  void WriteChar(SerialPort& port, std::uint8_t byte) const override;
  // Byte by byte into the transmit ring, as WriteChar paces each.
  void WriteBlock(SerialPort& port, std::string_view bytes) const override;
  std::uint8_t ReadChar(SerialPort& port) const override;
  bool InputEmpty(SerialPort& port) const override;
  // The modem status register's carrier, then the receive ring's count.
  ComLineState LineState(SerialPort& port) const override;
  bool OutputEmpty(SerialPort& port) const override;
  void PurgeInput(SerialPort& port) const override;
  void PurgeOutput(SerialPort& port) const override;
  // Around a child program that drives the line itself: the UART's interrupt line is masked
  // while the child runs and unmasked afterwards.
  void HoldForChild(SerialPort& port) const override;
  void ReleaseAfterChild(SerialPort& port) const override;

 private:
  void Drain(SerialPort& port) const;
};

// Entered by the hardware (the emulated PC bus) on the port's IRQ; context is the SerialPort.
void ComInterruptHandler(void* context);

}  // namespace tovran
