// Decoding renegade.dat's main record and users.dat records at their offsets.
#include "run/records.h"

#include "util/bytes.h"

namespace tovran {

SystemRecord DecodeSystemRecord(std::string_view b) {
  SystemRecord r;
  r.dataDirectory = ReadCounted(b, 0, 255);
  r.acsVSl = ReadU8(b, 7057);
  r.acsVDsl = ReadU8(b, 7058);
  return r;
}

UserRecord DecodeUserRecord(std::string_view b) {
  UserRecord r;
  r.userName = ReadCounted(b, 0, 36);
  r.secondName = ReadCounted(b, 37, 70, 108);
  r.birthDate = ReadCounted(b, 108, 8);
  r.firstOnDate = ReadCounted(b, 117, 8);
  r.lastOnDate = ReadCounted(b, 126, 8);
  r.location = ReadCounted(b, 166, 203, 370);
  for (std::size_t i = 0; i < r.flags.size(); ++i) r.flags[i] = ReadU8(b, 370 + i);
  for (std::size_t i = 0; i < r.flags2.size(); ++i) r.flags2[i] = ReadU8(b, 373 + i);
  for (std::size_t i = 0; i < r.letterFlags.size(); ++i) r.letterFlags[i] = ReadU8(b, 375 + i);
  r.acsG = static_cast<char>(ReadU8(b, 404));
  r.minutesOnline = ReadS32(b, 405);
  r.kUploaded = ReadS32(b, 409);
  r.kDownloaded = ReadS32(b, 413);
  r.acsT = ReadS16(b, 417);
  r.uploads = ReadU16(b, 423);
  r.downloads = ReadU16(b, 425);
  r.calls = ReadU16(b, 427);
  r.acsK = ReadU8(b, 449);
  r.acsL = ReadU8(b, 450);
  r.sl = ReadU8(b, 451);
  r.dsl = ReadU8(b, 452);
  r.conference = static_cast<char>(ReadU8(b, 1543));
  r.credits = ReadS32(b, 1551);
  r.debits = ReadS32(b, 1555);
  r.acsX = ReadS32(b, 1559);
  return r;
}

}  // namespace tovran
