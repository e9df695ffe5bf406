// MARCXML in: the first record of a MARCXML text read into the record, and
// the two menders of faulty diacritics.
//
// The text is read once, front to back, as XML: elements are known by their
// local name whatever their prefix, attribute values and CDATA sections are
// read as XML reads them, and comments, instructions and declarations are
// passed over (no entity of a document type is ever expanded). A record
// whose elements do not nest (an end tag missing, or one without its start)
// or nest more than 16 levels deep is refused whole, with the reason in
// XmlRecordInErrorText: guessing where a lost end tag belonged would make
// fields of other fields' pieces, and time and memory stay linear in the
// text. A sound record is written in the exchange format and loaded as
// one, so that it is the record that load gives for the same leader and
// fields; what of it cannot be used (a field without a tag of three
// digits, a subfield without a code) is dropped with a note, and elements
// of other names are passed over.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "charset/utf8_char_class.h"
#include "charset/utf8_encode.h"
#include "common/ascii.h"
#include "marc/convert/convert_internal.h"
#include "marc/record/byte_scan.h"
#include "marc/record/record_internal.h"
#include "marc/utf8_marc_record.h"
#include "marc/xml/xml_internal.h"

namespace quillmend::marc {

namespace {

constexpr size_t kNone = std::string_view::npos;
// Levels of elements inside a record: a record needs two (field and
// subfield); deeper nesting is no MARCXML, and unbounded nesting would be
// unbounded state.
constexpr size_t kMaxLevels = 16;

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// An octet that may begin a name: a letter, "_", ":" or any octet of a
// character beyond ASCII.
bool IsNameStart(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':' || u >= 0x80;
}

// The octets that end a name.
constexpr std::array<bool, 256> kNameStops = [] {
  std::array<bool, 256> stops{};
  for (const char c : std::string_view(" \t\r\n/><=")) stops[static_cast<unsigned char>(c)] = true;
  return stops;
}();

// The same octets as a set the byte scanners test 16 at a time.
constexpr scan::Either kNameStopSet{
    scan::Either{scan::Either{scan::Octet{' '}, scan::Octet{'\t'}}, scan::Either{scan::Octet{'\r'}, scan::Octet{'\n'}}},
    scan::Either{scan::Either{scan::Octet{'/'}, scan::Octet{'>'}}, scan::Either{scan::Octet{'<'}, scan::Octet{'='}}}};

std::string_view LocalName(std::string_view name) {
  const void* const colon = name.empty() ? nullptr : memrchr(name.data(), ':', name.size());
  if (colon == nullptr) return name;
  return name.substr(static_cast<size_t>(static_cast<const char*>(colon) - name.data()) + 1);
}

// Whether the `n` octets at `a` and at `b` are the same, `n` a name's
// length: it varies little from one tag to the next, so the branches on it
// are foreseen, where the library's compare of a length not known here is a
// call that branches on the octets.
bool SameOctets(const char* a, const char* b, size_t n) {
  if (n > 16) return std::memcmp(a, b, n) == 0;
  if (n >= 8) {
    std::uint64_t x[4];
    std::memcpy(&x[0], a, 8);
    std::memcpy(&x[1], b, 8);
    std::memcpy(&x[2], a + n - 8, 8);
    std::memcpy(&x[3], b + n - 8, 8);
    return ((x[0] ^ x[1]) | (x[2] ^ x[3])) == 0;
  }
  if (n >= 4) {
    std::uint32_t x[4];
    std::memcpy(&x[0], a, 4);
    std::memcpy(&x[1], b, 4);
    std::memcpy(&x[2], a + n - 4, 4);
    std::memcpy(&x[3], b + n - 4, 4);
    return ((x[0] ^ x[1]) | (x[2] ^ x[3])) == 0;
  }
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// Names compared by their size first: a switch, not a call per name.
bool NameIs(std::string_view name, std::string_view known) {
  return name.size() == known.size() && std::memcmp(name.data(), known.data(), known.size()) == 0;
}

// A stretch of ParsedRecord::texts, or, for a text taken in one piece as
// nearly every one is, of the text read (`direct`), which is not copied.
struct Span {
  size_t at = 0;
  size_t size = 0;
  const char* direct = nullptr;
};

struct ParsedSubfield {
  char code;
  bool has_code;  // a code attribute of one octet
  // A code attribute of two octets or more, as the number of its value in
  // ParsedRecord::long_codes plus one; 0 for any other.
  std::uint32_t long_code;
  Span text;  // as written, references kept (see MarcXmlScan::Capture)
  size_t at;  // the start tag's byte in the text
};

struct ParsedField {
  std::string tag;
  bool has_tag = false;
  char ind1 = ' ';
  char ind2 = ' ';
  bool control = false;  // a controlfield element
  Span text;             // a control field's
  size_t first_subfield = 0;
  size_t subfields = 0;
  size_t at = 0;  // the start tag's byte in the text
};

// What one record of the text holds, as written. `error` is the reason it
// is refused; "" when it is not.
struct ParsedRecord {
  std::string texts;
  const char* read_end = nullptr;  // the end of the text read
  bool has_leader = false;
  Span leader;
  std::vector<ParsedField> fields;
  std::vector<ParsedSubfield> subfields;
  std::vector<std::string> long_codes;
  std::string error;
};

// The decoding of character references XML itself defines: the five
// predefined entities and numeric references to characters. Any other
// "&" is taken as it stands.
void AppendXmlDecoded(std::string_view raw, std::string& out) {
  for (size_t p = 0; p < raw.size();) {
    const size_t amp = raw.find('&', p);
    out.append(raw.substr(p, amp == kNone ? kNone : amp - p));
    if (amp == kNone) return;
    p = amp + 1;
    const size_t semi = raw.find(';', p);
    const std::string_view name = semi == kNone ? std::string_view() : raw.substr(p, semi - p);
    char32_t value = 0;
    bool known = true;
    if (name == "lt") {
      value = '<';
    } else if (name == "gt") {
      value = '>';
    } else if (name == "amp") {
      value = '&';
    } else if (name == "quot") {
      value = '"';
    } else if (name == "apos") {
      value = '\'';
    } else if (name.size() > 1 && name[0] == '#') {
      const bool hex = name[1] == 'x';
      const std::string_view digits = name.substr(hex ? 2 : 1);
      known = !digits.empty() && digits.size() <= 8;
      for (const char c : digits) {
        const int d = c >= '0' && c <= '9'                    ? c - '0'
                      : hex && c >= 'a' && c <= 'f'           ? c - 'a' + 10
                      : hex && c >= 'A' && c <= 'F'           ? c - 'A' + 10
                                                              : -1;
        if (d < 0) known = false;
        if (known) value = value * (hex ? 16 : 10) + static_cast<char32_t>(d);
      }
      known = known && value > 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
    } else {
      known = false;
    }
    if (!known) {
      out.push_back('&');
      continue;
    }
    charset::AppendUtf8(value, out);
    p = semi + 1;
  }
}

// The attributes of a start tag the reader uses, each value decoded; the
// first of each name counts.
struct FieldAttributes {
  std::string tag;
  std::string ind1;
  std::string ind2;
  std::string code;
  bool has_tag = false;
  bool has_ind1 = false;
  bool has_ind2 = false;
  bool has_code = false;

  void Clear() { has_tag = has_ind1 = has_ind2 = has_code = false; }
  // The value of the attribute `name`, to be filled in, or null when the
  // reader has no use for it or has one already.
  std::string* Slot(std::string_view name) {
    const auto take = [](bool& has, std::string& value) {
      if (has) return static_cast<std::string*>(nullptr);
      has = true;
      value.clear();
      return &value;
    };
    if (name.size() == 3) return NameIs(name, "tag") ? take(has_tag, tag) : nullptr;
    if (name.size() != 4) return nullptr;
    if (NameIs(name, "code")) return take(has_code, code);
    if (NameIs(name, "ind1")) return take(has_ind1, ind1);
    if (NameIs(name, "ind2")) return take(has_ind2, ind2);
    return nullptr;
  }
};

// The scan of one MARCXML text into a ParsedRecord.
class MarcXmlScan {
 public:
  MarcXmlScan(std::string_view text, ParsedRecord& out) : t_(text), out_(out) {
    out_.read_end = text.data() + text.size();
    // Room for what a record's text usually holds, taken once.
    out_.fields.reserve(text.size() / 128);
    out_.subfields.reserve(text.size() / 48);
  }

  // Reads up to the end of the first record element (or of the text).
  void Run() {
    while (!done_ && p_ < t_.size()) {
      // Inline, 16 at a time: most texts between tags are short.
      const size_t lt = scan::FindFirst(t_, p_, scan::Octet{'<'});
      Capture(t_.substr(p_, lt - p_));
      if (lt == t_.size()) break;
      p_ = lt;
      if (!Markup()) return;
    }
    if (!done_ && !open_.empty()) {
      const Open& last = open_.back();
      Fail("<" + std::string(last.name) + "> at byte " + std::to_string(last.at) + " has no end tag");
    }
  }

 private:
  enum class Taking { kNothing, kLeader, kControl, kSubfield };
  struct Open {
    std::string_view name;
    size_t at;
  };

  bool Fail(std::string reason) {
    out_.error = std::move(reason);
    return false;
  }
  bool CutShort(size_t at, std::string_view what) {
    return Fail("the text ends inside the " + std::string(what) + " at byte " + std::to_string(at));
  }

  // The span of the text being taken. Spans live in vectors that grow only
  // while nothing is taken.
  Span& Taken() {
    switch (taking_) {
      case Taking::kLeader: return out_.leader;
      case Taking::kControl: return out_.fields.back().text;
      default: return out_.subfields.back().text;
    }
  }
  // Text of the element being taken, as written: its references are
  // decoded later, with the rest of the text's treatment.
  void Capture(std::string_view raw) {
    if (taking_ == Taking::kNothing || raw.empty()) return;
    Span& taken = Taken();
    if (taken.size == 0) {
      taken.direct = raw.data();
      taken.size = raw.size();
      return;
    }
    Copied(taken);
    out_.texts.append(raw);
    taken.size += raw.size();
  }
  // A text taken in pieces is put together in ParsedRecord::texts, where
  // nothing has been put since its element began.
  void Copied(Span& taken) {
    if (taken.direct == nullptr) return;
    taken.at = out_.texts.size();
    out_.texts.append(taken.direct, taken.size);
    taken.direct = nullptr;
  }
  // A CDATA section holds its text as it stands: its "&" is written as a
  // reference, so that decoding gives it back and nothing more.
  void CaptureLiteral(std::string_view raw) {
    if (taking_ == Taking::kNothing) return;
    Copied(Taken());
    const size_t before = out_.texts.size();
    for (size_t p = 0; p < raw.size();) {
      const size_t amp = raw.find('&', p);
      out_.texts.append(raw.substr(p, amp == kNone ? kNone : amp - p));
      if (amp == kNone) break;
      out_.texts.append("&amp;");
      p = amp + 1;
    }
    Taken().size += out_.texts.size() - before;
  }

  // At a "<": the markup it opens, or text when it opens none.
  bool Markup() {
    const size_t open = p_;
    const char next = open + 1 < t_.size() ? t_[open + 1] : '\0';
    if (next == '/' && open + 2 < t_.size() && IsNameStart(t_[open + 2])) return EndTag(open);
    if (IsNameStart(next)) return PlainSubfieldStart(open) || PlainDataFieldStart(open) || StartTag(open);
    const std::string_view rest = t_.substr(open);
    if (rest.starts_with("<!--")) return PassOver(open, 4, "-->", "comment");
    if (rest.starts_with("<![CDATA[")) {
      const size_t end = t_.find("]]>", open + 9);
      if (end == kNone) return CutShort(open, "CDATA section");
      CaptureLiteral(t_.substr(open + 9, end - open - 9));
      p_ = end + 3;
      return true;
    }
    if (rest.starts_with("<?")) return PassOver(open, 2, "?>", "processing instruction");
    if (rest.starts_with("<!")) return Declaration(open);
    // A "<" that opens no markup is taken as text.
    Capture("<");
    p_ = open + 1;
    return true;
  }

  bool PassOver(size_t open, size_t skip, std::string_view close, std::string_view what) {
    const size_t end = t_.find(close, open + skip);
    if (end == kNone) return CutShort(open, what);
    p_ = end + close.size();
    return true;
  }

  // A declaration (a document type) up to the ">" outside quotes and
  // outside its bracketed internal subset, which is not read.
  bool Declaration(size_t open) {
    char quote = 0;
    int depth = 0;
    for (size_t p = open + 2; p < t_.size(); ++p) {
      const char c = t_[p];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '[') {
        ++depth;
      } else if (c == ']') {
        if (depth > 0) --depth;
      } else if (c == '>' && depth == 0) {
        p_ = p + 1;
        return true;
      }
    }
    return CutShort(open, "declaration");
  }

  // The name that starts at `p`: up to white space, "/", ">", "<" or "=".
  std::string_view NameAt(size_t p) const {
    const char* const begin = t_.data() + p;
    const char* const end = t_.data() + t_.size();
    const char* c = begin;
    for (; end - c >= 16; c += 16)
      if (const unsigned found = scan::Mask16(c, kNameStopSet); found != 0)
        return {begin, static_cast<size_t>(c + std::countr_zero(found) - begin)};
    while (c < end && !kNameStops[static_cast<unsigned char>(*c)]) ++c;
    return {begin, static_cast<size_t>(c - begin)};
  }

  size_t SkipSpace(size_t p) const {
    const char* const end = t_.data() + t_.size();
    const char* c = t_.data() + p;
    while (c < end && IsXmlSpace(*c)) ++c;
    return static_cast<size_t>(c - t_.data());
  }

  bool EndTag(size_t open);
  bool PlainSubfieldStart(size_t open);
  bool PlainDataFieldStart(size_t open);
  bool StartTag(size_t open);
  bool CommonAttributes(size_t& p);
  bool Attributes(size_t open, size_t& p, bool& self_closing);
  bool AttributeValue(size_t open, size_t& p, std::string* value);
  void Begin(std::string_view local, size_t level, size_t open);
  void BeginField(bool control, size_t level, size_t open);
  void End(size_t level);

  std::string_view t_;
  ParsedRecord& out_;
  size_t p_ = 0;
  bool done_ = false;
  std::vector<Open> open_;
  size_t record_level_ = kNone;  // the record element's place in open_
  bool record_seen_ = false;
  Taking taking_ = Taking::kNothing;
  size_t taking_level_ = 0;
  size_t field_level_ = kNone;  // the open field element's place in open_
  FieldAttributes attributes_;
  // The qualified name of the last subfield begun, in the text.
  std::string_view subfield_name_;
  std::string_view data_field_name_;  // and of the last data field
};

bool MarcXmlScan::EndTag(size_t open) {
  // Nearly every end tag closes the element open last, with no blank
  // before its ">".
  if (!open_.empty()) {
    const std::string_view last = open_.back().name;
    const size_t close = open + 2 + last.size();
    if (close < t_.size() && t_[close] == '>' && SameOctets(t_.data() + open + 2, last.data(), last.size())) {
      p_ = close + 1;
      End(open_.size() - 1);
      open_.pop_back();
      return true;
    }
  }
  const std::string_view name = NameAt(open + 2);
  const size_t close = SkipSpace(open + 2 + name.size());
  if (close >= t_.size()) return CutShort(open, "end tag");
  if (t_[close] != '>') return Fail("the end tag at byte " + std::to_string(open) + " is not closed by \">\"");
  p_ = close + 1;
  if (open_.empty() || open_.back().name != name) {
    const auto named = std::find_if(open_.rbegin(), open_.rend(), [&](const Open& o) { return o.name == name; });
    if (named == open_.rend())
      return Fail("the end tag </" + std::string(name) + "> at byte " + std::to_string(open) + " has no start tag");
    const Open& last = open_.back();
    return Fail("<" + std::string(last.name) + "> at byte " + std::to_string(last.at) + " has no end tag");
  }
  End(open_.size() - 1);
  open_.pop_back();
  return true;
}

// A subfield start tag written as the last subfield's was, ` code="a">`
// after its name, at the place of a data field's subfield: begun as
// StartTag begins it, in a hundred instructions fewer (3.5 % of all for
// marc_roundtrip on 3,000 records of the sample's MARCXML, callgrind,
// 2026-12). False, with nothing done, for any other tag.
bool MarcXmlScan::PlainSubfieldStart(size_t open) {
  static constexpr std::string_view kCode = " code=\"";
  const size_t n = subfield_name_.size();
  const size_t level = open_.size();
  if (n == 0 || taking_ != Taking::kNothing || field_level_ == kNone || level != field_level_ + 1 || open + 1 + n + 10 > t_.size()) return false;
  const char* const at = t_.data() + open + 1;
  if (!SameOctets(at, subfield_name_.data(), n) || std::memcmp(at + n, kCode.data(), kCode.size()) != 0 ||
      at[n + 8] != '"' || at[n + 9] != '>')
    return false;
  const char code = at[n + 7];
  if (code == '"' || code == '&' || code == '<' || (IsXmlSpace(code) && code != ' ')) return false;
  const size_t inside = record_level_ == kNone ? level + 1 : level - record_level_;
  ParsedField& f = out_.fields.back();
  if (inside > kMaxLevels || f.control) return false;
  open_.push_back({std::string_view(at, n), open});
  out_.subfields.push_back({code, true, 0, {out_.texts.size(), 0}, open});
  ++f.subfields;
  taking_ = Taking::kSubfield;
  taking_level_ = level;
  p_ = open + 1 + n + 10;
  return true;
}

// A data field start tag written as the last data field's was, ` tag="245"
// ind1="1" ind2="0">` after its name, outside any field: begun as StartTag
// begins it. False, with nothing done, for any other tag.
bool MarcXmlScan::PlainDataFieldStart(size_t open) {
  static constexpr std::string_view kTag = " tag=\"";
  static constexpr std::string_view kInd1 = "\" ind1=\"";
  static constexpr std::string_view kInd2 = "\" ind2=\"";
  const size_t n = data_field_name_.size();
  if (n == 0 || taking_ != Taking::kNothing || field_level_ != kNone || open + 1 + n + 29 > t_.size()) return false;
  const char* const at = t_.data() + open + 1;
  const char* const a = at + n;  // the attributes
  if (!SameOctets(at, data_field_name_.data(), n) || std::memcmp(a, kTag.data(), kTag.size()) != 0 ||
      std::memcmp(a + 9, kInd1.data(), kInd1.size()) != 0 || std::memcmp(a + 18, kInd2.data(), kInd2.size()) != 0 ||
      a[27] != '"' || a[28] != '>')
    return false;
  for (const size_t i : {6, 7, 8, 17, 26})
    if (a[i] == '"' || a[i] == '&' || a[i] == '<' || (IsXmlSpace(a[i]) && a[i] != ' ')) return false;
  const size_t level = open_.size();
  const size_t inside = record_level_ == kNone ? level + 1 : level - record_level_;
  if (inside > kMaxLevels) return false;
  open_.push_back({std::string_view(at, n), open});
  field_level_ = level;
  ParsedField& f = out_.fields.emplace_back();
  f.first_subfield = out_.subfields.size();
  f.at = open;
  f.tag.assign(a + 6, 3);
  f.has_tag = true;
  f.ind1 = a[17];
  f.ind2 = a[26];
  p_ = open + 1 + n + 29;
  return true;
}

bool MarcXmlScan::StartTag(size_t open) {
  const std::string_view name = NameAt(open + 1);
  size_t p = open + 1 + name.size();
  bool self_closing = false;
  if (!CommonAttributes(p) && !Attributes(open, p, self_closing)) return false;
  p_ = p;
  const size_t level = open_.size();
  const size_t inside = record_level_ == kNone ? level + 1 : level - record_level_;
  if (inside > kMaxLevels)
    return Fail("<" + std::string(name) + "> at byte " + std::to_string(open) + " lies more than " +
                std::to_string(kMaxLevels) + " element levels deep");
  open_.push_back({name, open});
  Begin(LocalName(name), level, open);
  if (taking_ == Taking::kSubfield && taking_level_ == level && !self_closing) subfield_name_ = name;
  if (field_level_ == level && !out_.fields.back().control && !self_closing) data_field_name_ = name;
  if (self_closing) {
    End(level);
    open_.pop_back();
  }
  return true;
}

// The attributes of a subfield, control field or data field in the form
// nearly every writer gives them: ` code="a">`, ` tag="245">`, ` tag="245"
// ind1="1" ind2="0">`, each value of octets that need no decoding. Read so
// at sight they take a third of the instructions the general reading does
// (callgrind, marc_roundtrip on 3,000 records of the sample's MARCXML:
// 776 M instructions in all before, 2026-12).
bool MarcXmlScan::CommonAttributes(size_t& p) {
  const std::string_view rest = t_.substr(p, 29);
  const auto plain = [](char c) { return c != '"' && c != '&' && c != '<' && !(IsXmlSpace(c) && c != ' '); };
  // A text cut short within them is read by the general reading. The
  // literal's size is known where the test is made: no call to compare.
  const auto at = [&rest]<size_t N>(size_t i, const char (&text)[N]) {
    return i + (N - 1) <= rest.size() && std::memcmp(rest.data() + i, text, N - 1) == 0;
  };
  attributes_.Clear();
  if (at(0, " code=\"") && at(8, "\">") && plain(rest[7])) {
    attributes_.Slot("code")->assign(1, rest[7]);
    p += 10;
    return true;
  }
  if (!at(0, " tag=\"") || rest.size() < 11 || !plain(rest[6]) || !plain(rest[7]) || !plain(rest[8])) return false;
  if (at(9, "\">")) {
    attributes_.Slot("tag")->assign(rest.substr(6, 3));
    p += 11;
    return true;
  }
  if (!at(9, "\" ind1=\"") || !at(18, "\" ind2=\"") || !at(27, "\">") || !plain(rest[17]) || !plain(rest[26]))
    return false;
  attributes_.Slot("tag")->assign(rest.substr(6, 3));
  attributes_.Slot("ind1")->assign(1, rest[17]);
  attributes_.Slot("ind2")->assign(1, rest[26]);
  p += 29;
  return true;
}

bool MarcXmlScan::Attributes(size_t open, size_t& p, bool& self_closing) {
  attributes_.Clear();
  for (;;) {
    p = SkipSpace(p);
    if (p >= t_.size()) return CutShort(open, "start tag");
    const char c = t_[p];
    if (c == '>') {
      ++p;
      return true;
    }
    if (c == '/' && p + 1 < t_.size() && t_[p + 1] == '>') {
      self_closing = true;
      p += 2;
      return true;
    }
    const std::string_view name = NameAt(p);
    if (name.empty()) {
      ++p;  // an octet no attribute can start with ("/", "<", a lone "=")
      continue;
    }
    p = SkipSpace(p + name.size());
    if (p < t_.size() && t_[p] == '=' && !AttributeValue(open, p, attributes_.Slot(name))) return false;
  }
}

// The value after the "=" at `p`, decoded into `value` unless it is null.
bool MarcXmlScan::AttributeValue(size_t open, size_t& p, std::string* value) {
  p = SkipSpace(p + 1);
  if (p >= t_.size()) return CutShort(open, "start tag");
  std::string_view raw;
  if (t_[p] == '"' || t_[p] == '\'') {
    const size_t end = t_.find(t_[p], p + 1);
    if (end == kNone) return CutShort(open, "start tag");
    raw = t_.substr(p + 1, end - p - 1);
    // No value holds a "<": one that runs into one has lost its closing
    // quote, and would take the markup after it for its text.
    if (const size_t lt = raw.find('<'); lt != kNone)
      return Fail("the start tag at byte " + std::to_string(open) +
                  " has an attribute value that runs into the \"<\" at byte " + std::to_string(p + 1 + lt));
    p = end + 1;
  } else {
    // Unquoted, as HTML allows: to white space or the tag's end.
    size_t end = p;
    while (end < t_.size() && !IsXmlSpace(t_[end]) && t_[end] != '>') ++end;
    raw = t_.substr(p, end - p);
    p = end;
  }
  if (value == nullptr) return true;
  if (std::none_of(raw.begin(), raw.end(), [](char v) { return v == '&' || (IsXmlSpace(v) && v != ' '); })) {
    value->assign(raw);  // as nearly every value is
    return true;
  }
  // White space in a value is a blank, as XML normalises it (a CR LF pair
  // one blank); references are decoded after that.
  std::string spaced;
  spaced.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    spaced.push_back(IsXmlSpace(raw[i]) ? ' ' : raw[i]);
  }
  AppendXmlDecoded(spaced, *value);
  return true;
}

// An element begins at `level` of open_ (already pushed).
void MarcXmlScan::Begin(std::string_view local, size_t level, size_t open) {
  if (taking_ != Taking::kNothing) return;  // markup inside a text: its text is taken
  if (field_level_ != kNone) {
    // Subfields are the data field's own children. One without a code is
    // taken too, to be said dropped with its text.
    ParsedField& f = out_.fields.back();
    if (f.control || level != field_level_ + 1 || !NameIs(local, "subfield")) return;
    // A code is one octet in the exchange format: a longer one is none.
    const bool has_code = attributes_.has_code && attributes_.code.size() == 1;
    std::uint32_t long_code = 0;
    if (attributes_.has_code && attributes_.code.size() > 1) {
      out_.long_codes.push_back(attributes_.code);
      long_code = static_cast<std::uint32_t>(out_.long_codes.size());
    }
    out_.subfields.push_back({has_code ? attributes_.code[0] : '\0', has_code, long_code, {out_.texts.size(), 0}, open});
    ++f.subfields;
    taking_ = Taking::kSubfield;
    taking_level_ = level;
    return;
  }
  if (NameIs(local, "datafield") || NameIs(local, "controlfield")) {
    BeginField(local[0] == 'c', level, open);
  } else if (NameIs(local, "leader")) {
    if (out_.has_leader) return;
    out_.has_leader = true;
    out_.leader = {out_.texts.size(), 0};
    taking_ = Taking::kLeader;
    taking_level_ = level;
  } else if (!record_seen_ && NameIs(local, "record")) {
    record_seen_ = true;
    record_level_ = level;
  }
}

void MarcXmlScan::BeginField(bool control, size_t level, size_t open) {
  field_level_ = level;
  ParsedField& f = out_.fields.emplace_back();
  f.control = control;
  f.first_subfield = out_.subfields.size();
  f.at = open;
  f.has_tag = attributes_.has_tag;
  if (f.has_tag) f.tag = attributes_.tag;
  if (control) {
    f.text = {out_.texts.size(), 0};
    taking_ = Taking::kControl;
    taking_level_ = level;
    return;
  }
  if (attributes_.has_ind1 && !attributes_.ind1.empty()) f.ind1 = attributes_.ind1[0];
  if (attributes_.has_ind2 && !attributes_.ind2.empty()) f.ind2 = attributes_.ind2[0];
}

// The element at `level` of open_ ends.
void MarcXmlScan::End(size_t level) {
  if (taking_ != Taking::kNothing && level == taking_level_) taking_ = Taking::kNothing;
  if (level == field_level_) field_level_ = kNone;
  if (level == record_level_) done_ = true;  // only the first record is read
}

bool IsThreeDigitTag(std::string_view tag) {
  if (tag.size() != 3) return false;
  for (const char c : tag)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string_view SpanText(const ParsedRecord& parsed, Span s) {
  return s.direct != nullptr ? std::string_view(s.direct, s.size) : std::string_view(parsed.texts).substr(s.at, s.size);
}

// The end of the text a span's octets lie in, which a block test may read
// up to.
const char* ReadableEnd(const ParsedRecord& parsed, Span s) {
  return s.direct != nullptr ? parsed.read_end : parsed.texts.data() + parsed.texts.size();
}

// What the reading drops or replaces, said once the record is loaded (the
// load begins its notes afresh).
struct XmlNote {
  std::string subject;
  std::string what;
};

// A C0 control XML does not allow (all but TAB, LF and CR): in text, be it
// written as itself or as a reference, a field or subfield would end there
// in the exchange format.
bool IsForbiddenControl(unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

// The controls of a text read as U+FFFD: how many, and the first.
struct Controls {
  int count = 0;
  unsigned char first = 0;
};

std::string CodePoint(unsigned char c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  return std::string("U+00") + kHex[c >> 4] + kHex[c & 15];
}

std::string ControlsNote(std::string_view holder, const Controls& controls) {
  if (controls.count == 1)
    return std::string(holder) + " holds the control character " + CodePoint(controls.first) + ", read as U+FFFD";
  return std::string(holder) + " holds " + std::to_string(controls.count) + " control characters (the first " +
         CodePoint(controls.first) + "), each read as U+FFFD";
}

// Appends a field's or subfield's text as the record holds it: its
// references decoded as XmlUnconditionText decodes them in UTF-8 (line
// breaks removed, the no-break space a blank), each control XML does not
// allow read as U+FFFD.
void AppendText(std::string_view raw, const char* readable_end, std::string& out, Controls& controls) {
  // Most texts need none of it: one test of every octet, in blocks.
  static constexpr scan::Either kTreated{scan::Either{scan::Octet{'&'}, scan::Octet{0xC2}}, scan::OctetRange{0, 0x1F}};
  if (!scan::Any(raw, kTreated, readable_end)) {
    out.append(raw);
    return;
  }
  for (const char c : xml::DecodeReferences(raw)) {
    if (!IsForbiddenControl(static_cast<unsigned char>(c))) {
      out += c;
      continue;
    }
    if (controls.count++ == 0) controls.first = static_cast<unsigned char>(c);
    out += xml::kReplacementCharacter;
  }
}

std::string FieldSubject(const ParsedField& f) {
  std::string subject = "Field ";
  if (f.has_tag) (subject += IsThreeDigitTag(f.tag) ? f.tag : common::QuotedOctets(f.tag)) += ' ';
  return subject + "at byte " + std::to_string(f.at);
}

// Appends the data of a field of three digits as the exchange format holds
// it, up to its terminator: a data field's indicators (a control field
// has none) and subfields, each delimiter, code and text; a control
// field's text. A controlfield element of a data field's tag gets blank
// indicators, a datafield element of a control field's tag none.
void AppendFieldData(const ParsedRecord& parsed, const ParsedField& f, std::string& out, std::vector<XmlNote>& notes) {
  const bool control_tag = f.tag[0] == '0' && f.tag[1] == '0';
  const auto note = [&](std::string what) { notes.push_back({FieldSubject(f), std::move(what)}); };
  if (f.control) {
    if (!control_tag) out += "  ";
    Controls controls;
    AppendText(SpanText(parsed, f.text), ReadableEnd(parsed, f.text), out, controls);
    if (controls.count > 0) note(ControlsNote("its text", controls));
    return;
  }
  if (!control_tag) {
    for (const auto& [value, name] : {std::pair{f.ind1, "ind1"}, std::pair{f.ind2, "ind2"}}) {
      const auto c = static_cast<unsigned char>(value);
      out += c < 0x20 ? ' ' : value;
      if (c < 0x20) note(std::string(name) + " is the control character " + CodePoint(c) + ", read as a blank");
    }
  } else {
    note("a datafield of a control field's tag, read as a control field: its indicators " +
         common::QuotedOctets(std::string{f.ind1, f.ind2}) + " are dropped");
  }
  for (size_t i = f.first_subfield; i < f.first_subfield + f.subfields; ++i) {
    const ParsedSubfield& sub = parsed.subfields[i];
    const auto code = static_cast<unsigned char>(sub.code);
    if (!sub.has_code || code < 0x20) {
      note("dropped: the subfield at byte " + std::to_string(sub.at) +
           (sub.has_code     ? ", whose code is the control character " + CodePoint(code)
            : sub.long_code ? ", whose code attribute " + common::QuotedOctets(parsed.long_codes[sub.long_code - 1]) +
                                  " is not one character"
                             : ", which has no code"));
      continue;
    }
    out += internal::kDelimiter;
    out += sub.code;
    Controls controls;
    AppendText(SpanText(parsed, sub.text), ReadableEnd(parsed, sub.text), out, controls);
    if (controls.count > 0) note(ControlsNote("$" + std::string(1, sub.code), controls));
  }
}

// The entry map (leader/20-23) of a leader whose first 20 octets are ASCII,
// each of its characters beyond ASCII put back as one octet: its code point
// below U+0100 (as writers that read an exchange record's leader as Latin-1
// give 0x92 or 0xED there), else the ASCII substitute 0x1A. The leader is
// then its 24 octets, and the map's octets fall to the leader-lengths
// repair. Any other leader is left as it is.
void OneOctetEntryMap(std::string& leader) {
  if (leader.size() <= 24 || scan::Any(std::string_view(leader).substr(0, 20), scan::HighOctet{})) return;
  std::string map;
  for (size_t at = 20; at < leader.size() && map.size() <= 4;) {
    const auto octet = static_cast<unsigned char>(leader[at]);
    char32_t cp = octet;
    size_t n = 1;
    // An octet that begins no character stays as it is.
    if (octet >= 0x80 && !convert::DecodeUtf8At(leader, at, cp, n)) {
      cp = octet;
      n = 1;
    }
    map += cp < 0x100 ? static_cast<char>(cp) : '\x1a';
    at += n;
  }
  if (map.size() == 4) leader.replace(20, std::string::npos, map);
}

constexpr size_t kMaxFieldLength = 9999;
constexpr size_t kMaxRecordLength = 99999;

// The record of the leader (24 octets) and the fields the scan found, in
// the exchange format, into `out`: the fields of a tag of three digits in
// the order written, and leader/09 "a", since the text is UTF-8. False,
// with the reason in `refused`, for a record the format cannot hold.
// `notes` gets what of the fields is dropped or replaced.
bool BuildExchange(const ParsedRecord& parsed, std::string_view leader, std::string& out, std::vector<XmlNote>& notes,
                   std::string& refused) {
  const size_t entries = static_cast<size_t>(std::count_if(
      parsed.fields.begin(), parsed.fields.end(), [](const ParsedField& f) { return IsThreeDigitTag(f.tag); }));
  const size_t base = 24 + 12 * entries + 1;
  if (base > kMaxRecordLength) {
    refused = "the record holds more fields than the exchange format can (" + std::to_string(entries) + ")";
    return false;
  }
  out.assign(leader);
  out.resize(base);
  out[9] = 'a';
  out[base - 1] = internal::kEndOfField;
  size_t entry = 24;
  for (const ParsedField& f : parsed.fields) {
    if (!IsThreeDigitTag(f.tag)) {
      notes.push_back({FieldSubject(f), f.has_tag ? "dropped: its tag attribute is not three digits"
                                                  : "dropped: it has no tag attribute"});
      continue;
    }
    const size_t start = out.size() - base;
    AppendFieldData(parsed, f, out, notes);
    out += internal::kEndOfField;
    const size_t length = out.size() - base - start;
    if (length > kMaxFieldLength || out.size() >= kMaxRecordLength) {
      refused = length > kMaxFieldLength ? "the " + f.tag + " field at byte " + std::to_string(f.at) +
                                               " is longer than the exchange format holds (" +
                                               std::to_string(kMaxFieldLength) + " octets)"
                                         : "the record is longer than the exchange format holds (" +
                                               std::to_string(kMaxRecordLength) + " octets)";
      return false;
    }
    std::memcpy(out.data() + entry, f.tag.data(), 3);
    internal::PutDigits(out.data() + entry + 3, 4, length);
    internal::PutDigits(out.data() + entry + 7, 5, start);
    entry += 12;
  }
  out += internal::kEndOfRecord;
  internal::PutDigits(out.data(), 5, out.size());
  internal::PutDigits(out.data() + 12, 5, base);
  return true;
}

}  // namespace

void Utf8MarcRecordClass::XmlRecordIn(std::string_view vNewValue) {
  MarcRecordIn("");
  xml_in_error_text_.clear();
  if (vNewValue.empty()) return;
  ParsedRecord parsed;
  MarcXmlScan(vNewValue, parsed).Run();
  if (!parsed.error.empty()) {
    xml_in_error_text_ = std::move(parsed.error);
    return;
  }
  if (!parsed.has_leader) {
    xml_in_error_text_ = "no leader element";
    return;
  }
  std::string leader;
  AppendXmlDecoded(SpanText(parsed, parsed.leader), leader);
  OneOctetEntryMap(leader);
  if (leader.size() != 24) {
    xml_in_error_text_ = "the leader element holds " + std::to_string(leader.size()) + " octets, not 24";
    return;
  }
  // The record is the one the exchange format's load gives for the same
  // leader and fields, in the object's set: the load reads it as UTF-8, as
  // its leader/09 says, and translates it.
  std::string record;
  std::vector<XmlNote> notes;
  if (!BuildExchange(parsed, leader, record, notes, xml_in_error_text_)) return;
  const std::string held = CharacterSetOut();
  try {
    MarcRecordIn(record);
  } catch (...) {
    // Whatever stopped the load or its translation (a member's error, the
    // host's hook), the object is left in its set, with an empty record.
    MarcRecordIn("");
    if (CharacterSetOut() != held) CharacterSetOut(held);
    throw;
  }
  // Each loses something of the record as written: a field, a subfield, a
  // character.
  for (const XmlNote& n : notes) NoteRepair(n.subject, n.what, NoteLoss::kSomething);
  if (FldCount() == 0) xml_in_error_text_ = "the record holds no field";
}

void Utf8MarcRecordClass::XmlRecordInWithScrewyDiacritics(std::string_view sRecord, std::int32_t lScrewyStyle) {
  if (lScrewyStyle == 1) {
    // Windows-1252 spacing marks pasted into UTF-8 text; an octet that is
    // part of a UTF-8 character (0xB8 ends "ø") is left alone.
    std::string mended;
    mended.reserve(sRecord.size() + sRecord.size() / 8);
    char32_t cp;
    size_t n;
    for (size_t i = 0; i < sRecord.size();) {
      if (convert::DecodeUtf8At(sRecord, i, cp, n)) {
        mended.append(sRecord, i, n);
        i += n;
        continue;
      }
      switch (static_cast<unsigned char>(sRecord[i])) {
        case 0x98: mended += charset::Utf8CharClass::Utf8Tilde(); break;
        case 0xA8: mended += charset::Utf8CharClass::Utf8Umlaut(); break;
        case 0xB4: mended += charset::Utf8CharClass::Utf8Acute(); break;
        case 0xB8: mended += charset::Utf8CharClass::Utf8Cedilla(); break;
        default: mended += sRecord[i];
      }
      ++i;
    }
    XmlRecordIn(mended);
  } else if (lScrewyStyle == 2) {
    // MARC-8 octets in the text: each in UTF-8 where it stands, so a mark
    // stays before its letter, as MARC-8 has it.
    std::string mended;
    mended.reserve(sRecord.size() + sRecord.size() / 4);
    for (const char c : sRecord) {
      if (static_cast<unsigned char>(c) < 0x80) {
        mended += c;
      } else {
        mended += charset::Utf8CharClass::Marc82Utf8(std::string_view(&c, 1), "O");
      }
    }
    XmlRecordIn(mended);
  } else {
    XmlRecordIn(sRecord);
  }
}

}  // namespace quillmend::marc
