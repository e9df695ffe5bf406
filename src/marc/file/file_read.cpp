// The three record readers of Utf8MarcFileClass: exchange-format records,
// segmented records and MARCXML record elements. Each takes what it needs
// from the byte source and gives back what belongs to the next record.
#include "marc/utf8_marc_file.h"

#include <cstddef>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "common/ascii.h"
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

// The MARCXML reader lets the host's event loop run before every byte.
struct XmlInput {
  internal::MarcFileSource& source;
  const Context& context;
  bool Next(unsigned char& c) {
    context.Yield();
    return source.Next(c);
  }
};

enum class Markup { kText, kStartTag, kEndTag, kOther, kEndOfFile };

bool IsXmlSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Copies the rest of a tag up to its ">" (">" inside a quoted attribute
// value does not end it); `last` is the byte read before. `self_closing`
// tells "/>" from ">".
bool CopyTagRest(XmlInput& in, std::string& text, unsigned char last, bool& self_closing) {
  unsigned char c;
  unsigned char quote = 0;
  while (in.Next(c)) {
    text.push_back(static_cast<char>(c));
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      self_closing = last == '/';
      return true;
    }
    if (!IsXmlSpace(c)) last = c;
  }
  return false;
}

// Copies bytes until `text` ends with `close`, looking only past `from`.
bool CopyUntil(XmlInput& in, std::string& text, std::size_t from, std::string_view close) {
  unsigned char c;
  while (in.Next(c)) {
    text.push_back(static_cast<char>(c));
    if (text.size() >= from + close.size() && EndsWith(text, close)) return true;
  }
  return false;
}

// Copies a declaration such as a document type, up to the ">" that is
// outside quotes and outside its bracketed internal subset.
bool CopyDeclaration(XmlInput& in, std::string& text) {
  unsigned char c;
  unsigned char quote = 0;
  int depth = 0;
  while (in.Next(c)) {
    text.push_back(static_cast<char>(c));
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '[') {
      ++depth;
    } else if (c == ']') {
      if (depth > 0) --depth;
    } else if (c == '>' && depth == 0) {
      return true;
    }
  }
  return false;
}

// `text` ends with a "<" just read. Copies the markup it opens and says
// what it was: a start or end tag (its qualified name in `name`), a comment,
// section, declaration or instruction (kOther), or no markup at all (kText:
// nothing more was taken but the byte after "<").
Markup CopyMarkup(XmlInput& in, std::string& text, std::string& name, bool& self_closing) {
  const std::size_t open = text.size() - 1;
  name.clear();
  self_closing = false;
  unsigned char c;
  if (!in.Next(c)) return Markup::kEndOfFile;
  if (c == '<') {
    // "<<": the second one may open markup of its own.
    in.source.PushBack("<");
    return Markup::kText;
  }
  text.push_back(static_cast<char>(c));
  if (c == '?') return CopyUntil(in, text, open + 2, "?>") ? Markup::kOther : Markup::kEndOfFile;
  if (c == '!') {
    // Comments and CDATA sections can hold anything, tags included.
    static constexpr std::string_view kComment = "<!--";
    static constexpr std::string_view kCdata = "<![CDATA[";
    while (true) {
      const std::string_view sofar = std::string_view(text).substr(open);
      if (sofar == kComment)
        return CopyUntil(in, text, text.size(), "-->") ? Markup::kOther : Markup::kEndOfFile;
      if (sofar == kCdata)
        return CopyUntil(in, text, text.size(), "]]>") ? Markup::kOther : Markup::kEndOfFile;
      if (kComment.substr(0, sofar.size()) != sofar && kCdata.substr(0, sofar.size()) != sofar)
        break;
      if (!in.Next(c)) return Markup::kEndOfFile;
      text.push_back(static_cast<char>(c));
    }
    if (text.back() == '>') return Markup::kOther;
    return CopyDeclaration(in, text) ? Markup::kOther : Markup::kEndOfFile;
  }
  const bool end_tag = c == '/';
  if (end_tag) {
    if (!in.Next(c)) return Markup::kEndOfFile;
    text.push_back(static_cast<char>(c));
  }
  // A name runs to a blank, "/" or ">".
  while (!IsXmlSpace(c) && c != '/' && c != '>' && c != '<') {
    name.push_back(static_cast<char>(c));
    if (!in.Next(c)) return Markup::kEndOfFile;
    text.push_back(static_cast<char>(c));
  }
  if (c == '<') {
    // Broken off by another "<": no tag; that "<" is read again.
    text.pop_back();
    in.source.PushBack("<");
    return Markup::kText;
  }
  if (name.empty()) return Markup::kText;
  if (c != '>' && !CopyTagRest(in, text, c, self_closing)) return Markup::kEndOfFile;
  return end_tag ? Markup::kEndTag : Markup::kStartTag;
}

// A record element: local name "record", with or without a prefix.
bool IsRecordName(std::string_view name) {
  const std::size_t colon = name.rfind(':');
  if (colon == std::string_view::npos) return name == "record";
  return colon > 0 && name.substr(colon + 1) == "record";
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
  XmlInput in{source_, *context_};
  std::string text;
  std::string name;
  bool self_closing = false;
  for (;;) {
    unsigned char c;
    do {
      if (!in.Next(c)) return false;
    } while (c != '<');
    const uint64_t start = source_.Offset() - 1;
    text.assign("<");
    const Markup first = CopyMarkup(in, text, name, self_closing);
    if (first == Markup::kEndOfFile) {
      if (IsRecordName(name)) Report(start, "record element cut short by the end of the file; skipped", true);
      return false;
    }
    if (first != Markup::kStartTag || !IsRecordName(name)) continue;
    if (self_closing) {
      record_offset_ = start;
      out = std::move(text);
      return true;
    }
    const std::string record_name = name;
    int depth = 1;
    for (;;) {
      if (!in.Next(c)) {
        Report(start, "record element cut short by the end of the file; skipped", true);
        return false;
      }
      text.push_back(static_cast<char>(c));
      if (c != '<') continue;
      const Markup inner = CopyMarkup(in, text, name, self_closing);
      if (inner == Markup::kEndOfFile) {
        Report(start, "record element cut short by the end of the file; skipped", true);
        return false;
      }
      if (name != record_name) continue;
      if (inner == Markup::kStartTag && !self_closing) ++depth;
      if (inner == Markup::kEndTag && --depth == 0) {
        record_offset_ = start;
        out = std::move(text);
        return true;
      }
    }
  }
}

}  // namespace quillmend::marc
