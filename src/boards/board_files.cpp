// The boards' shared helpers: whole-file reads checked like the BBS's record files, UTF-8 to
// code page 437, local dates.
#include "boards/board_files.h"

#include <ctime>

#include "platform/files.h"
#include "platform/platform.h"
#include "run/door_files.h"
#include "util/color_codes.h"
#include "util/dates.h"
#include "util/utf8.h"

namespace tovran {
namespace {

// The code point of the UTF-8 character at text[i] and its length; length 0 when none starts
// there.
std::size_t DecodeAt(std::string_view text, std::size_t i, char32_t& codePoint) {
  const auto lead = static_cast<std::uint8_t>(text[i]);
  const std::size_t length = Utf8Length(lead);
  // Two refusals meet here: a byte that cannot begin a character, and a character cut off by the
  // end of text. The second test keeps the loop below from reading past the view.
  if (length == 0 || i + length > text.size()) return 0;
  codePoint = Utf8LeadBits(lead, length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<std::uint8_t>(text[i + k]);
    if (!IsUtf8Continuation(next)) return 0;
    codePoint = Utf8Continue(codePoint, next);
  }
  return Utf8IsCharacter(codePoint, length) ? length : 0;
}

}  // namespace

// The handle is closed before either result is checked, because CheckIo leaves by the I/O stop and
// would otherwise leave the file open. A read error is reported ahead of a close error.
std::string ReadBoardFile(Door& door, const std::string& dosPath) {
  Files& files = *door.platform.files;
  FileHandle handle = kNoFile;
  CheckIo(OpenRecordFile(door, dosPath, handle), dosPath);
  std::int64_t size = 0;
  DosError err = files.Size(handle, size);
  std::string bytes;
  if (err == kDosOk) {
    bytes.resize(static_cast<std::size_t>(size));
    std::size_t got = 0;
    err = files.Read(handle, bytes.data(), bytes.size(), got);
    // A short read counts as a failure: with a size of 100 and only 60 bytes got, the caller gets
    // the stop and not a half file.
    if (err == kDosOk && got != bytes.size()) err = kDosReadPastEnd;
  }
  const DosError closed = files.Close(handle);
  CheckIo(err, dosPath);
  CheckIo(closed, dosPath);
  return bytes;
}

bool BoardFileThere(Door& door, const std::string& dosPath) {
  FileHandle handle = kNoFile;
  if (OpenRecordFile(door, dosPath, handle) != kDosOk) return false;
  // Only whether it opened counts here.
  static_cast<void>(door.platform.files->Close(handle));
  return true;
}

// The view returned looks into text or into room, so both must outlive it. Room is left untouched
// when text is ASCII.
std::string_view Utf8AsCp437(std::string_view text, std::string& room) {
  for (char c : text) {
    if (static_cast<std::uint8_t>(c) >= 0x80) {
      Utf8ToCp437(text, room);
      return room;
    }
  }
  return text;
}

void Utf8ToCp437(std::string_view text, std::string& out) {
  // One character for each at most of its bytes.
  out.resize(text.size());
  // The room made above is cut back to the characters written: a two-byte "é" alone makes room for
  // 2 and ends as 1.
  out.resize(Utf8ToCp437Into(text, out.data()));
}

// One bad byte settles it as no, and so does plain ASCII. "caf" with C3 A9 after it is UTF-8;
// "caf" with 82 is not, since 82 can begin no character.
bool LooksLikeUtf8(std::string_view text) {
  bool wide = false;
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<std::uint8_t>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    char32_t codePoint = 0;
    const std::size_t length = DecodeAt(text, i, codePoint);
    if (length == 0) return false;
    wide = true;
    i += length;
  }
  return wide;
}

std::string LocalDateText(std::int64_t utcSeconds) {
  const auto t = static_cast<std::time_t>(utcSeconds);
  std::tm local{};
  localtime_r(&t, &local);
  // std::tm counts years from 1900 and months from 0, so January 2024 is held as 124 and 0.
  return FormatToday(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

std::int64_t DoorNow(Door& door) {
  if (!door.platform.clock) return static_cast<std::int64_t>(std::time(nullptr));
  const CalendarDate date = door.platform.clock->Date();
  const TimeOfDay time = door.platform.clock->Time();
  std::tm local{};
  local.tm_year = date.year - 1900;
  local.tm_mon = date.month - 1;
  local.tm_mday = date.day;
  local.tm_hour = time.hour;
  local.tm_min = time.minute;
  local.tm_sec = time.second;
  // -1 lets mktime work out whether daylight saving time applies on that date; a fixed 0 or 1
  // could shift the moment by an hour.
  local.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&local));
}

std::string FolderPath(std::string_view folder) {
  std::string path(folder);
  // An empty folder stays empty, so a file name put after it is relative and does not start at the
  // root.
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path.push_back('\\');
  return path;
}

bool PlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("\\/:") == std::string_view::npos;
}

std::string BbsFolderName(const Door& door) {
  std::string_view path = door.config.BbsPath.View();
  while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.remove_suffix(1);
  const std::size_t cut = path.find_last_of("\\/:");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

}  // namespace tovran
