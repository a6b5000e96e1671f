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

BoardFound FindBoard(Files& files, std::string_view bbsPath, const BoardSetting& setting) {
  const std::string base(bbsPath);
  if (setting.forced) {
    static constexpr std::string_view kSettingNames[] = {"renegade", "synchronet", "enigma", "wwiv",
                                                         "filesbbs"};
    return {*setting.forced,
            "TOVRAN_BOARD=" + std::string(kSettingNames[static_cast<int>(*setting.forced)])};
  }
  FileHandle handle = kNoFile;
  DosError renegade = files.Open(base + "renegade.dat", OpenAccess::kRead, handle);
  if (renegade == kDosOk) renegade = CloseChecked(files, handle);
  // A renegade.dat that is there but cannot be read is still Renegade's board.
  if (renegade != kDosFileNotFound && renegade != kDosPathNotFound)
    return {BoardKind::kRenegade, "renegade.dat", renegade};
  if (FileThere(files, base + "ctrl\\file.ini")) return {BoardKind::kSynchronet, "ctrl/file.ini"};
  if (FileThere(files, base + "db\\file.sqlite3") &&
      FileThere(files, base + "config\\config.hjson"))
    return {BoardKind::kEnigma, "db/file.sqlite3, config/config.hjson"};
  for (const char* config : {"config.json", "config.dat"}) {
    if (!FileThere(files, base + config)) continue;
    for (const char* dirs : {"data\\dirs.dat", "data\\dirs.json"}) {
      if (FileThere(files, base + dirs)) {
        std::string shown(dirs);
        shown[4] = '/';
        return {BoardKind::kWwiv, std::string(config) + ", " + shown};
      }
    }
  }
  if (ListBelow(files, base, 0)) return {BoardKind::kFilesBbs, "a FILES.BBS below the folder"};
  return {BoardKind::kRenegade, "no other board's files: renegade.dat is looked for", renegade};
}

bool BoardWorthTelling(const BoardFound& found) {
  return !(found.kind == BoardKind::kRenegade && found.why == "renegade.dat");
}

std::string BoardFoundText(const BoardFound& found) {
  return std::string(BoardName(found.kind)) + " (" + found.why + ")";
}

}  // namespace tovran
