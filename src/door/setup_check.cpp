// The check of the setup: the configuration read by the door's own readers, then its lines
// looked at as written, the drop file, the BBS's records, the areas' files, the header, the
// footer, the work files' folders and the programs, each finding in one line.
#include "door/setup_check.h"

#include <algorithm>
#include <string_view>

#include "boards/renegade/renegade_board.h"
#include "config/door_config.h"
#include "config/drop_file.h"
#include "config/sysop_config.h"
#include "door/board_choice.h"
#include "door/caller.h"
#include "door/run_door.h"
#include "door/run_program.h"
#include "listing/area_scan.h"
#include "listing/board.h"
#include "platform/dos_exec.h"
#include "platform/text_files.h"
#include "run/call_log_events.h"
#include "run/door_files.h"
#include "terminal/output.h"
#include "transfer/compression.h"
#include "transfer/swap.h"
#include "util/text.h"
#include "util/visible_text.h"

namespace tovran {
namespace {

constexpr std::string_view kDoorConfig = "tovran.cfg";
constexpr std::string_view kSysOpConfig = "tovranno.cfg";

// A text of the configuration's, in quotes, its controls written out.
std::string Quoted(std::string_view text) {
  std::string quoted(1, '"');
  quoted.append(VisibleCp437(text));
  quoted.push_back('"');
  return quoted;
}

std::string LineOf(std::string_view file, int line) {
  return std::string(file) + " line " + std::to_string(line);
}

// The text as a count line gives 0 for it: only a clean zero says 0 on purpose.
bool CleanZero(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (!text.empty() && (text.front() == '+' || text.front() == '-' || text.front() == '$'))
    text.remove_prefix(1);
  return !text.empty() && text.find_first_not_of('0') == std::string_view::npos;
}

std::string WithoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return std::string(text);
}

class Checker {
 public:
  Checker(Door& door, const SetupHostChecks& host, ChosenBoard& board)
      : door_(door), host_(host), board_(board) {}

  // Every step the door takes before the caller sees the menus, each looked at whatever the
  // ones before it found, as far as what it reads is known: only a configuration that cannot
  // be read leaves nothing more to look at.
  std::vector<SetupFinding> Run() {
    DoorState& s = door_.state;
    ResetDoorState(door_);
    ClearColorSlots(door_);
    ReadCommandLine(door_);
    bool callerKnown = false;
    bool pathsKnown = true;
    if (s.SysOpMode) {
      if (std::string problem = SysOpDateProblem(s.SysOpDateText.View()); !problem.empty())
        Add("the command line", problem);
      if (!Step(
              std::string(kSysOpConfig), [this] { ReadSysOpConfigFile(door_); },
              "the run stops there"))
        return Done();
      SysOpConfigLines();
    } else {
      if (!Step(
              std::string(kDoorConfig), [this] { LoadConfig(door_); },
              "the door stops there, before the caller sees anything,"))
        return Done();
      DoorConfigLines();
      if (const std::string& finding = door_.platform.callerCharset.finding; !finding.empty())
        Add("", finding);
      UpperCaseWorkPaths(door_);
      callerKnown = DropFile();
      pathsKnown = callerKnown;
    }
    if (const std::string& finding = door_.platform.board.finding; !finding.empty())
      Add("", finding);
    const BoardFound found = FindBoard(door_);
    if (BoardWorthTelling(found)) Note("", "board: " + BoardFoundText(found));
    const bool renegade = found.kind == BoardKind::kRenegade;
    // Renegade's record is found through line 1: a wrong path is that line's mistake.
    const bool board = Step(
        renegade ? LineOf(ConfigName(), 1) : BoardFoundText(found), [this] { board_.StartPass(); },
        "the door stops there");
    if (board && callerKnown)
      Step(
          renegade ? "users.dat" : "the caller", [this] { FindCaller(door_); },
          "the door stops there");
    TextFiles();
    if (pathsKnown) {
      WorkFiles();
      OwnFiles();
    }
    if (board && renegade) Areas();
    if (board && !renegade) BoardAreas();
    Programs();
    return Done();
  }

 private:
  std::string_view ConfigName() const { return door_.state.SysOpMode ? kSysOpConfig : kDoorConfig; }

  void Add(const std::string& where, const std::string& what) {
    findings_.push_back({where.empty() ? what : where + ": " + what, false});
  }
  // What the run will do that is no mistake, told all the same.
  void Note(const std::string& where, const std::string& what) {
    findings_.push_back({where.empty() ? what : where + ": " + what, true});
  }

  std::vector<SetupFinding> Done() {
    door_.files.tovranCfg.Close();
    door_.files.tovranNoCfg.Close();
    door_.files.dropFile.Close();
    CloseAllFiles(door_);
    return std::move(findings_);
  }

  // One of the door's own steps; its stop becomes a finding with the door's own words.
  template <typename F>
  bool Step(const std::string& where, F step, std::string_view then) {
    try {
      step();
      return true;
    } catch (const IoStop& stop) {
      std::string text = IoStopLine(stop);
      for (const std::string& hint : IoStopHints(stop, door_.platform.paths)) text += "; " + hint;
      Add(where,
          text + ": " + std::string(then) + " with exit code " + std::to_string(stop.errorNumber));
      return false;
    } catch (const ProgramEnd&) {
      Add(where, "the door would end here");
      return false;
    }
  }

  std::vector<std::string> RawLines(std::string_view name) {
    std::vector<std::string> lines;
    TextReader reader;
    if (reader.Open(*door_.platform.files, name) != kDosOk) return lines;
    while (!reader.AtEnd()) lines.push_back(reader.ReadLine(255));
    reader.Close();
    return lines;
  }

  // Line n (from 1) of lines as a read of capacity characters gives it.
  static std::string Seen(const std::vector<std::string>& lines, int n, std::size_t capacity) {
    if (n < 1 || n > static_cast<int>(lines.size())) return "";
    return lines[n - 1].substr(0, capacity);
  }

  // A count line: what the door makes of it, and a text that is not clean (false then).
  bool CountLine(std::string_view file, const std::vector<std::string>& lines, int n,
                 std::size_t capacity, std::string_view what, std::string_view then = {}) {
    const std::string seen = Seen(lines, n, capacity);
    const std::string written = n >= 1 && n <= static_cast<int>(lines.size()) ? lines[n - 1] : "";
    const bool number = StrictTextToInt(seen) != 0 || CleanZero(seen);
    if (number && written.size() > capacity && capacity < 80)
      Add(LineOf(file, n), Quoted(written) + " is longer than the " + std::to_string(capacity) +
                               " characters the door reads: it reads " + Quoted(seen));
    if (number || seen.empty()) return true;
    const std::string trimmed = WithoutTrailingBlanks(seen);
    const bool trailing =
        trimmed.size() < seen.size() && (StrictTextToInt(trimmed) != 0 || CleanZero(trimmed));
    std::string text = Quoted(seen) + " is not a clean number (" +
                       (trailing ? "a trailing blank" : "not a number") + "): the door reads 0 " +
                       std::string(what);
    if (!then.empty()) text += ", " + std::string(then);
    Add(LineOf(file, n), text);
    return false;
  }

  void LinesPastTheEnd(std::string_view file, const std::vector<std::string>& lines, int last) {
    int extra = 0;
    for (int n = last + 1; n <= static_cast<int>(lines.size()); ++n) {
      if (!WithoutTrailingBlanks(lines[n - 1]).empty()) ++extra;
    }
    if (extra == 0) return;
    Add(std::string(file), "line " + std::to_string(last + 1) + " on are past the last line " +
                               "the door reads (" + std::to_string(last) +
                               "): it reads none of them");
  }

  void DoorConfigLines() {
    const std::vector<std::string> lines = RawLines(kDoorConfig);
    const DoorConfig& c = door_.config;
    const int n = StrictTextToInt(Seen(lines, 8, 4)) & 0xFF;
    const int protocolLine = 9 + n;
    const int m = StrictTextToInt(Seen(lines, protocolLine, 4)) & 0xFF;
    const int colorLine = 10 + n + m;
    const int excludedLine = 12 + n + m;
    // Past a count that is not clean the lines are read one place off: what they then hold
    // is that count's consequence, told once.
    const bool archiversClean =
        CountLine(kDoorConfig, lines, 8, 4, "archivers", "and takes line 9 as the protocol count");
    const bool protocolsClean =
        archiversClean &&
        CountLine(kDoorConfig, lines, protocolLine, 4, "protocols",
                  "and takes line " + std::to_string(protocolLine + 1) + " as the colour line");
    if (!protocolsClean) {
      if (c.ArchiverCount == 0)
        Add(std::string(kDoorConfig),
            "no archiver: the caller is offered none and gets no archive");
      skipExcluded_ = true;
      return;
    }
    CountLine(kDoorConfig, lines, excludedLine, 80, "excluded areas", "so every area is listed");
    if (n > kMaxArchivers)
      Add(LineOf(kDoorConfig, 8), std::to_string(n) + " archivers: the door offers the first " +
                                      std::to_string(kMaxArchivers));
    if (m > kMaxProtocols)
      Add(LineOf(kDoorConfig, protocolLine), std::to_string(m) +
                                                 " protocols: the door offers the first " +
                                                 std::to_string(kMaxProtocols));
    if (c.ArchiverCount == 0)
      Add(std::string(kDoorConfig), "no archiver: the caller is offered none and gets no archive");
    if (c.ProtocolCount == 0)
      Add(std::string(kDoorConfig), "no protocol: the caller is offered none to send the archive");
    for (int j = 1; j <= c.ArchiverCount; ++j) ArchiverLine(c.Archivers[j], 8 + j);
    for (int j = 1; j <= c.ProtocolCount; ++j) ProtocolLine(c.Protocols[j], protocolLine + j);
    std::string colours;
    for (int i = 1; i <= kColorSlots; ++i) {
      std::string_view number = door_.state.ColorSlots[i].ColorNumber.View();
      if (!AnsiCodeFor(number).empty()) continue;
      if (!colours.empty()) colours += ", ";
      colours += std::to_string(i) + " " + Quoted(number);
    }
    if (!colours.empty())
      Add(LineOf(kDoorConfig, colorLine),
          "not a colour number 0 to 15 (for example 14,7,15,3,11,14,10,7,15): colour " + colours +
              ": the door sends no colour for these");
    const std::string autoQuit = Seen(lines, colorLine + 1, 80);
    if (!WithoutTrailingBlanks(autoQuit).empty() &&
        UpperText(autoQuit).find("AUTOQUIT") == std::string::npos)
      Add(LineOf(kDoorConfig, colorLine + 1),
          Quoted(autoQuit) +
              " does not hold the word AUTOQUIT: the door does not go back to the BBS by itself "
              "after a transfer");
    ExcludedNames(kDoorConfig, lines, excludedLine);
  }

  void SysOpConfigLines() {
    const std::vector<std::string> lines = RawLines(kSysOpConfig);
    const std::string archive = Seen(lines, 5, 80);
    if (!archive.empty() && archive[0] == ' ' && !WithoutTrailingBlanks(archive).empty())
      Add(LineOf(kSysOpConfig, 5),
          Quoted(archive) + " begins with a blank: the door makes no archive");
    if (door_.state.CompressListing && Seen(lines, 6, 80).find(',') == std::string::npos)
      Add(LineOf(kSysOpConfig, 6),
          Quoted(Seen(lines, 6, 80)) +
              " has no comma between the extension and the program: the door takes it all as "
              "the program");
    CountLine(kSysOpConfig, lines, 7, 80, "excluded areas", "so every area is listed");
    ExcludedNames(kSysOpConfig, lines, 7);
  }

  void ExcludedNames(std::string_view file, const std::vector<std::string>& lines, int countLine) {
    const DoorConfig& c = door_.config;
    const int count = c.ExcludedCount;
    if (count > kMaxExcluded)
      Add(LineOf(file, countLine), std::to_string(count) + " excluded areas: the door reads " +
                                       std::to_string(kMaxExcluded));
    const int names = std::clamp(count, 0, kMaxExcluded);
    excludedNames_.assign(1, "");
    for (int j = 1; j <= names; ++j) {
      const std::string name = Seen(lines, countLine + j, 12);
      excludedNames_.push_back(name);
      if (name.size() > 8)
        Add(LineOf(file, countLine + j),
            Quoted(name) + " is longer than an area's 8-character name: it matches no area");
    }
    excludedLine_ = countLine;
    LinesPastTheEnd(file, lines, countLine + std::max(count, 0));
  }

  // A key is only typed at a menu, and one entry is chosen without one.
  static bool KeyUntypable(std::string_view key, int count) {
    return count > 1 && (key.empty() || (key[0] >= 'a' && key[0] <= 'z'));
  }

  void ArchiverLine(const ArchiverEntry& entry, int line) {
    if (KeyUntypable(entry.Key.View(), door_.config.ArchiverCount))
      Add(LineOf(kDoorConfig, line),
          "the key " + Quoted(entry.Key.View()) +
              " can never be typed (keys are taken in upper case): only Enter chooses it, when "
              "it is the last");
    if (entry.Extension.View().find(',') != std::string_view::npos ||
        entry.Extension.View().find(' ') != std::string_view::npos)
      Add(LineOf(kDoorConfig, line),
          "the extension " + Quoted(entry.Extension.View()) +
              " is not three characters: the archive is named with it as it stands");
  }

  void ProtocolLine(const ProtocolEntry& entry, int line) {
    if (KeyUntypable(entry.Key.View(), door_.config.ProtocolCount))
      Add(LineOf(kDoorConfig, line),
          "the key " + Quoted(entry.Key.View()) +
              " can never be typed (keys are taken in upper case): only Enter chooses it, when "
              "it is the last");
    if (entry.Command.View().find("%F") == std::string_view::npos)
      Add(LineOf(kDoorConfig, line), "no %F: the protocol is not told which archive to send");
  }

  // The drop file as a call reads it; a kind of drop file of its own is checked here. True
  // when the caller and the node are known from it.
  bool DropFile() {
    DoorState& s = door_.state;
    std::string path = DropFileInUse(door_);
    std::string where = path.empty() ? LineOf(kDoorConfig, 5) : path;
    if (!Step(
            where, [this] { OpenDropFile(door_); }, "the door stops there"))
      return false;
    // Open, its path is the one the call reads: -D's, or line 5's with *N filled in.
    path = DropFileInUse(door_);
    if (!path.empty()) where = path;
    if (!Step(
            where, [this] { ReadDropFile(door_, DropFilePart::kPortAndRate); },
            "the door stops there"))
      return false;
    std::optional<int> handle;
    if (s.DropLineHandle >= 0) handle = s.DropLineHandle;
    if (s.ComPort != 0 && host_.lineProblem) {
      if (std::string problem = host_.lineProblem(s.ComPort, handle); !problem.empty())
        Add(where, problem + ": a call goes on at the local console only (with none, it ends)");
    }
    if (s.ComPort != 0 && handle && host_.lineNamed) {
      if (std::string named = host_.lineNamed(s.ComPort, handle); !named.empty())
        Note(where, "COM" + std::to_string(s.ComPort) + ": the call uses " + named +
                        ", which the BBS opens for the call (outside one it is not open)");
    }
    if (!Step(
            where, [this] { ReadDropFile(door_, DropFilePart::kCallerName); },
            "the door stops there"))
      return false;
    // The work files are looked at where this node's call makes them, not at a path with *N.
    return Step(
        "", [this] { FillNodeInPaths(door_); }, "the door stops there");
  }

  void TextFiles() {
    const DoorConfig& c = door_.config;
    const bool sysop = door_.state.SysOpMode;
    const std::string_view file = sysop ? kSysOpConfig : kDoorConfig;
    struct Text {
      std::string_view path;
      int line;
      const char* what;
    };
    for (const Text& t :
         {Text{c.HeaderPath.View(), 3, "header"}, Text{c.FooterPath.View(), 4, "footer"}}) {
      if (!NamesFile(t.path)) continue;
      TextReader reader;
      const DosError err = reader.Open(*door_.platform.files, t.path);
      reader.Close();
      if (err == kDosOk) continue;
      std::string text = "the " + std::string(t.what) + " " + VisibleCp437(t.path) +
                         " cannot be read (error " + std::to_string(DosNumber(err)) + ")";
      if (std::string where = DescribeDosPath(*door_.platform.paths, t.path); !where.empty())
        text += "; " + where;
      Add(LineOf(file, t.line), text + ": the listing goes without it");
    }
  }

  // Where the door makes its own files: the folder must be there, and a file there must be
  // one the door may write.
  void WorkFile(const std::string& path, const std::string& where, const char* what) {
    Files& files = *door_.platform.files;
    FileHandle handle = kNoFile;
    DosError err = files.Open(path, OpenAccess::kRead, handle);
    CloseQuietly(files, handle);
    if (err == kDosOk) {
      err = files.Open(path, OpenAccess::kReadWrite, handle);
      CloseQuietly(files, handle);
      if (err == kDosOk) return;
    }
    if (err == kDosFileNotFound) return;
    std::string text = "the " + std::string(what) + " " + VisibleCp437(path);
    text += err == kDosPathNotFound ? "'s folder is not there"
            : err == kDosAccessDenied
                ? " is read-only or not a file the door may write"
                : " cannot be reached (error " + std::to_string(DosNumber(err)) + ")";
    if (std::string place = DescribeDosPath(*door_.platform.paths, path); !place.empty())
      text += "; " + place;
    Add(where, text + ": the run stops with exit code " + std::to_string(DosNumber(err)) +
                   " when it is made");
  }

  // The files the door makes must be its own: a link, another name of a file or a file of the
  // BBS at their paths stops the run (the swap file's link is taken away; the log goes off).
  void OwnFiles() {
    Files& files = *door_.platform.files;
    const DoorConfig& c = door_.config;
    const std::string_view file = door_.state.SysOpMode ? kSysOpConfig : kDoorConfig;
    auto look = [&](const std::string& path, const std::string& where, const char* what) {
      if (std::string why = files.NotOwnFileAt(path); !why.empty())
        Add(where, "the " + std::string(what) + " " + VisibleCp437(path) + " is " + why +
                       ", not a file of the door's own: the run stops with exit code 5 when it "
                       "is made");
    };
    look(c.ListingPath.Str(), LineOf(file, 2), "listing");
    const int count =
        door_.state.SysOpMode ? (door_.state.CompressListing ? 1 : 0) : c.ArchiverCount;
    for (int j = 1; j <= count; ++j)
      look(c.ArchiveBase.Str() + "." + UpperText(c.Archivers[j].Extension),
           LineOf(file, door_.state.SysOpMode ? 5 : 6), "archive");
    if (std::string why = files.NotOwnFileAt(kSwapFileName);
        !why.empty() && why.rfind("a symbolic link", 0) != 0)
      Add("", "the swap file " + std::string(kSwapFileName) + " is " + why +
                  ", not a file of the door's own: the run stops with exit code 5 when a "
                  "program is run");
    if (host_.logProblem) {
      if (std::string why = host_.logProblem(); !why.empty())
        Add(host_.logSetting, why +
                                  ", not a file of the door's own: the door runs without the call "
                                  "log");
    }
  }

  void WorkFiles() {
    const DoorConfig& c = door_.config;
    const bool sysop = door_.state.SysOpMode;
    const std::string_view file = sysop ? kSysOpConfig : kDoorConfig;
    WorkFile(c.ListingPath.Str(), LineOf(file, 2), "listing");
    if (sysop && !door_.state.CompressListing) return;
    const int count = sysop ? 1 : c.ArchiverCount;
    for (int j = 1; j <= count; ++j) {
      std::string path = c.ArchiveBase.Str() + "." + c.Archivers[j].Extension.Str();
      // Extensions are upper-cased when the menu is shown, and the archive named so.
      if (!sysop && count > 1)
        path = c.ArchiveBase.Str() + "." + UpperText(c.Archivers[j].Extension);
      WorkFile(path, LineOf(file, sysop ? 5 : 6), "archive");
    }
  }

  void Areas() {
    DoorState& s = door_.state;
    Files& files = *door_.platform.files;
    FileBaseReader bases(door_);
    const std::string fbases = DataFile(door_, "FBASES.dat");
    if (!Step(
            fbases, [&bases] { bases.Open(); }, "the scan stops there"))
      return;
    std::vector<std::string> listNames;
    for (std::int64_t k = 0; !bases.AtEnd(); ++k) {
      bases.ReadFileBase(k);
      if (bases.LastReadError() != kDosOk) continue;
      const FileBaseRecord area = bases.Record();
      const std::string where =
          fbases + " area " + std::to_string(k + 1) + " " + Quoted(area.fileName.View());
      if (!AreaFileNameUsable(area.fileName.View())) {
        Add(where, "the name leads out of the data folder: the door passes the area over");
        continue;
      }
      listNames.push_back(std::string(area.fileName.View()) + ".DIR");
      const std::string dir = DataFile(door_, area.fileName.View(), ".DIR");
      FileHandle handle = kNoFile;
      DosError err = files.Open(dir, OpenAccess::kRead, handle);
      std::int64_t size = 0;
      if (err == kDosOk) err = files.Size(handle, size);
      CloseQuietly(files, handle);
      if (err == kDosFileNotFound) {
        Add(where, dir + " is not there: the door makes it empty and lists no file of the area");
      } else if (err != kDosOk) {
        Add(where, dir + " cannot be read (error " + std::to_string(DosNumber(err)) +
                       "): the scan stops there with exit code " + std::to_string(DosNumber(err)));
      } else if (size / static_cast<std::int64_t>(kFileRecordSize) > kMaxFileRecords) {
        Add(where, dir + " holds " +
                       std::to_string(size / static_cast<std::int64_t>(kFileRecordSize)) +
                       " file records, more than the " + std::to_string(kMaxFileRecords) +
                       " an area can have: the scan stops there with exit code " +
                       std::to_string(kRangeError));
      } else if (size % static_cast<std::int64_t>(kFileRecordSize) != 0) {
        Add(where, dir + " ends in part of a record: the door reads the whole records only");
      }
      if (!s.SysOpMode) {
        const std::string scn = DataFile(door_, area.fileName.View(), ".SCN");
        err = files.Open(scn, OpenAccess::kRead, handle);
        CloseQuietly(files, handle);
        if (err == kDosFileNotFound)
          Add(where, scn +
                         " is not there: the door makes it empty, and the area is in no "
                         "caller's scan set");
      }
    }
    bases.Close();
    const DoorConfig& c = door_.config;
    const std::string_view file = s.SysOpMode ? kSysOpConfig : kDoorConfig;
    const int names = std::clamp<int>(c.ExcludedCount, 0, kMaxExcluded);
    for (int j = 1; !skipExcluded_ && j <= names; ++j) {
      const std::string_view name = c.ExcludedDirNames[j].View();
      const std::string written =
          j < static_cast<int>(excludedNames_.size()) ? excludedNames_[j] : std::string(name);
      if (written.size() > 8) continue;  // told already
      if (std::find(listNames.begin(), listNames.end(), name) == listNames.end())
        Add(LineOf(file, excludedLine_ + j),
            Quoted(written) + " is no area's list file: it leaves nothing out");
    }
  }

  // Another board's areas as the scan reads them: every area's files opened and read, its
  // rules looked at.
  void BoardAreas() {
    Board& board = board_;
    if (!Step(
            "the areas", [&board] { board.OpenAreas(); }, "the scan stops there"))
      return;
    for (std::int64_t k = 0; !board.AreasEnd(); ++k) {
      const BoardArea* area = board.ReadArea(k);
      if (!area) {
        Add("area " + std::to_string(k + 1), "the area cannot be read: the door passes it over");
        continue;
      }
      const std::string where = "area " + std::to_string(k + 1) + " " + Quoted(area->code);
      if (std::string_view problem = board.AccessProblem(); !problem.empty())
        Note(where, "its rule's \"" + std::string(problem) +
                        "\" cannot be evaluated: the area is kept from every caller");
      const bool read = Step(
          where,
          [&board] {
            const std::int32_t n = board.OpenFiles();
            for (std::int32_t i = 0; i < n; ++i) board.ReadFile(i);
            board.CloseFiles();
          },
          "the scan stops there");
      board.LeaveFiles();
      if (!read) break;
    }
    board.CloseAreas();
  }

  void Program(std::string_view program, const std::string& where, const char* what) {
    if (!door_.platform.exec) return;
    if (std::string problem = door_.platform.exec->ProgramProblem(program); !problem.empty())
      Add(where, problem + ": the " + what + " fails when it is chosen");
  }

  // As the compression step takes it.
  static std::string_view ArchiverProgram(const ArchiverEntry& entry) {
    return SplitCommand(entry.Command.View(), ProgramBlank::kFirstOfCommand).Name();
  }

  // Info-ZIP keeps the folders of the paths it is given: the archiver runs in the door's
  // folder, so a listing elsewhere reaches it with its folders unless -j junks them.
  void ArchiveFolders(const ArchiverEntry& entry, const std::string& where) {
    const CommandParts parts = SplitCommand(entry.Command.View(), ProgramBlank::kFirstOfCommand);
    std::string program = UpperText(FileNamePart(parts.Name()));
    if (program.size() > 4 && program.ends_with(".EXE")) program.resize(program.size() - 4);
    if (program != "ZIP") return;
    for (std::string_view piece : SplitCommandTail(parts.tail)) {
      if (piece == "--junk-paths") return;
      if (piece.size() < 2 || piece[0] != '-' || piece[1] == '-') continue;
      const std::string_view letters = piece.substr(1);
      const bool flags = std::all_of(letters.begin(), letters.end(),
                                     [](char ch) { return ch >= 'a' && ch <= 'z'; });
      if (flags && letters.find('j') != std::string_view::npos) return;
    }
    std::string_view listing = door_.config.ListingPath.View();
    if (listing.starts_with(".\\") || listing.starts_with("./")) listing.remove_prefix(2);
    if (FileNamePart(listing) == listing) return;
    Add(where, "zip stores the listing " + std::string(door_.config.ListingPath.View()) +
                   " with its folders, and the caller unpacks them: add -j to its switches for " +
                   FileNamePart(listing) + " alone");
  }

  void Programs() {
    const DoorConfig& c = door_.config;
    if (door_.state.SysOpMode) {
      if (!door_.state.CompressListing) return;
      Program(ArchiverProgram(c.Archivers[1]), LineOf(kSysOpConfig, 6), "archive");
      ArchiveFolders(c.Archivers[1], LineOf(kSysOpConfig, 6));
      return;
    }
    for (int j = 1; j <= c.ArchiverCount; ++j) {
      Program(ArchiverProgram(c.Archivers[j]), LineOf(kDoorConfig, 8 + j), "archive");
      ArchiveFolders(c.Archivers[j], LineOf(kDoorConfig, 8 + j));
    }
    const int n = c.ArchiverCount;
    for (int j = 1; j <= c.ProtocolCount; ++j) {
      const CommandParts parts =
          SplitCommand(c.Protocols[j].Command.View(), ProgramBlank::kFirstAfterComma);
      Program(parts.Name(), LineOf(kDoorConfig, 9 + n + j), "transfer");
    }
  }

  Door& door_;
  const SetupHostChecks& host_;
  ChosenBoard& board_;
  std::vector<SetupFinding> findings_;
  int excludedLine_ = 0;
  std::vector<std::string> excludedNames_;  // as written, from 1
  bool skipExcluded_ = false;
};

}  // namespace

std::vector<SetupFinding> CheckSetup(Door& door, const SetupHostChecks& host) {
  ChosenBoard board(door);
  return Checker(door, host, board).Run();
}

bool AnyMistake(const std::vector<SetupFinding>& findings) {
  return std::any_of(findings.begin(), findings.end(),
                     [](const SetupFinding& f) { return !f.note; });
}

void LogSetupFindings(Door& door) {
  if (!door.platform.log) return;
  Door check(door.platform, door.args);
  for (const SetupFinding& finding : CheckSetup(check))
    LogEvent(door, (finding.note ? "setup note: " : "setup: ") + finding.text);
}

}  // namespace tovran
