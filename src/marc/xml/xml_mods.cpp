// MODS 3.2 out (forms 1, 3 and 5 of a bibliographic record): the document
// frame and the order of its sections, the titles and the names, and the
// members that make one name element. Form 5 differs from 1 and 3 in a few
// places: its names have the authority "naf" and added entries the default
// role "Contributor", its titles lose a closing ":" or "/".
#include <string>
#include <string_view>

#include "marc/utf8_marc_record.h"
#include "marc/xml/xml_internal.h"

namespace quillmend::marc {

namespace {

using xml::Build;
using xml::Element;
using xml::ElementFrom;
using xml::ElementFromTop;
using xml::FirstSubfield;
using xml::HasSubfield;

// A titleInfo for each title field: its type and nonfiling count by tag.
void AppendTitles(Utf8MarcRecordClass& r, std::string& out, bool form5) {
  xml::ForEachField(r, "", [&](const std::string& tag) {
    const std::string ind = r.FldInd();
    const char ind2 = ind.size() > 1 ? ind[1] : ' ';
    std::string_view type;
    int nonfiling = 0;
    if (tag == "130" || tag == "240") {
      type = "uniform";
    } else if (tag == "210") {
      type = "abbreviated";
    } else if (tag == "242") {
      type = "translated";
    } else if (tag == "245") {
      nonfiling = ind2 >= '0' && ind2 <= '9' ? ind2 - '0' : 0;
    } else if (tag == "246") {
      type = ind2 == '1' ? "translated" : "alternative";
    } else if ((tag == "730" || tag == "740") && ind2 != '2') {
      type = tag == "730" ? "uniform" : "alternative";
    } else {
      return;
    }

    std::string content;
    std::string label;
    std::string text;
    if (r.SfdFindFirst("a")) {
      content += Element(r, {.path = "title", .codes = "adhklmor", .stops = "np", .nonfiling = nonfiling,
                             .trim_title = form5, .no_label = true});
      // A TAB in the first $a sets off the titleInfo's label. The record
      // keeps its text: the title above is written from before the TAB.
      FirstSubfield(r, "a", text);
      const size_t tab = text.find('\t');
      if (tab != std::string::npos)
        xml::AppendAttribute(label, "displayLabel", xml::Esc(r, std::string_view(text).substr(tab + 1)));
    }
    content += ElementFrom(r, "b", {.path = "subTitle", .codes = "bhk", .trim_title = form5});
    if (FirstSubfield(r, "i", text)) {
      label.clear();
      xml::AppendAttribute(label, "displayLabel", xml::Esc(r, text));
    }
    xml::AppendParts(r, content, "dhklmor", form5);
    if (content.empty()) return;
    std::string start = "titleInfo";
    if (!type.empty()) xml::AppendAttribute(start, "type", type);
    start += label;
    out += xml::kElementLine;
    xml::AppendTags(out, start, content);
  });
}

// The role of a name field: its relator term, else its relator code (a
// meeting's $e names a part of it, not a role); "" for neither.
std::string RoleOf(Utf8MarcRecordClass& r, bool meeting) {
  std::string role;
  if (!meeting && FirstSubfield(r, "e", role)) return role;
  if (FirstSubfield(r, "4", role)) return role;
  return {};
}

void AppendNames(Utf8MarcRecordClass& r, std::string& out, bool form5) {
  const std::string_view authority = form5 ? "naf" : "";
  const std::string_view added_role = form5 ? "Contributor" : "";
  xml::ForEachField(r, "", [&](const std::string& tag) {
    std::string_view fallback;
    std::string_view type;
    if (tag == "100" || tag == "110" || tag == "111") {
      fallback = "Creator";
      type = tag == "100" ? "personal" : tag == "110" ? "corporate" : "conference";
    } else if (tag == "700" || tag == "710" || tag == "711") {
      // With a title the field is a related item.
      if (HasSubfield(r, "t")) return;
      fallback = added_role;
      type = tag == "700" ? "personal" : "corporate";
    } else if (tag == "720") {
      fallback = added_role;
      const std::string ind = r.FldInd();
      type = ind.starts_with('1') ? "personal" : "";
    } else {
      return;
    }
    std::string role = RoleOf(r, tag == "111" || tag == "711");
    if (role.empty()) role = fallback;
    if (tag == "100" || tag == "700" || tag == "720") {
      r.XmlModsAssembleNamePersonal(out, role, type, xml::kElementLine, authority);
    } else if (tag == "111") {
      r.XmlModsAssembleNameConference(out, role, type, xml::kElementLine, authority);
    } else {
      r.XmlModsAssembleNameCorporate(out, role, type, xml::kElementLine, authority);
    }
  });
}

}  // namespace

void Utf8MarcRecordClass::XmlModsAssembleNamePersonal(std::string& sOut, std::string_view sRole,
                                                      std::string_view sType, std::string_view sCrlfTabTab,
                                                      std::string_view sAuthority) {
  if (!HasSubfield(*this, "a")) return;
  std::string parts = Element(*this, {.path = "namePart", .codes = "aq"});
  parts += ElementFrom(*this, "d", {.path = "namePart type=\"date\"", .codes = "d"});
  if (SfdFindFirst("b") || SfdFindFirst("c"))
    parts += Element(*this, {.path = "namePart type=\"termsOfAddress\"", .codes = "bc"});
  std::string role(sRole);
  if (role.empty()) FirstSubfield(*this, "e", role);
  parts += ElementFrom(*this, "4", {.path = "namePart type=\"code\"", .codes = "4"});
  parts += ElementFrom(*this, "u", {.path = "namePart type=\"affiliation\"", .codes = "u"});
  parts += ElementFrom(*this, "9", {.path = "displayForm", .codes = "9"});
  XmlModsAssembleNameGeneric(sOut, parts, sType, role, sCrlfTabTab, sAuthority);
}

void Utf8MarcRecordClass::XmlModsAssembleNameCorporate(std::string& sOut, std::string_view sRole,
                                                       std::string_view sType, std::string_view sCrlfTabTab,
                                                       std::string_view sAuthority) {
  if (!HasSubfield(*this, "a")) return;
  std::string parts = Element(*this, {.path = "namePart", .codes = "a"});
  // Each $b a part of its own.
  xml::AppendEach(*this, parts, "b", {.path = "namePart", .codes = "b", .stops = "b"});
  if (SfdFindFirst("c") || SfdFindFirst("d") || SfdFindFirst("n"))
    parts += Element(*this, {.path = "namePart", .codes = "cdn"});
  parts += ElementFrom(*this, "e", {.path = "namePart", .codes = "e"});
  parts += ElementFrom(*this, "4", {.path = "namePart type=\"code\"", .codes = "4"});
  XmlModsAssembleNameGeneric(sOut, parts, sType, sRole, sCrlfTabTab, sAuthority);
}

void Utf8MarcRecordClass::XmlModsAssembleNameGeneric(std::string& sOut, std::string_view sField,
                                                     std::string_view sType, std::string_view sRole,
                                                     std::string_view sCrlfTabTab,
                                                     std::string_view sAuthority) {
  if (sField.empty()) return;
  std::string attributes;
  if (!sType.empty()) xml::AppendAttribute(attributes, "type", sType);
  if (!sAuthority.empty()) {
    // An authority with a quote in it is attribute text already; a blank
    // keeps it apart from the type.
    if (sAuthority.find('"') == std::string_view::npos) {
      xml::AppendAttribute(attributes, "authority", sAuthority);
    } else {
      attributes += ' ';
      attributes += sAuthority;
    }
  }
  const size_t first = attributes.find_first_not_of(' ');
  attributes.erase(0, first == std::string::npos ? attributes.size() : first);
  while (!attributes.empty() && attributes.back() == ' ') attributes.pop_back();
  sOut += sCrlfTabTab;
  sOut += "<name ";
  sOut += attributes;
  sOut += '>';
  if (!sRole.empty()) {
    sOut += "<role><roleTerm type=\"text\">";
    xml::AppendRecordText(*this, sOut, sRole);
    sOut += "</roleTerm></role>";
  }
  sOut += sField;
  sOut += "</name>";
}

void Utf8MarcRecordClass::XmlModsAssembleNameConference(std::string& sOut, std::string_view sRole,
                                                        std::string_view sType, std::string_view sCrlfTabTab,
                                                        std::string_view sAuthority) {
  if (!HasSubfield(*this, "a")) return;
  std::string parts = Element(*this, {.path = "namePart", .codes = "acdenq"});
  parts += ElementFrom(*this, "4", {.path = "namePart type=\"code\"", .codes = "4"});
  XmlModsAssembleNameGeneric(sOut, parts, sType, sRole, sCrlfTabTab, sAuthority);
}

namespace xml {

void WriteMods(Utf8MarcRecordClass& r, std::string& out, bool form5) {
  out += kDeclaration;
  out += "<modsCollection xmlns:xlink=\"";
  out += kXlinkNamespace;
  out += "\"\r\n     xmlns:xsi=\"";
  out += kXsiNamespace;
  out += "\"\r\n     xmlns=\"";
  out += kModsNamespace;
  out += "\"\r\n     xsi:schemaLocation=\"";
  out += kModsNamespace;
  out += ' ';
  out += kModsSchema;
  out += "\">\r\n\t<mods>";
  AppendTitles(r, out, form5);
  AppendNames(r, out, form5);
  ModsTypeGenresAndOrigin(r, out, form5);
  ModsLanguageToNotes(r, out, form5);
  ModsSubjectsAndClassification(r, out);
  ModsRelatedItems(r, out);
  ModsIdentifiersToRecordInfo(r, out, form5);
  out += "\r\n\t</mods>\r\n</modsCollection>";
}

}  // namespace xml

}  // namespace quillmend::marc
