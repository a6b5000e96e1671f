// The caller's side of a telnet connection, written apart from the door's telnet layer so the
// two check each other: it escapes 255 in what it sends, takes the commands out of what it
// receives (keeping them for the test to look at), and can run a program such as rz with its
// line relayed through this same escaping. The same caller on a line without telnet takes
// every byte as it is.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tovran::testing {

// Telnet's bytes, for writing commands out by hand.
namespace wire {
constexpr int IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;
constexpr int NOP = 241, AYT = 246, GA = 249;
constexpr int BINARY = 0, ECHO_ = 1, SGA = 3, TTYPE = 24, NAWS = 31;
}  // namespace wire

// Bytes from their values.
std::string Bytes(std::initializer_list<int> values);
// What the door asks for as soon as a telnet line opens: it will echo, suppress go-ahead and
// send binary, and asks the client to suppress go-ahead and send binary.
std::string DoorTelnetRequests();
// A client agreeing to all of that at connect, and offering two options the door does not
// want (terminal type and window size).
std::string ClientTelnetRequests();
// The door's answer to those two offers: both refused.
std::string DoorTelnetRefusals();

// A TCP connection on 127.0.0.1: a listening socket on a port the system picks, the client's
// end connected to it, and the server's end accepted, for the door to get as fd:N.
struct LoopbackConnection {
  LoopbackConnection();
  ~LoopbackConnection();
  LoopbackConnection(const LoopbackConnection&) = delete;
  // Closes the server's end in this process (the door holds its own copy).
  void CloseServerEnd();
  int client = -1;
  int server = -1;  // inheritable: no close-on-exec
};

// An AF_UNIX stream pair: fds[0] for the door's line (fd:N), fds[1] for the caller.
struct SocketPair {
  SocketPair();
  ~SocketPair();
  SocketPair(const SocketPair&) = delete;
  // The door's setting for its end.
  std::string DoorSetting(const char* suffix = ",telnet") const {
    return "fd:" + std::to_string(fds[0]) + suffix;
  }
  int fds[2] = {-1, -1};
};

// A BBS's listening end for a door that connects back: TCP on 127.0.0.1 at a port the system
// picks, or a UNIX socket in a folder of its own; Accept gives the caller's end once the door
// has connected.
class ConnectBackListener {
 public:
  static ConnectBackListener Tcp();
  static ConnectBackListener Unix();
  ConnectBackListener(ConnectBackListener&& other) noexcept;
  ~ConnectBackListener();
  ConnectBackListener(const ConnectBackListener&) = delete;
  // The accepted connection (the caller keeps it), -1 when none came within the wait.
  int Accept(int waitMs = 1000);
  // The door's setting for the line: tcp:127.0.0.1:PORT or unix:PATH.
  std::string DoorSetting() const;
  int port() const { return port_; }
  const std::string& path() const { return path_; }

 private:
  ConnectBackListener() = default;
  int fd_ = -1;
  int port_ = 0;
  std::string path_;
  std::string folder_;
};

class TelnetClient {
 public:
  // telnet false: the line carries no telnet; every byte is data both ways.
  explicit TelnetClient(int fd, bool telnet = true) : fd_(fd), telnet_(telnet) {}

  // Bytes as written on the wire, unescaped.
  void SendRaw(std::string_view bytes);
  // Data: 255 doubled.
  void Send(std::string_view data);

  // Reads until exactly count data bytes have come, or the deadline has passed (then fewer).
  std::string ReadData(std::size_t count, int deadlineMs = 10'000);
  // Reads until the text has come; returns the data up to and including it (everything read,
  // if it never came). Data after it stays for the next read.
  std::string ReadUntil(std::string_view text, int deadlineMs = 10'000);
  // Reads commands and data for a while; returns the data.
  std::string ReadFor(int milliseconds);

  // Every command received so far, as its bytes on the wire (IAC verb option, or a whole
  // subnegotiation).
  const std::string& commands() const { return commands_; }

  // Runs argv in dir with its standard input and output relayed to the connection until it
  // ends. stopAfter > 0: once that many data bytes have gone to the program, the connection is
  // closed (the caller hangs up) and the program killed. Returns its exit code, -1 when it
  // died of a signal.
  int RunProgram(const std::vector<std::string>& argv, const std::string& dir,
                 std::size_t stopAfter = 0, int deadlineMs = 60'000);
  std::size_t relayedToProgram() const { return relayedToProgram_; }

  // The caller hangs up.
  void Close();
  bool closed() const { return fd_ < 0; }

 private:
  // Reads what is there within the wait; false when the connection has ended.
  bool Fill(int waitMs);
  void Decode(const char* bytes, std::size_t count);

  int fd_;
  bool telnet_;
  std::string data_;      // received, unescaped, not yet taken
  std::string commands_;  // received commands
  std::string command_;   // a command being received
  enum class Parse { kData, kIac, kOption, kSub, kSubIac } parse_ = Parse::kData;
  std::size_t relayedToProgram_ = 0;
};

}  // namespace tovran::testing
