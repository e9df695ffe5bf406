// MODS sections 3 to 6: the resource type, the genre terms from coded data,
// the genres of the 655 fields and the origin information (places,
// publishers, dates, edition, issuance, frequency). originInfo is always
// written: issuance always is.
#include <string>
#include <string_view>

#include "marc/generated/xml_coded_terms_data.h"
#include "marc/utf8_marc_record.h"
#include "marc/xml/xml_internal.h"

namespace quillmend::marc::xml {

namespace {

// The term comes from leader/06, and a code without one writes nothing, attributes included.
// Leader/06 "t" with leader/07 "c" gives the element both the collection and the manuscript
// attribute.
void AppendResourceType(Utf8MarcRecordClass& r, std::string& out) {
  const std::string type = r.GetLeaderValue(6, 1);
  const std::string_view text = TermOf(kResourceTerms, type);
  if (text.empty()) return;
  std::string tag = "typeOfResource";
  if (r.GetLeaderValue(7, 1) == "c") tag += " collection=\"yes\"";
  if (type == "d" || type == "f" || type == "p" || type == "t") tag += " manuscript=\"yes\"";
  out += kElementLine;
  AppendTags(out, tag, text);
}

void AppendGenreFields(Utf8MarcRecordClass& r, std::string& out) {
  ForEachField(r, "655", [&](const std::string&) {
    std::string path = "genre";
    const std::string source = ThesaurusOf(r);
    if (!source.empty()) AppendAttribute(path, "authority", source);
    // The path carries the authority attribute along with the name. An empty result is dropped
    // before the line break is written, so no blank line is left behind.
    const std::string genre = ElementFromTop(r, {.path = path, .codes = "abvxyz", .seps = " - "});
    if (genre.empty()) return;
    out += kElementLine;
    out += genre;
  });
}

// Collects the lines of one record's originInfo in content_. Line adds to it, Child escapes a
// value and calls Line, and the other helpers go through these two. An object serves one record
// and one call of Content, and the record must outlive it.
class Origin {
 public:
  Origin(Utf8MarcRecordClass& r, bool form5) : r_(r), form5_(form5) {}

  // The order of the steps is the order of the elements. The text is moved out at the end, so a
  // second call would not find it again.
  std::string Content() {
    const std::string country = r_.Get008Value(15, 3);
    // Three blanks or a fill character anywhere in the code mean there is no country to write.
    if (country != "   " && country.find(r_.MarcFill()) == std::string::npos)
      Child("<place><placeTerm type=\"code\" authority=\"marccountry\">", country, "</placeTerm></place>");
    std::string text;
    if (FirstField(r_, "044") && FirstSubfield(r_, "a", text)) Place(text);
    // $g is read only when there is no $f, so the title field gives at most one date. A label set
    // off by a TAB is cut from it.
    if (FirstField(r_, "245") && (FirstSubfield(r_, "f", text) || FirstSubfield(r_, "g", text)))
      Child("<dateIssued>", BeforeTab(text), "</dateIssued>");
    // A 260 gives at most one element of each kind, from the first $a, $b, $c and $g; repeated 260
    // fields each add their own.
    ForEachField(r_, "260", [&](const std::string&) {
      if (FirstSubfield(r_, "a", text)) Place(text);
      if (FirstSubfield(r_, "b", text)) Child("<publisher>", text, "</publisher>");
      if (FirstSubfield(r_, "c", text)) Child("<dateIssued>", text, "</dateIssued>");
      if (FirstSubfield(r_, "g", text)) Child("<dateCreated>", text, "</dateCreated>");
    });
    // The 260 dates above do not pass through Date, so they never become the key date even though
    // they come first.
    DatesFrom008();
    DatesCaptured();
    ForEachField(r_, "046", [&](const std::string&) {
      constexpr std::string_view kDates[][3] = {
          {"b", "<dateIssued encoding=\"marc\" point=\"start\">", "</dateIssued>"},
          {"d", "<dateIssued encoding=\"marc\" point=\"end\">", "</dateIssued>"},
          {"j", "<dateModified>", "</dateModified>"},
          {"k", "<dateCreated point=\"start\">", "</dateCreated>"},
          {"l", "<dateCreated point=\"end\">", "</dateCreated>"},
          {"m", "<dateValid point=\"start\">", "</dateValid>"},
          {"n", "<dateValid point=\"end\">", "</dateValid>"},
      };
      // The elements follow the order of the table, not of the subfields: a 046 with $l before $k
      // still gives the start date first. Only the first subfield of each code counts.
      for (const auto& [code, start, end] : kDates)
        if (FirstSubfield(r_, code, text)) Child(start, text, end);
    });
    if (FirstField(r_, "250") && FirstSubfield(r_, "a", text)) Child("<edition>", text, "</edition>");
    const std::string level = r_.GetLeaderValue(7, 1);
    const bool continuing = level == "b" || level == "i" || level == "s";
    // Any level other than "b", "i" or "s", a blank among them, counts as monographic. This line
    // is written in both cases, so the content is never empty.
    Line(continuing ? "<issuance>continuing</issuance>" : "<issuance>monographic</issuance>");
    // Only the first 310 is used, but every 321 is, and they come after it.
    if (FirstField(r_, "310")) Frequency();
    ForEachField(r_, "321", [&](const std::string&) { Frequency(); });
    return std::move(content_);
  }

 private:
  void Line(std::string_view element) {
    // The break goes between lines and not after the last one; the caller supplies those around
    // the whole content.
    if (!content_.empty()) content_ += kCrLf;
    content_ += kThreeTabs;
    content_ += element;
  }
  // Start and end go in as markup; only the text is escaped.
  void Child(std::string_view start, std::string_view text, std::string_view end) {
    Line(std::string(start) + Esc(r_, text) + std::string(end));
  }
  void Place(std::string_view text) {
    Child("<place><placeTerm type=\"text\" authority=\"marccountry\">", text, "</placeTerm></place>");
  }
  void Frequency() {
    if (r_.SfdFindFirst("a") || r_.SfdFindFirst("b")) {
      const std::string element = Element(r_, {.path = "frequency", .codes = "ab"});
      if (!element.empty()) Line(element);
    }
  }

  // The dates of 008/07-14 by the type of date in 008/06. In form 5 the
  // first one written is the record's key date.
  void DatesFrom008() {
    const std::string type = r_.Get008Value(6, 1);
    const std::string first = r_.Get008Value(7, 4);
    const std::string second = r_.Get008Value(11, 4);
    if (type == "e" || type == "p" || type == "r" || type == "s") {
      Date("dateIssued", "", "marc", "", first);
    } else if (type == "c" || type == "d" || type == "i" || type == "k" || type == "m" || type == "u") {
      Date("dateIssued", "", "marc", "start", first);
      Date("dateIssued", "", "marc", "end", second);
    } else if (type == "q") {
      Date("dateIssued", "questionable", "marc", "start", first);
      Date("dateIssued", "questionable", "marc", "end", second);
    } else if (type == "t") {
      Date("dateIssued", "", "marc", "", first);
      Date("copyrightDate", "", "", "", second);
    }
  }
  void Date(std::string_view element, std::string_view qualifier, std::string_view encoding,
            std::string_view point, std::string_view date) {
    if (date == "    ") return;
    std::string start = "<" + std::string(element);
    if (form5_ && !key_date_given_) {
      start += " keyDate=\"yes\"";
      key_date_given_ = true;
    }
    if (!qualifier.empty()) AppendAttribute(start, "qualifier", qualifier);
    if (!encoding.empty()) AppendAttribute(start, "encoding", encoding);
    if (!point.empty()) AppendAttribute(start, "point", point);
    start += '>';
    Child(start, date, "</" + std::string(element) + ">");
  }

  void DatesCaptured() {
    ForEachField(r_, "033", [&](const std::string&) {
      std::string text;
      if (!FirstSubfield(r_, "a", text)) return;
      const std::string ind1 = r_.FldInd().substr(0, 1);
      // Only a first indicator of 0, 1 or 2 gives a date of capture; with any other the field is
      // passed over.
      if (ind1 != "0" && ind1 != "1" && ind1 != "2") return;
      Child("<dateCaptured encoding=\"iso8601\" point=\"start\">", text, "</dateCaptured>");
      // Indicator 2 marks a range, whose end is the next $a. Without a second $a only the start is
      // written, and with 0 or 1 further $a subfields are not used.
      if (ind1 == "2" && r_.SfdFindNext("a"))
        Child("<dateCaptured encoding=\"iso8601\" point=\"end\">", r_.SfdText(), "</dateCaptured>");
    });
  }

  Utf8MarcRecordClass& r_;
  const bool form5_;
  // Shared by the calls of Date for one record, so that at most one date carries the key date
  // attribute.
  bool key_date_given_ = false;
  std::string content_;
};

}  // namespace

void ModsTypeGenresAndOrigin(Utf8MarcRecordClass& r, std::string& out, bool form5) {
  AppendResourceType(r, out);
  // The terms are appended to out itself; the copy of the text that the call returns is not
  // needed.
  r.XmlRecordOutGenreSection(out, kElementLine);
  AppendGenreFields(r, out);
  const std::string content = Origin(r, form5).Content();
  out += kElementLine;
  out += "<originInfo>";
  // The content starts without a line break of its own, so one is written here.
  out += kCrLf;
  out += content;
  out += kElementLine;
  out += "</originInfo>";
}

}  // namespace quillmend::marc::xml
