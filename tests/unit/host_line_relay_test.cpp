// A protocol program on a telnet line: it gets a clean line of its own, relayed to the caller
// through the telnet layer, at no cost while idle, and the caller hanging up ends it.
#include "host/host_line_relay.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>

#include "host/host_dos_exec.h"
#include "host/host_files.h"
#include "host/host_serial_line.h"
#include "host/host_signals.h"
#include "host/settings.h"
#include "support/fake_platform.h"
#include "support/telnet_client.h"

namespace tovran::testing {
namespace {

using namespace wire;

const std::string kProbe = std::string(TOVRAN_BUILD_DIR) + "/child_probe";

// A telnet line on a socket pair, the client's negotiation sent, and the host's child runner
// with that line as the caller's.
class TelnetRelay : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FileExists(kProbe)) << kProbe;
    InstallSignalHandling();
    line = HostSerialLine::Open(pair.DoorSetting());
    ASSERT_TRUE(line);
    client.ReadFor(50);  // the door's requests
    client.SendRaw(ClientTelnetRequests());
  }
  SocketPair pair;
  TelnetClient client{pair.fds[1]};
  std::unique_ptr<HostSerialLine> line;
  TempDir tmp;
  HostDosPaths paths{tmp.path()};
  std::unique_ptr<DosExec> exec = CreateHostDosExec(
      paths, ReadSettings(environ).searchPath, [this] { return line ? line->Fd() : -1; },
      [this] { return line.get(); });
};

TEST_F(TelnetRelay, ProgramGetsTheDataAndItsOutputReachesTheCallerEscaped) {
  // Sent before the program starts: the relay hands it over once it runs. A CR LF is the
  // binary data's own and stays; the commands are answered, never passed.
  client.SendRaw("ab" + Bytes({IAC, IAC}) + "c\r" + Bytes({IAC, WILL, TTYPE}) + "\nd\x01" +
                 Bytes({IAC, SB, TTYPE, 0, 'x', IAC, SE}) + "e\n");
  ASSERT_EQ(exec->Execute(kProbe, "--echo", ChildStdio::kCallerLine), 0);
  EXPECT_EQ(exec->LastExitCode(), 0);
  std::string out = client.ReadUntil("\n", 5000);  // cwd=...
  EXPECT_EQ(out.rfind("cwd=", 0), 0u) << out;
  EXPECT_EQ(client.ReadUntil("\n", 5000), "arg=--echo\n");
  EXPECT_EQ(client.ReadUntil("\n", 5000),
            "echo=ab\xff"
            "c\r\n");
  EXPECT_EQ(client.commands(),
            DoorTelnetRequests() + Bytes({IAC, DONT, TTYPE, IAC, DONT, NAWS, IAC, DONT, TTYPE}));
  // The door's own reading folds CR LF again once the program has ended.
  client.SendRaw("\r\nk");
  std::uint8_t keys[8];
  std::size_t got = 0;
  for (int i = 0; i < 100 && got < 2; ++i) {
    got += line->Read(keys + got, sizeof keys - got);
    if (got < 2) ::poll(nullptr, 0, 10);
  }
  EXPECT_EQ(std::string(keys, keys + got), "\rk");
}

double CpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The relay waits in poll: a program that sends nothing for a second costs the door next to
// no processor time (a relay that spun would use the whole second).
TEST_F(TelnetRelay, AnIdleProgramCostsNoCpu) {
  double before = CpuSeconds();
  ASSERT_EQ(exec->Execute("/bin/sleep", "1", ChildStdio::kCallerLine), 0);
  EXPECT_EQ(exec->LastExitCode(), 0);
  EXPECT_LT(CpuSeconds() - before, 0.2);
}

TEST_F(TelnetRelay, CallerHangingUpEndsTheProgram) {
  auto start = std::chrono::steady_clock::now();
  client.Close();
  pair.fds[1] = -1;
  // sleep would run half a minute; the hang-up ends it at once.
  ASSERT_EQ(exec->Execute("/bin/sleep", "30", ChildStdio::kCallerLine), 0);
  EXPECT_EQ(exec->LastExitCode(), kSignalExitBase + SIGHUP);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

}  // namespace
}  // namespace tovran::testing
