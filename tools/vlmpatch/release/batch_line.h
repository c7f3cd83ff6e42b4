// A line of a batch file split as cmd.exe splits it: into commands at `&`,
// `&&`, `||`, `|` and parentheses, through the prefixes `if …` and
// `for … do`, with `^` escapes and quotes; and each command's text into what
// it only shows (echo, title, the prompt of set /p), what is a comment (rem,
// ::, a label) and what cmd reads as a command, a file name or a path.
#pragma once

#include <string>
#include <vector>

struct BatchPiece {
  enum Kind { comment, shown, command } kind;
  std::string text;     // the bytes as the line holds them
  const char* shower;   // for shown text: "echo", "title", "set /p"
};

std::vector<BatchPiece> split_batch_line(const std::string& line);
