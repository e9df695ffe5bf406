// What the XML forms share: the layout strings, the escaping of record text,
// the element builder and the walks over fields and subfields. Everything
// here reads and moves the record only through its public members.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "marc/utf8_marc_record.h"
#include "marc/xml/xml_table_types.h"

namespace quillmend::marc::xml {

// ----- layout -----

inline constexpr std::string_view kCrLf = "\r\n";
// Before every element that is a child of the record element.
inline constexpr std::string_view kElementLine = "\r\n\t\t";
// Before a child of such an element that stands on a line of its own.
inline constexpr std::string_view kChildLine = "\r\n\t\t\t";
inline constexpr std::string_view kThreeTabs = "\t\t\t";
// Every form's first line; the blank after "?>" is part of it.
inline constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?> \r\n";

inline constexpr std::string_view kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr std::string_view kXlinkNamespace = "http://www.w3.org/1999/xlink";
inline constexpr std::string_view kModsNamespace = "http://www.loc.gov/mods/v3";
inline constexpr std::string_view kMarcNamespace = "http://www.loc.gov/MARC21/slim";
inline constexpr std::string_view kMarcSchema = "http://www.loc.gov/standards/marcxml/schema/MARC21slim.xsd";
inline constexpr std::string_view kModsSchema = "http://www.loc.gov/standards/mods/v3/mods-3-2.xsd";
inline constexpr std::string_view kMadsNamespace = "http://www.loc.gov/mads/v2";
inline constexpr std::string_view kMadsSchema = "http://www.loc.gov/standards/mads/v2/mads-2-0.xsd";
inline constexpr std::string_view kDcNamespace = "http://purl.org/dc/elements/1.1/";
inline constexpr std::string_view kOaiDcNamespace = "http://www.openarchives.org/OAI/2.0/oai_dc/";
inline constexpr std::string_view kOaiDcSchema = "http://www.openarchives.org/OAI/2.0/oai_dc.xsd";
inline constexpr std::string_view kRdfNamespace = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
inline constexpr std::string_view kDcqNamespace = "http://purl.org/dc/qualifiers/1.0/";
inline constexpr std::string_view kDcmesPublicId = "-//DUBLIN CORE//DCMES DTD 2001 11 28//EN";
inline constexpr std::string_view kDcmesSystemId =
    "http://dublincore.org/documents/2001/11/28/dcmes-xml/dcmes-xml-dtd.dtd";

// ----- text -----

// What the escaping writes in place of an octet outside well-formed UTF-8,
// a C0 control XML 1.0 does not allow, or the non-character U+FFFE or
// U+FFFF: a control no escaped text holds, which XMLRecordOut's exit turns
// into U+FFFD and counts.
inline constexpr char kReplacementMark = '\x01';
inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// The text of MARCXML in as XmlUnconditionText gives it in UTF-8 mode,
// with the numeric forms: references decoded, CR and LF removed, the
// no-break space a blank.
std::string DecodeReferences(std::string_view text);

// Appends UTF-8 `text` as XML text: the five reserved characters as
// references, and each octet outside well-formed UTF-8, each C0 control
// but TAB, LF and CR, and each U+FFFE and U+FFFF as kReplacementMark.
void AppendEscaped(std::string& out, std::string_view text);
// XmlConditionText outside UTF-8: the five as references, the C0 controls
// XML 1.0 does not allow dropped but the escape, which MARC-8 text needs.
void AppendEscapedHeld(std::string& out, std::string_view text);
// A text of the record in UTF-8: held outside UTF-8, converted from the
// record's set as the record's translation into UTF-8 converts a field's
// text, from the default sets on, so that no set it designates reaches
// past it; in UTF-8, as it is.
std::string InUtf8(Utf8MarcRecordClass& r, std::string_view text);
// A text of the record escaped: InUtf8, then AppendEscaped.
void AppendRecordText(Utf8MarcRecordClass& r, std::string& out, std::string_view text);
inline std::string Esc(Utf8MarcRecordClass& r, std::string_view text) {
  std::string out;
  AppendRecordText(r, out, text);
  return out;
}
// The octets of the first `count` characters of `text`: UTF-8 characters in
// UTF-8 mode, octets otherwise; all of it when shorter.
std::size_t PrefixOctets(std::string_view text, int count, bool utf8);
// The text before its first TAB; all of it without one.
inline std::string_view BeforeTab(std::string_view text) { return text.substr(0, text.find('\t')); }
// Calls `piece` with each piece of three characters of the record's
// `text` (codes run together), escaped: the first piece always, even an
// empty one, later ones only while three characters remain. The text is cut
// before it is escaped, and between characters, so no piece breaks a
// reference or a character.
template <typename Piece>
void ForEachPieceOfThree(Utf8MarcRecordClass& r, std::string_view text, Piece piece) {
  const std::string codes = InUtf8(r, text);
  std::string_view rest = codes;
  std::string escaped;
  do {
    const std::size_t n = PrefixOctets(rest, 3, true);
    escaped.clear();
    AppendEscaped(escaped, rest.substr(0, n));
    piece(std::string_view(escaped));
    rest.remove_prefix(n);
  } while (PrefixOctets(rest, 2, true) < rest.size());  // a third character is left
}
// " name=" and the value in double quotes (the value as given).
inline void AppendAttribute(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  out += value;
  out += '"';
}
// "<tag>" + text + "</name>", the name being the tag up to its first blank.
void AppendTags(std::string& out, std::string_view tag, std::string_view text);

// Turns texts of the record held outside UTF-8 into UTF-8 the way a
// translation of the whole record into UTF-8 turns its fields, without
// translating the record.
class Utf8Conversion {
 public:
  explicit Utf8Conversion(Utf8MarcRecordClass& r);
  // `text` of a field with `tag` (and `ind`, where a nonfiling count ends
  // in a mark) in UTF-8; the coded fixed fields 005-008 stay as they are.
  void Convert(std::string_view tag, std::string& ind, std::string& text) const;

 private:
  Utf8MarcRecordClass& r_;
  std::string held_;
  int table_ = -1;  // SetUpTranslation's number, or -1
};

// ----- fields and subfields -----

// Makes the current field's first undeleted subfield with one of `codes`
// current and gives its text; false, and no subfield current, when none.
bool FirstSubfield(Utf8MarcRecordClass& r, std::string_view codes, std::string& text);
inline bool HasSubfield(Utf8MarcRecordClass& r, std::string_view codes) { return r.SfdFindFirst(codes); }
// Makes the first undeleted field with the tag current; false when none.
inline bool FirstField(Utf8MarcRecordClass& r, std::string_view tag) { return r.FldFindFirst(tag, ""); }
// Calls `visit(tag)` for each undeleted field, in record order, whose tag
// begins with `prefix` ("" for every field); the field is current during
// the call, and the walk goes on after it whatever the call did with the
// cursor.
template <typename Visit>
void ForEachField(Utf8MarcRecordClass& r, std::string_view prefix, Visit visit) {
  if (!r.FldMoveTop()) return;
  while (r.FldMoveNext(true)) {
    const int at = r.FldPointer();
    const std::string tag = r.FldTag();
    if (std::string_view(tag).starts_with(prefix)) {
      visit(tag);
      r.FldPointer(at);
    }
  }
}

// The word a table gives `code`; "" for a code it does not hold.
template <std::size_t N>
std::string_view TermOf(const CodedTerm (&table)[N], std::string_view code) {
  for (const CodedTerm& row : table)
    if (row.code == code) return row.term;
  return {};
}
// The thesaurus of the current subject or genre field by its second
// indicator, "7" naming it in the first $2 (escaped); "" for none.
std::string ThesaurusOf(Utf8MarcRecordClass& r);

// ----- the element builder -----

// The arguments of XmlElementFromSubfields.
struct Build {
  std::string_view path = "";      // element or "a><b" path, with attributes; "" for the text alone
  std::string_view codes = "";     // the subfields taken
  std::string_view stops = "";     // codes that end the walk (the stop subfield stays next)
  std::string_view seps = " ";     // one separator, or per code ("v -- x -- ")
  int nonfiling = 0;               // leading characters of the first taken text for nonSort
  bool trim_title = false;         // a title or subTitle loses a final ":" or "/"
  bool no_label = false;           // a TAB in a text gives no displayLabel
};

// One element from the subfields of the current field, from the current
// subfield on (from the first after SfdMoveTop); "" when it takes none.
// Leaves the cursor on the last subfield visited before a stop code, or
// with no subfield current at the end of the field.
std::string XmlElementFromSubfields(Utf8MarcRecordClass& r, std::string_view sPath, int iNonfilingCount,
                                    std::string_view sSubfieldCodes, std::string_view sStopCodes,
                                    std::string_view sSeparators, bool bTrimTitlePunctuation,
                                    bool bNoDisplayLabel);
inline std::string Element(Utf8MarcRecordClass& r, const Build& b) {
  return XmlElementFromSubfields(r, b.path, b.nonfiling, b.codes, b.stops, b.seps, b.trim_title, b.no_label);
}
// The builder from the field's first subfield.
inline std::string ElementFromTop(Utf8MarcRecordClass& r, const Build& b) {
  r.SfdMoveTop();
  return Element(r, b);
}
// The builder from the field's first subfield with one of `start`; "" when
// there is none.
inline std::string ElementFrom(Utf8MarcRecordClass& r, std::string_view start, const Build& b) {
  return r.SfdFindFirst(start) ? Element(r, b) : std::string();
}

// One element for each subfield `code` of the current field, each from its
// subfield on (the builder's stop codes end it), appended to `out`.
void AppendEach(Utf8MarcRecordClass& r, std::string& out, std::string_view code, const Build& b);
// Each $n and $p of the current field with the subfields of `with` after it
// up to the next $n or $p, as partNumber and partName.
void AppendParts(Utf8MarcRecordClass& r, std::string& out, std::string_view with, bool trim_title = false);
// "<" tag ">", the record's `text` escaped (AppendRecordText), "</" name ">"
// (the name is the tag up to its first blank).
void AppendEscapedElement(Utf8MarcRecordClass& r, std::string& out, std::string_view tag, std::string_view text);
// The items of a recordInfo element, each an element of its own: the
// content source (040 $a), creation date (008/00-05, always), change date
// (005), identifier (001, its source the 003) and language of cataloguing
// (040 $b, else "eng" with `default_language`).
std::vector<std::string> RecordInfoItems(Utf8MarcRecordClass& r, bool default_language);

// ----- the forms -----

void WriteMarcXml(Utf8MarcRecordClass& r, std::string& out);
void WriteDublinCore(Utf8MarcRecordClass& r, std::string& out, bool oai);
void WriteMads(Utf8MarcRecordClass& r, std::string& out);
void WriteMods(Utf8MarcRecordClass& r, std::string& out, bool form5);

// The MODS sections after the names, each appending to `out`.
void ModsTypeGenresAndOrigin(Utf8MarcRecordClass& r, std::string& out, bool form5);
void ModsLanguageToNotes(Utf8MarcRecordClass& r, std::string& out, bool form5);
void ModsSubjectsAndClassification(Utf8MarcRecordClass& r, std::string& out);
void ModsRelatedItems(Utf8MarcRecordClass& r, std::string& out);
void ModsIdentifiersToRecordInfo(Utf8MarcRecordClass& r, std::string& out, bool form5);

// The text after a "doi", "hdl", "urn:doi" or "urn:hdl" prefix (and the
// colon after it), with its type; false for any other text.
bool ResolverIdentifier(std::string_view text, std::string_view& type, std::string_view& rest);

}  // namespace quillmend::marc::xml
