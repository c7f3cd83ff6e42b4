/*
 * Reads, replaces and writes files through raw POSIX descriptors. A failing call leaves its cause
 * in errno, which reason() turns into the Polish text that the caller shows. replace_executable
 * first checks that the target may be written, then hands over to write_file_replacing, whose
 * steps must keep their order: fill the temporary file, flush it, close it, rename it, flush the
 * folder. Fd holds the descriptors, so early returns leak none.
 */
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "installer/patch/patch_trailer.h"
#include "tools/vlmpatch/files.h"

namespace {

std::string reason(int error) {
  switch (error) {
    case ENOENT:
      return "nie ma takiego pliku";
    case EACCES:
    case EPERM:
      return "brak dostępu";
    case EISDIR:
      return "to jest folder";
    case EROFS:
      return "system plików tylko do odczytu";
    case ENOSPC:
      return "brak miejsca na dysku";
    default:
      return std::strerror(error);
  }
}

// Owns one descriptor; a negative one stands for a failed open and is not closed. Copying is
// barred because two owners would close the same number twice, perhaps after it was given to
// another file.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closes now, so that a failing close is seen.
  bool close() {
    // Cleared before the close, so that the destructor does not close the number again, even when
    // this close fails.
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// "/a/b" gives "/a", "/b" gives "/", and a bare "b" gives ".".
std::string folder_of(const std::string& path) {
  const std::string::size_type cut = path.rfind('/');
  if (cut == std::string::npos) return ".";
  return cut == 0 ? "/" : path.substr(0, cut);
}

// write() may take fewer bytes than asked, so the loop goes on from where it stopped. On false,
// errno still holds the cause for the caller.
bool write_all(int fd, const unsigned char* p, std::size_t size) {
  while (size > 0) {
    const ssize_t put = ::write(fd, p, size);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

}  // namespace

std::string read_file(const std::string& path, FileBytes& out, std::uint32_t* crc) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return reason(errno);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return reason(errno);
  // open() with O_RDONLY succeeds on a folder, so it has to be refused here.
  if (S_ISDIR(st.st_mode)) return reason(EISDIR);
  if (!S_ISREG(st.st_mode)) return "to nie jest zwykły plik";
  // The size is fixed at this point: bytes appended later are not read, and a file that shrinks
  // ends in the error below.
  const std::size_t size = static_cast<std::size_t>(st.st_size);
  // Not zero-filled first: the read is the first touch of the memory.
  out.data.reset(new unsigned char[size ? size : 1]);
  out.size = size;
  std::uint32_t sum = 0;
  std::size_t done = 0;
  const std::size_t piece = 1 << 20;
  while (done < size) {
    const ssize_t got = ::read(fd.get(), out.data.get() + done, std::min(piece, size - done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return reason(errno);
    }
    if (got == 0) return "plik skrócił się w trakcie odczytu";
    if (crc) sum = crc32_update(sum, out.data.get() + done, static_cast<std::size_t>(got));
    done += static_cast<std::size_t>(got);
  }
  // Set on success alone; after a failed read the caller's value is unchanged.
  if (crc) *crc = sum;
  return "";
}

std::string write_file_replacing(const std::string& path, const void* data, std::size_t size) {
  // A link is replaced where it points, not turned into a file.
  char resolved[PATH_MAX];
  std::string target = path;
  if (::realpath(path.c_str(), resolved)) target = resolved;

  // The same folder means the same file system, which rename() needs. mkstemp() overwrites the X's
  // in place, so `temp` then holds the real name for the rename or the unlink.
  std::string temp = target + ".vlmpatch-XXXXXX";
  // Nothing is allocated after the rename: a shortage of memory then would
  // report the replaced file as unchanged.
  const std::string folder = folder_of(target);
  Fd fd(::mkstemp(&temp[0]));
  if (fd.get() < 0) return reason(errno);
  struct stat st;
  // mkstemp() creates the file with mode 0600, so the old file's permission bits are carried over,
  // or 0644 is set for a new one.
  mode_t mode = 0644;
  if (::stat(target.c_str(), &st) == 0) mode = st.st_mode & 07777;
  int error = 0;
  if (::fchmod(fd.get(), mode) != 0 ||
      !write_all(fd.get(), static_cast<const unsigned char*>(data), size) ||
      ::fsync(fd.get()) != 0)
    error = errno;
  // The close runs even after an error, but the earlier error is the one reported.
  if (!fd.close() && !error) error = errno;
  if (!error && ::rename(temp.c_str(), target.c_str()) != 0) error = errno;
  if (error) {
    ::unlink(temp.c_str());
    return reason(error);
  }
  // The rename itself is durable once the folder is flushed.
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // The result is ignored: the new file is already in place, and an error here would tell the user
  // that it is not.
  if (dir.get() >= 0) ::fsync(dir.get());
  return "";
}

// stat() follows links, so a link equals its target, and two hard links are equal too. Inode
// numbers repeat across devices, hence both fields.
bool same_file(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

std::string replace_executable(const std::string&, const std::string& exePath,
                               const unsigned char* patched, std::size_t size) {
  // As the installer: a read-only executable is refused, even where the
  // rename would be allowed (root, or a writable folder).
  struct stat st;
  if (::stat(exePath.c_str(), &st) != 0) return reason(errno);
  // access() grants root writing whatever the mode says, so the write bits are tested as well;
  // access() in turn catches a file that others may write but this user may not.
  if ((st.st_mode & 0222) == 0 || ::access(exePath.c_str(), W_OK) != 0)
    return "plik jest tylko do odczytu";
  return write_file_replacing(exePath, patched, size);
}

void write_stream(int stream, const std::string& text) {
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t put = ::write(stream, p, left);
    if (put < 0) {
      if (errno == EINTR) continue;
      // There is nowhere left to report a failing output, so the rest of the text is dropped.
      return;
    }
    p += put;
    left -= static_cast<std::size_t>(put);
  }
}
