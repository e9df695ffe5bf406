// MODS sections 13 to 15: the identifiers (DOIs, handles and object numbers
// of the 856 fields, then the standard numbers), the locations and access
// conditions, and the record information.
#include <string>
#include <string_view>
#include <vector>

#include "marc/utf8_marc_record.h"
#include "marc/xml/xml_internal.h"

namespace quillmend::marc::xml {

namespace {

// The attributes are written verbatim straight after the element name, so callers pass them
// starting with a space and ready for XML. With escape off the text is also written as it stands,
// which is meant for content that Element has already built.
void AppendIdentifier(Utf8MarcRecordClass& r, std::string& out, std::string_view attributes, std::string_view text,
                      bool escape = true) {
  out += kElementLine;
  out += "<identifier";
  out += attributes;
  out += '>';
  if (escape) {
    AppendRecordText(r, out, text);
  } else {
    out += text;
  }
  out += "</identifier>";
}

// $9 is looked at only in a field without $u. A $u that the resolver does not recognise therefore
// writes nothing, even when a $9 is also present.
void AppendResolverIdentifiers(Utf8MarcRecordClass& r, std::string& out) {
  ForEachField(r, "856", [&](const std::string&) {
    std::string text;
    if (FirstSubfield(r, "u", text)) {
      std::string_view type;
      std::string_view id;
      if (ResolverIdentifier(text, type, id)) AppendIdentifier(r, out, " type=\"" + std::string(type) + "\"", id);
    } else if (FirstSubfield(r, "9", text)) {
      // A local digital object: its number, and its handle.
      AppendIdentifier(r, out, " displayLabel=\"Object ID\" type=\"local\"", text);
      // One $9 gives two identifiers: the bare number under "Object ID", and the same number
      // behind the record's handle prefix under "Handle".
      AppendIdentifier(r, out, " displayLabel=\"Handle\" type=\"hdl\"", r.ModsHandleUrlPrefix() + text);
    }
  });
}

// The standard-number identifiers of the current 0XX field.
void AppendStandardNumbers(Utf8MarcRecordClass& r, std::string& out, const std::string& tag) {
  std::string text;
  // Writes one identifier from a single subfield, or nothing when the field lacks it. An 020 with
  // $a and $z gives two isbn identifiers, the second marked invalid="yes".
  const auto first = [&](std::string_view code, std::string_view type, bool invalid) {
    if (!FirstSubfield(r, code, text)) return;
    std::string attributes = " type=\"" + std::string(type) + "\"";
    if (invalid) attributes += " invalid=\"yes\"";
    AppendIdentifier(r, out, attributes, text);
  };
  // From the first of `starts` on, the subfields of `codes` joined; written
  // even when none is taken.
  const auto joined = [&](std::string_view starts, std::string_view codes, std::string_view type, bool invalid) {
    // The codes in starts are tried in the order given, not in field order: with "ab" a $b is the
    // starting point only when there is no $a. The search leaves the cursor where Element is to
    // begin reading.
    bool found = false;
    for (const char start : starts) {
      // A single char has no terminating null, so the view needs its explicit length of 1.
      if (r.SfdFindFirst(std::string_view(&start, 1))) {
        found = true;
        break;
      }
    }
    if (!found) return;
    std::string attributes = " type=\"" + std::string(type) + "\"";
    if (invalid) attributes += " invalid=\"yes\"";
    AppendIdentifier(r, out, attributes, Element(r, {.path = "", .codes = codes}), false);
  };
  // Missing indicators count as a blank, which matches no case of 024 or 028, so such a field
  // writes nothing.
  const std::string ind = r.FldInd();
  const char ind1 = ind.empty() ? ' ' : ind[0];
  if (tag == "010" || tag == "020" || tag == "022") {
    const std::string_view type = tag == "010" ? "lccn" : tag == "020" ? "isbn" : "issn";
    first("a", type, false);
    first("z", type, true);
  } else if (tag == "024") {
    // The first indicator picks the type, and valid numbers go out before invalid ones. For '1'
    // either $a or $b opens the upc identifier, but only $a supplies its text.
    if (ind1 == '0') first("a", "isrc", false);
    if (ind1 == '2') first("a", "ismn", false);
    if (ind1 == '1') joined("ab", "a", "upc", false);
    if (ind1 == '4') joined("ab", "ab", "sici", false);
    if (ind1 == '1') joined("z", "z", "upc", true);
    if (ind1 == '4') joined("z", "z", "sici", true);
  } else if (tag == "028") {
    std::string_view type;
    switch (ind1) {
      case '0': type = "issue number"; break;
      case '1': type = "matrix number"; break;
      case '2': type = "music plate"; break;
      case '3': type = "music publisher"; break;
      case '4': type = "videorecording identifier"; break;
      default: return;
    }
    joined("ab", "ab", type, false);
  } else if (tag == "037") {
    joined("ab", "ab", "stock number", false);
  }
}

void AppendLocations(Utf8MarcRecordClass& r, std::string& out, bool form5) {
  if (FirstField(r, "852")) {
    // The path opens two nested elements, so an attribute appended at its end belongs to
    // physicalLocation, not to location.
    std::string path = "location><physicalLocation";
    std::string three;
    if (FirstSubfield(r, "3", three)) AppendAttribute(path, "displayLabel", Esc(r, three));
    const std::string location = ElementFromTop(r, {.path = path, .codes = "abje"});
    if (!location.empty()) {
      out += kElementLine;
      out += location;
    }
  }
  // In form 5 the first 856 is the one to show, when it has an address.
  bool first_url = form5;
  ForEachField(r, "856", [&](const std::string&) {
    std::string attributes;
    const std::string label = ElementFromTop(r, {.path = "", .codes = "y3"});
    if (!label.empty()) AppendAttribute(attributes, "displayLabel", label);
    // The flag is cleared before the address is tested. If the first 856 has no $u, nothing is
    // marked as primary, and a second 856 does not take its place.
    if (first_url) {
      first_url = false;
      attributes += " usage=\"primary display\"";
    }
    std::string url;
    if (!FirstSubfield(r, "u", url)) return;
    out += kElementLine;
    out += "<location><url" + attributes + ">" + Esc(r, url) + "</url></location>";
  });
}

void AppendAccessConditions(Utf8MarcRecordClass& r, std::string& out) {
  // The outer loop runs over the tags, so all 506 conditions come before the 540 ones, whatever
  // their order in the record.
  for (const auto& [tag, element_path] : {std::pair{"506", "accessCondition type=\"restrictionOnAccess\""},
                                          std::pair{"540", "accessCondition type=\"useAndReproduction\""}}) {
    // clang 14 cannot capture a structured binding in a lambda.
    const char* const path = element_path;
    ForEachField(r, tag, [&](const std::string&) {
      const std::string element = ElementFromTop(r, {.path = path, .codes = "abcd35"});
      if (element.empty()) return;
      out += kElementLine;
      out += element;
    });
  }
}

void AppendRecordInfo(Utf8MarcRecordClass& r, std::string& out, bool form5) {
  const std::vector<std::string> lines = RecordInfoItems(r, form5);
  out += kElementLine;
  out += "<recordInfo>";
  out += kCrLf;
  out += kThreeTabs;
  // The first item follows the line break and tabs written above; each later one brings its own
  // line start through kChildLine. The recordInfo element is written even if the list is empty.
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += kChildLine;
    out += lines[i];
  }
  out += kElementLine;
  out += "</recordInfo>";
}

}  // namespace

// The order of the calls is the order of the sections in the output. Each step looks up its own
// fields in the record, so none relies on the field position left by the one before.
void ModsIdentifiersToRecordInfo(Utf8MarcRecordClass& r, std::string& out, bool form5) {
  AppendResolverIdentifiers(r, out);
  ForEachField(r, "0", [&](const std::string& tag) { AppendStandardNumbers(r, out, tag); });
  AppendLocations(r, out, form5);
  AppendAccessConditions(r, out);
  AppendRecordInfo(r, out, form5);
}

}  // namespace quillmend::marc::xml
