#include "correction/write_back.h"

#include <algorithm>
#include <cstdio>

#include "charset/utf8_compose.h"
#include "charset/utf8_encode.h"
#include "common/ascii.h"
#include "correction/marc_corr_class_utf8.h"

namespace quillmend::correction {

namespace {

constexpr char kDelimiter = '\x1f';
constexpr std::string_view kHalfRing = "\xca\xbe";

bool IsControlTag(std::string_view tag) { return tag.starts_with("00"); }

bool HasHighOctet(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

size_t Occurrences(std::string_view text, std::string_view what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// The subfields of a field's text after its indicators: each delimiter's
// code and text, and the text before the first delimiter, if any, as a
// piece of its own (`lead`).
struct Piece {
  std::string_view code;
  std::string_view text;
  bool lead = false;
};
std::vector<Piece> Pieces(std::string_view text) {
  std::vector<Piece> pieces;
  size_t at = 0;
  if (!text.empty() && text[0] != kDelimiter) {
    at = std::min(text.find(kDelimiter), text.size());
    pieces.push_back({{}, text.substr(0, at), true});
  }
  while (at < text.size()) {
    const size_t end = std::min(text.find(kDelimiter, at + 1), text.size());
    const std::string_view piece = text.substr(at + 1, end - at - 1);
    const size_t code = std::min<size_t>(1, piece.size());
    pieces.push_back({piece.substr(0, code), piece.substr(code)});
    at = end;
  }
  return pieces;
}

// The index in `pieces` of the `nth` (from 0) piece of `code`; npos for none.
size_t NthOfCode(const std::vector<Piece>& pieces, std::string_view code, size_t nth) {
  for (size_t i = 0; i < pieces.size(); ++i)
    if (pieces[i].code == code && nth-- == 0) return i;
  return std::string_view::npos;
}

// Whether two fields' pieces hold the same codes as often each: then the
// n-th piece of a code in one is the n-th of that code in the other.
bool SameCodes(const std::vector<Piece>& a, const std::vector<Piece>& b) {
  if (a.size() != b.size()) return false;
  std::vector<std::string_view> x, y;
  for (const Piece& p : a) x.push_back(p.code);
  for (const Piece& p : b) y.push_back(p.code);
  std::sort(x.begin(), x.end());
  std::sort(y.begin(), y.end());
  return x == y;
}

// Octets a load tidies away in a subfield's text, which its own octets
// still hold: a blank at an end, a half ring.
bool HoldsTidied(std::string_view text) {
  return (!text.empty() && (text.front() == ' ' || text.back() == ' ')) ||
         text.find(kHalfRing) != std::string_view::npos;
}

// Whether the log's `logged` text is a field's `text` after its
// indicators: the log gives a heading without the $6 that links it to its
// 880 partner.
bool TextNames(std::string_view logged, std::string_view text) {
  if (text == logged) return true;
  if (!text.starts_with("\x1f" "6")) return false;
  return text.substr(std::min(text.find(kDelimiter, 1), text.size())) == logged;
}

std::string CodePoints(std::string_view text) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    size_t size = 0;
    const char32_t cp = charset::FirstCodePoint(text.substr(at), size);
    char hex[16];
    std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(cp));
    out += (out.empty() ? "" : " ") + std::string(hex);
    at += size;
  }
  return out;
}

}  // namespace

struct internal::LoggedField {
  std::string old_tag, old_indicators, old_field, new_tag, new_indicators, new_field;
};

namespace {

using internal::LoggedField;

// The log's entries, read once; the entry selected stays.
std::vector<LoggedField> LogOf(MarcCorrClassUtf8& engine) {
  std::vector<LoggedField> log;
  const int selected = engine.LogMessageNumber();
  for (int n = 1; n <= engine.LogMessageCount(); ++n) {
    engine.LogMessageNumber(n);
    log.push_back({engine.LogMessageOldTag(), engine.LogMessageOldIndicators(), engine.LogMessageOldField(),
                   engine.LogMessageNewTag(), engine.LogMessageNewIndicators(), engine.LogMessageNewField()});
  }
  engine.LogMessageNumber(selected);
  return log;
}

// Whether the log's field (`tag`, `indicators`, `logged`) is the field of
// `tag` and `data` (in the form of the engine's record).
bool Names(std::string_view logged_tag, std::string_view indicators, std::string_view logged, std::string_view tag,
           std::string_view data, bool lenient_indicators) {
  if (logged_tag != tag) return false;
  if (IsControlTag(tag)) return data == logged;
  return data.size() >= 2 && TextNames(logged, data.substr(2)) &&
         (lenient_indicators || data.substr(0, 2) == indicators);
}

// A field written the log names as it is: its new side, or the old side of
// an entry that added it.
bool NamedAsWritten(const std::vector<LoggedField>& log, std::string_view tag, std::string_view data) {
  return std::any_of(log.begin(), log.end(), [&](const LoggedField& e) {
    const bool added = e.new_tag == "..." && e.new_field.find("<new field added>") != std::string::npos;
    return Names(e.new_tag, e.new_indicators, e.new_field, tag, data, false) ||
           (added && Names(e.old_tag, e.old_indicators, e.old_field, tag, data, true));
  });
}

// A retrieved field the log names as it was.
bool NamedAsRetrieved(const std::vector<LoggedField>& log, std::string_view tag, std::string_view data) {
  return std::any_of(log.begin(), log.end(), [&](const LoggedField& e) {
    return Names(e.old_tag, e.old_indicators, e.old_field, tag, data, true);
  });
}

}  // namespace

std::string FoldLine(const Fold& fold) {
  const bool printable = std::all_of(fold.folded.begin(), fold.folded.end(),
                                     [](char c) { return common::IsAsciiPrintable(static_cast<unsigned char>(c)); });
  return "folded: " + CodePoints(fold.character) + " as " +
         (printable ? "\"" + fold.folded + "\"" : CodePoints(fold.folded)) + " (" + std::to_string(fold.count) +
         " times)";
}

struct WriteBack::Pairing {
  std::vector<int> of;                  // by written field: the retrieved field, -1 for none
  std::vector<bool> stays;              // by written field: it is the retrieved field unchanged
  std::vector<int> by;                  // by retrieved field: the written field, -1 for none
  std::vector<bool> tidied_lost;        // by retrieved field: written in part without what its load tidied
};

FieldOctets WriteBack::AsHeld(const Retrieved& r) {
  return FieldOctets{r.tag, r.octets ? std::string(*r.octets) : r.indicators + r.text};
}

WriteBack::WriteBack(marc::Utf8MarcRecordClass& loaded, std::string_view retrieved)
    : loaded_(loaded), retrieved_(retrieved) {
  const std::string in = loaded_.CharacterSetIn();
  const std::string& out = loaded_.CharacterSetOut();
  if (in == out) {
    form_ = Form::kOwnOctets;
  } else if (out == "U" && (in == "M" || in == "O" || in == "V")) {
    form_ = Form::kTranslated;
  }
  ReadLoad();
}

void WriteBack::ReadLoad() {
  const std::vector<marc::ExchangeField> raw = marc::ExchangeFields(retrieved_);
  // Each retrieved field by its directory entry, as the load kept it.
  std::unordered_map<std::string_view, int> by_entry;
  for (size_t k = 0; k < raw.size(); ++k) by_entry.emplace(std::string_view(retrieved_).substr(24 + 12 * k, 12), k);
  const int remembered = loaded_.FldPointer();
  if (loaded_.FldMoveTop()) {
    while (loaded_.FldMoveNext(true)) {
      // A field of no text is one no write gives: the load's note says it
      // is dropped.
      std::string text = loaded_.FldText();
      if (text.empty()) continue;
      Retrieved& r = fields_.emplace_back();
      r.tag = loaded_.FldTag();
      if (!loaded_.FldIsControl()) r.indicators = loaded_.FldInd();
      r.text = std::move(text);
      if (r.tag == "502") r.recast = loaded_.ReCastThesisNote(r.text);
      // A field set again at another place since its load keeps no entry:
      // it is written as loaded.
      if (const auto k = by_entry.find(loaded_.FldDirectory()); k != by_entry.end()) {
        r.octets = raw[static_cast<size_t>(k->second)].data;
        r.entry = k->second + 1;
      }
    }
  }
  loaded_.FldPointer(remembered);
  // A record held composed gets what a change writes composed too; a
  // MARC-8 record's translation is decomposed as the load's text is.
  composed_ = form_ == Form::kOwnOctets && retrieved_.size() > 9 && retrieved_[9] == 'a' &&
              std::all_of(raw.begin(), raw.end(), [](const marc::ExchangeField& f) {
                return IsControlTag(f.tag) || !HasHighOctet(f.data) || charset::ComposedUtf8(f.data) == f.data;
              });
}

const std::string& WriteBack::Kept(Retrieved& r) {
  if (r.kept) return *r.kept;
  const bool control = IsControlTag(r.tag);
  if (form_ == Form::kLoaded || !r.octets || (!control && r.octets->size() < 2)) {
    r.kept.emplace(r.indicators + r.text);
    return *r.kept;
  }
  const std::string_view octets = *r.octets;
  if (control) {
    // An 008 padded or cut over blanks is written at its length; the other
    // coded fields hold no text to translate.
    const bool coded = r.tag == "005" || r.tag == "006" || r.tag == "007" || r.tag == "008";
    if (r.tag == "008" && octets.size() != r.text.size()) {
      r.kept.emplace(r.text);
    } else if (form_ == Form::kTranslated && !coded) {
      std::string indicators;
      std::string text(octets);
      bool changed = false, error = false;
      loaded_.TranslateMarc2Utf8OneField(loaded_.MarcRecordFormat(), r.tag, indicators, text, changed, error);
      r.kept.emplace(std::move(text));
    } else {
      r.kept.emplace(octets);
    }
    return *r.kept;
  }
  // Blank indicators in the forms exports write them are blanks, and text
  // before the first delimiter is $a, as the load has them.
  std::string text(octets.substr(2));
  if (!text.empty() && text[0] != kDelimiter) text.insert(0, "\x1f" "a");
  if (form_ == Form::kTranslated) {
    std::string indicators(octets.substr(0, 2));
    bool changed = false, error = false;
    loaded_.TranslateMarc2Utf8OneField(loaded_.MarcRecordFormat(), r.tag, indicators, text, changed, error);
  }
  r.kept.emplace(r.indicators + text);
  return *r.kept;
}

std::string WriteBack::Merged(Retrieved& r, std::string_view tag, std::string_view data, bool* tidied_lost) {
  const auto engine_form = [&](std::string_view text) {
    return composed_ ? charset::ComposedUtf8(text) : std::string(text);
  };
  if (form_ == Form::kLoaded) return std::string(data);
  if (IsControlTag(tag) || data.size() < 2) return engine_form(data);
  const std::string& kept = Kept(r);
  const std::vector<Piece> own = Pieces(std::string_view(kept).substr(std::min<size_t>(2, kept.size())));
  const std::vector<Piece> loaded = Pieces(r.text);
  // Without the same codes in the two, no subfield is known for its own.
  const bool known = !IsControlTag(r.tag) && kept.size() >= 2 && SameCodes(own, loaded);
  std::string out(data.substr(0, 2));
  std::vector<std::pair<std::string_view, size_t>> seen;  // each code's subfields so far
  for (const Piece& p : Pieces(data.substr(2))) {
    if (p.lead) {
      out += p.text;
      continue;
    }
    auto count = std::find_if(seen.begin(), seen.end(), [&](const auto& s) { return s.first == p.code; });
    if (count == seen.end()) count = seen.insert(seen.end(), {p.code, 0});
    const size_t at = known ? NthOfCode(loaded, p.code, count->second++) : std::string_view::npos;
    out.append(1, kDelimiter).append(p.code);
    if (at != std::string_view::npos && loaded[at].text == p.text) {
      out += own[at].text;
      continue;
    }
    out += engine_form(p.text);
    if (tidied_lost != nullptr && at != std::string_view::npos && HoldsTidied(own[at].text)) *tidied_lost = true;
  }
  return out;
}

const std::string& WriteBack::FoldOf(std::string_view c) {
  const auto [it, added] = folds_.try_emplace(std::string(c));
  if (added) {
    bool changed = false;
    std::string decomposed = loaded_.DecomposeUnicodeCharactersInString(c, changed);
    if (changed && charset::ComposedUtf8(decomposed) != c) it->second = std::move(decomposed);
  }
  return it->second;
}

std::vector<Fold> WriteBack::Folds(Retrieved& r, std::string_view written_data) {
  std::vector<Fold> folds;
  if (form_ == Form::kLoaded || !r.octets) return folds;
  const std::string& kept = Kept(r);
  for (size_t at = 0; at < kept.size();) {
    size_t size = 0;
    charset::FirstCodePoint(std::string_view(kept).substr(at), size);
    const std::string_view c = std::string_view(kept).substr(at, size);
    at += size;
    if (size == 1 || std::any_of(folds.begin(), folds.end(), [&](const Fold& f) { return f.character == c; }))
      continue;
    const std::string& folded = FoldOf(c);
    if (folded.empty()) continue;
    const size_t held = Occurrences(kept, c);
    const size_t written = Occurrences(written_data, c);
    if (held > written) folds.push_back({std::string(c), folded, static_cast<int>(held - written)});
  }
  return folds;
}

std::optional<int> WriteBack::FirstRetrieved(std::string_view tag, std::string_view text) const {
  for (size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i].tag == tag && TextNames(text, fields_[i].text)) return static_cast<int>(i);
  return std::nullopt;
}

std::optional<FieldOctets> WriteBack::AsRetrieved(std::string_view tag, std::string_view text) const {
  const std::optional<int> i = FirstRetrieved(tag, text);
  if (!i) return std::nullopt;
  return AsHeld(fields_[static_cast<size_t>(*i)]);
}

std::vector<Fold> WriteBack::FoldsOf(std::string_view old_tag, std::string_view old_text, std::string_view new_tag,
                                     std::string_view new_indicators, std::string_view new_text) {
  const std::optional<int> i = FirstRetrieved(old_tag, old_text);
  if (!i || new_tag == "...") return {};
  Retrieved& r = fields_[static_cast<size_t>(*i)];
  const std::string data = IsControlTag(new_tag) ? std::string(new_text) : std::string(new_indicators) + std::string(new_text);
  return Folds(r, Merged(r, new_tag, data, nullptr));
}

void WriteBack::PairStaying(const std::vector<marc::ExchangeField>& written, Pairing& p, bool thesis_notes_recast) {
  // Each field of the load by its tag, indicators and text; a 502 too by
  // the text each write re-casts it into, unless the validator said it
  // re-casts it.
  std::unordered_map<std::string, std::vector<int>> by_form;
  for (size_t i = 0; i < fields_.size(); ++i) {
    const Retrieved& r = fields_[i];
    if (r.tag == "502" && thesis_notes_recast) continue;
    by_form[r.tag + r.indicators + r.text].push_back(static_cast<int>(i));
    if (!r.recast.empty()) by_form[r.tag + r.indicators + r.recast].push_back(static_cast<int>(i));
  }
  for (size_t w = 0; w < written.size(); ++w) {
    const auto found = by_form.find(std::string(written[w].tag) + std::string(written[w].data));
    if (found == by_form.end()) continue;
    for (const int r : found->second) {
      if (p.by[static_cast<size_t>(r)] >= 0) continue;
      p.of[w] = r;
      p.by[static_cast<size_t>(r)] = static_cast<int>(w);
      p.stays[w] = true;
      break;
    }
  }
}

void WriteBack::PairChanged(const std::vector<marc::ExchangeField>& written, Pairing& p,
                            const std::vector<LogEntry>& log) {
  for (size_t w = 0; w < written.size(); ++w) {
    if (p.of[w] >= 0) continue;
    const marc::ExchangeField& f = written[w];
    int best = -1;
    // The field the log changed into this one, as it was.
    for (const LoggedField& e : log) {
      if (best >= 0 || !Names(e.new_tag, e.new_indicators, e.new_field, f.tag, f.data, false)) continue;
      for (size_t r = 0; r < fields_.size() && best < 0; ++r)
        if (p.by[r] < 0 && fields_[r].tag == e.old_tag && TextNames(e.old_field, fields_[r].text))
          best = static_cast<int>(r);
    }
    // Else the field of its tag that holds most of its subfields as they
    // are, the first of them when none holds more.
    if (best < 0) {
      const std::vector<Piece> pieces =
          Pieces(IsControlTag(f.tag) || f.data.size() < 2 ? std::string_view() : f.data.substr(2));
      size_t most = 0;
      for (size_t r = 0; r < fields_.size(); ++r) {
        if (p.by[r] >= 0 || fields_[r].tag != f.tag) continue;
        const std::vector<Piece> theirs = Pieces(fields_[r].text);
        size_t same = 0;
        for (const Piece& piece : pieces)
          same += std::any_of(theirs.begin(), theirs.end(),
                              [&](const Piece& t) { return t.code == piece.code && t.text == piece.text; });
        if (best < 0 || same > most) {
          most = same;
          best = static_cast<int>(r);
        }
      }
    }
    if (best < 0) continue;
    p.of[w] = best;
    p.by[static_cast<size_t>(best)] = static_cast<int>(w);
  }
}

void WriteBack::SayUnlogged(const std::vector<marc::ExchangeField>& written, const Pairing& p,
                            const std::vector<LogEntry>& log, const std::vector<marc::ExchangeField>& out,
                            CatalogueText& text) {
  // The 005 is the catalogue's: what a write gives it never reaches it.
  for (size_t w = 0; w < written.size(); ++w) {
    if (p.stays[w] || written[w].tag == "005" || NamedAsWritten(log, written[w].tag, written[w].data)) continue;
    UnloggedChange change{std::nullopt, FieldOctets{std::string(out[w].tag), std::string(out[w].data)}};
    if (p.of[w] >= 0) {
      Retrieved& r = fields_[static_cast<size_t>(p.of[w])];
      if (Kept(r) == out[w].data || NamedAsRetrieved(log, r.tag, r.indicators + r.text)) continue;
      change.before = AsHeld(r);
    }
    text.unlogged.push_back(std::move(change));
  }
  for (size_t r = 0; r < fields_.size(); ++r) {
    const Retrieved& f = fields_[r];
    if (p.by[r] >= 0 || f.tag == "005" || NamedAsRetrieved(log, f.tag, f.indicators + f.text)) continue;
    text.unlogged.push_back({AsHeld(f), std::nullopt});
  }
}

void WriteBack::SayRepairs(const Pairing& p, CatalogueText& text) const {
  for (const marc::LoadNote& note : loaded_.MarcRecordInRepairNotes()) {
    const auto field = std::find_if(fields_.begin(), fields_.end(),
                                    [&](const Retrieved& r) { return r.entry == note.entry; });
    // A note of the leader, the directory or the fields' order, or of a
    // field the load left out, is of what the write gives.
    bool reaches = note.entry == 0 || field == fields_.end();
    if (!reaches) {
      const auto r = static_cast<size_t>(field - fields_.begin());
      const int w = p.by[r];
      // A field not written carries nothing; one written of its own octets
      // keeps what the load only tidied.
      reaches = w >= 0 && (!note.tidies || form_ == Form::kLoaded ||
                           (!p.stays[static_cast<size_t>(w)] && p.tidied_lost[r]));
    }
    if (reaches) text.repairs.push_back(note.text);
  }
}

CatalogueText WriteBack::ForCatalogue(MarcCorrClassUtf8& engine, std::string_view written,
                                      bool thesis_notes_recast) {
  CatalogueText text;
  text.translated = form_ == Form::kTranslated;
  const std::vector<marc::ExchangeField> fields = marc::ExchangeFields(written);
  if (fields.empty()) {
    text.error = "The changed record's directory cannot be read";
    return text;
  }
  Pairing p;
  p.of.assign(fields.size(), -1);
  p.stays.assign(fields.size(), false);
  p.by.assign(fields_.size(), -1);
  p.tidied_lost.assign(fields_.size(), false);
  const std::vector<LogEntry> log = LogOf(engine);
  PairStaying(fields, p, thesis_notes_recast);
  PairChanged(fields, p, log);
  // The data written of each field; `out`'s fields are views into it.
  std::vector<std::string> data;
  data.reserve(fields.size());
  for (size_t w = 0; w < fields.size(); ++w) {
    const int r = p.of[w];
    if (r < 0) {
      data.push_back(composed_ ? charset::ComposedUtf8(fields[w].data) : std::string(fields[w].data));
      continue;
    }
    Retrieved& field = fields_[static_cast<size_t>(r)];
    if (p.stays[w]) {
      data.push_back(Kept(field));
      continue;
    }
    bool tidied_lost = false;
    data.push_back(Merged(field, fields[w].tag, fields[w].data, &tidied_lost));
    p.tidied_lost[static_cast<size_t>(r)] = tidied_lost;
  }
  std::vector<marc::ExchangeField> out;
  out.reserve(fields.size());
  for (size_t w = 0; w < fields.size(); ++w) out.push_back({fields[w].tag, data[w]});
  text.record = marc::ExchangeRecord(written.substr(0, 24), out, text.error);
  SayUnlogged(fields, p, log, out, text);
  SayRepairs(p, text);
  return text;
}

}  // namespace quillmend::correction
