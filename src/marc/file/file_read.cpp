// The three record readers of Utf8MarcFileClass: exchange-format records,
// segmented records and MARCXML record elements. Each takes what it needs
// from the byte source and gives back what belongs to the next record.
#include "marc/utf8_marc_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "common/ascii.h"
#include "marc/record/byte_scan.h"
#include "marc/record/record_internal.h"

namespace quillmend::marc {

namespace {

using common::AllDigits;
using common::IsAsciiDigit;

constexpr char kEndOfRecord = '\x1D';
// The record length has five digits; no record is longer.
constexpr std::size_t kMaxRecordLength = 99999;
constexpr std::size_t kLengthWidth = 5;

// The value of a text of digits (AllDigits holds).
std::size_t DigitValue(std::string_view s) { return static_cast<std::size_t>(internal::RecordNumber(s)); }

// Writes the record's own length into its first five characters.
void SetLengthField(std::string& record) {
  std::string digits = std::to_string(record.size());
  digits.insert(0, kLengthWidth - digits.size(), '0');
  record.replace(0, kLengthWidth, digits);
}

std::string Num(uint64_t n) { return std::to_string(n); }

// --- MARCXML scanning ---

enum class Markup { kText, kStartTag, kEndTag, kOther, kEndOfFile };

bool IsXmlSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

constexpr std::size_t kNone = std::string::npos;

// The bytes of the file from where the record search stands, in `text`,
// read on as the scan needs them, a run at a time. The MARCXML reader lets
// the host's event loop run before every byte it reads.
class XmlWindow {
 public:
  // `unclosed`: for each closing text of FindClosing, the file offset from
  // which the file holds none, as far as an earlier search found.
  XmlWindow(internal::MarcFileSource& source, const Context& context, std::string& text,
            std::array<uint64_t, 3>& unclosed)
      : source_(source), context_(context), text_(text), unclosed_(unclosed) {
    text_.clear();
  }

  const std::string& text() const { return text_; }
  // File offset of text()[0].
  uint64_t Offset() const { return offset_; }

  // Makes sure text() holds `n` bytes; false when the file ends first.
  bool Need(std::size_t n) {
    while (text_.size() < n)
      if (!More()) return false;
    return true;
  }
  // The first `c` from `from` on; kNone when the file ends first.
  std::size_t Find(char c, std::size_t from) {
    for (;;) {
      // Inline, 16 at a time: most searches end within a few octets.
      const std::size_t at = scan::FindFirst(text_, from, scan::Octet{static_cast<unsigned char>(c)});
      if (at < text_.size()) return at;
      from = std::max(from, text_.size());
      if (!More()) return kNone;
    }
  }
  // The first `s` from `from` on; kNone when the file ends first.
  std::size_t Find(std::string_view s, std::size_t from) {
    for (;;) {
      const std::size_t at = text_.find(s, from);
      if (at != kNone) return at;
      if (text_.size() >= s.size()) from = std::max(from, text_.size() - s.size() + 1);
      if (!More()) return kNone;
    }
  }
  // Find of the text that closes a comment ("-->"), a CDATA section ("]]>")
  // or an instruction ("?>"). A search that ran to the end of the file is
  // not made again from a later place: one unclosed comment in each of many
  // broken records would have each read the rest of the file.
  std::size_t FindClosing(std::string_view close, std::size_t from) {
    uint64_t& none_from = unclosed_[close[0] == '-' ? 0 : close[0] == ']' ? 1 : 2];
    if (offset_ + from >= none_from) return kNone;
    const std::size_t at = Find(close, from);
    if (at == kNone) none_from = std::min(none_from, offset_ + from);
    return at;
  }
  // Lets go of the text before `n`, which holds no record.
  void Drop(std::size_t n) {
    text_.erase(0, n);
    offset_ += n;
  }
  // Gives the text from `end` on back to the file, to be read again next.
  void GiveBack(std::size_t end) {
    source_.PushBack(std::string_view(text_).substr(end));
    text_.resize(end);
  }

  // Appends the next run of bytes; false at the end of the file. Runs are
  // short, so that little is given back after a record.
  bool More() {
    static constexpr std::size_t kRun = 1024;
    std::string_view ahead = source_.Ahead();
    if (ahead.empty()) {
      unsigned char c;
      if (!source_.Next(c)) return false;  // a refill
      Yielded(1);
      text_.push_back(static_cast<char>(c));
      return true;
    }
    ahead = ahead.substr(0, kRun);
    Yielded(ahead.size());
    text_.append(ahead);
    source_.SkipAhead(ahead.size());
    return true;
  }

 private:
  void Yielded(std::size_t bytes) const {
    if (context_.yield_hook)
      for (std::size_t i = 0; i < bytes; ++i) context_.Yield();
  }

  internal::MarcFileSource& source_;
  const Context& context_;
  std::string& text_;
  std::array<uint64_t, 3>& unclosed_;
  uint64_t offset_ = source_.Offset();
};

// The first place from `from` on whose byte `stop` takes, the file read on
// as needed; kNone when it ends first.
template <class Stop>
std::size_t ScanTo(XmlWindow& w, std::size_t from, Stop&& stop) {
  for (std::size_t p = from;;) {
    const char* const text = w.text().data();
    const char* const end = text + w.text().size();
    for (const char* c = text + p; c < end; ++c)
      if (stop(static_cast<unsigned char>(*c))) return static_cast<std::size_t>(c - text);
    p = w.text().size();
    if (!w.More()) return kNone;
  }
}

// The octets that end a tag's name.
constexpr std::array<bool, 256> kNameStops = [] {
  std::array<bool, 256> stops{};
  for (const char c : std::string_view(" \t\r\n/><")) stops[static_cast<unsigned char>(c)] = true;
  return stops;
}();

// Where a start or end tag's name ends: white space, "/", ">" or "<".
std::size_t NameEnd(XmlWindow& w, std::size_t from) {
  return ScanTo(w, from, [](unsigned char c) { return kNameStops[c]; });
}

// The rest of a tag from `from` up to its ">" (">" inside a quoted
// attribute value does not end it): the place after it, kNone when the
// file ends first. `self_closing` tells "/>" from ">". No attribute value
// holds a "<": a value that runs into one has lost its closing quote, and
// the tag is taken to end before that "<", which is read again, so that
// one lost quote does not swallow the markup after it.
std::size_t TagEnd(XmlWindow& w, std::size_t from, bool& self_closing) {
  std::size_t close = from;
  for (;;) {
    close = ScanTo(w, close, [](unsigned char c) { return c == '>' || c == '"' || c == '\''; });
    if (close == kNone) return kNone;
    const char c = w.text()[close];
    if (c == '>') break;
    close = ScanTo(w, close + 1, [c](unsigned char d) { return d == static_cast<unsigned char>(c) || d == '<'; });
    if (close == kNone) return kNone;
    if (w.text()[close] == '<') {
      self_closing = false;
      return close;
    }
    ++close;
  }
  std::size_t last = close;
  while (last > from && IsXmlSpace(static_cast<unsigned char>(w.text()[last - 1]))) --last;
  self_closing = last > from && w.text()[last - 1] == '/';
  return close + 1;
}

// A declaration such as a document type, up to the ">" that is outside
// quotes and outside its bracketed internal subset: the place after it.
std::size_t DeclarationEnd(XmlWindow& w, std::size_t from) {
  unsigned char quote = 0;
  int depth = 0;
  for (std::size_t p = from;; ++p) {
    if (!w.Need(p + 1)) return kNone;
    const auto c = static_cast<unsigned char>(w.text()[p]);
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '[') {
      ++depth;
    } else if (c == ']') {
      if (depth > 0) --depth;
    } else if (c == '>' && depth == 0) {
      return p + 1;
    }
  }
}

// What the "<" at `open` opens; `end` is where the scan goes on after it.
struct ScannedMarkup {
  Markup kind = Markup::kText;
  std::size_t name_at = 0;  // a tag's qualified name in the window's text
  std::size_t name_size = 0;
  bool self_closing = false;
  std::size_t end = 0;
};

// A comment or CDATA section from the "<!" at `open` (they can hold
// anything, tags included), or a declaration.
void ScanDeclaration(XmlWindow& w, std::size_t open, ScannedMarkup& m) {
  static constexpr std::string_view kComment = "<!--";
  static constexpr std::string_view kCdata = "<![CDATA[";
  const auto through = [&](std::size_t from, std::string_view close) {
    const std::size_t at = w.FindClosing(close, from);
    m.kind = at == kNone ? Markup::kEndOfFile : Markup::kOther;
    m.end = at == kNone ? kNone : at + close.size();
  };
  std::size_t n = 2;
  for (;; ++n) {
    const std::string_view sofar = std::string_view(w.text()).substr(open, n);
    if (sofar == kComment) return through(open + n, "-->");
    if (sofar == kCdata) return through(open + n, "]]>");
    if (kComment.substr(0, n) != sofar && kCdata.substr(0, n) != sofar) break;
    if (!w.Need(open + n + 1)) {
      m.kind = Markup::kEndOfFile;
      return;
    }
  }
  if (w.text()[open + n - 1] == '>') {
    m.kind = Markup::kOther;
    m.end = open + n;
    return;
  }
  m.end = DeclarationEnd(w, open + n);
  m.kind = m.end == kNone ? Markup::kEndOfFile : Markup::kOther;
}

// The markup the "<" at `open` opens: a start or end tag, a comment,
// section, declaration or instruction (kOther), or no markup at all (kText:
// the scan goes on after the "<", or at a "<" that broke a name off).
ScannedMarkup ScanMarkup(XmlWindow& w, std::size_t open) {
  ScannedMarkup m;
  m.end = open + 1;
  if (!w.Need(open + 2)) {
    m.kind = Markup::kEndOfFile;
    return m;
  }
  const char c = w.text()[open + 1];
  if (c == '<') return m;  // the second one may open markup of its own
  if (c == '?') {
    const std::size_t at = w.FindClosing("?>", open + 2);
    m.kind = at == kNone ? Markup::kEndOfFile : Markup::kOther;
    m.end = at == kNone ? kNone : at + 2;
    return m;
  }
  if (c == '!') {
    ScanDeclaration(w, open, m);
    return m;
  }
  const bool end_tag = c == '/';
  m.name_at = open + (end_tag ? 2 : 1);
  const std::size_t name_end = NameEnd(w, m.name_at);
  m.name_size = (name_end == kNone ? w.text().size() : name_end) - m.name_at;
  if (name_end == kNone) {
    m.kind = Markup::kEndOfFile;
    return m;
  }
  if (w.text()[name_end] == '<') {
    m.end = name_end;  // broken off by another "<": no tag; that "<" is read again
    m.name_size = 0;
    return m;
  }
  if (m.name_size == 0) return m;
  m.end = w.text()[name_end] == '>' ? name_end + 1 : TagEnd(w, name_end, m.self_closing);
  m.kind = m.end == kNone ? Markup::kEndOfFile : end_tag ? Markup::kEndTag : Markup::kStartTag;
  return m;
}

// The same octets as a set the byte scanners test 16 at a time, and those
// a tag's attributes end or quote at.
constexpr scan::Either kNameStopSet{
    scan::Either{scan::Either{scan::Octet{' '}, scan::Octet{'\t'}}, scan::Either{scan::Octet{'\r'}, scan::Octet{'\n'}}},
    scan::Either{scan::Either{scan::Octet{'/'}, scan::Octet{'>'}}, scan::Octet{'<'}}};
constexpr scan::Either kTagEndOrQuote{scan::Octet{'>'}, scan::Either{scan::Octet{'"'}, scan::Octet{'\''}}};

// The first octet of the set from `p` on, `end` when there is none.
template <class Set>
const char* FirstOf(const char* p, const char* end, const Set& set) {
  for (; end - p >= 16; p += 16)
    if (const unsigned found = scan::Mask16(p, set); found != 0) return p + std::countr_zero(found);
  while (p < end && !set.Has(static_cast<unsigned char>(*p))) ++p;
  return p;
}

// Whether `name` is a record element's: local name "record", with or
// without a prefix.
bool IsRecordName(std::string_view name) {
  const std::size_t colon = name.rfind(':');
  if (colon == std::string_view::npos) return name == "record";
  return colon > 0 && name.substr(colon + 1) == "record";
}

// A tag inside a record that is not a record element's and lies whole in
// `text` from the "<" at `open`: the place after it, read as ScanMarkup
// reads it; kNone for anything else, which ScanMarkup reads. The tags of a
// record's fields and subfields are passed over so, at a third of the
// instructions ScanMarkup takes (callgrind, marc_roundtrip on 3,000
// records of the sample's MARCXML, 2026-12).
std::size_t PassOverTag(std::string_view text, std::size_t open) {
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* p = begin + open + 1;
  if (p < end && *p == '/') ++p;
  if (p >= end || kNameStops[static_cast<unsigned char>(*p)] || *p == '!' || *p == '?') return kNone;
  const char* const name = p;
  p = FirstOf(p, end, kNameStopSet);
  if (p >= end || *p == '<') return kNone;
  const auto size = static_cast<std::size_t>(p - name);
  if (size >= 6 && std::memcmp(p - 6, "record", 6) == 0 && IsRecordName(std::string_view(name, size))) return kNone;
  for (p = FirstOf(p, end, kTagEndOrQuote); p < end; p = FirstOf(p, end, kTagEndOrQuote)) {
    const char c = *p;
    if (c == '>') return static_cast<std::size_t>(p + 1 - begin);
    // ">" inside a quoted attribute value does not end the tag; a "<"
    // there is TagEnd's to read.
    p = FirstOf(p + 1, end, scan::Either{scan::Octet{static_cast<unsigned char>(c)}, scan::Octet{'<'}});
    if (p >= end || *p == '<') return kNone;
    ++p;
  }
  return kNone;
}

// Whether the `n` octets at `a` and at `b` are the same, n at most 32.
bool SameShort(const char* a, const char* b, std::size_t n) {
  std::uint64_t x = 0;
  std::uint64_t y = 0;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t u;
    std::uint64_t v;
    std::memcpy(&u, a + i, 8);
    std::memcpy(&v, b + i, 8);
    x |= u ^ v;
  }
  for (; i < n; ++i) y |= static_cast<unsigned char>(a[i] ^ b[i]);
  return (x | y) == 0;
}

// The tags of a record PassOverTag passed over, by shape, so that a tag
// written as one before it is passed over at sight: one without a quote
// whole (`</subfield>`), one whose only quoted value ends just before its
// ">" up to that value's first quote (`<subfield code="`). PassOverTag
// reads no octet of a tag past its end, and reads the same octets alike:
// a match gives the place it gives.
class PassedTags {
 public:
  // The place after the tag at the "<" at `open` when it is written as one
  // kept; kNone when it is not.
  std::size_t Match(std::string_view text, std::size_t open) const {
    const char* const p = text.data() + open;
    const char* const end = text.data() + text.size();
    if (end - p < 9) return kNone;
    const Shape& s = shapes_[Key(p)];
    if (s.size == 0 || static_cast<std::size_t>(end - p) < s.size || !SameShort(p, s.octets.data(), s.size))
      return kNone;
    if (!s.quoted) return open + s.size;
    const char quote = s.octets[s.size - 1];
    const char* q = p + s.size;
    while (q < end && *q != quote) ++q;
    if (end - q < 2 || q[1] != '>') return kNone;
    return static_cast<std::size_t>(q + 2 - text.data());
  }

  // Keeps the shape of the tag from the "<" at `open` to `past`, which
  // PassOverTag passed over.
  void Keep(std::string_view text, std::size_t open, std::size_t past) {
    const char* const p = text.data() + open;
    const std::size_t n = past - open;
    if (static_cast<std::size_t>(text.data() + text.size() - p) < 9) return;
    Shape& s = shapes_[Key(p)];
    // A name may hold a quote: a shape is kept only of the quotes after it.
    const char* const name_end = FirstOf(p + 1 + (p[1] == '/' ? 1 : 0), p + n, kNameStopSet);
    const char* const quote = FirstOf(p, p + n, scan::Either{scan::Octet{'"'}, scan::Octet{'\''}});
    s.size = 0;
    if (quote == p + n) {
      if (n > kLongest) return;
      s.quoted = false;
      s.size = static_cast<std::uint8_t>(n);
    } else {
      // The value's end quote is the tag's last octet but its ">".
      const std::size_t prefix = static_cast<std::size_t>(quote - p) + 1;
      if (quote < name_end || prefix > kLongest || std::memchr(quote + 1, *quote, n - prefix) != p + n - 2) return;
      s.quoted = true;
      s.size = static_cast<std::uint8_t>(prefix);
    }
    std::memcpy(s.octets.data(), p, s.size);
  }

 private:
  static constexpr std::size_t kLongest = 32;
  struct Shape {
    std::uint8_t size = 0;  // 0: none
    bool quoted = false;
    std::array<char, kLongest> octets;
  };
  // By the eight octets after the "<": the name's start, or all of it.
  static std::size_t Key(const char* p) {
    std::uint64_t x;
    std::memcpy(&x, p + 1, 8);
    return static_cast<std::size_t>((x * 0x9E3779B97F4A7C15u) >> 58);
  }
  std::array<Shape, 64> shapes_{};
};

// A broken record's text without the white space between it and the next.
void TrimTrailingSpace(std::string& text) {
  while (!text.empty() && IsXmlSpace(static_cast<unsigned char>(text.back()))) text.pop_back();
}

// Whether the tag at the "<" at `open`, which lies whole in `text`, is a
// leader element's start tag (local name "leader").
bool IsLeaderStart(std::string_view text, std::size_t open) {
  const char* const name = text.data() + open + 1;
  const char* const end = FirstOf(name, text.data() + text.size(), kNameStopSet);
  const std::string_view qualified(name, static_cast<std::size_t>(end - name));
  const std::size_t colon = qualified.rfind(':');
  return (colon == std::string_view::npos ? qualified : qualified.substr(colon + 1)) == "leader";
}

// The first record start tag in the window's text from `from` on, read as
// text (what a broken record holds may not be markup as written): a "<"
// and a record element's name up to white space, "/" or ">". The window's
// size when there is none before the end of the file.
std::size_t NextRecordStart(XmlWindow& w, std::size_t from) {
  for (std::size_t p = from;; ++p) {
    p = w.Find('<', p);
    if (p == kNone) return w.text().size();
    const std::size_t name_end = NameEnd(w, p + 1);
    if (name_end == kNone) return w.text().size();
    const char after = w.text()[name_end];
    if (after != '<' && IsRecordName(std::string_view(w.text()).substr(p + 1, name_end - p - 1))) return p;
  }
}

}  // namespace

bool Utf8MarcFileClass::ReadNextRecord(std::string& sRecord, bool /*bDebug*/) {
  std::string_view record;
  const bool got = ReadNextRecordView(record);
  sRecord.assign(record);
  return got;
}

bool Utf8MarcFileClass::ReadNextRecordView(std::string_view& record) {
  record = {};
  end_of_file_ = true;
  read_error_text_.clear();
  read_lost_ = false;
  if (!source_.IsOpen()) return false;
  bool got;
  if (marc_xml_) {
    got = ReadXmlRecord(held_record_);
    record = held_record_;
  } else if (segmented_) {
    got = ReadSegmentedRecord(held_record_);
    record = held_record_;
  } else {
    got = ReadExchangeRecord(record);
  }
  if (!got) {
    // A read that failed ends the reading as the end of the file would;
    // what it leaves unread is lost, and said so.
    if (const int error = source_.ReadError(); error != 0)
      Report(source_.Offset(), std::string("the file cannot be read on from here (") + std::strerror(error) +
                                   "); the rest of it is not read",
             true);
    record = {};
    CloseFile();
    return false;
  }
  end_of_file_ = false;
  ++record_index_;
  if (marc_xml_ || segmented_) {
    record_place_ = record_index_;
  } else {
    record_place_ = terminators_read_ + 1;
    if (record.back() == kEndOfRecord) ++terminators_read_;
  }
  return true;
}

// A record that lies whole in the buffer is handed out as a view of it;
// any other is read into `held_record_`, whose room serves record after
// record.
bool Utf8MarcFileClass::ReadExchangeRecord(std::string_view& out) {
  std::string& record = held_record_;
  bool stray_reported = false;
  for (;;) {
    // Most records lie whole in the buffer, their length in digits and
    // their only record terminator at their end: such a record is taken
    // where it lies, as the steps below would take it.
    if (const std::string_view ahead = source_.Buffered(); ahead.size() >= kLengthWidth) {
      bool digits = false;
      const auto stated = static_cast<std::size_t>(internal::RecordNumber(ahead.substr(0, kLengthWidth), &digits));
      if (digits && stated > kLengthWidth && stated <= ahead.size() && ahead[stated - 1] == kEndOfRecord &&
          std::memchr(ahead.data(), kEndOfRecord, stated - 1) == nullptr) {
        record_offset_ = source_.Offset();
        out = ahead.substr(0, stated);
        source_.Skip(stated);
        return true;
      }
    }
    // Anything before a record's length (line ends, a byte-order mark,
    // padding) is passed over.
    unsigned char c;
    do {
      if (!source_.Next(c)) return false;
      if (c == static_cast<unsigned char>(kEndOfRecord)) ++terminators_read_;
    } while (!IsAsciiDigit(c));
    const uint64_t start = source_.Offset() - 1;
    record.assign(1, static_cast<char>(c));
    if (source_.Read(kLengthWidth - 1, record) < kLengthWidth - 1) {
      Report(start, "record cut short by the end of the file; skipped", true);
      return false;
    }
    if (!AllDigits(record)) {
      // Not a length: pass over its first digit and look again, so that a
      // stray digit cannot swallow the record after it.
      if (!stray_reported)
        Report(start, "text " + common::QuotedOctets(record) + " is not a record length; passed over", true);
      stray_reported = true;
      source_.PushBack(std::string_view(record).substr(1));
      continue;
    }
    const std::size_t stated = DigitValue(record);
    if (stated > kLengthWidth) {
      record.reserve(stated);
      source_.Read(stated - kLengthWidth, record);
    }

    const std::size_t terminator = record.find(kEndOfRecord);
    if (terminator != std::string::npos && terminator + 1 < stated) {
      // An early terminator ends the record; what follows it is the start
      // of the next one.
      source_.PushBack(std::string_view(record).substr(terminator + 1));
      record.resize(terminator + 1);
      SetLengthField(record);
      Report(start, "record terminator before the stated length " + Num(stated) +
                        "; record length set to " + Num(record.size()),
             false);
      record_offset_ = start;
      out = record;
      return true;
    }
    if (record.size() < stated) {
      Report(start, "record of stated length " + Num(stated) + " cut short by the end of the file after " +
                        Num(record.size()) + " bytes; skipped",
             true);
      return false;
    }
    if (record.back() == kEndOfRecord) {
      record_offset_ = start;
      out = record;
      return true;
    }
    // No terminator where the length says: the length is short (often one
    // counted in characters rather than bytes), so the record runs on to its
    // terminator, as long as it stays within the longest record.
    std::string more;
    const std::size_t room = kMaxRecordLength - record.size();
    if (source_.ReadThrough(static_cast<unsigned char>(kEndOfRecord), room, &more)) {
      record += more;
      SetLengthField(record);
      Report(start, "no record terminator at the stated length " + Num(stated) +
                        "; the record runs to its terminator, length set to " + Num(record.size()),
             false);
    } else {
      source_.PushBack(more);
      Report(start, "no record terminator at the stated length " + Num(stated) +
                        "; delivered as the length states",
             false);
    }
    record_offset_ = start;
    out = record;
    return true;
  }
}

bool Utf8MarcFileClass::ReadSegmentedRecord(std::string& out) {
  std::string record;
  bool open = false;  // a record has begun and its last segment is to come
  uint64_t record_start = 0;
  for (;;) {
    unsigned char code;
    do {
      if (!source_.Next(code)) {
        if (open)
          Report(record_start, "record cut short by the end of the file before its last segment; skipped", true);
        return false;
      }
    } while (code == ' ' || code == '\r' || code == '\n');
    const uint64_t segment_start = source_.Offset() - 1;
    std::string length;
    if (source_.Read(4, length) < 4) {
      Report(open ? record_start : segment_start, "segment header cut short by the end of the file; skipped", true);
      return false;
    }
    if (!AllDigits(length) || DigitValue(length) < kLengthWidth) {
      // Without a length the segments cannot be followed; the record's own
      // terminator is the next safe place to go on from.
      Report(segment_start, "segment length " + common::QuotedOctets(length) +
                                " is not a number of at least 5; passed over to the next record terminator" +
                                (open ? ", with the record begun at byte " + Num(record_start) : std::string()),
             true);
      source_.ReadThrough(static_cast<unsigned char>(kEndOfRecord),
                          std::numeric_limits<std::size_t>::max(), nullptr);
      record.clear();
      open = false;
      continue;
    }
    const int kind = IsAsciiDigit(code) ? code - '0' : 0;
    if (kind == 0 || kind == 1) {
      if (open)
        Report(record_start, "record without its last segment; skipped (a new record begins at byte " +
                                 Num(segment_start) + ")",
               true);
      record.clear();
      record_start = segment_start;
    } else if (!open) {
      record_start = segment_start;
    }
    open = true;
    const std::size_t data = DigitValue(length) - kLengthWidth;
    if (source_.Read(data, record) < data) {
      Report(record_start, "record cut short by the end of the file; skipped", true);
      return false;
    }
    if (kind != 0 && kind != 3) continue;
    open = false;
    // The joined data is cut to the length the record states for itself.
    if (record.size() >= kLengthWidth && AllDigits(std::string_view(record).substr(0, kLengthWidth))) {
      const std::size_t own = DigitValue(std::string_view(record).substr(0, kLengthWidth));
      if (own < record.size()) record.resize(own);
    }
    if (record.empty()) {
      Report(record_start, "empty record skipped", true);
      continue;
    }
    record_offset_ = record_start;
    out = std::move(record);
    return true;
  }
}

bool Utf8MarcFileClass::ReadXmlRecord(std::string& out) {
  XmlWindow w(source_, *context_, out, xml_unclosed_);
  const auto name_of = [&w](const ScannedMarkup& m) {
    return std::string_view(w.text()).substr(m.name_at, m.name_size);
  };
  ScannedMarkup m;
  // The record's start tag; what comes before it is no record.
  for (std::size_t p = 0;;) {
    const std::size_t open = w.Find('<', p);
    if (open == kNone) return false;
    w.Drop(open);
    m = ScanMarkup(w, 0);
    if (m.kind == Markup::kEndOfFile) {
      if (!IsRecordName(name_of(m))) return false;
      break;  // a record cut short in its start tag is a broken one
    }
    if (m.kind == Markup::kStartTag && IsRecordName(name_of(m))) break;
    p = m.end;
  }
  record_offset_ = w.Offset();
  if (m.kind == Markup::kEndOfFile) return true;
  const std::string record_name(name_of(m));
  const std::size_t after_start = m.end;
  PassedTags passed;
  bool leader_seen = false;
  for (int depth = m.self_closing ? 0 : 1; depth > 0;) {
    const std::size_t open = w.Find('<', m.end);
    if (open != kNone) {
      std::size_t past = passed.Match(w.text(), open);
      if (past == kNone && (past = PassOverTag(w.text(), open)) != kNone) passed.Keep(w.text(), open, past);
      if (past != kNone) {
        if (!leader_seen) leader_seen = IsLeaderStart(w.text(), open);
        m.end = past;
        continue;
      }
      m = ScanMarkup(w, open);
    }
    if (open == kNone || m.kind == Markup::kEndOfFile) {
      // A broken record element, which the file ends in: the record is
      // its text up to the first record start tag after its own, and its
      // reading says why it cannot be read; the next record is read from
      // there.
      w.GiveBack(NextRecordStart(w, after_start));
      TrimTrailingSpace(out);
      return true;
    }
    if (m.kind != Markup::kStartTag && m.kind != Markup::kEndTag) continue;
    const std::string_view name = name_of(m);
    if (m.kind == Markup::kStartTag) {
      if (!leader_seen) leader_seen = IsLeaderStart(w.text(), open);
      // A MARC record holds no record after its leader (a wrapper's record
      // holds one before it): a record start tag there begins the next
      // record, this one's end tag lost.
      if (leader_seen && IsRecordName(name)) {
        w.GiveBack(open);
        TrimTrailingSpace(out);
        return true;
      }
    }
    if (name != record_name) continue;
    if (m.kind == Markup::kStartTag && !m.self_closing) ++depth;
    if (m.kind == Markup::kEndTag) --depth;
  }
  w.GiveBack(m.end);
  return true;
}

}  // namespace quillmend::marc
