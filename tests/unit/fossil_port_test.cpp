// The serial port interface carried out through a FOSSIL driver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "serial/serial.h"
#include "support/fake_platform.h"
#include "support/serial_rig.h"

namespace tovran::testing {
namespace {

TEST(ComOpenFossil, InitialisesWithTheComNumberMinusOneAndSwitchesFlowControlOff) {
  struct Case {
    std::uint16_t com;
    const char* init;
    const char* flow;
  } cases[] = {
      {1, "init 0", "flow 0 240"}, {5, "init 4", "flow 4 240"}, {0, "init 255", "flow 255 240"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.com);
    FossilRig rig;
    std::uint16_t result = 0xBEEF;
    ComOpen(rig.port, c.com, result, true);
    EXPECT_TRUE(rig.port.fossil.FossilActive);
    EXPECT_EQ(result, 0xBEEF);
    EXPECT_EQ(rig.fossil.calls, (std::vector<std::string>{c.init, c.flow}));
  }
}

TEST(ComOpenFossil, AFossilThatDoesNotAnswerLeavesTheUartDriver) {
  FossilRig rig;
  rig.fossil.present = false;
  std::uint16_t result = 0xBEEF;
  ComOpen(rig.port, 5, result, true);
  EXPECT_FALSE(rig.port.fossil.FossilActive);
  EXPECT_EQ(result, kComBadPort);
  EXPECT_EQ(rig.fossil.calls, std::vector<std::string>{"init 4"});

  // Without tryFossil the FOSSIL is not asked at all.
  FossilRig quiet;
  ComOpen(quiet.port, 1, result, false);
  EXPECT_TRUE(quiet.fossil.calls.empty());
  EXPECT_FALSE(quiet.port.fossil.FossilActive);
}

TEST(ComOpenFossil, LaterOpensReturnAtOnce) {
  FossilRig rig;
  rig.Open(2);
  std::uint16_t result = 0xBEEF;
  ComOpen(rig.port, 3, result, true);
  EXPECT_TRUE(rig.fossil.calls.empty());
  EXPECT_EQ(result, 0xBEEF);
  EXPECT_EQ(rig.port.fossil.FossilPort, 1);
}

TEST(ComSetBaudFossil, TheEightRatesHaveLineCodesAndOthersSendNothing) {
  struct Case {
    std::uint16_t rate;
    int code;  // -1: nothing sent
  } cases[] = {{300, 0x43},   {600, 0x63},   {1200, 0x83}, {2400, 0xA3}, {4800, 0xC3}, {9600, 0xE3},
               {19200, 0x03}, {38400, 0x23}, {0, -1},      {110, -1},    {14400, -1},  {57600, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    FossilRig rig;
    rig.Open(1);
    ComSetBaud(rig.port, c.rate);
    std::vector<std::string> expected;
    if (c.code >= 0) expected.push_back("rate 0 " + std::to_string(c.code));
    EXPECT_EQ(rig.fossil.calls, expected);
  }
}

TEST(ComFossil, OperationsMapToTheirFunctions) {
  FossilRig rig;
  rig.Open(1);
  ComSetLine(rig.port, 1, 2);  // the FOSSIL keeps its own framing
  EXPECT_TRUE(rig.fossil.calls.empty());

  EXPECT_TRUE(ComTxRoom(rig.port));
  ComWriteText(rig.port, "hi");
  ComWriteChar(rig.port, 0);
  EXPECT_EQ(rig.fossil.sent, std::string("hi\0", 3));

  EXPECT_TRUE(ComInputEmpty(rig.port));
  EXPECT_EQ(ComReadChar(rig.port), 0);
  rig.fossil.CallerTypes("k");
  EXPECT_FALSE(ComInputEmpty(rig.port));
  EXPECT_EQ(ComReadChar(rig.port), 'k');

  EXPECT_TRUE(ComCarrier(rig.port));
  rig.fossil.carrier = false;
  EXPECT_FALSE(ComCarrier(rig.port));
  EXPECT_TRUE(ComOutputEmpty(rig.port));

  ComPurgeInput(rig.port);
  ComPurgeOutput(rig.port);
  ComHoldForChild(rig.port);  // the child drives the FOSSIL's line itself
  ComReleaseAfterChild(rig.port);
  EXPECT_EQ(rig.fossil.calls, (std::vector<std::string>{"purge 0", "flush 0"}));
}

TEST(ComCloseFossil, ReleasesThePortAndAnswersAsClosedAfterwards) {
  FossilRig rig;
  rig.Open(3);
  ComExitAction(rig.port);
  EXPECT_FALSE(rig.port.fossil.FossilActive);
  EXPECT_EQ(rig.fossil.calls, std::vector<std::string>{"release 2"});
  rig.fossil.calls.clear();
  EXPECT_FALSE(ComCarrier(rig.port));
  EXPECT_FALSE(ComAskLine(rig.port).carrier);
  ComWriteText(rig.port, "gone");
  EXPECT_EQ(rig.fossil.sent, "");
  ComHoldForChild(rig.port);
  ComReleaseAfterChild(rig.port);
  EXPECT_TRUE(rig.fossil.calls.empty());
}

}  // namespace
}  // namespace tovran::testing
