// vlminput.cfg: written and read byte for byte the way the C runtime's text
// mode stores it on Windows (CR LF line ends, Ctrl+Z ends the text), on
// every platform.
#include "config/controls/controls_file.h"

#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "config/controls/assignments.h"
#include "config/controls/cp1250.h"

char ControlsFolder[CONTROLS_FOLDER_SIZE];
bool ControlsLoaded;

namespace {

const char kFileName[] = "vlminput.cfg";
const char kTempName[] = "vlminput.tmp";  // the new file until it is complete
const int kLinesToRead = 2 * COMMAND_COUNT;
const size_t kPieceLength = 254;  // what one read of a line takes at most

#if defined(_WIN32)
const char kPathFormat[] = "%s\\%s";
#else
const char kPathFormat[] = "%s/%s";
#endif

// The command lines' fixed labels (UTF-8 here, code page 1250 in the file,
// which the game reads) and the blanks that bring every value to the same
// column.
struct CommandLine {
  const char *label;
  int padding;
};
const CommandLine kCommandLines[COMMAND_COUNT] = {
    {"Select", 3},
    {"Wyjście", 2},
    {"Różne", 4},
    {"Menu", 5},
    {"Toggle", 3},
    {"Spust", 4},
    {"RotLt", 4},
    {"RotRt", 4},
    {"Start", 4},
    {"Select", 3},
    {"W górę", 3},
    {"W dół", 4},
    {"W Lewo", 3},
    {"W prawo", 2},
};

// The path of a file in the folder; false when it does not fit, so that a
// cut-off name never stands for the file.
bool ControlsPath(const char *folder, char (&path)[CONTROLS_PATH_SIZE], const char *name = kFileName) {
  int length = snprintf(path, sizeof path, kPathFormat, folder, name);
  return length >= 0 && static_cast<size_t>(length) < sizeof path;
}

void ReportNotSaved(const char *what, const char *path) {
  char line[CONTROLS_PATH_SIZE + 64];
  snprintf(line, sizeof line, "Controls file not saved: cannot %s %s\n", what, path);
  controlsFileOps.debugLine(line);
}

// The in-place write after a refused replace, of the path that has
// `what` failed.
void ReportNotSavedInPlace(const char *what, const char *path) {
  char line[CONTROLS_PATH_SIZE + 64];
  snprintf(line, sizeof line, "Controls file not saved: cannot replace %s, nor %s it in place\n",
           path, what);
  controlsFileOps.debugLine(line);
}

// Writes `data` over the existing file at `path` without cutting it short
// first: it is opened as it is, overwritten, put on the disk, and only then
// ended where the new bytes end. Returns the step that failed, or null.
const char *WriteInPlace(const char *path, const std::string &data) {
  const ControlsFileOps &ops = controlsFileOps;
  FILE *file = ops.open(path, "r+b");
  if (!file) return "open";
  const char *failed = nullptr;
  if (ops.write(data.data(), 1, data.size(), file) != data.size())
    failed = "write";
  else if (ops.flush(file) != 0)
    failed = "flush";
  else if (ops.setEnd(file, static_cast<long>(data.size())) != 0)
    failed = "truncate";
  if (ops.close(file) != 0 && !failed) failed = "close";
  return failed;
}

// Puts the complete file `temp`, which holds `data`, in the place of
// `path`. Until that has succeeded `temp` is the only complete copy of the
// new tables (a write in place that stopped half-way leaves `path` a mix of
// new and old lines), so it is kept for the next read.
bool PutInPlace(const char *temp, const char *path, const std::string &data) {
  const ControlsFileOps &ops = controlsFileOps;
  // A hold of a scanner or the game passes in a moment: tried again, a
  // few seconds in all, before the write in place.
  ReplaceResult replaced = REPLACE_FAILED;
  for (int tries = 0; tries < REPLACE_TRIES; ++tries) {
    if (tries > 0 && ops.pause) ops.pause(REPLACE_PAUSE_MS);
    replaced = ops.replace(temp, path);
    if (replaced == REPLACED) return true;
    if (replaced == REPLACE_FAILED) break;
  }
  if (replaced == REPLACE_FAILED) {
    ReportNotSaved("replace", path);
    return false;
  }
  if (const char *failed = WriteInPlace(path, data)) {
    ReportNotSavedInPlace(failed, path);
    return false;
  }
  ops.remove(temp);
  return true;
}

void AppendCommandLines(std::string &out, const int32_t *table) {
  char line[64];
  for (int m = 0; m < COMMAND_COUNT; ++m) {
    snprintf(line, sizeof line, "%d. \"%s\"%*s%d\r\n", m + 1, Utf8ToCp1250(kCommandLines[m].label).c_str(),
             kCommandLines[m].padding, "", static_cast<int>(table[m]));
    out += line;
  }
}

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// atoi's reading, with out-of-range numbers held at the int limits.
int ReadNumber(const char *p) {
  while (IsSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t value = 0;
  for (; IsDigit(*p); ++p) {
    value = value * 10 + (*p - '0');
    if (value > static_cast<int64_t>(INT_MAX) + 1) value = static_cast<int64_t>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int>(value);
}

// One line (or piece of a longer line) as a C string: true when it carries
// a command number 1-14 and a value 0-255.
bool ReadCommandLine(const char *line, int *index, int *value) {
  if (line[0] == '\0' || strcmp(line, "\n") == 0) return false;
  const char *p = line;
  while (*p == ' ') ++p;
  if (*p == '\0') return false;
  int number = ReadNumber(p);
  *index = number == INT_MIN ? -1 : number - 1;
  // The value is the first number from three characters after the
  // command number's start on.
  size_t rest = strlen(p);
  const char *q = p + (rest < 3 ? rest : 3);
  while (*q != '\0' && !IsDigit(*q)) ++q;
  if (*q == '\0') return false;
  *value = ReadNumber(q);
  return *index >= 0 && *index < COMMAND_COUNT && *value >= 0 && *value <= 255;
}

}  // namespace

std::string FormatControlsFile() {
  std::string out;
  out += "Klawiat.\r\n";
  AppendCommandLines(out, KeyboardAssignments);
  out += "Joystick\r\n";
  AppendCommandLines(out, ControllerAssignments);
  out += "\r\nCodes\r\n\r\n";
  char line[32];
  for (int code = 0; code < 256; ++code) {
    if (strcmp(KeyName(code), "NONE") == 0) continue;
    snprintf(line, sizeof line, "%s   %i\r\n", KeyName(code), code);
    out += line;
  }
  return out;
}

namespace {

// Reads the text as the C runtime's text mode gives it: CR LF becomes LF
// and Ctrl+Z ends the text. Source: int next() giving a byte or EOF.
template <typename Source>
class TextReader {
 public:
  explicit TextReader(Source &source) : source_(source) {}

  int Get() {
    if (ended_) return EOF;
    int c = ahead_ != kNone ? ahead_ : source_.next();
    ahead_ = kNone;
    if (c == 0x1A || c == EOF) {
      ended_ = true;
      return EOF;
    }
    if (c == '\r') {
      int following = source_.next();
      if (following == '\n') return '\n';
      ahead_ = following;
    }
    return c;
  }

 private:
  static const int kNone = -2;
  Source &source_;
  int ahead_ = kNone;
  bool ended_ = false;
};

template <typename Source>
int ParseLines(Source &source) {
  TextReader<Source> reader(source);
  int accepted = 0;
  char piece[kPieceLength + 1];
  while (accepted < kLinesToRead) {
    size_t length = 0;
    int c = EOF;
    while (length < kPieceLength && (c = reader.Get()) != EOF) {
      piece[length++] = static_cast<char>(c);
      if (c == '\n') break;
    }
    if (length == 0) break;  // end of the text
    piece[length] = '\0';  // an embedded zero ends the piece early, as in C
    int index, value;
    if (!ReadCommandLine(piece, &index, &value)) continue;
    int32_t *table = accepted < COMMAND_COUNT ? KeyboardAssignments : ControllerAssignments;
    table[index] = value;
    ++accepted;
  }
  return accepted;
}

struct MemorySource {
  const char *data;
  size_t size;
  size_t pos;
  int next() { return pos < size ? static_cast<unsigned char>(data[pos++]) : EOF; }
};

struct FileSource {
  FILE *file;
  int next() { return getc(file); }
};

}  // namespace

int ParseControlsFile(const char *data, size_t size) {
  MemorySource source = {data, size, 0};
  return ParseLines(source);
}

namespace {

// Reads a whole file of at most `limit` bytes; false when it cannot be
// read or is larger.
bool ReadWholeFile(const char *path, std::string *data, size_t limit) {
  FILE *file = OpenControlsPath(path, "rb");
  if (!file) return false;
  data->clear();
  char piece[4096];
  size_t got;
  while ((got = fread(piece, 1, sizeof piece, file)) > 0 && data->size() <= limit)
    data->append(piece, got);
  bool whole = !ferror(file) && data->size() <= limit;
  fclose(file);
  return whole;
}

// A complete vlminput.tmp is what the last save could not put in place:
// newer than vlminput.cfg, which a write in place that stopped half-way may
// have left a mix of new and old lines. Its tables are taken and the file
// put in place; an incomplete one leaves the tables as they were.
bool ReadPendingFile(const char *temp, const char *path) {
  std::string data;
  if (!ReadWholeFile(temp, &data, 64 * 1024)) return false;
  int32_t keyboard[COMMAND_COUNT], controller[COMMAND_COUNT];
  memcpy(keyboard, KeyboardAssignments, sizeof keyboard);
  memcpy(controller, ControllerAssignments, sizeof controller);
  if (ParseControlsFile(data.data(), data.size()) != kLinesToRead) {
    memcpy(KeyboardAssignments, keyboard, sizeof keyboard);
    memcpy(ControllerAssignments, controller, sizeof controller);
    return false;
  }
  PutInPlace(temp, path, data);
  return true;
}

}  // namespace

bool ReadControlsFile(const char *folder) {
  char path[CONTROLS_PATH_SIZE], temp[CONTROLS_PATH_SIZE];
  if (!ControlsPath(folder, path)) return false;
  if (ControlsPath(folder, temp, kTempName) && ReadPendingFile(temp, path)) return true;
  FILE *file = OpenControlsPath(path, "rb");
  if (!file) return false;
  FileSource source = {file};
  int accepted = ParseLines(source);
  fclose(file);
  return accepted == kLinesToRead;
}

bool WriteControlsFileTo(const char *folder) {
  char path[CONTROLS_PATH_SIZE], temp[CONTROLS_PATH_SIZE];
  if (!ControlsPath(folder, path) || !ControlsPath(folder, temp, kTempName)) return false;
  // A short file would be rejected at the next start and replaced by the
  // defaults: the old file stays until the new one is complete on disk.
  const ControlsFileOps &ops = controlsFileOps;
  FILE *file = ops.open(temp, "wb");
  if (!file) {
    ReportNotSaved("create", temp);
    return false;
  }
  std::string data = FormatControlsFile();
  const char *failed = nullptr;
  if (ops.write(data.data(), 1, data.size(), file) != data.size())
    failed = "write";
  else if (ops.flush(file) != 0)
    failed = "flush";
  if (ops.close(file) != 0 && !failed) failed = "close";
  if (failed) {
    ops.remove(temp);
    ReportNotSaved(failed, temp);
    return false;
  }
  return PutInPlace(temp, path, data);
}

bool WriteControlsFile() {
  // Only tables that were loaded in this run go to the file, and only into
  // the game folder: without the controls page the tables hold zeros or the
  // first run's defaults, not the player's assignments, and an empty folder
  // would name the root of the current drive.
  if (!ControlsLoaded || ControlsFolder[0] == '\0') return true;
  return WriteControlsFileTo(ControlsFolder);
}
