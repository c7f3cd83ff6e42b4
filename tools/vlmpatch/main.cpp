// vlmpatch's entry: the command line in, the texts out through the
// platform's writer. On Windows the arguments come as UTF-16 (wmain), so
// that a path with any letter reaches the file functions whole; inside they
// are UTF-8, as every text of the program.
#include <string>
#include <vector>

#include "tools/vlmpatch/files.h"
#include "tools/vlmpatch/release/release_package.h"
#include "tools/vlmpatch/vlmpatch.h"

#ifdef _WIN32
#include "installer/patch/win/win_text.h"
#endif

namespace {

int run(const std::vector<std::string>& args) {
  // The release commands print as they go (7-Zip's progress among them).
  if (!args.empty() && is_release_command(args[0])) return run_release_command(args);
  std::string out, err;
  const int status = run_vlmpatch(args, out, err);
  write_stream(1, out);
  write_stream(2, err);
  return status;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(narrow(argv[i]));
  return run(args);
}
#else
int main(int argc, char** argv) { return run(std::vector<std::string>(argv + 1, argv + argc)); }
#endif
