// The area scan: walks the board's areas in order, decides which areas the caller may see and
// which files are new enough, and writes the listing.
#include "listing/area_scan.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

#include "listing/abort_poll.h"
#include "listing/board.h"
#include "listing/listing_forms.h"
#include "listing/listing_text.h"
#include "listing/listing_writer.h"
#include "listing/scan_progress.h"
#include "run/door_files.h"
#include "terminal/ending.h"
#include "terminal/keys.h"
#include "terminal/output.h"
#include "util/ascii.h"
#include "util/color_codes.h"
#include "util/dates.h"
#include "util/text.h"

namespace tovran {
namespace {

constexpr std::uint8_t kYellow = 14;
// The file name's column of a file line; a longer name is cut at kLongNameLimit, well inside
// the room a line has in the listing's buffer.
constexpr std::size_t kNameColumns = 12;
constexpr std::size_t kLongNameLimit = 255;
// An area's title is kept to this many characters once its codes are gone.
constexpr std::size_t kAreaTitleLimit = 40;

// The caller's abort leaves the scan at once; the door starts over.
void PollAbort(AbortPoll& poll) {
  if (poll()) throw NewPass{};
}

}  // namespace

bool NamesFile(std::string_view path) {
  return !path.empty() && path[0] != ' ';
}

namespace {

// Every line of a header or footer, each cut to 80 characters. An empty file still gives one
// empty line, and a last line without its line end is copied as well. The lines are kept too
// when the listing's other forms show them.
void CopyTextFile(Door& door, TextReader& reader, std::vector<std::string>* kept) {
  do {
    std::string line = reader.ReadLine(kListingLineLimit);
    ListingWriteLine(door, line);
    if (kept) kept->push_back(std::move(line));
  } while (!reader.AtEnd());
  reader.Close();
}

void WriteHeaderAndTitle(Door& door, std::vector<std::string>* headerKept) {
  const DoorState& s = door.state;
  const DoorConfig& c = door.config;
  TextReader& header = door.files.header;
  if (NamesFile(c.HeaderPath.View()) &&
      header.Open(*door.platform.files, c.HeaderPath.View()) == kDosOk) {
    ListingWriteLine(door, "");
    ListingWriteLine(door, "");
    CopyTextFile(door, header, headerKept);
  }
  ListingWriteLine(door, "");
  ListingWriteLine(door, "");
  ListingWriteLine(door,
                   "                Date TOVRAN made this FileListing: [" + s.Today.Str() + "]");
  ListingWriteLine(door, "");

  std::string dateLine;
  if (s.SysOpMode) {
    dateLine = s.SysOpDateText.empty()
                   ? "File Listings as of: [" + s.Today.Str() + "]"
                   : "File Listings since specified date of: [" + s.SysOpDateText.Str() + "]";
    door.platform.screen->WriteLine("");
  } else {
    dateLine = s.ScanDate.empty()
                   ? std::string("File Listings since specified date of: [ALL DATES]")
                   : "File Listings since specified date of: [" + s.ScanDate.Str() + "]";
  }
  ListingWriteLine(door, TitleCentre(dateLine));
  ListingWriteLine(door, "");
  if (!s.SysOpMode) {
    ListingWriteLine(door, TitleCentre(s.ScanSetOnly ? "File Areas Scanned: [Set Scan Areas ONLY]"
                                                     : "File Areas Scanned: [ALL File Areas]"));
    ListingWriteLine(door, "");
  }
}

// An excluded name is the area's code and ".DIR"; without regard to case on a board whose
// BBS does not tell codes apart by it.
bool Excluded(const Door& door, std::string_view code, bool keepCase) {
  std::string listName(code);
  listName.append(".DIR");
  int count = door.config.ExcludedCount < kMaxExcluded ? door.config.ExcludedCount : kMaxExcluded;
  for (int j = 1; j <= count; ++j) {
    if (keepCase ? door.config.ExcludedDirNames[j].View() == listName
                 : SameIgnoringAsciiCase(door.config.ExcludedCodes[j].View(), listName))
      return true;
  }
  return false;
}

void WriteAreaHeader(Door& door) {
  ListingWriteLine(door, std::string(79, '='));
  ListingWriteLine(door, CentreToWidth(AreaTitleText(door.state.AreaTitle.View()), 78));
  ListingWriteLine(door, std::string(79, '-'));
  ListingWriteLine(door, "Filename     Cts   Size  Description");
  ListingWriteLine(door, std::string(79, '-'));
}

// The day number of the scan date, worked out again only when the date's text is not the one
// it was last worked out for.
struct ScanDateNumber {
  std::int32_t Of(const CountedString<20>& date) {
    if (!known || date.View() != text.View()) {
      text = date;
      number = DateToDayNumber(date.View());
      known = true;
    }
    return number;
  }
  CountedString<20> text;
  std::int32_t number = 0;
  bool known = false;
};

// A listed file as the listing's other forms are told it: its description's lines copied (a
// board's views last only until its next line) into room kept from file to file.
class FileTeller {
 public:
  void Start(std::string_view first) {
    text_.assign(first);
    ends_.clear();
    ends_.push_back(text_.size());
  }
  void Add(std::string_view line) {
    text_.append(line);
    ends_.push_back(text_.size());
  }
  void Tell(ListingForms& forms, const BoardFile& file, ColorDialect codes) {
    lines_.clear();
    std::size_t from = 0;
    for (std::size_t end : ends_) {
      lines_.emplace_back(text_.data() + from, end - from);
      from = end;
    }
    ListingFile told;
    told.name = file.name;
    told.kilobytes = file.kilobytes;
    if (file.bytes != 0) told.sizeBytes = file.bytes;
    told.downloads = file.downloads;
    told.uploaded = DateOfDayNumber(file.dayNumber);
    // The text listing's order: one word per file.
    if (file.status & kOffline) {
      told.status = FileStatusWord::kOffline;
    } else if (file.status & kResumeLater) {
      told.status = FileStatusWord::kResume;
    } else if (file.status & kUnvalid) {
      told.status = FileStatusWord::kUnvalid;
    }
    told.description = lines_;
    told.codes = codes;
    forms.File(told);
  }

 private:
  std::string text_;
  std::vector<std::size_t> ends_;
  std::vector<std::string_view> lines_;
};

// How the board's file lines are written, asked of it once an area.
struct LineForm {
  explicit LineForm(const Board& board)
      : codes(board.Codes()), namesInColumn(board.NamesInColumn()) {}
  ColorDialect codes;
  bool namesInColumn;
};

// One file line and its extended lines, for a file that qualifies, formatted straight into
// the listing's buffer; with kTell, told to the listing's other forms as well.
template <bool kTell>
void WriteFileLine(Door& door, Board& board, const LineForm& form, const BoardFile& file,
                   AbortPoll& poll, FileTeller* teller, ListingForms* forms) {
  DoorState& s = door.state;
  const ColorDialect codes = form.codes;
  // The line counts once it is whole: an abort half-way deletes the listing anyway.
  char* line = ListingLineRoom(door);
  std::size_t length = 0;
  if (file.name.size() > kNameColumns) {
    // A name wider than its column stands whole on a line of its own; the rest of the file
    // line follows below, under the middle part's column.
    length = std::min(file.name.size(), kLongNameLimit);
    std::memcpy(line, file.name.data(), length);
    ListingCommitLine(door, line, length);
    line = ListingLineRoom(door);
    std::memset(line, ' ', kNameColumns);
    length = kNameColumns;
  } else {
    std::memcpy(line, file.name.data(), file.name.size());
    length = file.name.size();
    if (form.namesInColumn) {
      std::memset(line + length, ' ', kNameColumns - length);
      length = kNameColumns;
    }
  }
  line[length++] = ' ';
  s.AreaKilobytes += file.kilobytes;
  s.AreaFiles += 1;
  length += MiddlePartInto(file.status, file.downloads, file.kilobytes, line + length);
  PollAbort(poll);
  length += StripColorCodesInto(codes, file.description.substr(0, 50), line + length);
  ListingCommitLine(door, line, length);
  if constexpr (kTell) teller->Start(file.description);
  if (file.extended) {
    for (std::string_view extended; board.NextExtendedLine(extended);) {
      line = ListingLineRoom(door);
      std::memset(line, ' ', 25);
      length = 25 + StripColorCodesInto(codes, extended.substr(0, 50), line + 25);
      ListingCommitLine(door, line, length);
      if constexpr (kTell) teller->Add(extended);
    }
  }
  if constexpr (kTell) teller->Tell(*forms, file, codes);
}

bool Qualifies(const Door& door, const BoardFile& file, ScanDateNumber& date) {
  std::int32_t since = date.Of(door.state.ScanDate);
  return since < 0 || file.dayNumber >= since;
}

// On every way out of an area's files, the board lets go of what it held for them.
class AreaFiles {
 public:
  explicit AreaFiles(Board& board) : board_(board) {}
  ~AreaFiles() { board_.LeaveFiles(); }
  AreaFiles(const AreaFiles&) = delete;
  AreaFiles& operator=(const AreaFiles&) = delete;

 private:
  Board& board_;
};

// The record counter's text, the digits followed by as many backspaces: the last one carried
// on by one when the number follows it.
class CounterText {
 public:
  void Set(int value) {
    if (last_ >= 0 && value == last_ + 1) {
      Increment();
    } else {
      auto made = std::to_chars(text_, text_ + kDigitRoom, value);
      length_ = static_cast<std::size_t>(made.ptr - text_);
      std::memset(text_ + length_, '\b', length_);
    }
    last_ = value;
  }
  std::string_view Digits() const { return {text_, length_}; }
  std::string_view Backspaces() const { return {text_ + length_, length_}; }
  std::string_view DigitsAndBackspaces() const { return {text_, 2 * length_}; }

 private:
  void Increment() {
    for (std::size_t i = length_; i-- > 0;) {
      if (text_[i] != '9') {
        ++text_[i];
        return;
      }
      text_[i] = '0';
    }
    // Every digit was a nine: one more digit, and one more backspace.
    text_[0] = '1';
    text_[length_++] = '0';
    std::memset(text_ + length_, '\b', length_);
  }

  static constexpr std::size_t kDigitRoom = 12;
  char text_[2 * kDigitRoom] = {};
  std::size_t length_ = 0;
  int last_ = -1;
};

// The files of one area that passed every test, then its totals; with kTell, told to the
// listing's other forms as well (decided once per area, so the plain scan pays nothing).
template <bool kTell>
void ScanFiles(Door& door, Board& board, const BoardArea& area, AbortPoll& poll,
               ListingForms* forms, FileTeller& teller) {
  DoorState& s = door.state;
  AreaFiles held(board);
  const LineForm form(board);
  ScanDateNumber date;
  const std::int32_t n = board.OpenFiles();
  ScanProgress(door, n, area.accessText);
  const BoardFile* file = nullptr;
  if (n == 0) {
    s.RecordIndex = -1;
  } else {
    s.RecordIndex = 0;
    file = &board.ReadFile(0);
  }
  // A SysOp run without a console shows its progress to nobody: its record counter is not
  // drawn on the screen model, which nothing renders.
  const bool showCounter = !(s.SysOpMode && door.platform.headless);
  CounterText counterText;
  for (;;) {
    if (!showCounter) {
      PollAbort(poll);
    } else if (counterText.Set(s.RecordIndex + 1); poll.Quiet()) {
      // The check between the number and its backspaces would find nothing: both go as one
      // text, the same bytes as around a check that found nothing.
      WriteProgressText(door, counterText.DigitsAndBackspaces());
    } else {
      WriteProgressText(door, counterText.Digits());
      PollAbort(poll);
      WriteProgressText(door, counterText.Backspaces());
    }
    if (s.RecordIndex == -1) break;
    if (file->present && Qualifies(door, *file, date))
      WriteFileLine<kTell>(door, board, form, *file, poll, &teller, forms);
    PollAbort(poll);
    if (s.RecordIndex == n - 1) break;
    ++s.RecordIndex;
    file = &board.ReadFile(s.RecordIndex);
  }
  PollAbort(poll);
  board.CloseFiles();
  s.TotalKilobytes += s.AreaKilobytes;
  s.TotalFiles += s.AreaFiles;
  if constexpr (kTell) forms->AreaEnd({s.AreaFiles, s.AreaKilobytes});
  // What the ordinary writes left in the buffer goes out with the totals block.
  AreaTotalsStep(door);
  // The caller sees each area finished, however slowly the next one goes.
  ComSendGathered(door.serial);
  PollAbort(poll);
  s.NoAreaListed = false;
}

void ScanArea(Door& door, Board& board, AbortPoll& poll, ListingForms* forms, FileTeller& teller) {
  DoorState& s = door.state;
  const BoardArea* area = board.ReadArea(s.AreaIndex);
  PollAbort(poll);
  // An area the board cannot give (a record that could not be read, a code that would lead
  // out of its folders) is passed over.
  if (!area) return;
  if (!s.SysOpMode) {
    // Read, and what the board keeps of it made, whether or not only the scan set is listed.
    const bool inScanSet = board.InScanSet(s.UserNumber);
    if (s.ScanSetOnly && !inScanSet) return;
  }
  s.AreaTitle = StripColorCodes(board.Codes(), area->title).substr(0, kAreaTitleLimit);
  PollAbort(poll);
  if (Excluded(door, area->code, board.CodesKeepCase())) return;
  if (!s.SysOpMode) {
    for (int test = 0; test < board.AccessTests(); ++test) {
      if (test > 0) PollAbort(poll);
      if (!board.Access(test)) return;
    }
    s.AreaGranted = true;
  }
  WriteAreaHeader(door);
  if (forms) forms->AreaStart({area->code, area->title, s.AreaIndex + 1});
  PollAbort(poll);
  if (forms)
    ScanFiles<true>(door, board, *area, poll, forms, teller);
  else
    ScanFiles<false>(door, board, *area, poll, nullptr, teller);
}

// Caller mode, nothing listed: Rerun or Quit.
[[noreturn]] void NoFilesChoice(Door& door) {
  NoFilesPrompt(door);
  WaitForKey(door, "RQ\x1b\r");
  const char key = door.state.LastKey;
  RerunOrQuit(door, key == 'R' || key == kEnter, PassMade::kListing);
}

void WriteGrandTotal(Door& door, const std::string& total, std::vector<std::string>* footerKept) {
  ListingWriteLine(door, std::string(79, '*'));
  ListingWriteLine(door, "");
  ListingWriteLine(door, CentreToWidth(total, 77));
  ListingWriteLine(door, "");
  ListingWriteLine(door, std::string(79, '*'));
  ListingWriteLine(door, "");
  ListingWriteLine(door, "");
  const DoorConfig& c = door.config;
  TextReader& footer = door.files.footer;
  if (NamesFile(c.FooterPath.View()) &&
      footer.Open(*door.platform.files, c.FooterPath.View()) == kDosOk) {
    CopyTextFile(door, footer, footerKept);
  }
}

// The caller's output of a scan, a few bytes for every file, goes out in large blocks; on
// every way out of the scan what is left is sent.
class GatheredOutput {
 public:
  explicit GatheredOutput(SerialPort& port) : port_(port) { ComGather(port_, true); }
  ~GatheredOutput() { ComGather(port_, false); }
  GatheredOutput(const GatheredOutput&) = delete;
  GatheredOutput& operator=(const GatheredOutput&) = delete;

 private:
  SerialPort& port_;
};

// The lines kept as views for the listing's other forms.
std::vector<std::string_view> Views(const std::vector<std::string>& lines) {
  return {lines.begin(), lines.end()};
}

void TellRunStart(Door& door, Board& board, ListingForms& forms,
                  const std::vector<std::string>& header) {
  const CalendarDate today = door.platform.clock->Date();
  const TimeOfDay now = door.platform.clock->Time();
  const std::vector<std::string_view> lines = Views(header);
  ListingRunStart run;
  run.made = {today.year, today.month, today.day};
  run.madeAt = {now.hour, now.minute, now.second};
  // A SysOp run given no date lists every file, as its text listing says.
  const bool allDates = door.state.SysOpMode && door.state.SysOpDateText.empty();
  if (const std::int32_t since = DateToDayNumber(door.state.ScanDate.View());
      !allDates && since >= 0)
    run.dateAsked = DateOfDayNumber(since);
  run.codes = board.Codes();
  run.boardName = board.BoardName();
  run.header = lines;
  forms.RunStart(run);
  // A page that cannot even be begun (its folder is not there, say) stops the run now.
  if (auto failed = forms.Failure()) ListingFormFailed(door, failed->error, failed->path);
}

void FinishForms(Door& door, ListingForms& forms, const std::vector<std::string>& footer) {
  const std::vector<std::string_view> lines = Views(footer);
  forms.RunEnd({{door.state.TotalFiles, door.state.TotalKilobytes}, lines});
  if (auto failed = forms.Finish()) ListingFormFailed(door, failed->error, failed->path);
}

}  // namespace

void AreaScan(Door& door, ListingForms* forms) {
  DoorState& s = door.state;
  Board& board = *door.board;
  GatheredOutput gathered(door.serial);
  if (!s.SysOpMode) WriteLine(door, "");
  // Before the listing is emptied: a listing that another door is writing stays whole. A
  // listing that is not there yet the lock makes, empty: this pass's to erase on a failure.
  const bool listingThere = FileThere(door, door.config.ListingPath.Str());
  LockPassFile(door, door.config.ListingPath.Str(), true, door.files.listingLock);
  door.files.listingMade = !listingThere;
  // The lock may have made the listing, empty: one that cannot be written goes again.
  if (DosError err =
          door.files.listing.Create(*door.platform.files, door.config.ListingPath.View());
      err != kDosOk)
    ListingWriteFailed(door, err);
  door.files.listingMade = true;
  std::vector<std::string> header;
  std::vector<std::string> footer;
  WriteHeaderAndTitle(door, forms ? &header : nullptr);
  if (forms) TellRunStart(door, board, *forms, header);

  board.OpenAreas();
  AbortPoll poll(door);
  FileTeller teller;
  while (!board.AreasEnd()) {
    ScanArea(door, board, poll, forms, teller);
    s.AreaKilobytes = 0;
    s.AreaFiles = 0;
    ++s.AreaIndex;
  }
  board.CloseAreas();
  s.ScanComplete = true;
  ScanCompleteStep(door);

  std::string total = GrandTotalText(s.TotalKilobytes, s.TotalFiles);
  if (!s.SysOpMode) {
    if (s.TotalFiles == 0) NoFilesChoice(door);
    WriteLine(door, "");
    WriteLine(door, "");
    SelectColor(door, ColorRole::kMessage);
    WriteLine(door, total);
  } else {
    WriteLine(door, "");
    door.platform.screen->SetAttribute(kYellow);
    WriteLine(door, total);
  }
  WriteGrandTotal(door, total, forms ? &footer : nullptr);
  if (DosError err = door.files.listing.Close(); err != kDosOk) ListingWriteFailed(door, err);
  if (forms) FinishForms(door, *forms, footer);
  WriteLine(door, "");
  door.platform.screen->Present();
}

}  // namespace tovran
