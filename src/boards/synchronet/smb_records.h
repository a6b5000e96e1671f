// Synchronet's file base records decoded from their bytes: the index record of CODE.sid, the
// file header of CODE.shd with its header and data fields, and the extended description
// kept in CODE.sdt. Every field at its offset, little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovran::synchronet {

inline constexpr std::size_t kIndexRecordSize = 128;  // fileidxrec_t
inline constexpr std::size_t kFileHeaderSize = 70;    // msghdr_t, fixed part
inline constexpr std::size_t kDataFieldSize = 10;     // dfield_t
inline constexpr std::size_t kHeaderFieldSize = 4;    // hfield_t, before its data
inline constexpr std::size_t kBaseHeaderSize = 32;    // smbhdr_t and smbstatus_t of CODE.shd

// Attribute bits of the index and the header.
inline constexpr std::uint16_t kMsgDelete = 1u << 4;
inline constexpr std::uint16_t kMsgFile = 1u << 15;
// Header auxiliary attribute: its header fields are UTF-8.
inline constexpr std::uint32_t kHeaderFieldsUtf8 = 1u << 13;

// Header field types the listing reads.
inline constexpr std::uint16_t kFieldSender = 0x00;   // the uploader
inline constexpr std::uint16_t kFieldSubject = 0x60;  // the file name
inline constexpr std::uint16_t kFieldSummary = 0x61;  // the description
// Data field types.
inline constexpr std::uint16_t kTextBody = 0x00;  // the extended description
// Translation codes that open a text data field.
inline constexpr std::uint16_t kXlatNone = 0;
inline constexpr std::uint16_t kXlatLzh = 9;

// One CODE.sid record: offsets 0 size, 4 size_ext, 6 attr, 8 offset (into CODE.shd),
// 12 number, 16 time (imported, Unix seconds), 20 name (65 bytes, NUL-ended).
struct FileIndexRecord {
  std::uint64_t size = 0;
  std::uint16_t attr = 0;
  std::uint32_t headerOffset = 0;
  std::uint32_t number = 0;  // 0 marks a record the BBS skips
  std::uint32_t time = 0;
  std::string name;
};
FileIndexRecord DecodeFileIndexRecord(std::string_view record);

// CODE.shd's status: the base's header (id "SMB\x1A", version, length) and its status
// (last_file, total_files, header_offset, max_crcs, max_files, max_age, attr).
struct BaseStatus {
  bool validId = false;
  std::uint16_t version = 0;
  std::uint32_t lastFile = 0;
  std::uint32_t totalFiles = 0;
  std::uint32_t headerOffset = 0;
  std::uint16_t attr = 0;
};
BaseStatus DecodeBaseStatus(std::string_view bytes);

struct DataField {
  std::uint16_t type = 0;
  std::uint32_t offset = 0;  // from the header's data offset
  std::uint32_t length = 0;
};

struct HeaderField {
  std::uint16_t type = 0;
  std::string data;
};

// One file header: id "SHD\x1A", then at 0x04 type, 0x06 version, 0x08 length, 0x0A attr,
// 0x0C auxattr, 0x38 times_downloaded, 0x3C last_downloaded, 0x40 offset (into CODE.sdt),
// 0x44 total_dfields; the data fields follow, then header fields to its length.
struct FileHeader {
  std::uint16_t type = 0;
  std::uint16_t version = 0;
  std::uint16_t length = 0;
  std::uint16_t attr = 0;
  std::uint32_t auxattr = 0;
  std::uint32_t timesDownloaded = 0;
  std::uint32_t dataOffset = 0;
  std::vector<DataField> dataFields;
  std::vector<HeaderField> headerFields;

  // The first header field of the type, nullopt when there is none.
  std::optional<std::string_view> Field(std::uint16_t fieldType) const;
};

// The header from its bytes (at least its length of them); nullopt for a wrong id, a version
// below 0x110, or fields that run past the length or the bytes.
std::optional<FileHeader> DecodeFileHeader(std::string_view bytes);

// The extended description from the bytes of CODE.sdt at the header's data offset: every
// text body field, its translation code skipped, up to a NUL. A field packed with LZH (not
// read here) or any other translation gives nullopt, as does a field past the bytes.
std::optional<std::string> ExtendedDescription(const FileHeader& header, std::string_view data);

}  // namespace tovran::synchronet
