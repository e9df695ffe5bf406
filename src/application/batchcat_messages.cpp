/*
 * Turns a numeric return code, an action letter and a kind letter into one finished sentence, and
 * grades the code with a status number. A constant table holds, for each code, the pattern of its
 * sentence, the variable text and the action and kind pairs it may occur with. BatchCatMessage
 * settles success and two special codes first, then finds the row, checks the pair against it and
 * joins the row's text to words chosen from the two letters. A code or pair the table does not
 * list still yields a sentence that quotes what was passed in. Nothing is kept between calls.
 */
#include "application/batchcat_messages.h"

#include <array>

namespace quillmend::application {
namespace {

// Selects the pattern BatchCatMessage completes for a row. kWhole is handled before the kind is
// checked, the others after it.
enum class Reason {
  kText,        // "Cannot <verb> <kind>: " + text
  kNone,        // "Cannot <verb> <kind>"
  kNotA,        // "not a|an <kind>"
  kBlocked,     // "<kind> is blocked"
  kMoreRecent,  // "has been more recent <participle> in Vuzoder"
  kWhole,       // the whole sentence is the text (connect codes)
};

// One row of the table. The views point at string literals, so they stay valid for the whole run.
struct CodeEntry {
  std::int64_t code;
  Reason reason;
  // Left empty for the patterns that build their ending from the action and kind words alone.
  std::string_view text;
  // The kinds each action applies to: "A:ABH;U:ABH"; "*" for every kind.
  std::string_view applies;
};

// clang-format off
constexpr std::array kCodes{
  CodeEntry{1, Reason::kText, "unknown error", "A:ABHICS;D:ABHIS;U:ABHI"},
  CodeEntry{2, Reason::kText, "not a MARC record", "A:ABH;U:ABH"},
  CodeEntry{3, Reason::kNotA, "", "A:ABH"},
  CodeEntry{4, Reason::kText, "no 245 subfield $a", "A:B;U:B"},
  CodeEntry{5, Reason::kText, "cannot not obtain new Vuzoder record number", "A:ABH"},
  CodeEntry{7, Reason::kText, "has multiple 001 fields", "U:ABH"},
  CodeEntry{8, Reason::kText, "has no 001 field", "U:ABH"},
  CodeEntry{9, Reason::kText, "004 field is empty", "U:H"},
  CodeEntry{10, Reason::kNone, "", "A:ABHI"},
  CodeEntry{11, Reason::kText, "canot add Vuzoder number to record", "A:ABH"},
  CodeEntry{13, Reason::kText, "record ID invalid", "D:ABHI;U:ABH"},
  CodeEntry{15, Reason::kText, "invalid Leader length", "A:ABH;U:ABH"},
  CodeEntry{16, Reason::kText, "Leader missing", "A:ABH;U:ABH"},
  CodeEntry{19, Reason::kText, "invalid linked bibliographic ID", "A:H"},
  CodeEntry{20, Reason::kText, "could not add 004 field", "A:H"},
  CodeEntry{21, Reason::kText, "error while editing record", "A:ABH;U:ABH"},
  CodeEntry{22, Reason::kText, "owning library ID invalid", "A:B;U:B"},
  CodeEntry{23, Reason::kText, "location code is invalid", "A:H;U:H"},
  CodeEntry{24, Reason::kText, "cataloging location ID invalid", "A:ABHI;U:ABHI"},
  CodeEntry{26, Reason::kWhole, "Cannot connect to Vuzoder", "C:*"},
  CodeEntry{27, Reason::kWhole, "Cannot connect to Vuzoder: invalid user name or password", "C:*"},
  CodeEntry{28, Reason::kWhole, "Cannot connect to Vuzoder: cannot get correct security", "C:*"},
  CodeEntry{29, Reason::kWhole, "Cannot connect to Vuzoder: cannot get item status codes", "C:*"},
  CodeEntry{30, Reason::kText, "004 field missing", "U:H"},
  CodeEntry{31, Reason::kText, "cannot assemble finished record", "A:ABH;U:ABH"},
  CodeEntry{32, Reason::kText, "cannot get new record ID", "A:ABH"},
  CodeEntry{33, Reason::kText, "008 field has incorrect length", "A:ABH"},
  CodeEntry{34, Reason::kText, "008 field is missing", "A:ABH"},
  CodeEntry{35, Reason::kText, "linked bibliographic ID is not valid", "A:H;U:H"},
  CodeEntry{36, Reason::kText, "bad MARC record structure", "A:ABH;U:ABH"},
  CodeEntry{37, Reason::kText, "852 field is missing", "A:H;U:H"},
  CodeEntry{38, Reason::kText, "852 field has no subfield $b", "A:H;U:H"},
  CodeEntry{39, Reason::kText, "852 subfield $b has no data", "A:H;U:H"},
  CodeEntry{41, Reason::kMoreRecent, "", "U:ABH"},
  CodeEntry{42, Reason::kNone, "", "U:ABHI"},
  CodeEntry{50, Reason::kNone, "", "A:ABHI"},
  CodeEntry{52, Reason::kText, "price is invalid", "A:I;U:I"},
  CodeEntry{55, Reason::kText, "holdings record ID is invalid", "A:I"},
  CodeEntry{56, Reason::kText, "permanent location is invalid", "A:I;U:I"},
  CodeEntry{57, Reason::kText, "temporary location is invalid", "A:I;U:I"},
  CodeEntry{58, Reason::kText, "media type is invalid", "A:I;U:I"},
  CodeEntry{59, Reason::kText, "permanent item type is invalid", "A:I;U:I"},
  CodeEntry{60, Reason::kText, "temporary item type is invalid", "A:I;U:I"},
  CodeEntry{61, Reason::kText, "item is charged to a patron", "D:I"},
  CodeEntry{62, Reason::kText, "item has exception logged", "D:I"},
  CodeEntry{63, Reason::kText, "item has fine or fee", "D:I"},
  CodeEntry{64, Reason::kText, "item is on reserve", "D:I"},
  CodeEntry{65, Reason::kText, "item has short loan request", "D:I"},
  CodeEntry{66, Reason::kText, "item is distribution item on order", "D:I"},
  CodeEntry{67, Reason::kText, "item is currently scheduled", "D:I"},
  CodeEntry{68, Reason::kText, "item is on hold or awaiting request cancellation notice", "D:I"},
  CodeEntry{69, Reason::kText, "item is queued for call slip", "D:I"},
  CodeEntry{70, Reason::kText, "item is in remote storage", "D:I"},
  CodeEntry{71, Reason::kText, "item needed to fulfill booking", "D:I"},
  CodeEntry{72, Reason::kText, "item is a distribution item", "D:I"},
  CodeEntry{80, Reason::kText, "item ID is invalid", "A:CS;D:S;U:I"},
  CodeEntry{81, Reason::kText, "barcode is invalid", "A:C"},
  CodeEntry{82, Reason::kNone, "", "A:C"},
  CodeEntry{90, Reason::kBlocked, "", "A:S;D:S"},
  CodeEntry{91, Reason::kNone, "", "A:S;D:S"},
  CodeEntry{92, Reason::kText, "item status is invalid", "A:S;D:S"},
  CodeEntry{100, Reason::kText, "item record(s) attached", "D:H"},
  CodeEntry{101, Reason::kText, "line item(s) attached", "D:BH"},
  CodeEntry{102, Reason::kText, "holdings record(s) attached", "D:B"},
  CodeEntry{103, Reason::kText, "line item(s) attached", "D:BH"},
  CodeEntry{104, Reason::kText, "electronic item(s) attached", "D:H"},
  CodeEntry{105, Reason::kText, "OPAC request is attached", "D:BHI"},
  CodeEntry{106, Reason::kText, "call slip is attached", "D:HI"},
  CodeEntry{107, Reason::kText, "hold/recall is attached", "D:BHI"},
  CodeEntry{108, Reason::kText, "media item is attached", "D:I"},
  CodeEntry{203, Reason::kText, "database set to 'read only'", "A:ABH;D:ABH;U:ABH"},
};
// clang-format on

const CodeEntry* Find(std::int64_t code) {
  // The scan does not depend on the order of the rows, but the first match wins, so a second row
  // with the same code would never be reached.
  for (const CodeEntry& e : kCodes) {
    if (e.code == code) return &e;
  }
  return nullptr;
}

// The kinds `entry` lists for `action`; nothing when it has no such action.
bool KindsFor(const CodeEntry& entry, std::string_view action, std::string_view& kinds) {
  // Guards action[0] below against an empty action, and keeps a longer string from matching by its
  // first letter.
  if (action.size() != 1) return false;
  std::string_view rest = entry.applies;
  while (!rest.empty()) {
    const std::size_t end = rest.find(';');
    const std::string_view part = rest.substr(0, end);
    // For "A:ABHI;U:ABHI" and action U, the first part fails on its letter, the second matches,
    // and kinds becomes "ABHI". The size test comes first so that part[1] exists.
    if (part.size() >= 2 && part[0] == action[0] && part[1] == ':') {
      kinds = part.substr(2);
      return true;
    }
    // The last part has no semicolon. Without this break, npos + 1 would wrap to 0, nothing would
    // be removed and the loop would not end.
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return false;
}

// True only for exactly one character found in the list, so an empty or longer kind is rejected,
// even one such as "BH" that occurs in the list as a substring.
bool OneOf(std::string_view letter, std::string_view letters) {
  return letter.size() == 1 && letters.find(letter[0]) != std::string_view::npos;
}

// The words for one action and kind. kind_start is capitalised to open a sentence, kind_inside is
// its lower-case form for use after a verb.
struct Words {
  std::string verb, participle, kind_start, kind_inside, article;
};

Words WordsFor(std::string_view a, std::string_view k) {
  Words w;
  if (a == "A") {
    w.verb = "add", w.participle = "added";
  } else if (a == "D") {
    w.verb = "delete", w.participle = "deleted";
  } else if (a == "C") {
    w.verb = "connect", w.participle = "connected";
  } else if (a == "U") {
    w.verb = "update", w.participle = "updated";
  } else {
    // An unknown action keeps its letter in the wording instead of failing, so callers always get
    // usable words.
    w.verb = w.participle = "unknown action (" + std::string(a) + ")";
  }
  // The default suits the kinds whose names begin with a vowel; B and H replace it with "a".
  w.article = "an";
  if (k == "B") {
    w.kind_start = "Bibliographic record", w.kind_inside = "bibliographic record", w.article = "a";
  } else if (k == "H") {
    w.kind_start = "Holdings record", w.kind_inside = "holdings record", w.article = "a";
  } else if (k == "I") {
    w.kind_start = "Item record", w.kind_inside = "item record";
  } else if (k == "C") {
    w.kind_start = "Item barcode", w.kind_inside = "item barcode";
  } else if (k == "S") {
    w.kind_start = "Item status code", w.kind_inside = "item status code";
  } else {
    // Any kind without a name of its own ends here, including A, which many rows accept: code 2
    // for adding kind A gives "Cannot add unknown record (A): not a MARC record".
    w.kind_start = "Unknown record (" + std::string(k) + ")";
    w.kind_inside = "unknown record (" + std::string(k) + ")";
  }
  return w;
}

}  // namespace

std::string BatchCatMessage(std::int64_t code, std::int16_t& status, std::string_view a, std::string_view k) {
  // Set before the first return, so every path leaves a value. It depends on the code alone: an
  // unlisted code or an unexpected action still gets 1.
  status = 1;
  if (code == 0) status = 0;
  // This list is separate from the table, so a new row gets status 1 unless its code is added here
  // as well.
  for (const std::int64_t two : {5, 26, 27, 28, 29, 32, 203}) {
    if (code == two) status = 2;
  }
  const Words w = WordsFor(a, k);
  const std::string n = std::to_string(code);
  const std::string cannot = "Cannot " + w.verb + " " + w.kind_inside;
  const std::string unrecognized_action =
      "Error (" + n + ") while performing unrecognized action (" + std::string(a) + ") on records of type " +
      std::string(k);
  const std::string unrecognized_kind = "Error (" + n + ") while performing action " + std::string(a) +
                                        " on records of unrecognized type (" + std::string(k) + ")";
  // Connect is left out because it has its own sentences, which do not mention a kind of record.
  const bool add_delete_update = a == "A" || a == "D" || a == "U";

  if (code == 0) {
    if (a == "C") return w.participle + " to Vuzoder";
    // Update takes fewer kinds than add and delete: code 0 for U on S falls through to "Success
    // while performing action U on records of unrecognized type S".
    if (((a == "A" || a == "D") && OneOf(k, "ABHICS")) || (a == "U" && OneOf(k, "ABHI")))
      return w.kind_start + " " + w.participle;
    if (add_delete_update)
      return "Success while performing action " + std::string(a) + " on records of unrecognized type " +
             std::string(k);
    return "Success while performing unrecognized action (" + std::string(a) + ") on records of type " +
           std::string(k);
  }
  // Has no row in the table, so it must be answered before the lookup, or it would be reported as
  // an unrecognized code. It holds for every action and kind.
  if (code == -5) return cannot + ": record not actually changed";
  // The row for code 1 has no part for C; without this line, a failed connection would be worded
  // as an unrecognized action.
  if (code == 1 && a == "C") return "Cannot connect to Vuzoder: unknown error";

  const CodeEntry* entry = Find(code);
  if (entry == nullptr) {
    if (a == "C") return "Unknown return code (" + n + ") while attempting to connect to Vuzoder";
    if (add_delete_update && OneOf(k, "ABHICS")) return cannot + ": return code (" + n + ") is unrecognized";
    return add_delete_update ? unrecognized_kind : unrecognized_action;
  }
  std::string_view kinds;
  if (!KindsFor(*entry, a, kinds)) return unrecognized_action;
  // Must precede the kind check and the switch, since the text is already complete and needs no
  // "Cannot ..." in front.
  if (entry->reason == Reason::kWhole) return std::string(entry->text);
  // Code 4 lists only B, so adding an H gives "Error (4) while performing action A on records of
  // unrecognized type (H)". The star needs its own test because OneOf would look for the kind
  // letter in it and fail.
  if (kinds != "*" && !OneOf(k, kinds)) return unrecognized_kind;
  switch (entry->reason) {
    case Reason::kNone:
      return cannot;
    case Reason::kNotA:
      return cannot + ": not " + w.article + " " + w.kind_inside;
    case Reason::kBlocked:
      return cannot + ": " + w.kind_inside + " is blocked";
    case Reason::kMoreRecent:
      return cannot + ": has been more recent " + w.participle + " in Vuzoder";
    // Serves kText. A new Reason without its own case would also land here and print its row's
    // text.
    default:
      return cannot + ": " + std::string(entry->text);
  }
}

}  // namespace quillmend::application
