// Times apply_exe_patch on a 5 MiB executable with a full list against a
// plain CopyFile of the same file, alternating the two, and prints the
// medians and their ratio. Two parts of apply_exe_patch that a copy does not
// have are also timed on their own: the whole read into fresh memory and the
// flush of the written file.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "installer/patch/win/apply_exe_patch.h"
#include "tests/bench/bench_clock.h"

namespace {

constexpr DWORD kExeSize = 5u << 20;
constexpr int kRuns = 15;

// Writes a file; with `flushTime`, also flushes it and reports how long the
// flush took.
bool write_file(const std::string& path, const void* data, DWORD size,
                double* flushTime = nullptr) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD put = 0;
  BOOL ok = WriteFile(h, data, size, &put, nullptr) && put == size;
  if (flushTime) {
    double t = SecondsNow();
    ok = ok && FlushFileBuffers(h);
    *flushTime = SecondsNow() - t;
  }
  return CloseHandle(h) && ok;
}

// Puts a file's pending writes on disk.
bool flush_file(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const BOOL ok = FlushFileBuffers(h);
  return CloseHandle(h) && ok;
}

// Reads a file whole into a new buffer, as apply_exe_patch does.
bool read_fresh(const std::string& path, DWORD size) {
  HANDLE h =
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  std::vector<unsigned char> bytes(size);
  DWORD got = 0;
  BOOL ok = ReadFile(h, bytes.data(), size, &got, nullptr) && got == size;
  CloseHandle(h);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir;
  if (argc > 1) {
    dir = argv[1];
  } else {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    dir = std::string(temp) + "exe_patch_bench";
  }
  CreateDirectoryA(dir.c_str(), nullptr);
  const std::string exe = dir + "\\VLM.exe";
  const std::string copy = dir + "\\copy.exe";
  const std::string flushed = dir + "\\flushed.bin";
  const std::string list = dir + "\\patch-exe.txt";

  // A fixed pseudo-random executable and a list spread over all of it, in
  // the list's usual shape: decimal offsets, mixed value syntax.
  std::vector<unsigned char> bytes(kExeSize);
  unsigned state = 12345;
  auto next = [&state] { return state = state * 1103515245u + 12345u; };
  for (unsigned char& b : bytes) b = static_cast<unsigned char>(next() >> 16);
  std::string text;
  for (int k = 0; k < kPatchEntryCount; ++k) {
    unsigned offset = (next() >> 4) % kExeSize;
    unsigned value = next() >> 24;
    char hex[16];
    std::snprintf(hex, sizeof hex, "$%X", value);
    text += std::to_string(offset) + "|" + (k % 2 ? std::to_string(value) : hex) + "\r\n";
  }
  if (!write_file(exe, bytes.data(), kExeSize) ||
      !write_file(list, text.data(), static_cast<DWORD>(text.size()))) {
    std::fprintf(stderr, "cannot write the bench files in %s\n", dir.c_str());
    return 1;
  }

  std::vector<double> patch, plain, read, flush;
  for (int run = 0; run < kRuns; ++run) {
    double t0 = SecondsNow();
    if (!CopyFileA(exe.c_str(), copy.c_str(), FALSE)) {
      std::fprintf(stderr, "CopyFile failed: %lu\n", GetLastError());
      return 1;
    }
    const double t1Copy = SecondsNow();
    // The copy's data goes to disk before the patch is timed: where a flush
    // commits the file system's journal (ext4 in ordered mode, under Wine),
    // it also writes out every other file's pending data, and the patch's
    // flush would pay for the copy's.
    if (!flush_file(copy)) {
      std::fprintf(stderr, "cannot flush %s: %lu\n", copy.c_str(), GetLastError());
      return 1;
    }
    double t1 = SecondsNow();
    try {
      apply_exe_patch(list, exe);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "apply_exe_patch failed: %s\n", e.what());
      return 1;
    }
    double t2 = SecondsNow();
    plain.push_back(t1Copy - t0);
    patch.push_back(t2 - t1);

    double t3 = SecondsNow();
    double flushTime = 0;
    if (!read_fresh(exe, kExeSize) || !write_file(flushed, bytes.data(), kExeSize, &flushTime)) {
      std::fprintf(stderr, "cannot read or write the bench files in %s\n", dir.c_str());
      return 1;
    }
    read.push_back(SecondsNow() - t3);
    flush.push_back(flushTime);
  }
  DeleteFileA(exe.c_str());
  DeleteFileA(copy.c_str());
  DeleteFileA(flushed.c_str());
  DeleteFileA(list.c_str());
  RemoveDirectoryA(dir.c_str());

  const double p = Median(patch), c = Median(plain);
  std::printf("apply_exe_patch median: %.2f ms (5 MiB executable, %d entries, %d runs)\n", p * 1000,
              kPatchEntryCount, kRuns);
  std::printf("CopyFile median: %.2f ms\n", c * 1000);
  std::printf(
      "  parts timed apart: whole read into fresh memory %.2f ms, FlushFileBuffers %.2f ms\n",
      Median(read) * 1000, Median(flush) * 1000);
  std::printf("patch/copy ratio: %.2f\n", p / c);
  // The two parts a copy does not have, measured apart, against the copy:
  // where fresh memory is slow to touch they alone outweigh the rest.
  std::printf("  of it, the read into fresh memory and the flush alone: %.2f\n",
              (Median(read) + Median(flush)) / c);
  // The patch against its own floor: one read into fresh memory, one write
  // and one flush, the least that replacing the file whole can cost.
  std::printf("patch/(read+flush) ratio: %.2f\n", p / (Median(read) + Median(flush)));
  return 0;
}
