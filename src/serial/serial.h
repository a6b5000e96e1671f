// The door's byte-level serial port: one call per question, each carried out through a FOSSIL
// driver or through the door's own interrupt-driven 8250 UART driver, chosen when the port is
// opened.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/platform.h"
#include "serial/com_port.h"

namespace tovran {

void ComStartup(SerialPort& port, Platform& platform);
// The exit action ComStartup stands for: gives the port and the hardware back.
void ComExitAction(SerialPort& port);
void ComOpen(SerialPort& port, std::uint16_t comNumber, std::uint16_t& result, bool tryFossil);
void ComClose(SerialPort& port);
void ComSetBaud(SerialPort& port, std::uint16_t rate);
void ComSetLine(SerialPort& port, std::uint8_t kind, std::uint8_t stopBits);
bool ComCarrier(SerialPort& port);
bool ComTxRoom(SerialPort& port);
void ComWriteChar(SerialPort& port, std::uint8_t byte);
void ComWriteText(SerialPort& port, std::string_view text);
// 0 when nothing has come in.
std::uint8_t ComReadChar(SerialPort& port);
bool ComInputEmpty(SerialPort& port);
// ComCarrier and !ComInputEmpty in one question, for a poll that asks both many times a
// second; nothing is taken from the line.
ComLineState ComAskLine(SerialPort& port);
bool ComOutputEmpty(SerialPort& port);
void ComPurgeInput(SerialPort& port);
void ComPurgeOutput(SerialPort& port);
// While on, what is written for the caller through the FOSSIL is gathered and sent in large
// blocks: when kGatherBytes have come, when the line is used in any other way than to write,
// to ask for the carrier or for waiting input or to take a received byte, and when it is turned
// off. The caller gets the same bytes in the same order.
constexpr std::size_t kGatherBytes = 4096;
static_assert(SerialPort::kGatherRoom > kGatherBytes);
void ComGather(SerialPort& port, bool on);
// Sends what has been gathered so far.
void ComSendGathered(SerialPort& port);
// Around a child program that drives the line itself: the UART's interrupt line is masked
// while the child runs and unmasked afterwards. Nothing happens with a FOSSIL.
void ComHoldForChild(SerialPort& port);
void ComReleaseAfterChild(SerialPort& port);

}  // namespace tovran
