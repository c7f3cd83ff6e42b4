/*
 * Decides whether a path to be written collides with one being read, and whether the contents of a
 * folder or zip have the form of a package. Paths are cut into folded parts and compared part by
 * part, and the first collision found becomes the Polish refusal shown to the user. The package
 * tests work on listed entries and open no file; listed_paths turns 7-Zip's listing into the list
 * that is_package_zip takes.
 */
#include "tools/vlmpatch/release/release_paths.h"

#include <algorithm>

#include "installer/patch/listed_size.h"
#include "tools/vlmpatch/release/release_check.h"

const char kStageMarker[] = "vlmpatch-przygotowanie.txt";

namespace {

bool separator(char c) { return c == '/' || c == '\\'; }

char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Empty parts are dropped, so doubled, leading and trailing separators do not count: "C:\Gra\\tr\"
// gives c:, gra, tr. "." and ".." stay ordinary parts.
std::vector<std::string> parts_of(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (separator(c)) {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += fold(c);
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

bool known_file(const std::string& name) {
  return std::any_of(kPackageLayout.begin(), kPackageLayout.end(),
                     [&](const PackageFile& f) { return name == f.name; });
}

}  // namespace

// Whole parts are compared, so "c:/gra2" is apart from "c:/gra", while "C:\Gra\tr" (3 parts) is
// inside "c:/gra" (2 parts), the first 2 being equal.
PathRelation path_relation(const std::string& a, const std::string& b) {
  const std::vector<std::string> pa = parts_of(a), pb = parts_of(b);
  const std::size_t common = std::min(pa.size(), pb.size());
  if (!std::equal(pa.begin(), pa.begin() + common, pb.begin())) return PathRelation::apart;
  if (pa.size() == pb.size()) return PathRelation::same;
  return pa.size() > pb.size() ? PathRelation::inside : PathRelation::holds;
}

std::string overlapping_output(const std::vector<NamedPath>& outputs,
                               const std::vector<NamedPath>& inputs) {
  for (const NamedPath& o : outputs)
    for (const NamedPath& i : inputs) {
      const PathRelation r = path_relation(o.identity, i.identity);
      // `outer` excuses only an output inside the input; one that is the input or holds it is
      // still refused.
      if (r == PathRelation::apart || (r == PathRelation::inside && i.outer)) continue;
      const std::string how = r == PathRelation::same     ? " to ta sama ścieżka, co "
                              : r == PathRelation::inside ? " leżałby wewnątrz: "
                                                          : " zawierałby: ";
      return std::string(o.role) + " " + o.path + how + i.role + " " + i.path +
             ". Nic nie zostało zmienione; wybierz inny folder wydania (-o).";
    }
  return "";
}

bool is_package_layout(const std::vector<FolderEntry>& entries) {
  bool installer = false, archive = false;
  for (const FolderEntry& e : entries) {
    if (e.folder || e.link || !known_file(e.name)) return false;
    installer = installer || e.name == "Langmend.exe";
    archive = archive || e.name == "tr.7z";
  }
  return installer && archive;
}

bool is_package_zip(const std::vector<std::string>& listed, const std::string& package) {
  bool installer = false, archive = false;
  for (const std::string& p : listed) {
    if (p == package) continue;
    // The length test comes first, so that the index package.size() exists and a name follows it.
    // With package "Gra", "Gra/tr.7z" leaves "tr.7z", while "Gra2/tr.7z" fails at the separator.
    if (p.size() <= package.size() + 1 || p.compare(0, package.size(), package) != 0 ||
        !separator(p[package.size()]))
      return false;
    const std::string name = p.substr(package.size() + 1);
    if (!known_file(name)) return false;
    installer = installer || name == "Langmend.exe";
    archive = archive || name == "tr.7z";
  }
  return installer && archive;
}

std::vector<std::string> listed_paths(const std::string& listing) {
  std::vector<std::string> paths;
  for (const std::string& line : output_lines(listing))
    if (line.compare(0, 7, "Path = ") == 0) paths.push_back(line.substr(7));
  return paths;
}
