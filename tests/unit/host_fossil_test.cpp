// The host FOSSIL on real descriptors: a pseudo-terminal pair, a socket pair, fd:N.
#include "host/host_fossil.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "host/host_line.h"
#include "host/host_signals.h"
#include "platform/platform.h"
#include "serial/serial.h"
#include "support/caller_line.h"

namespace tovran::testing {
namespace {

class RecordingWatch : public FdWatch {
 public:
  void Watch(int fd) override { watched[fd] = true; }
  void Unwatch(int fd) override { watched[fd] = false; }
  void WatchAlarm(int fd) override { watched[fd] = true; }
  void WakeAt(std::int64_t steadyNanos) override { wakeAt = steadyNanos; }
  // Kept, not run: these tests drive the line without the idle wait.
  void RunAroundWaits(std::function<void()> task) override { aroundWaits.push_back(task); }
  std::map<int, bool> watched;
  std::int64_t wakeAt = -1;
  std::vector<std::function<void()>> aroundWaits;
};

// COM1 (FOSSIL port 0) on the line given; no other port is served.
struct FossilOn {
  explicit FossilOn(std::string setting)
      : fossil(
            [setting](std::uint8_t port) -> std::optional<LineChoice> {
              if (port != 0) return std::nullopt;
              return ChooseLine(ReadSettings({"TOVRAN_COM1=" + setting}), {}, 1);
            },
            &watch) {
    InstallSignalHandling();  // SIGPIPE ignored, as in the door
  }
  RecordingWatch watch;
  HostFossil fossil;
};

std::string Drain(PtyPair& pty, std::size_t count) {
  return pty.ReadBytes(count, 5000);
}

TEST(HostFossil, InitialiseAnswersOnlyWhenTheLineOpens) {
  PtyPair pty;
  struct Case {
    std::string setting;
    std::uint8_t port;
    bool answers;
  };
  for (const Case& c :
       {Case{pty.slavePath(), 0, true}, Case{"/nonexistent/ttyS9", 0, false},
        Case{"fd:999", 0, false}, Case{"fd:x1", 0, false}, Case{pty.slavePath(), 1, false}}) {
    FossilOn f(c.setting);
    EXPECT_EQ(f.fossil.Initialize(c.port) == kFossilSignature, c.answers) << c.setting;
    EXPECT_EQ(f.fossil.ActiveFd() >= 0, c.answers) << c.setting;
    if (!c.answers) {
      EXPECT_EQ(f.fossil.Status(c.port), 0) << c.setting;
    }
  }
}

TEST(HostFossil, BytesBothWaysOnAPseudoTerminalInRawMode) {
  PtyPair pty;
  FossilOn f(pty.slavePath());
  ASSERT_EQ(f.fossil.Initialize(0), kFossilSignature);
  EXPECT_TRUE(f.watch.watched[f.fossil.ActiveFd()]);
  f.fossil.SetRateLine(0, 0xA3);  // 2400 8N1

  // Raw: no echo, no line editing, no CR or LF translation either way.
  for (char c : std::string("hi\n\r\x7f\x03")) f.fossil.Send(0, static_cast<std::uint8_t>(c));
  EXPECT_EQ(Drain(pty, 6), "hi\n\r\x7f\x03");
  pty.Type(std::string("a\r\n\x00z", 5));
  std::string got;
  for (int i = 0; i < 500 && got.size() < 5; ++i) {
    if (f.fossil.Peek(0) != 0xFFFF) {
      EXPECT_NE(f.fossil.Status(0) & kFossilInputReady, 0);
      std::uint16_t peeked = f.fossil.Peek(0);
      std::uint8_t byte = f.fossil.Receive(0);
      EXPECT_EQ(peeked, byte);
      got.push_back(static_cast<char>(byte));
    } else {
      ::poll(nullptr, 0, 10);
    }
  }
  EXPECT_EQ(got, std::string("a\r\n\x00z", 5));
  EXPECT_EQ(f.fossil.Peek(0), 0xFFFF);
  // Nothing came back to the caller: the terminal does not echo.
  EXPECT_EQ(pty.ReadBytes(1, 100), "");

  termios t{};
  ASSERT_EQ(::tcgetattr(f.fossil.ActiveFd(), &t), 0);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B2400));
}

TEST(HostFossil, LineCodesSetRateAndStopBits) {
  PtyPair pty;
  FossilOn f(pty.slavePath());
  ASSERT_EQ(f.fossil.Initialize(0), kFossilSignature);
  // A pseudo-terminal keeps eight bits without parity whatever it is asked (the kernel sees
  // to that); rate and stop bits it carries.
  struct Case {
    std::uint8_t code;
    speed_t speed;
    bool twoStops;
  };
  for (const Case& c :
       {Case{0x43, B300, false}, Case{0x63, B600, false}, Case{0x83, B1200, false},
        Case{0xA3, B2400, false}, Case{0xC3, B4800, false}, Case{0xE3, B9600, false},
        Case{0x03, B19200, false}, Case{0x23, B38400, false}, Case{0x8E, B1200, true}}) {
    f.fossil.SetRateLine(0, c.code);
    termios t{};
    ASSERT_EQ(::tcgetattr(f.fossil.ActiveFd(), &t), 0);
    EXPECT_EQ(::cfgetospeed(&t), c.speed) << int(c.code);
    EXPECT_EQ(::cfgetispeed(&t), c.speed) << int(c.code);
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStops) << int(c.code);
  }
}

// A block far larger than the line holds at once reaches the caller whole and in order,
// every byte value included, in writes of many bytes at a time.
TEST(HostFossil, WriteBlockSendsEveryByteInOrder) {
  PtyPair pty;
  FossilOn f(pty.slavePath());
  ASSERT_EQ(f.fossil.Initialize(0), kFossilSignature);
  std::string block;
  for (int i = 0; i < 200'000; ++i) block.push_back(static_cast<char>((i * 7 + i / 256) & 0xFF));
  std::string got;
  std::thread reader([&] { got = Drain(pty, block.size()); });
  EXPECT_EQ(
      f.fossil.WriteBlock(0, reinterpret_cast<const std::uint8_t*>(block.data()), block.size()),
      block.size());
  reader.join();
  EXPECT_TRUE(got == block) << got.size() << " bytes of " << block.size();
  // Without a caller the bytes are lost at once, as single bytes are.
  pty.HangUp();
  EXPECT_EQ(
      f.fossil.WriteBlock(0, reinterpret_cast<const std::uint8_t*>(block.data()), block.size()),
      block.size());
}

TEST(HostFossil, CarrierWhileTheMasterIsOpenAndGoneOnceItCloses) {
  PtyPair pty;
  FossilOn f(pty.slavePath());
  ASSERT_EQ(f.fossil.Initialize(0), kFossilSignature);
  int fd = f.fossil.ActiveFd();
  EXPECT_NE(f.fossil.Status(0) & kFossilCarrier, 0);
  EXPECT_NE(f.fossil.Status(0) & kFossilCarrier, 0);  // asking does not use it up
  pty.HangUp();
  // Status looks at a quiet line again within a few milliseconds.
  for (int i = 0; i < 1000 && (f.fossil.Status(0) & kFossilCarrier); ++i) ::poll(nullptr, 0, 1);
  EXPECT_EQ(f.fossil.Status(0) & kFossilCarrier, 0);
  // A dead line would wake every idle wait at once: it is no longer watched.
  EXPECT_FALSE(f.watch.watched[fd]);
  // Sending and receiving on it return at once.
  f.fossil.Send(0, 'x');
  EXPECT_EQ(f.fossil.Receive(0), 0);
  f.fossil.FlushOutput(0);
  EXPECT_NE(f.fossil.Status(0) & kFossilOutputEmpty, 0);
}

// Asked many times in a row, as a scan asks, Status and Peek answer from their last look at a
// quiet line: a byte already waiting on the descriptor is not read until the line is looked
// at again, which an idle wait (LookAgain) or a few milliseconds make happen.
TEST(HostFossil, AQuietLineIsAnsweredFromTheLastLookUntilItIsLookedAtAgain) {
  PtyPair pty;
  FossilOn f(pty.slavePath());
  ASSERT_EQ(f.fossil.Initialize(0), kFossilSignature);
  const std::uint16_t quiet = f.fossil.Status(0);
  EXPECT_NE(quiet & kFossilCarrier, 0);
  EXPECT_EQ(quiet & kFossilInputReady, 0);
  EXPECT_EQ(f.fossil.Peek(0), 0xFFFF);

  pty.Type("k");
  pollfd ready{f.fossil.ActiveFd(), POLLIN, 0};
  ASSERT_EQ(::poll(&ready, 1, 5000), 1) << "the byte reached the line";
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(f.fossil.Status(0), quiet) << "call " << i << " looked at the line";
    EXPECT_EQ(f.fossil.Peek(0), 0xFFFF) << "call " << i << " looked at the line";
  }

  f.fossil.LookAgain();
  EXPECT_EQ(f.fossil.Peek(0), 'k');
  EXPECT_NE(f.fossil.Status(0) & kFossilInputReady, 0);
  // A waiting byte is never hidden by an earlier look: every call sees it.
  EXPECT_NE(f.fossil.Status(0) & kFossilInputReady, 0);
  EXPECT_EQ(f.fossil.Receive(0), 'k');
  EXPECT_EQ(f.fossil.Peek(0), 0xFFFF);

  // Without an idle wait, a key and a hang-up are still found within a few milliseconds.
  pty.Type("l");
  for (int i = 0; i < 1000 && f.fossil.Peek(0) == 0xFFFF; ++i) ::poll(nullptr, 0, 1);
  EXPECT_EQ(f.fossil.Peek(0), 'l');
  EXPECT_EQ(f.fossil.Receive(0), 'l');
  pty.HangUp();
  for (int i = 0; i < 1000 && (f.fossil.Status(0) & kFossilCarrier); ++i) ::poll(nullptr, 0, 1);
  EXPECT_EQ(f.fossil.Status(0) & kFossilCarrier, 0);
}

// The serial layer over the host FOSSIL: the carrier, keys in order and a hang-up.
TEST(HostFossil, TheSerialLayerFindsKeysAndAHangUpThroughIt) {
  PtyPair pty;
  FossilOn f(pty.slavePath());
  Platform platform;
  platform.fossil = &f.fossil;
  SerialPort port;
  ComStartup(port, platform);
  std::uint16_t result = 0;
  ComOpen(port, 1, result, true);
  ASSERT_TRUE(port.fossil.FossilActive);

  EXPECT_TRUE(ComCarrier(port));
  EXPECT_TRUE(ComInputEmpty(port));
  ComPurgeInput(port);
  ComWriteText(port, "ab");
  EXPECT_EQ(Drain(pty, 2), "ab");

  pty.Type("kl");
  for (int i = 0; i < 500 && ComInputEmpty(port); ++i) ::poll(nullptr, 0, 10);
  EXPECT_EQ(ComReadChar(port), 'k');
  for (int i = 0; i < 500 && ComInputEmpty(port); ++i) ::poll(nullptr, 0, 10);
  EXPECT_EQ(ComReadChar(port), 'l');
  EXPECT_EQ(ComReadChar(port), 0);

  pty.HangUp();
  for (int i = 0; i < 1000 && ComCarrier(port); ++i) ::poll(nullptr, 0, 1);
  EXPECT_FALSE(ComCarrier(port));
  ComClose(port);
  EXPECT_FALSE(port.fossil.FossilActive);
}

TEST(HostFossil, PurgeDiscardsWhatArrivedAndFlushLeavesNothingUnsent) {
  PtyPair pty;
  FossilOn f(pty.slavePath());
  ASSERT_EQ(f.fossil.Initialize(0), kFossilSignature);
  pty.Type("old keys");
  for (int i = 0; i < 500 && f.fossil.Peek(0) == 0xFFFF; ++i) ::poll(nullptr, 0, 10);
  ASSERT_EQ(f.fossil.Peek(0), 'o');  // one byte is in the FOSSIL's own buffer now
  f.fossil.PurgeInput(0);
  EXPECT_EQ(f.fossil.Peek(0), 0xFFFF);
  pty.Type("N");
  for (int i = 0; i < 500 && f.fossil.Peek(0) == 0xFFFF; ++i) ::poll(nullptr, 0, 10);
  EXPECT_EQ(f.fossil.Receive(0), 'N');

  for (char c : std::string("sent")) f.fossil.Send(0, static_cast<std::uint8_t>(c));
  f.fossil.FlushOutput(0);
  EXPECT_NE(f.fossil.Status(0) & kFossilOutputEmpty, 0);
  EXPECT_EQ(Drain(pty, 4), "sent");
}

TEST(HostFossil, ReleaseGivesTheLineBackAsFound) {
  PtyPair pty;
  int slave = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios before{};
  ASSERT_EQ(::tcgetattr(slave, &before), 0);
  int flagsBefore = ::fcntl(slave, F_GETFL);
  {
    FossilOn f("fd:" + std::to_string(slave));
    ASSERT_EQ(f.fossil.Initialize(0), kFossilSignature);
    EXPECT_EQ(f.fossil.ActiveFd(), slave);
    f.fossil.Send(0, 'k');
    EXPECT_EQ(Drain(pty, 1), "k");
    f.fossil.Release(0);
    EXPECT_EQ(f.fossil.ActiveFd(), -1);
    EXPECT_FALSE(f.watch.watched[slave]);
  }
  // fd:N belongs to whoever handed it over: still open, in its old modes.
  termios after{};
  ASSERT_EQ(::tcgetattr(slave, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(::fcntl(slave, F_GETFL), flagsBefore);
  ::close(slave);
}

TEST(HostFossil, WriteAfterTheSocketPeerLeftIsCarrierLossNotDeath) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  FossilOn f("fd:" + std::to_string(pair[0]));
  ASSERT_EQ(f.fossil.Initialize(0), kFossilSignature);
  f.fossil.Send(0, 'a');
  char byte = 0;
  ASSERT_EQ(::read(pair[1], &byte, 1), 1);
  EXPECT_EQ(byte, 'a');
  EXPECT_NE(f.fossil.Status(0) & kFossilCarrier, 0);
  ::close(pair[1]);
  // The peer has gone: writing to it would raise SIGPIPE, which must not end the process.
  for (int i = 0; i < 3; ++i) f.fossil.Send(0, 'b');
  EXPECT_EQ(f.fossil.Status(0) & kFossilCarrier, 0);
  ::close(pair[0]);
}

TEST(HostFossil, SendToAPeerThatReadsNothingGivesUpInsteadOfHanging) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  FossilOn f("fd:" + std::to_string(pair[0]));
  f.fossil.sendStallMs = 200;
  ASSERT_EQ(f.fossil.Initialize(0), kFossilSignature);
  // Far more than the socket buffers hold; the peer never reads.
  for (int i = 0; i < 2'000'000 && (f.fossil.Status(0) & kFossilCarrier); ++i) {
    f.fossil.Send(0, 'z');
  }
  EXPECT_EQ(f.fossil.Status(0) & kFossilCarrier, 0);
  ::close(pair[0]);
  ::close(pair[1]);
}

TEST(HostLineSettings, StandardStreamsAreRecognised) {
  PtyPair pty;
  EXPECT_TRUE(SettingIsStandardStream("fd:0", 0, 1));
  EXPECT_TRUE(SettingIsStandardStream("fd:1", 0, 1));
  EXPECT_FALSE(SettingIsStandardStream(pty.slavePath(), 0, 1));
  int slave = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  // The same terminal by its path, or on another descriptor, is the stream too.
  EXPECT_TRUE(SettingIsStandardStream(pty.slavePath(), slave, 1));
  int copy = ::dup(slave);
  EXPECT_TRUE(SettingIsStandardStream("fd:" + std::to_string(copy), slave, 1));
  EXPECT_FALSE(SettingIsStandardStream("/nonexistent", slave, 1));
  ::close(copy);
  ::close(slave);
}

}  // namespace
}  // namespace tovran::testing
