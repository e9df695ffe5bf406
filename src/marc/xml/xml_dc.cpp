// Dublin Core out: form 2 in RDF/XML (DCMES XML of 2001-11-28, subject
// schemes in DC qualifiers 1.0; the record one rdf:Description, a blank
// node) and form 4 in OAI-PMH "oai_dc", both from
// one mapping of the fields to the fifteen elements. Nothing is trimmed:
// the texts keep their closing punctuation.
#include <string>
#include <string_view>

#include "marc/utf8_marc_record.h"
#include "marc/xml/xml_internal.h"

namespace quillmend::marc::xml {

namespace {

constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz";

bool IsOneOf(std::string_view tag, std::string_view list) {
  for (size_t at = 0; at + 3 <= list.size(); at += 4)
    if (list.substr(at, 3) == tag) return true;
  return false;
}

class DublinCore {
 public:
  DublinCore(Utf8MarcRecordClass& r, std::string& out, bool oai) : r_(r), out_(out), oai_(oai) {}

  void Write() {
    Frame();
    Titles();
    Names();
    CodedFields();
    Subjects();
    Notes();
    Publication();
    Types();
    Formats();
    Languages();
    out_ += oai_ ? "\r\n</oai_dc:dc>" : "\r\n</rdf:Description>\r\n</rdf:RDF>";
  }

 private:
  void Frame() {
    out_ += kDeclaration;
    if (oai_) {
      out_ += "<oai_dc:dc xmlns:dc=\"";
      out_ += kDcNamespace;
      out_ += "\"\r\n     xmlns:oai_dc=\"";
      out_ += kOaiDcNamespace;
      out_ += "\"\r\n     xmlns:xsi=\"";
      out_ += kXsiNamespace;
      out_ += "\"\r\n     xsi:schemaLocation=\"";
      out_ += kOaiDcNamespace;
      out_ += ' ';
      out_ += kOaiDcSchema;
      out_ += "\">";
    } else {
      out_ += "<!DOCTYPE rdf:RDF PUBLIC \"";
      out_ += kDcmesPublicId;
      out_ += "\" \"";
      out_ += kDcmesSystemId;
      out_ += "\">\r\n<rdf:RDF xmlns:rdf=\"";
      out_ += kRdfNamespace;
      out_ += "\"\r\n     xmlns:dc=\"";
      out_ += kDcNamespace;
      out_ += "\"\r\n     xmlns:dcq=\"";
      out_ += kDcqNamespace;
      // The record is one resource, a blank node, and the elements are its
      // statements: as children of rdf:RDF they would be no RDF at all.
      out_ += "\">\r\n<rdf:Description>";
    }
  }

  void Line(std::string_view element) {
    if (element.empty()) return;
    out_ += kCrLf;
    out_ += element;
  }
  // The element holding `text`, escaped.
  void Escaped(std::string_view name, std::string_view text) {
    out_ += kCrLf;
    out_ += '<';
    out_ += name;
    out_ += '>';
    AppendRecordText(r_, out_, text);
    out_ += "</";
    out_ += name;
    out_ += '>';
  }
  // Simple Dublin Core has no display labels: a TAB in a text ends it.
  void FromTop(std::string_view name, std::string_view codes) {
    Line(ElementFromTop(r_, {.path = name, .codes = codes, .no_label = true}));
  }

  void Titles() {
    if (FirstField(r_, "245")) FromTop("dc:title", kLetters);
    ForEachField(r_, "", [&](const std::string& tag) {
      if (IsOneOf(tag, "130 210 240 242 246 730 740")) FromTop("dc:title", kLetters);
    });
  }

  void Names() {
    ForEachField(r_, "1", [&](const std::string& tag) {
      if (IsOneOf(tag, "100 110 111")) FromTop("dc:creator", kLetters);
    });
    ForEachField(r_, "7", [&](const std::string& tag) {
      if (IsOneOf(tag, "700 710 711 720")) FromTop("dc:contributor", kLetters);
    });
  }

  // The 001, the ISBNs and the classification numbers, in record order.
  void CodedFields() {
    if (oai_ && FirstField(r_, "001")) Escaped("dc:identifier", r_.FldText());
    ForEachField(r_, "0", [&](const std::string& tag) {
      if (tag == "020") {
        if (oai_ && r_.SfdFindFirst("a")) Isbn(r_.SfdNorm());
      } else if (IsOneOf(tag, "050 082 080")) {
        Subject("class", {.codes = kLetters, .no_label = true});
      }
    });
  }

  // The ISBN of an 020's comparison form: all of it at 10 or 13
  // characters, else what comes before a first blank after 10 or 13.
  void Isbn(std::string_view norm) {
    std::string_view isbn;
    if (norm.size() == 10 || norm.size() == 13) {
      isbn = norm;
    } else {
      const size_t blank = norm.find(' ');
      if (blank != 10 && blank != 13) return;
      isbn = norm.substr(0, blank);
    }
    Escaped("dc:identifier", "URN:ISBN:" + std::string(isbn));
  }

  // A subject: a plain element in form 4, in form 2 the text with its
  // scheme.
  void Subject(std::string_view scheme, Build b) {
    if (oai_) {
      b.path = "dc:subject";
      Line(ElementFromTop(r_, b));
      return;
    }
    const std::string text = ElementFromTop(r_, b);
    out_ += "\r\n<dc:subject><rdf:Description><dcq:subjectQualifier>";
    out_ += scheme;
    out_ += "</dcq:subjectQualifier>";
    if (!text.empty()) {
      out_ += "<rdf:value>";
      out_ += text;
      out_ += "</rdf:value>";
    }
    out_ += "</rdf:Description></dc:subject>";
  }

  void Subjects() {
    ForEachField(r_, "6", [&](const std::string& tag) {
      std::string_view scheme;
      if (tag == "600") scheme = "namePersonal";
      else if (tag == "610") scheme = "nameCorporate";
      else if (tag == "611") scheme = "nameConference";
      else if (tag == "630") scheme = "titleUniform";
      else if (tag == "650") scheme = "topical";
      else if (tag == "651") scheme = "geographic";
      else return;
      Subject(scheme, {.codes = kLetters, .seps = tag == "630" ? "v -- x -- y -- z-- " : "v -- x -- y -- z -- ",
                       .no_label = true});
    });
  }

  void Notes() {
    if (oai_) {
      ForEachField(r_, "540", [&](const std::string&) { FromTop("dc:rights", kLetters); });
    }
    ForEachField(r_, "5", [&](const std::string& tag) {
      if (IsOneOf(tag, "506 530 546") || (!oai_ && tag == "540")) return;
      FromTop("dc:description", kLetters);
    });
  }

  void Publication() {
    bool date_from_260 = false;
    if (FirstField(r_, "260")) {
      FromTop("dc:publisher", "a");
      Line(ElementFrom(r_, "b", {.path = "dc:publisher", .codes = "b", .no_label = true}));
      Line(ElementFrom(r_, "g", {.path = "dc:date", .codes = "g", .no_label = true}));
      date_from_260 = r_.SfdFindFirst("c");
      Line(ElementFrom(r_, "c", {.path = "dc:date", .codes = "c", .no_label = true}));
    }
    if (FirstField(r_, "533")) {
      Line(ElementFrom(r_, "d", {.path = "dc:date", .codes = "d", .no_label = true}));
      std::string e;
      if (FirstSubfield(r_, "e", e)) reproduction_format_ = Esc(r_, e);
    }
    if (!oai_ || !date_from_260) Escaped("dc:date", r_.Get008Value(7, 4));
  }

  void Types() {
    const std::string type = r_.GetLeaderValue(6, 1);
    if (type == "a" || type == "c" || type == "d" || type == "t") {
      Escaped("dc:type", "Text data");
    } else if (type == "e" || type == "f" || type == "g" || type == "k") {
      Escaped("dc:type", "image");
    } else if (type == "i" || type == "j") {
      Escaped("dc:type", "sound");
    }
    const std::string level = r_.GetLeaderValue(7, 1);
    if (level == "c" || level == "s" || level == "p") Escaped("dc:type", "collection");
  }

  void Formats() {
    std::string text;
    ForEachField(r_, "856", [&](const std::string&) {
      if (FirstSubfield(r_, "q", text)) Escaped("dc:format", text);
      if (FirstSubfield(r_, "u", text)) Escaped("dc:identifier", text);
    });
    if (!reproduction_format_.empty()) {
      Line("<dc:format>" + reproduction_format_ + "</dc:format>");
    } else if (FirstField(r_, "300") && FirstSubfield(r_, "a", text)) {
      Escaped("dc:format", text);
    }
    ForEachField(r_, "340", [&](const std::string&) {
      if (FirstSubfield(r_, "a", text)) Escaped("dc:format", text);
    });
    ForEachField(r_, "786", [&](const std::string&) { FromTop("dc:source", "ot"); });
  }

  void Languages() {
    ForEachField(r_, "546", [&](const std::string&) {
      const Build b{.path = "dc:language", .codes = "ab", .no_label = true};
      if (r_.SfdFindFirst("a") || r_.SfdFindFirst("b")) Line(Element(r_, b));
    });
    if (FirstField(r_, "041") && r_.SfdMoveTop()) {
      // Each subfield holds codes of three letters run together; a piece
      // too short to be one is left out, but the first is always written.
      while (r_.SfdMoveNext(true)) {
        ForEachPieceOfThree(r_, r_.SfdText(), [&](std::string_view code) {
          out_ += "\r\n<dc:language>";
          out_ += code;
          out_ += "</dc:language>";
        });
      }
    }
    Escaped("dc:language", r_.Get008Value(35, 3));
  }

  Utf8MarcRecordClass& r_;
  std::string& out_;
  const bool oai_;
  std::string reproduction_format_;  // the first 533's first $e, escaped
};

}  // namespace

void WriteDublinCore(Utf8MarcRecordClass& r, std::string& out, bool oai) { DublinCore(r, out, oai).Write(); }

}  // namespace quillmend::marc::xml
