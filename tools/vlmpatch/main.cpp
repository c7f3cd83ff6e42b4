// vlmpatch's entry: the command line in, the texts out through the
// platform's writer.
#include <string>
#include <vector>

#include "tools/vlmpatch/files.h"
#include "tools/vlmpatch/release/release_package.h"
#include "tools/vlmpatch/vlmpatch.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // The release commands print as they go (7-Zip's progress among them).
  if (!args.empty() && is_release_command(args[0])) return run_release_command(args);
  std::string out, err;
  const int status = run_vlmpatch(args, out, err);
  write_stream(1, out);
  write_stream(2, err);
  return status;
}
