// The door's own UART driver on the emulated PC bus.
#include "serial/uart.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "serial/serial.h"
#include "support/fake_platform.h"
#include "support/serial_rig.h"

namespace tovran::testing {
namespace {

using Access = EmulatedPcBus::Access;

struct Expected {
  std::uint16_t port;
  std::uint8_t value;
  bool write;
  bool interruptsEnabled;
};

void ExpectLog(const std::vector<Access>& log, const std::vector<Expected>& expected) {
  ASSERT_EQ(log.size(), expected.size());
  for (std::size_t i = 0; i < log.size(); ++i) {
    SCOPED_TRACE("access " + std::to_string(i));
    EXPECT_EQ(log[i].port, expected[i].port);
    EXPECT_EQ(log[i].value, expected[i].value);
    EXPECT_EQ(log[i].write, expected[i].write);
    EXPECT_EQ(log[i].interruptsEnabled, expected[i].interruptsEnabled);
    EXPECT_FALSE(log[i].inHandler);
  }
}

struct HandlerProbe {
  static void Handle(void* self) { ++static_cast<HandlerProbe*>(self)->calls; }
  int calls = 0;
};

TEST(ComOpenUart, ResultCodes) {
  struct Case {
    const char* name;
    std::uint16_t com;
    bool withBus;
    std::uint16_t result;
  } cases[] = {
      {"COM 0", 0, true, kComBadPort},          {"COM 5", 5, true, kComBadPort},
      {"no UART at COM2", 2, true, kComNoUart}, {"no bus at all", 1, false, kComNoUart},
      {"COM1 answers", 1, true, kComOpened},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UartRig rig;
    if (!c.withBus) rig.platform.bus = nullptr;
    std::uint16_t result = 0xBEEF;
    ComOpen(rig.port, c.com, result, true);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(rig.port.uart.UartOpen, c.result == kComOpened);
    EXPECT_FALSE(rig.port.fossil.FossilActive);
  }
}

TEST(ComOpenUart, SecondOpenAnswersThreeAndTouchesNothing) {
  UartRig rig;
  rig.Open();
  std::uint64_t accesses = rig.bus.portAccesses;
  std::uint16_t result = 0xBEEF;
  ComOpen(rig.port, 2, result, true);
  EXPECT_EQ(result, kComAlreadyOpen);
  EXPECT_EQ(rig.bus.portAccesses, accesses);
  EXPECT_EQ(rig.port.uart.dataPort, 0x3F8);
}

TEST(ComOpenUart, StepsInOrderWithInterruptsMaskedAroundTheReadModifyWrites) {
  UartRig rig;
  rig.bus.Out(0x21, 0xA8);  // IRQ4 left unmasked by whoever ran before
  HandlerProbe probe;
  InterruptVector before{&HandlerProbe::Handle, &probe};
  rig.bus.SetVector(0x0C, before);
  rig.bus.logAccesses = true;

  std::uint16_t result = 0xBEEF;
  ComOpen(rig.port, 1, result, false);
  EXPECT_EQ(result, kComOpened);
  ExpectLog(rig.bus.accessLog, {
                                   {0x3F9, 0x00, false, true},   // save IER
                                   {0x3F9, 0x00, true, true},    // IER = 0
                                   {0x3F9, 0x00, false, true},   // reads back 0: a UART
                                   {0x21, 0xA8, false, false},   // save the PIC mask
                                   {0x21, 0xB8, true, false},    // IRQ4 masked for the setup
                                   {0x3FB, 0x03, true, true},    // LCR 8N1
                                   {0x3FC, 0x03, false, false},  // save MCR
                                   {0x3FC, 0x0B, true, false},   // DTR kept, RTS, OUT2
                                   {0x3F9, 0x01, true, true},    // received-data interrupt
                                   {0x21, 0xB8, false, false},
                                   {0x21, 0xA8, true, false},  // IRQ4 unmasked
                               });
  EXPECT_EQ(rig.port.uart.savedVector, before);
  InterruptVector installed{&ComInterruptHandler, &rig.port};
  EXPECT_EQ(rig.bus.GetVector(0x0C), installed);
  EXPECT_EQ(rig.port.uart.receiveHead, 1);
  EXPECT_EQ(rig.port.uart.transmitTail, 1);

  rig.bus.accessLog.clear();
  ComSetBaud(rig.port, 2400);
  ComSetLine(rig.port, 0, 1);
  ExpectLog(rig.bus.accessLog, {
                                   {0x3FB, 0x03, false, false},
                                   {0x3FB, 0x83, true, false},  // divisor latch on
                                   {0x3F8, 48, true, false},
                                   {0x3F9, 0, true, false},
                                   {0x3FB, 0x03, true, false},  // and off again
                                   {0x3FB, 0x03, false, false},
                                   {0x3FB, 0x03, true, false},
                               });
}

TEST(ComOpenUart, OtherComPortsUseTheirAddressVectorAndIrq) {
  struct Case {
    int com;
    std::uint16_t base;
    std::uint8_t vector;
    std::uint8_t irqMask;
  } cases[] = {{2, 0x2F8, 0x0B, 0x08}, {3, 0x3E8, 0x0C, 0x10}, {4, 0x2E8, 0x0B, 0x08}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.com);
    UartRig rig;
    auto line = std::make_unique<MemoryLine>();
    MemoryLine* memory = line.get();
    rig.bus.AttachUart(c.com, std::move(line));
    rig.bus.Out(0x21, 0x00);
    std::uint16_t result = 0xBEEF;
    ComOpen(rig.port, static_cast<std::uint16_t>(c.com), result, true);
    ASSERT_EQ(result, kComOpened);
    EXPECT_EQ(rig.port.uart.dataPort, c.base);
    EXPECT_EQ(rig.port.uart.scratchPort, c.base + 7);
    EXPECT_EQ(rig.port.uart.IrqMask, c.irqMask);
    EXPECT_EQ(rig.bus.GetVector(c.vector).context, &rig.port);
    ComSetBaud(rig.port, 38400);
    ComWriteText(rig.port, "ok");
    memory->CallerTypes("k");
    rig.Run(10'000'000);
    EXPECT_EQ(memory->fromDoor, "ok");
    EXPECT_EQ(ComReadChar(rig.port), 'k');
  }
}

TEST(ComSetBaudUart, DivisorIs115200DividedByTheRateWithRatesBelowTwoTakenAsTwo) {
  struct Case {
    std::uint16_t rate;
    std::uint16_t divisor;
  } cases[] = {{0, 57600}, {1, 57600}, {2, 57600}, {300, 384}, {2400, 48}, {38400, 3}, {65535, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    UartRig rig;
    rig.Open();
    ComSetBaud(rig.port, c.rate);
    EXPECT_EQ(rig.bus.Divisor(1), c.divisor);
    EXPECT_EQ(rig.Reg(0x3FB) & 0x80, 0);  // divisor latch off again
  }
}

TEST(ComSetLineUart, KindsStopBitsAndTheBreakBit) {
  struct Case {
    std::uint8_t kind;
    std::uint8_t stopBits;
    std::uint8_t lcrBefore;
    std::uint8_t lcrAfter;
  } cases[] = {
      {0, 1, 0x03, 0x03},   {1, 1, 0x03, 0x1A}, {2, 1, 0x03, 0x0A}, {3, 1, 0x03, 0x3A},
      {4, 1, 0x03, 0x2A},   {0, 2, 0x03, 0x07}, {1, 2, 0x03, 0x1E}, {0, 0, 0x03, 0x03},
      {0, 3, 0x03, 0x03},   {2, 1, 0xC3, 0x4A},  // break kept, divisor latch cleared
      {5, 1, 0x1A, 0x1A},                        // an unknown kind leaves the line as it is
      {255, 2, 0x1A, 0x1A},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind) * 10 + c.stopBits);
    UartRig rig;
    rig.Open();
    rig.bus.Out(0x3FB, c.lcrBefore);
    ComSetLine(rig.port, c.kind, c.stopBits);
    EXPECT_EQ(rig.Reg(0x3FB), c.lcrAfter);
  }
}

TEST(ComUart, BytesBothWaysAndNulReadsLikeNothing) {
  UartRig rig;
  rig.Open(38400);
  ComWriteText(rig.port, "Hello\r\n");
  rig.line->CallerTypes(std::string("a\0b", 3));
  EXPECT_FALSE(ComOutputEmpty(rig.port));
  rig.Run(5'000'000);
  EXPECT_EQ(rig.line->fromDoor, "Hello\r\n");
  EXPECT_TRUE(ComOutputEmpty(rig.port));
  EXPECT_FALSE(ComInputEmpty(rig.port));
  EXPECT_EQ(ComReadChar(rig.port), 'a');
  EXPECT_FALSE(ComInputEmpty(rig.port));
  EXPECT_EQ(ComReadChar(rig.port), 0);  // the NUL that was received
  EXPECT_EQ(ComReadChar(rig.port), 'b');
  EXPECT_TRUE(ComInputEmpty(rig.port));
  EXPECT_EQ(ComReadChar(rig.port), 0);  // nothing waiting
}

TEST(ComUart, CarrierFollowsTheLine) {
  UartRig rig;
  rig.Open();
  EXPECT_TRUE(ComCarrier(rig.port));
  rig.line->carrier = false;
  EXPECT_FALSE(ComCarrier(rig.port));
  rig.line->carrier = true;
  EXPECT_TRUE(ComCarrier(rig.port));
}

TEST(ComUart, ReceiveRingHolds5120BytesAndDropsTheRestUntilRead) {
  UartRig rig;
  rig.Open(38400);
  std::string sent;
  for (int i = 0; i < 5200; ++i) sent.push_back(static_cast<char>('A' + i % 23));
  rig.line->CallerTypes(sent);
  rig.Run(5300 * ByteNanos(3));
  EXPECT_TRUE(rig.line->toDoor.empty());
  EXPECT_EQ(rig.port.uart.receiveCount, 5120);

  std::string received;
  while (!ComInputEmpty(rig.port)) received.push_back(static_cast<char>(ComReadChar(rig.port)));
  EXPECT_EQ(received, sent.substr(0, 5120));

  // With room again, the next bytes arrive; the dropped ones are gone.
  rig.line->CallerTypes("new");
  rig.Run(10 * ByteNanos(3));
  EXPECT_EQ(ComReadChar(rig.port), 'n');
  EXPECT_EQ(ComReadChar(rig.port), 'e');
  EXPECT_EQ(ComReadChar(rig.port), 'w');
  EXPECT_TRUE(ComInputEmpty(rig.port));
}

TEST(ComUart, SeventeenthWriteInARowWaitsUntilTheHandlerTakesAByte) {
  UartRig rig;
  rig.Open(300);
  // Two bytes fill the UART itself: one shifting out, one in the holding register.
  ComWriteChar(rig.port, '<');
  ComWriteChar(rig.port, '>');
  EXPECT_EQ(rig.port.uart.transmitCount, 0);

  std::string queued = "0123456789ABCDEF";
  for (char c : queued) ComWriteChar(rig.port, static_cast<std::uint8_t>(c));
  EXPECT_EQ(rig.time->now, 0);  // sixteen writes, no waiting
  EXPECT_EQ(rig.port.uart.transmitCount, 16);
  EXPECT_FALSE(ComTxRoom(rig.port));

  ComWriteChar(rig.port, '!');
  // It waited for the first byte to leave, the holding register to move on and the handler
  // to take one byte out of the ring.
  EXPECT_EQ(rig.time->now, ByteNanos(384));
  EXPECT_EQ(rig.line->fromDoor, "<");
  EXPECT_EQ(rig.port.uart.transmitCount, 16);

  rig.Run(20 * ByteNanos(384));
  EXPECT_EQ(rig.line->fromDoor, "<>" + queued + "!");
}

TEST(ComUart, FifoFlagsLeftByAnEarlierProgramDoNoHarm) {
  UartRig rig;
  rig.bus.Out(0x3FA, 0xC7);  // FIFOs on: IIR bits 6 and 7 read as set
  rig.Open(38400);
  EXPECT_EQ(rig.Reg(0x3FA) & 0xC0, 0xC0);
  ComWriteText(rig.port, "fifo");
  rig.line->CallerTypes("in");
  rig.Run(5'000'000);
  EXPECT_EQ(rig.line->fromDoor, "fifo");
  EXPECT_EQ(ComReadChar(rig.port), 'i');
  EXPECT_EQ(ComReadChar(rig.port), 'n');
}

// A StalledLine takes no byte from the UART: a caller who reads nothing.
class StalledLine : public MemoryLine {
 public:
  bool ReadyToSend() override { return false; }
};

// The close lets what the door said last leave the wire first, unless the caller has gone or
// the door is asked to stop, and never for longer than a second; then the hardware is as it
// was found.
TEST(ComCloseUart, SendsTheLastBytesAndPutsTheHardwareBack) {
  enum class Ending { kCarrier, kNoCarrier, kStop, kStalled };
  struct Case {
    const char* name;
    std::uint8_t picBefore;
    Ending ending;
    const char* sent;  // by the end of the close
  } cases[] = {
      {"IRQ4 was masked", 0xB8, Ending::kCarrier, "abcde"},
      {"IRQ4 was unmasked", 0xA8, Ending::kCarrier, "abcde"},
      // The UART finishes the two it holds; the ring is dropped.
      {"the caller has gone", 0xB8, Ending::kNoCarrier, "ab"},
      {"a stop request", 0xB8, Ending::kStop, "ab"},
      {"a caller who reads nothing", 0xB8, Ending::kStalled, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UartRig rig;
    if (c.ending == Ending::kStalled) {
      // The rig's COM1 on a line that takes nothing.
      auto stalled = std::make_unique<StalledLine>();
      rig.line = stalled.get();
      rig.bus.AttachUart(1, std::move(stalled));
    }
    FakeProcess process;
    rig.platform.process = &process;
    HandlerProbe probe;
    InterruptVector before{&HandlerProbe::Handle, &probe};
    rig.bus.SetVector(0x0C, before);
    rig.bus.Out(0x21, c.picBefore);
    rig.bus.Out(0x3FC, 0x01);  // DTR only
    rig.bus.Out(0x3F9, 0x08);  // modem status interrupt only
    rig.Open(300);

    ComWriteText(rig.port, "abcde");  // two in the UART, three in the ring
    EXPECT_EQ(rig.port.uart.transmitCount, 3);
    rig.bus.Out(0x21, rig.Reg(0x21) | 0x40);  // another line's bit changes meanwhile
    if (c.ending == Ending::kNoCarrier) rig.line->carrier = false;
    process.stopRequested = c.ending == Ending::kStop;

    const std::int64_t start = rig.time->now;
    ComClose(rig.port);
    EXPECT_LE(rig.time->now - start, 1'100'000'000) << "the close waited too long";
    EXPECT_FALSE(rig.port.uart.UartOpen);
    EXPECT_EQ(rig.Reg(0x3FC), 0x01);
    EXPECT_EQ(rig.Reg(0x3F9), 0x08);
    EXPECT_EQ(rig.Reg(0x21), c.picBefore | 0x40);
    EXPECT_EQ(rig.bus.GetVector(0x0C), before);

    rig.Run(20 * ByteNanos(384));
    EXPECT_EQ(rig.line->fromDoor, c.sent);
    // The port now answers as a closed one.
    EXPECT_TRUE(ComOutputEmpty(rig.port));
    EXPECT_FALSE(ComCarrier(rig.port));
  }
}

TEST(ComCloseUart, ExitActionClosesAnOpenPort) {
  UartRig rig;
  rig.Open();
  ComExitAction(rig.port);
  EXPECT_FALSE(rig.port.uart.UartOpen);
  EXPECT_EQ(rig.Reg(0x3FC), 0x03);
  EXPECT_EQ(rig.Reg(0x21), EmulatedPcBus::kStartingPicMask);
  EXPECT_EQ(rig.bus.GetVector(0x0C), InterruptVector{});
}

void EveryOperation(SerialPort& port) {
  EXPECT_FALSE(ComCarrier(port));
  const ComLineState line = ComAskLine(port);
  EXPECT_FALSE(line.carrier);
  EXPECT_FALSE(line.inputWaiting);
  EXPECT_TRUE(ComTxRoom(port));
  EXPECT_EQ(ComReadChar(port), 0);
  EXPECT_TRUE(ComInputEmpty(port));
  EXPECT_TRUE(ComOutputEmpty(port));
  ComWriteChar(port, 'x');
  ComWriteText(port, "text");
  ComSetBaud(port, 2400);
  ComSetLine(port, 0, 1);
  ComPurgeInput(port);
  ComPurgeOutput(port);
  ComHoldForChild(port);
  ComReleaseAfterChild(port);
  ComClose(port);
}

TEST(ComUart, PortNeverOpenedOrFailedToOpenTouchesNoRegister) {
  {
    SCOPED_TRACE("never opened");
    UartRig rig;
    rig.line->CallerTypes("zz");
    EveryOperation(rig.port);
    EXPECT_EQ(rig.bus.portAccesses, 0u);
    EXPECT_EQ(rig.bus.flagChanges, 0u);
  }
  for (std::uint16_t com : {0, 2, 5}) {
    SCOPED_TRACE(com);
    UartRig rig;
    std::uint16_t result = 0;
    ComOpen(rig.port, com, result, true);
    ASSERT_NE(result, kComOpened);
    std::uint64_t accesses = rig.bus.portAccesses, flags = rig.bus.flagChanges;
    EveryOperation(rig.port);
    EXPECT_EQ(rig.bus.portAccesses, accesses);
    EXPECT_EQ(rig.bus.flagChanges, flags);
  }
}

TEST(ComUart, ForegroundRegisterChangesRunMasked) {
  UartRig rig;
  rig.Open(38400);
  rig.bus.logAccesses = true;
  ComSetBaud(rig.port, 9600);
  ComSetLine(rig.port, 1, 2);
  ComWriteText(rig.port, "masked");
  rig.line->CallerTypes("k");
  rig.Run(5'000'000);
  ComReadChar(rig.port);
  ComHoldForChild(rig.port);
  ComReleaseAfterChild(rig.port);
  int handlerAccesses = 0;
  for (const Access& a : rig.bus.accessLog) {
    if (a.inHandler) ++handlerAccesses;
    bool changeable = a.port == 0x3F9 || a.port == 0x3FB || a.port == 0x3FC || a.port == 0x21;
    if (changeable) {
      EXPECT_FALSE(a.interruptsEnabled) << "port " << a.port << (a.write ? " written" : " read");
    }
  }
  EXPECT_GT(handlerAccesses, 0);
}

TEST(ComUart, HeldForAChildTheLineCannotInterruptAndCatchesUpAfterwards) {
  UartRig rig;
  rig.Open(38400);
  ComWriteText(rig.port, "bye");
  ComHoldForChild(rig.port);
  EXPECT_EQ(rig.line->fromDoor, "bye");  // the last bytes left before the child runs
  EXPECT_EQ(rig.Reg(0x21) & 0x10, 0x10);

  rig.line->CallerTypes("q");
  rig.Run(5'000'000);
  EXPECT_EQ(rig.port.uart.receiveCount, 0);

  ComReleaseAfterChild(rig.port);
  EXPECT_EQ(rig.Reg(0x21) & 0x10, 0x00);
  EXPECT_EQ(ComReadChar(rig.port), 'q');
}

TEST(ComUart, PurgesEmptyBothRings) {
  UartRig rig;
  rig.Open(300);
  ComWriteText(rig.port, "abcdefghij");
  rig.line->CallerTypes("xyz");
  rig.Run(4 * ByteNanos(384), ByteNanos(384) / 4);
  EXPECT_FALSE(ComInputEmpty(rig.port));
  EXPECT_FALSE(ComOutputEmpty(rig.port));
  ComPurgeInput(rig.port);
  ComPurgeOutput(rig.port);
  EXPECT_TRUE(ComInputEmpty(rig.port));
  EXPECT_TRUE(ComOutputEmpty(rig.port));
  EXPECT_EQ(rig.port.uart.receiveHead, 1);
  EXPECT_EQ(rig.port.uart.transmitHead, 1);
  EXPECT_EQ(rig.line->fromDoor, "abcd");
  rig.Run(20 * ByteNanos(384));
  // Only the two bytes the UART itself held go out after the purge.
  EXPECT_EQ(rig.line->fromDoor, "abcdef");
}

}  // namespace
}  // namespace tovran::testing
