// The BBS's files as the run opened them, and the words for a path that is not the door's.
#include "host/own_files.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "util/visible_text.h"

namespace tovran {

void BbsFileSet::Note(int fd, const std::string& path) {
  struct stat st {};
  if (::fstat(fd, &st) == 0) Note(st, path);
}

void BbsFileSet::Note(const struct stat& st, const std::string& path) {
  if (!S_ISREG(st.st_mode)) return;
  const Key key(st.st_dev, st.st_ino);
  if (files_.insert(key).second && named_.size() < kNamed) named_.emplace(key, path);
}

bool BbsFileSet::Holds(const struct stat& st) const {
  return files_.count(Key(st.st_dev, st.st_ino)) != 0;
}

const std::string* BbsFileSet::Holder(const struct stat& st) const {
  auto it = named_.find(Key(st.st_dev, st.st_ino));
  return it == named_.end() ? nullptr : &it->second;
}

std::string NotOwnFile(const struct stat& st, const BbsFileSet* bbs) {
  if (bbs && bbs->Holds(st)) {
    const std::string* holder = bbs->Holder(st);
    if (!holder) return "one of the BBS's files";
    // Named as the SysOp finds it, whatever folder the door was given it from.
    char* full = ::realpath(holder->c_str(), nullptr);
    std::string words = "the BBS's file " + VisibleUtf8(full ? full : holder->c_str());
    std::free(full);
    return words;
  }
  // Another name of the same file may be anyone's: writing here would write there.
  if (S_ISREG(st.st_mode) && st.st_nlink > 1)
    return "a file with " + std::to_string(st.st_nlink) + " names (hard links)";
  return {};
}

std::string NotOwnAt(const std::string& path, const BbsFileSet* bbs) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return {};
  if (S_ISLNK(st.st_mode)) {
    // A link to a device writes no file; anything else behind a link is refused.
    struct stat target {};
    if (::stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode))
      return {};
    return LinkAtPath(path);
  }
  return S_ISREG(st.st_mode) ? NotOwnFile(st, bbs) : std::string();
}

std::string LinkAtPath(const std::string& path) {
  std::vector<char> target(4096);
  const ssize_t n = ::readlink(path.c_str(), target.data(), target.size() - 1);
  if (n < 0) return "a symbolic link";
  std::string words =
      "a symbolic link to " + VisibleUtf8({target.data(), static_cast<std::size_t>(n)});
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) words += ", which is not there";
  return words;
}

}  // namespace tovran
