// MODS sections 10 and 11: a subject for each subject added entry, then
// the subjects of the coded dates, areas, places, coordinates, scales and
// occupations, and the classification numbers.
#include <string>
#include <string_view>

#include "marc/utf8_marc_record.h"
#include "marc/xml/xml_internal.h"

namespace quillmend::marc::xml {

namespace {

// For subjects without an authority. The content is written as it is, so callers must pass
// finished markup with its text already escaped.
void AppendSubject(std::string& out, std::string_view content) {
  out += kElementLine;
  out += "<subject>";
  out += content;
  out += "</subject>";
}

std::string PersonalName(Utf8MarcRecordClass& r) {
  std::string parts = ElementFromTop(r, {.path = "namePart", .codes = "aq"});
  // The test also sets the cursor: it rests on the first $b, or on the first $c when there is no
  // $b, and Element reads on from there.
  if (r.SfdFindFirst("b") || r.SfdFindFirst("c"))
    parts += Element(r, {.path = "namePart type=\"termsOfAddress\"", .codes = "bc"});
  parts += ElementFrom(r, "d", {.path = "namePart type=\"date\"", .codes = "d"});
  parts += ElementFrom(r, "e", {.path = "role><roleTerm type=\"text\"", .codes = "e"});
  parts += ElementFrom(r, "4", {.path = "role><roleTerm type=\"code\"", .codes = "4"});
  parts += ElementFrom(r, "u", {.path = "affiliation", .codes = "u"});
  // Without any parts the result is empty and not an empty name element, which lets the caller
  // tell that the field had no name.
  return parts.empty() ? parts : "<name type=\"personal\">" + parts + "</name>";
}

std::string CorporateName(Utf8MarcRecordClass& r) {
  std::string parts = ElementFromTop(r, {.path = "namePart", .codes = "a"});
  // With $b as its own stop, every subordinate unit gets a separate namePart instead of being
  // joined with the next one.
  AppendEach(r, parts, "b", {.path = "namePart", .codes = "b", .stops = "b"});
  parts += ElementFromTop(r, {.path = "namePart", .codes = "cdnp"});
  parts += ElementFrom(r, "e", {.path = "role><roleTerm type=\"text\"", .codes = "e"});
  parts += ElementFrom(r, "4", {.path = "role><roleTerm type=\"code\"", .codes = "4"});
  return parts.empty() ? parts : "<name type=\"corporate\">" + parts + "</name>";
}

std::string MeetingName(Utf8MarcRecordClass& r) {
  // Here $e is part of the name itself, unlike in personal and corporate names, where it is the
  // role; the role of a meeting name comes from $4 alone.
  std::string parts = ElementFromTop(r, {.path = "namePart", .codes = "ancdeqp"});
  parts += ElementFrom(r, "4", {.path = "role><roleTerm type=\"code\"", .codes = "4"});
  return parts.empty() ? parts : "<name type=\"conference\">" + parts + "</name>";
}

std::string UniformTitle(Utf8MarcRecordClass& r) {
  // The title proper ends at the first $n or $p, and AppendParts then adds the parts.
  std::string title = ElementFromTop(r, {.path = "title", .codes = "adfhklor", .stops = "np"});
  AppendParts(r, title, "dfhklmor");
  // The titleInfo element is always present, so a 630 always leads to a subject, while the other
  // headings may come back empty.
  return "<titleInfo>" + title + "</titleInfo>" +
         ElementFrom(r, "4", {.path = "role><roleTerm type=\"code\"", .codes = "4"});
}

void AppendSubjectFields(Utf8MarcRecordClass& r, std::string& out) {
  ForEachField(r, "6", [&](const std::string& tag) {
    std::string content;
    // Uncontrolled terms take a path of their own: every $a becomes a topic inside one common
    // subject, with no authority and no subdivisions.
    if (tag == "653") {
      if (r.SfdMoveTop()) {
        while (r.SfdMoveNext(true))
          if (r.SfdCode() == "a") AppendEscapedElement(r, content, "topic", r.SfdText());
      }
      if (!content.empty()) AppendSubject(out, content);
      return;
    }
    if (tag == "600") {
      content = PersonalName(r);
    } else if (tag == "610") {
      content = CorporateName(r);
    } else if (tag == "611") {
      content = MeetingName(r);
    } else if (tag == "630") {
      content = UniformTitle(r);
    } else if (tag == "650") {
      content = ElementFromTop(r, {.path = "topic", .codes = "abcd"});
    } else if (tag == "651") {
      std::string a;
      if (FirstSubfield(r, "a", a)) AppendEscapedElement(r, content, "geographic", a);
    } else {
      // The remaining 6XX tags write nothing here, not even their subdivisions; 656 is picked up
      // later as an occupation.
      return;
    }
    // The subdivisions in field order, each its own element.
    if (r.SfdMoveTop()) {
      // A second walk from the top, needed because building the heading has moved the cursor. A
      // 650 with $a Dogs $x History $z France gives topic Dogs, topic History and geographic
      // France within one subject.
      while (r.SfdMoveNext(true)) {
        const std::string code = r.SfdCode();
        const std::string_view element = code == "v"   ? "genre"
                                         : code == "x" ? "topic"
                                         : code == "y" ? "temporal"
                                         : code == "z" ? "geographic"
                                                       : "";
        // The stops keep neighbouring subdivisions apart: $x A $x B becomes two topics, not one
        // joined text. Codes outside v, x, y and z have no element name and are passed over.
        if (!element.empty()) content += Element(r, {.path = element, .codes = code, .stops = "vxyz"});
      }
    }
    if (content.empty()) return;
    std::string start = "<subject";
    // Without a known source the authority attribute is omitted, not written empty.
    if (const std::string source = ThesaurusOf(r); !source.empty()) AppendAttribute(start, "authority", source);
    out += kElementLine;
    out += start;
    out += '>';
    out += content;
    out += "</subject>";
  });
}

void AppendTemporal(Utf8MarcRecordClass& r, std::string& out, std::string_view point, std::string_view date) {
  std::string element = "<temporal encoding=\"iso8601\"";
  if (!point.empty()) AppendAttribute(element, "point", point);
  element += '>';
  AppendRecordText(r, element, date);
  element += "</temporal>";
  AppendSubject(out, element);
}

void AppendCodedSubjects(Utf8MarcRecordClass& r, std::string& out) {
  std::string text;
  // Only the first 045 counts. Its first indicator decides how $b is read: '0' takes one date, '1'
  // takes each $b as a separate date, '2' takes a range; with any other value no date is written.
  if (FirstField(r, "045") && FirstSubfield(r, "b", text)) {
    const std::string ind1 = r.FldInd().substr(0, 1);
    if (ind1 == "0") {
      AppendTemporal(r, out, "", text);
    } else if (ind1 == "1") {
      // The cursor already stands on the first $b, so the loop writes before it searches for the
      // next one.
      do AppendTemporal(r, out, "", r.SfdText());
      while (r.SfdFindNext("b"));
    } else if (ind1 == "2") {
      // Two $b give a start and an end, each in its own subject. A single $b leaves the start
      // alone, and a third is not read.
      AppendTemporal(r, out, "start", text);
      if (r.SfdFindNext("b")) AppendTemporal(r, out, "end", r.SfdText());
    }
  }
  if (FirstField(r, "043") && r.SfdMoveTop()) {
    // Each $a and $c becomes a separate subject in field order, and the subfield code decides
    // which code list is named as the authority.
    while (r.SfdMoveNext(true)) {
      const std::string code = r.SfdCode();
      if (code != "a" && code != "c") continue;
      std::string element = code == "a" ? "<geographicCode authority=\"marcgac\">"
                                        : "<geographicCode authority=\"iso3166\">";
      AppendRecordText(r, element, r.SfdText());
      AppendSubject(out, element + "</geographicCode>");
    }
  }
  // All levels of one 752 are collected into a single subject, in the order of the field, so that
  // they read as one hierarchy.
  ForEachField(r, "752", [&](const std::string&) {
    std::string places;
    if (r.SfdMoveTop()) {
      while (r.SfdMoveNext(true)) {
        const std::string code = r.SfdCode();
        const std::string_view element = code == "a"   ? "country"
                                         : code == "b" ? "state"
                                         : code == "c" ? "county"
                                         : code == "d" ? "city"
                                                       : "";
        if (!element.empty()) AppendEscapedElement(r, places, element, r.SfdText());
      }
    }
    if (!places.empty()) AppendSubject(out, "<hierarchicalGeographic>" + places + "</hierarchicalGeographic>");
  });
  ForEachField(r, "034", [&](const std::string&) {
    const std::string coordinates = ElementFromTop(r, {.path = "coordinates", .codes = "defg"});
    if (!coordinates.empty()) AppendSubject(out, "<cartographics>" + coordinates + "</cartographics>");
  });
  // Scale, projection and coordinates each open a subject of their own, so a 255 with $a, $b and
  // $c yields three.
  ForEachField(r, "255", [&](const std::string&) {
    if (!r.SfdMoveTop()) return;
    while (r.SfdMoveNext(true)) {
      const std::string code = r.SfdCode();
      const std::string value = Esc(r, r.SfdText());
      if (code == "a") {
        AppendSubject(out, "<cartographics><scale>" + value + "</scale><coordinates></coordinates></cartographics>");
      } else if (code == "b") {
        AppendSubject(out, "<cartographics><projection>" + value + "</projection></cartographics>");
      } else if (code == "c") {
        AppendSubject(out, "<cartographics><coordinates>" + value + "</coordinates></cartographics>");
      }
    }
  });
  ForEachField(r, "656", [&](const std::string&) {
    if (FirstSubfield(r, "a", text)) AppendSubject(out, "<occupation>" + Esc(r, text) + "</occupation>");
  });
}

void AppendClassification(Utf8MarcRecordClass& r, std::string& out) {
  ForEachField(r, "0", [&](const std::string& tag) {
    std::string path = "classification";
    std::string_view codes = "ab";
    std::string source;
    // Takes the authority from $2 and reports whether there was one. Callers give up on the field
    // when it is missing, so these numbers are not written without naming their scheme.
    const auto authority_from_2 = [&] {
      if (!FirstSubfield(r, "2", source)) return false;
      AppendAttribute(path, "authority", Esc(r, source));
      return true;
    };
    if (tag == "050") {
      path += " authority=\"lcc\"";
    } else if (tag == "060") {
      path += " authority=\"nlm\"";
    } else if (tag == "080") {
      path += " authority=\"udc\"";
      codes = "abx";
    } else if (tag == "082") {
      path += " authority=\"ddc\"";
      // For a 082 the $2 is an optional edition, since the scheme is already fixed by the tag; a
      // missing one only leaves the attribute out.
      if (FirstSubfield(r, "2", source)) AppendAttribute(path, "edition", Esc(r, source));
    } else if (tag == "084") {
      if (!authority_from_2()) return;
    } else if (tag == "086") {
      // substr from position 0 is valid on an empty string too; missing indicators then lead to
      // the $2 branch.
      const std::string ind1 = r.FldInd().substr(0, 1);
      if (ind1 == "0") {
        path += " authority=\"sudocs\"";
      } else if (ind1 == "1") {
        path += " authority=\"candocs\"";
      } else {
        if (!authority_from_2()) return;
        codes = "a";
      }
    } else {
      return;
    }
    // The path now carries the attributes along with the element name, so it has to be complete
    // before this call.
    const std::string element = ElementFromTop(r, {.path = path, .codes = codes});
    if (element.empty()) return;
    out += kElementLine;
    out += element;
  });
}

}  // namespace

// The three steps write in this order: headings, coded subjects, classification numbers. The last
// one walks the 0XX fields afresh, so the numbers follow the subjects even though their fields
// come earlier in tag order.
void ModsSubjectsAndClassification(Utf8MarcRecordClass& r, std::string& out) {
  AppendSubjectFields(r, out);
  AppendCodedSubjects(r, out);
  AppendClassification(r, out);
}

}  // namespace quillmend::marc::xml
