/*
 * Does the file work through the Win32 ANSI calls and shows text on the console. Failures are
 * returned as system_error_text of the last error, taken before another call can change it.
 * write_file_replacing fills a temporary file, closes it and moves it over the target.
 * write_stream tries three ways in turn: raw bytes when redirected, Unicode on a console, and
 * bytes in the console's own code page for whatever the Unicode write did not take.
 */
#include <windows.h>

#include <vector>

#include "installer/patch/win/apply_exe_patch.h"
#include "installer/patch/patch_trailer.h"
#include "installer/patch/win/win_file.h"
#include "tools/vlmpatch/console_pieces.h"
#include "tools/vlmpatch/files.h"

namespace {

// The separator is kept: "C:\a.exe" gives "C:\" and "C:a.exe" gives "C:", the current folder of
// that drive. Without it "C:\a.exe" would also come out as "C:".
std::string folder_of(const std::string& path) {
  const std::string::size_type cut = path.find_last_of("\\/:");
  if (cut == std::string::npos) return ".";
  return path.substr(0, cut + 1);
}

// vlmpatch's texts are in code page 1250, whatever the system's ANSI one.
const UINT kTextCodePage = 1250;

// Writes all bytes, in pieces small enough for a console (WriteFile to a
// console goes through the same 64 KB heap before Windows 8). False when the
// handle refuses.
bool write_bytes(HANDLE h, const char* p, std::size_t size) {
  while (size > 0) {
    DWORD put = 0;
    // The limit counts bytes here, not UTF-16 units: 20000 bytes go out as 8192, 8192 and 3616
    // when each write is taken whole.
    const DWORD want = static_cast<DWORD>(size < kConsolePieceUnits ? size : kConsolePieceUnits);
    // A write that succeeds with nothing taken counts as a refusal, else the loop would never end.
    if (!WriteFile(h, p, want, &put, nullptr) || put == 0) return false;
    p += put;
    size -= put;
  }
  return true;
}

// Access 0 asks for the metadata alone, and the full sharing flags let the open succeed beside
// other users of the file.
bool file_identity(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
  FileHandle h(CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, 0, nullptr));
  return h.valid() && GetFileInformationByHandle(h.get(), &info);
}

}  // namespace

std::string read_file(const std::string& path, FileBytes& out, std::uint32_t* crc) {
  // Sharing for reading alone keeps writers out, so the content cannot change between the size
  // query and the last read.
  FileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.valid()) return system_error_text(GetLastError());
  DWORD high = 0;
  const DWORD low = GetFileSize(file.get(), &high);
  // 0xFFFFFFFF is also a possible low half of a real size, so the last error decides whether the
  // call failed.
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return system_error_text(GetLastError());
  // From 4 GB up the file is refused; below that `low` is the whole size and the DWORD counters
  // cannot overflow.
  if (high != 0) return system_error_text(ERROR_FILE_TOO_LARGE);
  out.data.reset(new unsigned char[low ? low : 1]);
  out.size = low;
  std::uint32_t sum = 0;
  DWORD done = 0;
  const DWORD piece = 1 << 20;
  while (done < low) {
    DWORD got = 0;
    const DWORD want = low - done < piece ? low - done : piece;
    if (!ReadFile(file.get(), out.data.get() + done, want, &got, nullptr))
      return system_error_text(GetLastError());
    if (got == 0) return system_error_text(ERROR_HANDLE_EOF);
    if (crc) sum = crc32_update(sum, out.data.get() + done, got);
    done += got;
  }
  if (crc) *crc = sum;
  return "";
}

std::string write_file_replacing(const std::string& path, const void* data, std::size_t size) {
  char temp[MAX_PATH];
  // With 0 as its number the call picks a free name and creates the file. It lies in the target's
  // folder because the move below, without MOVEFILE_COPY_ALLOWED, cannot cross volumes.
  if (!GetTempFileNameA(folder_of(path).c_str(), "vlp", 0, temp)) return system_error_text(GetLastError());
  // Keeps the first error. The block below ends the handle's life before the move or the delete,
  // which its sharing mode of 0 would block.
  DWORD error = NO_ERROR;
  {
    FileHandle file(CreateFileA(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr));
    if (!file.valid()) {
      error = GetLastError();
    } else {
      const unsigned char* p = static_cast<const unsigned char*>(data);
      std::size_t left = size;
      while (error == NO_ERROR && left > 0) {
        DWORD put = 0;
        const DWORD want = left < (1u << 20) ? static_cast<DWORD>(left) : (1u << 20);
        if (!WriteFile(file.get(), p, want, &put, nullptr))
          error = GetLastError();
        else if (put == 0)
          error = ERROR_WRITE_FAULT;
        p += put;
        left -= put;
      }
      if (error == NO_ERROR && !FlushFileBuffers(file.get())) error = GetLastError();
      if (!file.close() && error == NO_ERROR) error = GetLastError();
    }
  }
  if (error == NO_ERROR &&
      !MoveFileExA(temp, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    error = GetLastError();
  // Reached from a failure at any step after the temporary file was created, so that none stays
  // behind.
  if (error != NO_ERROR) {
    DeleteFileA(temp);
    return system_error_text(error);
  }
  return "";
}

// The volume's serial number and the two halves of the file index together identify a file. A path
// that cannot be opened makes the answer false.
bool same_file(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION ia, ib;
  return file_identity(a, ia) && file_identity(b, ib) &&
         ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
         ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

std::string replace_executable(const std::string& listPath, const std::string& exePath,
                               const unsigned char*, std::size_t) {
  // Works from the paths, so the patched bytes passed in go unused. Nothing is caught here: a
  // PatchError reaches the caller.
  apply_exe_patch(listPath, exePath);
  return "";
}

void write_stream(int stream, const std::string& text) {
  HANDLE h = GetStdHandle(stream == 2 ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  if (h == INVALID_HANDLE_VALUE || h == nullptr || text.empty()) return;
  DWORD mode;
  // The call fails for a handle that is not a console, which is how a file or pipe is told apart.
  if (!GetConsoleMode(h, &mode)) {
    // Redirected: the code page 1250 bytes as they are.
    write_bytes(h, text.data(), text.size());
    return;
  }
  // A console shows its own (OEM) code page: hand it the text as Unicode.
  const int n = MultiByteToWideChar(kTextCodePage, 0, text.data(), static_cast<int>(text.size()),
                                    nullptr, 0);
  if (n <= 0) return;
  // The length was passed explicitly, so `n` counts no terminating NUL and the vector holds the
  // text alone.
  std::vector<wchar_t> wide(n);
  MultiByteToWideChar(kTextCodePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  const std::size_t shown =
      write_in_pieces(wide.data(), wide.size(), [h](const wchar_t* piece, std::size_t units) {
        // A failure becomes 0, which stops write_in_pieces; `shown` then marks where the fallback
        // below must resume.
        DWORD put = 0;
        return WriteConsoleW(h, piece, static_cast<DWORD>(units), &put, nullptr) ? put : 0;
      });
  if (shown == wide.size()) return;
  // The console refused: the rest as bytes in its own code page, each piece
  // converted whole so that no character is cut.
  UINT codePage = GetConsoleOutputCP();
  if (codePage == 0) codePage = CP_OEMCP;
  write_in_pieces(wide.data() + shown, wide.size() - shown,
                  [h, codePage](const wchar_t* piece, std::size_t units) -> std::size_t {
                    const int size = WideCharToMultiByte(codePage, 0, piece, static_cast<int>(units),
                                                         nullptr, 0, nullptr, nullptr);
                    if (size <= 0) return 0;
                    std::string bytes(size, '\0');
                    WideCharToMultiByte(codePage, 0, piece, static_cast<int>(units), &bytes[0], size,
                                        nullptr, nullptr);
                    // Answers in UTF-16 units, as write_in_pieces expects, though bytes were
                    // written: the two counts differ in a multi-byte code page.
                    return write_bytes(h, bytes.data(), bytes.size()) ? units : 0;
                  });
}
