// The text a changed record goes back to the catalogue as. The engine and
// the validator work on the record as a record object loads it: decomposed,
// its subfields in order, its indicators and 008 repaired, its 502 notes
// re-cast by every write. Only what they changed is written in that form;
// every other field, and every subfield of a changed field that they left
// as it was, keeps the octets the catalogue gave (a MARC-8 record's
// translated into UTF-8), with only the load's repairs of what those
// octets say. The application's run and apply_correction both write
// through it, and say what else the write carries as it tells them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "marc/utf8_marc_record.h"

namespace quillmend::correction {

class MarcCorrClassUtf8;
namespace internal {
struct LoggedField;  // an entry of the engine's change log, read once
}  // namespace internal

// A field of an exchange-format record: its tag, and its data without the
// terminator (a data field's indicators first).
struct FieldOctets {
  std::string tag;
  std::string data;
};

// A field as the catalogue held it and as it is written; no `before` for a
// field added, no `after` for one left out.
struct UnloggedChange {
  std::optional<FieldOctets> before;
  std::optional<FieldOctets> after;
};

// A character of a retrieved field that a changed field holds in the form
// the load folded it into, which the write cannot give back.
struct Fold {
  std::string character;  // its UTF-8 octets
  std::string folded;     // what the load made of it
  int count = 0;          // how many of them
};
// The Details line of a fold, without its lead: `folded: U+2014 as "--"
// (2 times)`.
std::string FoldLine(const Fold& fold);

// What the write of a MARC-8 record says of it, in place of a line for each
// field the translation changed.
inline constexpr std::string_view kTranslatedIntoUtf8 = "the record in UTF-8 (translated from MARC-8; 066 dropped)";

// The text for the catalogue, and what it carries that the engine's log
// does not say.
struct CatalogueText {
  // The exchange text; "" when it cannot be written, with the reason in
  // `error` (MarcRecordOutErrorText's words).
  std::string record;
  std::string error;
  // Each field written otherwise than the catalogue held it that the
  // engine's log names neither as it was nor as it is, and each field left
  // out that the log does not name: the engine's own work beside its log
  // (an 880 partner, a 240, a traced 490) and the validator's. The 005,
  // which the catalogue sets itself, is none of them.
  std::vector<UnloggedChange> unlogged;
  // The notes of the load whose repair the record as written carries.
  std::vector<std::string> repairs;
  // A MARC-8 record written in UTF-8 (kTranslatedIntoUtf8).
  bool translated = false;
};

class WriteBack {
 public:
  // `retrieved`: the record as the catalogue gave it; `loaded`: a record
  // object that holds its load, made as the engine's record object makes it
  // (the catalogue's character set, the same field-order folder). `loaded`
  // must hold that load for as long as this object is used.
  WriteBack(marc::Utf8MarcRecordClass& loaded, std::string_view retrieved);
  // Its fields are views into its own copy of the retrieved text.
  WriteBack(const WriteBack&) = delete;
  WriteBack& operator=(const WriteBack&) = delete;

  // The retrieved field whose load the engine's log gives as `tag` and
  // `text` (its text after the indicators, with or without the $6 that
  // links it), as the catalogue held it; nothing when no field is.
  std::optional<FieldOctets> AsRetrieved(std::string_view tag, std::string_view text) const;
  // The folds the write keeps of a field the engine changed from `old_tag`
  // `old_text` into `new_tag` `new_indicators` `new_text` (as its log gives
  // them), one for each character folded.
  std::vector<Fold> FoldsOf(std::string_view old_tag, std::string_view old_text, std::string_view new_tag,
                            std::string_view new_indicators, std::string_view new_text);
  // The text for the catalogue of `written`, the record as the engine (and
  // after it the validator) wrote it. `engine` holds the log of the change.
  // `thesis_notes_recast`: the validator reported the 502 notes it re-cast,
  // which then go back re-cast; otherwise a 502 only the write re-cast
  // goes back as the catalogue held it.
  CatalogueText ForCatalogue(MarcCorrClassUtf8& engine, std::string_view written, bool thesis_notes_recast);

 private:
  // How the catalogue's octets of a field are written when it stays.
  enum class Form { kOwnOctets, kTranslated, kLoaded };
  // A field of the load beside the octets it was read from.
  struct Retrieved {
    std::string tag;
    std::string indicators;  // as the load made them; "" for a control field
    std::string text;        // as the load made it
    std::string recast;      // a 502's text as a write re-casts it; "" for none
    std::optional<std::string_view> octets;  // its data as retrieved; none when unknown
    int entry = 0;                           // its directory entry, from 1
    std::optional<std::string> kept;  // the data written when it stays, once made
  };
  // Which written field stands for which retrieved one.
  struct Pairing;
  // The field as the catalogue held it: its octets, or its load's form
  // where they are not known.
  static FieldOctets AsHeld(const Retrieved& r);
  using LogEntry = internal::LoggedField;

  void ReadLoad();
  // The data written for field `r` when it stays.
  const std::string& Kept(Retrieved& r);
  // The data written for the engine's field (`tag`, `data`) that stands for
  // retrieved field `r`, and whether the write holds the engine's form of a
  // subfield whose retrieved octets hold what a load only tidies.
  std::string Merged(Retrieved& r, std::string_view tag, std::string_view data, bool* tidied_lost);
  std::vector<Fold> Folds(Retrieved& r, std::string_view written_data);
  // The fold of the character `c`, "" when the load keeps it or only
  // decomposes it.
  const std::string& FoldOf(std::string_view c);
  std::optional<int> FirstRetrieved(std::string_view tag, std::string_view text) const;

  void PairStaying(const std::vector<marc::ExchangeField>& written, Pairing& p, bool thesis_notes_recast);
  void PairChanged(const std::vector<marc::ExchangeField>& written, Pairing& p, const std::vector<LogEntry>& log);
  void SayUnlogged(const std::vector<marc::ExchangeField>& written, const Pairing& p,
                   const std::vector<LogEntry>& log, const std::vector<marc::ExchangeField>& out,
                   CatalogueText& text);
  void SayRepairs(const Pairing& p, CatalogueText& text) const;

  marc::Utf8MarcRecordClass& loaded_;
  std::string retrieved_;
  Form form_ = Form::kLoaded;
  // The retrieved record is UTF-8 in NFC: what a change writes is composed.
  bool composed_ = false;
  std::vector<Retrieved> fields_;
  std::unordered_map<std::string, std::string> folds_;
};

}  // namespace quillmend::correction
