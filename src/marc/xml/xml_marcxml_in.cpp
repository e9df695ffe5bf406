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
// text. Within a sound record what cannot be used (a field without a tag, a
// subfield without a code, elements of other names) is passed over, as
// before.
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
#include "marc/convert/convert_internal.h"
#include "marc/exchange/load_state.h"
#include "marc/order/order_internal.h"
#include "marc/record/byte_scan.h"
#include "marc/utf8_marc_record.h"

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
  Span text;  // as written, references kept (see MarcXmlScan::Capture)
};

struct ParsedField {
  std::string tag;
  char ind1 = ' ';
  char ind2 = ' ';
  bool control = false;
  Span text;  // a control field's
  size_t first_subfield = 0;
  size_t subfields = 0;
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
  void Begin(std::string_view local, size_t level);
  void BeginField(bool control, size_t level);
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
  out_.subfields.push_back({code, {out_.texts.size(), 0}});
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
  f.tag.assign(a + 6, 3);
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
  Begin(LocalName(name), level);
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
void MarcXmlScan::Begin(std::string_view local, size_t level) {
  if (taking_ != Taking::kNothing) return;  // markup inside a text: its text is taken
  if (field_level_ != kNone) {
    // Subfields are the data field's own children.
    ParsedField& f = out_.fields.back();
    if (f.control || level != field_level_ + 1 || !NameIs(local, "subfield")) return;
    if (!attributes_.has_code || attributes_.code.empty()) return;
    out_.subfields.push_back({attributes_.code[0], {out_.texts.size(), 0}});
    ++f.subfields;
    taking_ = Taking::kSubfield;
    taking_level_ = level;
    return;
  }
  if (NameIs(local, "datafield") || NameIs(local, "controlfield")) {
    BeginField(local[0] == 'c', level);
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

void MarcXmlScan::BeginField(bool control, size_t level) {
  field_level_ = level;
  ParsedField& f = out_.fields.emplace_back();
  f.control = control;
  f.first_subfield = out_.subfields.size();
  if (attributes_.has_tag) f.tag = attributes_.tag;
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

// The positions of the text's leader a record of the format takes over:
// status, type of control and those of 17-19 the format has.
std::string_view LeaderPositionsKept(std::string_view format) {
  if (format == "A") return "\x05\x08\x11";
  if (format == "H") return "\x05\x08\x11\x12";
  if (format.size() == 1 && std::string_view("BDFMPSU").find(format[0]) != std::string_view::npos)
    return "\x05\x08\x11\x12\x13";
  return "\x05\x08";
}

// Text that XmlUnconditionText changes: one holding a reference, a line
// break, or the lead of the no-break space it makes a blank.
bool Referenced(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    return c == '&' || c == '\r' || c == '\n' || static_cast<unsigned char>(c) == 0xC2;
  });
}

// What of a subfield's treatment its text needs, found in one pass.
struct Treatment {
  bool decompose = false;  // an octet of a character beyond ASCII
  bool line_breaks = false;
  bool references = false;  // "&", or the lead of the no-break space
};

// `readable_end`: the end of the text `text` lies in, which the tests may
// read up to.
Treatment TreatmentOf(std::string_view text, const char* readable_end) {
  // Most texts need none: one test of every octet, in blocks.
  static constexpr scan::Either kTreated{scan::Either{scan::HighOctet{}, scan::Octet{'&'}},
                                         scan::Either{scan::Octet{'\r'}, scan::Octet{'\n'}}};
  if (!scan::Any(text, kTreated, readable_end)) return {};
  // One that does, nearly always for its characters beyond ASCII: a block
  // test for each need, not a branch on every octet.
  Treatment t;
  t.decompose = scan::Any(text, scan::HighOctet{}, readable_end);
  t.line_breaks = scan::Any(text, scan::Either{scan::Octet{'\r'}, scan::Octet{'\n'}}, readable_end);
  t.references = scan::Any(text, scan::Octet{'&'}, readable_end) ||
                 (t.decompose && scan::Any(text, scan::Octet{0xC2}, readable_end));
  return t;
}

// A new record of the leader's kinds, with the leader positions the
// format takes from the text.
void NewRecordOfLeader(Utf8MarcRecordClass& r, std::string_view raw) {
  std::string leader;
  AppendXmlDecoded(raw, leader);
  // Positions 06 and 07 make the record; a leader cut short gives what it
  // holds.
  const auto at = [&](size_t i) { return i < leader.size() ? std::string_view(leader).substr(i, 1) : std::string_view(); };
  r.NewRecord(at(6), at(7));
  for (const char position : LeaderPositionsKept(r.MarcRecordFormat())) {
    const std::string_view value = at(static_cast<size_t>(position));
    if (!value.empty()) r.ChangeLeaderValue(position, value);
  }
}

// Adds a field the scan found: false when FldAdd left it out for want of
// room (it writes a second 008 over the first, and takes no tag but one of
// three digits).
bool AddField(Utf8MarcRecordClass& r, const ParsedField& f, std::string_view ind, std::string_view text) {
  const int before = r.FldCount();
  r.FldAdd(f.tag, ind, text, false);
  return r.FldCount() > before || f.tag == "008" || !IsThreeDigitTag(f.tag);
}

std::string NoRoomForFields() {
  return "the record holds more fields than a record can (" + std::to_string(Utf8MarcRecordClass::kMaxEntries) +
         ")";
}

std::string_view SpanText(const ParsedRecord& parsed, Span s) {
  return s.direct != nullptr ? std::string_view(s.direct, s.size) : std::string_view(parsed.texts).substr(s.at, s.size);
}

// The control fields the scan found, in the order written, their references
// decoded; `added(index)` after each field FldAdd adds. "" when every field
// was added, else why not.
template <class Added>
std::string AddControlFields(Utf8MarcRecordClass& r, const ParsedRecord& parsed, const Added& added) {
  for (const ParsedField& f : parsed.fields) {
    if (!f.control || f.tag.empty()) continue;
    const std::string_view raw = SpanText(parsed, f.text);
    const std::string data = Referenced(raw) ? r.XmlUnconditionText(raw, true) : std::string(raw);
    if ((f.tag == "005" || f.tag == "008") && r.FldFindFirst(f.tag, "")) {
      r.FldText(data);
    } else if (!AddField(r, f, "", data)) {
      return NoRoomForFields();
    } else if (r.FldPointer() >= 0) {
      added(r.FldPointer());
    }
  }
  return {};
}

// The subfields of a data field, each text decomposed, its line breaks
// removed and its references decoded, in that order: views of the scan's
// texts where nothing changes them, else of the texts made here, which
// last until the next field's.
class TreatedSubfields {
 public:
  const std::vector<internal::XmlSubfield>& Of(Utf8MarcRecordClass& r, const ParsedRecord& parsed,
                                               const ParsedField& f) {
    made_.clear();
    subfields_.clear();
    places_.clear();
    for (size_t i = f.first_subfield; i < f.first_subfield + f.subfields; ++i) {
      const ParsedSubfield& sub = parsed.subfields[i];
      const std::string_view text = SpanText(parsed, sub.text);
      const Treatment needs =
          TreatmentOf(text, sub.text.direct != nullptr ? parsed.read_end : parsed.texts.data() + parsed.texts.size());
      if (!needs.decompose && !needs.line_breaks && !needs.references) {
        subfields_.push_back({sub.code, text});
        continue;
      }
      bool changed = false;
      if (needs.decompose) {
        piece_ = r.DecomposeUnicodeCharactersInString(text, changed);
      } else {
        piece_.assign(text);
      }
      if (needs.line_breaks) {
        std::erase(piece_, '\n');
        std::erase(piece_, '\r');
      }
      // What decomposition puts in holds no "&"; a changed text is looked
      // at again for the lead of a no-break space.
      const bool references = needs.references || (changed && piece_.find('\xC2') != std::string::npos);
      places_.push_back({subfields_.size(), made_.size()});
      made_ += references ? r.XmlUnconditionText(piece_, true) : piece_;
      subfields_.push_back({sub.code, std::string_view()});
    }
    // The texts made are viewed once all are made, the store of them grown.
    for (size_t i = 0; i < places_.size(); ++i) {
      const size_t end = i + 1 < places_.size() ? places_[i + 1].at : made_.size();
      subfields_[places_[i].subfield].text = std::string_view(made_).substr(places_[i].at, end - places_[i].at);
    }
    return subfields_;
  }

 private:
  struct Place {
    size_t subfield;
    size_t at;  // in made_
  };
  std::vector<internal::XmlSubfield> subfields_;
  std::vector<Place> places_;
  std::string made_;
  std::string piece_;
};

// The data fields the scan found, in the order written; `plain(field,
// number, indicators, subfields)` stores a field as FldAdd and SfdAdd
// would, or leaves it to them (false); `added(index)` after each field
// FldAdd adds, with its subfields. "" when every field was added, else why
// not.
template <class Plain, class Added>
std::string AddDataFields(Utf8MarcRecordClass& r, const ParsedRecord& parsed, const Plain& plain,
                          const Added& added) {
  TreatedSubfields treated;
  for (const ParsedField& f : parsed.fields) {
    // FldAdd takes no other tag, and the subfields would then be added to
    // the field before. A field without a subfield is none.
    if (f.control || !IsThreeDigitTag(f.tag) || f.subfields == 0) continue;
    if (f.subfields >= static_cast<size_t>(Utf8MarcRecordClass::kMaxEntries))
      return "the " + f.tag + " field holds more subfields than a field can (" +
             std::to_string(Utf8MarcRecordClass::kMaxEntries - 1) + ")";
    const char ind[2] = {f.ind1, f.ind2};
    const std::vector<internal::XmlSubfield>& subfields = treated.Of(r, parsed, f);
    const int number = (f.tag[0] - '0') * 100 + (f.tag[1] - '0') * 10 + (f.tag[2] - '0');
    if (plain(f.tag, number, std::string_view(ind, 2), subfields)) continue;
    if (!AddField(r, f, std::string_view(ind, 2), "")) return NoRoomForFields();
    const int field = r.FldPointer();
    for (const internal::XmlSubfield& sub : subfields) r.SfdAdd(std::string_view(&sub.code, 1), sub.text);
    added(field);
  }
  return {};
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
  const auto load = [&] {
    NewRecordOfLeader(*this, SpanText(parsed, parsed.leader));
    // FldAdd places each field by its order key. With the load's bound on
    // the keys added so far it leaves a field last, as most are, without
    // walking the fields before it: a record of 100,000 fields is read in
    // linear time.
    LoadState state(load_decompositions_room_);
    state.loading_fields = true;
    const auto added = [this, &state](int field) {
      if (state.max_key_field < 0 || CompareOrderKeys(fields_[static_cast<size_t>(state.max_key_field)].order_key,
                                                      fields_[static_cast<size_t>(field)].order_key) < 0)
        state.max_key_field = field;
    };
    for (int i = 0; i < FldCount(); ++i) added(i);
    struct LoadRunning {  // releases only: the record lets go of the state
      Utf8MarcRecordClass& record;
      ~LoadRunning() { record.load_ = nullptr; }
    } running{*this};
    load_ = &state;
    // The comparison forms wait, as a load's do, for someone to need one
    // (MakePendingForms). Nothing reads one meanwhile: FldAdd and SfdAdd
    // run, as in a load, and the 005 and 008 are found by their tag alone
    // and given their text.
    state.defer_forms = true;
    std::string refused;
    try {
      refused = AddControlFields(*this, parsed, added);
      const auto plain = [this, &state](std::string_view tag, int number, std::string_view ind,
                                        const std::vector<internal::XmlSubfield>& subfields) {
        return LoadPlainXmlField(state, tag, number, ind, subfields);
      };
      if (refused.empty()) refused = AddDataFields(*this, parsed, plain, added);
    } catch (...) {
      state.defer_forms = false;
      pending_forms_ = FormsBasisNow();
      throw;
    }
    state.defer_forms = false;
    pending_forms_ = FormsBasisNow();
    load_ = nullptr;
    if (!refused.empty()) {
      MarcRecordIn("");
      xml_in_error_text_ = std::move(refused);
    }
  };
  if (Utf8Mode()) {
    load();
    return;
  }
  // MARCXML is UTF-8: outside UTF-8 mode the record is read in UTF-8 (with
  // nothing held, the change of set translates nothing) and then
  // translated into the object's set, as a load is.
  const std::string held = CharacterSetOut();
  CharacterSetOut("U");
  try {
    load();
    CharacterSetOut(held);
  } catch (...) {
    // Whatever stopped the load or its translation (a member's error, the
    // host's hook), the object is left in its set, with an empty record.
    MarcRecordIn("");
    CharacterSetOut(held);
    throw;
  }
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
