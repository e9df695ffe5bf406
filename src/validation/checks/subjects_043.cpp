// Subject geography against 043: the geographic parts of a bibliographic
// record's subject headings are turned into geographic area codes, and the
// codes its 043 lacks are proposed in one message with a correction. The
// record is never changed. Ancient and extinct cities are looked up in the
// ILS's authority records when the object has connection data.
#include "validation/orvik_class_utf8.h"

#include <string>
#include <vector>

#include "ilsreader/quorle_class7.h"
#include "marc/utf8_marc_record.h"
#include "validation/checks/gac_place_names.h"
#include "validation/setup/validator_internal.h"

namespace quillmend::validation {
namespace {

constexpr char kDelimiter = '\x1f';

bool Holds(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// "NONE" is a lookup result without codes, the same as an empty one. Results are tested here
// before they are added, which keeps that word out of the proposal.
bool IsAnswer(std::string_view codes) { return !codes.empty() && codes != "NONE"; }

}  // namespace

// Asks for the current name first and for the older one only when that brings no codes and an
// older name or key was given. If neither answers, the first result is returned, so it may be
// empty or "NONE" and callers must test it with IsAnswer.
std::string OrvikClassUtf8::LookUpPlaceFor043(const std::string& geog, const std::string& recon,
                                              const std::string& older_geog, const std::string& older_recon) {
  std::string place = geog;
  std::string returned;
  std::string secondary;
  CheckOneGacEntry(place, returned, secondary, recon);
  if (IsAnswer(returned) || (older_geog.empty() && older_recon.empty())) return returned;
  // The place name may be cached with what the current key found: the
  // older key is asked under its own name.
  place = !older_geog.empty() ? older_geog : older_recon;
  std::string older_returned;
  secondary.clear();
  // Without an older key the current key goes along with the older name.
  CheckOneGacEntry(place, older_returned, secondary, older_recon.empty() ? recon : older_recon);
  return IsAnswer(older_returned) ? older_returned : returned;
}

// Walks the 6XX fields, turns their places into codes and gathers in `proposed` what the 043
// lacks. Each kind of heading has its own route: its name, its $z, or the qualifier in parentheses
// as a fallback. Everything found ends in one report after the walk.
void OrvikClassUtf8::MyCheckSubjectsAgainst043() {
  TraceFor043("MCSA043 entry");
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  if (marc_record_format_.size() != 1 || std::string_view("BDFMPSU").find(marc_record_format_) == std::string_view::npos) {
    return;
  }
  std::string record043;
  bool read043 = false;
  // When the existing 043 is to be ignored, record043 stays empty and the correction is worded as
  // for a record without one.
  if (!IgnoreExisting043Field() && record.FldFindFirst("043")) {
    record043 = record.FldText();
    read043 = true;
    TraceFor043("Record has 043: >" + record043 + "<");
  }
  if (!record.FldFindFirst("6")) {
    TraceFor043("No subjects; quitting");
    return;
  }

  // The second indicators examined; a "7" only with its listed thesaurus.
  std::vector<std::string> indicators;
  {
    // Works on a copy, since splitting uses up the string and the setting is needed for the next
    // record.
    std::string rest = subject_indicators_of_interest_;
    while (!rest.empty()) indicators.push_back(internal::TakeUntil(rest, "//"));
  }
  // Decides whether a heading counts, by its second indicator and, for 7, its $2. Looking for $2
  // moves the subfield cursor, so the caller must set the field pointer again afterwards.
  const auto of_interest = [&](std::string_view ind2) {
    for (const std::string& item : indicators) {
      if (item.empty() || ind2.empty() || item[0] != ind2[0]) continue;
      if (item[0] != '7') return true;
      // "7", the delimiter, "2" and the code: the heading's $2 must name it.
      const std::string source = item.size() > 3 ? item.substr(3) : std::string();
      if (record.SfdFindFirst("2") && record.SfdText() == source) return true;
    }
    return false;
  };

  std::string proposed;
  const auto add = [&](const std::string& codes) {
    if (IsAnswer(codes)) AddGacsToProposed043(record043, codes, proposed);
  };
  // The $z step and the compare step of a heading.
  const auto z_step = [&]() {
    // Looks up the first $z, together with a second one if it follows directly. The first one's
    // normalized and raw forms are read before the cursor moves on. The raw form is kept because
    // the fallback searches it for a parenthesis.
    if (!record.SfdFindFirst("z")) return;
    std::string place = record.SfdNorm();
    const std::string raw = record.SfdText();
    std::string recon;
    std::string older_recon;
    TraceFor043("Checking non-geographic for $z");
    if (record.SfdMoveNext(true) && record.SfdCode() == "z") {
      const std::string second = record.SfdText();
      TraceFor043("2 Zs in a row: >" + place + "< >" + second + "<");
      internal::SecondPlace pair = internal::SecondZPlace(record, place, second);
      place = pair.place;
      recon = pair.key;
      older_recon = pair.older_key;
    }
    // In a $z all three forms are looked up as the state. This comes after the pair step, so it
    // also applies to a name that step returned.
    if (place == "NEW YORK N Y" || place == "NEW YORK CITY" || place == "NEW YORK") place = "NEW YORK STATE";
    TraceFor043("Ready to compare: >" + place + "< >< >< >" + recon + "<");
    const std::string codes = LookUpPlaceFor043(place, recon, "", older_recon);
    TraceFor043("Returned: >" + place + "< >" + codes + "< >< >" + recon + "<");
    if (IsAnswer(codes)) {
      add(codes);
    } else {
      QualifierPlacesFor043(raw, record043, proposed);
    }
  };

  for (const int index : FieldsInOrderNow()) {
    record.FldPointer(index);
    const std::string tag = record.FldTag();
    if (tag.empty() || tag[0] != '6') continue;
    TraceFor043("Subject found: " + record.FldText());
    const std::string ind = record.FldInd();
    if (!of_interest(ind.size() > 1 ? ind.substr(1, 1) : std::string())) continue;
    record.FldPointer(index);  // the heading's first subfield current again

    // With first indicator 1 the heading is entered under a jurisdiction, so its name is itself a
    // place. If the name has no codes, its qualifier is tried and the $z is not looked at; with
    // any other first indicator only the $z counts.
    if (tag == "610" || tag == "611") {
      if (!ind.empty() && ind[0] == '1') {
        const std::string raw = record.SfdText();
        const std::string codes = LookUpPlaceFor043(record.SfdNorm(), "");
        if (!IsAnswer(codes)) {
          QualifierPlacesFor043(raw, record043, proposed);
          continue;
        }
        add(codes);
      }
      z_step();
    } else if (tag == "600" || tag == "630" || tag == "650") {
      z_step();
    } else if (tag == "651") {
      const std::string raw = record.SfdText();
      // Hyphens are removed before normalizing, so "Guinea-Bissau" goes in as "GuineaBissau".
      const std::string place = record.NormString(record.ReplaceCharacters(raw, "-", ""), true, "V");
      TraceFor043("651 pieces: >" + raw + "< >" + place + "<");
      AuthorityPlacesFor043(place, raw, record043, proposed);
      // Makes this heading current again after the authority lookup, because its $z is still to be
      // read.
      record.FldPointer(index);
      const std::string codes = LookUpPlaceFor043(place, "");
      // As with a jurisdiction name, a 651 whose own name brings no codes gets the qualifier
      // fallback and its $z is skipped.
      if (!IsAnswer(codes)) {
        QualifierPlacesFor043(raw, record043, proposed);
        continue;
      }
      add(codes);
      // Only the first $z is used here. If it has no codes, the text after its parenthesis is
      // tried: "Paris (France)" leads to a lookup for France.
      if (record.SfdFindFirst("z")) {
        const std::string z = record.SfdText();
        const std::string z_codes = LookUpPlaceFor043(record.SfdNorm(), "");
        if (IsAnswer(z_codes)) {
          add(z_codes);
        } else if (const std::size_t paren = z.find('('); paren != std::string::npos) {
          const internal::PlaceForm full =
              internal::FullPlaceNameFor043(record.NormString(z.substr(paren + 1), true, "V"));
          add(LookUpPlaceFor043(full.name, "", full.older));
        }
      }
    }
  }

  if (proposed.empty()) return;
  const InternalMessageEntry& entry = InternalError(22);
  std::string correction = entry.OperatorCorrection;
  // Only these two templates are filled in; any other configured correction is passed on
  // unchanged. The codes follow "043," when an 043 was read and "043,__," when not, with each
  // delimiter shown as "|".
  if (correction == "043,%%" || correction == "%%") {
    correction = (read043 ? "043," : "043,__,") + internal::ReplaceChar(proposed, kDelimiter, '|');
  }
  ReportOneError(-22, entry.Severity1, entry.Severity2, "043", 0, 0, "Add to 043 field? " + proposed, correction);
}

// For a heading marked as an ancient or extinct city, follows the matching headings to their
// authority records and collects codes from two places: the record's own 043, and the places named
// in its 550 and 551 fields. It leaves quietly when there is no connection to use.
void OrvikClassUtf8::AuthorityPlacesFor043(const std::string& place, const std::string& raw,
                                           const std::string& record043, std::string& proposed) {
  if (!Holds(place, "ANCIENT CITY") && !Holds(place, "EXTINCT CITY") && !Holds(raw, "(City)")) return;
  if (dsn_.empty() && environment_handle_ == nullptr) return;
  // The reader is primed on first need; the second test catches a priming that failed.
  if (!ils_reader_primed_) PrimeIlsReader();
  if (!ils_reader_primed_) return;
  ilsreader::QuorleClass7& reader = IlsReader();
  // Authority records are loaded into the work record, because the caller is still walking the
  // fields of the record under validation.
  marc::Utf8MarcRecordClass& authority = WorkRecord();
  // The heading reaches the database only as a bound parameter.
  reader.SearchHeading(place, heading_result_set_, false, false, "S", "*");
  // The two nested searches use separate result sets; sharing one would replace the outer rows
  // while they are being read.
  while (reader.GetNextRow(heading_result_set_)) {
    const std::string heading_id = reader.CurrentRow(1, -1);
    reader.SearchHeadingIDAuth(heading_id, authority_result_set_);
    while (reader.GetNextRow(authority_result_set_)) {
      reader.RetrieveAuthRecord(reader.CurrentRow(1, -1));
      authority.MarcRecordIn(reader.AuthRecord());
      if (authority.FldFindFirst("043")) {
        for (bool a = authority.SfdFindFirst("a"); a; a = authority.SfdFindNext("a")) {
          AddGacsToProposed043(record043, authority.SfdText(), proposed);
        }
      }
      // The places of the see-also references, whether or not the record
      // has an 043 of its own.
      for (bool found = authority.FldFindFirst("5"); found; found = authority.FldFindNext("5")) {
        const std::string tag = authority.FldTag();
        // The search leaves the cursor on the subfield it finds, and the SfdNorm call below reads
        // that one: $z of a 550, $a of a 551.
        const bool has = (tag == "550" && authority.SfdFindFirst("z")) || (tag == "551" && authority.SfdFindFirst("a"));
        if (!has) continue;
        const std::string codes = LookUpPlaceFor043(authority.SfdNorm(), "");
        if (IsAnswer(codes)) AddGacsToProposed043(record043, codes, proposed);
      }
    }
  }
}

// The fallback for a place that brought no codes. It needs the raw text, since it goes by the
// parenthesis and the colon.
void OrvikClassUtf8::QualifierPlacesFor043(const std::string& raw, const std::string& record043,
                                           std::string& proposed) {
  TraceFor043("Arrived at AndAnd with >" + raw + "<");
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const auto add = [&](const std::string& codes) {
    if (IsAnswer(codes)) AddGacsToProposed043(record043, codes, proposed);
  };
  // These two names are replaced before the lookup by the forms with FEDERATION; other names go
  // through the general expansion.
  const auto mapped = [&](std::string_view text) {
    const std::string p = record.NormString(text, true, "V");
    if (p == "RUSSIA") return internal::PlaceForm{"RUSSIA FEDERATION", ""};
    if (p == "MALAYSIA") return internal::PlaceForm{"MALAYSIA FEDERATION", ""};
    return internal::FullPlaceNameFor043(p);
  };

  const std::size_t paren = raw.find('(');
  if (paren == std::string::npos) {
    std::string n = record.NormString(raw, true, "V");
    // "OHIO VALLEY" is looked up as "OHIO"; the 7 is the length of " VALLEY" with its blank. Other
    // names without a parenthesis are given up.
    if (const std::size_t valley = n.find(" VALLEY"); valley != std::string::npos) {
      n.erase(valley, 7);
      add(LookUpPlaceFor043(n, ""));
    }
    return;
  }
  std::string q = raw.substr(paren + 1);
  std::string r;
  // A colon splits the qualifier in two: "(Ill. : East)" gives "Ill." in q and "East)" in r.
  if (const std::size_t colon = q.find(':'); colon != std::string::npos) {
    r = internal::Trimmed(std::string_view(q).substr(colon + 1));
    q = internal::Trimmed(std::string_view(q).substr(0, colon));
  }
  // The first pass tries q and the second r. Codes found for the whole of q end the search, so r
  // is then not tried.
  for (int pass = 0; pass < 2; ++pass) {
    const internal::PlaceForm s = mapped(q);
    TraceFor043("About to go in MCSA043: >" + q + "< >" + s.name + "< ><");
    const std::string codes = LookUpPlaceFor043(s.name, "", s.older);
    TraceFor043("Results for 651 in MCSA043: >" + codes + "< >" + s.name + "< ><");
    if (IsAnswer(codes)) {
      add(codes);
      return;
    }
    // A joint qualifier is tried in halves: in "IDAHO AND MONTANA" the match is at 5 and the
    // second name starts at 10, past the five characters of " AND ". Each half is mapped anew.
    // Codes found for the halves do not end the search; r still gets its pass.
    if (const std::size_t both = s.name.find(" AND "); both != std::string::npos) {
      const internal::PlaceForm first = mapped(s.name.substr(0, both));
      const internal::PlaceForm second = mapped(s.name.substr(both + 5));
      TraceFor043("About to go for 1st piece in MCSA043: >" + first.name + "< >< ><");
      const std::string first_codes = LookUpPlaceFor043(first.name, "", first.older);
      TraceFor043("Returned for for 1st piece in MCSA043: >" + first.name + "< >" + first_codes + "< ><");
      add(first_codes);
      TraceFor043("About to go for 2nd piece in MCSA043: >" + second.name + "< >< ><");
      const std::string second_codes = LookUpPlaceFor043(second.name, "", second.older);
      TraceFor043("Returned for for 2nd piece in MCSA043: >" + second.name + "< >" + second_codes + "< ><");
      add(second_codes);
    }
    // r is emptied when it moves to q, so the second pass ends here at the latest.
    if (r.empty()) return;
    q = r;
    r.clear();
  }
}

}  // namespace quillmend::validation
