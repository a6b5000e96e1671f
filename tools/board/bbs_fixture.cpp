// Encoding the BBS's records and writing a fixture BBS.
#include "board/bbs_fixture.h"

#include <cctype>
#include <filesystem>

#include "board/file_bytes.h"

namespace tovran::testing {
namespace {

void Put8(std::string& b, std::size_t at, std::uint8_t v) {
  b[at] = static_cast<char>(v);
}
void Put16(std::string& b, std::size_t at, std::uint16_t v) {
  Put8(b, at, static_cast<std::uint8_t>(v & 0xFF));
  Put8(b, at + 1, static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::string& b, std::size_t at, std::uint32_t v) {
  Put16(b, at, static_cast<std::uint16_t>(v & 0xFFFF));
  Put16(b, at + 2, static_cast<std::uint16_t>(v >> 16));
}
// A counted text at offset at: length byte then the characters (no capacity padding here;
// the record's other bytes stay as they are).
void PutCounted(std::string& b, std::size_t at, std::string_view text) {
  Put8(b, at, static_cast<std::uint8_t>(text.size()));
  for (std::size_t i = 0; i < text.size(); ++i) b[at + 1 + i] = text[i];
}

}  // namespace

std::string EncodeCounted(std::string_view text, std::size_t capacity) {
  std::string out(capacity + 1, '\0');
  std::size_t n = text.size() < capacity ? text.size() : capacity;
  out[0] = static_cast<char>(n);
  for (std::size_t i = 0; i < n; ++i) out[1 + i] = text[i];
  return out;
}

std::string EncodeSystemRecord(const BbsFixture& bbs) {
  std::string b(9471, '\0');
  PutCounted(b, 0, bbs.dataDirectory);
  Put8(b, 7057, bbs.acsVSl);
  Put8(b, 7058, bbs.acsVDsl);
  return b;
}

std::string EncodeUserRecord(const FixtureUser& u) {
  std::string b(1567, static_cast<char>(u.fillUnused));
  auto counted = [&](std::size_t at, std::string_view text, std::size_t capacity) {
    std::string enc = EncodeCounted(text, capacity);
    b.replace(at, enc.size(), enc);
  };
  counted(0, u.userName, 36);
  PutCounted(b, 37, u.secondName);
  counted(108, u.birthDate, 8);
  counted(117, u.firstOnDate, 8);
  counted(126, u.lastOnDate, 8);
  PutCounted(b, 166, u.location);
  for (int i = 0; i < 3; ++i) Put8(b, 370 + i, u.flags[i]);
  for (int i = 0; i < 2; ++i) Put8(b, 373 + i, u.flags2[i]);
  for (int i = 0; i < 4; ++i) Put8(b, 375 + i, u.letterFlags[i]);
  Put8(b, 404, static_cast<std::uint8_t>(u.acsG));
  Put32(b, 405, static_cast<std::uint32_t>(u.minutesOnline));
  Put32(b, 409, static_cast<std::uint32_t>(u.kUploaded));
  Put32(b, 413, static_cast<std::uint32_t>(u.kDownloaded));
  Put16(b, 417, static_cast<std::uint16_t>(u.acsT));
  Put16(b, 423, u.uploads);
  Put16(b, 425, u.downloads);
  Put16(b, 427, u.calls);
  Put8(b, 449, u.acsK);
  Put8(b, 450, u.acsL);
  Put8(b, 451, u.sl);
  Put8(b, 452, u.dsl);
  Put8(b, 1543, static_cast<std::uint8_t>(u.conference));
  Put32(b, 1551, static_cast<std::uint32_t>(u.credits));
  Put32(b, 1555, static_cast<std::uint32_t>(u.debits));
  Put32(b, 1559, static_cast<std::uint32_t>(u.acsX));
  return b;
}

std::string EncodeFileBaseRecord(const FixtureArea& a) {
  std::string b(237, static_cast<char>(a.fillUnused));
  std::string name = EncodeCounted(a.name, 40);
  b.replace(0, name.size(), name);
  PutCounted(b, 41, a.fileName);
  PutCounted(b, 164, a.acs);
  PutCounted(b, 206, a.acs2);
  return b;
}

std::string EncodeFileRecord(const FixtureFile& f) {
  std::string b(146, static_cast<char>(f.fillUnused));
  std::string name = EncodeCounted(f.fileName, 12);
  b.replace(0, name.size(), name);
  std::string desc = EncodeCounted(f.description, 60);
  b.replace(13, desc.size(), desc);
  Put16(b, 74, static_cast<std::uint16_t>(f.cts));
  Put16(b, 79, f.blocks);
  Put16(b, 129, f.dateNumber);
  Put32(b, 131, static_cast<std::uint32_t>(f.extendedIndex));
  Put8(b, 135, f.status);
  return b;
}

std::string EncodeExtendedRecord(const FixtureExtended& e) {
  std::string b;
  for (const auto& line : e.lines) b += EncodeCounted(line, 50);
  return b;
}

void WriteBbs(const BbsFixture& bbs, const std::string& bbsDir, const std::string& hostDataDir) {
  std::filesystem::create_directories(bbsDir);
  std::filesystem::create_directories(hostDataDir);
  WriteFileBytes(bbsDir + "/renegade.dat", EncodeSystemRecord(bbs));
  std::string users = EncodeUserRecord(bbs.record0);
  for (const auto& u : bbs.users) users += EncodeUserRecord(u);
  WriteFileBytes(hostDataDir + "/users.dat", users);
  std::string bases;
  for (const auto& a : bbs.areas) {
    bases += EncodeFileBaseRecord(a);
    if (a.files) {
      std::string dir;
      for (const auto& f : *a.files) dir += EncodeFileRecord(f);
      WriteFileBytes(hostDataDir + "/" + a.fileName + ".DIR", dir);
    }
    if (a.scanFlags) WriteFileBytes(hostDataDir + "/" + a.fileName + ".SCN", *a.scanFlags);
  }
  WriteFileBytes(hostDataDir + "/FBASES.dat", bases);
  if (bbs.writeExtended) {
    std::string ext;
    for (const auto& e : bbs.extended) ext += EncodeExtendedRecord(e);
    WriteFileBytes(hostDataDir + "/extended.dat", ext);
  }
}

std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += line + "\r\n";
  return out;
}

std::string WithNode(std::string_view path, int node) {
  std::string filled;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '*' && i + 1 < path.size() && (path[i + 1] == 'N' || path[i + 1] == 'n')) {
      filled += std::to_string(node);
      ++i;
    } else {
      filled.push_back(path[i]);
    }
  }
  return filled;
}

void WriteDropFile(const DropFile& d, const std::string& hostPath, int node) {
  std::string name = std::filesystem::path(hostPath).filename().string();
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string fullName = d.lastName.empty() ? d.firstName : d.firstName + " " + d.lastName;
  const bool local = d.portLine == "COM0";
  if (name == "DOOR32.SYS") {
    // kind (0 local, 2 telnet), handle, rate, BBS, user record (0: none), real name, alias,
    // security, minutes left, emulation (1 ANSI), node.
    WriteFileBytes(
        hostPath, CrLfLines({local ? "0" : "2", local ? "0" : d.handle, d.rateLine, "BBS NAME", "0",
                             fullName, fullName, "50", d.minutesLeft.empty() ? "60" : d.minutesLeft,
                             "1", std::to_string(node)}));
    return;
  }
  if (name == "DOOR.SYS") {
    std::vector<std::string> lines(52);
    lines[0] = d.portLine + ":";  // COM0: is a local call
    lines[1] = d.rateLine;
    lines[2] = "8";
    lines[3] = std::to_string(node);
    for (int i = 4; i <= 7; ++i) lines[i] = "Y";
    lines[9] = fullName;
    lines[14] = "50";  // security level
    lines[17] = d.secondsLeft;
    lines[18] = d.minutesLeft;
    lines[19] = "GR";      // ANSI graphics
    lines[25] = "0";       // user record: none, the name is looked for
    lines[35] = fullName;  // alias
    WriteFileBytes(hostPath, CrLfLines(lines));
    return;
  }
  std::vector<std::string> lines{"1",        "BBS NAME", "SYSOP",     d.portLine,
                                 d.rateLine, "0",        d.firstName, d.lastName};
  if (!d.minutesLeft.empty()) {
    // town, graphics (1 ANSI), security level, minutes left, and the -1 that ends the file.
    lines.insert(lines.end(), {"TOWN", "1", "50", d.minutesLeft, "-1"});
  }
  WriteFileBytes(hostPath, CrLfLines(lines));
}

std::string DoorCfgText(const DoorCfg& c) {
  std::vector<std::string> lines{
      c.bbsPath,      c.listingPath, c.headerPath, c.footerPath,
      c.dropFilePath, c.archiveBase, c.reserved,   std::to_string(c.archivers.size())};
  lines.insert(lines.end(), c.archivers.begin(), c.archivers.end());
  lines.push_back(std::to_string(c.protocols.size()));
  lines.insert(lines.end(), c.protocols.begin(), c.protocols.end());
  lines.push_back(c.colors);
  lines.push_back(c.autoQuit);
  lines.push_back(std::to_string(c.excluded.size()));
  lines.insert(lines.end(), c.excluded.begin(), c.excluded.end());
  return CrLfLines(lines);
}

std::string SysOpCfgText(const SysOpCfg& c) {
  std::vector<std::string> lines{c.bbsPath,
                                 c.listingPath,
                                 c.headerPath,
                                 c.footerPath,
                                 c.archiveBase,
                                 c.archiverLine,
                                 std::to_string(c.excluded.size())};
  lines.insert(lines.end(), c.excluded.begin(), c.excluded.end());
  return CrLfLines(lines);
}

}  // namespace tovran::testing
