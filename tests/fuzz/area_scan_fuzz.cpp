// FBASES.dat, the areas' .DIR and .SCN files and extended.dat as a damaged or hostile board may
// hold them, scanned in both modes: the door reads the records and writes the listing alone,
// creates nothing but an empty .DIR or .SCN in the data folder, and no listing line is over 80
// characters.
#include "boards/renegade/file_base.h"
#include "door/board_choice.h"
#include "fuzz_support.h"
#include "listing/area_scan.h"
#include "run/records.h"
#include "serial/serial.h"
#include "terminal/caller_line.h"
#include "terminal/keys.h"
#include "terminal/output.h"

namespace tovran::fuzz {
namespace {

constexpr std::string_view kData = "DATA\\";

// The board's data files from the input: every area named in FBASES.dat gets the same .DIR and
// .SCN bytes, unless the input leaves them out.
void PutBoard(MemoryDoor& md, Input& in, std::uint8_t flags) {
  const std::string bases = in.Bytes(kFileBaseRecordSize * 6);
  const std::string dir = in.Bytes(kFileRecordSize * 24);
  const std::string scn = in.Bytes(64);
  const std::string extended = in.Bytes(kExtendedDescRecordSize * 4);
  md.files.Put(std::string(kData) + "FBASES.dat", bases);
  if ((flags & 0x10) == 0) md.files.Put(std::string(kData) + "extended.dat", extended);
  for (std::size_t at = 0; at + kFileBaseRecordSize <= bases.size(); at += kFileBaseRecordSize) {
    FileBaseRecord area =
        DecodeFileBaseRecord(std::string_view(bases).substr(at, kFileBaseRecordSize));
    const std::string base = std::string(kData) + area.fileName.Str();
    if ((flags & 0x04) == 0 || at % 2 == 0) md.files.Put(base + ".DIR", dir);
    if ((flags & 0x08) == 0 || at % 2 == 0) md.files.Put(base + ".SCN", scn);
  }
}

}  // namespace

int FuzzAreaScan(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  const std::uint8_t flags = in.Byte();
  const bool sysop = (flags & 0x01) != 0;
  const std::uint16_t userNumber = in.Word();
  const std::string scanDate = in.Piece(20);
  const std::string excluded = in.Piece(13);
  const std::string user = in.Bytes(kUserRecordSize);
  const std::string typed = in.Piece(16);

  MemoryDoor md;
  Door& door = *md.door;
  DoorState& s = door.state;
  PutBoard(md, in, flags);
  md.Snapshot();
  s.DataPath = kData;
  s.Today = "06/20/94";
  s.ScanDate = scanDate;
  s.UserNumber = static_cast<std::int16_t>(userNumber);
  s.ScanSetOnly = (flags & 0x02) != 0;
  door.config.ListingPath = "NEWFILES.TXT";
  if (!excluded.empty()) {
    door.config.ExcludedDirNames[1] = excluded;
    door.config.ExcludedCount = 1;
  }
  std::string record = user;
  record.resize(kUserRecordSize, '\0');
  s.CallerRecord = DecodeUserRecord(record);
  ComStartup(door.serial, md.fake.Services());
  if (sysop) {
    s.SysOpMode = true;
    s.SysOpDateText = scanDate;
    md.fake.keyboard.Type(typed, 100);
  } else {
    s.ComPort = 1;
    OpenCallerLine(door);
    s.Remote = ComCarrier(door.serial);
    s.AnsiPrefix = "\x1b[";
    for (int i = 1; i <= kColorSlots; ++i) s.ColorSlots[i].ColorNumber = std::to_string(i + 5);
    MapColorSlots(door);
    md.fake.fossil.CallerTypes(typed, 100);
  }
  try {
    ChosenBoard board(door);
    AreaScan(door);
  } catch (const ProgramEnd&) {
  } catch (const NewPass&) {
  } catch (const IoStop&) {
  }

  Check(md.BoardUnchanged(), "a BBS file changed");
  const std::string listingKey = "NEWFILES.TXT";
  for (const std::string& key : md.files.written) {
    if (key != listingKey) Broken("written: " + key);
  }
  for (const std::string& key : md.files.created) {
    if (key == listingKey) continue;
    const bool inData =
        key.rfind(kData, 0) == 0 && key.find('\\', kData.size()) == std::string::npos;
    const bool boardFile = key.size() > 4 && (key.compare(key.size() - 4, 4, ".DIR") == 0 ||
                                              key.compare(key.size() - 4, 4, ".SCN") == 0);
    if (!inData || !boardFile) Broken("created: " + key);
    auto it = md.files.files.find(key);
    Check(it == md.files.files.end() || it->second.empty(), "a created file with contents");
  }
  Check(md.files.climbs == 0, "a path that climbs out of the door's directory");
  if (const std::string* listing = md.files.Get(listingKey))
    Check(LinesWithin80(*listing), "a listing line over 80 characters");
  return 0;
}

}  // namespace tovran::fuzz

TOVRAN_FUZZ_TARGET(FuzzAreaScan)
