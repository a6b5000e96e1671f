// A POSIX line to the caller, opened from a setting.
#include "host/host_serial_line.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "host/host_clock.h"
#include "host/host_signals.h"

namespace tovran {
namespace {

struct Speed {
  std::uint32_t rate;
  speed_t code;
};

constexpr Speed kSpeeds[] = {{50, B50},         {75, B75},        {110, B110},     {134, B134},
                             {150, B150},       {200, B200},      {300, B300},     {600, B600},
                             {1200, B1200},     {1800, B1800},    {2400, B2400},   {4800, B4800},
                             {9600, B9600},     {19200, B19200},  {38400, B38400}, {57600, B57600},
                             {115200, B115200}, {230400, B230400}};

// The terminal speed nearest to a rate (a divisor of the PC's UART clock need not give one of
// the standard rates exactly).
speed_t NearestSpeed(std::uint32_t rate) {
  const Speed* best = &kSpeeds[0];
  for (const Speed& s : kSpeeds) {
    auto distance = [rate](std::uint32_t r) { return r > rate ? r - rate : rate - r; };
    if (distance(s.rate) < distance(best->rate)) best = &s;
  }
  return best->code;
}

// Answers a client that never reads may pile up; beyond this the door reads nothing more from
// it until the line takes them.
constexpr std::size_t kPendingLimit = 4096;
// Data escaped for the line in pieces of at most this many bytes: a protocol program's stream
// goes out in as few writes as its size needs.
constexpr std::size_t kEncodeChunk = 16 * 1024;

// How long the door waits for a peer it connects back to; a BBS listening on this machine
// answers at once, so a peer that does not is as good as missing.
constexpr int kConnectTimeoutMs = 5'000;

// Waits for a non-blocking connect to end, at most kConnectTimeoutMs, and no longer than a
// stop request or a hang-up signal (EINTR then); 0 when it has connected, else the error
// (errno set too).
int FinishConnect(int fd) {
  const std::int64_t deadline = SteadyMs() + kConnectTimeoutMs;
  int error = ETIMEDOUT;
  for (;;) {
    if (StopOrHangupSignalled()) {
      error = EINTR;
      break;
    }
    const std::int64_t left = deadline - SteadyMs();
    if (left <= 0) break;
    pollfd p[2] = {{fd, POLLOUT, 0}, {WakePipeFd(), POLLIN, 0}};
    const nfds_t count = p[1].fd >= 0 ? 2 : 1;
    const int ready = ::poll(p, count, static_cast<int>(left));
    if (ready < 0 && errno != EINTR) {
      error = errno;
      break;
    }
    if (ready > 0 && count == 2 && (p[1].revents & POLLIN)) DrainWakePipe();
    if (ready > 0 && p[0].revents) {
      socklen_t size = sizeof error;
      if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
      break;
    }
  }
  errno = error;
  return error;
}

// A new socket of the family given, connected to address; -1 with errno set when it cannot be.
int ConnectTo(int family, int type, int protocol, const sockaddr* address, socklen_t size) {
  int fd = ::socket(family, type | SOCK_NONBLOCK | SOCK_CLOEXEC, protocol);
  if (fd < 0) return -1;
  if (::connect(fd, address, size) == 0) return fd;
  if (errno == EINPROGRESS && FinishConnect(fd) == 0) return fd;
  int error = errno;
  ::close(fd);
  errno = error;
  return -1;
}

int ConnectTcp(const ConnectBack& peer) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // A literal address is never looked up; only "localhost" goes through the host's own name
  // table, so no name service decides where a caller's line leads.
  hints.ai_flags = AI_NUMERICSERV | (peer.host == "localhost" ? 0 : AI_NUMERICHOST);
  addrinfo* found = nullptr;
  std::string port = std::to_string(peer.port);
  if (::getaddrinfo(peer.host.c_str(), port.c_str(), &hints, &found) != 0 || !found) {
    errno = EADDRNOTAVAIL;
    return -1;
  }
  int fd = -1;
  int error = ECONNREFUSED;
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = ConnectTo(a->ai_family, a->ai_socktype, a->ai_protocol, a->ai_addr, a->ai_addrlen);
    if (fd < 0) error = errno;
  }
  ::freeaddrinfo(found);
  if (fd < 0) errno = error;
  return fd;
}

int ConnectUnix(const ConnectBack& peer) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  peer.path.copy(address.sun_path, sizeof address.sun_path - 1);
  return ConnectTo(AF_UNIX, SOCK_STREAM, 0, reinterpret_cast<const sockaddr*>(&address),
                   sizeof address);
}

bool SameFile(const struct stat& a, int fd) {
  struct stat b {};
  return ::fstat(fd, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino &&
         a.st_rdev == b.st_rdev;
}

}  // namespace

LineSetting ParseLineSetting(const std::string& setting) {
  static constexpr std::string_view kTelnet = ",telnet";
  LineSetting parsed{setting, false};
  if (setting.size() > kTelnet.size()) {
    std::string tail = setting.substr(setting.size() - kTelnet.size());
    for (char& c : tail) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (tail == kTelnet) {
      parsed.line = setting.substr(0, setting.size() - kTelnet.size());
      parsed.telnet = true;
    }
  }
  return parsed;
}

std::optional<int> DescriptorSetting(const std::string& setting) {
  if (setting.rfind("fd:", 0) != 0) return std::nullopt;
  std::string digits = setting.substr(3);
  if (digits.empty() || digits.size() > 6) return -1;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
  }
  return std::atoi(digits.c_str());
}

std::optional<ConnectBack> ConnectBackSetting(const std::string& setting) {
  ConnectBack peer;
  if (setting.rfind("unix:", 0) == 0) {
    peer.kind = ConnectBack::kUnix;
    peer.path = setting.substr(5);
    // The path must fit a socket address with its NUL; an empty one names nothing.
    if (peer.path.empty() || peer.path.size() >= sizeof(sockaddr_un{}.sun_path) ||
        peer.path.find('\0') != std::string::npos)
      peer.kind = ConnectBack::kInvalid;
    return peer;
  }
  if (setting.rfind("tcp:", 0) != 0) return std::nullopt;
  peer.kind = ConnectBack::kInvalid;
  std::string rest = setting.substr(4);
  std::size_t colon = rest.rfind(':');
  if (colon == std::string::npos) return peer;
  std::string host = rest.substr(0, colon);
  std::string port = rest.substr(colon + 1);
  // An IPv6 address is written in brackets, so its own colons do not end it.
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string::npos) {
    return peer;
  }
  if (host.empty() || port.empty() || port.size() > 5 ||
      port.find_first_not_of("0123456789") != std::string::npos)
    return peer;
  int number = std::atoi(port.c_str());
  if (number < 1 || number > 65535) return peer;
  for (char& c : host) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  // Only a literal address or this machine: a connect-back line is the BBS on this host.
  if (host != "localhost") {
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return peer;
    ::freeaddrinfo(found);
  }
  peer.kind = ConnectBack::kTcp;
  peer.host = host;
  peer.port = static_cast<std::uint16_t>(number);
  return peer;
}

bool IsStdioSetting(const std::string& setting) {
  return ParseLineSetting(setting).line == kStdioLine;
}

std::string StdioProblem() {
  const int in = ::fcntl(0, F_GETFL);
  const int out = ::fcntl(1, F_GETFL);
  if (in < 0) return "standard input is not open";
  if (out < 0) return "standard output is not open";
  if ((in & O_ACCMODE) == O_WRONLY) return "standard input is open for writing only";
  if ((out & O_ACCMODE) == O_RDONLY) return "standard output is open for reading only";
  // The caller's screens would go into a file, and the keys would come from one.
  struct stat st {};
  if (::fstat(0, &st) == 0 && S_ISREG(st.st_mode)) return "standard input is a file, not a line";
  if (::fstat(1, &st) == 0 && S_ISREG(st.st_mode)) return "standard output is a file, not a line";
  return {};
}

bool SettingIsStandardStream(const std::string& fullSetting, int stdinFd, int stdoutFd) {
  std::string setting = ParseLineSetting(fullSetting).line;
  if (setting == kStdioLine) return true;
  // A socket the door connects itself is never one of its standard streams.
  if (ConnectBackSetting(setting)) return false;
  if (std::optional<int> fd = DescriptorSetting(setting)) {
    if (*fd < 0) return false;
    if (*fd == stdinFd || *fd == stdoutFd) return true;
    struct stat st {};
    return ::fstat(*fd, &st) == 0 && (SameFile(st, stdinFd) || SameFile(st, stdoutFd));
  }
  struct stat st {};
  if (setting.empty() || ::stat(setting.c_str(), &st) != 0) return false;
  return SameFile(st, stdinFd) || SameFile(st, stdoutFd);
}

std::string DescriptorAccessProblem(const std::string& fullSetting) {
  std::optional<int> fd = DescriptorSetting(ParseLineSetting(fullSetting).line);
  if (!fd || *fd < 0) return {};
  const int flags = ::fcntl(*fd, F_GETFL);
  if (flags < 0) return {};
  if ((flags & O_ACCMODE) == O_RDWR) {
    // A descriptor that came by mistake (a drop file's stale handle, a number mistyped) may be
    // one of the BBS's own files: the caller's screens would be written into it.
    return LineKindProblem(*fd, "descriptor " + std::to_string(*fd));
  }
  return std::string("descriptor ") + std::to_string(*fd) + " is open for " +
         ((flags & O_ACCMODE) == O_RDONLY ? "reading" : "writing") +
         " only; a caller's line must be open for reading and writing";
}

std::string LineKindProblem(int fd, const std::string& what) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return {};
  if (::isatty(fd) || S_ISFIFO(st.st_mode)) return {};
  if (S_ISREG(st.st_mode)) return what + " is a file, not a line";
  if (S_ISDIR(st.st_mode)) return what + " is a folder, not a line";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
    return what + " is a device that is not a terminal, not a line";
  if (!S_ISSOCK(st.st_mode)) return what + " is not a terminal, a socket or a pipe, not a line";
  // A socket is a line only when it streams to a peer: a datagram socket or a listening one
  // reads as ready for ever, and one connected to nothing has nobody on it.
  int type = 0;
  int listening = 0;
  socklen_t size = sizeof type;
  if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) != 0 || type != SOCK_STREAM)
    return what + " is a datagram socket, not a line";
  size = sizeof listening;
  if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) == 0 && listening)
    return what + " is a listening socket, not a line";
  sockaddr_storage peer{};
  socklen_t peerSize = sizeof peer;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0)
    return what + " is a socket connected to nothing, not a line";
  return {};
}

HandedDescriptors HandedDescriptors::OpenNow() {
  HandedDescriptors handed;
  // Past this many the table of a door started by a BBS does not reach.
  constexpr int kHighest = 1024;
  const long limit = ::sysconf(_SC_OPEN_MAX);
  const int top = limit > 0 && limit < kHighest ? static_cast<int>(limit) : kHighest;
  for (int fd = 0; fd < top; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0) handed.fds_.push_back(fd);
  }
  return handed;
}

bool HandedDescriptors::Handed(int fd) const {
  return std::find(fds_.begin(), fds_.end(), fd) != fds_.end();
}

namespace {

// Says why (when asked) and sets errno for a line refused for what it is.
std::unique_ptr<HostSerialLine> Refused(std::string problem, std::string* why) {
  if (why) *why = std::move(problem);
  errno = ENOTTY;
  return nullptr;
}

}  // namespace

std::unique_ptr<HostSerialLine> HostSerialLine::Open(const std::string& fullSetting,
                                                     std::string* why,
                                                     const HandedDescriptors* handed) {
  LineSetting parsed = ParseLineSetting(fullSetting);
  const std::string& setting = parsed.line;
  std::unique_ptr<HostSerialLine> line(new HostSerialLine);
  if (setting == kStdioLine) {
    if (!StdioProblem().empty()) {
      errno = EBADF;
      return nullptr;
    }
    // Both are the BBS's (or the launcher's): the door borrows them and gives them back.
    line->fd_ = 0;
    line->outFd_ = 1;
    line->owned_ = false;
    line->savedOutFlags_ = ::fcntl(1, F_GETFL);
    if (line->savedOutFlags_ < 0) return nullptr;
    ::fcntl(1, F_SETFL, line->savedOutFlags_ | O_NONBLOCK);
  } else if (std::optional<int> fd = DescriptorSetting(setting)) {
    if (*fd < 0 || ::fcntl(*fd, F_GETFD) < 0) return nullptr;
    // One the door opened itself is never the caller's, whatever it is open for.
    if (handed && !handed->Handed(*fd))
      return Refused("descriptor " + std::to_string(*fd) +
                         " is one of the door's own (its console, its wake pipe, a file), not "
                         "a line handed over",
                     why);
    // A line the door can only read (or only write) would read as a caller gone at once.
    if ((::fcntl(*fd, F_GETFL) & O_ACCMODE) != O_RDWR) {
      errno = EBADF;
      return nullptr;
    }
    // Nor is anything that is no line: the door would write the caller's screens into a file,
    // or wait on a descriptor that is always ready and never brings a key.
    if (std::string problem = DescriptorAccessProblem(setting); !problem.empty())
      return Refused(std::move(problem), why);
    line->fd_ = *fd;
    line->owned_ = false;
    // The BBS handed the descriptor to the door alone: an archiver or any other child of the
    // door gets the caller's line only where the door gives it on purpose. (A standard stream
    // is set up for every child anyway.)
    const int descriptorFlags = *fd > 2 ? ::fcntl(*fd, F_GETFD) : -1;
    if (descriptorFlags >= 0) ::fcntl(*fd, F_SETFD, descriptorFlags | FD_CLOEXEC);
  } else if (std::optional<ConnectBack> peer = ConnectBackSetting(setting)) {
    if (peer->kind == ConnectBack::kInvalid) {
      errno = EINVAL;
      return nullptr;
    }
    int fd2 = peer->kind == ConnectBack::kTcp ? ConnectTcp(*peer) : ConnectUnix(*peer);
    if (fd2 < 0) return nullptr;
    line->fd_ = fd2;
    line->owned_ = true;
  } else {
    if (setting.empty()) return nullptr;
    // O_NONBLOCK so a port without carrier cannot hold the open; O_NOCTTY so the door does not
    // take the line as its controlling terminal.
    int fd2 = ::open(setting.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd2 < 0) return nullptr;
    if (std::string problem = LineKindProblem(fd2, setting); !problem.empty()) {
      ::close(fd2);
      return Refused(std::move(problem), why);
    }
    line->fd_ = fd2;
    line->owned_ = true;
  }
  int fd = line->fd_;
  line->savedFlags_ = ::fcntl(fd, F_GETFL);
  if (line->savedFlags_ < 0) return nullptr;
  ::fcntl(fd, F_SETFL, line->savedFlags_ | O_NONBLOCK);

  if (::isatty(fd)) {
    line->terminal_ = true;
    if (::tcgetattr(fd, &line->savedTermios_) != 0) return nullptr;
    line->savedTermiosValid_ = true;
    int status = 0;
    line->modem_ = ::ioctl(fd, TIOCMGET, &status) == 0;
    termios raw = line->savedTermios_;
    ::cfmakeraw(&raw);
    raw.c_cflag |= CREAD;
    // On a real port the carrier counts; on a pseudo-terminal there is none to watch.
    if (line->modem_) {
      raw.c_cflag &= ~CLOCAL;
    } else {
      raw.c_cflag |= CLOCAL;
    }
    // The line stays up when the door lets it go: the BBS takes the caller back.
    raw.c_cflag &= ~HUPCL;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSANOW, &raw) != 0) return nullptr;
  }
  // A door killed by a signal still gives the BBS the line back as it found it.
  line->fatalSignalSlot_ = RestoreOnFatalSignal(
      fd, line->savedTermiosValid_ ? &line->savedTermios_ : nullptr, line->savedFlags_);
  if (line->outFd_ >= 0)
    line->outSignalSlot_ = RestoreOnFatalSignal(line->outFd_, nullptr, line->savedOutFlags_);
  if (parsed.telnet) {
    line->telnet_ = std::make_unique<TelnetCodec>();
    line->telnet_->Open(line->pending_);
    line->FlushPending();
  }
  return line;
}

HostSerialLine::~HostSerialLine() {
  ForgetOnFatalSignal(fatalSignalSlot_);
  ForgetOnFatalSignal(outSignalSlot_);
  if (fd_ < 0) return;
  // As found: the BBS gets the line back in its own modes. TCSANOW, since output a dead line
  // will never send must not hold the exit.
  if (savedTermiosValid_) ::tcsetattr(fd_, TCSANOW, &savedTermios_);
  if (savedFlags_ >= 0) ::fcntl(fd_, F_SETFL, savedFlags_);
  if (outFd_ >= 0 && savedOutFlags_ >= 0) ::fcntl(outFd_, F_SETFL, savedOutFlags_);
  if (owned_) ::close(fd_);
}

void HostSerialLine::NoteError(int error) {
  if (error == EPIPE || error == EIO || error == ECONNRESET || error == ENXIO || error == EBADF ||
      error == ENOTCONN)
    gone_ = true;
}

bool HostSerialLine::FlushPending() {
  if (pending_.empty()) return true;
  if (gone_) {
    pending_.clear();
    return true;
  }
  std::size_t n = WriteRaw(pending_.data(), pending_.size());
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(n));
  return pending_.empty();
}

bool HostSerialLine::Carrier() {
  if (!pending_.empty()) FlushPending();
  if (gone_ || HangupSignalled()) return false;
  if (modem_) {
    int status = 0;
    if (::ioctl(fd_, TIOCMGET, &status) != 0) {
      NoteError(errno);
      return false;
    }
    return (status & TIOCM_CAR) != 0;
  }
  // A closed pseudo-terminal master, a socket peer that closed, a pipe without its other end:
  // each shows as a hangup or an error on this side.
  pollfd p{fd_, POLLRDHUP, 0};
  if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLRDHUP | POLLNVAL)))
    gone_ = true;
  // On a pipe pair the input's end is the hang-up; an output nobody reads any more is too.
  pollfd out{outFd_, 0, 0};
  if (outFd_ >= 0 && ::poll(&out, 1, 0) > 0 && (out.revents & (POLLERR | POLLNVAL))) gone_ = true;
  return !gone_;
}

bool HostSerialLine::CarrierAfterPoll(short revents) {
  if (modem_) return Carrier();
  if (!pending_.empty()) FlushPending();
  if (gone_ || HangupSignalled()) return false;
  if (revents & (POLLHUP | POLLERR | POLLRDHUP | POLLNVAL)) gone_ = true;
  return !gone_;
}

std::size_t HostSerialLine::Read(std::uint8_t* buffer, std::size_t max) {
  if (gone_ || max == 0) return 0;
  if (telnet_ && !FlushPending() && pending_.size() >= kPendingLimit) return 0;
  ssize_t n = ::read(fd_, buffer, max);
  if (n > 0 && telnet_) {
    bool fold = !childAttached_ || !telnet_->ClientSendsBinary();
    std::size_t data =
        telnet_->Receive(buffer, static_cast<std::size_t>(n), buffer, pending_, fold);
    FlushPending();
    return data;
  }
  if (n > 0) return static_cast<std::size_t>(n);
  if (n == 0) {
    // End of file: the peer has closed its end (a terminal in raw mode never reads 0 while its
    // far side is there).
    gone_ = true;
  } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
    NoteError(errno);
  }
  return 0;
}

std::size_t HostSerialLine::Write(const std::uint8_t* bytes, std::size_t count) {
  if (gone_ || count == 0) return 0;
  return telnet_ ? WriteTelnet(bytes, count) : WriteRaw(bytes, count);
}

// Escapes a piece of the data and writes it. A write that ends inside an escape leaves the
// rest of it pending, so the byte counts as taken and the escape stays whole on the wire.
std::size_t HostSerialLine::WriteTelnet(const std::uint8_t* bytes, std::size_t count) {
  if (!FlushPending()) return 0;
  std::size_t take = std::min(count, kEncodeChunk);
  // Every byte takes at most two on the wire.
  std::uint8_t wire[2 * kEncodeChunk];
  std::size_t size = telnet_->EncodeBlock(bytes, take, wire);
  std::size_t written = WriteRaw(wire, size);
  if (written == size) return take;
  bool partial = false;
  std::size_t consumed = telnet_->SentWhole(bytes, take, written, &partial);
  if (partial) {
    // The first of the escape's two bytes is out: the second goes next, so the byte counts
    // as taken and the escape stays whole on the wire.
    pending_.assign(wire + written, wire + written + 1);
    ++consumed;
  }
  return consumed;
}

std::size_t HostSerialLine::WriteRaw(const std::uint8_t* bytes, std::size_t count) {
  if (gone_ || count == 0) return 0;
  ssize_t n = ::write(OutFd(), bytes, count);
  if (n >= 0) return static_cast<std::size_t>(n);
  if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) NoteError(errno);
  return 0;
}

bool HostSerialLine::Writable() {
  if (gone_) return false;
  if (telnet_ && !FlushPending()) return false;
  pollfd p{OutFd(), POLLOUT, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & POLLOUT) && !(p.revents & (POLLERR | POLLHUP));
}

void HostSerialLine::WaitFor(bool output, int maxMilliseconds) {
  std::vector<pollfd> fds{
      {output ? OutFd() : fd_, static_cast<short>(output ? POLLOUT : POLLIN), 0}};
  int wake = WakePipeFd();
  if (wake >= 0) fds.push_back({wake, POLLIN, 0});
  if (::poll(fds.data(), fds.size(), maxMilliseconds) > 0 && fds.size() > 1 &&
      (fds[1].revents & POLLIN))
    DrainWakePipe();
}

std::size_t HostSerialLine::OutputQueued() {
  FlushPending();
  std::size_t unsent = pending_.size();
  if (!terminal_ || gone_) return unsent;
  int queued = 0;
  if (::ioctl(OutFd(), TIOCOUTQ, &queued) != 0 || queued < 0) return unsent;
  return unsent + static_cast<std::size_t>(queued);
}

void HostSerialLine::DiscardInput() {
  // Telnet's commands are read through even here: the parser must see every byte.
  if (terminal_ && !telnet_) {
    ::tcflush(fd_, TCIFLUSH);
    return;
  }
  // A socket or pipe has no driver queue to flush: what has arrived is read and dropped.
  std::uint8_t buffer[512];
  for (int i = 0; i < 64 && Read(buffer, sizeof buffer) > 0; ++i) {
  }
}

void HostSerialLine::DiscardOutput() {
  if (terminal_) ::tcflush(OutFd(), TCOFLUSH);
}

void HostSerialLine::SetFraming(std::uint32_t rate, int dataBits, char parity, int stopBits) {
  if (!terminal_) return;
  termios t{};
  if (::tcgetattr(fd_, &t) != 0) return;
  if (rate > 0) {
    speed_t speed = NearestSpeed(rate);
    ::cfsetispeed(&t, speed);
    ::cfsetospeed(&t, speed);
  }
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CMSPAR);
  switch (dataBits) {
    case 5:
      t.c_cflag |= CS5;
      break;
    case 6:
      t.c_cflag |= CS6;
      break;
    case 7:
      t.c_cflag |= CS7;
      break;
    default:
      t.c_cflag |= CS8;
      break;
  }
  switch (parity) {
    case 'O':
      t.c_cflag |= PARENB | PARODD;
      break;
    case 'E':
      t.c_cflag |= PARENB;
      break;
    case 'M':
      t.c_cflag |= PARENB | CMSPAR | PARODD;
      break;
    case 'S':
      t.c_cflag |= PARENB | CMSPAR;
      break;
    default:
      break;
  }
  if (stopBits == 2) t.c_cflag |= CSTOPB;
  ::tcsetattr(fd_, TCSANOW, &t);
}

void HostSerialLine::SetFlowControl(bool hardware, bool softwareOut, bool softwareIn) {
  if (!terminal_) return;
  termios t{};
  if (::tcgetattr(fd_, &t) != 0) return;
  t.c_cflag &= ~CRTSCTS;
  t.c_iflag &= ~(IXON | IXOFF | IXANY);
  if (hardware && modem_) t.c_cflag |= CRTSCTS;
  if (softwareOut) t.c_iflag |= IXON;
  if (softwareIn) t.c_iflag |= IXOFF;
  ::tcsetattr(fd_, TCSANOW, &t);
}

void HostSerialLine::SetModemLines(bool dtr, bool rts) {
  if (!modem_ || gone_) return;
  int on = (dtr ? TIOCM_DTR : 0) | (rts ? TIOCM_RTS : 0);
  int off = (dtr ? 0 : TIOCM_DTR) | (rts ? 0 : TIOCM_RTS);
  if (on) ::ioctl(fd_, TIOCMBIS, &on);
  if (off) ::ioctl(fd_, TIOCMBIC, &off);
}

}  // namespace tovran
