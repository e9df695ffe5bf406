// MADS out (forms 1, 3 and 5 of an authority record): the authorized
// heading, its related and variant headings, identifiers and record
// information, in one "mads" element of MADS 2.0.
#include <string>
#include <string_view>
#include <vector>

#include "marc/generated/xml_coded_terms_data.h"
#include "marc/utf8_marc_record.h"
#include "marc/xml/xml_internal.h"

namespace quillmend::marc::xml {

namespace {

std::string AuthorityAttribute(std::string_view element, std::string_view scheme) {
  std::string path(element);
  if (!scheme.empty()) AppendAttribute(path, "authority", scheme);
  return path;
}

// The subdivisions in the order of their codes, not of the field.
void AppendSubdivisions(Utf8MarcRecordClass& r, std::string& out) {
  AppendEach(r, out, "v", {.path = "genre", .codes = "v", .stops = "v"});
  AppendEach(r, out, "x", {.path = "topic", .codes = "x", .stops = "x"});
  for (const auto& [code, element] : {std::pair{"y", "temporal"}, std::pair{"z", "geographic"}}) {
    if (!r.SfdMoveTop()) break;
    while (r.SfdMoveNext(true)) {
      if (r.SfdCode() == code) AppendEscapedElement(r, out, element, r.SfdText());
    }
  }
}

void AppendName(Utf8MarcRecordClass& r, std::string& out, std::string_view tail, std::string_view scheme) {
  out += "<name type=\"";
  out += tail == "00" ? "personal" : tail == "10" ? "corporate" : "conference";
  out += '"';
  if (!scheme.empty()) AppendAttribute(out, "authority", scheme);
  out += '>';
  if (tail == "00") {
    const std::string ind1 = r.FldInd().substr(0, 1);
    const std::string_view path = ind1 == "0"   ? "namePart type=\"given\""
                                  : ind1 == "3" ? "namePart type=\"family\""
                                                : "namePart";
    out += ElementFromTop(r, {.path = path, .codes = "aq"});
    out += ElementFromTop(r, {.path = "namePart type=\"termsOfAddress\"", .codes = "bc"});
    out += ElementFrom(r, "d", {.path = "namePart type=\"date\"", .codes = "d"});
  } else if (tail == "10") {
    out += ElementFromTop(r, {.path = "namePart", .codes = "a"});
    AppendEach(r, out, "b", {.path = "namePart", .codes = "b", .stops = "b"});
    out += ElementFromTop(r, {.path = "namePart", .codes = "cdnp"});
  } else {
    out += ElementFromTop(r, {.path = "namePart", .codes = "ancdeqp"});
  }
  out += "</name>";
}

// A title and the parts of the current field ($n and $p with the subfields
// after each) in one titleInfo, which MADS holds them in; nothing when
// there is neither.
void AppendTitleInfo(Utf8MarcRecordClass& r, std::string& out, std::string_view start, std::string title) {
  AppendParts(r, title, "dfhklmor");
  if (title.empty()) return;
  out += '<';
  out += start;
  out += '>';
  out += title;
  out += "</titleInfo>";
}

// The heading elements of the current field, chosen by the end of its tag;
// "" for a tag of no heading.
std::string XmlMadsAssembleHeading(Utf8MarcRecordClass& r, std::string_view sAuthority) {
  const std::string tag = r.FldTag();
  const std::string_view tail = std::string_view(tag).substr(tag.size() < 2 ? 0 : tag.size() - 2);
  std::string out;
  if (tail == "00" || tail == "10" || tail == "11") {
    AppendName(r, out, tail, sAuthority);
    AppendTitleInfo(r, out, "titleInfo", ElementFrom(r, "t", {.path = "title", .codes = "tfgklmors", .stops = "np"}));
  } else if (tail == "30") {
    AppendTitleInfo(r, out, AuthorityAttribute("titleInfo", sAuthority),
                    ElementFromTop(r, {.path = "title", .codes = "adfhklor", .stops = "np"}));
  } else if (tail == "48") {
    out += ElementFromTop(r, {.path = AuthorityAttribute("temporal", sAuthority), .codes = "a"});
  } else if (tail == "50") {
    out += ElementFromTop(r, {.path = AuthorityAttribute("topic", sAuthority), .codes = "abcd"});
  } else if (tail == "51" || tail == "55") {
    const std::string_view element = tail == "51" ? "geographic" : "genre";
    std::string a;
    if (sAuthority.empty()) {
      if (FirstSubfield(r, "a", a)) AppendEscapedElement(r, out, element, a);
    } else {
      out += ElementFrom(r, "a", {.path = AuthorityAttribute(element, sAuthority), .codes = "a"});
    }
  } else {
    return {};
  }
  AppendSubdivisions(r, out);
  return out;
}

class Mads {
 public:
  Mads(Utf8MarcRecordClass& r, std::string& out) : r_(r), out_(out) {}

  void Write() {
    out_ += kDeclaration;
    out_ += "<madsCollection xmlns:xlink=\"";
    out_ += kXlinkNamespace;
    out_ += "\"\r\n     xmlns=\"";
    out_ += kMadsNamespace;
    out_ += "\"\r\n     xmlns:xsi=\"";
    out_ += kXsiNamespace;
    out_ += "\"\r\n     xsi:schemaLocation=\"";
    out_ += kMadsNamespace;
    out_ += ' ';
    out_ += kMadsSchema;
    out_ += "\">\r\n\t<mads>";

    const std::string scheme = AuthorizedScheme();
    if (FirstField(r_, "1")) Block("<authority>", "</authority>", scheme);
    ForEachField(r_, "5", [&](const std::string&) {
      Block("<related type=\"" + std::string(RelatedType()) + "\">", "</related>", "");
    });
    ForEachField(r_, "7", [&](const std::string& tag) {
      if (tag != "700" && tag != "710" && tag != "711" && tag != "730" && tag != "750" && tag != "751" &&
          tag != "755")
        return;
      const std::string heading_scheme = ThesaurusOf(r_);
      if (!heading_scheme.empty()) Block("<related >", "</related>", heading_scheme);
    });
    ForEachField(r_, "4", [&](const std::string&) {
      std::string w;
      const bool acronym = FirstSubfield(r_, "w", w) && w.starts_with('d');
      Block(acronym ? "<variant type=\"acronym\">" : "<variant type=\"other\">", "</variant>", "");
    });
    Identifiers();
    RecordInfo();
    out_ += "\r\n\t</mads>\r\n</madsCollection>";
  }

 private:
  // A heading of the current field in its block; nothing without one.
  void Block(std::string_view start, std::string_view end, std::string_view scheme) {
    r_.SfdMoveTop();
    const std::string heading = XmlMadsAssembleHeading(r_, scheme);
    if (heading.empty()) return;
    out_ += kElementLine;
    out_ += start;
    out_ += kCrLf;
    out_ += heading;
    out_ += kElementLine;
    out_ += end;
  }

  // The scheme of the authorized heading. The LC name authority file is
  // told by a 1XX with a geographic subdivision and no other in a record
  // that is no topical or genre heading; otherwise 008/11, or the first
  // 040's $f.
  std::string AuthorizedScheme() {
    bool naf = false;
    if (FirstField(r_, "1")) {
      naf = HasSubfield(r_, "z") && !HasSubfield(r_, "v") && !HasSubfield(r_, "x") && !HasSubfield(r_, "y") &&
            !FirstField(r_, "150") && !FirstField(r_, "155") && !FirstField(r_, "550");
    }
    if (naf) return "naf";
    const std::string_view word = TermOf(kAuthorityTerms, r_.Get008Value(11, 1));
    if (!word.empty()) return std::string(word);
    std::string f;
    if (FirstField(r_, "040") && FirstSubfield(r_, "f", f)) return Esc(r_, f);
    return {};
  }

  // The relation of a 5XX to the heading, from its first $w.
  std::string_view RelatedType() {
    std::string w;
    if (!FirstSubfield(r_, "w", w)) return "other";
    switch (w.empty() ? 'n' : w[0]) {
      case 'a': return "earlier";
      case 'b': return "later";
      case 'g': return "broader";
      case 'h': return "narrower";
      case 'n': return "equivalent";
      default: return "other";
    }
  }

  void Identifier(std::string_view type, std::string_view text) {
    out_ += kChildLine;
    AppendEscapedElement(r_, out_, "identifier type=\"" + std::string(type) + "\"", text);
  }

  void Identifiers() {
    std::string text;
    if (FirstField(r_, "010")) {
      if (FirstSubfield(r_, "a", text)) Identifier("lccn", text);
    } else {
      bool found = false;
      ForEachField(r_, "035", [&](const std::string&) {
        if (found || !r_.SfdMoveFirst(true)) return;
        text = r_.SfdText();
        if (text.find("(DNLM)") == std::string::npos) return;
        Identifier("dnlm", text);
        found = true;
      });
    }
    ForEachField(r_, "02", [&](const std::string& tag) {
      if ((tag == "020" || tag == "022") && FirstSubfield(r_, "a", text))
        Identifier(tag == "020" ? "isbn" : "issn", text);
    });
  }

  // The items, the first standing at the start of its line, but a content
  // source, which is indented.
  void RecordInfo() {
    const std::vector<std::string> items = RecordInfoItems(r_, false);
    out_ += kElementLine;
    out_ += "<recordInfo>";
    out_ += kCrLf;
    if (items.front().starts_with("<recordContentSource")) out_ += kThreeTabs;
    for (size_t i = 0; i < items.size(); ++i) {
      if (i > 0) out_ += kChildLine;
      out_ += items[i];
    }
    out_ += kElementLine;
    out_ += "</recordInfo>";
  }

  Utf8MarcRecordClass& r_;
  std::string& out_;
};

}  // namespace

void WriteMads(Utf8MarcRecordClass& r, std::string& out) { Mads(r, out).Write(); }

}  // namespace quillmend::marc::xml
