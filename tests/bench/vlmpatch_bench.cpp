// Times `vlmpatch make` and `vlmpatch verify` (the program itself, started
// as a translator starts it) on two 64 MiB executables with 29524
// differences, against a plain read of both files into memory in the same
// run, alternating them. The plain read runs as a process of its own too
// (this program again, with --read), so that both pay the same start, end
// and share of a busy machine; the processor time of each is shown beside
// the elapsed time. Also `make` on 16 MiB, to show the time grows with the
// size alone, and the peak memory of `make` against the files' size. Linux
// only; run by scripts/bench on an optimized build.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kEntries = 29524;
constexpr int kRuns = 7;

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

bool write_file(const std::string& path, const std::vector<unsigned char>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// Reads a file whole into fresh memory, as plainly as it can be done.
std::unique_ptr<unsigned char[]> read_whole(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return nullptr;
  struct stat st;
  ::fstat(fd, &st);
  const std::size_t size = static_cast<std::size_t>(st.st_size);
  std::unique_ptr<unsigned char[]> bytes(new unsigned char[size]);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::read(fd, bytes.get() + done, size - done);
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  ::close(fd);
  return done == size ? std::move(bytes) : nullptr;
}

struct Run {
  double seconds;
  double cpuSeconds;
  long peakKiB;
  int status;
};

Run run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const double t0 = now();
  pid_t pid;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return {0, 0, 0, -1};
  }
  int status = 0;
  struct rusage usage;
  wait4(pid, &status, 0, &usage);
  const double t1 = now();
  posix_spawn_file_actions_destroy(&actions);
  const double cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                     usage.ru_stime.tv_usec / 1e6;
  return {t1 - t0, cpu, usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// An original of `mib` MiB of fixed pseudo-random bytes and its translation
// with kEntries bytes changed, spread over the whole file.
bool write_pair(const std::string& dir, std::size_t mib) {
  std::vector<unsigned char> bytes(mib << 20);
  unsigned state = 12345;
  for (unsigned char& b : bytes) b = static_cast<unsigned char>((state = state * 1103515245u + 12345u) >> 16);
  if (!write_file(dir + "/orig.exe", bytes)) return false;
  for (int k = 0; k < kEntries; ++k) {
    const std::size_t off = static_cast<std::size_t>(k) * (bytes.size() - 1) / (kEntries - 1);
    bytes[off] = static_cast<unsigned char>(~bytes[off]);
  }
  return write_file(dir + "/trans.exe", bytes);
}

}  // namespace

int main(int argc, char** argv) {
  // The plain read: both files whole in memory at once, then the end.
  if (argc == 4 && std::strcmp(argv[1], "--read") == 0) {
    auto a = read_whole(argv[2]);
    auto b = read_whole(argv[3]);
    return a && b ? 0 : 1;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: vlmpatch_bench VLMPATCH [FOLDER]\n");
    return 2;
  }
  const std::string vlmpatch = argv[1];
  std::string dir;
  if (argc > 2) {
    dir = argv[2];
  } else {
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/vlmpatch-bench.XXXXXX";
    if (!mkdtemp(&tmpl[0])) {
      std::perror("mkdtemp");
      return 1;
    }
    dir = tmpl;
  }
  const std::string orig = dir + "/orig.exe", trans = dir + "/trans.exe", list = dir + "/list.txt";
  const std::vector<std::string> make = {vlmpatch, "make", orig, trans, "-o", list};
  const std::vector<std::string> verify = {vlmpatch, "verify", list, orig, trans};
  char self[4096];
  const ssize_t selfLength = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (selfLength <= 0) {
    std::perror("/proc/self/exe");
    return 1;
  }
  self[selfLength] = 0;
  const std::vector<std::string> plainRead = {self, "--read", orig, trans};

  auto fail = [&](const char* what) {
    std::fprintf(stderr, "%s failed in %s\n", what, dir.c_str());
    return 1;
  };

  // 16 MiB first, then 64 MiB, each measured the same way.
  double make16 = 0;
  std::vector<double> makeTimes, verifyTimes, readTimes, makeCpu, readCpu;
  long peakKiB = 0;
  for (std::size_t mib : {16, 64}) {
    if (!write_pair(dir, mib)) return fail("writing the files");
    for (auto* v : {&makeTimes, &verifyTimes, &readTimes, &makeCpu, &readCpu}) v->clear();
    for (int r = 0; r < kRuns; ++r) {
      const Run p = run(plainRead);
      if (p.status != 0) return fail("reading");
      readTimes.push_back(p.seconds);
      readCpu.push_back(p.cpuSeconds);
      const Run m = run(make);
      if (m.status != 0) return fail("vlmpatch make");
      makeTimes.push_back(m.seconds);
      makeCpu.push_back(m.cpuSeconds);
      peakKiB = m.peakKiB;
      const Run v = run(verify);
      if (v.status != 0) return fail("vlmpatch verify");
      verifyTimes.push_back(v.seconds);
    }
    if (mib == 16) make16 = median(makeTimes);
  }
  std::remove(orig.c_str());
  std::remove(trans.c_str());
  std::remove(list.c_str());
  if (argc <= 2) ::rmdir(dir.c_str());

  const double m = median(makeTimes), v = median(verifyTimes), r = median(readTimes);
  const double mc = median(makeCpu), rc = median(readCpu);
  std::printf("vlmpatch make on 64 MiB: %.3f s, %.0f MiB/s (%d differences, median of %d runs)\n",
              m, 64 / m, kEntries, kRuns);
  std::printf("vlmpatch verify on 64 MiB: %.3f s, %.0f MiB/s\n", v, 64 / v);
  std::printf("plain read of both files: %.3f s\n", r);
  std::printf("make/read ratio: %.2f (goal <= 2)\n", m / r);
  std::printf("  processor time: make %.3f s, plain read %.3f s, ratio %.2f\n", mc, rc, mc / rc);
  std::printf("vlmpatch make on 16 MiB: %.3f s (64 MiB / 16 MiB: %.2f)\n", make16, m / make16);
  std::printf("vlmpatch make peak memory on 64 MiB: %.1f MiB (the two files: 128 MiB)\n",
              peakKiB / 1024.0);
  return 0;
}
