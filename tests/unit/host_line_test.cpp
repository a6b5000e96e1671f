// Which line a COM port gets on the host: the command line's descriptor, the SysOp's
// TOVRAN_COM<n> and TOVRAN_UART<n>, the drop file's handle, the system's port, in that order;
// telnet on a handed-over descriptor only with -T.
#include "host/host_line.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "host/host_fossil.h"
#include "host/host_idle.h"
#include "host/host_serial_line.h"
#include "support/telnet_client.h"

namespace tovran {
namespace {

using testing::SocketPair;

// The settings of an environment that holds TOVRAN_COM1 and TOVRAN_UART1 as given.
Settings LineSettings(const std::optional<std::string>& com1,
                      const std::optional<std::string>& uart1 = std::nullopt) {
  std::vector<std::string> environment;
  if (com1) environment.push_back("TOVRAN_COM1=" + *com1);
  if (uart1) environment.push_back("TOVRAN_UART1=" + *uart1);
  return ReadSettings(environment);
}

std::string Fd(int fd) {
  return "fd:" + std::to_string(fd);
}

TEST(HostLine, WhichLineAComPortGets) {
  SocketPair handed, setting, dropped;
  const int kHanded = handed.fds[0], kSetting = setting.fds[0], kDropped = dropped.fds[0];
  const struct {
    const char* says;
    std::optional<int> lineHandle;  // -H
    bool telnet;                    // -T
    std::optional<std::string> com1, uart1;
    std::optional<int> offered;       // the drop file's handle
    std::optional<std::string> line;  // nullopt: the FOSSIL leaves COM1 to the UART
  } kCases[] = {
      {"-H before everything", kHanded, false, Fd(kSetting), "/dev/null", kDropped, Fd(kHanded)},
      {"-H with -T", kHanded, true, std::nullopt, std::nullopt, std::nullopt,
       Fd(kHanded) + ",telnet"},
      {"TOVRAN_COM1 before the drop file's handle, -T not added", std::nullopt, true, Fd(kSetting),
       std::nullopt, kDropped, Fd(kSetting)},
      {"TOVRAN_UART1 before the drop file's handle", std::nullopt, false, std::nullopt,
       Fd(kSetting), kDropped, std::nullopt},
      {"the drop file's handle, raw", std::nullopt, false, std::nullopt, std::nullopt, kDropped,
       Fd(kDropped)},
      {"the drop file's handle with -T", std::nullopt, true, std::nullopt, std::nullopt, kDropped,
       Fd(kDropped) + ",telnet"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.says);
    HostIdleWait idle;
    HostLineOptions options;
    options.lineHandle = c.lineHandle;
    options.telnet = c.telnet;
    HostLine line = CreateHostLine(idle, LineSettings(c.com1, c.uart1), options);
    ASSERT_NE(line.handoff, nullptr);
    if (c.offered) line.handoff->OfferDescriptor(0, *c.offered);
    if (!c.line) {
      EXPECT_NE(line.fossil->Initialize(0), kFossilSignature);
      continue;
    }
    ASSERT_EQ(line.fossil->Initialize(0), kFossilSignature) << line.fossil->LastProblem();
    EXPECT_EQ(line.fossil->LineName(0), *c.line);
    auto* fossil = static_cast<HostFossil*>(line.fossil.get());
    ASSERT_NE(fossil->ActiveLine(), nullptr);
    EXPECT_EQ(fossil->ActiveLine()->IsTelnet(), c.line->find(",telnet") != std::string::npos);
    // The protocol program gets the same line as its standard streams.
    EXPECT_EQ(line.activeLineFd(), fossil->ActiveLine()->Fd());
    line.fossil->Release(0);
  }
}

TEST(HostLine, AHandleThatIsNoDescriptorIsNamedForTheSysOp) {
  HostIdleWait idle;
  HostLine line = CreateHostLine(idle, Settings{});
  line.handoff->OfferDescriptor(0, 9999);
  EXPECT_EQ(line.fossil->Initialize(0), 0);
  // What becomes of the call the door adds: it knows whether a console is there.
  EXPECT_EQ(line.fossil->LastProblem(),
            "COM1: the drop file's line handle 9999 cannot be opened: Bad file descriptor");
}

// The check of the setup, made while no call is on, cannot find the BBS listening for the
// door: a connect-back line is only looked at for what it names.
TEST(HostLine, ConnectBackSettingsAreCheckedForWhatTheyName) {
  struct Case {
    std::string setting;
    std::string problem;
  };
  const std::string noPeer =
      " cannot be opened: it names no peer: tcp:ADDRESS:PORT (an address written out, or "
      "localhost) or unix:PATH";
  for (const Case& c : {
           Case{"tcp:127.0.0.1:5000", ""},
           Case{"tcp:localhost:5000,telnet", ""},
           Case{"unix:/nonexistent/node1.sock", ""},
           Case{"tcp:bbs.example.com:5000", "COM1: TOVRAN_COM1=tcp:bbs.example.com:5000" + noPeer},
           Case{"tcp:127.0.0.1:0", "COM1: TOVRAN_COM1=tcp:127.0.0.1:0" + noPeer},
           Case{"unix:", "COM1: TOVRAN_COM1=unix:" + noPeer},
       }) {
    EXPECT_EQ(LineProblemFound(LineSettings(c.setting), {}, 1), c.problem) << c.setting;
  }
}

TEST(HostLine, TheCommandLinesDescriptorOnStandardStreamsKeepsTheConsoleOff) {
  HostIdleWait idle;
  for (int fd : {0, 1}) {
    HostLineOptions options;
    options.lineHandle = fd;
    EXPECT_TRUE(CreateHostLine(idle, Settings{}, options).usesStandardStreams) << fd;
  }
}

}  // namespace
}  // namespace tovran
