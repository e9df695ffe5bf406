// The links of linking fields 760 to 789 looked up in the ILS: each $w, $x,
// $y and $z is searched through the reader and reported as linking to
// nothing, to one record or to several; a field whose look-ups found one
// record may get a $w with that record's number. The numbers reach the
// database only as bound parameters of the reader's searches.
#include "validation/orvik_class_utf8.h"

#include <string>
#include <string_view>
#include <vector>

#include "common/ascii.h"
#include "common/component_error.h"
#include "ilsreader/quorle_class7.h"
#include "marc/utf8_marc_record.h"
#include "validation/setup/validator_internal.h"

namespace quillmend::validation {
namespace {

// One search of a subfield's plan.
struct LinkSearch {
  // Where to look and what for: the MARC tag and subfield code of the index, and the number in the
  // form in which it is searched.
  std::string tag;
  std::string code;
  std::string number;
  // Passed on to SearchStandardNumber; set for numbers that may be only the beginning of what is
  // recorded, such as an ISBN without its check digit.
  bool truncated = false;
};

// The OCLC number without its letter prefix and leading zeros; "aaaa",
// which matches nothing, when nothing is left.
std::string OclcCore(std::string_view number) {
  std::size_t from = 0;
  // Letters are skipped only behind a small o: "ocm00012345" loses "ocm" and then the zeros,
  // leaving "12345".
  if (!number.empty() && number[0] == 'o') {
    while (from < number.size() && common::IsAsciiLetter(static_cast<unsigned char>(number[from]))) ++from;
  }
  while (from < number.size() && number[from] == '0') ++from;
  return from < number.size() ? std::string(number.substr(from)) : std::string("aaaa");
}

}  // namespace

// Goes through the fields 760 to 789, has each $w, $x, $y and $z looked up, and gathers the
// records found in one list per field. It needs a data source name or an environment handle and a
// reader that could be primed; otherwise it ends without a message to the user.
void OrvikClassUtf8::MyValidateMarcRecordTestLinkingFieldLinks() {
  const auto trace = [&](std::string_view line) {
    if (debugging_active_) AppendToDebugFile(std::string(line) + "\r\n");
  };
  trace("Entered MyValidateMarcRecordTestLlinkingFieldLinksOne to test links");
  if (dsn_.empty() && environment_handle_ == nullptr) {
    trace("No environment");
    return;
  }
  if (!ils_reader_primed_) PrimeIlsReader();
  // Asked again because priming may fail, and then the flag is still false.
  if (!ils_reader_primed_) {
    trace("Reader not primed");
    return;
  }
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const std::string& format = record.MarcRecordFormat();
  // The length is tested first, since format[0] needs a character and a longer text could pass on
  // its first letter alone.
  if (format.size() != 1 || std::string_view("BDFMPSU").find(format[0]) == std::string_view::npos) {
    trace("Wrong record format");
    return;
  }

  // Taken first: a field that gains a $w may be placed anew.
  for (const int index : FieldsInOrderNow()) {
    record.FldPointer(index);
    const std::string tag = record.FldTag();
    if (!tag.starts_with('7')) continue;
    std::string text = record.FldText();
    for (char& c : text) {
      if (c == '\x1f') c = '$';
    }
    trace("Portential field of interest: " + tag + ":" + record.FldInd() + ":" + text);
    if (tag < "760" || tag > "789") continue;
    trace("Interesting");
    // The subfields are copied before the searches, so the loop over them does not depend on where
    // the record's subfield pointer stands.
    std::vector<std::pair<std::string, std::string>> subfields;
    record.SfdMoveTop();
    while (record.SfdMoveNext(true)) subfields.emplace_back(record.SfdCode(), record.SfdText());

    // The list starts with a blank and each number is followed by one, so a search for " 12 "
    // cannot match inside 123.
    std::string field_list = " ";
    bool own_number = false;
    for (const auto& [code, sfd_text] : subfields) {
      if (code == "w" || code == "x" || code == "y" || code == "z") {
        MyValidateMarcRecordTestLlinkingFieldLinksOne(own_number, tag, code, sfd_text, field_list);
      }
    }
    // A blank left after trimming means two or more records: " 123 " gives "123" and qualifies for
    // the new $w, " 123 456 " does not.
    const std::string single = internal::Trimmed(field_list);
    if (AddVuzoderNumberToLinkingFields() && !MakeNoChange() && !own_number && !single.empty() &&
        single.find(' ') == std::string::npos) {
      record.FldPointer(index);
      record.SfdAdd("w", "(" + NucCode() + ")" + single);
      marc_record_modified_ = true;
    }
  }
}

// Turns one subfield into a plan of searches, runs them, and reports the records found. A single
// record also goes into `field_list`, from which the caller decides on a new $w.
void OrvikClassUtf8::MyValidateMarcRecordTestLlinkingFieldLinksOne(bool& own_number, std::string_view tag,
                                                                   std::string_view code, std::string_view text,
                                                                   std::string& field_list) {
  const auto trace = [&](std::string_view line) {
    if (debugging_active_) AppendToDebugFile(std::string(line) + "\r\n");
  };
  trace("Entered MyValidateMarcRecordTestLlinkingFieldLinksOne with >" + std::string(tag) + ":" + std::string(code) +
        ":" + std::string(text) + "<");

  std::vector<LinkSearch> plan;
  std::string prefix;
  bool direct = false;
  if (code == "w") {
    const std::size_t close = text.find(')');
    if (close == std::string_view::npos) {
      trace("No NUC code");
      return;
    }
    // Put in capitals because prefixes are written in mixed case, as in "(OCoLC)"; what it is
    // compared with must therefore be in capitals too.
    prefix = common::AsciiUpper(text.substr(0, close + 1));
    const std::string number = internal::Trimmed(text.substr(close + 1));
    if (prefix == "(DLC)") {
      plan.push_back({"010", "a", number, false});
    } else if (prefix == "(" + NucCode() + ")") {
      // Set before any look-up, so a field that already carries such a number gets no second $w
      // even when the number leads nowhere.
      own_number = true;
      if (!number.empty() && common::IsAsciiDigit(static_cast<unsigned char>(number[0]))) {
        direct = true;
      } else {
        plan.push_back({"035", "9", number, true});
      }
    } else if (prefix == "(OCOLC)") {
      // The number may be recorded in several forms, and each is tried. "12345" is searched bare
      // in 019 and 035, then in 035 as "ocm12345", "00012345" and "ocm00012345"; nine digits or
      // more take "ocn" and no padding.
      const std::string n = OclcCore(number);
      plan.push_back({"019", "a", n, false});
      plan.push_back({"035", "a", n, false});
      plan.push_back({"035", "a", (n.size() > 8 ? "ocn" : "ocm") + n, false});
      if (n.size() < 8) {
        const std::string n8 = std::string(8 - n.size(), '0') + n;
        plan.push_back({"035", "a", n8, false});
        plan.push_back({"035", "a", "ocm" + n8, false});
      }
    } else {
      plan.push_back({"035", "a", number, true});
    }
  } else if (code == "x") {
    plan.push_back({"022", "a", std::string(text), false});
  } else if (code == "y") {
    plan.push_back({"030", "a", std::string(text), false});
  } else if (code == "z") {
    // The check digit differs between the two forms of an ISBN, so a 978 number is cut to the nine
    // digits they share: "9780306406157" gives "030640615", searched with and without 978.
    const std::string t = text.starts_with("978") ? std::string(text.substr(3, 9)) : std::string(text);
    plan.push_back({"020", "a", t, true});
    plan.push_back({"020", "a", "978" + t, true});
    plan.push_back({"024", "a", "978" + t, true});
  } else {
    return;
  }

  ilsreader::QuorleClass7& reader = IlsReader();
  std::string found = " ";
  if (direct) {
    const std::string number = internal::Trimmed(text.substr(text.find(')') + 1));
    try {
      reader.RetrieveBibRecord(number);
      if (!reader.BibRecord().empty()) found = " " + number + " ";
    } catch (const ComponentError&) {
      found = " ";
    }
  }
  for (std::size_t cycle = 0; cycle < plan.size(); ++cycle) {
    const LinkSearch& s = plan[cycle];
    trace("MVMRTLFLO " + s.tag + ":" + s.code + " >" + s.number + "< " + (s.truncated ? "True" : "False") +
          " cycle " + std::to_string(cycle));
    int result_set = bib_duplicate_result_set_;
    try {
      reader.SearchStandardNumber("B", s.tag, s.code, s.number, result_set, s.truncated, false);
    } catch (const ComponentError&) {
      // A failed search ends the plan, but records found by earlier searches are still reported,
      // and bib_duplicate_result_set_ keeps its former value.
      break;
    }
    bib_duplicate_result_set_ = result_set;
    while (reader.GetNextRow(result_set)) {
      context_.Yield();
      const std::string id = reader.CurrentRow(1, -1);
      trace("MVMRTLFLO retrieved " + id);
      // The record being validated may match its own number; that is no link.
      if (id == marc_record_number_) continue;
      // The search left the prefix out, so the same digits under another system's prefix would
      // match. The row's text must contain the prefix of $w.
      if (s.tag == "035" && s.code == "a") {
        const std::string shown = common::AsciiUpper(reader.CurrentRow(3, -1));
        trace("Comparing: >" + shown + "< >" + prefix + "<");
        if (shown.find(prefix) == std::string::npos) {
          trace("Rejected because of prefix");
          continue;
        }
      }
      // Retrieved before its owning library is asked for, because the answer belongs to the record
      // that the reader holds.
      reader.RetrieveBibRecord(id);
      if (BibDupAllOwning()) {
        trace("Match because all owning allowed");
      } else if (reader.BibOwningLibraryNumber() == vuz_bib_owning_library_) {
        trace("Match because correct owning");
      } else {
        trace("No match because of library ID " + vuz_bib_owning_library_ + "< >" + reader.BibOwningLibraryNumber() +
              "<");
        continue;
      }
      // A record that two searches find counts once.
      if (found.find(" " + id + " ") == std::string::npos) found += id + " ";
    }
    trace("MVMRTLFLO all out");
  }
  trace("MVMRTLFLO exiting with: >" + found + "<");

  const std::string head = std::string(tag) + " linking sfd $" + std::string(code) + " " + std::string(text) + " links to ";
  const std::string listed = internal::Trimmed(found);
  const auto add_to_field = [&](const std::string& number) {
    // Two subfields that lead to the same record add it once, so the field still counts as having
    // one record.
    if (field_list.find(" " + number + " ") == std::string::npos) field_list += number + " ";
  };
  if (listed.empty()) {
    ReportBuiltInError(54, tag, 0, 0, head + "nothing", false);
  } else if (direct) {
    add_to_field(listed);
    ReportBuiltInError(54, tag, 0, 0, head + "Vuzoder bib record", false);
  } else if (listed.find(' ') == std::string::npos) {
    add_to_field(listed);
    ReportBuiltInError(54, tag, 0, 0, head + listed, false);
  } else {
    // Several records are listed in the message but kept out of `field_list`, since they do not
    // settle which one is meant.
    std::string numbers = listed;
    // After the replacement the new blank stands at at + 1, so the search goes on from at + 2;
    // starting earlier would find that blank again without end.
    for (std::size_t at = numbers.find(' '); at != std::string::npos; at = numbers.find(' ', at + 2)) {
      numbers.replace(at, 1, ", ");
    }
    ReportBuiltInError(54, tag, 0, 0, head + numbers, false);
  }
}

}  // namespace quillmend::validation
