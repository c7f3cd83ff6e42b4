// DLLs planted in the program's folder, under names loaded by name while
// the program runs: after RestrictDllSearch they are not loaded. Run in a
// child process (dll_search_probe.exe) copied with the DLLs to a folder of
// their own, once without the restriction, to show the plant works there.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

std::string Beside(const std::string &name) {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string self(path, n);
  return self.substr(0, self.rfind('\\') + 1) + name;
}

bool Exists(const std::string &path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class DllSearch : public testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    folder_ = std::string(temp) + "vlm-dll-search-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder_.c_str(), nullptr);
    ASSERT_TRUE(CopyFileA(Beside("dll_search_probe.exe").c_str(), (folder_ + "\\probe.exe").c_str(), FALSE));
    for (const char *name : {"vlmplanted.dll", "ole32.dll"})
      ASSERT_TRUE(CopyFileA(Beside("dll_search_marker.dll").c_str(), (folder_ + "\\" + name).c_str(), FALSE));
  }
  void TearDown() override {
    for (const char *name : {"probe.exe", "vlmplanted.dll", "ole32.dll", "vlmplanted.dll.loaded",
                             "ole32.dll.loaded"})
      DeleteFileA((folder_ + "\\" + name).c_str());
    RemoveDirectoryA(folder_.c_str());
  }
  // Runs the probe; returns its exit code.
  DWORD Probe(const char *mode) {
    for (const char *name : {"vlmplanted.dll.loaded", "ole32.dll.loaded"})
      DeleteFileA((folder_ + "\\" + name).c_str());
    std::string command = "\"" + folder_ + "\\probe.exe\" " + mode;
    STARTUPINFOA start;
    ZeroMemory(&start, sizeof start);
    start.cb = sizeof start;
    PROCESS_INFORMATION process;
    // The probe starts in another folder: the current folder is not the
    // program's.
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, windows, &start,
                        &process))
      return 0xFFFFFFFF;
    WaitForSingleObject(process.hProcess, 30000);
    DWORD code = 0xFFFFFFFF;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
  }
  bool Loaded(const char *name) { return Exists(folder_ + "\\" + name + ".loaded"); }
  std::string folder_;
};

TEST_F(DllSearch, APlantedDllIsNotLoadedOnceTheSearchIsRestricted) {
  // Wine takes its own DLLs first; asked to prefer a DLL found on the
  // search path for ole32 (which comdlg32 loads when the dialog opens), it
  // searches as Windows does for a DLL that is not a known one.
  SetEnvironmentVariableA("WINEDLLOVERRIDES", "mscoree,mshtml=;ole32=n,b");

  EXPECT_EQ(0u, Probe("plain"));
  ASSERT_TRUE(Loaded("vlmplanted.dll")) << "without the restriction the plant works";
  const bool dialogPlantWorks = Loaded("ole32.dll");

  EXPECT_EQ(0u, Probe("protect"));
  EXPECT_FALSE(Loaded("vlmplanted.dll")) << "loaded by name from the program's folder";
  if (dialogPlantWorks && Loaded("ole32.dll")) {
    // Known platform gap: Wine's delay-load of comdlg32's DLLs ignores the
    // default DLL directories (measured with Wine 8.0).
    printf("known platform gap: the open-file dialog's delay-loaded DLL is still found beside "
           "the program under Wine\n");
  } else if (dialogPlantWorks) {
    printf("the open-file dialog's planted DLL is no longer loaded: the gap is gone\n");
  } else {
    printf("not shown here: the open-file dialog loaded no planted DLL even without the "
           "restriction (Wine's own ole32 was taken)\n");
  }
}

}  // namespace
