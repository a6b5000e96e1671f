// The board's kind from the setting or the files in the BBS's folder.
#include "boards/board_kind.h"

#include <vector>

#include "util/ascii.h"

namespace tovran {
namespace {

// Folders below the BBS's folder a search for lists walks at most; deeper ones are not areas.
constexpr int kMaxDepth = 16;

bool FileThere(Files& files, const std::string& path) {
  FileHandle handle = kNoFile;
  const DosError err = files.Open(path, OpenAccess::kRead, handle);
  CloseQuietly(files, handle);
  return err == kDosOk;
}

// Whether a folder at or below folder holds a FILES.BBS.
bool ListBelow(Files& files, const std::string& folder, int depth) {
  std::vector<FolderEntry> entries;
  if (files.ListFolder(folder.empty() ? "." : folder, entries) != kDosOk) return false;
  for (const FolderEntry& entry : entries)
    if (!entry.folder && IsFilesBbsName(entry.name)) return true;
  if (depth >= kMaxDepth) return false;
  for (const FolderEntry& entry : entries)
    if (entry.folder && ListBelow(files, folder + entry.name + "\\", depth + 1)) return true;
  return false;
}

}  // namespace

std::string_view BoardName(BoardKind kind) {
  switch (kind) {
    case BoardKind::kSynchronet:
      return "Synchronet";
    case BoardKind::kEnigma:
      return "ENiGMA\xC2\xBD";
    case BoardKind::kWwiv:
      return "WWIV";
    case BoardKind::kFilesBbs:
      return "FILES.BBS areas";
    case BoardKind::kRenegade:
      break;
  }
  return "Renegade";
}

bool IsFilesBbsName(std::string_view name) {
  return SameIgnoringAsciiCase(name, "FILES.BBS");
}

DosError RenegadeLook(Files& files, std::string_view bbsPath) {
  FileHandle handle = kNoFile;
  DosError renegade = files.Open(std::string(bbsPath) + "renegade.dat", OpenAccess::kRead, handle);
  if (renegade == kDosOk) renegade = CloseChecked(files, handle);
  return renegade;
}

bool SynchronetThere(Files& files, std::string_view bbsPath) {
  return FileThere(files, std::string(bbsPath) + "ctrl\\file.ini");
}

bool FilesBbsBelow(Files& files, std::string_view bbsPath) {
  return ListBelow(files, std::string(bbsPath), 0);
}

bool BoardWorthTelling(const BoardFound& found) {
  return !(found.kind == BoardKind::kRenegade && found.why == "renegade.dat");
}

std::string BoardFoundText(const BoardFound& found) {
  return std::string(BoardName(found.kind)) + " (" + found.why + ")";
}

}  // namespace tovran
