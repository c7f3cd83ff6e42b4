// How vlmpatch hands its UTF-16 text to a Windows console: in pieces. Before
// Windows 8 a console write passes through a 64 KB heap shared with the
// console, and a larger call fails whole (ERROR_NOT_ENOUGH_MEMORY), so a long
// report would show nothing. Portable, so that the rule is tested natively.
#pragma once

#include <cstddef>

// UTF-16 units per console write: 16 KB, well inside the 64 KB heap.
constexpr std::size_t kConsolePieceUnits = 8192;

// The length of the next piece of `text` (`left` units remain, `left` > 0):
// at most `limit` units, never cutting a surrogate pair or a CR LF, unless
// the piece would then be empty.
template <class Unit>
std::size_t console_piece_length(const Unit* text, std::size_t left,
                                 std::size_t limit = kConsolePieceUnits) {
  if (left <= limit) return left;
  std::size_t n = limit;
  const unsigned last = static_cast<unsigned>(text[n - 1]);
  const unsigned next = static_cast<unsigned>(text[n]);
  const bool pair = last >= 0xD800 && last <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF;
  const bool crlf = last == '\r' && next == '\n';
  if ((pair || crlf) && n > 1) --n;
  return n;
}

// Writes `length` units through `write(piece, units)`, which returns the
// units it took, 0 when it refused. Returns the units taken before the first
// refusal (all of them on success); the caller sends the rest another way.
template <class Unit, class Write>
std::size_t write_in_pieces(const Unit* text, std::size_t length, Write&& write,
                            std::size_t limit = kConsolePieceUnits) {
  std::size_t done = 0;
  while (done < length) {
    const std::size_t piece = console_piece_length(text + done, length - done, limit);
    const std::size_t taken = write(text + done, piece);
    if (taken == 0) break;
    done += taken < piece ? taken : piece;
  }
  return done;
}
