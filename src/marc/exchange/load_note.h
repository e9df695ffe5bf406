// One note of a record's load, as a writer of the record's own octets needs
// it: the field it is about and whether those octets still hold what it
// tidied. Reached through utf8_marc_record.h (MarcRecordInRepairNotes).
#pragma once

#include <string>

namespace quillmend::marc {

struct LoadNote {
  // The directory entry (from 1) of the field the note is about; 0 for a
  // note of the leader, the directory or the order of the fields.
  int entry = 0;
  // It loses something of the record as its text held it
  // (MarcRecordInLosesData).
  bool loses = false;
  // It tidies the field's text (blanks at the ends of its subfields, a half
  // ring stored as the modifier apostrophe): the field's own octets still
  // hold what it tidied. Any other note repairs what the octets say.
  bool tidies = false;
  // Its subject and words, as its line of MarcRecordInRepairText begins
  // ("Field 245 (directory entry 3): indicators ...").
  std::string text;
};

}  // namespace quillmend::marc
