// Changing one field: the new text of a field in which a heading pass found
// the old heading. It decides whether the match ends where the old heading
// does, adjusts tag and indicators to the kind of field, joins the new
// heading and the kept rest with the punctuation the next subfield asks
// for, and looks after the uniform title (240) and a dropped main entry.
#include "correction/marc_corr_class_utf8.h"

#include <algorithm>

#include "correction/corr_internal.h"

namespace quillmend::correction {

using internal::CharAt;
using internal::ContainsMark;
using internal::kDelimiter;
using internal::Mark;
using internal::SetCharAt;

namespace {

constexpr std::string_view kPunctuation = "':;<>?,./+=_-()*&^%$#@!";
// With this list a closing bracket is enough before $4, $5 and $o. At the end of a field, where
// the shorter list is used, a text ending in "]" still gets its full stop.
constexpr std::string_view kPunctuationAndBrackets = "':;<>?,./+=_-()*&^%$#@![]\\";

// Whether the last character of `text` is in `list`; an empty text counts
// as ending in every list.
bool LastIn(std::string_view text, std::string_view list) {
  return text.empty() || list.find(text.back()) != std::string_view::npos;
}

// Whether `text` ends in `c`; an empty text ends in nothing.
bool EndsIn(std::string_view text, char c) { return !text.empty() && text.back() == c; }

// Each delimiter and its code made a blank.
std::string BlanksForCodes(std::string_view text) {
  std::string out(text);
  // A delimiter that is the last character has no code after it, so only what is there gets
  // replaced.
  for (std::size_t d = out.find(kDelimiter); d != std::string::npos; d = out.find(kDelimiter, d))
    out.replace(d, std::min<std::size_t>(2, out.size() - d), " ");
  return out;
}

// Every subfield but $a, $n and $p removed (a leading text stays).
std::string OnlyTitleSubfields(std::string_view text) {
  std::string out;
  for (const internal::TextSubfield& s : internal::SubfieldsOf(text)) {
    if (s.code == '\0') {
      out += s.text;
    } else if (s.code == 'a' || s.code == 'n' || s.code == 'p') {
      out += std::string(1, kDelimiter) + s.code + std::string(s.text);
    }
  }
  return out;
}

// Every delimiter-code pair `from` recoded `to`.
void Recode(std::string& text, char from, char to, bool first_only) {
  const std::string mark = Mark(from);
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 2)) {
    text[at + 1] = to;
    if (first_only) return;
  }
}

}  // namespace

// Joins `text` and `rest` with the mark that next_code asks for. `rest` comes without the
// delimiter and code of its first subfield, which are put back here, and it is emptied once used.
// In an 830 with ISBD punctuation, "Poets" and the rest "12" with next_code "v" become "Poets
// ;$v12". Marks already present are not doubled.
std::string MarcCorrClassUtf8::AppendRestWithPunctuation(std::string_view tag, std::string_view text,
                                                         std::string& rest, std::string_view next_code,
                                                         bool name_title, bool series_statement) const {
  std::string out(text);
  if (rest.empty()) {
    // With nothing to join, the text ends the field: in 1XX, 6XX, 7XX and 8XX a full stop goes in
    // before the trailing coded subfields. A name-title heading gets none, since its title part
    // may still be cut off.
    const std::size_t run = internal::TrailingCodeRunStart(out);
    if (!name_title && !tag.empty() && std::string_view("1678").find(tag[0]) != std::string_view::npos &&
        !LastIn(std::string_view(out).substr(0, run), kPunctuation))
      out.insert(run, ".");
    return out;
  }
  const std::string_view last_two = internal::LastTwo(tag);
  const bool series_tag = tag.starts_with("4") || tag.starts_with("8");
  switch (next_code.empty() ? '\0' : next_code[0]) {
    case '4':
    case '5':
      if (!LastIn(out, kPunctuationAndBrackets)) out += '.';
      break;
    case 'b':
      if (last_two == "10" && !EndsIn(out, '.')) out += '.';
      break;
    case 'c':
      if (last_two == "00" && !rest.starts_with("(") && !EndsIn(out, ',')) out += ',';
      break;
    case 'd':
      if (last_two == "00" && !EndsIn(out, ',')) out += ',';
      break;
    case 'm':
      if (!EndsIn(out, ',')) out += ',';
      break;
    case 'o':
      if (!LastIn(out, kPunctuationAndBrackets)) out += ';';
      break;
    case 'l':
    case 'k':
    case 't':
      if (!EndsIn(out, '.') && !EndsIn(out, '-')) out += '.';
      break;
    case 'e':
      // In a meeting name $e is a subordinate unit and follows a full stop; in a personal or
      // corporate name it is a relator term and follows a comma.
      if (last_two == "11") {
        if (!EndsIn(out, '.')) out += '.';
      } else if ((last_two == "00" || last_two == "10") && !EndsIn(out, ',') && !EndsIn(out, '-')) {
        out += ',';
      }
      break;
    case 'v':
      if (series_tag) {
        if (isbd_punctuation_ && !EndsIn(out, ';')) out += " ;";
        if (!isbd_punctuation_ && !EndsIn(out, ',')) out += ',';
      }
      break;
    default:
      break;
  }
  // These codes do not occur in the switch above, so at most one of the two adds a mark.
  if (last_two == "30" || series_statement) {
    switch (next_code.empty() ? '\0' : next_code[0]) {
      case 'n':
        if (last_two != "11" && !EndsIn(out, '.') && !EndsIn(out, ',')) out += '.';
        break;
      case 'p':
        if (!EndsIn(out, '.') && !EndsIn(out, ',')) out += '.';
        break;
      case 'x':
        // In 6XX fields $x is a subdivision, not an ISSN, and takes no comma.
        if (!tag.starts_with("6") && !EndsIn(out, ',')) out += ',';
        break;
      default:
        break;
    }
  }
  out += kDelimiter;
  out += next_code;
  out += rest;
  rest.clear();
  return out;
}

// Sets the full stop behind the heading proper and in front of its coded subfields: "Smith,
// John$4aut" becomes "Smith, John.$4aut". Only a letter or digit gets a stop, so "1950-" stays
// open, and in that case the text comes back exactly as given, blanks included.
std::string MarcCorrClassUtf8::AddTerminalFullStop(std::string_view text) const {
  std::string part(text);
  std::string tail;
  const auto split_at_last = [&](char code) {
    const int32_t at = record_->Rat(part, Mark(code));
    if (at <= 0) return false;
    // Each piece cut off stood before the ones cut earlier, so inserting at the front keeps the
    // subfields in order.
    tail.insert(0, part.substr(static_cast<std::size_t>(at - 1)));
    part = internal::Trimmed(std::string_view(part).substr(0, static_cast<std::size_t>(at - 1)));
    return true;
  };
  if (split_at_last('4')) split_at_last('5');
  // The whole trailing run of coded subfields ($0 and $1 identifiers, $4
  // and $5 among them) stands after the full stop.
  if (const std::size_t run = internal::TrailingCodeRunStart(part); run < part.size()) {
    tail.insert(0, part.substr(run));
    part = internal::Trimmed(std::string_view(part).substr(0, run));
  }
  const std::string last = record_->SafeRight(part, 1);
  int value = -99;
  if (!last.empty() && (record_->CharIsUpper(record_->SafeUCase(last)) || record_->CharIsNumeric(last, value)))
    return part + "." + tail;
  return std::string(text);
}

// Tells whether the field goes on with subfields that make it another, longer heading than the old
// one. With the old heading "Smith, John", a field that continues with $d names a different person
// and gives 1. A corporate or meeting name gives 2 only if the new heading brings a $c, $d or $n
// of its own, which would then stand beside the field's. Otherwise the result is 0.
int MarcCorrClassUtf8::LongerHeadingFollows(std::string_view tag, std::string_view next_code,
                                            std::string_view new_heading) const {
  const char next = CharAt(next_code, 0);
  if (prep_.old_heading_is_personal_name) return next == 'b' || next == 'c' || next == 'd' || next == 'q' ? 1 : 0;
  if (CharAt(tag, 1) == '1' && (next == 'n' || next == 'd' || next == 'c') &&
      (ContainsMark(new_heading, 'c') || ContainsMark(new_heading, 'd') || ContainsMark(new_heading, 'n')))
    return 2;
  return 0;
}

// Builds c.new_text and returns 0 when the field can be changed. 1 and 2 come from
// LongerHeadingFollows; 4 means a name-title heading without $t for which no 240 was removed. Tag,
// indicators and new heading may already be altered when a nonzero result is returned. Other
// fields of the record can change on the way, so the field pointer is set back after each such
// step.
int MarcCorrClassUtf8::ChangeOneField(FieldChange& c) {
  c.delete_240 = false;
  std::string& tag = c.tag;
  std::string& ind = c.indicators;
  if (ind.size() < 2) ind.resize(2, ' ');
  // A geographic tag cannot hold a corporate name's subfields.
  if (!tag.starts_with("6") && internal::LastTwo(tag) == "51") {
    for (const internal::TextSubfield& s : internal::SubfieldsOf(c.old_text)) {
      if (s.code == '\0' || std::string_view("avxyz").find(s.code) != std::string_view::npos) continue;
      // A 751 with a $b becomes 710 with first indicator 1 and its own second indicator.
      tag = std::string(1, tag[0]) + "10";
      ind = std::string("1") + CharAt(ind, 1);
      break;
    }
  }
  // This stands before the check for a longer heading, which looks at the subfields of the heading
  // that will really be used.
  if (tag.starts_with("6") && prep_.subject_form_in_use) c.new_heading = prep_.subject_form_of_new_heading;
  if (const int longer = LongerHeadingFollows(tag, c.next_code, c.new_heading); longer != 0) return longer;
  SetChangedIndicators(c);

  if (prep_.create_added_entry && dropped_main_entry_pass_) {
    const int field = record_->FldPointer();
    const int subfield = record_->SfdPointer();
    // The dropped main entry lives on as an added entry: an old 100 gives a 700. Both pointers are
    // saved around the call so that the pass finds its place again.
    record_->FldAdd("7" + std::string(internal::LastTwo(old_tag_)),
                    std::string(1, CharAt(prep_.prepared_old_indicators, 0)) + " ", main_entry_text_, false);
    record_->FldPointer(field);
    record_->SfdPointer(subfield);
  }
  record_->FldPointer(c.field_position);
  c.new_text = c.new_heading;
  // This has to come before the joining below, which uses up c.rest and takes its punctuation from
  // c.next_code.
  if (!c.rest.empty() && tag.starts_with("8")) DropSeriesIssn(c);

  // The 245 title that makes the 240 redundant.
  if (c.name_title && !c.title_from_245 && ContainsMark(c.new_text, 't')) {
    // The title after $t is compared with the 245 up to its $b or $c, codes and punctuation apart.
    // A match only sets the flag; the 240 is not deleted at this point.
    const std::string key = ComparisonForm(BlanksForCodes(internal::After(c.new_text, Mark('t'))));
    if (record_->FldFindFirst("245")) {
      std::string title = record_->FldText();
      title = std::string(internal::Before(title, Mark('b')));
      title = std::string(internal::Before(title, Mark('c')));
      if (ComparisonForm(BlanksForCodes(title)) == key) c.delete_240 = true;
    }
    record_->FldPointer(c.field_position);
  }

  if (c.name_title && c.title_from_245) {
    std::string none;
    c.new_text = AppendRestWithPunctuation(tag, c.new_text, none, "", c.name_title, c.series_statement);
  } else {
    c.new_text = AppendRestWithPunctuation(tag, c.new_text, c.rest, c.next_code, c.name_title, c.series_statement);
  }
  // Recoding after the joining reaches the subfields of the kept rest as well as those of the new
  // heading.
  if (prep_.corporate_to_meeting) {
    Recode(c.new_text, 'b', 'e', false);
  } else if (prep_.meeting_to_corporate) {
    Recode(c.new_text, 'e', 'b', false);
  }
  c.new_text = internal::WithoutSubfields(c.new_text, 'w');

  if (c.name_title) {
    if (ContainsMark(c.new_text, 't')) {
      FileTitlePartIn240(c);
      return 0;
    }
    if (internal::LastTwo(tag) != "30") return 4;
    if (!c.title_from_245) {
      bool any = false;
      // The search begins anew after each deletion, so repeated 240s all go.
      while (record_->FldFindFirst("240")) {
        DeleteWithPartner();
        any = true;
      }
      record_->FldPointer(c.field_position);
      if (!any) return 4;
    }
  }

  AddClosingFullStop(c);
  if (tag == "630" && ind[0] == ' ') ind[0] = '0';
  // Only the first $b is recoded. A corporate name turned into a meeting has none left here, as
  // its $b were all made $e above.
  if (internal::LastTwo(tag) == "11") Recode(c.new_text, 'b', 'n', true);
  return 0;
}

std::string MarcCorrClassUtf8::ComparisonForm(std::string_view text) const {
  return internal::Trimmed(record_->NormString(text, true, "V"));
}

// Sets defaults by tag first, then lets the working indicators override them, so the order of the
// two parts matters. An "X" there, or a missing character, keeps the field's own: "1X" over "0 "
// gives "1 ".
void MarcCorrClassUtf8::SetChangedIndicators(FieldChange& c) const {
  const std::string& tag = c.tag;
  std::string& ind = c.indicators;
  if (tag.starts_with("8") && tag != "830" && tag != "840") {
    ind[1] = ' ';
  } else if (tag == "830" || tag == "840") {
    // An 830 or 840 is reset to " 0", except that a second indicator already filled in stays when
    // the tags to examine begin with 830.
    if (!tags_to_examine_.starts_with("830") || ind[1] == ' ') ind = " 0";
  }
  if (tag == "130" && (ind == "00" || ind == "  " || ind == "X0" || ind == "X ")) ind = "0 ";
  const std::string& work = work_new_indicators_;
  if (tag == "655" && ContainsMark(c.old_text, '2')) {
    // Second indicator 7 says that the source of the term is named in $2; the working indicators
    // are not applied to such a field.
    ind = " 7";
  } else if (tag == "130" || tag == "630" || tag == "730") {
    // The working second indicator is these titles' first (nonfiling)
    // one; "X" (any) keeps the field's own.
    if (CharAt(work, 1, 'X') != 'X') ind[0] = work[1];
  } else if (tag == "830") {
    ind[0] = ' ';
    if (CharAt(work, 1, 'X') != 'X') ind[1] = work[1];
  } else {
    for (std::size_t i = 0; i < 2; ++i)
      if (CharAt(work, i, 'X') != 'X') ind[i] = work[i];
  }
}

// Takes the old series' $x out of the kept rest. If $x comes later in the rest, it is cut out up
// to the next delimiter. If it comes first, its code is in next_code and `rest` begins with its
// text, so the following subfield moves up: "x" with the rest "ISSN$v12" becomes "v" with "12".
void MarcCorrClassUtf8::DropSeriesIssn(FieldChange& c) const {
  if (CharAt(c.next_code, 0) != 'x') {
    const std::size_t x = c.rest.find(Mark('x'));
    if (x != std::string::npos) {
      const std::size_t after = c.rest.find(kDelimiter, x + 2);
      c.rest.erase(x, after == std::string::npos ? std::string::npos : after - x);
    }
  } else if (const std::size_t d = c.rest.find(kDelimiter); d != std::string::npos) {
    c.next_code = std::string(1, CharAt(c.rest, d + 1));
    c.rest = internal::Trimmed(std::string_view(c.rest).substr(std::min(c.rest.size(), d + 2)));
    // The comma led to the $x that is now gone; the joining adds what the new next subfield needs.
    if (c.new_text.ends_with(',')) c.new_text.pop_back();
  } else {
    c.rest.clear();
  }
}

// Splits new_text at $t, which the caller must have found: the name stays in the field, and the
// title goes to a 240 or is dropped if the 245 already says the same.
void MarcCorrClassUtf8::FileTitlePartIn240(FieldChange& c) {
  const std::size_t t = c.new_text.find(Mark('t'));
  c.title_part = internal::WithoutFinalFullStop(internal::Trimmed(std::string_view(c.new_text).substr(t + 2)),
                                                "ARR. ETC.");
  c.new_text.resize(t);
  const std::string title_text = Mark('a') + c.title_part;
  if (c.title_from_245) {
    // No field has been visited yet on this path, so the pointer needs no resetting before the
    // return.
    if (!internal::Trimmed(c.next_code).empty() && ComparisonForm(BlanksForCodes(c.title_245)) == new_title_part_form_)
      return;
    record_->FldAdd("240", "10", title_text, false);
  } else {
    bool same = false;
    // Only $a, $n and $p count on both sides, so a $b or $c in the 245 does not make the titles
    // differ. Without a 245 they count as different and the 240 is written.
    if (record_->FldFindFirst("245"))
      same = ComparisonForm(BlanksForCodes(OnlyTitleSubfields(record_->FldText()))) ==
             ComparisonForm(BlanksForCodes(OnlyTitleSubfields(prep_.new_title_part_as_set)));
    if (!same) {
      if (record_->FldFindFirst("240")) {
        record_->FldChange("240", "10", title_text);
      } else {
        record_->FldAdd("240", "10", title_text, false);
      }
    } else if (record_->FldFindFirst("240")) {
      // A deleted 240 takes its 880 partner with it.
      DeleteWithPartner();
    }
  }
  record_->FldPointer(c.field_position);
}

// Closes subject, added entry and series fields; other tags pass through untouched. Where the
// joining step has already put a full stop, the last character is no letter or digit and no second
// one is added.
void MarcCorrClassUtf8::AddClosingFullStop(FieldChange& c) const {
  const std::string& tag = c.tag;
  if (tag.starts_with("6")) {
    const int32_t two = record_->Rat(c.new_text, Mark('2'));
    if (two > 0) {
      // A $2 among the trailing coded subfields: the stop goes before them all.
      const auto before = std::min(static_cast<std::size_t>(two - 1), internal::TrailingCodeRunStart(c.new_text));
      // With no text before the coded subfields there is no last character to look at, and '\0'
      // makes sure that no stop is inserted.
      const char last = before > 0 ? common::AsciiUpper(c.new_text[before - 1]) : '\0';
      if (common::IsAsciiDigit(static_cast<unsigned char>(last)) || common::IsAsciiUpper(static_cast<unsigned char>(last)))
        c.new_text.insert(before, ".");
    } else {
      c.new_text = AddTerminalFullStop(c.new_text);
    }
  } else if (tag.starts_with("7") || tag.starts_with("8")) {
    c.new_text = AddTerminalFullStop(c.new_text);
  }
}

}  // namespace quillmend::correction
