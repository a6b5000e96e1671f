// DOS file services and DOS paths on POSIX.
#include "host/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "host/host_signals.h"
#include "host/settings.h"
#include "util/ascii.h"

namespace tovran {
namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegular(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// DOS's read-only attribute as the host keeps it: a regular file with no write bit for
// anyone. DOS refused to write over or erase such a file, whoever asked; the mode bits say
// it here, since a door run by root could write it anyway.
bool ReadOnlyMode(const struct stat& st) {
  return S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0;
}

// A link at a name the door writes may lead to a device (/dev/null for a listing nobody keeps):
// writing there writes no file. The link is followed without creating anything, and what
// was opened kept only when it is no regular file nor folder; otherwise -1 with errno ELOOP.
int OpenDeviceThroughLink(const std::string& path, int access) {
  int fd = ::open(path.c_str(), access | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  struct stat st {};
  if (fd >= 0 && ::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return fd;
  if (fd >= 0) ::close(fd);
  errno = ELOOP;
  return -1;
}

// The host would see a NUL as the end of the path, and open a shorter one.
bool HoldsNul(std::string_view path) {
  return path.find('\0') != std::string_view::npos;
}

// The entry of dir spelled like name but for case, or name itself when none is.
std::string MatchComponent(const std::string& dir, const std::string& name) {
  std::string joined = dir.empty() ? name : (dir == "/" ? "/" + name : dir + "/" + name);
  if (Exists(joined) || name == "." || name == "..") return name;
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return name;
  std::string found = name;
  while (dirent* e = ::readdir(d)) {
    if (SameIgnoringAsciiCase(e->d_name, name)) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

}  // namespace

DosError DosErrorFromErrno(int err) {
  switch (err) {
    case ENOENT:
      return kDosFileNotFound;
    case ENOTDIR:
      return kDosPathNotFound;
    case EMFILE:
    case ENFILE:
      return kDosTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case EEXIST:
      return kDosAccessDenied;
    case EBADF:
      return kDosFileNotOpen;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
    case EIO:
      return kDosWriteFailed;
    default:
      return kDosAccessDenied;
  }
}

HostDosPaths::HostDosPaths(std::string currentDirectory) : current_(std::move(currentDirectory)) {}

void HostDosPaths::MapDrive(char letter, std::string hostDirectory) {
  letter = AsciiUpper(letter);
  drives_[letter] = std::move(hostDirectory);
  resolved_.clear();
}

void HostDosPaths::MapDrives(const std::map<char, std::string>& drives) {
  for (const auto& [letter, folder] : drives) MapDrive(letter, folder);
}

std::optional<std::string> HostDosPaths::DriveFolder(char letter) const {
  auto it = drives_.find(AsciiUpper(letter));
  if (it == drives_.end()) return std::nullopt;
  return it->second;
}

std::string HostDosPaths::DriveSetting(char letter) const {
  return DriveSettingWords(AsciiUpper(letter), DriveFolder(letter));
}

namespace {

// Where the folder of a DOS path ends; npos for a path whose last part is no plain name.
std::size_t NameCut(std::string_view dosPath) {
  std::size_t cut = dosPath.find_last_of("\\/");
  std::string_view name = cut == std::string_view::npos ? dosPath : dosPath.substr(cut + 1);
  if (cut == std::string_view::npos || name.empty() || name == "." || name == "..")
    return std::string_view::npos;
  return cut;
}

// The folder as Resolve gives it, with the one slash a name follows.
std::string FolderForName(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder.push_back('/');
  return folder;
}

}  // namespace

std::string HostDosPaths::AsWritten(std::string_view dosPath) const {
  std::size_t cut = NameCut(dosPath);
  if (cut == std::string_view::npos || resolved_.count(std::string(dosPath))) return "";
  std::string result = FolderForName(Resolve(dosPath.substr(0, cut + 1)));
  result.append(dosPath.substr(cut + 1));
  return result;
}

std::string HostDosPaths::Resolve(std::string_view dosPath) const {
  std::string key(dosPath);
  if (auto it = resolved_.find(key); it != resolved_.end()) return it->second;
  std::string result;
  // The folder through its own kept entry, so the files of one folder look it up once.
  if (std::size_t cut = NameCut(dosPath); cut != std::string_view::npos) {
    std::string folder = Resolve(dosPath.substr(0, cut + 1));
    std::string bare =
        folder.size() > 1 && folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
    result = FolderForName(std::move(folder));
    result.append(MatchComponent(bare, std::string(dosPath.substr(cut + 1))));
  } else {
    result = ResolveOnDisk(dosPath);
  }
  if (resolved_.size() >= kMaxResolved) resolved_.clear();
  resolved_.emplace(std::move(key), result);
  return result;
}

std::string HostDosPaths::ResolveOnDisk(std::string_view dosPath) const {
  std::string path(dosPath);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  std::string result;
  bool hasDrive = path.size() >= 2 && path[1] == ':' && IsAsciiLetter(path[0]);
  if (hasDrive) {
    char letter = AsciiUpper(path[0]);
    auto it = drives_.find(letter);
    // An unmapped drive letter stands for the host's root.
    result = it != drives_.end() ? it->second : std::string("/");
    path.erase(0, 2);
  } else if (!path.empty() && path[0] == '/') {
    result.assign(1, '/');
  } else {
    result = current_;
  }
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    if (slash > start) {
      std::string name = MatchComponent(result, path.substr(start, slash - start));
      if (result.empty() || result.back() != '/') result.push_back('/');
      result.append(name);
    }
    start = slash + 1;
  }
  if (!path.empty() && path.back() == '/' && (result.empty() || result.back() != '/'))
    result.push_back('/');
  return result;
}

HostFiles::~HostFiles() {
  for (auto& [fd, slot] : unfinished_) ForgetErasing(slot);
  for (auto& [fd, path] : open_) ::close(fd);
}

DosError HostFiles::Open(std::string_view dosPath, OpenAccess access, FileHandle& handle) {
  handle = kNoFile;
  if (dosPath.empty()) return kDosFileNotFound;
  if (HoldsNul(dosPath)) return kDosPathNotFound;
  // Most names are on the disk as the door writes them (a board's many .DIR files): opened
  // as written, they need no lookup first. Any other answer is had again the usual way.
  if (std::string written = paths_.AsWritten(dosPath);
      !written.empty() && OpenAt(written, access, handle) == kDosOk)
    return kDosOk;
  std::string host = paths_.Resolve(dosPath);
  DosError err = OpenAt(host, access, handle);
  if (err == kDosOk) return err;
  // The path kept from an earlier lookup may be out of date (a file or folder renamed): it is
  // forgotten, and a path that now resolves differently is tried too.
  paths_.ForgetResolved();
  std::string fresh = paths_.Resolve(dosPath);
  return fresh == host ? err : OpenAt(fresh, access, handle);
}

DosError HostFiles::OpenAt(const std::string& host, OpenAccess access, FileHandle& handle) {
  handle = kNoFile;
  int flags = access == OpenAccess::kRead    ? O_RDONLY
              : access == OpenAccess::kWrite ? O_WRONLY
                                             : O_RDWR;
  // O_NONBLOCK: a FIFO or a device put where a data file belongs cannot hold the open; it is
  // then turned away below, since only a regular file is data.
  int fd = ::open(host.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  // What was opened, looked at once: kept for a BBS file's note of its device and inode.
  struct stat& st = opened_;
  if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    ::close(fd);
    return kDosAccessDenied;
  }
  if (fd >= 0 && access != OpenAccess::kRead && ReadOnlyMode(st)) {
    ::close(fd);
    return kDosAccessDenied;
  }
  if (fd < 0) {
    int err = errno;
    if (err == ENOENT) {
      // DOS tells a missing directory from a missing file.
      std::string dir =
          host.substr(0, host.find_last_of('/') == std::string::npos ? 0 : host.find_last_of('/'));
      return dir.empty() || IsDirectory(dir) ? kDosFileNotFound : kDosPathNotFound;
    }
    return DosErrorFromErrno(err);
  }
  open_[fd] = host;
  handle = fd;
  return kDosOk;
}

DosError HostFiles::Create(std::string_view dosPath, FileHandle& handle) {
  handle = kNoFile;
  notOwn_.clear();
  if (dosPath.empty()) return kDosPathNotFound;
  if (HoldsNul(dosPath)) return kDosPathNotFound;
  // A file is created under the name the disk has now, never under one kept from before.
  paths_.ForgetResolved();
  std::string host = paths_.Resolve(dosPath);
  // O_NOFOLLOW: a link at the name (one that leads nowhere included) is never written through
  // nor made to create its target; a link among the folders is the SysOp's and is followed.
  // O_NONBLOCK, so a FIFO in the listing's place cannot hold the door at the open either.
  int fd =
      ::open(host.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
  if (fd < 0 && errno == ELOOP) fd = OpenDeviceThroughLink(host, O_RDWR);
  if (fd < 0) {
    int err = errno;
    if (err == ELOOP) notOwn_ = LinkAtPath(host);
    return err == ENOENT ? kDosPathNotFound : DosErrorFromErrno(err);
  }
  // What was opened is judged, not the name looked at before: nothing can be put in between.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || ReadOnlyMode(st)) {
    ::close(fd);
    return kDosAccessDenied;
  }
  const bool regular = S_ISREG(st.st_mode);
  if (regular && !OwnFile(fd)) return kDosAccessDenied;
  // Only a file that holds something is emptied: a file system takes the truncation of a file
  // for its rewrite and writes it out at the close, on the door's time, so the empty file that
  // the listing's lock has just made is written into as it is.
  if (regular && st.st_size > 0 && ::ftruncate(fd, 0) != 0) {
    int err = errno;
    ::close(fd);
    return DosErrorFromErrno(err);
  }
  // Only a regular file is ever erased.
  return KeepNew(fd, host, regular, handle);
}

bool HostFiles::OwnFile(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) == 0) notOwn_ = NotOwnFile(st, &bbs_);
  if (notOwn_.empty()) return true;
  ::close(fd);
  return false;
}

DosError HostFiles::CreateNew(std::string_view dosPath, FileHandle& handle) {
  handle = kNoFile;
  notOwn_.clear();
  if (dosPath.empty()) return kDosPathNotFound;
  if (HoldsNul(dosPath)) return kDosPathNotFound;
  paths_.ForgetResolved();
  std::string host = paths_.Resolve(dosPath);
  // O_EXCL refuses every existing name, a link that points anywhere included; nothing the
  // name stands for is ever opened.
  int fd = ::open(host.c_str(),
                  O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600);
  if (fd < 0) {
    int err = errno;
    if (err == EEXIST || err == ELOOP) return kDosFileExists;
    return err == ENOENT ? kDosPathNotFound : DosErrorFromErrno(err);
  }
  return KeepNew(fd, host, true, handle);
}

DosError HostFiles::KeepNew(int fd, const std::string& host, bool eraseIfKilled,
                            FileHandle& handle) {
  // A file the door makes is not whole while it is open: a door killed meanwhile leaves
  // none of it (the listing, the swap file).
  if (eraseIfKilled) {
    if (int slot = EraseOnFatalSignal(host); slot >= 0) unfinished_[fd] = slot;
  }
  open_[fd] = host;
  handle = fd;
  return kDosOk;
}

DosError HostFiles::Seek(FileHandle handle, std::int64_t offset) {
  if (!Known(handle)) return kDosFileNotOpen;
  if (offset < 0) return kDosReadPastEnd;
  return ::lseek(handle, offset, SEEK_SET) < 0 ? DosErrorFromErrno(errno) : kDosOk;
}

DosError HostFiles::Read(FileHandle handle, void* buffer, std::size_t count, std::size_t& got) {
  got = 0;
  if (!Known(handle)) return kDosFileNotOpen;
  auto* out = static_cast<char*>(buffer);
  while (got < count) {
    ssize_t n = ::read(handle, out + got, count - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      // A handle opened for writing only cannot be read, as DOS answers it.
      return errno == EISDIR || errno == EBADF ? kDosAccessDenied : kDosReadPastEnd;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return kDosOk;
}

DosError HostFiles::Write(FileHandle handle, const void* data, std::size_t count) {
  if (!Known(handle)) return kDosFileNotOpen;
  const auto* in = static_cast<const char*>(data);
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = ::write(handle, in + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // A handle opened for reading only cannot be written.
      return errno == EBADF ? kDosAccessDenied : kDosWriteFailed;
    }
    if (n == 0) return kDosWriteFailed;
    done += static_cast<std::size_t>(n);
  }
  return kDosOk;
}

DosError HostFiles::Size(FileHandle handle, std::int64_t& size) {
  size = 0;
  if (!Known(handle)) return kDosFileNotOpen;
  struct stat st;
  if (::fstat(handle, &st) != 0) return DosErrorFromErrno(errno);
  size = st.st_size;
  return kDosOk;
}

DosError HostFiles::Position(FileHandle handle, std::int64_t& position) {
  position = 0;
  if (!Known(handle)) return kDosFileNotOpen;
  off_t at = ::lseek(handle, 0, SEEK_CUR);
  if (at < 0) return DosErrorFromErrno(errno);
  position = at;
  return kDosOk;
}

DosError HostFiles::Close(FileHandle handle) {
  if (!Known(handle)) return kDosFileNotOpen;
  open_.erase(handle);
  if (auto it = unfinished_.find(handle); it != unfinished_.end()) {
    ForgetErasing(it->second);
    unfinished_.erase(it);
  }
  return ::close(handle) == 0 ? kDosOk : kDosWriteFailed;
}

DosError HostFiles::Replace(FileHandle handle, std::string_view dosPath) {
  if (!Known(handle)) return kDosFileNotOpen;
  const std::string from = open_[handle];
  DosError err = kDosOk;
  if (dosPath.empty() || HoldsNul(dosPath)) err = kDosPathNotFound;
  std::string host;
  if (err == kDosOk) {
    paths_.ForgetResolved();
    host = paths_.Resolve(dosPath);
    // The mode of the file replaced, so a page the web server may read stays readable; a link
    // is replaced, never followed, and nothing but a file is replaced: never one of the BBS's,
    // nor a name of a file that has others.
    struct stat st;
    mode_t mode = 0644;
    notOwn_.clear();
    if (::lstat(host.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode) || ReadOnlyMode(st)) err = kDosAccessDenied;
      if (S_ISREG(st.st_mode)) mode = st.st_mode & 07777;
      if (S_ISREG(st.st_mode) && !(notOwn_ = NotOwnFile(st, &bbs_)).empty()) err = kDosAccessDenied;
    }
    if (err == kDosOk && ::fchmod(handle, mode) != 0) err = DosErrorFromErrno(errno);
  }
  if (err == kDosOk && ::rename(from.c_str(), host.c_str()) != 0) {
    int e = errno;
    err = e == ENOENT ? kDosPathNotFound : DosErrorFromErrno(e);
  }
  // Once renamed the file is whole in its place, and no longer erased when the door is killed.
  return FirstError(err, Close(handle));
}

DosError HostFiles::Erase(std::string_view dosPath) {
  if (dosPath.empty()) return kDosFileNotFound;
  if (HoldsNul(dosPath)) return kDosPathNotFound;
  // Never through a path kept from before: the file erased is the one the disk has now.
  paths_.ForgetResolved();
  std::string host = paths_.Resolve(dosPath);
  // A link is erased itself, whatever it points to; a read-only file stays, and so does
  // anything that is not a file (a device or a FIFO put where a listing belongs).
  notOwn_.clear();
  struct stat st;
  const bool there = ::lstat(host.c_str(), &st) == 0;
  if (there && !S_ISLNK(st.st_mode) && (!S_ISREG(st.st_mode) || ReadOnlyMode(st)))
    return kDosAccessDenied;
  // Nor does a name of a file that is the BBS's, or that has other names, go: it is not one
  // the door made.
  if (there && S_ISREG(st.st_mode) && !(notOwn_ = NotOwnFile(st, &bbs_)).empty())
    return kDosAccessDenied;
  if (::unlink(host.c_str()) != 0) {
    int err = errno;
    return err == ENOENT ? kDosFileNotFound : DosErrorFromErrno(err);
  }
  return kDosOk;
}

DosError HostFiles::SetAttributes(std::string_view dosPath, std::uint8_t attributes) {
  if (HoldsNul(dosPath)) return kDosPathNotFound;
  paths_.ForgetResolved();
  std::string host = paths_.Resolve(dosPath);
  struct stat st;
  if (::lstat(host.c_str(), &st) != 0)
    return errno == ENOENT ? kDosFileNotFound : DosErrorFromErrno(errno);
  // A link has no attributes of its own here; the file it points to is not the one named.
  if (S_ISLNK(st.st_mode)) return kDosAccessDenied;
  // Only read-only has a meaning here: it takes the write bits away.
  mode_t mode = st.st_mode & 07777;
  mode = (attributes & kAttrReadOnly) ? (mode & ~0222) : (mode | 0200);
  return ::chmod(host.c_str(), mode) == 0 ? kDosOk : DosErrorFromErrno(errno);
}

std::string HostFiles::NotOwnFileAt(std::string_view dosPath) {
  if (dosPath.empty() || HoldsNul(dosPath)) return {};
  paths_.ForgetResolved();
  return NotOwnAt(paths_.Resolve(dosPath), &bbs_);
}

DosError HostFiles::OpenRecord(std::string_view dosPath, FileHandle& handle) {
  const DosError err = Open(dosPath, OpenAccess::kRead, handle);
  if (err == kDosOk) bbs_.Note(opened_, open_[handle]);
  return err;
}

DosError HostFiles::OpenLocked(std::string_view dosPath, bool create, FileHandle& handle) {
  handle = kNoFile;
  // As Create and Open answer a name that is not there.
  if (dosPath.empty()) return create ? kDosPathNotFound : kDosFileNotFound;
  if (HoldsNul(dosPath)) return kDosPathNotFound;
  notOwn_.clear();
  std::string host = paths_.Resolve(dosPath);
  // The lock is taken on the listing or the archive, which the door then writes: a link at the
  // name is refused here, before anything is made or emptied, as Create refuses it.
  int flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (create ? O_CREAT : 0);
  int fd = ::open(host.c_str(), flags, 0644);
  if (fd < 0 && errno == ELOOP) fd = OpenDeviceThroughLink(host, O_RDONLY);
  if (fd < 0) {
    int err = errno;
    if (err == ELOOP) notOwn_ = LinkAtPath(host);
    if (err == ENOENT) return create ? kDosPathNotFound : kDosFileNotFound;
    return DosErrorFromErrno(err);
  }
  // Only a regular file is shared between doors; a device in its place has nothing to guard.
  if (!IsRegular(fd)) {
    ::close(fd);
    return kDosOk;
  }
  if (!OwnFile(fd)) return kDosAccessDenied;
  // flock: the lock belongs to this open file, so the door's other opens of the same file
  // neither take it nor lose it, and it goes when this handle is closed.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    ::close(fd);
    return err == EWOULDBLOCK ? kDosAccessDenied : DosErrorFromErrno(err);
  }
  open_[fd] = host;
  handle = fd;
  return kDosOk;
}

DosError HostFiles::ListFolder(std::string_view dosPath, std::vector<FolderEntry>& entries) {
  entries.clear();
  if (dosPath.empty() || HoldsNul(dosPath)) return kDosPathNotFound;
  const std::string host = paths_.Resolve(dosPath);
  const int fd = ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    return err == ENOENT || err == ENOTDIR ? kDosPathNotFound : DosErrorFromErrno(err);
  }
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return kDosAccessDenied;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    // An entry that went meanwhile, or a link to nothing, is no entry.
    if (::fstatat(fd, entry->d_name, &st, 0) != 0) continue;
    entries.push_back({std::string(name), S_ISDIR(st.st_mode), st.st_mtime, st.st_size});
  }
  ::closedir(dir);
  return kDosOk;
}

}  // namespace tovran
