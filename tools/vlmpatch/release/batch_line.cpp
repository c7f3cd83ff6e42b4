#include "tools/vlmpatch/release/batch_line.h"

#include <cctype>
#include <cstring>

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }
// Besides blanks, cmd takes these as separators between a command's name
// and its first argument, and before the name.
bool separator(char c) { return blank(c) || c == ',' || c == ';' || c == '='; }
bool operator_char(char c) { return c == '&' || c == '|' || c == '<' || c == '>'; }

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

class Parser {
 public:
  explicit Parser(const std::string& line) : s_(line) {}

  std::vector<BatchPiece> run() {
    // A label or a "::" comment: the whole line, and only at its start.
    std::size_t at = 0;
    while (at < s_.size() && (separator(s_[at]) || s_[at] == '@')) ++at;
    if (at < s_.size() && s_[at] == ':') {
      add(BatchPiece::comment, s_.substr(at));
      return pieces_;
    }
    sequence(0);
    return pieces_;
  }

 private:
  bool end() const { return i_ >= s_.size(); }
  char peek(std::size_t ahead = 0) const { return i_ + ahead < s_.size() ? s_[i_ + ahead] : '\0'; }
  void skip_blanks() {
    while (!end() && blank(s_[i_])) ++i_;
  }
  void add(BatchPiece::Kind kind, const std::string& text, const char* shower = "") {
    if (text.find_first_not_of(" \t") != std::string::npos) pieces_.push_back({kind, text, shower});
  }

  // Commands joined by & && || | until the line's end, or a ")" that closes
  // a block of `depth`.
  void sequence(int depth) {
    for (;;) {
      const std::size_t before = i_;
      command(depth);
      skip_blanks();
      if (end()) return;
      if (s_[i_] == ')') {
        if (depth > 0) return;
        ++i_;  // a stray ")" outside a block: cmd ignores the rest of that command
        continue;
      }
      if (s_[i_] == '&' || s_[i_] == '|') {
        const char op = s_[i_++];
        if (peek() == op) ++i_;
        continue;
      }
      if (i_ == before) ++i_;  // never stand still
    }
  }

  // One token: up to a blank or an operator outside quotes, ^ escapes
  // taken; `stop` adds characters that end it.
  std::string token(int depth, const char* stop = "") {
    skip_blanks();
    std::string t;
    bool quoted = false;
    while (!end()) {
      const char c = s_[i_];
      if (c == '"') quoted = !quoted;
      if (!quoted) {
        if (blank(c) || operator_char(c) || (depth > 0 && c == ')') || std::strchr(stop, c)) break;
        if (c == '^' && i_ + 1 < s_.size()) {
          t += c;
          t += s_[i_ + 1];
          i_ += 2;
          continue;
        }
      }
      t += c;
      ++i_;
    }
    return t;
  }

  // A redirection at i_ ("<", ">", ">>", ">&", with the file or handle
  // after it): the target is a file name.
  void redirection(int depth) {
    while (!end() && (s_[i_] == '<' || s_[i_] == '>')) ++i_;
    if (peek() == '&') {
      ++i_;
      token(depth);  // a handle
      return;
    }
    add(BatchPiece::command, token(depth));
  }

  // The rest of a command up to its end: the text that is shown (or, with
  // `kind` command, its arguments), with the redirections' targets apart.
  void rest(int depth, BatchPiece::Kind kind, const char* shower = "") {
    std::string text;
    bool quoted = false;
    while (!end()) {
      const char c = s_[i_];
      if (c == '"') quoted = !quoted;
      if (!quoted) {
        if (c == '&' || c == '|' || (depth > 0 && c == ')')) break;
        if (c == '<' || c == '>') {
          // A handle's digit before > belongs to the redirection.
          if (!text.empty() && std::isdigit(static_cast<unsigned char>(text.back())) &&
              (text.size() == 1 || blank(text[text.size() - 2])))
            text.pop_back();
          add(kind, text, shower);
          text.clear();
          redirection(depth);
          continue;
        }
        if (c == '^' && i_ + 1 < s_.size()) {
          text += s_.substr(i_, 2);
          i_ += 2;
          continue;
        }
      }
      text += c;
      ++i_;
    }
    add(kind, text, shower);
  }

  void command(int depth) {
    while (!end() && (separator(s_[i_]) || s_[i_] == '@')) ++i_;
    if (end()) return;
    // cmd nests blocks and prefixes far less deep than a hostile line could;
    // beyond that the rest is read as one command.
    struct Nest {
      int& n;
      explicit Nest(int& count) : n(++count) {}
      ~Nest() { --n; }
    } nest(nesting_);
    if (nesting_ > 64) {
      rest(depth, BatchPiece::command);
      return;
    }
    if (s_[i_] == '(') {
      ++i_;
      sequence(depth + 1);
      if (peek() == ')') ++i_;
      // Redirections after a block apply to it.
      skip_blanks();
      while (peek() == '<' || peek() == '>') {
        redirection(depth);
        skip_blanks();
      }
      return;
    }
    if (s_[i_] == '<' || s_[i_] == '>') {
      redirection(depth);
      command(depth);
      return;
    }
    const std::size_t start = i_;
    const std::string word = token(depth, "(,;=+/");
    std::string name = lower(word);
    char after = peek();
    // "echo." "echo:" "echo\" "echo[" "echo+": the character ends the name.
    for (const char* shower : {"echo", "title"}) {
      const std::size_t n = std::strlen(shower);
      if (name.size() > n && name.compare(0, n, shower) == 0 && std::strchr(".:\\[]+", name[n])) {
        i_ = start + n;
        name = shower;
        after = peek();
      }
    }
    if (name == "rem") {
      // cmd stops reading the line at rem: & and | in it do nothing.
      add(BatchPiece::comment, s_.substr(start));
      i_ = s_.size();
      return;
    }
    if (name == "echo" || name == "title") {
      // "echo." "echo:" "echo(" show what follows the character.
      if (!end() && (separator(after) || std::strchr(".:(/\\+[]", after))) ++i_;
      if (name == "echo" && !end()) {
        const std::size_t save = i_;
        const std::string w = lower(token(depth));
        if ((w == "on" || w == "off") && (end() || blank(peek()) || operator_char(peek()))) return;
        i_ = save;
      }
      rest(depth, BatchPiece::shown, name == "echo" ? "echo" : "title");
      return;
    }
    if (name == "set") {
      const std::size_t save = i_;
      if (lower(token(depth)) == "/p") {
        // set /p NAME=PROMPT: the prompt is shown; the name is the command's.
        skip_blanks();
        std::size_t eq = i_;
        while (eq < s_.size() && s_[eq] != '=' && !operator_char(s_[eq])) ++eq;
        if (eq < s_.size() && s_[eq] == '=') {
          add(BatchPiece::command, word + " /p " + s_.substr(i_, eq - i_));
          i_ = eq + 1;
          rest(depth, BatchPiece::shown, "set /p");
          return;
        }
      }
      i_ = save;
    }
    if (name == "if") {
      condition(depth, word);
      command(depth);
      skip_blanks();
      const std::size_t save = i_;
      if (lower(token(depth)) == "else") command(depth);
      else i_ = save;
      return;
    }
    if (name == "for") {
      // for [options] %%v in (set) do command: the set names files.
      std::string head = word;
      while (!end()) {
        const std::string t = token(depth, "(");
        if (t.empty() && peek() != '(') break;
        if (peek() == '(' && t.empty()) {
          const std::size_t close = s_.find(')', i_);
          const std::size_t stop = close == std::string::npos ? s_.size() : close;
          add(BatchPiece::command, s_.substr(i_ + 1, stop - i_ - 1));
          i_ = close == std::string::npos ? s_.size() : close + 1;
          continue;
        }
        if (lower(t) == "do") {
          add(BatchPiece::command, head);
          command(depth);
          return;
        }
        head += " " + t;
      }
      add(BatchPiece::command, head);
      return;
    }
    // Any other command: its name and arguments are what cmd reads.
    i_ = start;
    rest(depth, BatchPiece::command);
  }

  // if [/i] [not] errorlevel N | exist PATH | defined NAME | A==B | A op B
  void condition(int depth, const std::string& word) {
    std::string head = word;
    std::string t = token(depth);
    while (lower(t) == "/i" || lower(t) == "not") {
      head += " " + t;
      t = token(depth);
    }
    const std::string kind = lower(t);
    if (kind == "errorlevel" || kind == "exist" || kind == "defined" || kind == "cmdextversion") {
      head += " " + t + " " + token(depth);
    } else if (t.find("==") != std::string::npos) {
      // "a==b" in one token, or "a==" "b".
      head += " " + t;
      if (t.size() >= 2 && t.compare(t.size() - 2, 2, "==") == 0) head += token(depth);
    } else {
      skip_blanks();
      if (peek() == '=' && peek(1) == '=') {
        i_ += 2;
        head += " " + t + "==" + token(depth);
      } else {
        const std::string op = token(depth);
        head += " " + t + " " + op + " " + token(depth);
      }
    }
    add(BatchPiece::command, head);
  }

  const std::string& s_;
  std::size_t i_ = 0;
  int nesting_ = 0;
  std::vector<BatchPiece> pieces_;
};

}  // namespace

std::vector<BatchPiece> split_batch_line(const std::string& line) { return Parser(line).run(); }
