// The emulated 8250 and 8259 on their own, driven register by register as a driver would.
#include "emulated/pc_bus_emulated.h"

#include <gtest/gtest.h>

#include "support/emulated_bus_doubles.h"
#include "support/serial_rig.h"

namespace tovran::testing {
namespace {

constexpr std::uint16_t kBase = 0x3F8;
constexpr std::uint16_t kData = kBase, kIer = kBase + 1, kIir = kBase + 2, kLcr = kBase + 3,
                        kMcr = kBase + 4, kLsr = kBase + 5, kMsr = kBase + 6, kScratch = kBase + 7;

struct Bus {
  Bus() : bus(std::make_unique<ManualBusTime>()) {
    time = static_cast<ManualBusTime*>(&bus.Time());
    auto memory = std::make_unique<MemoryLine>();
    line = memory.get();
    bus.AttachUart(1, std::move(memory));
  }
  // A handler that counts its calls and does what the test asks of it.
  void InstallHandler(std::function<void()> body) {
    handlerBody = std::move(body);
    bus.SetVector(0x0C, {[](void* self) {
                           auto* b = static_cast<Bus*>(self);
                           ++b->handlerCalls;
                           if (b->handlerBody) b->handlerBody();
                         },
                         this});
  }
  void SetDivisor(std::uint16_t divisor) {
    bus.Out(kLcr, 0x83);
    bus.Out(kData, static_cast<std::uint8_t>(divisor & 0xFF));
    bus.Out(kIer, static_cast<std::uint8_t>(divisor >> 8));
    bus.Out(kLcr, 0x03);
  }

  EmulatedPcBus bus;
  ManualBusTime* time = nullptr;
  MemoryLine* line = nullptr;
  std::function<void()> handlerBody;
  int handlerCalls = 0;
};

TEST(EmulatedUart, IirReportsTheHighestPrioritySourceAndEachReadClearsItsCondition) {
  Bus b;
  b.bus.Out(kIer, 0x0F);      // every source enabled; the holding register is empty: THRE
  b.line->CallerTypes("x");   // received data
  b.line->lineErrors = 0x10;  // a break: line status
  b.line->carrier = false;    // carrier change: modem status
  b.bus.Poll();

  EXPECT_EQ(b.bus.In(kIir), 0x06);         // line status first
  EXPECT_EQ(b.bus.In(kLsr) & 0x1F, 0x11);  // break and data ready; the read clears the break
  EXPECT_EQ(b.bus.In(kIir), 0x04);         // then received data
  EXPECT_EQ(b.bus.In(kData), 'x');
  EXPECT_EQ(b.bus.In(kIir), 0x02);         // then the transmitter; reading IIR clears it
  EXPECT_EQ(b.bus.In(kIir), 0x00);         // then modem status
  EXPECT_EQ(b.bus.In(kMsr) & 0x88, 0x08);  // carrier gone, delta set; the read clears it
  EXPECT_EQ(b.bus.In(kIir), 0x01);         // nothing pending
  EXPECT_EQ(b.bus.In(kMsr) & 0x0F, 0x00);
}

TEST(EmulatedUart, TransmitterEmptyInterruptComesBackWhenEnabledOrWhenTheRegisterEmpties) {
  Bus b;
  b.bus.Out(kIer, 0x02);
  EXPECT_EQ(b.bus.In(kIir), 0x02);
  EXPECT_EQ(b.bus.In(kIir), 0x01);  // cleared by the read
  b.bus.Out(kIer, 0x02);            // enabling it again with THR empty raises it again
  EXPECT_EQ(b.bus.In(kIir), 0x02);

  b.SetDivisor(12);       // 9600 bit/s
  b.bus.Out(kData, 'a');  // straight into the shift register: THR empty again, THRE raised
  EXPECT_EQ(b.bus.In(kIir), 0x02);
  b.bus.Out(kData, 'b');  // waits in THR
  EXPECT_EQ(b.bus.In(kIir), 0x01);
  EXPECT_EQ(b.bus.In(kLsr) & 0x60, 0x00);
  b.time->now += ByteNanos(12);  // 'a' is out, 'b' moves on: THR empty
  EXPECT_EQ(b.bus.In(kLsr) & 0x60, 0x20);
  EXPECT_EQ(b.bus.In(kIir), 0x02);
  b.time->now += ByteNanos(12);
  EXPECT_EQ(b.bus.In(kLsr) & 0x60, 0x60);  // shift register empty too
  EXPECT_EQ(b.line->fromDoor, "ab");
}

TEST(EmulatedUart, DivisorLatchScratchAndPacingAtTheProgrammedRate) {
  Bus b;
  b.bus.Out(kLcr, 0x80);
  b.bus.Out(kData, 0x30);
  b.bus.Out(kIer, 0x00);
  EXPECT_EQ(b.bus.In(kData), 0x30);
  EXPECT_EQ(b.bus.In(kIer), 0x00);
  b.bus.Out(kLcr, 0x03);
  EXPECT_EQ(b.bus.Divisor(1), 48);  // 2400 bit/s
  b.bus.Out(kIer, 0x05);
  EXPECT_EQ(b.bus.In(kIer), 0x05);  // DLAB off: the real IER again
  b.bus.Out(kScratch, 0x5A);
  EXPECT_EQ(b.bus.In(kScratch), 0x5A);

  // At 2400 bit/s a character takes 10/2400 s.
  b.bus.Out(kData, '1');
  b.bus.Out(kData, '2');
  b.time->now += ByteNanos(48) - 1;
  b.bus.Poll();
  EXPECT_EQ(b.line->fromDoor, "");
  b.time->now += 1;
  b.bus.Poll();
  EXPECT_EQ(b.line->fromDoor, "1");
  b.time->now += ByteNanos(48);
  b.bus.Poll();
  EXPECT_EQ(b.line->fromDoor, "12");

  // Received bytes land one character time apart, and wait while the receiver is full.
  b.line->CallerTypes("xy");
  b.bus.Poll();
  EXPECT_EQ(b.bus.In(kLsr) & 0x01, 0x01);
  b.time->now += 10 * ByteNanos(48);
  b.bus.Poll();
  EXPECT_EQ(b.bus.In(kData), 'x');
  EXPECT_EQ(b.bus.In(kLsr) & 0x01, 0x01);  // 'y' was due long ago and lands at once
  EXPECT_EQ(b.bus.In(kData), 'y');
  EXPECT_EQ(b.bus.In(kLsr) & 0x01, 0x00);
}

TEST(EmulatedUart, UnmappedPortsFloatHigh) {
  Bus b;
  EXPECT_EQ(b.bus.In(0x2F9), 0xFF);  // no UART at COM2
  b.bus.Out(0x2F9, 0);
  EXPECT_EQ(b.bus.In(0x2F9), 0xFF);
}

TEST(EmulatedPic, Out2MaskAndInterruptFlagGateTheIrq) {
  Bus b;
  b.InstallHandler([&] {
    b.bus.In(kData);
    b.bus.In(kIir);
    b.bus.Out(0x20, 0x20);
  });
  b.bus.Out(0x21, EmulatedPcBus::kStartingPicMask & ~0x10);  // IRQ4 unmasked
  b.bus.Out(kIer, 0x01);
  b.line->CallerTypes("a");
  b.bus.Poll();
  EXPECT_EQ(b.handlerCalls, 0);  // OUT2 off: the interrupt does not reach the PIC

  b.bus.Out(kMcr, 0x0B);
  EXPECT_EQ(b.handlerCalls, 1);  // OUT2 on: taken at once

  b.bus.Out(0x21, EmulatedPcBus::kStartingPicMask);  // IRQ4 masked
  b.line->CallerTypes("b");
  b.time->now += 1'000'000;
  b.bus.Poll();
  EXPECT_EQ(b.handlerCalls, 1);
  EXPECT_EQ(b.bus.In(0x20) & 0x10, 0x10);  // the request waits in IRR
  b.bus.Out(0x21, EmulatedPcBus::kStartingPicMask & ~0x10);
  EXPECT_EQ(b.handlerCalls, 2);

  b.bus.DisableInterrupts();
  b.line->CallerTypes("c");
  b.time->now += 1'000'000;
  b.bus.Poll();
  EXPECT_EQ(b.handlerCalls, 2);
  b.bus.EnableInterrupts();
  EXPECT_EQ(b.handlerCalls, 3);
}

TEST(EmulatedPic, WithoutEndOfInterruptTheLineStaysInService) {
  Bus b;
  bool sendEoi = false;
  b.InstallHandler([&] {
    EXPECT_FALSE(b.bus.InterruptsEnabled());  // handlers run with interrupts masked
    b.bus.In(kData);
    if (sendEoi) b.bus.Out(0x20, 0x20);
  });
  b.bus.Out(0x21, 0x00);
  b.bus.Out(kMcr, 0x08);
  b.bus.Out(kIer, 0x01);
  b.line->CallerTypes("a");
  b.bus.Poll();
  EXPECT_EQ(b.handlerCalls, 1);
  EXPECT_TRUE(b.bus.InterruptsEnabled());  // IRET put the flag back
  b.bus.Out(0x20, 0x0B);                   // OCW3: read the in-service register
  EXPECT_EQ(b.bus.In(0x20), 0x10);
  b.bus.Out(0x20, 0x0A);

  b.time->now += 1'000'000;
  b.line->CallerTypes("b");
  b.bus.Poll();
  EXPECT_EQ(b.handlerCalls, 1);  // IRQ4 still in service
  sendEoi = true;
  b.bus.Out(0x20, 0x20);
  EXPECT_EQ(b.handlerCalls, 2);
}

TEST(EmulatedPic, HaltSleepsUntilTheNextInterrupt) {
  Bus b;
  b.InstallHandler([&] {
    while (!(b.bus.In(kIir) & 1)) b.bus.In(kLsr);
    b.bus.Out(0x20, 0x20);
  });
  b.bus.Out(0x21, 0x00);
  b.bus.Out(kMcr, 0x08);
  b.SetDivisor(384);  // 300 bit/s
  b.bus.Out(kData, 'a');
  b.bus.Out(kData, 'b');
  b.bus.Out(kIer, 0x02);  // THR full: nothing pending yet
  EXPECT_EQ(b.handlerCalls, 0);
  b.bus.Halt(1000);
  EXPECT_EQ(b.handlerCalls, 1);
  EXPECT_EQ(b.time->now, ByteNanos(384));  // woke exactly when 'a' left the line

  b.bus.Out(kIer, 0x00);
  std::int64_t before = b.time->now;
  b.bus.Halt(20);  // no interrupt can come: back after the time given
  EXPECT_EQ(b.time->now, before + 20'000'000);
}

}  // namespace
}  // namespace tovran::testing
