// The yardstick for the SysOp's listing: a careful program that reads a Renegade board's
// FBASES.dat and extended.dat in large blocks and each area's .DIR file whole in one read,
// formats every line straight into one buffered writer, and writes the listing of all areas
// and all dates, without header or footer, as the door's /S run does.
//
//   tovran_reference_lister DATA_DIR LISTING [LINE_BYTES LINE]
//
// With LINE_BYTES and LINE it is the careful caller's scan as well: the bytes the door sent a
// caller during its scan (LINE_BYTES, as the caller received them) go to LINE (a terminal's
// path, put in raw mode, or fd:N), a share of them at every record, gathered into 4 KiB
// writes and sent at the end of every area as the door sends them; and at every record the
// line is asked, as the door asks, whether the caller sent anything or hung up, trusting the
// last real look for 2 ms.
//
// DATA_DIR ends with "/". Exit code 0, 1 when a file cannot be read or written, 3 when the
// caller sent something or hung up.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kAreaSize = 237;
constexpr std::size_t kFileSize = 146;
constexpr std::size_t kExtendedSize = 204;

// A length byte, then up to capacity characters.
std::string_view Counted(const char* record, std::size_t at, std::size_t capacity) {
  std::size_t length = static_cast<unsigned char>(record[at]);
  if (length > capacity) length = capacity;
  return {record + at + 1, length};
}

unsigned U16(const char* record, std::size_t at) {
  return static_cast<unsigned char>(record[at]) | static_cast<unsigned char>(record[at + 1]) << 8;
}

std::int32_t S32(const char* record, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(record[at + i]);
  return static_cast<std::int32_t>(v);
}

// A blank in front, then one behind, until the text is width long (80 at the most).
std::string Centred(std::string text, std::size_t width) {
  for (;;) {
    text.insert(text.begin(), ' ');
    if (text.size() > 80) text.resize(80);
    if (text.size() >= width) return text;
    if (text.size() < 80) text.push_back(' ');
    if (text.size() >= width) return text;
  }
}

// A blank on both sides until the text is at least 77 long.
std::string TitleCentred(std::string text) {
  do {
    text = " " + text + " ";
  } while (text.size() < 77);
  return text;
}

// One buffered writer: every line is formatted straight into its buffer, and the buffer goes
// out in large writes.
class Writer {
 public:
  explicit Writer(int fd) : fd_(fd), buffer_(new char[kSize]) {}
  // Room for a line of up to n bytes at the end of the buffer.
  char* Room(std::size_t n) {
    if (kSize - used_ < n) Flush();
    return buffer_.get() + used_;
  }
  void Commit(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.get()); }
  void Line(std::string_view text) {
    char* p = Room(text.size() + 2);
    std::memcpy(p, text.data(), text.size());
    p += text.size();
    *p++ = '\r';
    *p++ = '\n';
    Commit(p);
  }
  bool Flush() {
    std::size_t done = 0;
    while (done < used_) {
      ssize_t n = ::write(fd_, buffer_.get() + done, used_ - done);
      if (n <= 0) {
        ok_ = false;
        break;
      }
      done += static_cast<std::size_t>(n);
    }
    used_ = 0;
    return ok_;
  }

 private:
  static constexpr std::size_t kSize = 256 * 1024;
  int fd_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  bool ok_ = true;
};

// Writes text without each "|" and the two characters behind it, then without each "^" and
// the one behind it; text without either is copied as it is. Returns the end.
char* PutStripped(char* out, std::string_view text) {
  const bool pipes = std::memchr(text.data(), '|', text.size()) != nullptr;
  if (!pipes && std::memchr(text.data(), '^', text.size()) == nullptr) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
  }
  char piped[256];
  std::size_t n = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t mark = std::min(text.find('|', at), text.size());
    text.copy(piped + n, mark - at, at);
    n += mark - at;
    at = mark + 3;
  }
  std::string_view rest(piped, n);
  for (std::size_t at = 0; at < rest.size();) {
    std::size_t mark = std::min(rest.find('^', at), rest.size());
    rest.copy(out, mark - at, at);
    out += mark - at;
    at = mark + 2;
  }
  return out;
}

// The decimal digits of n, blanks in front up to width characters. Returns the end.
char* PutRightAligned(char* out, long long n, std::size_t width) {
  char text[24];
  char* end = text + sizeof text;
  char* p = end;
  unsigned long long magnitude =
      n < 0 ? 0ull - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (n < 0) *--p = '-';
  while (static_cast<std::size_t>(end - p) < width) *--p = ' ';
  const auto length = static_cast<std::size_t>(end - p);
  std::memcpy(out, p, length);
  return out + length;
}

char* PutText(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

char* PutLineEnd(char* out) {
  *out++ = '\r';
  *out++ = '\n';
  return out;
}

// A .DIR file read whole into a buffer kept from one area to the next: one open, one look at
// its size, one read for a file that fits.
class FileList {
 public:
  // Records, or -1 when the file cannot be read.
  std::int64_t Read(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
      ::close(fd);
      return -1;
    }
    const auto want = static_cast<std::size_t>(st.st_size);
    if (want > room_) {
      room_ = want;
      bytes_.reset(new char[room_]);
    }
    std::size_t got = 0;
    while (got < want) {
      ssize_t n = ::read(fd, bytes_.get() + got, want - got);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return static_cast<std::int64_t>(got / kFileSize);
  }
  const char* At(std::int64_t index) const { return bytes_.get() + index * kFileSize; }

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t room_ = 0;
};

// A file of fixed-size records, held open, read in large blocks by record number.
class Records {
 public:
  Records(const std::string& path, std::size_t size)
      : size_(size), bytes_(size * 4096), block_(new char[bytes_]) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  }
  ~Records() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Open() const { return fd_ >= 0; }
  // Record index, or null past the end.
  const char* At(std::int64_t index) {
    if (index < first_ || index >= first_ + count_) {
      ssize_t n = ::pread(fd_, block_.get(), bytes_,
                          static_cast<off_t>(index * static_cast<std::int64_t>(size_)));
      first_ = index;
      count_ = n > 0 ? n / static_cast<std::int64_t>(size_) : 0;
      if (count_ == 0) return nullptr;
    }
    return block_.get() + (index - first_) * static_cast<std::int64_t>(size_);
  }

 private:
  int fd_ = -1;
  std::size_t size_;
  std::size_t bytes_;
  std::unique_ptr<char[]> block_;
  std::int64_t first_ = 0;
  std::int64_t count_ = 0;
};

std::string Today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%m/%d/%y", &local);
  return text;
}

constexpr std::string_view kEquals =
    "===============================================================================";
constexpr std::string_view kDashes =
    "-------------------------------------------------------------------------------";
static_assert(kEquals.size() == 79 && kDashes.size() == 79);

void Totals(Writer& out, long long kilobytes, long long files) {
  char* p = out.Room(512);
  p = PutLineEnd(PutText(p, kDashes));
  p = PutText(p, "TOTALS: ");
  p = PutRightAligned(p, kilobytes, 14);
  p = PutText(p, "k  in ");
  p = PutRightAligned(p, files, 0);
  p = PutLineEnd(PutText(p, " file(s)"));
  p = PutLineEnd(PutText(p, kEquals));
  p = PutLineEnd(PutLineEnd(PutLineEnd(p)));
  out.Commit(p);
}

// "FILE AREA: (title)" centred in 78 columns as the door centres it: a blank in front, then
// one behind, until the width is reached.
void AreaHeader(Writer& out, const char* area) {
  char title[64];
  const std::size_t titleLength =
      std::min<std::size_t>(PutStripped(title, Counted(area, 0, 40)) - title, 40);
  const std::size_t length = 13 + titleLength;  // "FILE AREA: (" and ")"
  const std::size_t missing = 78 - length;
  const std::size_t front = (missing + 1) / 2, back = missing / 2;
  char* p = out.Room(512);
  p = PutLineEnd(PutText(p, kEquals));
  std::memset(p, ' ', front);
  p = PutText(p + front, "FILE AREA: (");
  p = PutText(p, {title, titleLength});
  *p++ = ')';
  std::memset(p, ' ', back);
  p = PutLineEnd(p + back);
  p = PutLineEnd(PutText(p, kDashes));
  p = PutLineEnd(PutText(p, "Filename     Cts   Size  Description"));
  p = PutLineEnd(PutText(p, kDashes));
  out.Commit(p);
}

// One file line (name, blank, the middle part, the description) and its extended lines.
void FileLines(Writer& out, const char* r, const char* extended) {
  char* p = out.Room(512);
  p = PutText(p, Counted(r, 0, 12));
  *p++ = ' ';
  unsigned status = static_cast<unsigned char>(r[135]);
  if (status & 0x02) {
    p = PutText(p, "  OFFLINE   ");
  } else if (status & 0x04) {
    p = PutText(p, "  RESUME    ");
  } else if (status & 0x01) {
    p = PutText(p, "  UNVALID   ");
  } else {
    p = PutRightAligned(p, static_cast<std::int16_t>(U16(r, 74)), 3);
    p = PutText(p, "  ");
    p = PutRightAligned(p, static_cast<int>((U16(r, 79) + 4) / 8), 4);
    p = PutText(p, "k  ");
  }
  p = PutLineEnd(PutStripped(p, Counted(r, 13, 60).substr(0, 50)));
  for (std::size_t j = 0; extended && j < 4; ++j) {
    std::string_view text = Counted(extended, j * 51, 50);
    if (text.empty()) break;
    std::memset(p, ' ', 25);
    p = PutLineEnd(PutStripped(p + 25, text));
  }
  out.Commit(p);
}

// The caller's side of the careful scan.
class CallerLine {
 public:
  // Ready when the bytes could be read and the line opened.
  CallerLine(const std::string& bytesPath, const std::string& line) {
    std::ifstream in(bytesPath, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (line.rfind("fd:", 0) == 0) {
      fd_ = std::atoi(line.c_str() + 3);
    } else {
      fd_ = ::open(line.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
      termios raw{};
      if (fd_ >= 0 && ::tcgetattr(fd_, &raw) == 0) {
        ::cfmakeraw(&raw);
        ::tcsetattr(fd_, TCSANOW, &raw);
      }
    }
  }
  bool Ready() const { return fd_ >= 0 && !bytes_.empty(); }
  void SetRecords(std::int64_t records) {
    share_ = records > 0 ? bytes_.size() / static_cast<std::size_t>(records) : bytes_.size();
  }
  // At every record: its share of the bytes, and one abort check. False when the caller sent
  // something or hung up.
  bool Record() {
    Gather(std::min(share_, bytes_.size() - sent_));
    return Quiet();
  }
  void AreaEnd() { Send(); }
  bool Finish() {
    Gather(bytes_.size() - sent_);
    Send();
    return ok_;
  }

 private:
  static constexpr std::size_t kGather = 4096;
  void Gather(std::size_t n) {
    while (n > 0) {
      const std::size_t take = std::min(n, kGather - used_);
      std::memcpy(gathered_ + used_, bytes_.data() + sent_, take);
      used_ += take;
      sent_ += take;
      n -= take;
      if (used_ == kGather) Send();
    }
  }
  void Send() {
    std::size_t done = 0;
    while (done < used_) {
      ssize_t n = ::write(fd_, gathered_ + done, used_ - done);
      if (n <= 0) {
        ok_ = false;
        break;
      }
      done += static_cast<std::size_t>(n);
    }
    used_ = 0;
  }
  // The door's rule: of the checks that find a quiet line one in 16 reads the clock, and the
  // line is looked at again once 2 ms have passed since the last look.
  bool Quiet() {
    if (++checks_ < 16) return true;
    checks_ = 0;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    const std::int64_t nanos = now.tv_sec * 1'000'000'000LL + now.tv_nsec;
    if (nanos - lookedAt_ < 2'000'000) return true;
    lookedAt_ = nanos;
    pollfd p{fd_, POLLIN | POLLRDHUP, 0};
    return ::poll(&p, 1, 0) == 0;
  }

  std::string bytes_;
  std::size_t share_ = 0;
  std::size_t sent_ = 0;
  int fd_ = -1;
  char gathered_[kGather];
  std::size_t used_ = 0;
  int checks_ = 0;
  std::int64_t lookedAt_ = 0;
  bool ok_ = true;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) {
    std::fprintf(stderr, "usage: tovran_reference_lister DATA_DIR LISTING [LINE_BYTES LINE]\n");
    return 2;
  }
  std::unique_ptr<CallerLine> caller;
  if (argc == 5) {
    caller = std::make_unique<CallerLine>(argv[3], argv[4]);
    if (!caller->Ready()) return 1;
  }
  std::string data = argv[1];
  int fd = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  Records areas(data + "FBASES.dat", kAreaSize);
  Records extended(data + "extended.dat", kExtendedSize);
  if (fd < 0 || !areas.Open()) return 1;
  Writer out(fd);
  std::string today = Today();
  out.Line("");
  out.Line("");
  out.Line("                Date TOVRAN made this FileListing: [" + today + "]");
  out.Line("");
  out.Line(TitleCentred("File Listings as of: [" + today + "]"));
  out.Line("");

  long long totalKilobytes = 0, totalFiles = 0;
  FileList list;
  std::string path = data;
  if (caller) {
    // The records of every area, counted from the sizes of the .DIR files.
    std::int64_t records = 0;
    for (std::int64_t a = 0; const char* area = areas.At(a); ++a) {
      struct stat st {};
      path.resize(data.size());
      path.append(Counted(area, 41, 255));
      path.append(".DIR");
      if (::stat(path.c_str(), &st) == 0) records += st.st_size / kFileSize;
    }
    caller->SetRecords(records);
  }
  for (std::int64_t a = 0; const char* area = areas.At(a); ++a) {
    path.resize(data.size());
    path.append(Counted(area, 41, 255));
    path.append(".DIR");
    AreaHeader(out, area);
    long long kilobytes = 0, files = 0;
    const std::int64_t count = list.Read(path);
    if (count < 0) return 1;
    for (std::int64_t i = 0; i < count; ++i) {
      if (caller && !caller->Record()) return 3;
      const char* r = list.At(i);
      if (std::memchr(r + 1, '.', std::min<std::size_t>(12, static_cast<unsigned char>(r[0]))) ==
          nullptr)
        continue;
      kilobytes += (U16(r, 79) + 4) / 8;
      ++files;
      std::int32_t index = S32(r, 131);
      FileLines(out, r, index >= 0 && extended.Open() ? extended.At(index) : nullptr);
    }
    Totals(out, kilobytes, files);
    if (caller) caller->AreaEnd();
    totalKilobytes += kilobytes;
    totalFiles += files;
  }
  Totals(out, 0, 0);
  out.Line(std::string(79, '*'));
  out.Line("");
  out.Line(Centred("TOTAL of " + std::to_string(totalKilobytes) + "k in " +
                       std::to_string(totalFiles) + " file(s)",
                   77));
  out.Line("");
  out.Line(std::string(79, '*'));
  out.Line("");
  out.Line("");
  bool ok = out.Flush();
  if (caller && !caller->Finish()) ok = false;
  return ::close(fd) == 0 && ok ? 0 : 1;
}
