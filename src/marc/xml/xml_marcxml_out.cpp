// MARCXML out (form 0): the record as one record of a MARC 21 slim
// collection, with the prefix "marc:". A record held outside UTF-8 is
// written from copies of its texts converted as a translation of the whole
// record into UTF-8 would convert them (leader/09 "a", no 066), so that the
// record itself is never translated there and back.
#include <string>
#include <string_view>

#include "marc/utf8_marc_record.h"
#include "marc/xml/xml_internal.h"

namespace quillmend::marc::xml {

namespace {

// A one-octet attribute value (an indicator, a code): nearly always an
// octet that needs no reference, written without a call.
void AppendEscapedOctet(std::string& out, std::string_view octet) {
  if (octet.size() == 1 && static_cast<unsigned char>(octet[0]) >= 0x20 &&
      static_cast<unsigned char>(octet[0]) < 0x80 && octet[0] != '<' && octet[0] != '>' && octet[0] != '&' &&
      octet[0] != '"' && octet[0] != '\'') {
    out += octet[0];
  } else {
    AppendEscaped(out, octet);
  }
}

void AppendControlField(std::string& out, std::string_view tag, std::string_view text) {
  out += "\r\n\t\t<marc:controlfield tag=\"";
  AppendEscaped(out, tag);
  out += "\">";
  AppendEscaped(out, text);
  out += "</marc:controlfield>";
}

// The data field of `text` (each undeleted subfield's delimiter, code and
// text, as FldText gives it); nothing when it holds no subfield. Each code
// and each text is a value of its own: an octet of one never makes a UTF-8
// character with an octet of the next.
void AppendDataField(std::string& out, std::string_view tag, std::string_view ind, std::string_view text) {
  size_t at = text.find('\x1f');
  if (at == std::string_view::npos) return;
  out += "\r\n\t\t<marc:datafield tag=\"";
  AppendEscaped(out, tag);
  out += "\" ind1=\"";
  AppendEscapedOctet(out, ind.substr(0, 1));
  out += "\" ind2=\"";
  AppendEscapedOctet(out, ind.size() > 1 ? ind.substr(1, 1) : std::string_view());
  out += "\">";
  while (at != std::string_view::npos) {
    const size_t next = text.find('\x1f', at + 1);
    const std::string_view subfield = text.substr(at + 1, next == std::string_view::npos ? next : next - at - 1);
    out += "\r\n\t\t\t<marc:subfield code=\"";
    AppendEscapedOctet(out, subfield.substr(0, 1));
    out += "\">";
    if (!subfield.empty()) AppendEscaped(out, subfield.substr(1));
    out += "</marc:subfield>";
    at = next;
  }
  out += "</marc:datafield>";
}

}  // namespace

void WriteMarcXml(Utf8MarcRecordClass& r, std::string& out) {
  const bool utf8 = r.Utf8Mode();
  out += kDeclaration;
  out += "<marc:collection xmlns:marc=\"";
  out += kMarcNamespace;
  out += "\"\r\n     xmlns:xsi=\"";
  out += kXsiNamespace;
  out += "\"\r\n     xsi:schemaLocation=\"";
  out += kMarcNamespace;
  out += ' ';
  out += kMarcSchema;
  out += "\">\r\n\t<marc:record>";

  // The leader's length and base address are only made right by a write;
  // its last four positions are always "4500".
  std::string leader = r.Leader().substr(0, 20);
  if (!utf8 && leader.size() > 9) leader[9] = 'a';
  out += kElementLine;
  out += "<marc:leader>";
  AppendEscaped(out, leader);
  out += "4500</marc:leader>";

  // About what the document takes, so that it is seldom copied as it grows.
  out.reserve(out.size() + 1024 + 2 * r.MarcRecordIn().size() + 96 * static_cast<size_t>(r.FldCount()));
  if (utf8) {
    ForEachField(r, "", [&](const std::string& tag) {
      if (tag.starts_with("00")) {
        AppendControlField(out, tag, r.FldText());
      } else {
        AppendDataField(out, tag, r.FldInd(), r.FldText());
      }
    });
  } else {
    const Utf8Conversion copies(r);
    ForEachField(r, "", [&](const std::string& tag) {
      if (tag == "066") return;  // it names MARC-8 sets, and the document is UTF-8
      std::string ind = r.FldInd();
      std::string text = r.FldText();
      copies.Convert(tag, ind, text);
      if (tag.starts_with("00")) {
        AppendControlField(out, tag, text);
      } else {
        AppendDataField(out, tag, ind, text);
      }
    });
  }
  out += "\r\n\t</marc:record>\r\n</marc:collection>";
}

}  // namespace quillmend::marc::xml
