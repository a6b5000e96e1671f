// One POSIX line to the caller: a serial port, a pseudo-terminal's slave, a socket or a pipe,
// opened from a setting (a device path, "fd:N", a socket the door connects to itself,
// "tcp:HOST:PORT" or "unix:PATH", or "stdio", the door's standard input and output as the two
// halves of one line; any of them with ",telnet" when the line carries telnet). Reads
// and writes never block, and the carrier is the modem status on a real port, the peer's presence
// on anything else.
#pragma once

#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/telnet.h"

namespace tovran {

// A line's setting taken apart: the line itself, and whether ",telnet" follows it.
struct LineSetting {
  std::string line;
  bool telnet = false;
};
LineSetting ParseLineSetting(const std::string& setting);

// The descriptor named by "fd:N", or nullopt when the setting is a path.
std::optional<int> DescriptorSetting(const std::string& setting);

// A line the door connects to itself, for a BBS that listens for its door instead of handing
// it a descriptor: "tcp:HOST:PORT", HOST a literal address ("[...]" for IPv6) or localhost;
// "unix:PATH" for a UNIX socket. kInvalid for a setting of either kind that names no peer.
struct ConnectBack {
  enum Kind { kTcp, kUnix, kInvalid } kind = kInvalid;
  std::string host;
  std::uint16_t port = 0;
  std::string path;
};
// nullopt when the setting is of neither kind.
std::optional<ConnectBack> ConnectBackSetting(const std::string& setting);

// The pipe pair line: the caller read from standard input, written to standard output, for a
// BBS (or socat EXEC:, an inetd-style launcher) that runs the door with the caller on them.
constexpr char kStdioLine[] = "stdio";
bool IsStdioSetting(const std::string& setting);
// Why standard input and output cannot be the caller's line (one of them not open, or not
// open the way round the line needs it); empty when they can.
std::string StdioProblem();

// True when the setting names the door's own standard input or output: fd:0, fd:1, or a path
// that is the same file as one of them (",telnet" or not).
bool SettingIsStandardStream(const std::string& setting, int stdinFd = 0, int stdoutFd = 1);

// For a descriptor line (fd:N) that is open but not for both reading and writing, what it is
// open for, as the SysOp is told it; for one that is no line (LineKindProblem), what it is;
// empty for any other setting.
std::string DescriptorAccessProblem(const std::string& setting);

// Why the open descriptor fd is no caller's line, named as what ("descriptor 5", a path);
// empty for a terminal, a connected stream socket or a pipe. A file, a device that is no
// terminal, a datagram socket, a listening or unconnected one, an eventfd are none.
std::string LineKindProblem(int fd, const std::string& what);

// The descriptors open when the door started: only these can have been handed over to it.
// One the door opened itself (its console, its wake pipe, a file) is never a caller's line.
class HandedDescriptors {
 public:
  // Takes note of every descriptor open now.
  static HandedDescriptors OpenNow();
  bool Handed(int fd) const;

 private:
  std::vector<int> fds_;
};

class HostSerialLine {
 public:
  // Null when the line cannot be opened (errno says why: a connect-back peer that refuses or
  // is missing too). A device is opened without becoming the controlling terminal and without
  // waiting for a carrier; a terminal is put in raw mode. A telnet line
  // makes the door's requests at once.
  // A descriptor or a device that is no line (LineKindProblem), or a descriptor that handed
  // does not list (when given), is refused at once, why saying so (errno ENOTTY).
  static std::unique_ptr<HostSerialLine> Open(const std::string& setting,
                                              std::string* why = nullptr,
                                              const HandedDescriptors* handed = nullptr);
  ~HostSerialLine();
  HostSerialLine(const HostSerialLine&) = delete;
  HostSerialLine& operator=(const HostSerialLine&) = delete;

  // The descriptor read from; OutFd the one written to, another one on a pipe pair line.
  int Fd() const { return fd_; }
  int OutFd() const { return outFd_ >= 0 ? outFd_ : fd_; }
  // Standard input and output as the line ("stdio"): the carrier is the input's end.
  bool IsPipePair() const { return outFd_ >= 0; }
  bool IsTerminal() const { return terminal_; }
  // A real serial port, whose carrier is the modem's DCD.
  bool HasModemStatus() const { return modem_; }
  // The line carries telnet: Read gives the data without the commands (answered on the way)
  // and Write doubles 255; null codec for a raw line.
  bool IsTelnet() const { return telnet_ != nullptr; }
  const TelnetCodec* Telnet() const { return telnet_.get(); }
  // While a child program takes the line's data, newlines come as the client sends them
  // unless it refused binary; the door's own key reading always gets CR for CR NUL and CR LF.
  void SetChildAttached(bool attached) { childAttached_ = attached; }
  // Telnet bytes waiting for the line to take them (answers, the rest of an escape).
  bool HasPendingOutput() const { return !pending_.empty(); }

  // Carrier detect: DCD on a real port; the peer still there otherwise. A peer found gone
  // stays gone, and a hangup signal takes the carrier away too.
  bool Carrier();
  // Carrier, for a caller that has just polled the descriptor with POLLRDHUP among its
  // events: what that poll saw (revents) stands for the look Carrier would make.
  bool CarrierAfterPoll(short revents);
  // Takes what is waiting, up to max bytes; 0 when nothing is (or the peer is gone).
  std::size_t Read(std::uint8_t* buffer, std::size_t max);
  // Writes what the line takes now; the count written, 0 when it is full or gone.
  std::size_t Write(const std::uint8_t* bytes, std::size_t count);
  // Whether a write would take a byte now.
  bool Writable();
  // Waits until the line can take output or has input (as asked), a signal arrives, or
  // maxMilliseconds have passed.
  void WaitFor(bool output, int maxMilliseconds);
  // Bytes the driver still holds for sending (a terminal's output queue, and telnet bytes
  // the line has not taken yet); 0 where it cannot tell.
  std::size_t OutputQueued();
  void DiscardInput();
  void DiscardOutput();
  // Rate in bits per second; data bits 5 to 8; parity 'N', 'O', 'E', 'M' (mark) or 'S'
  // (space); 1 or 2 stop bits. Only a terminal has any.
  void SetFraming(std::uint32_t rate, int dataBits, char parity, int stopBits);
  // Hardware (RTS/CTS) and software (XON/XOFF) flow control.
  void SetFlowControl(bool hardware, bool softwareOut, bool softwareIn);
  // DTR and RTS on a real port.
  void SetModemLines(bool dtr, bool rts);
  // Marks the peer as gone (a line that would take nothing for far too long).
  void GiveUp() { gone_ = true; }

 private:
  HostSerialLine() = default;
  void NoteError(int error);
  // Writes what the line takes of the pending telnet bytes; true when none are left.
  bool FlushPending();
  std::size_t WriteTelnet(const std::uint8_t* bytes, std::size_t count);
  std::size_t WriteRaw(const std::uint8_t* bytes, std::size_t count);

  int fd_ = -1;
  int outFd_ = -1;  // a pipe pair's output; -1 when fd_ is written to as well
  int savedOutFlags_ = -1;
  bool owned_ = false;
  bool terminal_ = false;
  bool modem_ = false;
  bool gone_ = false;
  int savedFlags_ = -1;
  bool savedTermiosValid_ = false;
  termios savedTermios_{};
  int fatalSignalSlot_ = -1;  // the modes and flags a fatal signal puts back
  int outSignalSlot_ = -1;    // and a pipe pair output's flags
  std::unique_ptr<TelnetCodec> telnet_;
  bool childAttached_ = false;
  std::vector<std::uint8_t> pending_;
};

}  // namespace tovran
