/*
 * Does the release's file work and runs its programs through POSIX calls, turning errno into the
 * reason given to the user. Paths are joined and cut at '/' only, and no handle is kept between
 * calls. run_program is a fork and exec with up to two pipes: one carries the child's output when
 * captured, the other its failure to start.
 */
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "tools/vlmpatch/release/system.h"

const char kPathSeparator = '/';

namespace {

// strerror's buffer may be overwritten by a later call, so the text is copied at once.
std::string reason(int error) { return std::strerror(error); }

}  // namespace

std::string join_path(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::string base_name(const std::string& path) {
  const std::string::size_type cut = path.rfind('/');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool is_folder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_file(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// lstat does not follow links, so a dangling link exists here, though is_file and is_folder say no
// to it.
bool path_exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Appends to `entries` without clearing it.
std::string list_folder(const std::string& path, std::vector<FolderEntry>& entries) {
  DIR* dir = ::opendir(path.c_str());
  if (!dir) return reason(errno);
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    entries.push_back({name, is_folder(join_path(path, name))});
  }
  ::closedir(dir);
  return "";
}

std::string make_folder(const std::string& path) {
  if (::mkdir(path.c_str(), 0755) != 0 && !(errno == EEXIST && is_folder(path))) return reason(errno);
  return "";
}

std::string make_temp_folder(std::string& path) {
  const char* tmp = ::getenv("TMPDIR");
  // mkdtemp writes the real name over the six X in place, so it needs a string it may change.
  std::string pattern = join_path(tmp && *tmp ? tmp : "/tmp", "vlmpatch-XXXXXX");
  if (!::mkdtemp(&pattern[0])) return reason(errno);
  path = pattern;
  return "";
}

// A link is removed, not what it points to, since lstat decides here and not FolderEntry's flag.
// Children go first because rmdir takes only an empty folder. Failures are not reported.
void remove_tree(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    std::vector<FolderEntry> entries;
    list_folder(path, entries);
    for (const FolderEntry& e : entries) remove_tree(join_path(path, e.name));
    ::rmdir(path.c_str());
  } else {
    ::unlink(path.c_str());
  }
}

std::string copy_file(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return reason(errno);
  struct stat st;
  ::fstat(in, &st);
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 0777);
  if (out < 0) {
    // close may change errno, so it is kept first.
    const int e = errno;
    ::close(in);
    return reason(e);
  }
  std::vector<char> buffer(1 << 20);
  int error = 0;
  for (;;) {
    const ssize_t got = ::read(in, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got < 0) error = errno;
      break;
    }
    // write may take fewer bytes than asked; `done` moves on by what it took, and after EINTR the
    // same bytes are tried again.
    for (ssize_t done = 0; done < got && !error;) {
      const ssize_t put = ::write(out, buffer.data() + done, static_cast<std::size_t>(got - done));
      if (put < 0 && errno != EINTR) error = errno;
      if (put > 0) done += put;
    }
    if (error) break;
  }
  ::close(in);
  // Some file systems report a failed write only at close.
  if (::close(out) != 0 && !error) error = errno;
  return error ? reason(error) : "";
}

std::string rename_path(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? "" : reason(errno);
}

std::string program_folder() {
  char self[PATH_MAX];
  // readlink adds no closing zero, so one byte is left for it.
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "";
  self[n] = '\0';
  const std::string path = self;
  return path.substr(0, path.rfind('/'));
}

std::string absolute_path(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char here[PATH_MAX];
  if (!::getcwd(here, sizeof here)) return path;
  return join_path(here, path);
}

RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::string& folder, bool capture) {
  RunResult r;
  int pipeFds[2] = {-1, -1};
  if (capture && ::pipe2(pipeFds, O_CLOEXEC) != 0) {
    r.why = reason(errno);
    return r;
  }
  // A second pipe tells the parent whether exec failed, and why.
  int execFds[2];
  if (::pipe2(execFds, O_CLOEXEC) != 0) {
    r.why = reason(errno);
    return r;
  }
  // Built before the fork, so the child need not allocate; the pointers are into `program` and
  // `args`, which outlive the call to exec.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0) ::dup2(null, 0);
    // dup2's copies do not inherit O_CLOEXEC, so 1 and 2 outlive exec while the pipe's own ends
    // close.
    if (capture) {
      ::dup2(pipeFds[1], 1);
      ::dup2(pipeFds[1], 2);
    }
    int error = 0;
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) error = errno;
    if (!error) {
      ::execvp(program.c_str(), argv.data());
      error = errno;
    }
    (void)!::write(execFds[1], &error, sizeof error);
    ::_exit(127);
  }
  ::close(execFds[1]);
  // The parent's write ends must be closed, or its reads below would never reach the end.
  if (capture) ::close(pipeFds[1]);
  if (pid < 0) {
    r.why = reason(errno);
    ::close(execFds[0]);
    if (capture) ::close(pipeFds[0]);
    return r;
  }
  // Read to the end before waitpid: a child facing a full pipe would wait for the parent, and the
  // parent for it.
  if (capture) {
    char buffer[65536];
    for (;;) {
      const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      r.output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeFds[0]);
  }
  int execError = 0;
  // A successful exec closes the child's end, so 0 bytes arrive; a failed chdir or exec sends its
  // error number.
  const ssize_t got = ::read(execFds[0], &execError, sizeof execError);
  ::close(execFds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (got == static_cast<ssize_t>(sizeof execError) && execError != 0) {
    r.why = reason(execError);
    return r;
  }
  r.started = true;
  // A death by signal counts as 128 plus its number: signal 9 gives 137.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}
