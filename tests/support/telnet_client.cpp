// The caller's side of a telnet connection.
#include "support/telnet_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <utility>

namespace tovran::testing {
namespace {

constexpr unsigned char kIac = 255;

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A write that never raises SIGPIPE: the door may have closed the connection already.
ssize_t WriteSome(int fd, std::string_view bytes) {
  ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  if (n < 0 && errno == ENOTSOCK) n = ::write(fd, bytes.data(), bytes.size());
  return n;
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = WriteSome(fd, bytes);
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, 100);
    } else {
      return;
    }
  }
}

std::string Escape(std::string_view data) {
  std::string wire;
  for (char c : data) {
    wire.push_back(c);
    if (static_cast<unsigned char>(c) == kIac) wire.push_back(c);
  }
  return wire;
}

}  // namespace

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

using namespace wire;

std::string DoorTelnetRequests() {
  return Bytes(
      {IAC, WILL, ECHO_, IAC, WILL, SGA, IAC, WILL, BINARY, IAC, DO, SGA, IAC, DO, BINARY});
}

std::string ClientTelnetRequests() {
  return Bytes({IAC, DO,  BINARY, IAC,   WILL, BINARY, IAC,   DO,  SGA,  IAC, WILL,
                SGA, IAC, DO,     ECHO_, IAC,  WILL,   TTYPE, IAC, WILL, NAWS});
}

std::string DoorTelnetRefusals() {
  return Bytes({IAC, DONT, TTYPE, IAC, DONT, NAWS});
}

LoopbackConnection::LoopbackConnection() {
  int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) ||
      ::listen(listener, 1) ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length))
    throw std::runtime_error("no loopback listener");
  client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (client < 0 || ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address))
    throw std::runtime_error("cannot connect on loopback");
  server = ::accept(listener, nullptr, nullptr);  // inherited by the door
  ::close(listener);
  if (server < 0) throw std::runtime_error("cannot accept on loopback");
}

LoopbackConnection::~LoopbackConnection() {
  CloseServerEnd();
  if (client >= 0) ::close(client);
}

void LoopbackConnection::CloseServerEnd() {
  if (server >= 0) ::close(server);
  server = -1;
}

ConnectBackListener ConnectBackListener::Tcp() {
  ConnectBackListener l;
  l.fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (l.fd_ < 0 || ::bind(l.fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::getsockname(l.fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
      ::listen(l.fd_, 4) != 0)
    throw std::runtime_error("no loopback listener");
  l.port_ = ntohs(address.sin_port);
  return l;
}

ConnectBackListener ConnectBackListener::Unix() {
  ConnectBackListener l;
  char folder[] = "/tmp/tovran-bbs-XXXXXX";
  if (!::mkdtemp(folder)) throw std::runtime_error("no folder for the socket");
  l.folder_ = folder;
  l.path_ = l.folder_ + "/node.sock";
  l.fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  l.path_.copy(address.sun_path, sizeof address.sun_path - 1);
  if (l.fd_ < 0 || ::bind(l.fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(l.fd_, 4) != 0)
    throw std::runtime_error("no UNIX socket listener");
  return l;
}

ConnectBackListener::ConnectBackListener(ConnectBackListener&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      port_(other.port_),
      path_(std::move(other.path_)),
      folder_(std::exchange(other.folder_, "")) {}

ConnectBackListener::~ConnectBackListener() {
  if (fd_ >= 0) ::close(fd_);
  if (!folder_.empty()) {
    ::unlink(path_.c_str());
    ::rmdir(folder_.c_str());
  }
}

int ConnectBackListener::Accept(int waitMs) {
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, waitMs) <= 0) return -1;
  return ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
}

std::string ConnectBackListener::DoorSetting() const {
  return folder_.empty() ? "tcp:127.0.0.1:" + std::to_string(port_) : "unix:" + path_;
}

SocketPair::SocketPair() {
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) throw std::runtime_error("no socket pair");
}

SocketPair::~SocketPair() {
  for (int fd : fds) {
    if (fd >= 0) ::close(fd);
  }
}

void TelnetClient::SendRaw(std::string_view bytes) {
  if (fd_ >= 0) WriteAll(fd_, bytes);
}

void TelnetClient::Send(std::string_view data) {
  SendRaw(telnet_ ? Escape(data) : std::string(data));
}

void TelnetClient::Decode(const char* bytes, std::size_t count) {
  if (!telnet_) {
    data_.append(bytes, count);
    return;
  }
  for (std::size_t i = 0; i < count; ++i) {
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    switch (parse_) {
      case Parse::kData:
        if (b == kIac) {
          parse_ = Parse::kIac;
        } else {
          data_.push_back(static_cast<char>(b));
        }
        break;
      case Parse::kIac:
        if (b == kIac) {
          data_.push_back(static_cast<char>(b));
          parse_ = Parse::kData;
        } else if (b >= 251) {
          command_ = {static_cast<char>(kIac), static_cast<char>(b)};
          parse_ = Parse::kOption;
        } else if (b == 250) {
          command_ = {static_cast<char>(kIac), static_cast<char>(b)};
          parse_ = Parse::kSub;
        } else {
          commands_ += {static_cast<char>(kIac), static_cast<char>(b)};
          parse_ = Parse::kData;
        }
        break;
      case Parse::kOption:
        command_.push_back(static_cast<char>(b));
        commands_ += command_;
        parse_ = Parse::kData;
        break;
      case Parse::kSub:
        command_.push_back(static_cast<char>(b));
        if (b == kIac) parse_ = Parse::kSubIac;
        break;
      case Parse::kSubIac:
        command_.push_back(static_cast<char>(b));
        if (b == 240) {
          commands_ += command_;
          parse_ = Parse::kData;
        } else {
          parse_ = Parse::kSub;
        }
        break;
    }
  }
}

bool TelnetClient::Fill(int waitMs) {
  if (fd_ < 0) return false;
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, std::max(waitMs, 0)) <= 0) return true;
  char buffer[8192];
  ssize_t n = ::read(fd_, buffer, sizeof buffer);
  if (n > 0) {
    Decode(buffer, static_cast<std::size_t>(n));
    return true;
  }
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
  return false;
}

std::string TelnetClient::ReadData(std::size_t count, int deadlineMs) {
  std::int64_t deadline = NowMs() + deadlineMs;
  while (data_.size() < count) {
    std::int64_t left = deadline - NowMs();
    if (left <= 0 || !Fill(static_cast<int>(left))) break;
  }
  std::size_t take = std::min(count, data_.size());
  std::string got = data_.substr(0, take);
  data_.erase(0, take);
  return got;
}

std::string TelnetClient::ReadUntil(std::string_view text, int deadlineMs) {
  std::int64_t deadline = NowMs() + deadlineMs;
  std::size_t at;
  while ((at = data_.find(text)) == std::string::npos) {
    std::int64_t left = deadline - NowMs();
    if (left <= 0 || !Fill(static_cast<int>(left))) break;
  }
  std::size_t take = at == std::string::npos ? data_.size() : at + text.size();
  std::string got = data_.substr(0, take);
  data_.erase(0, take);
  return got;
}

std::string TelnetClient::ReadFor(int milliseconds) {
  std::int64_t deadline = NowMs() + milliseconds;
  for (std::int64_t left; (left = deadline - NowMs()) > 0;) {
    if (!Fill(static_cast<int>(left))) break;
  }
  std::string got = data_;
  data_.clear();
  return got;
}

void TelnetClient::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int TelnetClient::RunProgram(const std::vector<std::string>& argv, const std::string& dir,
                             std::size_t stopAfter, int deadlineMs) {
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return -2;
  std::vector<char*> args;
  std::vector<std::string> copies = argv;
  for (std::string& a : copies) args.push_back(a.data());
  args.push_back(nullptr);
  int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::dup2(pair[1], 0);
    ::dup2(pair[1], 1);
    ::dup2(devNull, 2);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(pair[1]);
  ::close(devNull);
  int program = pair[0];
  ::fcntl(program, F_SETFL, ::fcntl(program, F_GETFL) | O_NONBLOCK);
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);

  std::string toProgram = data_;  // what came before the program started is its too
  data_.clear();
  std::string toDoor;
  bool programOpen = true;
  std::int64_t deadline = NowMs() + deadlineMs;
  int status = 0;
  bool reaped = false;
  while (!reaped && NowMs() < deadline) {
    if (stopAfter > 0 && relayedToProgram_ >= stopAfter && fd_ >= 0) {
      Close();
      ::kill(pid, SIGKILL);
    }
    pollfd fds[2] = {{fd_, POLLIN, 0}, {program, POLLIN, 0}};
    if (!toDoor.empty()) fds[0].events |= POLLOUT;
    if (!toProgram.empty()) fds[1].events |= POLLOUT;
    if (!programOpen) fds[1].fd = -1;
    ::poll(fds, 2, 20);
    if (fd_ >= 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      char buffer[8192];
      ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n > 0) {
        Decode(buffer, static_cast<std::size_t>(n));
        toProgram += data_;
        data_.clear();
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        Close();  // the door has let the line go
      }
    }
    if (programOpen && !toProgram.empty()) {
      std::size_t room = toProgram.size();
      if (stopAfter > 0) room = std::min(room, stopAfter - std::min(stopAfter, relayedToProgram_));
      // The program may have gone: a write then fails instead of ending the test.
      ssize_t n = room ? ::send(program, toProgram.data(), room, MSG_NOSIGNAL) : 0;
      if (n > 0) {
        toProgram.erase(0, static_cast<std::size_t>(n));
        relayedToProgram_ += static_cast<std::size_t>(n);
      }
    }
    if (programOpen && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
      char buffer[8192];
      ssize_t n = ::read(program, buffer, sizeof buffer);
      if (n > 0) {
        std::string_view got(buffer, static_cast<std::size_t>(n));
        toDoor += telnet_ ? Escape(got) : std::string(got);
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        programOpen = false;
      }
    }
    if (fd_ >= 0 && !toDoor.empty()) {
      ssize_t n = WriteSome(fd_, toDoor);
      if (n > 0) toDoor.erase(0, static_cast<std::size_t>(n));
    }
    if (::waitpid(pid, &status, WNOHANG) == pid) reaped = true;
  }
  if (!reaped) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  // What the program wrote last goes out to the door.
  if (fd_ >= 0) {
    char buffer[8192];
    ssize_t n;
    while (programOpen && (n = ::read(program, buffer, sizeof buffer)) > 0) {
      std::string_view got(buffer, static_cast<std::size_t>(n));
      toDoor += telnet_ ? Escape(got) : std::string(got);
    }
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    WriteAll(fd_, toDoor);
  }
  ::close(program);
  // What the door sent after the program had stopped reading is the caller's screen again.
  data_.insert(0, toProgram);
  if (!reaped) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace tovran::testing
