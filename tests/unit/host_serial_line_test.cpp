// The caller's line with ",telnet": the setting, the door's requests and answers, keys without
// commands, 255 doubled, escapes kept whole on a full line; a plain line stays raw. Lines the
// door connects back to, over TCP and a UNIX socket, and their settings.
#include "host/host_serial_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/host_fossil.h"
#include "host/host_signals.h"
#include "support/caller_line.h"
#include "support/telnet_client.h"

namespace tovran::testing {
namespace {

using namespace wire;

// COM1 on the line given.
struct FossilOn {
  explicit FossilOn(std::string setting)
      : fossil(
            [setting](std::uint8_t port) -> std::optional<LineChoice> {
              if (port != 0) return std::nullopt;
              return ChooseLine(ReadSettings({"TOVRAN_COM1=" + setting}), {}, 1);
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
  EXPECT_EQ(client.commands(), DoorTelnetRequests());

  // The client's own requests, a key in the middle of them, Enter as CR NUL and as CR LF, a
  // 255, a window-size report, and a cursor key with a command inside.
  client.SendRaw(ClientTelnetRequests().substr(0, 9) + "M" + ClientTelnetRequests().substr(9) +
                 "\r" + Bytes({0}) + "A\r\n" + Bytes({IAC, IAC}) +
                 Bytes({IAC, SB, NAWS, 0, 80, 0, 25, IAC, SE}) + "\x1b[" + Bytes({IAC, 241}) + "B");
  EXPECT_EQ(f.Keys(8), "M\rA\r\xff\x1b[B");
  EXPECT_EQ(f.fossil.Peek(0), 0xFFFF);
  client.ReadFor(100);
  EXPECT_EQ(client.commands(), DoorTelnetRequests() + Bytes({IAC, DONT, TTYPE, IAC, DONT, NAWS}));

  // What the door sends: 255 doubled, CR as it is once binary is agreed.
  for (int b : {int{'a'}, 255, int{'\r'}, int{'\n'}, 0, 255})
    f.fossil.Send(0, static_cast<std::uint8_t>(b));
  f.fossil.FlushOutput(0);
  char wire[16];
  ssize_t n = ::read(pair.fds[1], wire, sizeof wire);
  EXPECT_EQ(std::string(wire, n > 0 ? static_cast<std::size_t>(n) : 0),
            Bytes({'a', IAC, IAC, '\r', '\n', 0, IAC, IAC}));
  EXPECT_NE(f.fossil.Status(0) & kFossilCarrier, 0);
  // Carrier is the socket open; Status looks at a quiet line again within a few milliseconds.
  ::close(pair.fds[1]);
  pair.fds[1] = -1;
  for (int i = 0; i < 1000 && (f.fossil.Status(0) & kFossilCarrier); ++i) ::poll(nullptr, 0, 1);
  EXPECT_EQ(f.fossil.Status(0) & kFossilCarrier, 0);
}

TEST(TelnetLine, PlainDescriptorStaysRaw) {
  SocketPair pair;
  FossilOn f(pair.DoorSetting(""));
  ASSERT_EQ(f.fossil.Initialize(0), kFossilSignature);
  pollfd p{pair.fds[1], POLLIN, 0};
  EXPECT_EQ(::poll(&p, 1, 100), 0) << "a raw line asks nothing";
  const std::string in = Bytes({IAC, DO, BINARY, '\r', 0, IAC, IAC});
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
  EXPECT_EQ(client.commands(), DoorTelnetRequests());
}

TEST(ConnectBackLine, SettingsTakenApart) {
  using K = ConnectBack::Kind;
  struct Case {
    std::string setting;
    std::optional<K> kind;  // nullopt: not a connect-back setting at all
    std::string host;
    int port;
    std::string path;
  };
  const std::string longPath(108, 'a');
  for (const Case& c : {
           Case{"tcp:127.0.0.1:5000", K::kTcp, "127.0.0.1", 5000, ""},
           Case{"tcp:localhost:23", K::kTcp, "localhost", 23, ""},
           Case{"tcp:LocalHost:65535", K::kTcp, "localhost", 65535, ""},
           Case{"tcp:[::1]:2323", K::kTcp, "::1", 2323, ""},
           Case{"unix:/run/bbs/node1.sock", K::kUnix, "", 0, "/run/bbs/node1.sock"},
           Case{"unix:" + longPath.substr(0, 107), K::kUnix, "", 0, longPath.substr(0, 107)},
           // A name is never looked up: only a literal address or this machine.
           Case{"tcp:bbs.example.com:5000", K::kInvalid, "", 0, ""},
           Case{"tcp:::1:2323", K::kInvalid, "", 0, ""},
           Case{"tcp:127.0.0.1", K::kInvalid, "", 0, ""},
           Case{"tcp:127.0.0.1:", K::kInvalid, "", 0, ""},
           Case{"tcp::5000", K::kInvalid, "", 0, ""},
           Case{"tcp:127.0.0.1:0", K::kInvalid, "", 0, ""},
           Case{"tcp:127.0.0.1:65536", K::kInvalid, "", 0, ""},
           Case{"tcp:127.0.0.1:50a", K::kInvalid, "", 0, ""},
           Case{"tcp:127.0.0.1:-1", K::kInvalid, "", 0, ""},
           Case{"tcp:127.0.0.1 :5000", K::kInvalid, "", 0, ""},
           Case{"unix:", K::kInvalid, "", 0, ""},
           Case{"unix:" + longPath, K::kInvalid, "", 0, ""},
           Case{"/dev/ttyS0", std::nullopt, "", 0, ""},
           Case{"fd:3", std::nullopt, "", 0, ""},
           Case{"TCP:127.0.0.1:5000", std::nullopt, "", 0, ""},
       }) {
    std::optional<ConnectBack> peer = ConnectBackSetting(c.setting);
    ASSERT_EQ(peer.has_value(), c.kind.has_value()) << c.setting;
    if (!peer) continue;
    EXPECT_EQ(peer->kind, *c.kind) << c.setting;
    if (peer->kind == K::kInvalid) continue;
    EXPECT_EQ(peer->host, c.host) << c.setting;
    EXPECT_EQ(peer->port, c.port) << c.setting;
    EXPECT_EQ(peer->path, c.path) << c.setting;
  }
  EXPECT_EQ(ParseLineSetting("tcp:127.0.0.1:5000,telnet").line, "tcp:127.0.0.1:5000");
  EXPECT_FALSE(SettingIsStandardStream("tcp:127.0.0.1:5000"));
  EXPECT_FALSE(SettingIsStandardStream("unix:/dev/stdin"));
}

// The door connects when the port opens; the bytes go both ways as they are on a raw line and
// through the telnet layer with ",telnet"; the peer closing is carrier loss.
TEST(ConnectBackLine, ConnectsWhenThePortOpensAndCarriesTheCall) {
  struct Case {
    bool unixSocket;
    bool telnet;
  };
  for (const Case& c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
    ConnectBackListener bbs =
        c.unixSocket ? ConnectBackListener::Unix() : ConnectBackListener::Tcp();
    std::string setting =
        c.unixSocket ? "unix:" + bbs.path() : "tcp:127.0.0.1:" + std::to_string(bbs.port());
    if (c.telnet) setting += ",telnet";
    SCOPED_TRACE(setting);
    FossilOn f(setting);
    ASSERT_EQ(f.fossil.Initialize(0), kFossilSignature) << f.fossil.LastProblem();
    int peer = bbs.Accept();
    ASSERT_GE(peer, 0) << "the door did not connect";
    TelnetClient client(peer);
    if (c.telnet) {
      client.ReadFor(100);
      EXPECT_EQ(client.commands(), DoorTelnetRequests());
    } else {
      pollfd p{peer, POLLIN, 0};
      EXPECT_EQ(::poll(&p, 1, 50), 0) << "a raw line asks nothing";
    }

    const std::string keys = c.telnet ? Bytes({'y', IAC, IAC, '\r', 0}) : Bytes({'y', 255, '\r'});
    ASSERT_EQ(::write(peer, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    EXPECT_EQ(f.Keys(3), Bytes({'y', 255, '\r'}));
    f.fossil.Send(0, 'Z');
    f.fossil.Send(0, 255);
    f.fossil.FlushOutput(0);
    if (c.telnet) {
      EXPECT_EQ(client.ReadData(2, 1000), Bytes({'Z', 255}));
    } else {
      char wire[4];
      ssize_t n = ::read(peer, wire, sizeof wire);
      EXPECT_EQ(std::string(wire, n > 0 ? static_cast<std::size_t>(n) : 0), Bytes({'Z', 255}));
    }
    EXPECT_NE(f.fossil.Status(0) & kFossilCarrier, 0);
    ::close(peer);
    for (int i = 0; i < 1000 && (f.fossil.Status(0) & kFossilCarrier); ++i) ::poll(nullptr, 0, 1);
    EXPECT_EQ(f.fossil.Status(0) & kFossilCarrier, 0);
  }
}

// A peer that is not there, and a setting that names none, are a line that cannot be opened,
// with the reason in the same message as any other line's.
TEST(ConnectBackLine, MissingOrRefusingPeerIsALineThatCannotBeOpened) {
  int closedPort;
  {
    ConnectBackListener gone = ConnectBackListener::Tcp();
    closedPort = gone.port();
  }
  ConnectBackListener unused = ConnectBackListener::Unix();
  struct Case {
    std::string setting;
    std::string reason;
  };
  for (const Case& c : {
           Case{"tcp:127.0.0.1:" + std::to_string(closedPort), "Connection refused"},
           Case{"unix:" + unused.path() + ".missing", "No such file or directory"},
           Case{"tcp:bbs.example.com:5000", "Invalid argument"},
       }) {
    FossilOn f(c.setting);
    EXPECT_EQ(f.fossil.Initialize(0), 0) << c.setting;
    EXPECT_EQ(f.fossil.LastProblem(),
              "COM1: TOVRAN_COM1=" + c.setting + " cannot be opened: " + c.reason);
  }
}

// A descriptor handed over that is a file open for reading and writing (a drop file's stale
// handle that happens to be one of the BBS's files) is no line: nothing is written into it.
// A socket is, and stays the door's alone.
TEST(DescriptorLine, AFileIsRefusedAndLeftAsItWas) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  ASSERT_GE(std::fputs("BBS record", file), 0);
  ASSERT_EQ(std::fflush(file), 0);
  const int fd = ::fileno(file);
  const std::string setting = "fd:" + std::to_string(fd);
  EXPECT_EQ(DescriptorAccessProblem(setting),
            "descriptor " + std::to_string(fd) + " is a file, not a line");
  EXPECT_EQ(HostSerialLine::Open(setting), nullptr);
  {
    FossilOn f(setting);
    EXPECT_EQ(f.fossil.Initialize(0), 0);
    EXPECT_NE(f.fossil.LastProblem().find("is a file, not a line"), std::string::npos)
        << f.fossil.LastProblem();
    std::uint8_t bytes[] = {'X', 'Y'};
    f.fossil.WriteBlock(0, bytes, sizeof bytes);
  }
  struct stat st {};
  ASSERT_EQ(::fstat(fd, &st), 0);
  EXPECT_EQ(st.st_size, 10);
  std::fclose(file);
  // A socket stays a line.
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  EXPECT_EQ(DescriptorAccessProblem("fd:" + std::to_string(pair[0])), "");
  EXPECT_NE(HostSerialLine::Open("fd:" + std::to_string(pair[0])), nullptr);
  // The line handed over is the door's: no child inherits it unasked.
  EXPECT_NE(::fcntl(pair[0], F_GETFD) & FD_CLOEXEC, 0);
  ::close(pair[0]);
  ::close(pair[1]);
}

}  // namespace
}  // namespace tovran::testing
