// Whether a file the door is about to write is its own: the BBS's files as the run opened
// them, and what a path holds instead of a file of the door's.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <map>
#include <string>
#include <unordered_set>
#include <utility>

namespace tovran {

// The files the run opened as the BBS's, by device and inode, so that no path the door writes
// (through a folder link or under another name) can lead into one of them.
class BbsFileSet {
 public:
  // Takes note of the open file fd, found at path.
  void Note(int fd, const std::string& path);
  // The same of a file already looked at.
  void Note(const struct stat& st, const std::string& path);
  // Whether st is one of the BBS's files.
  bool Holds(const struct stat& st) const;
  // The path it was opened at, kept for the first kNamed files (the BBS's main files come
  // first; an area's files after them are known by device and inode alone, so a board of many
  // areas costs a few bytes an area), else nullptr.
  const std::string* Holder(const struct stat& st) const;

  static constexpr std::size_t kNamed = 64;

 private:
  using Key = std::pair<dev_t, ino_t>;
  struct KeyHash {
    std::size_t operator()(const Key& k) const noexcept {
      return std::hash<ino_t>()(k.second) * 31u + std::hash<dev_t>()(k.first);
    }
  };
  std::unordered_set<Key, KeyHash> files_;
  std::map<Key, std::string> named_;
};

// Empty when the regular file st was found to be may be written as the door's own; otherwise
// what it is instead ("a file with 2 names (hard links)", "the BBS's file ..."). bbs may be
// nullptr.
std::string NotOwnFile(const struct stat& st, const BbsFileSet* bbs);

// What stands at the host's path instead of a file of the door's own, looked at without
// opening it (for a check of the setup); empty for a file of its own or nothing at all.
std::string NotOwnAt(const std::string& path, const BbsFileSet* bbs);

// What stands at path when an open refused to follow its last component: "a symbolic link to
// TARGET", with ", which is not there" for a link that leads nowhere.
std::string LinkAtPath(const std::string& path);

}  // namespace tovran
