// The MODS genre terms a record's coded data imply (authority "marcgt"): by
// format, from the 008 and, for maps of no stated type, the 007 fields.
// The terms come in the order of their tables, not of the codes.
#include <string>
#include <string_view>

#include "marc/generated/xml_coded_terms_data.h"
#include "marc/utf8_marc_record.h"
#include "marc/xml/xml_internal.h"

namespace quillmend::marc {

namespace {

class GenreTerms {
 public:
  GenreTerms(Utf8MarcRecordClass& r, std::string& out, std::string_view line) : r_(r), out_(out), line_(line) {}

  void Write() {
    const std::string& format = r_.MarcRecordFormat();
    if (format == "B") {
      Contents(false);
      Term(xml::TermOf(xml::kConferenceTerms, At(29)));
      Term(xml::TermOf(xml::kFestschriftTerms, At(30)));
      Term(xml::TermOf(xml::kLiteraryTerms, At(33)));
      Term(xml::TermOf(xml::kBiographyTerms, At(34)));
    } else if (format == "S") {
      Term(xml::TermOf(xml::kSerialTerms, At(21)));
      Contents(true);
      Term(xml::TermOf(xml::kConferenceTerms, At(29)));
    } else if (format == "M") {
      Each(xml::kMusicTerms, r_.Get008Value(30, 2));
    } else if (format == "P") {
      const std::string_view map = xml::TermOf(xml::kMapTerms, At(25));
      if (!map.empty()) {
        Term(map);
      } else {
        // With no type in the 008, each 007 tells its own.
        xml::ForEachField(r_, "007", [&](const std::string&) {
          Term(xml::TermOf(xml::kMap007Terms, r_.FldText().substr(0, 2)));
        });
      }
    } else if (format == "F") {
      Term(xml::TermOf(xml::kVisualTerms, At(33)));
    } else if (format == "D") {
      Term(xml::TermOf(xml::kComputerTerms, At(26)));
    }
  }

 private:
  std::string At(int position) const { return r_.Get008Value(position, 1); }

  void Term(std::string_view term) {
    if (term.empty()) return;
    out_ += line_;
    out_ += "<genre authority=\"marcgt\">";
    out_ += term;
    out_ += "</genre>";
  }

  // Each row of the table whose code occurs in `codes`, once.
  template <std::size_t N>
  void Each(const xml::CodedTerm (&table)[N], std::string_view codes, std::string_view left_out = "") {
    for (const xml::CodedTerm& row : table) {
      if (row.code != left_out && codes.find(row.code) != std::string_view::npos) Term(row.term);
    }
  }

  // 008/24-27; continuing resources have no patents.
  void Contents(bool serial) { Each(xml::kContentsTerms, r_.Get008Value(24, 4), serial ? "j" : ""); }

  Utf8MarcRecordClass& r_;
  std::string& out_;
  std::string_view line_;
};

}  // namespace

std::string Utf8MarcRecordClass::XmlRecordOutGenreSection(std::string& sOut, std::string_view sCrlfTabTab) {
  GenreTerms(*this, sOut, sCrlfTabTab).Write();
  return sOut;
}

}  // namespace quillmend::marc
