// What the area scan and the caller's identification ask of the BBS: its file areas in order,
// each area's files, and the caller's record. Each board's reader (src/boards/NAME/) fills it;
// the door picks one.
#pragma once

#include <cstdint>
#include <string_view>

#include "run/records.h"
#include "util/color_codes.h"

namespace tovran {

// Bits of BoardFile::status: why a file cannot be had.
enum FileStatus : std::uint8_t {
  kUnvalid = 0x01,
  kOffline = 0x02,
  kResumeLater = 0x04,
};

// The area read last. Its texts stay valid until the next area is read.
struct BoardArea {
  std::string_view title;       // as the board holds it, colour codes and all
  std::string_view code;        // names the area among the board's (Renegade: its fileName)
  std::string_view accessText;  // the condition shown on the SysOp's status line
};

// The file read last. Its texts stay valid until the next file is read.
struct BoardFile {
  bool present = false;          // false for an empty slot or a record that could not be read
  std::string_view name;         // up to 12 characters on Renegade, longer on other boards
  std::string_view description;  // its first line, colour codes and all
  std::int32_t downloads = 0;
  std::int32_t kilobytes = 0;  // (bytes + 512) / 1024, or what the board's blocks round to
  std::uint64_t bytes = 0;  // the size in bytes (of its blocks where it keeps blocks); 0: unknown
  std::int32_t dayNumber = 0;  // days since 01/01/85, as DateToDayNumber counts them
  std::uint8_t status = 0;     // FileStatus bits
  bool extended = false;       // extended lines to ask for with NextExtendedLine
};

// A board's file base and user base. The scan asks area by area and file by file, polling for
// an abort between the asks, so a reader has no callback into it. Every call is per area or
// per file, never per byte.
class Board {
 public:
  virtual ~Board() = default;

  // The dialect of colour codes in its titles and descriptions.
  virtual ColorDialect Codes() const = 0;
  // The board's name as its SysOp gave it (colour codes and all, in Codes()'s dialect), for
  // the listing's web page and JSON document; empty when the board keeps none. Valid until
  // the next call.
  virtual std::string_view BoardName() = 0;
  // Whether the BBS tells its areas' codes apart by case (the excluded names compare so).
  virtual bool CodesKeepCase() const = 0;
  // Whether a file name shorter than its 12-character column is padded to it with blanks
  // (Renegade's listing keeps its own form: the name, then one blank).
  virtual bool NamesInColumn() const = 0;

  // At the start of each pass, before anything else of the board is asked: the BBS's own
  // configuration read afresh. A failure is the I/O stop.
  virtual void StartPass() = 0;

  // The areas, read one at a time in order from 0 on. OpenAreas failing is the I/O stop.
  virtual void OpenAreas() = 0;
  // True when no area is left after the last one read; areas the BBS adds meanwhile count.
  virtual bool AreasEnd() = 0;
  // Area k; nullptr when it cannot be had (a record that could not be read, a code that would
  // lead out of the board's folders): the scan passes over it.
  virtual const BoardArea* ReadArea(std::int64_t k) = 0;
  virtual void CloseAreas() = 0;

  // Whether the area read last is in the scan set of user number user (read, and whatever
  // the board keeps of it made, whenever it is asked).
  virtual bool InScanSet(std::int32_t user) = 0;
  // The area's access tests, checked in turn (0 to AccessTests() - 1) while each holds, the
  // scan polling for an abort between them.
  virtual int AccessTests() const = 0;
  virtual bool Access(int test) = 0;
  // The part of the area read last's rule that the door cannot evaluate (the area then stays
  // hidden from every caller), empty when it can evaluate all of it.
  virtual std::string_view AccessProblem() const = 0;

  // Opens the area read last and returns how many files it has. A board that does not store
  // the count counts its list first: the scan shows the count before the first file.
  virtual std::int32_t OpenFiles() = 0;
  // File i, 0 <= i < the count. Of a file not present only name and present are set.
  virtual const BoardFile& ReadFile(std::int32_t i) = 0;
  // The next line of the file read last's extended description; false after its last. Asked
  // only for the files the scan lists whose BoardFile::extended is set, so a board reads
  // them only for those.
  virtual bool NextExtendedLine(std::string_view& line) = 0;
  virtual void CloseFiles() = 0;
  // On every way out of an area's files, an abort or a stop among them and after CloseFiles:
  // what the board still holds for them goes, quietly.
  virtual void LeaveFiles() noexcept = 0;

  // The caller by his name (compared with a user's first 40 characters), the drop file's user
  // number a shortcut to try first (0 for none): fills record and returns his number; a name
  // that is not there is the I/O stop.
  virtual std::int32_t FindCaller(std::string_view name, std::int32_t shortcut,
                                  UserRecord& record) = 0;
  // The user base's name as the call log gives it ("users.dat").
  virtual std::string_view UserBase() const = 0;
  // User number user's record read afresh.
  virtual void ReadCaller(std::int32_t user, UserRecord& record) = 0;
};

}  // namespace tovran
