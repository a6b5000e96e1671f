// Synchronet's reader behind the board seam: the configuration read once a pass, each
// directory's index streamed record by record, a header read for each file listed and its
// extended description only when the scan asks for it.
#include "boards/synchronet/synchronet_board.h"

#include <algorithm>

#include "boards/board_files.h"
#include "run/call_log_events.h"
#include "util/bytes.h"
#include "util/color_codes.h"
#include "util/dates.h"
#include "util/visible_text.h"

namespace tovran::synchronet {
namespace {

// Bytes of the index and the headers read at once: a few hundred records a call.
constexpr std::size_t kWindowBytes = 64 * 1024;
// A header longer than this is no header the BBS writes (its length field is 16 bits).
constexpr std::size_t kMaxHeaderBytes = 0x10000;

// Gives the text and sets err for the caller to judge, so that StartPass can accept a missing
// main.ini but not a missing file.ini. On an error the text may be empty or only part of the file.
std::string ReadWholeFile(Door& door, const std::string& path, DosError& err) {
  Files& files = *door.platform.files;
  FileHandle handle = kNoFile;
  std::string text;
  err = files.OpenRecord(path, handle);
  if (err != kDosOk) return text;
  std::int64_t size = 0;
  err = files.Size(handle, size);
  if (err == kDosOk) {
    text.resize(static_cast<std::size_t>(size));
    std::size_t got = 0;
    err = files.Read(handle, text.data(), text.size(), got);
    // A read shorter than the size would otherwise leave NULs at the end of the text.
    text.resize(got);
  }
  // The close runs even when the size or the read failed, so the handle is given back on every
  // path after the open.
  err = FirstError(err, CloseChecked(files, handle));
  return text;
}

std::string LocalDateText(Door& door, std::int64_t unixSeconds) {
  // 0 stands for "no date" here and gives an empty text, not the first day of 1970.
  if (unixSeconds == 0) return "";
  CalendarDate date;
  TimeOfDay time;
  door.platform.clock->LocalTimeOf(unixSeconds, date, time);
  return FormatToday(date.year, date.month, date.day);
}

// CCYYMMDD as MM/DD/YY; "" for anything else.
std::string BirthDateText(std::string_view birth) {
  if (birth.size() != 8 || birth.find_first_not_of("0123456789") != std::string_view::npos)
    return "";
  // "19800523" becomes "05/23/80": month from 4, day from 6, the year's last two digits from 2.
  return std::string(birth.substr(4, 2)) + "/" + std::string(birth.substr(6, 2)) + "/" +
         std::string(birth.substr(2, 2));
}

// CheckIo for the reads of every file: the path is copied only for a stop.
void Checked(DosError err, const std::string& path) {
  if (err != kDosOk) throw IoStop{DosNumber(err), path};
}

// Holds a count at 2147483647, where the plain cast could turn a large value negative.
std::int32_t Clamped(std::uint64_t value) {
  return static_cast<std::int32_t>(std::min<std::uint64_t>(value, 0x7FFFFFFF));
}

// Every header field from at on ends within the header, as the BBS's reader requires.
bool FieldsWithin(std::string_view header, std::size_t at) {
  while (at < header.size()) {
    if (at + kHeaderFieldSize > header.size()) return false;
    // A field takes its 4 bytes of type and length and then its data: one at 90 with length 6 puts
    // the next at 100. A header that ends exactly where a field ends, or has no fields at all,
    // passes.
    at += kHeaderFieldSize + ReadU16(header, at + 2);
    if (at > header.size()) return false;
  }
  return true;
}

// The text body fields' texts, each to a NUL, from the data at the header's data offset;
// false for one packed or past the data. Read in place: no field list is built for it.
bool AppendTextBodies(std::string_view header, std::size_t dataFields, std::string_view data,
                      std::string& text) {
  // The header must have passed ReadHeader, which makes sure that this many data fields lie within
  // it. When a later field fails, the text already holds the earlier ones, so the caller has to
  // drop it on false.
  for (std::size_t f = 0; f < dataFields; ++f) {
    const std::size_t at = kFileHeaderSize + f * kDataFieldSize;
    const std::uint32_t length = ReadU32(header, at + 6);
    if (ReadU16(header, at) != kTextBody || length <= 2) continue;
    const std::uint64_t start = ReadU32(header, at + 2);
    if (start + length > data.size()) return false;
    std::string_view field = data.substr(start, length);
    if (ReadU16(field, 0) != kXlatNone) return false;
    field.remove_prefix(2);
    text += field.substr(0, field.find('\0'));
  }
  return true;
}

}  // namespace

DosError WindowedFile::Open(Files& files, const std::string& path) {
  files_ = &files;
  // The window's memory is kept from file to file, but it must count as empty here, or a read of
  // the new file could be answered with bytes of the one before.
  start_ = 0;
  length_ = 0;
  DosError err = files.OpenRecord(path, handle_);
  // If only the size fails, the handle is already open and stays so until Close or CloseQuietly.
  if (err == kDosOk) err = files.Size(handle_, size_);
  return err;
}

// Loads the window anew from offset and answers from it. A 70-byte read at 100000 fetches up to
// 65536 bytes, so later reads ending by 165536 need no call to the files. Views given out earlier
// are no longer good after this, as their bytes are overwritten or their buffer is replaced.
DosError WindowedFile::Refill(std::int64_t offset, std::size_t count, std::string_view& bytes) {
  const auto end = static_cast<std::int64_t>(length_) + start_;
  if (offset < start_ || offset + static_cast<std::int64_t>(count) > end) {
    if (DosError err = files_->Seek(handle_, offset); err != kDosOk) return err;
    const std::size_t room = std::max(count, kWindowBytes);
    // The buffer only grows: a count over 64 KB gets one of its own size, which later files use
    // again.
    if (room > capacity_) {
      window_ = std::make_unique<char[]>(room);
      capacity_ = room;
    }
    length_ = 0;
    std::size_t got = 0;
    DosError err = files_->Read(handle_, window_.get(), room, got);
    // Start and length are set even when the read failed, so they describe what the buffer now
    // holds and not its former bytes.
    length_ = got;
    start_ = offset;
    if (err != kDosOk) return err;
  }
  // At the file's end the window holds fewer bytes than asked for; the view is cut to them and the
  // result is still kDosOk. Callers therefore have to test the size of what they get.
  const auto from = std::min(static_cast<std::size_t>(offset - start_), length_);
  bytes = std::string_view(window_.get() + from, std::min(count, length_ - from));
  return kDosOk;
}

DosError WindowedFile::Close() {
  // Closing a file that is not open counts as success. CloseFiles relies on it, since the texts
  // are opened only when an extended description is asked for.
  if (handle_ == kNoFile) return kDosOk;
  length_ = 0;
  return CloseChecked(*files_, handle_);
}

// For ways out that may not throw, such as the destructor: the outcome of the close is not
// reported.
void WindowedFile::CloseQuietly() noexcept {
  if (handle_ == kNoFile) return;
  length_ = 0;
  tovran::CloseQuietly(*files_, handle_);
}

SynchronetBoard::~SynchronetBoard() {
  LeaveFiles();
}

// Loads everything the areas are served from. The data folder has to be known before the
// directories' folders are worked out, since a directory without its own data_dir lies below it.
void SynchronetBoard::StartPass() {
  ctrl_ = door_.config.BbsPath.Str() + "ctrl\\";
  DosError err = kDosOk;
  const std::string fileIni = ctrl_ + "file.ini";
  const std::string fileText = ReadWholeFile(door_, fileIni, err);
  CheckIo(err, fileIni);
  // main.ini is read for its data folder alone; without one the BBS's default holds.
  const std::string mainIni = ctrl_ + "main.ini";
  const std::string mainText = ReadWholeFile(door_, mainIni, err);
  if (err != kDosFileNotFound) CheckIo(err, mainIni);
  data_ = err == kDosOk ? DataFolder(mainText) : "../data/";
  boardName_ = err == kDosOk ? SystemName(mainText) : std::string();
  if (boardName_.empty()) boardName_ = BbsFolderName(door_);
  config_ = ReadFileConfig(fileText);
  // The rules and folders are found by the same index as their library or directory in config_.
  // They are emptied first so that a second pass does not append to the old lists and shift them
  // out of step.
  libraryRules_.clear();
  directoryRules_.clear();
  folders_.clear();
  for (const FileLibrary& lib : config_.libraries) libraryRules_.push_back(ParseArs(lib.ars));
  for (const FileDirectory& dir : config_.directories) {
    directoryRules_.push_back(ParseArs(dir.ars));
    folders_.push_back(DirectoryDataFolder(dir, ctrl_, data_));
  }
}

// Makes directory k the current area, which Access, AccessProblem, FilePath and OpenFiles then
// work on. k must be below the number of directories, as it is not tested here. The result points
// to a member that the next call overwrites.
const BoardArea* SynchronetBoard::ReadArea(std::int64_t k) {
  // Moved on before the code is tested, so a directory that gives nullptr is still passed by and
  // AreasEnd is reached.
  next_ = static_cast<std::size_t>(k) + 1;
  area_ = static_cast<std::size_t>(k);
  const FileDirectory& dir = config_.directories[area_];
  // The code names the data files: one that would lead out of the folder is no area.
  if (dir.code.empty() || dir.code.find_first_of("/\\:") != std::string::npos ||
      dir.code.find("..") != std::string::npos)
    return nullptr;
  areaView_ = BoardArea{dir.description, dir.code, dir.ars};
  return &areaView_;
}

bool SynchronetBoard::Access(int test) {
  const FileDirectory& dir = config_.directories[area_];
  const ParsedArs& rule = test == 0 ? libraryRules_[dir.library] : directoryRules_[area_];
  // The facts are filled in by ToCaller, so until a caller has been read a rule cannot be
  // evaluated and the area stays closed.
  const ArsAnswer answer = facts_ ? EvaluateArs(rule, *facts_) : ArsAnswer::kCannotEvaluate;
  if (answer != ArsAnswer::kCannotEvaluate) return answer == ArsAnswer::kAllow;
  const std::string& text = test == 0 ? config_.libraries[dir.library].ars : dir.ars;
  LogEvent(door_, "access: " + VisibleCp437(dir.code) + ": the " +
                      (test == 0 ? "library's" : "directory's") + " rule \"" + VisibleCp437(text) +
                      "\" cannot be evaluated in full: the area is kept from the caller");
  return false;
}

std::string_view SynchronetBoard::AccessProblem() const {
  const FileDirectory& dir = config_.directories[area_];
  // A reference, not a copy: the view returned must point into the stored rules, which last until
  // the next StartPass. The library's problem is given before the directory's.
  const std::string& lib = libraryRules_[dir.library].unreadable;
  return lib.empty() ? std::string_view(directoryRules_[area_].unreadable) : lib;
}

std::string SynchronetBoard::FilePath(std::string_view extension) const {
  // Nothing is put between folder and code, so each entry of folders_ has to end in its separator.
  return folders_[area_] + config_.directories[area_].code + std::string(extension);
}

// Opens the current area's index and headers and gives the number of slots ReadFile may be asked
// for. The texts stay closed until NextExtendedLine needs them.
std::int32_t SynchronetBoard::OpenFiles() {
  Files& files = *door_.platform.files;
  sidPath_ = FilePath(".sid");
  shdPath_ = FilePath(".shd");
  sdtPath_ = FilePath(".sdt");
  const std::string& sid = sidPath_;
  count_ = 0;
  // The old header is a view into the headers' window, which the reads below overwrite.
  header_ = {};
  DosError err = index_.Open(files, sid);
  // A directory the BBS has not put a file in yet has no index: an empty area.
  if (err == kDosFileNotFound) return 0;
  CheckIo(err, sid);
  // A size of 300 is two records and 44 bytes over, which stops the run before any record is read.
  if (index_.Size() % static_cast<std::int64_t>(kIndexRecordSize) != 0)
    throw IoStop{DosNumber(kDosReadPastEnd), sid, sid + " ends in part of a 128-byte record"};
  const std::string& shd = shdPath_;
  // Once there is an index, the headers must exist too: here a missing file is an error, not an
  // empty area.
  CheckIo(headers_.Open(files, shd), shd);
  std::string_view bytes;
  CheckIo(headers_.Read(0, kBaseHeaderSize, bytes), shd);
  const BaseStatus status = DecodeBaseStatus(bytes);
  if (bytes.size() < kBaseHeaderSize || !status.validId)
    throw IoStop{DosNumber(kDosReadPastEnd), shd, shd + " is not a Synchronet file base"};
  // Records past the count the base keeps are none of its files, as the BBS reads it.
  const std::int64_t records = index_.Size() / static_cast<std::int64_t>(kIndexRecordSize);
  // An index of 1280 bytes has 10 records; with a total of 8 in the status, only the first 8 are
  // read.
  count_ =
      static_cast<std::int32_t>(std::min<std::int64_t>({records, status.totalFiles, 0x7FFFFFFF}));
  return count_;
}

// Reads twice at the same offset: first the fixed 70 bytes, which tell the length, then the whole
// header. The second read may reload the window, so bytes is taken again from it. The length is a
// 16-bit value, at most 65535, so a whole header always fits in one 64 KB window.
void SynchronetBoard::ReadHeader(std::uint32_t offset, std::string_view name) {
  std::string_view bytes;
  Checked(headers_.Read(offset, kFileHeaderSize, bytes), shdPath_);
  const std::size_t length = bytes.size() >= kFileHeaderSize ? ReadU16(bytes, 0x08) : 0;
  if (length > kFileHeaderSize) Checked(headers_.Read(offset, length, bytes), shdPath_);
  const std::size_t dataFields = bytes.size() >= kFileHeaderSize ? ReadU16(bytes, 0x44) : 0;
  // With two data fields the length must be at least 90. The header fields are not tested here:
  // ReadFile stops at one that runs over, and NextExtendedLine checks them all first.
  const bool whole = length >= kFileHeaderSize + dataFields * kDataFieldSize &&
                     bytes.size() >= length && bytes.substr(0, 4) == "SHD\x1A" &&
                     ReadU16(bytes, 0x06) >= 0x110;
  if (!whole)
    throw IoStop{DosNumber(kDosReadPastEnd), shdPath_,
                 shdPath_ + " has no whole file header where " + sidPath_ + " puts \"" +
                     std::string(name) + "\""};
  // Cut to the stated length, so that the loops over the fields can take the view's size as the
  // header's end.
  header_ = bytes.substr(0, length);
}

// Reads slot i and its header into file_, which the next call overwrites. Its name and description
// are views into the two windows or into name_ and description_, so they too last only until then.
const BoardFile& SynchronetBoard::ReadFile(std::int32_t i) {
  std::string_view bytes;
  Checked(index_.Read(std::int64_t{i} * kIndexRecordSize, kIndexRecordSize, bytes), sidPath_);
  if (bytes.size() < kIndexRecordSize)
    throw IoStop{DosNumber(kDosReadPastEnd), sidPath_,
                 sidPath_ + " ends in part of a 128-byte record"};
  file_ = BoardFile{};
  extended_.clear();
  // npos means the extended description has not been loaded yet. The empty header below makes
  // NextExtendedLine give nothing for a skipped slot, not the text of the file before.
  extendedAt_ = std::string::npos;
  header_ = {};
  // A record numbered 0 is a slot the BBS skips.
  if (ReadU32(bytes, 12) == 0) return file_;
  const std::uint64_t size = ReadU32(bytes, 0) | (std::uint64_t{ReadU16(bytes, 4)} << 32);
  const std::uint32_t offset = ReadU32(bytes, 8);
  const std::uint32_t time = ReadU32(bytes, 16);
  std::string_view name = bytes.substr(20, 65);
  name = name.substr(0, name.find('\0'));
  ReadHeader(offset, name);
  const std::string_view header(header_);
  auxattr_ = ReadU32(header, 0x0C);
  const bool utf8 = (auxattr_ & kHeaderFieldsUtf8) != 0;
  const std::size_t dataFields = ReadU16(header, 0x44);
  bool body = false;
  // Tells only that a text body field exists. Its text may still be empty or not readable, and
  // then NextExtendedLine gives no line.
  for (std::size_t f = 0; f < dataFields; ++f)
    body = body || ReadU16(header, kFileHeaderSize + f * kDataFieldSize) == kTextBody;
  // The header fields, for the description: the first SUMMARY.
  std::string_view summary;
  for (std::size_t at = kFileHeaderSize + dataFields * kDataFieldSize;
       at + kHeaderFieldSize <= header.size();) {
    const std::uint16_t type = ReadU16(header, at);
    const std::size_t length = ReadU16(header, at + 2);
    at += kHeaderFieldSize;
    if (at + length > header.size()) break;
    if (type == kFieldSummary) {
      summary = header.substr(at, length);
      summary = summary.substr(0, summary.find('\0'));
      break;
    }
    at += length;
  }
  // The converted texts need storage of their own, so name and summary are turned to point at the
  // members and not into the windows.
  if (utf8) {
    name_ = Utf8ToCp437(name);
    description_ = Utf8ToCp437(summary);
    name = name_;
    summary = description_;
  }
  file_.present = true;
  file_.name = name;
  file_.description = summary;
  file_.downloads = Clamped(ReadU32(header, 0x38));
  // Rounded to the nearest kilobyte: 1535 bytes give 1 and 1536 give 2, while a file under 512
  // bytes shows 0.
  file_.kilobytes = Clamped((size + 512) / 1024);
  file_.bytes = size;
  file_.dayNumber = days_.DayNumber(*door_.platform.clock, time);
  file_.extended = body;
  return file_;
}

// The first call for a file loads and converts the whole text; each call then hands out one line.
// The line is a view into extended_, good until the next ReadFile.
bool SynchronetBoard::NextExtendedLine(std::string_view& line) {
  if (header_.empty()) return false;
  if (extendedAt_ == std::string::npos) {
    // Set before anything can fail, so after a failure the text is empty and later calls return
    // false without trying again.
    extendedAt_ = 0;
    extended_.clear();
    const std::string_view header(header_);
    const std::size_t dataFields = ReadU16(header, 0x44);
    if (!FieldsWithin(header, kFileHeaderSize + dataFields * kDataFieldSize)) return false;
    if (!texts_.IsOpen()) CheckIo(texts_.Open(*door_.platform.files, sdtPath_), sdtPath_);
    // The furthest end of the data fields, so one read covers them all: fields of 100 bytes at 0
    // and 50 at 100 need 150. Offsets count from the header's data offset, where the read begins.
    std::uint64_t end = 0;
    for (std::size_t f = 0; f < dataFields; ++f) {
      const std::size_t at = kFileHeaderSize + f * kDataFieldSize;
      end = std::max<std::uint64_t>(
          end, std::uint64_t{ReadU32(header, at + 2)} + ReadU32(header, at + 6));
    }
    std::string_view bytes;
    CheckIo(texts_.Read(ReadU32(header, 0x40), static_cast<std::size_t>(end), bytes), sdtPath_);
    // A text packed with LZH, or one past the file's end, gives no extended lines.
    if (!AppendTextBodies(header, dataFields, bytes, extended_)) extended_.clear();
    if ((auxattr_ & kHeaderFieldsUtf8) != 0) extended_ = Utf8ToCp437(extended_);
    // Blank lines at its end are no lines of it.
    while (!extended_.empty() &&
           (extended_.back() == '\n' || extended_.back() == '\r' || extended_.back() == ' '))
      extended_.pop_back();
  }
  // "a\r\nb" gives "a", moves to 3, gives "b" and moves to 5, past the size of 4, which ends it.
  // An empty line in the middle is still returned as a line.
  if (extendedAt_ >= extended_.size()) return false;
  std::size_t end = extended_.find('\n', extendedAt_);
  if (end == std::string::npos) end = extended_.size();
  line = std::string_view(extended_).substr(extendedAt_, end - extendedAt_);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  extendedAt_ = end + 1;
  return true;
}

// Each of the three closes is tried before an error is raised, so a failed one does not keep the
// others from being closed.
void SynchronetBoard::CloseFiles() {
  DosError err = index_.Close();
  err = FirstError(err, headers_.Close());
  err = FirstError(err, texts_.Close());
  CheckIo(err, sidPath_);
}

// Can be called at any time, also with nothing open, and by the destructor.
void SynchronetBoard::LeaveFiles() noexcept {
  index_.CloseQuietly();
  headers_.CloseQuietly();
  texts_.CloseQuietly();
}

std::string SynchronetBoard::UserTabPath() const {
  std::string data = data_;
  if (data.empty() || (data.back() != '/' && data.back() != '\\')) data.push_back('/');
  // A leading slash or a drive letter makes the path absolute. Otherwise it counts from the ctrl
  // folder: "../data/" under "C:\BBS\ctrl\" gives "C:\BBS\ctrl\../data/user/user.tab".
  const bool absolute = data[0] == '/' || data[0] == '\\' || (data.size() > 1 && data[1] == ':');
  return (absolute ? data : ctrl_ + data) + "user/user.tab";
}

// Fills the door's record from the BBS's and also sets the facts that Access judges by. Both ways
// of reading a caller must end here, or the rules would be judged by no facts or by the former
// caller's.
void SynchronetBoard::ToCaller(const UserRecord& user, tovran::UserRecord& record) {
  record = tovran::UserRecord{};
  record.userName = std::string_view(user.alias).substr(0, 36);
  record.secondName = std::string_view(user.name).substr(0, 70);
  record.location = std::string_view(user.location).substr(0, 203);
  record.birthDate = BirthDateText(user.birth);
  record.firstOnDate = LocalDateText(door_, user.firstOn);
  // The "S" answer: the BBS's own new-file scan date for him, else his last logon.
  record.lastOnDate = LocalDateText(door_, user.newScanTime != 0 ? user.newScanTime : user.lastOn);
  // Held at 65535 because the cast to 16 bits would wrap: 70000 logons would become 4464.
  record.calls = static_cast<std::uint16_t>(std::min(user.logons, 0xFFFF));
  record.uploads = static_cast<std::uint16_t>(std::min<std::uint32_t>(user.uploads, 0xFFFF));
  record.downloads = static_cast<std::uint16_t>(std::min<std::uint32_t>(user.downloads, 0xFFFF));
  record.kUploaded = Clamped(user.uploadBytes / 1024);
  record.kDownloaded = Clamped(user.downloadBytes / 1024);
  record.sl = static_cast<std::uint8_t>(std::clamp(user.level, 0, 255));
  record.dsl = record.sl;
  // The door's ANSI test reads the caller's ANSI flag where Renegade keeps it.
  if (user.misc & kMiscAnsi) record.flags[1] |= 0x80;
  // The dsl above is only a copy of the level, so its row is marked as missing along with the
  // three that have no source here.
  record.missingRows = kRowDsl | kRowMinutesOnline | kRowCredits | kRowDebits;
  const std::int64_t now = door_.platform.clock->UnixNow();
  CalendarDate date;
  TimeOfDay time;
  door_.platform.clock->LocalTimeOf(now, date, time);
  const CivilDate civil = CivilDateOfDays(DaysSince1970(date.year, date.month, date.day));
  // The time is passed as minutes of the local day, 14:30 being 870. The facts keep the moment the
  // caller was read; Access does not take the time anew.
  facts_ = FactsOf(user, now, date.year, date.month, date.day, civil.weekday,
                   time.hour * 60 + time.minute);
}

// The second parameter, a shortcut to the record, is not used: the caller is looked up by name
// alone.
std::int32_t SynchronetBoard::FindCaller(std::string_view name, std::int32_t,
                                         tovran::UserRecord& record) {
  const std::string path = UserTabPath();
  std::optional<UserRecord> found;
  CheckIo(synchronet::FindUser(*door_.platform.files, path, name, found), path);
  if (!found)
    throw IoStop{DosNumber(kDosReadPastEnd), path,
                 "caller " + VisibleCp437(name) + " is not in user.tab"};
  ToCaller(*found, record);
  return found->number;
}

void SynchronetBoard::ReadCaller(std::int32_t user, tovran::UserRecord& record) {
  const std::string path = UserTabPath();
  Files& files = *door_.platform.files;
  FileHandle handle = kNoFile;
  CheckIo(files.OpenRecord(path, handle), path);
  std::string bytes(kUserRecordSize, '\0');
  // User numbers start at 1 and records at 0, so user 1 is record 0.
  const DosError err =
      ReadRecord(files, handle, std::int64_t{user} - 1, kUserRecordSize, bytes.data());
  // The file is closed while the argument is worked out, before CheckIo can stop on a failed read.
  CheckIo(FirstError(err, CloseChecked(files, handle)), path);
  ToCaller(DecodeUserRecord(bytes, user), record);
}

}  // namespace tovran::synchronet
