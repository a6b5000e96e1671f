// Synchronet's index, header and data records decoded at their offsets.
#include "boards/synchronet/smb_records.h"

#include "util/bytes.h"

namespace tovran::synchronet {
namespace {

constexpr std::string_view kBaseId = "SMB\x1A";
constexpr std::string_view kHeaderId = "SHD\x1A";
constexpr std::size_t kNameOffset = 20;
constexpr std::size_t kNameCapacity = 65;

}  // namespace

FileIndexRecord DecodeFileIndexRecord(std::string_view record) {
  FileIndexRecord r;
  // A 48-bit size, with the low 32 bits at 0 and the high 16 at 4: a low part of 0 with a high
  // part of 1 is 4294967296 bytes. The high part is widened before the shift, since shifting an
  // int by 32 would be undefined.
  r.size = ReadU32(record, 0) | (static_cast<std::uint64_t>(ReadU16(record, 4)) << 32);
  r.attr = ReadU16(record, 6);
  r.headerOffset = ReadU32(record, 8);
  r.number = ReadU32(record, 12);
  r.time = ReadU32(record, 16);
  // A record of 20 bytes or fewer gives an empty name, as substr past the end would throw. A name
  // that fills all 65 bytes needs no NUL: find then gives npos and the whole field is kept.
  std::string_view name = record.size() > kNameOffset ? record.substr(kNameOffset) : "";
  name = name.substr(0, kNameCapacity);
  r.name = std::string(name.substr(0, name.find('\0')));
  return r;
}

BaseStatus DecodeBaseStatus(std::string_view bytes) {
  BaseStatus s;
  // With fewer than four bytes the comparison is simply false; whether the whole header is there
  // is for the caller to test.
  s.validId = bytes.substr(0, 4) == kBaseId;
  s.version = ReadU16(bytes, 4);
  s.lastFile = ReadU32(bytes, 8);
  s.totalFiles = ReadU32(bytes, 12);
  s.headerOffset = ReadU32(bytes, 16);
  s.attr = ReadU16(bytes, 30);
  return s;
}

std::optional<std::string_view> FileHeader::Field(std::uint16_t fieldType) const {
  for (const HeaderField& f : headerFields) {
    if (f.type == fieldType) return std::string_view(f.data);
  }
  return std::nullopt;
}

std::optional<FileHeader> DecodeFileHeader(std::string_view bytes) {
  if (bytes.size() < kFileHeaderSize || bytes.substr(0, 4) != kHeaderId) return std::nullopt;
  FileHeader h;
  h.type = ReadU16(bytes, 0x04);
  h.version = ReadU16(bytes, 0x06);
  h.length = ReadU16(bytes, 0x08);
  h.attr = ReadU16(bytes, 0x0A);
  h.auxattr = ReadU32(bytes, 0x0C);
  h.timesDownloaded = ReadU32(bytes, 0x38);
  h.dataOffset = ReadU32(bytes, 0x40);
  std::uint16_t dataFields = ReadU16(bytes, 0x44);
  if (h.version < 0x110 || h.length > bytes.size()) return std::nullopt;
  std::size_t at = kFileHeaderSize;
  // Two data fields end at 70 + 2 * 10 = 90, which the length must reach. With no data fields this
  // also turns away a length under 70.
  if (at + std::size_t{dataFields} * kDataFieldSize > h.length) return std::nullopt;
  for (std::uint16_t i = 0; i < dataFields; ++i, at += kDataFieldSize) {
    h.dataFields.push_back({ReadU16(bytes, at), ReadU32(bytes, at + 2), ReadU32(bytes, at + 6)});
  }
  while (at < h.length) {
    if (at + kHeaderFieldSize > h.length) return std::nullopt;
    std::uint16_t type = ReadU16(bytes, at);
    std::uint16_t length = ReadU16(bytes, at + 2);
    at += kHeaderFieldSize;
    // The length was held against the bytes above, so staying within it keeps the substr in range.
    if (at + length > h.length) return std::nullopt;
    std::string_view data = bytes.substr(at, length);
    h.headerFields.push_back({type, std::string(data.substr(0, data.find('\0')))});
    at += length;
  }
  return h;
}

std::optional<std::string> ExtendedDescription(const FileHeader& header, std::string_view data) {
  std::string text;
  for (const DataField& f : header.dataFields) {
    if (f.type != kTextBody || f.length <= 2) continue;
    std::uint64_t start = std::uint64_t{f.offset};
    // Summed in 64 bits, where two 32-bit values cannot wrap round to a small end.
    if (start + f.length > data.size()) return std::nullopt;
    std::string_view field = data.substr(start, f.length);
    if (ReadU16(field, 0) != kXlatNone) return std::nullopt;
    field.remove_prefix(2);
    text += field.substr(0, field.find('\0'));
  }
  return text;
}

}  // namespace tovran::synchronet
