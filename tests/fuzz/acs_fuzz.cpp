// CheckAcs on any text against any caller: it always answers, the same way twice, and touches
// no file.
#include "boards/renegade/acs.h"
#include "fuzz_support.h"
#include "run/records.h"

namespace tovran::fuzz {

int FuzzCheckAcs(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  MemoryDoor md;
  Door& door = *md.door;
  DoorState& s = door.state;
  const std::uint8_t hour = in.Byte() % 24;
  const std::uint8_t minute = in.Byte() % 60;
  md.fake.clock.Set(hour, minute, 0);
  s.System.acsVSl = in.Byte();
  s.System.acsVDsl = in.Byte();
  s.ConnectRate = in.Word();
  s.UserNumber = static_cast<std::int16_t>(in.Word());
  std::string record = in.Bytes(kUserRecordSize);
  record.resize(kUserRecordSize, '\0');
  s.CallerRecord = DecodeUserRecord(record);
  s.BirthDate = s.CallerRecord.birthDate.View();
  const std::string text = in.Rest().substr(0, 255);
  const bool first = CheckAcs(door, text);
  const bool second = CheckAcs(door, text);
  Check(first == second, "the same condition answered two ways");
  Check(md.files.files.empty() && md.files.created.empty(), "a file touched");
  return 0;
}

}  // namespace tovran::fuzz

TOVRAN_FUZZ_TARGET(FuzzCheckAcs)
