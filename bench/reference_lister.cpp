// The yardstick for the SysOp's listing: a plain program that reads a Renegade board's
// FBASES.dat, every area's .DIR file and extended.dat with large buffered reads, and writes
// the listing of all areas and all dates, without header or footer, as the door's /S run
// does, through one buffered writer. Nothing in it is clever; the door should cost no more.
//
//   tovran_reference_lister DATA_DIR LISTING
//
// DATA_DIR ends with "/". Exit code 0, or 1 when a file cannot be read or written.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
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

// Appends text without each "|" and the two characters behind it, then without each "^" and
// the one behind it, a run of plain characters at a time.
void AppendStripped(std::string& out, std::string_view text) {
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
    out.append(rest, at, mark - at);
    at = mark + 2;
  }
}

std::string Stripped(std::string_view text) {
  std::string out;
  AppendStripped(out, text);
  return out;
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

std::string RightAligned(long long n, std::size_t width) {
  std::string text = std::to_string(n);
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

class Writer {
 public:
  explicit Writer(int fd) : fd_(fd) { buffer_.reserve(kSize); }
  void Put(std::string_view text) {
    if (buffer_.size() + text.size() > kSize) Flush();
    buffer_.append(text);
  }
  void Line(std::string_view text) {
    Put(text);
    Put("\r\n");
  }
  bool Flush() {
    std::size_t done = 0;
    while (done < buffer_.size()) {
      ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
      if (n <= 0) {
        ok_ = false;
        break;
      }
      done += static_cast<std::size_t>(n);
    }
    buffer_.clear();
    return ok_;
  }

 private:
  static constexpr std::size_t kSize = 256 * 1024;
  int fd_;
  std::string buffer_;
  bool ok_ = true;
};

// A file of fixed-size records read in large blocks, front to back or by record number.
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

void Totals(Writer& out, long long kilobytes, long long files) {
  out.Line(std::string(79, '-'));
  out.Line("TOTALS: " + RightAligned(kilobytes, 14) + "k  in " + std::to_string(files) +
           " file(s)");
  out.Line(std::string(79, '='));
  out.Line("");
  out.Line("");
  out.Line("");
}

// The decimal digits of n, blanks in front up to width characters.
void AppendRightAligned(std::string& out, int n, std::size_t width) {
  char text[16];
  char* end = text + sizeof text;
  char* p = end;
  unsigned magnitude = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (n < 0) *--p = '-';
  while (static_cast<std::size_t>(end - p) < width) *--p = ' ';
  out.append(p, static_cast<std::size_t>(end - p));
}

// One file line: name, blank, the middle part, the description.
void FileLine(Writer& out, const char* r, std::string& line) {
  line.assign(Counted(r, 0, 12));
  line.push_back(' ');
  unsigned status = static_cast<unsigned char>(r[135]);
  if (status & 0x02) {
    line.append("  OFFLINE   ", 12);
  } else if (status & 0x04) {
    line.append("  RESUME    ", 12);
  } else if (status & 0x01) {
    line.append("  UNVALID   ", 12);
  } else {
    AppendRightAligned(line, static_cast<std::int16_t>(U16(r, 74)), 3);
    line.append("  ", 2);
    AppendRightAligned(line, static_cast<int>((U16(r, 79) + 4) / 8), 4);
    line.append("k  ", 3);
  }
  AppendStripped(line, Counted(r, 13, 60).substr(0, 50));
  line.append("\r\n", 2);
  out.Put(line);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tovran_reference_lister DATA_DIR LISTING\n");
    return 2;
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
  std::string line;
  for (std::int64_t a = 0; const char* area = areas.At(a); ++a) {
    std::string title = Stripped(Counted(area, 0, 40)).substr(0, 40);
    std::string list = data + std::string(Counted(area, 41, 255)) + ".DIR";
    out.Line(std::string(79, '='));
    out.Line(Centred("FILE AREA: (" + title + ")", 78));
    out.Line(std::string(79, '-'));
    out.Line("Filename     Cts   Size  Description");
    out.Line(std::string(79, '-'));
    long long kilobytes = 0, files = 0;
    Records records(list, kFileSize);
    if (!records.Open()) return 1;
    for (std::int64_t i = 0; const char* r = records.At(i); ++i) {
      if (Counted(r, 0, 12).find('.') == std::string_view::npos) continue;
      kilobytes += (U16(r, 79) + 4) / 8;
      ++files;
      FileLine(out, r, line);
      std::int32_t index = S32(r, 131);
      const char* e = index >= 0 && extended.Open() ? extended.At(index) : nullptr;
      for (std::size_t j = 0; e && j < 4; ++j) {
        std::string_view text = Counted(e, j * 51, 50);
        if (text.empty()) break;
        line.assign(25, ' ');
        AppendStripped(line, text);
        line.append("\r\n", 2);
        out.Put(line);
      }
    }
    Totals(out, kilobytes, files);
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
  return ::close(fd) == 0 && ok ? 0 : 1;
}
