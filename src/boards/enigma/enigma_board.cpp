// ENiGMA½'s board: every database failure becomes the run's I/O stop naming the file, and
// each area's count and files are read in one read transaction, so both see the same files.
#include "boards/enigma/enigma_board.h"

#include <algorithm>
#include <ctime>
#include <limits>

#include "boards/board_files.h"
#include "boards/enigma/enigma_time.h"
#include "platform/dos_paths.h"
#include "run/call_log_events.h"
#include "util/visible_text.h"

namespace tovran {
namespace {

// Held as 64 bits so that larger counts can be compared with it before they are narrowed.
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

std::string ConfigPath(const Door& door) {
  return FolderPath(door.config.BbsPath.View()) + "config\\config.hjson";
}
std::string DatabasePath(const Door& door, std::string_view name) {
  return FolderPath(door.config.BbsPath.View()) + "db\\" + std::string(name);
}
// SQLite opens its files itself and needs the host's path, while the door's own file helpers take
// the DOS path.
std::string HostPath(const Door& door, const std::string& dosPath) {
  return door.platform.paths ? HostPathOf(*door.platform.paths, dosPath) : dosPath;
}

// Drops the path and the two characters after it from the front of the message, since the stop
// carries the path on its own; a message no longer than that is kept whole. Being noreturn, it
// lets a function that returns a value end in a catch that calls it.
[[noreturn]] void StopFor(const EnigmaDatabaseError& error) {
  const std::string what = error.what();
  const std::size_t cut = error.Path().size() + 2;
  throw IoStop{DosNumber(kDosAccessDenied), error.Path(),
               what.size() > cut ? what.substr(cut) : what};
}

// The first line of text and where the rest begins (text.size() when there is none).
std::string_view FirstLine(std::string_view text, std::size_t& rest) {
  // For "ab\r\ncd" the line is "ab" and rest is 4. Rest is counted within the text given, so a
  // caller who passed a substring adds it to his own position.
  const std::size_t end = text.find('\n');
  rest = end == std::string_view::npos ? text.size() : end + 1;
  std::string_view line = text.substr(0, end == std::string_view::npos ? text.size() : end);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

bool Blank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// The cap is applied while the value is still 64 bits wide; narrowing first could turn a large
// count negative.
std::int32_t Clamped(std::uint64_t value) {
  return static_cast<std::int32_t>(std::min<std::uint64_t>(value, kInt32Max));
}

std::optional<std::string> Property(const EnigmaCaller& caller, const char* name) {
  auto it = caller.facts.properties.find(name);
  if (it == caller.facts.properties.end()) return std::nullopt;
  return it->second;
}

// A count property ("12", or "12.0" as older versions wrote it); 0 when missing or not one.
std::int64_t CountOf(const std::optional<std::string>& text) {
  if (!text || text->empty()) return 0;
  std::int64_t v = 0;
  for (char c : *text) {
    if (c == '.') break;
    // The size test comes before the multiplication, so v stays below about 2.2e13 and cannot
    // overflow. A sign or any other character that is not a digit gives 0, except a point, which
    // ends the count: "12.0" is 12.
    if (c < '0' || c > '9' || v > kInt32Max * 1024) return 0;
    v = v * 10 + (c - '0');
  }
  return v;
}

std::uint16_t Count16(const std::optional<std::string>& text) {
  // 70000 becomes 65535; a bare cast would wrap it to 4464.
  return static_cast<std::uint16_t>(std::min<std::int64_t>(CountOf(text), 65535));
}

// Whether the rule names a code only the caller's session can answer (his terminal, his node,
// the time left), which no record holds.
bool TestsTheSession(std::string_view acs) {
  static constexpr std::string_view kSession[] = {"LC", "SC", "EC", "TH", "TW", "TT",
                                                  "TM", "NN", "AF", "AR", "SE", "AE"};
  auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
  int depth = 0;
  for (std::size_t i = 0; i + 1 < acs.size(); ++i) {
    // Text in brackets is an argument and not a code: a group called TW in "GM[TW]" does not
    // count, while the TW80 in "GM[users] TW80" does.
    if (acs[i] == '[') ++depth;
    if (acs[i] == ']' && depth > 0) --depth;
    if (depth > 0 || !upper(acs[i]) || !upper(acs[i + 1]) || (i > 0 && upper(acs[i - 1]))) continue;
    for (std::string_view code : kSession) {
      if (acs.substr(i, 2) == code) return true;
    }
  }
  return false;
}

}  // namespace

// Both files must open; one missing is a plain no here, where the reading methods below would stop
// the run.
bool IsEnigmaBoard(Door& door, const std::string& bbsFolder) {
  const std::string folder = FolderPath(bbsFolder);
  return BoardFileThere(door, folder + "db\\file.sqlite3") &&
         BoardFileThere(door, folder + "config\\config.hjson");
}

// Replaces areas_, into which area_ points, so ReadArea has to be called again before anything
// uses area_. A parse error is turned into the I/O stop with the parser's message, and areas_ is
// then left as it was.
void EnigmaBoard::ReadConfiguration() {
  const std::string path = ConfigPath(door_);
  const std::string text = ReadBoardFile(door_, path);
  try {
    areas_ = EnigmaAreasOf(ParseHjson(text));
  } catch (const HjsonError& error) {
    throw IoStop{DosNumber(kDosReadPastEnd), path,
                 std::string("not the HJSON ENiGMA½ reads: ") + error.what()};
  }
}

// Opens the file database on first use and keeps it until CloseDatabase; a later call opens it
// anew.
EnigmaDatabase& EnigmaBoard::Files() {
  if (!files_) {
    const std::string path = DatabasePath(door_, "file.sqlite3");
    // Asked through the door's files before SQLite is tried, so a missing database stops the run
    // as file not found.
    CheckIo(BoardFileThere(door_, path) ? kDosOk : kDosFileNotFound, path);
    try {
      files_ = std::make_unique<EnigmaDatabase>(HostPath(door_, path), kEnigmaBusyTimeoutMs);
    } catch (const EnigmaDatabaseError& error) {
      StopFor(error);
    }
  }
  return *files_;
}

void EnigmaBoard::OpenAreas() {
  // A configuration already read for the scan is used once; clearing the flag makes the next
  // opening read the file again.
  if (!configuredForScan_) ReadConfiguration();
  configuredForScan_ = false;
  next_ = 0;
  // Called for its effect: a database that cannot be opened stops the run here, before any area is
  // read.
  Files();
}

// k counts from 0 in the sorted order. The negative test comes before the cast, which would turn
// -1 into a huge index. The result points to areaView_, which the next call overwrites; InScanSet,
// Access and OpenFiles work on the area chosen here.
const BoardArea* EnigmaBoard::ReadArea(std::int64_t k) {
  next_ = static_cast<std::size_t>(k) + 1;
  if (k < 0 || static_cast<std::size_t>(k) >= areas_.size()) return nullptr;
  area_ = &areas_[static_cast<std::size_t>(k)];
  Utf8ToCp437(area_->name, title_);
  areaView_ = BoardArea{title_, area_->tag, area_->readAcs};
  return &areaView_;
}

void EnigmaBoard::CloseAreas() {
  CloseDatabase();
}

void EnigmaBoard::CloseDatabase() noexcept {
  // The statements go before the database they were prepared on.
  list_.reset();
  files_.reset();
}

bool EnigmaBoard::InScanSet(std::int32_t) {
  // With no caller, or a caller who has chosen no areas, every area is in the set.
  if (!caller_ || caller_->newScanAreas.empty()) return true;
  const auto& tags = caller_->newScanAreas;
  return std::find(tags.begin(), tags.end(), area_->tag) != tags.end();
}

// No caller means no access. A rule left open is logged with its text and then refused like a
// denial, since only allow returns true.
bool EnigmaBoard::Access(int) {
  if (!caller_) return false;
  const AccessAnswer answer = EnigmaAcsCheck(area_->readAcs, caller_->facts);
  if (answer == AccessAnswer::cannotEvaluate) {
    LogEvent(door_, "access: " + VisibleCp437(area_->tag) + ": the area's rule \"" +
                        VisibleCp437(area_->readAcs) +
                        "\" cannot be evaluated in full: the area is kept from the caller");
  }
  return answer == AccessAnswer::allow;
}

std::int32_t EnigmaBoard::OpenFiles() {
  EnigmaDatabase& db = Files();
  try {
    EnigmaStatement(db, "BEGIN").Step();
    // Set only once BEGIN has succeeded, so CloseFiles and LeaveFiles never end a transaction that
    // was not begun.
    inRead_ = true;
    // Prepared once for the run, then bound to each area in turn.
    if (!list_) list_.emplace(db);
    const std::int64_t count = list_->Count(area_->tag);
    list_->Start(area_->tag);
    return static_cast<std::int32_t>(std::min(count, kInt32Max));
  } catch (const EnigmaDatabaseError& error) {
    StopFor(error);
  }
}

// The number is ignored: each call takes the next row of the list OpenFiles started. The row stays
// in row_, from which NextExtendedLine builds its text, and file_ is overwritten by the next call.
const BoardFile& EnigmaBoard::ReadFile(std::int32_t) {
  file_ = BoardFile{};
  bool read = false;
  try {
    read = list_ && list_->Next(row_);
  } catch (const EnigmaDatabaseError& error) {
    StopFor(error);
  }
  if (!read) return file_;  // a file gone since the count: no line
  Utf8ToCp437(row_.fileName, name_);
  // Padded to the name's column; a longer name stands whole.
  if (name_.size() < 12) name_.resize(12, ' ');
  std::size_t rest = 0;
  const std::string_view description = Utf8AsCp437(FirstLine(row_.description, rest), description_);
  file_.present = true;
  file_.name = name_;
  file_.description = description;
  file_.downloads = Clamped(row_.downloads);
  // Rounded to the nearest kilobyte: 1535 bytes give 1, 1536 give 2, and anything under 512 gives
  // 0.
  file_.kilobytes = Clamped((row_.bytes + 512) / 1024);
  file_.bytes = row_.bytes;
  file_.dayNumber = row_.uploadTime ? days_.DayNumber(*door_.platform.clock, *row_.uploadTime) : 0;
  // True just when NextExtendedLine would find a line to give, as it leaves out blank ones too.
  file_.extended =
      !Blank(std::string_view(row_.description).substr(rest)) || !Blank(row_.longDescription);
  // Marks the extended text as not yet built for this row; without it the next call would go on in
  // the previous file's text.
  extendedAt_ = std::string::npos;
  return file_;
}

bool EnigmaBoard::NextExtendedLine(std::string_view& line) {
  if (extendedAt_ == std::string::npos) {
    // The description's further lines, then the long description's; blank lines are left out.
    std::size_t rest = 0;
    FirstLine(row_.description, rest);
    extendedText_.assign(row_.description, rest, std::string::npos);
    // Keeps the description's last line from running into the long description's first: "b" and
    // "c" stay two lines, not "bc".
    if (!extendedText_.empty() && extendedText_.back() != '\n') extendedText_.push_back('\n');
    extendedText_ += row_.longDescription;
    extendedAt_ = 0;
  }
  while (extendedAt_ < extendedText_.size()) {
    std::size_t rest = 0;
    std::string_view next = FirstLine(std::string_view(extendedText_).substr(extendedAt_), rest);
    extendedAt_ += rest;
    if (Blank(next)) continue;
    // The view looks into extendedText_ or line_, so it holds only until the next call.
    line = Utf8AsCp437(next, line_);
    return true;
  }
  return false;
}

void EnigmaBoard::CloseFiles() {
  // The list is stopped before COMMIT, because a statement still reading would keep SQLite's read
  // transaction open past it.
  if (list_) list_->Stop();
  if (inRead_) {
    inRead_ = false;
    try {
      EnigmaStatement(Files(), "COMMIT").Step();
    } catch (const EnigmaDatabaseError& error) {
      StopFor(error);
    }
  }
}

// The way out that cannot throw: the ROLLBACK's result is ignored, and files_ is tested directly
// because Files() could open the database or stop the run. Nothing is lost by rolling back, since
// the transaction only read.
void EnigmaBoard::LeaveFiles() noexcept {
  if (list_) list_->Stop();
  if (inRead_ && files_) sqlite3_exec(files_->Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
  inRead_ = false;
}

// Loads the caller from the user database, then takes the start of his new-file scan from the file
// database. It closes that database and its list at the end, so it must not be called between
// OpenFiles and CloseFiles.
std::int32_t EnigmaBoard::FindCaller(std::string_view name, std::int32_t, UserRecord& record) {
  const std::string path = DatabasePath(door_, "user.sqlite3");
  CheckIo(BoardFileThere(door_, path) ? kDosOk : kDosFileNotFound, path);
  try {
    EnigmaDatabase users(HostPath(door_, path), kEnigmaBusyTimeoutMs);
    caller_ = FindEnigmaCaller(users, name, static_cast<std::time_t>(DoorNow(door_)));
    if (!caller_) {
      throw IoStop{DosNumber(kDosReadPastEnd), path,
                   "caller " + VisibleCp437(name) + " is not in user.sqlite3"};
    }
    scanFrom_ = EnigmaScanFrom(*caller_, Files());
    CloseDatabase();
  } catch (const EnigmaDatabaseError& error) {
    StopFor(error);
  }
  FillRecord(record);
  return static_cast<std::int32_t>(std::min<long>(caller_->facts.userId, kInt32Max));
}

void EnigmaBoard::ReadCaller(std::int32_t, UserRecord& record) {
  if (!caller_) return;
  // A copy, because FindCaller replaces caller_ while still using the name; a view into the old
  // caller would be left dangling.
  const std::string name = caller_->userName;
  FindCaller(name, 0, record);
}

// Needs caller_ set. The record is cleared first, so a property the caller lacks leaves its field
// at the default and not at an earlier value.
void EnigmaBoard::FillRecord(UserRecord& record) const {
  record = UserRecord{};
  const EnigmaCaller& c = *caller_;
  std::string text;
  Utf8ToCp437(c.userName, text);
  record.userName = text;
  if (auto location = Property(c, "location")) {
    Utf8ToCp437(*location, text);
    record.location = text;
  }
  // ENiGMA½ speaks ANSI to every caller: the ANSI flag is always his.
  record.flags[1] |= 0x80;
  // The last-on date is the moment the new-file scan starts from, not a login time read from the
  // record.
  if (scanFrom_) record.lastOnDate = LocalDateText(*scanFrom_);
  if (auto created = Property(c, "account_created")) {
    if (auto t = ParseEnigmaTimestamp(*created)) record.firstOnDate = LocalDateText(*t);
  }
  // The year comes first in the stored text: "1985-03-07" becomes "03/07/85". The length test
  // keeps substr from throwing on a shorter one.
  if (auto birth = Property(c, "birthdate"); birth && birth->size() >= 10) {
    record.birthDate = birth->substr(5, 2) + "/" + birth->substr(8, 2) + "/" + birth->substr(2, 2);
  }
  record.calls = Count16(Property(c, "login_count"));
  record.uploads = Count16(Property(c, "ul_total_count"));
  record.downloads = Count16(Property(c, "dl_total_count"));
  // Bytes are divided into kilobytes before the cap, so the limit applies to kilobytes.
  record.kUploaded =
      static_cast<std::int32_t>(std::min(CountOf(Property(c, "ul_total_bytes")) / 1024, kInt32Max));
  record.kDownloaded =
      static_cast<std::int32_t>(std::min(CountOf(Property(c, "dl_total_bytes")) / 1024, kInt32Max));
}

// Goes by the rule's text alone, whoever the caller is: a rule that names a session code is
// returned even where his facts would decide it. The view looks into areas_ and ends when the
// configuration is read again.
std::string_view EnigmaBoard::AccessProblem() const {
  if (!area_ || !TestsTheSession(area_->readAcs)) return {};
  return area_->readAcs;
}

std::unique_ptr<Board> MakeEnigmaBoard(Door& door) {
  return std::make_unique<EnigmaBoard>(door);
}

}  // namespace tovran
