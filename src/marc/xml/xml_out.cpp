// XMLRecordOut: which form a form code and the record's format give, the
// cursor kept for the caller, and the exit every form shares (MARC-8 text
// into UTF-8, the superscript zero as the degree sign); the escaping and the
// small writers the forms share.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "charset/utf8_check.h"
#include "marc/generated/xml_coded_terms_data.h"
#include "marc/record/record_internal.h"
#include "marc/utf8_marc_record.h"
#include "marc/xml/xml_internal.h"

namespace quillmend::marc {

namespace {

constexpr std::string_view kBibliographicFormats = "BDFMPSU";

bool IsBibliographic(std::string_view format) {
  return format.size() == 1 && kBibliographicFormats.find(format[0]) != std::string_view::npos;
}

// Every superscript zero of the finished text as the degree sign, which
// is what the catalogue's texts mean by it.
void SuperscriptZeroAsDegree(std::string& text) {
  constexpr std::string_view kSuperscriptZero = "\xE2\x81\xB0";
  constexpr std::string_view kDegree = "\xC2\xB0";
  size_t at = text.find(kSuperscriptZero);
  if (at == std::string::npos) return;
  std::string out;
  out.reserve(text.size());
  size_t from = 0;
  for (; at != std::string::npos; at = text.find(kSuperscriptZero, from)) {
    out.append(text, from, at - from);
    out += kDegree;
    from = at + kSuperscriptZero.size();
  }
  out.append(text, from);
  text = std::move(out);
}

// Each replacement mark of the finished document as U+FFFD; gives how
// many there were.
int ReplacementMarksAsCharacters(std::string& text) {
  size_t at = text.find(xml::kReplacementMark);
  if (at == std::string::npos) return 0;
  int count = 0;
  std::string out;
  out.reserve(text.size() + 16);
  size_t from = 0;
  for (; at != std::string::npos; at = text.find(xml::kReplacementMark, from)) {
    out.append(text, from, at - from);
    out += xml::kReplacementCharacter;
    ++count;
    from = at + 1;
  }
  out.append(text, from);
  text = std::move(out);
  return count;
}

}  // namespace

std::string Utf8MarcRecordClass::XMLRecordOut(std::int32_t sForm) {
  xml_record_out_replacements_ = 0;
  enum class Writer { kMarcXml, kMods, kMads, kDublinCore, kOaiDublinCore };
  Writer writer;
  const std::string& format = MarcRecordFormat();
  switch (sForm) {
    case kXmlMarc:
      writer = Writer::kMarcXml;
      break;
    case kXmlModsOrMads:
    case kXmlModsOrMadsToo:
    case kXmlModsNaf:
      if (format == "A") {
        writer = Writer::kMads;
      } else if (IsBibliographic(format)) {
        writer = Writer::kMods;
      } else {
        return {};
      }
      break;
    case kXmlRdfDublinCore:
    case kXmlOaiDublinCore:
      if (!IsBibliographic(format)) return {};
      writer = sForm == kXmlRdfDublinCore ? Writer::kDublinCore : Writer::kOaiDublinCore;
      break;
    default:
      return {};
  }

  std::string out;
  {
    // The caller's field and subfield come back on every way out of a
    // form, errors included.
    const internal::CursorKeeper kept(*this);
    switch (writer) {
      case Writer::kMarcXml: xml::WriteMarcXml(*this, out); break;
      case Writer::kMods: xml::WriteMods(*this, out, sForm == kXmlModsNaf); break;
      case Writer::kMads: xml::WriteMads(*this, out); break;
      case Writer::kDublinCore: xml::WriteDublinCore(*this, out, false); break;
      case Writer::kOaiDublinCore: xml::WriteDublinCore(*this, out, true); break;
    }
  }
  // Every text of the record came into the document in UTF-8 (InUtf8).
  xml_record_out_replacements_ = ReplacementMarksAsCharacters(out);
  SuperscriptZeroAsDegree(out);
  return out;
}

std::string Utf8MarcRecordClass::AddQuotes(std::string_view sInputString) const {
  std::string out;
  out.reserve(sInputString.size() + 2);
  out += '"';
  out += sInputString;
  out += '"';
  return out;
}

std::string Utf8MarcRecordClass::XmlTags(std::string_view sTag, std::string_view sText) const {
  std::string out;
  xml::AppendTags(out, sTag, sText);
  return out;
}

std::string Utf8MarcRecordClass::XmlConditionText(std::string_view sText) const {
  std::string out;
  if (Utf8Mode()) {
    xml::AppendEscaped(out, sText);
    ReplacementMarksAsCharacters(out);
  } else {
    xml::AppendEscapedHeld(out, sText);
  }
  return out;
}

namespace xml {

namespace {

// What XML text does with each octet: kKeep copies it, kReference writes
// a reference, kControl a replacement, kHigh has it checked as UTF-8.
enum OctetKind : std::uint8_t { kKeep, kReference, kControl, kHigh };
constexpr std::array<std::uint8_t, 256> MakeOctetKinds() {
  std::array<std::uint8_t, 256> kinds{};
  for (int b = 0; b < 0x20; ++b) kinds[static_cast<std::size_t>(b)] = kControl;
  kinds['\t'] = kinds['\n'] = kinds['\r'] = kKeep;
  for (const char c : std::string_view("<>&\"'")) kinds[static_cast<unsigned char>(c)] = kReference;
  for (int b = 0x80; b < 0x100; ++b) kinds[static_cast<std::size_t>(b)] = kHigh;
  return kinds;
}
constexpr std::array<std::uint8_t, 256> kOctetKinds = MakeOctetKinds();

std::string_view ReferenceOf(char c) {
  switch (c) {
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '&': return "&amp;";
    case '"': return "&quot;";
    default: return "&apos;";
  }
}

// Whether the well-formed character at `i` is U+FFFE or U+FFFF.
bool IsXmlNonCharacterAt(std::string_view text, size_t i) {
  return static_cast<unsigned char>(text[i]) == 0xEF && i + 2 < text.size() &&
         static_cast<unsigned char>(text[i + 1]) == 0xBF && (static_cast<unsigned char>(text[i + 2]) | 1) == 0xBF;
}

// Each run between its line breaks and tabs (which the conversion would
// mark as controls) converted as the text of a field.
std::string HeldTextInUtf8(Utf8MarcRecordClass& r, std::string_view text) {
  const Utf8Conversion conversion(r);
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  std::string run;
  std::string ind;
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find_first_of("\t\r\n", at), text.size());
    run.assign(text, at, end - at);
    ind = "  ";
    conversion.Convert("500", ind, run);
    out += run;
    if (end < text.size()) out += text[end];
    at = end + 1;
  }
  return out;
}

}  // namespace

void AppendEscaped(std::string& out, std::string_view text) {
  size_t run = 0;      // start of the octets not yet copied
  size_t checked = 0;  // octets before it were checked as UTF-8, up to `bad`
  size_t bad = 0;      // the first octet there outside well-formed UTF-8
  for (size_t i = 0; i < text.size(); ++i) {
    const std::uint8_t kind = kOctetKinds[static_cast<unsigned char>(text[i])];
    if (kind == kKeep) continue;
    if (kind == kHigh) {
      // Most texts are ASCII: the rest of a text is checked from its first
      // octet past ASCII on, and again only after an octet found bad.
      if (i >= checked) {
        const size_t first = charset::FirstInvalidUtf8(text.substr(i));
        bad = first == std::string_view::npos ? text.size() : i + first;
        checked = bad + 1;
      }
      // U+FFFE and U+FFFF are well-formed UTF-8 that XML holds no more
      // than a control: the character's three octets give one mark.
      if (i != bad && !IsXmlNonCharacterAt(text, i)) continue;
    }
    out.append(text.data() + run, i - run);
    run = i + 1;
    if (kind == kHigh && i != bad) {
      out += kReplacementMark;
      i += 2;
      run = i + 1;
    } else if (kind == kReference) {
      out += ReferenceOf(text[i]);
    } else {
      out += kReplacementMark;
    }
  }
  out.append(text.data() + run, text.size() - run);
}

void AppendEscapedHeld(std::string& out, std::string_view text) {
  size_t run = 0;
  size_t i = 0;
  for (; i < text.size(); ++i) {
    const std::uint8_t kind = kOctetKinds[static_cast<unsigned char>(text[i])];
    if (kind == kKeep || kind == kHigh || text[i] == '\x1b') continue;
    out.append(text.data() + run, i - run);
    run = i + 1;
    if (kind == kReference) out += ReferenceOf(text[i]);
  }
  out.append(text.data() + run, i - run);
}

std::string InUtf8(Utf8MarcRecordClass& r, std::string_view text) {
  if (r.Utf8Mode()) return std::string(text);
  return HeldTextInUtf8(r, text);
}

void AppendRecordText(Utf8MarcRecordClass& r, std::string& out, std::string_view text) {
  if (r.Utf8Mode()) {
    AppendEscaped(out, text);
  } else {
    AppendEscaped(out, HeldTextInUtf8(r, text));
  }
}

size_t PrefixOctets(std::string_view text, int count, bool utf8) {
  if (count <= 0) return 0;
  if (!utf8) return std::min(text.size(), static_cast<size_t>(count));
  size_t at = 0;
  for (int n = 0; n < count && at < text.size(); ++n) {
    const auto b = static_cast<unsigned char>(text[at]);
    at += b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  }
  return std::min(at, text.size());
}

void AppendTags(std::string& out, std::string_view tag, std::string_view text) {
  out += '<';
  out += tag;
  out += '>';
  out += text;
  out += "</";
  out += tag.substr(0, tag.find(' '));
  out += '>';
}

Utf8Conversion::Utf8Conversion(Utf8MarcRecordClass& r) : r_(r), held_(r.CharacterSetOut()) {
  // The conversion reads "V" octets by the input set: text held in another
  // set than that is first put into the set it will be read as.
  const bool held_v = held_ == "V";
  const bool read_v = r.CharacterSetIn() == "V";
  if (held_v != read_v && (held_ == "M" || held_ == "O" || held_ == "V"))
    table_ = held_v ? 4 /* V2M */ : held_ == "M" ? 1 /* M2V */ : 3 /* O2V */;
}

namespace {

// Whether the conversion would give `text` back as it is: printable ASCII
// and delimiters, with no "&" that could begin a character reference.
bool ConvertsToItself(std::string_view text) {
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && b != 0x1F) || b > 0x7E || b == '&') return false;
  }
  return true;
}

}  // namespace

void Utf8Conversion::Convert(std::string_view tag, std::string& ind, std::string& text) const {
  if (tag == "005" || tag == "006" || tag == "007" || tag == "008") return;
  // Most fields of a MARC-8 record are plain ASCII (tools/marc_xml on 3,000
  // records of the sample held in their own sets: 7% fewer instructions).
  if (held_ != "L" && tag != "880" && ConvertsToItself(text)) return;
  if (held_ == "L") text = r_.MsoftAscii2Marc(text);  // Windows text, as MARC-8
  bool changed = false;
  if (table_ >= 0) {
    r_.SetUpTranslation(table_);
    r_.Translate880FieldTranslateThePiece(text, changed);
  }
  bool error = false;
  r_.TranslateMarc2Utf8OneField(r_.MarcRecordFormat(), tag, ind, text, changed, error);
}

void AppendEscapedElement(Utf8MarcRecordClass& r, std::string& out, std::string_view tag,
                          std::string_view text) {
  out += '<';
  out += tag;
  out += '>';
  AppendRecordText(r, out, text);
  out += "</";
  out += tag.substr(0, tag.find(' '));
  out += '>';
}

std::vector<std::string> RecordInfoItems(Utf8MarcRecordClass& r, bool default_language) {
  std::vector<std::string> items;
  std::string a;
  std::string b;
  bool language = false;
  if (FirstField(r, "040")) {
    if (FirstSubfield(r, "a", a)) {
      items.emplace_back();
      AppendEscapedElement(r, items.back(), "recordContentSource authority=\"marcorg\"", a);
    }
    language = FirstSubfield(r, "b", b);
  }
  items.emplace_back();
  AppendEscapedElement(r, items.back(), "recordCreationDate encoding=\"marc\"", r.Get008Value(0, 6));
  if (FirstField(r, "005")) {
    items.emplace_back();
    AppendEscapedElement(r, items.back(), "recordChangeDate encoding=\"iso8601\"", r.FldText());
  }
  if (FirstField(r, "001")) {
    const std::string id = r.FldText();
    std::string tag = "recordIdentifier";
    if (FirstField(r, "003")) AppendAttribute(tag, "source", Esc(r, r.FldText()));
    items.emplace_back();
    AppendEscapedElement(r, items.back(), tag, id);
  }
  if (language || default_language) {
    items.push_back("<languageOfCataloging><languageTerm authority=\"iso639-2b\">" + (language ? Esc(r, b) : "eng") +
                    "</languageTerm></languageOfCataloging>");
  }
  return items;
}

bool FirstSubfield(Utf8MarcRecordClass& r, std::string_view codes, std::string& text) {
  if (!r.SfdFindFirst(codes)) return false;
  text = r.SfdText();
  return true;
}

std::string ThesaurusOf(Utf8MarcRecordClass& r) {
  const std::string ind = r.FldInd();
  const std::string_view ind2 = std::string_view(ind).substr(ind.size() > 1 ? 1 : ind.size(), 1);
  if (ind2 == "7") {
    std::string source;
    return FirstSubfield(r, "2", source) ? Esc(r, source) : std::string();
  }
  return std::string(TermOf(kThesaurusTerms, ind2));
}

bool ResolverIdentifier(std::string_view text, std::string_view& type, std::string_view& rest) {
  size_t prefix = 0;
  if (text.starts_with("doi") || text.starts_with("hdl")) {
    prefix = 3;
  } else if (text.starts_with("urn:doi") || text.starts_with("urn:hdl")) {
    prefix = 7;
  } else {
    return false;
  }
  type = text.substr(prefix - 3, 3);
  rest = text.substr(prefix);
  // "doi:10.1000/182" names the DOI 10.1000/182: the colon belongs to the
  // prefix.
  if (rest.starts_with(':')) rest.remove_prefix(1);
  return true;
}

}  // namespace xml

}  // namespace quillmend::marc
