// Reading tovran.cfg line by line into DoorConfig, and the paths it gives as the call uses them.
#include "config/door_config.h"

#include <algorithm>

#include "util/text.h"

namespace tovran {
namespace {

// Reads the positional configuration into DoorConfig, cuts its lines into keys, names and
// commands, and adapts the paths to the call. LoadConfig takes the lines in a fixed order through
// one TextReader, so each helper must consume exactly its own lines or everything after them
// shifts. Commands are stored with the field in front of them, which SplitCommand drops again. The
// node number may come from the drop file, so FillNodeInPaths has to wait until that has been
// read.
constexpr std::string_view kConfigName = "tovran.cfg";
constexpr std::size_t kPathCapacity = CountedString<40>::kCapacity;

// The 1-based position of the first c at or after position from, 0 when there is none.
std::size_t PosFrom(std::string_view text, char c, std::size_t from = 1) {
  if (from < 1) from = 1;
  if (from > text.size()) return 0;
  std::size_t at = text.find(c, from - 1);
  return at == std::string_view::npos ? 0 : at + 1;
}

// The characters after the first comma; the whole line when it has none.
std::string_view AfterFirstComma(std::string_view line) {
  // Without a comma PosFrom gives 0, so the copy starts at character 1.
  return Copy(line, PosFrom(line, ',') + 1, 255);
}

// Clears the protocols and archivers by the counts of the previous load, so it must run before new
// counts are stored. The counts themselves stay as they are.
void EmptyTables(DoorConfig& config) {
  int protocols = std::min<int>(config.ProtocolCount, kMaxProtocols);
  for (int j = 1; j <= protocols; ++j) config.Protocols[j] = ProtocolEntry{};
  int archivers = std::min<int>(config.ArchiverCount, kMaxArchivers);
  for (int j = 1; j <= archivers; ++j) config.Archivers[j] = ArchiverEntry{};
  for (auto& name : config.ExcludedDirNames) name.Clear();
  for (auto& code : config.ExcludedCodes) code.Clear();
}

// A count line: the whole text must be a number, else 0.
std::int32_t ReadCount(TextReader& file, std::size_t capacity) {
  return StrictTextToInt(file.ReadLine(capacity));
}

void ReadReservedLine(TextReader& file, DoorConfig& config) {
  std::string line = file.ReadLine(80);
  std::size_t comma = PosFrom(line, ',');
  std::string_view first = comma ? Copy(line, 1, comma - 1) : std::string_view(line);
  std::string_view second = comma ? Copy(line, comma + 1, 255) : std::string_view();
  // Only the low byte is kept: 300 is stored as 44.
  config.ReservedByte = static_cast<std::uint8_t>(StrictTextToInt(first) & 0xFF);
  config.ReservedLong = StrictTextToInt(second);
}

// Reads every line the count announces; entries past the table's end are read and dropped,
// so the lines after the table stay where the count says they are.
void ReadArchivers(TextReader& file, DoorConfig& config) {
  // The count is taken as one byte, so 260 announces 4 lines.
  int announced = static_cast<std::uint8_t>(ReadCount(file, 4) & 0xFF);
  for (int j = 1; j <= announced; ++j) {
    ArchiverEntry entry = ParseArchiverLine(file.ReadLine(80));
    if (j <= kMaxArchivers) config.Archivers[j] = entry;
  }
  // The stored count is capped at the table's size, whatever the file announced.
  config.ArchiverCount = static_cast<std::uint8_t>(std::min(announced, kMaxArchivers));
}

void ReadProtocols(TextReader& file, DoorConfig& config) {
  int announced = static_cast<std::uint8_t>(ReadCount(file, 4) & 0xFF);
  for (int j = 1; j <= announced; ++j) {
    ProtocolEntry entry = ParseProtocolLine(file.ReadLine(80));
    if (j <= kMaxProtocols) config.Protocols[j] = entry;
  }
  config.ProtocolCount = static_cast<std::uint8_t>(std::min(announced, kMaxProtocols));
}

void ReadExcludedNames(TextReader& file, DoorConfig& config) {
  // The count is kept as a signed 16-bit number: 40000 becomes -25536 and no name is read. It is
  // not capped at kMaxExcluded, so code that walks the two tables by it needs its own bound.
  config.ExcludedCount = static_cast<std::int16_t>(ReadCount(file, 80) & 0xFFFF);
  for (int j = 1; j <= config.ExcludedCount; ++j) {
    std::string name = file.ReadLine(255);
    if (j > kMaxExcluded) continue;
    config.ExcludedDirNames[j] = ExcludedDirName(name);
    config.ExcludedCodes[j] = ExcludedCode(name);
  }
}

}  // namespace

// "Z,ZIP,PKZIP.EXE -a" gives the Key "Z", the Extension "ZIP" and the Command "ZIP,PKZIP.EXE -a",
// the extension still in front.
ArchiverEntry ParseArchiverLine(std::string_view line) {
  ArchiverEntry entry;
  entry.Key = Copy(line, 1, 1);
  std::size_t comma = PosFrom(line, ',');
  entry.Extension = Copy(line, comma + 1, 3);
  entry.Command = AfterFirstComma(line);
  return entry;
}

// In "Z,Zmodem,DSZ.EXE sz" the commas are at 2 and 9, so the Name is the 6 characters from
// position 3, "Zmodem", and the Command is "Zmodem,DSZ.EXE sz".
ProtocolEntry ParseProtocolLine(std::string_view line) {
  ProtocolEntry entry;
  entry.Key = Copy(line, 1, 1);
  std::size_t comma = PosFrom(line, ',');
  // The name ends before the next comma found from the third character on; with the
  // one-character key of the format that is the second comma of the line.
  std::size_t next = PosFrom(line, ',', 3);
  // Without a second comma next is 0, and with an empty name it equals comma + 1; either way the
  // Name stays empty and the unsigned length cannot wrap.
  if (next > comma + 1) entry.Name = Copy(line, comma + 1, next - comma - 1);
  entry.Command = AfterFirstComma(line);
  return entry;
}

std::string_view CommandParts::Name() const {
  return !program.empty() && program.back() == ' ' ? program.substr(0, program.size() - 1)
                                                   : program;
}

// "ZIP,PKZIP.EXE -a" has its comma at 3 and its blank at 13, which gives the program "PKZIP.EXE "
// and the tail "-a". Both are views into command, which must outlive them.
CommandParts SplitCommand(std::string_view command, ProgramBlank rule) {
  const std::size_t comma = command.find(',');
  const std::size_t start = comma == std::string_view::npos ? 0 : comma + 1;
  const std::size_t blank = command.find(' ', rule == ProgramBlank::kFirstAfterComma ? start : 0);
  if (blank == std::string_view::npos) return {command.substr(start), {}};
  // Only kFirstOfCommand gets here: "My Zip,A.EXE x" has its blank at 2, before the start at 7, so
  // the tail is "Zip,A.EXE x".
  if (blank < start) return {{}, command.substr(blank + 1)};
  return {command.substr(start, blank - start + 1), command.substr(blank + 1)};
}

// The last slot takes whatever is left, commas included. A short line therefore fills the first
// slots and the last: "7,15" puts 7 in slot 1 and 15 in slot 9, with the slots between them empty.
std::array<CountedString<50>, kColorSlots + 1> SplitColorLine(std::string_view line) {
  std::array<CountedString<50>, kColorSlots + 1> slots{};
  std::string rest(line);
  for (int i = 1; i < kColorSlots; ++i) {
    std::size_t comma = rest.find(',');
    if (comma == std::string::npos) {
      slots[i].Clear();
    } else {
      slots[i] = std::string_view(rest).substr(0, comma);
      rest.erase(0, comma + 1);
    }
  }
  slots[kColorSlots] = rest;
  return slots;
}

CountedString<255> ExcludedCode(std::string_view name) {
  // 251 characters and the four of ".DIR" just fill the 255.
  std::string stored(name.substr(0, 251));
  stored.append(".DIR");
  return CountedString<255>(stored);
}

// The suffix is added before the cut to 12, so a long name loses part of it: "GAMES" becomes
// "GAMES.DIR", but "LONGNAME12" becomes "LONGNAME12.D".
CountedString<12> ExcludedDirName(std::string_view name) {
  std::string stored = UpperText(name.substr(0, 12));
  stored.append(".DIR");
  return CountedString<12>(stored);
}

void LoadConfig(Door& door) {
  DoorConfig& config = door.config;
  EmptyTables(config);
  if (door.state.SysOpMode) return;

  TextReader& file = door.files.tovranCfg;
  CheckIo(file.Open(*door.platform.files, kConfigName), std::string(kConfigName));
  config.BbsPath = file.ReadLine(40);
  config.ListingPath = file.ReadLine(40);
  config.HeaderPath = file.ReadLine(40);
  config.FooterPath = file.ReadLine(40);
  config.DropFilePath = file.ReadLine(40);
  config.ArchiveBase = file.ReadLine(40);
  ReadReservedLine(file, config);
  ReadArchivers(file, config);
  ReadProtocols(file, config);

  auto colors = SplitColorLine(file.ReadLine(80));
  for (int i = 1; i <= kColorSlots; ++i) door.state.ColorSlots[i].ColorNumber = colors[i];

  // Set here and never cleared here: the run reset clears it before every pass.
  if (UpperText(file.ReadLine(80)).find("AUTOQUIT") != std::string::npos) {
    door.state.AutoQuit = true;
  }
  ReadExcludedNames(file, config);
  // A read that failed part way ended the file early: that is a failed step, not its end.
  DosError err = file.LastError();
  // Closed before the check, so that the file does not stay open when CheckIo stops the run.
  file.Close();
  CheckIo(err, std::string(kConfigName));
}

bool HasNodeMark(std::string_view path) {
  // Comparing i + 1 with the size keeps an empty path from wrapping, and a "*" at the very end is
  // no mark.
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    if (path[i] == '*' && (path[i + 1] == 'N' || path[i + 1] == 'n')) return true;
  }
  return false;
}

// Every mark is replaced, by the plain number without padding: "C:\N*N" with node 12 becomes
// "C:\N12".
std::string WithNodeNumber(std::string_view path, std::int32_t node) {
  std::string filled;
  const std::string number = std::to_string(node);
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '*' && i + 1 < path.size() && (path[i + 1] == 'N' || path[i + 1] == 'n')) {
      filled += number;
      ++i;
    } else {
      filled.push_back(path[i]);
    }
  }
  return filled;
}

CountedString<40> ConfigPathWithNode(const CountedString<40>& path, int line, std::int32_t node,
                                     const char* hint) {
  // Tested before the node, so a missing node number stops only a configuration that uses the
  // mark.
  if (!HasNodeMark(path.View())) return path;
  const std::string where = std::string(kConfigName) + " line " + std::to_string(line) + ": ";
  if (node <= 0) {
    throw IoStop{
        DosNumber(kDosPathNotFound), where + path.Str(),
        "*N stands for the node number, and no node number is known: " + std::string(hint)};
  }
  std::string filled = WithNodeNumber(path.View(), node);
  // Measured before the conversion to 40 characters, where the excess could no longer be seen. A
  // path of 40 characters ending in "*N" grows to 41 with node 123.
  if (filled.size() > kPathCapacity) {
    throw IoStop{DosNumber(kDosPathNotFound), where + filled,
                 "with the node number filled in the path is longer than the " +
                     std::to_string(kPathCapacity) + " characters the line holds"};
  }
  return CountedString<40>(filled);
}

void FillNodeInPaths(Door& door) {
  const DoorState& s = door.state;
  DoorConfig& config = door.config;
  // The command line's node goes first. Since -N takes numbers from 1 up, 0 can mean that none was
  // given.
  const std::int32_t node = s.NodeOption ? s.NodeOption : s.DropNode;
  const char* hint = "give the door the node with -N, or a drop file that names it";
  config.ListingPath = ConfigPathWithNode(config.ListingPath, 2, node, hint);
  config.ArchiveBase = ConfigPathWithNode(config.ArchiveBase, 6, node, hint);
}

void UpperCaseWorkPaths(Door& door) {
  if (door.state.SysOpMode) return;
  DoorConfig& config = door.config;
  config.ListingPath = UpperText(config.ListingPath);
  config.ArchiveBase = UpperText(config.ArchiveBase);
}

void UpperCaseExtensions(Door& door) {
  DoorConfig& config = door.config;
  // The limit keeps the loop inside the table whatever the count says.
  int count = std::min<int>(config.ArchiverCount, kMaxArchivers);
  for (int j = 1; j <= count; ++j) {
    config.Archivers[j].Extension = UpperText(config.Archivers[j].Extension);
  }
}

}  // namespace tovran
