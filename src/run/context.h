// The run's context: the door's state and configuration records, the open files, the serial
// driver and the exit actions, held by one Door per program run. No behaviour lives here.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/text_files.h"
#include "run/records.h"
#include "run/swap_state.h"
#include "serial/serial.h"
#include "util/counted_string.h"

namespace tovran {

constexpr int kMaxArchivers = 20;
constexpr int kMaxProtocols = 20;
constexpr int kMaxExcluded = 50;
constexpr int kColorSlots = 9;

// The nine colour roles, numbered as their places on the configuration's colour line.
enum class ColorRole : int {
  kInfoHeading = 1,  // the heading of the caller information screen
  kInfoLabel = 2,    // its field labels
  kInfoValue = 3,    // its field values
  kPrompt = 4,       // prompt text and the brackets around hot-key letters
  kHotKey = 5,       // hot-key letters inside prompts, and the answers echoed after them
  kSpare = 6,        // read and mapped like the others, but never selected
  kProgress = 7,     // the scan progress and scan-complete lines
  kMessage = 8,      // the running text of the compression and transfer messages
  kValue = 9,        // file names and other inserted values inside those messages
};

struct ColorSlot {
  CountedString<50> ColorNumber;
  CountedString<50> AnsiCode;
};

struct ArchiverEntry {
  CountedString<120> Key;
  CountedString<120> Extension;
  CountedString<120> Command;
};

struct ProtocolEntry {
  CountedString<120> Key;
  CountedString<120> Name;
  CountedString<120> Command;
};

// The settings of tovran.cfg (or tovranno.cfg). Tables are numbered from 1; element 0 is
// never used.
struct DoorConfig {
  CountedString<40> BbsPath;
  CountedString<40> ListingPath;
  CountedString<40> HeaderPath;
  CountedString<40> FooterPath;
  CountedString<40> DropFilePath;
  CountedString<40> ArchiveBase;
  std::uint8_t ReservedByte = 0;  // line 7, first number
  std::int32_t ReservedLong = 0;  // line 7, second number
  std::uint8_t ArchiverCount = 0;
  std::array<ArchiverEntry, kMaxArchivers + 1> Archivers{};
  std::uint8_t ProtocolCount = 0;
  std::array<ProtocolEntry, kMaxProtocols + 1> Protocols{};
  std::int16_t ExcludedCount = 0;
  std::array<CountedString<12>, kMaxExcluded + 1> ExcludedDirNames{};
  // The same entries whole, ".DIR" after them, for the boards whose codes are longer.
  std::array<CountedString<255>, kMaxExcluded + 1> ExcludedCodes{};
};

// The single record of the run.
struct DoorState {
  // Mode, line and screen.
  bool SysOpMode = false;
  CountedString<20> SysOpDateText;
  std::uint8_t ComPort = 0;
  bool Remote = false;
  CountedString<10> AnsiPrefix;
  bool StatusBarShown = false;

  // Dates and input.
  CountedString<10> Today;
  CountedString<20> TypedDate;
  CountedString<20> ScanDate{" "};
  char LastKey = ' ';
  std::uint8_t KeyValue = 0;
  bool TypingDate = false;
  bool BackedUp = false;

  // Choices and results.
  bool ScanSetOnly = false;
  std::uint8_t ArchiverChoice = 0;
  std::uint8_t ProtocolChoice = 0;
  std::uint8_t TransferResult = 0;
  bool AutoQuit = false;
  bool CompressListing = true;
  // The drop file's rate line as written (first 10 characters), and the rate it gives (0 for
  // none), which OpenCallerLine sets.
  CountedString<10> LineRateText;
  std::uint16_t LineRate = 0;
  // The number the rate line begins with, any rate (0: none): a transfer's time is reckoned
  // from it.
  std::int32_t CallerBitsPerSecond = 0;

  // The command line's options, read at every pass: the drop file in place of tovran.cfg's
  // line 5 (empty: none) and the node number (0: none).
  CountedString<255> DropFileOption;
  std::int32_t NodeOption = 0;
  // What the drop file tells besides the port and the name: the descriptor it names as the
  // caller's line (-1: none), the node (0: none), the caller's record number in the BBS's
  // user file (0: none).
  std::int32_t DropLineHandle = -1;
  std::int32_t DropNode = 0;
  std::int32_t DropUserNumber = 0;
  // What the drop file tells of the caller for a board without a user base: his security
  // level (-1 none) and whether his terminal takes ANSI (1 yes, 0 no, -1 not told).
  std::int32_t DropSecurity = -1;
  std::int8_t DropGraphics = -1;

  // The caller.
  CountedString<40> CallerName;
  // Wider than the BBS's own 16 bits: a caller far down users.dat is still himself.
  std::int32_t UserNumber = 0;
  CountedString<10> BirthDate;
  CountedString<10> LastOnDate;
  UserRecord CallerRecord;
  CountedString<40> DataPath;
  SystemRecord System;

  // Colour slots, numbered 1 to 9.
  std::array<ColorSlot, kColorSlots + 1> ColorSlots{};

  // Key timer.
  bool KeyTimerStarted = false;
  std::uint16_t KeyTimerMinute = 0;
  std::uint16_t KeyTimerSecond = 0;

  // Area scan.
  // 64 bits: a board of any size is read to its end and its totals never wrap.
  std::int64_t AreaIndex = 0;
  std::int32_t RecordIndex = 0;
  std::int64_t AreaKilobytes = 0;
  std::int64_t AreaFiles = 0;
  std::int64_t TotalKilobytes = 0;
  std::int64_t TotalFiles = 0;
  CountedString<40> AreaTitle;
  bool AreaGranted = false;
  bool NoAreaListed = true;
  bool ScanComplete = false;
  std::uint16_t ConnectRate = 0;
  bool ProgressBoxShown = false;

  // Compression and transfer.
  CountedString<80> ListingName;
  CountedString<80> ArchiveName;
  std::int32_t ListingSize = 0;
  std::int32_t ArchiveSize = 0;
  CountedString<80> ProgramText;
  CountedString<80> ArgumentText;
};

// Every file the door may hold open; CloseAllFiles closes them all.
struct DoorFiles {
  FileHandle usersDat = kNoFile;
  FileHandle renegadeDat = kNoFile;
  FileHandle fbasesDat = kNoFile;
  FileHandle dirFile = kNoFile;
  FileHandle scnFile = kNoFile;
  FileHandle extendedDat = kNoFile;
  FileHandle listingForSize = kNoFile;
  // Held for the pass, so a second door given the same listing or archive stops at once.
  FileHandle listingLock = kNoFile;
  FileHandle archiveLock = kNoFile;
  TextWriter listing;
  TextReader header;
  TextReader footer;
  TextReader dropFile;
  TextReader tovranCfg;
  TextReader tovranNoCfg;
  // The listing and the archive this pass made and has not erased: after a failure the door
  // erases only these, never a file of the same name it did not make.
  bool listingMade = false;
  bool archiveMade = false;
};

// A key of the caller's whose bytes are still coming in, read from the line one byte at a
// time: an escape sequence (a cursor or function key) or a UTF-8 character begun.
struct CallerKeyState {
  enum class Stage : std::uint8_t { kNone, kEsc, kCsi, kSs3, kUtf8 };
  Stage stage = Stage::kNone;
  std::uint8_t utf8Left = 0;    // continuation bytes still to come
  std::uint8_t utf8Length = 0;  // bytes of the whole UTF-8 character
  char32_t codePoint = 0;
  std::int64_t lastByteMs = 0;  // the time of day, in milliseconds, its last byte came
  std::uint8_t replay = 0;      // a byte read after a lone ESC, taken next; 0 for none
};

// What the door knows of the caller's terminal beyond what the BBS's records say.
struct CallerTerminal {
  // The door's code page 437 text goes out as UTF-8, and the caller's UTF-8 keys come in
  // as code page 437.
  bool utf8 = false;
  bool charsetChosen = false;  // once per run, on its first caller's pass
  CallerKeyState key;
};

// The caller's time for the call, as the drop file gives it: taken once per run, so a pass
// started over does not give the caller his time anew.
struct CallTime {
  bool taken = false;
  std::optional<std::int64_t> leftMs;  // none: no limit (none given, or the SysOp's is off)
  std::int64_t countedAtMs = 0;        // the time of day leftMs was counted at
  bool warned = false;
  std::int64_t shownMinutes = -1;  // on the status bar; -1: none shown
};

// The exit actions, run once at every end of the program, the last registered first.
class ExitChain {
 public:
  void Register(std::function<void()> action) { actions_.push_back(std::move(action)); }
  void RunAll() {
    while (!actions_.empty()) {
      auto action = std::move(actions_.back());
      actions_.pop_back();
      action();
    }
  }

 private:
  std::vector<std::function<void()>> actions_;
};

// The BBS's file base and user base, as the scan and the caller's identification ask for them;
// the door picks which board's reader it is.
class Board;

struct Door {
  explicit Door(Platform& p, std::vector<std::string> arguments = {})
      : platform(p), args(std::move(arguments)) {}
  Door(const Door&) = delete;
  Door& operator=(const Door&) = delete;

  Platform& platform;
  std::vector<std::string> args;  // the command-line parameters, without the program name
  DoorState state;
  DoorConfig config;
  DoorFiles files;
  SerialPort serial;
  SwapState swap;  // the child runner's swap layer
  CallerTerminal caller;
  CallTime callTime;
  Board* board = nullptr;  // the chosen board, set by the driver for the run
  ExitChain exits;
  // The call's first pass has been logged: a pass started over (Rerun, Quit at a prompt) is the
  // same call, logged as a new pass.
  bool callLogged = false;
};

// Ways out of the normal flow, each caught in one place.
struct NewPass {};
struct ProgramEnd {
  int exitCode = 0;
  // The door's memory image was lost while a child ran: the program ends on the spot and its
  // exit actions must not run.
  bool skipExitActions = false;
};
struct IoStop {
  int errorNumber = 0;  // the DOS error number, or the run-time error
  std::string what;     // the file or step that failed
  std::string hint;     // what the SysOp is to fix, when the door can tell
};

// Throws IoStop with the error's number when err is not kDosOk.
inline void CheckIo(DosError err, std::string what) {
  if (err != kDosOk) throw IoStop{DosNumber(err), std::move(what)};
}

}  // namespace tovran
