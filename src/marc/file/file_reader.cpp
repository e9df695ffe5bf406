// Opening a MARC file and deciding its kind, the reader's properties and the
// character-set census of a whole file.
#include "marc/utf8_marc_file.h"

#include <limits>
#include <string>

#include "common/ascii.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::marc {

namespace {

// The kind of a file is decided from its first bytes; a file shorter than
// this is not opened.
constexpr std::size_t kHeadLength = 29;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsXmlSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The file's set from the set letters its records gave, each letter once.
std::string DecideFileSet(std::string_view letters) {
  const auto has = [&](char c) { return letters.find(c) != std::string_view::npos; };
  const bool x = has('X');
  const bool y = has('Y');
  const bool o = has('O');
  const bool v = has('V');
  if (letters.size() == 2 && x && (has('M') || o)) return "O";
  if (x && !y) {
    if (!o) return "V";
    return v ? "M" : "O";
  }
  if (x && y) return o ? "M" : "V";
  if (y) return v ? "V" : "M";
  return "M";
}

}  // namespace

Utf8MarcFileClass::Utf8MarcFileClass() : Utf8MarcFileClass(std::make_unique<Context>()) {}

Utf8MarcFileClass::Utf8MarcFileClass(std::unique_ptr<Context> owned)
    : context_(owned.get()), owned_context_(std::move(owned)) {}

Utf8MarcFileClass::Utf8MarcFileClass(Context& context) : context_(&context) {}

Utf8MarcFileClass::~Utf8MarcFileClass() = default;

void Utf8MarcFileClass::OpenFile(std::string_view sMarcFileName, bool /*bDebug*/) {
  file_name_ = std::string(sMarcFileName);
  record_index_ = 0;
  record_place_ = 0;
  terminators_read_ = 0;
  record_offset_ = 0;
  CloseFile();
  read_error_text_.clear();
  read_lost_ = false;
  segmented_ = false;
  marc_xml_ = false;
  xml_unclosed_.fill(std::numeric_limits<uint64_t>::max());
  if (file_name_.empty() || !source_.Open(file_name_)) return;

  std::string head;
  if (source_.Read(kHeadLength, head) < kHeadLength) {
    source_.Close();
    return;
  }
  // A byte-order mark is passed over for good, not only for the tests: a
  // segmented file would otherwise take its first byte for a segment code.
  const size_t mark = std::string_view(head).starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  // XML that other systems write may start with its root element, not a
  // declaration; no exchange-format or segmented file starts with "<". The
  // white space before it may run past the bytes read so far.
  size_t first = mark;
  while (first < head.size() && IsXmlSpace(static_cast<unsigned char>(head[first]))) ++first;
  for (unsigned char c; first == head.size() && source_.Next(c);) {
    head.push_back(static_cast<char>(c));
    if (!IsXmlSpace(c)) break;
    ++first;
  }
  if (first < head.size() && head[first] == '<') {
    marc_xml_ = true;
  } else {
    // The first record tells the kind, after the line ends that may stand
    // before it as between records.
    for (unsigned char c; head.size() < first + 11 && source_.Next(c);) head.push_back(static_cast<char>(c));
    segmented_ = head.size() >= first + 11 && common::IsAsciiDigit(static_cast<unsigned char>(head[first + 5])) &&
                 !common::IsAsciiDigit(static_cast<unsigned char>(head[first + 10]));
  }
  source_.PushBack(std::string_view(head).substr(mark));
  end_of_file_ = false;
}

void Utf8MarcFileClass::CloseFile() {
  source_.Close();
  end_of_file_ = true;
}

std::string Utf8MarcFileClass::CharacterizeCharacterSet() {
  if (!source_.IsOpen()) return "M";
  const int32_t stood_at = record_index_;
  const std::string errors = read_error_text_;
  const bool lost = read_lost_;
  const std::string name = file_name_;

  OpenFile(name);
  std::string letters;
  std::string result;
  std::string record;
  while (ReadNextRecord(record)) {
    const std::string census = Record().CharacterizeCharacterSet(record);
    const char letter = census.empty() ? 'M' : census[0];
    if (letter == 'U') {
      result = "U";
      break;
    }
    if (letters.find(letter) == std::string::npos) letters.push_back(letter);
  }
  if (result.empty()) result = DecideFileSet(letters);

  OpenFile(name);
  while (record_index_ < stood_at && ReadNextRecord(record)) {
  }
  read_error_text_ = errors;
  read_lost_ = lost;
  return result;
}

bool Utf8MarcFileClass::UseDoubleWidthDiacritics() const {
  return record_ && record_->UseDoubleWidthDiacritics();
}

void Utf8MarcFileClass::UseDoubleWidthDiacritics(bool vNewValue) {
  Record().UseDoubleWidthDiacritics(vNewValue);
}

Utf8MarcRecordClass& Utf8MarcFileClass::Record() {
  if (!record_) record_ = std::make_unique<Utf8MarcRecordClass>(*context_);
  return *record_;
}

void Utf8MarcFileClass::Report(uint64_t offset, std::string_view message, bool lost) {
  read_lost_ = read_lost_ || lost;
  if (!read_error_text_.empty()) read_error_text_ += '\n';
  read_error_text_ += "Byte " + std::to_string(offset) + ": ";
  read_error_text_ += message;
}

}  // namespace quillmend::marc
