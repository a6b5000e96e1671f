// Telnet lines on real descriptors: the setting, the door's requests and answers, keys without
// commands, 255 doubled, escapes kept whole on a full line, and the relay that gives a
// protocol program a clean line.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>

#include "platform/host_dos_exec.h"
#include "platform/host_files.h"
#include "platform/host_fossil.h"
#include "platform/host_serial_line.h"
#include "platform/host_signals.h"
#include "support/caller_line.h"
#include "support/fake_platform.h"
#include "support/telnet_client.h"

namespace tovran::testing {
namespace {

const std::string kProbe = std::string(TOVRAN_BUILD_DIR) + "/child_probe";

std::string S(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

constexpr int IAC = 255, DONT = 254, DO = 253, WILL = 251, SB = 250, SE = 240;
constexpr int BINARY = 0, ECHO_ = 1, SGA = 3, TTYPE = 24, NAWS = 31;

// What the door asks for as soon as a telnet line opens.
const std::string kDoorRequests =
    S({IAC, WILL, ECHO_, IAC, WILL, SGA, IAC, WILL, BINARY, IAC, DO, SGA, IAC, DO, BINARY});
// A client agreeing to all of it at connect, and offering two options the door does not want.
const std::string kClientRequests =
    S({IAC, DO,  BINARY, IAC,   WILL, BINARY, IAC,   DO,  SGA,  IAC, WILL,
       SGA, IAC, DO,     ECHO_, IAC,  WILL,   TTYPE, IAC, WILL, NAWS});

struct SocketPair {
  SocketPair() {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) throw std::runtime_error("socketpair");
  }
  ~SocketPair() {
    for (int fd : fds) {
      if (fd >= 0) ::close(fd);
    }
  }
  std::string DoorSetting(const char* suffix = ",telnet") const {
    return "fd:" + std::to_string(fds[0]) + suffix;
  }
  int fds[2];
};

// COM1 on the line given.
struct FossilOn {
  explicit FossilOn(std::string setting)
      : fossil(
            [setting](std::uint8_t port) -> std::optional<std::string> {
              if (port == 0) return setting;
              return std::nullopt;
            },
            nullptr) {
    InstallSignalHandling();
  }
  // Keys the door has received by now, waiting up to a second for count of them.
  std::string Keys(std::size_t count) {
    std::string got;
    for (int i = 0; i < 200 && got.size() < count; ++i) {
      if (fossil.Peek(0) == 0xFFFF) {
        ::poll(nullptr, 0, 5);
        continue;
      }
      got.push_back(static_cast<char>(fossil.Receive(0)));
    }
    return got;
  }
  HostFossil fossil;
};

TEST(TelnetLine, SettingsTakenApart) {
  struct Case {
    std::string setting;
    std::string line;
    bool telnet;
  };
  for (const Case& c : {Case{"fd:3,telnet", "fd:3", true}, Case{"fd:3", "fd:3", false},
                        Case{"/dev/ttyS0,TELNET", "/dev/ttyS0", true},
                        Case{"/dev/ttyS0,telnetx", "/dev/ttyS0,telnetx", false},
                        Case{",telnet", ",telnet", false}, Case{"", "", false}}) {
    LineSetting parsed = ParseLineSetting(c.setting);
    EXPECT_EQ(parsed.line, c.line) << c.setting;
    EXPECT_EQ(parsed.telnet, c.telnet) << c.setting;
  }
  EXPECT_TRUE(SettingIsStandardStream("fd:0,telnet", 0, 1));
  EXPECT_TRUE(SettingIsStandardStream("fd:1,telnet", 0, 1));
}

TEST(TelnetLine, DoorAsksAnswersAndGetsOnlyTheKeys) {
  SocketPair pair;
  FossilOn f(pair.DoorSetting());
  ASSERT_EQ(f.fossil.Initialize(0), kFossilSignature);
  TelnetClient client(pair.fds[1]);
  // The requests go out as the line opens, before the door reads anything.
  client.ReadFor(100);
  EXPECT_EQ(client.commands(), kDoorRequests);

  // The client's own requests, a key in the middle of them, Enter as CR NUL and as CR LF, a
  // 255, a window-size report, and a cursor key with a command inside.
  client.SendRaw(kClientRequests.substr(0, 9) + "M" + kClientRequests.substr(9) + "\r" + S({0}) +
                 "A\r\n" + S({IAC, IAC}) + S({IAC, SB, NAWS, 0, 80, 0, 25, IAC, SE}) + "\x1b[" +
                 S({IAC, 241}) + "B");
  EXPECT_EQ(f.Keys(8), "M\rA\r\xff\x1b[B");
  EXPECT_EQ(f.fossil.Peek(0), 0xFFFF);
  client.ReadFor(100);
  EXPECT_EQ(client.commands(), kDoorRequests + S({IAC, DONT, TTYPE, IAC, DONT, NAWS}));

  // What the door sends: 255 doubled, CR as it is once binary is agreed.
  for (int b : {int{'a'}, 255, int{'\r'}, int{'\n'}, 0, 255})
    f.fossil.Send(0, static_cast<std::uint8_t>(b));
  f.fossil.FlushOutput(0);
  char wire[16];
  ssize_t n = ::read(pair.fds[1], wire, sizeof wire);
  EXPECT_EQ(std::string(wire, n > 0 ? static_cast<std::size_t>(n) : 0),
            S({'a', IAC, IAC, '\r', '\n', 0, IAC, IAC}));
  EXPECT_NE(f.fossil.Status(0) & kFossilCarrier, 0);
  // Carrier is the socket open.
  ::close(pair.fds[1]);
  pair.fds[1] = -1;
  EXPECT_EQ(f.fossil.Status(0) & kFossilCarrier, 0);
}

TEST(TelnetLine, PlainDescriptorStaysRaw) {
  SocketPair pair;
  FossilOn f(pair.DoorSetting(""));
  ASSERT_EQ(f.fossil.Initialize(0), kFossilSignature);
  pollfd p{pair.fds[1], POLLIN, 0};
  EXPECT_EQ(::poll(&p, 1, 100), 0) << "a raw line asks nothing";
  const std::string in = S({IAC, DO, BINARY, '\r', 0, IAC, IAC});
  ASSERT_EQ(::write(pair.fds[1], in.data(), in.size()), static_cast<ssize_t>(in.size()));
  EXPECT_EQ(f.Keys(in.size()), in);
  f.fossil.Send(0, 255);
  char byte[4];
  EXPECT_EQ(::read(pair.fds[1], byte, sizeof byte), 1);
  EXPECT_EQ(static_cast<unsigned char>(byte[0]), 255);
}

// A line that fills up in the middle of an escape: the rest of it goes first once there is
// room again, so the client reads back exactly what was written.
TEST(TelnetLine, EscapesStayWholeWhenTheLineIsFull) {
  // A pseudo-terminal, which takes part of a write when it is nearly full (sockets take small
  // writes whole or not at all).
  PtyPair pty;
  std::unique_ptr<HostSerialLine> line = HostSerialLine::Open(pty.slavePath() + ",telnet");
  ASSERT_TRUE(line);
  std::string data;
  std::uint32_t random = 1;
  auto next = [&random] {
    random = random * 1103515245u + 12345u;
    return (random >> 16) & 0x7FFF;
  };
  for (int i = 0; i < 300'000; ++i) {
    std::uint32_t r = next();
    data.push_back(static_cast<char>(r % 3 == 0 ? 255 : r & 0xFF));
  }
  TelnetClient client(pty.master());
  std::string received;
  std::size_t sent = 0;
  int fullWrites = 0;
  while (sent < data.size()) {
    std::size_t n = line->Write(reinterpret_cast<const std::uint8_t*>(data.data()) + sent,
                                std::min<std::size_t>(1 + next() % 900, data.size() - sent));
    sent += n;
    if (n == 0) {
      ++fullWrites;
      received += client.ReadFor(2);
    }
  }
  while (line->OutputQueued() > 0) received += client.ReadData(1, 100);
  received += client.ReadData(data.size() - received.size(), 5000);
  EXPECT_GT(fullWrites, 0) << "the line never filled: the test proves nothing";
  EXPECT_EQ(received.size(), data.size());
  EXPECT_TRUE(received == data);
  EXPECT_EQ(client.commands(), kDoorRequests);
}

class TelnetRelay : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FileExists(kProbe)) << kProbe;
    InstallSignalHandling();
    line = HostSerialLine::Open(pair.DoorSetting());
    ASSERT_TRUE(line);
    client.ReadFor(50);  // the door's requests
    client.SendRaw(kClientRequests);
  }
  SocketPair pair;
  TelnetClient client{pair.fds[1]};
  std::unique_ptr<HostSerialLine> line;
  TempDir tmp;
  HostDosPaths paths{tmp.path()};
  std::unique_ptr<DosExec> exec = CreateHostDosExec(
      paths, [this] { return line ? line->Fd() : -1; }, [this] { return line.get(); });
};

TEST_F(TelnetRelay, ProgramGetsTheDataAndItsOutputReachesTheCallerEscaped) {
  // Sent before the program starts: the relay hands it over once it runs. A CR LF is the
  // binary data's own and stays; the commands are answered, never passed.
  client.SendRaw("ab" + S({IAC, IAC}) + "c\r" + S({IAC, WILL, TTYPE}) + "\nd\x01" +
                 S({IAC, SB, TTYPE, 0, 'x', IAC, SE}) + "e\n");
  ASSERT_EQ(exec->Execute(kProbe, "--echo", ChildStdio::kCallerLine), 0);
  EXPECT_EQ(exec->LastExitCode(), 0);
  std::string out = client.ReadUntil("\n", 5000);  // cwd=...
  EXPECT_EQ(out.rfind("cwd=", 0), 0u) << out;
  EXPECT_EQ(client.ReadUntil("\n", 5000), "arg=--echo\n");
  EXPECT_EQ(client.ReadUntil("\n", 5000),
            "echo=ab\xff"
            "c\r\n");
  EXPECT_EQ(client.commands(),
            kDoorRequests + S({IAC, DONT, TTYPE, IAC, DONT, NAWS, IAC, DONT, TTYPE}));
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
