// What the serial port interface answers alike through either backend: the FOSSIL driver and
// the door's own UART driver.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "serial/serial.h"
#include "support/serial_rig.h"

namespace tovran::testing {
namespace {

// Each backend's rig behind the same few verbs; Settled is what the backend must show once
// the port has answered (the FOSSIL: the poll asked it nothing beyond function 03h).
struct ThroughFossil {
  void Open() { rig.Open(1); }
  void SetCarrier(bool on) { rig.fossil.carrier = on; }
  void CallerTypes(std::string_view keys) { rig.fossil.CallerTypes(std::string(keys)); }
  void LetTheLineCatchUp() {}
  void ExpectSettled() { EXPECT_TRUE(rig.fossil.calls.empty()); }
  SerialPort& port() { return rig.port; }
  FossilRig rig;
};

struct ThroughUart {
  void Open() { rig.Open(38400); }
  void SetCarrier(bool on) { rig.line->carrier = on; }
  void CallerTypes(std::string_view keys) { rig.line->CallerTypes(std::string(keys)); }
  void LetTheLineCatchUp() { rig.Run(5'000'000); }
  void ExpectSettled() {}
  SerialPort& port() { return rig.port; }
  UartRig rig;
};

template <class Backend>
class SerialBackends : public ::testing::Test {};
using Backends = ::testing::Types<ThroughFossil, ThroughUart>;
TYPED_TEST_SUITE(SerialBackends, Backends);

// The poll's one question answers what the two separate ones do, and takes nothing.
TYPED_TEST(SerialBackends, AskLineAnswersAsCarrierAndInputEmpty) {
  struct Case {
    bool carrier;
    std::string typed;
  };
  for (const Case& c : {Case{true, ""}, Case{true, "k"}, Case{false, ""}, Case{false, "k"}}) {
    SCOPED_TRACE(std::string(c.carrier ? "carrier" : "no carrier") + ", typed \"" + c.typed + "\"");
    TypeParam backend;
    backend.Open();
    backend.SetCarrier(c.carrier);
    backend.CallerTypes(c.typed);
    backend.LetTheLineCatchUp();
    const ComLineState line = ComAskLine(backend.port());
    EXPECT_EQ(line.carrier, c.carrier);
    EXPECT_EQ(line.inputWaiting, !c.typed.empty());
    EXPECT_EQ(line.carrier, ComCarrier(backend.port()));
    EXPECT_EQ(line.inputWaiting, !ComInputEmpty(backend.port()));
    EXPECT_EQ(ComReadChar(backend.port()), c.typed.empty() ? 0 : 'k');
    backend.ExpectSettled();
  }
}

}  // namespace
}  // namespace tovran::testing
