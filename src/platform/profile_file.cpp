// Profile files in memory: the line parser, the reads and the in-place edit.
#include "platform/profile_file.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace quillmend::platform {
namespace {

bool IsBlank(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view Trim(std::string_view s) {
  std::size_t b = 0;
  std::size_t e = s.size();
  while (b < e && IsBlank(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && IsBlank(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

unsigned char AsciiUpper(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - ('a' - 'A')) : c;
}

// A name as SameName compares it.
std::string Folded(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = static_cast<char>(AsciiUpper(static_cast<unsigned char>(c)));
  return folded;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(static_cast<unsigned char>(a[i])) != AsciiUpper(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

enum class LineKind { kBlank, kHead, kComment, kKey, kOther };

struct Line {
  std::size_t begin = 0;   // first byte of the line
  std::size_t indent = 0;  // first non-blank byte (== end for a blank line)
  std::size_t end = 0;     // end of the content, before CR LF or LF
  std::size_t next = 0;    // first byte of the next line
  LineKind kind = LineKind::kBlank;
  std::string_view name;   // section of a head, key of a key line
  std::string_view value;  // value of a key line, trimmed, quotes kept
};

bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

// Where the lines start: after a UTF-8 byte-order mark, which editors put
// before the first head and which would otherwise make it no head.
std::size_t FirstLineOf(std::string_view text) {
  return text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
}

// Reads the line starting at `pos`. A line ends at LF, CR LF or a CR
// alone (files saved with the old Macintosh line end).
// Requires: pos < text.size().
Line ParseLine(std::string_view text, std::size_t pos) {
  Line line;
  line.begin = pos;
  const std::size_t cut = text.find_first_of("\r\n", pos);
  if (cut == std::string_view::npos) {
    line.end = line.next = text.size();
  } else {
    line.end = cut;
    line.next = cut + 1;
    if (text[cut] == '\r' && line.next < text.size() && text[line.next] == '\n') ++line.next;
  }

  const std::string_view raw = text.substr(pos, line.end - pos);
  const std::string_view content = Trim(raw);
  line.indent = pos + static_cast<std::size_t>(content.data() - raw.data());
  if (content.empty()) {
    line.indent = line.end;
    return line;
  }
  if (content.front() == '[') {
    const std::size_t close = content.find(']');
    if (close == std::string_view::npos) {
      line.kind = LineKind::kOther;
    } else {
      line.kind = LineKind::kHead;
      line.name = Trim(content.substr(1, close - 1));
    }
    return line;
  }
  if (content.front() == ';') {
    line.kind = LineKind::kComment;
    return line;
  }
  const std::size_t eq = content.find('=');
  if (eq == std::string_view::npos) {
    line.kind = LineKind::kOther;
    return line;
  }
  line.kind = LineKind::kKey;
  line.name = Trim(content.substr(0, eq));
  line.value = Trim(content.substr(eq + 1));
  return line;
}

// Calls `visit(line)` for each line of the first section named `section`
// (its head excluded) and returns the head, or nullopt when there is none.
template <typename Visit>
std::optional<Line> ForEachLineOfSection(std::string_view text, std::string_view section,
                                         Visit visit) {
  const std::string_view wanted = Trim(section);
  std::optional<Line> head;
  for (std::size_t pos = FirstLineOf(text); pos < text.size();) {
    const Line line = ParseLine(text, pos);
    pos = line.next;
    if (line.kind == LineKind::kHead) {
      if (head) break;  // the section ends at the next head
      if (SameName(line.name, wanted)) head = line;
      continue;
    }
    if (head) visit(line);
  }
  return head;
}

std::string Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  return std::string(v);
}

bool HasLineBreakOrNul(std::string_view s) {
  return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// The text's line end: that of its first line, or CR LF when it has none,
// as the files are shared with Windows peers.
std::string_view LineEndOf(std::string_view text) {
  const std::size_t cut = text.find_first_of("\r\n");
  if (cut == std::string_view::npos) return "\r\n";
  if (text[cut] == '\n') return "\n";
  return (cut + 1 < text.size() && text[cut + 1] == '\n') ? "\r\n" : "\r";
}

bool EndsWithLineEnd(std::string_view text) { return !text.empty() && IsLineEnd(text.back()); }

bool LastLineIsBlank(std::string_view text) {
  if (text.ends_with("\r\n")) {
    text.remove_suffix(2);
  } else if (EndsWithLineEnd(text)) {
    text.remove_suffix(1);
  }
  const std::size_t cut = text.find_last_of("\r\n");
  return Trim(cut == std::string_view::npos ? text : text.substr(cut + 1)).empty();
}

std::string CheckEditArguments(std::string_view section, std::string_view key,
                               std::string_view value) {
  if (HasLineBreakOrNul(section) || HasLineBreakOrNul(key) || HasLineBreakOrNul(value))
    return "Section, key and value must not hold a line break or NUL";
  if (section.find(']') != std::string_view::npos) return "Section name must not hold \"]\"";
  if (key.empty()) return "Key name is empty";
  if (key.find('=') != std::string_view::npos) return "Key name must not hold \"=\"";
  if (key.front() == ';' || key.front() == '[')
    return "Key name must not start with \";\" or \"[\"";
  return {};
}

}  // namespace

std::optional<std::string> FindProfileValue(std::string_view text, std::string_view section,
                                             std::string_view key) {
  const std::string_view wanted = Trim(key);
  std::optional<std::string> found;
  if (wanted.empty()) return found;
  ForEachLineOfSection(text, section, [&](const Line& line) {
    if (!found && line.kind == LineKind::kKey && SameName(line.name, wanted))
      found = Unquote(line.value);
  });
  return found;
}

std::vector<std::string> ProfileKeyNames(std::string_view text, std::string_view section) {
  std::vector<std::string> names;
  // Each name once, its first spelling: a set of the names seen, folded,
  // keeps a section of many keys linear.
  std::unordered_set<std::string> seen;
  ForEachLineOfSection(text, section, [&](const Line& line) {
    if (line.kind != LineKind::kKey || line.name.empty()) return;
    if (seen.insert(Folded(line.name)).second) names.emplace_back(line.name);
  });
  return names;
}

std::vector<std::string> ProfileSectionLines(std::string_view text, std::string_view section) {
  std::vector<std::string> lines;
  ForEachLineOfSection(text, section, [&](const Line& line) {
    if (line.kind == LineKind::kBlank) return;
    if (line.kind == LineKind::kKey) {
      std::string s(line.name);
      s += '=';
      s += line.value;
      lines.push_back(std::move(s));
    } else {
      lines.emplace_back(text.substr(line.indent, line.end - line.indent));
    }
  });
  return lines;
}

ProfileIndex::ProfileIndex(std::string text) : text_(std::move(text)) {
  const std::string_view all = text_;
  Section* open = nullptr;  // the section the lines belong to; null after a repeated head
  for (std::size_t pos = FirstLineOf(all); pos < all.size();) {
    const Line line = ParseLine(all, pos);
    pos = line.next;
    if (line.kind == LineKind::kHead) {
      const auto [at, first] = sections_.try_emplace(Folded(line.name));
      open = first ? &at->second : nullptr;
      if (open != nullptr) {
        open->begin = line.begin;
        open->end = line.next;
      }
      continue;
    }
    if (open == nullptr) continue;
    open->end = line.next;
    if (line.kind != LineKind::kKey || line.name.empty()) continue;
    open->values.try_emplace(Folded(line.name), Unquote(line.value));
  }
}

const ProfileIndex::Section* ProfileIndex::Find(std::string_view section) const {
  const auto at = sections_.find(Folded(Trim(section)));
  return at == sections_.end() ? nullptr : &at->second;
}

std::optional<std::string> ProfileIndex::Value(std::string_view section, std::string_view key) const {
  const Section* s = Find(section);
  if (s == nullptr) return std::nullopt;
  const auto at = s->values.find(Folded(Trim(key)));
  if (at == s->values.end()) return std::nullopt;
  return at->second;
}

// The lists are read from the section's own text, which holds its head and
// no other, by the functions that read a whole text.
std::vector<std::string> ProfileIndex::KeyNames(std::string_view section) const {
  const Section* s = Find(section);
  if (s == nullptr) return {};
  return ProfileKeyNames(std::string_view(text_).substr(s->begin, s->end - s->begin), section);
}

std::vector<std::string> ProfileIndex::SectionLines(std::string_view section) const {
  const Section* s = Find(section);
  if (s == nullptr) return {};
  return ProfileSectionLines(std::string_view(text_).substr(s->begin, s->end - s->begin), section);
}

ProfileEdit SetProfileValue(std::string_view text, std::string_view section, std::string_view key,
                            std::string_view value) {
  ProfileEdit edit;
  const std::string_view sec = Trim(section);
  const std::string_view k = Trim(key);
  edit.message = CheckEditArguments(sec, k, value);
  if (!edit.message.empty()) return edit;
  const std::string_view eol = LineEndOf(text);

  std::optional<Line> key_line;
  std::size_t section_end = 0;  // just after the section's last non-blank line
  const std::optional<Line> head = ForEachLineOfSection(text, sec, [&](const Line& line) {
    if (line.kind == LineKind::kBlank) return;
    section_end = line.next;
    if (!key_line && line.kind == LineKind::kKey && SameName(line.name, k)) key_line = line;
  });

  std::string& out = edit.text;
  out.reserve(text.size() + sec.size() + k.size() + value.size() + 8);
  if (key_line) {
    // Rewrite the line in place, keeping its indentation and key spelling.
    out.append(text.substr(0, key_line->indent));
    out.append(key_line->name);
    out += '=';
    out.append(value);
    out.append(text.substr(key_line->end));
  } else if (head) {
    const std::size_t at = section_end > head->next ? section_end : head->next;
    out.append(text.substr(0, at));
    if (!EndsWithLineEnd(text.substr(0, at))) out.append(eol);  // last line had no line end
    out.append(k);
    out += '=';
    out.append(value);
    out.append(eol);
    out.append(text.substr(at));
  } else {
    out.append(text);
    const std::string_view lines = text.substr(FirstLineOf(text));
    if (!lines.empty()) {
      if (!EndsWithLineEnd(lines)) out.append(eol);
      // Keep a blank line between the last section and the new one.
      if (!LastLineIsBlank(lines)) out.append(eol);
    }
    out += '[';
    out.append(sec);
    out += ']';
    out.append(eol);
    out.append(k);
    out += '=';
    out.append(value);
    out.append(eol);
  }
  edit.ok = true;
  edit.message.clear();
  return edit;
}

}  // namespace quillmend::platform
