// MODS sections 7 to 9: the languages, the physical description, and the
// abstracts, contents, audiences and notes, the statement of responsibility
// last. In form 5 the physical description tells of a digital copy, and a
// note of other available forms is left out.
#include <string>
#include <string_view>
#include <vector>

#include "marc/generated/xml_coded_terms_data.h"
#include "marc/utf8_marc_record.h"
#include "marc/xml/xml_internal.h"

namespace quillmend::marc::xml {

namespace {

// Both values go into the markup as they come, so a caller has to escape what needs it first, as
// the one for the 008 code does.
void AppendLanguage(std::string& out, std::string_view authority, std::string_view code) {
  out += kElementLine;
  out += "<language><languageTerm type=\"code\" authority=\"";
  out += authority;
  out += "\">";
  out += code;
  out += "</languageTerm></language>";
}

// A 041 field rules out the 008 altogether: 008/35-37 is read only when the record has no 041,
// even if the 041 fields then give no language at all.
void AppendLanguages(Utf8MarcRecordClass& r, std::string& out) {
  if (!FirstField(r, "041")) {
    const std::string code = r.Get008Value(35, 3);
    // Three blanks mean no language is coded, and one fill character anywhere in the code is
    // enough to drop it.
    if (code != "   " && code.find(r.MarcFill()) == std::string::npos) AppendLanguage(out, "iso639-2b", Esc(r, code));
    return;
  }
  ForEachField(r, "041", [&](const std::string&) {
    std::string source;
    // A field whose $2 names a source other than rfc3066 is skipped whole. The view is only ever
    // set to a literal, so it does not depend on the string that held $2.
    std::string_view authority = "iso639-2b";
    if (FirstSubfield(r, "2", source)) {
      if (source != "rfc3066") return;
      authority = "rfc3066";
    }
    // The walk begins again at the top, so the search for $2 has no say in which subfields it
    // visits.
    if (!r.SfdMoveTop()) return;
    while (r.SfdMoveNext(true)) {
      const std::string code = r.SfdCode();
      // An $a of "engfre" gives two language elements, "eng" and then "fre".
      if (code != "a" && code != "d" && code != "e") continue;
      // Codes of three letters run together; a piece too short to be one is
      // left out, but the first is always written.
      ForEachPieceOfThree(r, r.SfdText(), [&](std::string_view code) { AppendLanguage(out, authority, code); });
    }
  });
}

// The form of item the coded data give: "" for none.
std::string_view FormOfItem(Utf8MarcRecordClass& r) {
  // The position depends on the format: 008/23 for B and M, 008/29 for F and P, while D needs no
  // 008. Other formats give "". The result is a view, so it has to point at a literal or at a
  // table's text, not at the temporary string the 008 value arrives in.
  const std::string& format = r.MarcRecordFormat();
  if (format == "D") return "electronic";
  if (format == "B") return TermOf(kFormTerms, r.Get008Value(23, 1));
  if (format == "F" || format == "P") return TermOf(kFormTerms, r.Get008Value(29, 1));
  if (format == "M") {
    // Printed music is print; a recording is no form of item.
    const std::string code = r.Get008Value(23, 1);
    const std::string type = r.GetLeaderValue(6, 1);
    // Leader/06 "c" and "d" still reach the table with these two codes. With code "r", type "j"
    // gives no form, while type "c" gives whatever the table holds for "r".
    if ((code == " " || code == "r") && type != "c" && type != "d") return {};
    return TermOf(kFormTerms, code);
  }
  return {};
}

// The children are gathered before anything is written, so that a record with none of them gets no
// empty wrapper. Their order in the vector is their order in the document.
void AppendPhysicalDescription(Utf8MarcRecordClass& r, std::string& out, bool form5) {
  std::vector<std::string> children;
  // Only the text is escaped; start and end are markup, and an attribute value inside start must
  // be escaped before it is passed.
  const auto child = [&](std::string_view start, std::string_view text, std::string_view end) {
    children.push_back(std::string(start) + Esc(r, text) + std::string(end));
  };
  if (const std::string_view form = FormOfItem(r); !form.empty())
    children.push_back("<form authority=\"marcform\">" + std::string(form) + "</form>");
  std::string text;
  // The tag "24" matches as a prefix, so the test inside keeps out neighbours such as 240.
  ForEachField(r, "24", [&](const std::string& tag) {
    if ((tag == "242" || tag == "245" || tag == "246") && FirstSubfield(r, "h", text))
      child("<form authority=\"gmd\">", text, "</form>");
  });
  // These two are added whatever the record holds, so in form 5 the physical description is never
  // left out.
  if (form5) {
    children.emplace_back("<internetMediaType>image</internetMediaType>");
    children.emplace_back("<digitalOrigin>reformatted digital</digitalOrigin>");
  }
  if (FirstField(r, "256") && FirstSubfield(r, "a", text)) child("<form>", text, "</form>");
  ForEachField(r, "300", [&](const std::string&) {
    // One 300 field gives at most one extent, with its $a, $b, $c and $e together.
    if (r.SfdFindFirst("a") || r.SfdFindFirst("b") || r.SfdFindFirst("c") || r.SfdFindFirst("e")) {
      std::string extent = Element(r, {.path = "extent", .codes = "abce", .no_label = true});
      if (!extent.empty()) children.push_back(std::move(extent));
    }
  });
  ForEachField(r, "856", [&](const std::string&) {
    if (FirstSubfield(r, "q", text)) child("<internetMediaType>", text, "</internetMediaType>");
  });
  ForEachField(r, "007", [&](const std::string&) {
    const std::string data = r.FldText();
    // The quality code is the octet at offset 13, so the text must have at least 14 octets.
    if (!data.starts_with('c') || data.size() < 14) return;
    const std::string_view quality = TermOf(kQualityTerms, std::string_view(data).substr(13, 1));
    if (!quality.empty()) children.push_back("<reformattingQuality>" + std::string(quality) + "</reformattingQuality>");
  });
  // Only the first 300 is read for these notes, though the extents above come from all of them.
  if (FirstField(r, "300")) {
    if (FirstSubfield(r, "n", text)) {
      const size_t at = text.find("//");
      // A $n of "condition//worn" has the mark at 9 and gives a note of type "condition" with the
      // text "worn". Both sides must hold something: "//worn" and "worn//" give no note.
      if (at != std::string::npos && at > 0 && at + 2 < text.size()) {
        std::string start = "<note";
        AppendAttribute(start, "type", Esc(r, std::string_view(text).substr(0, at)));
        start += '>';
        child(start, std::string_view(text).substr(at + 2), "</note>");
      }
    }
    if (FirstSubfield(r, "d", text)) child("<note displayLabel=\"Physical facets\">", text, "</note>");
  }
  if (children.empty()) return;
  out += kElementLine;
  out += "<physicalDescription>";
  for (const std::string& c : children) {
    out += kChildLine;
    out += c;
  }
  out += kElementLine;
  out += "</physicalDescription>";
}

// An empty element adds no line, so callers can pass on the result of ElementFromTop without
// testing it.
void AppendLine(std::string& out, std::string_view element) {
  if (element.empty()) return;
  out += kElementLine;
  out += element;
}

// An element whose attribute is the first $u of the field, when it has one.
std::string Linked(Utf8MarcRecordClass& r, std::string_view element, std::string_view attribute) {
  // The result serves as the path of an element, a name with its attribute behind it. The address
  // is escaped here because the path is markup.
  std::string path(element);
  std::string url;
  if (FirstSubfield(r, "u", url)) AppendAttribute(path, attribute, Esc(r, url));
  return path;
}

void AppendNotes(Utf8MarcRecordClass& r, std::string& out, bool form5) {
  ForEachField(r, "520", [&](const std::string&) {
    AppendLine(out, ElementFromTop(r, {.path = Linked(r, "abstract", "xlink:simplelink"), .codes = "ab"}));
  });
  ForEachField(r, "505", [&](const std::string&) {
    AppendLine(out, ElementFromTop(r, {.path = Linked(r, "tableOfContents", "xlink:simplelink"), .codes = "agrt"}));
  });
  ForEachField(r, "521", [&](const std::string&) {
    AppendLine(out, ElementFromTop(r, {.path = "targetAudience", .codes = "ab"}));
  });
  const std::string& format = r.MarcRecordFormat();
  // The coded audience stands after those of the 521 fields and does not replace them.
  if (format == "B" || format == "D" || format == "F" || format == "M") {
    const std::string_view audience = TermOf(kAudienceTerms, r.Get008Value(22, 1));
    if (!audience.empty())
      AppendLine(out, "<targetAudience authority=\"marctarget\">" + std::string(audience) + "</targetAudience>");
  }

  ForEachField(r, "5", [&](const std::string& tag) {
    // 505, 520 and 521 have been written above and would appear twice without this test; the other
    // four tags give no note here.
    if (tag == "505" || tag == "506" || tag == "510" || tag == "540" || tag == "520" || tag == "521" ||
        tag == "539")
      return;
    // This looks at the text and not at the tag, so it applies to whichever 5XX fields are left.
    if (form5 && r.FldNorm().starts_with("ALSO AVAILABLE AS")) return;
    if (tag == "500") {
      std::string path = "note";
      // The label is sought in the first undeleted subfield, whatever its code, while the note's
      // text comes from $a. A text of "Bound\tBinding" gives the label "Binding" and the note
      // "Bound".
      if (r.SfdMoveFirst(true)) {
        const std::string first = r.SfdText();
        const size_t tab = first.find('\t');
        if (tab != std::string::npos)
          AppendAttribute(path, "displayLabel", Esc(r, std::string_view(first).substr(tab + 1)));
      }
      AppendLine(out, ElementFromTop(r, {.path = path, .codes = "a", .no_label = true}));
      return;
    }
    std::string path = Linked(r, "note", "xlink:simpleLink");
    if (tag == "511") path += " type=\"performers\"";
    if (tag == "518") path += " type=\"venue\"";
    // The list has no "u", since $u is already the link, and no "6" or "8".
    AppendLine(out, ElementFromTop(r, {.path = path, .codes = "abcdefghijklmnopqrstvwxyz01234579"}));
  });

  // The statement of responsibility; a TAB in it sets off a label, and
  // what comes before the TAB is written (the record keeps its text).
  std::string c;
  if (FirstField(r, "245") && FirstSubfield(r, "c", c)) {
    std::string start = "<note type=\"statement of responsibility\"";
    const size_t tab = c.find('\t');
    if (tab != std::string::npos) {
      // The label must be taken before the resize, which cuts it off the string.
      AppendAttribute(start, "displayLabel", Esc(r, std::string_view(c).substr(tab + 1)));
      c.resize(tab);
    }
    start += '>';
    AppendLine(out, start + Esc(r, c) + "</note>");
  }
}

}  // namespace

// The calls append to the same text, so their order is the order of the sections in the document.
void ModsLanguageToNotes(Utf8MarcRecordClass& r, std::string& out, bool form5) {
  AppendLanguages(r, out);
  AppendPhysicalDescription(r, out, form5);
  AppendNotes(r, out, form5);
}

}  // namespace quillmend::marc::xml
