// The load's own path for the fields records are mostly made of: a data
// field whose text starts with a delimiter and whose one-octet codes come in
// pattern order, and a control field without delimiters. It stores what
// FldAdd and SfdAdd would store, and leaves the cursor, the flags and the
// reports as they would, without the editing steps (cursor moves, inserts,
// order walks) they take for each subfield. A field it cannot take so is
// left to the general path, untouched.
#include "marc/utf8_marc_record.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "marc/charset/charset_internal.h"
#include "marc/exchange/load_state.h"
#include "marc/record/byte_scan.h"
#include "marc/record/record_internal.h"

namespace quillmend::marc {

using internal::FieldEntry;
using internal::kDelimiter;
using internal::SubfieldEntry;
using FormsRecipe = internal::RecordStorage::FormsRecipe;
constexpr int kMaxEntries = Utf8MarcRecordClass::kMaxEntries;

namespace {

// The delimiters, and the blanks, among the 64 octets from `at` on, as
// bits: bit i for at[i]. Most fields fit one such word, so each piece's end
// is found by a mask and a count rather than by a search of its own, whose
// length the branches cannot foresee. All 64 are read, however few belong
// to the text: the caller has them readable, and masks off the bits past
// the text.
constexpr scan::Octet kDelimiterOctet{static_cast<unsigned char>(kDelimiter)};
constexpr scan::Octet kBlankOctet{static_cast<unsigned char>(' ')};

// Whether a one-octet code stores as it stands: a missing or blank code
// becomes 9 and marks the record modified; a $6 links the field; a
// delimiter as a code could hide one; and decomposition could change a code
// of 0x80 or above.
inline bool IsPlainCode(int code) {
  return code > ' ' && code < 0x80 && code != '6';  // the delimiter is below the blank
}

// The moves SfdInsert makes, fixing the order, to put the subfield just
// appended at `slot`, whose order test failed, into its place: on the
// slots' links and the field's first and last slots. The subfield's code
// must not be one a $t before it places, so that no test looks beyond a
// subfield's neighbours (nor yields). False when the moves would come to
// the general path's step limit, which depends on how many slots the field
// happens to have.
template <typename CodeOf>
bool MoveIntoPlace(SubfieldEntry* slots, int slot, int& first, int& last,
                   const SfdOrderPattern& pattern, const SfdOrderIndex& index, CodeOf code_of) {
  const auto test = [&](int s) {
    const SubfieldEntry& e = slots[s];
    const unsigned char p = e.prev >= 0 ? code_of(e.prev) : 0;
    const unsigned char n = e.next >= 0 ? code_of(e.next) : 0;
    return marc::SfdOrderTest(pattern, index, code_of(s), e.prev >= 0 ? &p : nullptr, e.next >= 0 ? &n : nullptr,
                              false);
  };
  // As SwapSubfieldWithPrev.
  const auto swap_with_prev = [&](int c) {
    SubfieldEntry& cur = slots[c];
    const int p = cur.prev;
    SubfieldEntry& before_cur = slots[p];
    const int before = before_cur.prev;
    const int after = cur.next;
    if (before >= 0) {
      slots[before].next = c;
    } else {
      first = c;
    }
    if (after >= 0) {
      slots[after].prev = p;
    } else {
      last = p;
    }
    cur.prev = before;
    cur.next = p;
    before_cur.prev = c;
    before_cur.next = after;
  };
  const auto swap_with_next = [&](int c) { swap_with_prev(slots[c].next); };
  // The fewest slots the field can have; a walk within their limit ends
  // alike under any larger one.
  const size_t limit = SubfieldOrderStepLimit(static_cast<size_t>(slot) + 1);
  for (size_t steps = limit; steps-- > 0;) {
    const int answer = test(slot);
    if (answer == 0) return true;
    if ((answer == -1 && slots[slot].prev < 0) || (answer == 1 && slots[slot].next < 0)) return true;
    // SfdShiftLeft and SfdShiftRight: on while the subfield belongs further
    // that way, one step back if it then belongs the other way.
    const int way = answer;
    if (way == -1) {
      swap_with_prev(slot);
    } else {
      swap_with_next(slot);
    }
    size_t shift_steps = limit;
    int moved = test(slot);
    while (moved == way && (way == -1 ? slots[slot].prev : slots[slot].next) >= 0) {
      if (shift_steps-- == 0) return false;
      if (way == -1) {
        swap_with_prev(slot);
      } else {
        swap_with_next(slot);
      }
      moved = test(slot);
    }
    if (moved == -way && (way == -1 ? slots[slot].next : slots[slot].prev) >= 0) {
      if (way == -1) {
        swap_with_next(slot);
      } else {
        swap_with_prev(slot);
      }
    }
  }
  return false;
}

// The index of a pattern without elements: what the split takes when
// order tests are off.
const SfdOrderIndex& UnorderedIndex() {
  static const SfdOrderIndex unordered = IndexSfdOrderPattern(SfdOrderPattern{});
  return unordered;
}

// The place, without a $t before it, that a code's word in a pattern's
// index holds (SfdOrderIndex::load_answer).
inline std::int16_t PositionOf(std::uint64_t answer) { return static_cast<std::int16_t>(answer >> 32); }
inline std::int16_t KindOf(std::uint64_t answer) { return static_cast<std::int16_t>((answer >> 48) & 0x7FFF); }

// Where the pieces of a text lie, for the split: the text's end as
// trimmed, the first octet the trims keep and the first delimiter from a
// place on, and a piece trimmed at its end. Places are offsets from the
// text's start (a delimiter); the end counts as a delimiter, so that the
// last piece ends there too and whether a piece is the last is told once,
// by where it ends. Both finders read whole blocks past the text, which
// the store leaves readable (kSplitReadRoom).
//
// For a text of fewer than 64 octets, as most are: its delimiters and the
// octets the trims keep are read once, as the bits of a word each, and
// every piece's bounds are found from them, with no walk over its octets.
// The split takes only the common case through it (kWhole false). With
// every text through LongTextPieces instead, the round trip takes 1.8 %
// more instructions (callgrind, bench/marc_roundtrip's tool over the
// sample's first 5 MB); in time the two measured within 2 % of each other
// (bench/marc_roundtrip, 21 pairs, and 15 pairs of five runs each, on a
// busy machine, 2026-12).
class ShortTextPieces {
 public:
  static constexpr bool kWhole = false;
  ShortTextPieces(const char* begin, std::size_t n, bool trim) : begin_(begin) {
    const std::uint64_t in_text = (std::uint64_t{1} << n) - 1;
    const std::uint64_t delimiters = scan::Mask64(begin, kDelimiterOctet);
    const std::uint64_t blanks = scan::Mask64(begin, kBlankOctet);
    const std::uint64_t kept = ~(trim ? blanks : 0) & in_text;
    // After the last octet kept from the third on; the third when none is.
    // The trimmed blanks hold no delimiter.
    end_ = static_cast<std::size_t>(64 - __builtin_clzll((kept & ~std::uint64_t{3}) | 2));
    const std::uint64_t end_bit = std::uint64_t{1} << end_;
    kept_ = kept | end_bit;
    delimiters_ = (delimiters & in_text) | end_bit;
  }
  std::size_t End() const { return end_; }
  std::size_t Skip(std::size_t at) const { return static_cast<std::size_t>(__builtin_ctzll(kept_ & FromOn(at))); }
  std::size_t Next(std::size_t at) const {
    return static_cast<std::size_t>(__builtin_ctzll(delimiters_ & FromOn(at)));
  }
  // `from` at least 1, `to` at most the end: to after its last octet kept,
  // else to `from`.
  std::string_view Piece(std::size_t from, std::size_t to) const {
    const std::uint64_t held = (kept_ & FromOn(from) & ~FromOn(to)) | (std::uint64_t{1} << (from - 1));
    return {begin_ + from, static_cast<std::size_t>(64 - __builtin_clzll(held)) - from};
  }

 private:
  static std::uint64_t FromOn(std::size_t at) { return ~std::uint64_t{0} << at; }  // the bits at `at` and above
  const char* begin_;
  std::size_t end_;
  std::uint64_t kept_;        // with the end's bit
  std::uint64_t delimiters_;  // with the end's bit
};

// For a text of any length: the delimiters of 64 octets at a time, from
// `window_` on, as the bits of a word; the blanks one by one.
class LongTextPieces {
 public:
  static constexpr bool kWhole = true;
  LongTextPieces(const char* begin, std::size_t n, bool trim) : begin_(begin), blank_(trim ? ' ' : 0x100) {
    end_ = n;
    while (end_ > 2 && IsBlank(end_ - 1)) --end_;
    bits_ = WindowBits();
  }
  std::size_t End() const { return end_; }
  std::size_t Skip(std::size_t at) const {
    while (at < end_ && IsBlank(at)) ++at;
    return at;
  }
  // `at` never falls behind the window.
  std::size_t Next(std::size_t at) {
    for (;;) {
      const std::size_t offset = at - window_;
      if (offset < 64) {
        const std::uint64_t ahead = bits_ & (~std::uint64_t{0} << offset);
        if (ahead != 0) return window_ + static_cast<std::size_t>(__builtin_ctzll(ahead));
      }
      // The window that holds the end holds its bit; one that would start
      // at the end is not read.
      window_ = std::max(window_ + 64, at);
      if (window_ >= end_) return end_;
      at = window_;
      bits_ = WindowBits();
    }
  }
  std::string_view Piece(std::size_t from, std::size_t to) const {
    while (to > from && IsBlank(to - 1)) --to;
    return {begin_ + from, to - from};
  }

 private:
  // A blank, or for an untrimmed text a value no octet has, so that the
  // trims take no branch of their own on whether to trim.
  bool IsBlank(std::size_t at) const { return static_cast<unsigned char>(begin_[at]) == blank_; }
  // The end's bit, and none past it; none at all while the end lies beyond
  // the window.
  std::uint64_t WindowBits() const {
    const std::size_t to_end = end_ - window_;
    const std::uint64_t end_bit = std::uint64_t{to_end < 64} << (to_end & 63);
    return (scan::Mask64(begin_ + window_, kDelimiterOctet) & (end_bit - 1)) | end_bit;
  }
  const char* begin_;
  unsigned blank_;
  std::size_t end_;
  std::size_t window_ = 0;
  std::uint64_t bits_;
};

// What a split needs of the record past the common case (SplitRest): the
// active order pattern, and whether a subfield out of place is moved into
// it or just reported. Told only for a split that may go past it.
struct SplitRestRules {
  const SfdOrderPattern& pattern;
  bool moves;
};

// A split under way: the slots filled so far, in place, through a pointer
// and a count of them kept here. A new slot is added only when all are
// taken, as a record mostly reuses the slots the field before it in its
// place had. No field holds more than kMaxEntries, so the count never
// passes that.
struct SplitSlots {
  SplitSlots(std::vector<SubfieldEntry>& all, const char* text, std::size_t n, std::uint32_t at)
      : slots(all), slot(all.data()), room(static_cast<int>(std::min<size_t>(all.size(), kMaxEntries))),
        begin(text), size(n), base(at) {}
  // Slot `at` filled whole, as a new one's values but for the places of its
  // code and piece and its place in the order: that LookupSfdOrder gives
  // the code without a $t before it. False past kMaxEntries.
  bool Store(int at, std::size_t code_at, std::string_view piece, int prev,
                                    std::uint64_t answer, FormsRecipe recipe) {
    if (at >= room) [[unlikely]] {
      if (at >= kMaxEntries) return false;
      slots.emplace_back();
      slot = slots.data();
      room = static_cast<int>(std::min<size_t>(slots.size(), kMaxEntries));
    }
    SubfieldEntry& e = slot[at];
    e.code = {base + static_cast<std::uint32_t>(code_at), 1};
    e.text = {base + static_cast<std::uint32_t>(piece.data() - begin), static_cast<std::uint32_t>(piece.size())};
    e.norm = e.naco = {};
    e.next = -1;
    e.prev = prev;
    e.order_position = PositionOf(answer);
    e.order_class = KindOf(answer);
    e.forms_pending = recipe;
    e.deleted = e.boolean1 = e.boolean2 = false;
    text_octets += piece.size();
    return true;
  }
  unsigned char CodeOf(int s) const { return static_cast<unsigned char>(begin[slot[s].code.offset - base]); }

  std::vector<SubfieldEntry>& slots;
  SubfieldEntry* slot;
  int room;
  const char* begin;
  std::size_t size;  // of the text
  std::uint32_t base;
  int stored = 0;
  std::size_t text_octets = 0;  // of the subfields stored
  bool dropped = false;         // an empty piece was dropped
  // The delimiters and codes of pieces dropped or met at the end with
  // nothing after them: with the subfields stored, every octet of the text
  // but the blanks the trims took.
  std::size_t unstored = 0;
};

// The split's answer once it has stored `stored` pieces, the slots of the
// first and last in order being `first` and `last`. Subfields in the order
// of the text, none trimmed or dropped before the last, fill it as written
// up to the last one's end: the run the write copies whole. A split after
// one that was given up (SplitDecomposed) must not keep that one's run.
// (`Split` is the record's PlainSplit, here and below.)
// In line: every split ends here; out of line, marc_roundtrip over the
// sample's first 5 MB runs 3.0 % more instructions (callgrind, 2026-12).
template <typename Split>
[[gnu::always_inline]] inline void EndSplit(const SplitSlots& filled, int first, int last, int yields, bool moved,
                                            bool moves_reported, bool disorder_reported, Split& split) {
  split.one_add = filled.stored == 1 && !filled.dropped;
  split.stored = filled.stored;
  split.yields = yields;
  split.first = first;
  split.last = last;
  split.moved = moved;
  split.moves_reported = moves_reported;
  split.disorder_reported = disorder_reported;
  split.trimmed = filled.size != 2 * static_cast<std::size_t>(filled.stored) + filled.text_octets + filled.unstored;
  split.run = {};
  if (!moved) {
    const SubfieldEntry& tail = filled.slot[last];
    const size_t run_size = tail.text.offset + size_t{tail.text.size} - filled.base;
    if (run_size == 2 * static_cast<size_t>(filled.stored) + filled.text_octets)
      split.run = {filled.base, static_cast<std::uint32_t>(run_size)};
  }
}

// A piece after a delimiter: its code and text, and where it ends.
struct Piece {
  std::size_t code_at;
  unsigned char code;
  std::string_view text;
  std::size_t end;
};
enum class Met { kEnd, kRefused, kDropped, kPiece };

// The next piece after the delimiter at `d`. A code with nothing after it
// but blanks the trim takes, or none at all, is not met as a piece; a $6,
// a code that does not store as it stands, and an empty $a the field keeps
// are refused; another empty piece is dropped, as SfdInsert drops it. A
// finder of the common case alone has anything but a piece given up, and
// needs fewer of the tests.
template <typename Pieces>
inline Met MeetPiece(Pieces& pieces, const char* begin, std::size_t d, bool keeps_empty_a,
                                            Piece& p) {
  p.code_at = d + 1;
  if (p.code_at >= pieces.End()) return Met::kEnd;
  p.code = static_cast<unsigned char>(begin[p.code_at]);
  if constexpr (Pieces::kWhole) {
    if (p.code == '6') return Met::kRefused;
  }
  const std::size_t from = pieces.Skip(p.code_at + 1);
  if constexpr (Pieces::kWhole) {
    if (from >= pieces.End()) return Met::kEnd;
  }
  p.end = pieces.Next(from);
  p.text = pieces.Piece(from, p.end);
  if (!IsPlainCode(p.code)) return Met::kRefused;
  if (p.text.empty()) return keeps_empty_a && p.code == 'a' ? Met::kRefused : Met::kDropped;
  return Met::kPiece;
}

// The split after the common case: the piece `p` its loop left (ending at
// `d`), then the rest, each stored as SfdAdd and SfdInsert would. A
// subfield out of place is moved into it, or reported, as SfdInsert would;
// refused is a move of a code a $t places, or any such code after a move,
// whose tests would walk the field.
template <typename Split>
bool SplitRest(LongTextPieces& pieces, const SfdOrderIndex& index, bool keeps_empty_a,
                                 const SplitRestRules& rules, SplitSlots& filled, Piece p, std::size_t d,
                                 Split& split) {
  const auto code_of = [&filled](int s) { return filled.CodeOf(s); };
  int& stored = filled.stored;
  int first = 0;
  int last = stored - 1;
  int yields = 0;
  bool moved = false;
  bool moves_reported = false;
  bool disorder_reported = false;
  unsigned char prev = code_of(last);
  std::uint32_t prev_rank = index.rank[prev] + 1;
  int first_t = -1;  // the first stored $t, if any
  for (int s = 0; s < stored && first_t < 0; ++s)
    if (code_of(s) == 't') first_t = s;
  for (bool met_already = true;; met_already = false) {
    if (!met_already) {
      if (d == pieces.End()) break;
      const Met met = MeetPiece(pieces, filled.begin, d, keeps_empty_a, p);
      if (met == Met::kEnd) {
        filled.unstored += pieces.End() - d;
        break;
      }
      if (met == Met::kRefused) return false;
      d = p.end;
      if (met == Met::kDropped) {
        filled.dropped = true;
        filled.unstored += 2;
        continue;
      }
    }
    const unsigned char c = p.code;
    // The order test of the subfield just appended, against the one before.
    const std::uint64_t answer = index.load_answer[c];
    const std::uint32_t rank = index.rank[c] + 1;
    bool out_of_place = prev_rank > rank;
    const bool ambiguous = (answer >> 63) != 0;
    if (!filled.Store(stored, p.code_at, p.text, last, answer, FormsRecipe::kInsertedAfter)) return false;
    SubfieldEntry* const slot = filled.slot;
    if (ambiguous) {
      // After a move the slots' order is no longer the subfields'.
      if (moved) return false;
      // The test's walk for a $t yields at each subfield it passes; a $t
      // found places the code otherwise.
      yields += first_t >= 0 ? first_t + 1 : stored;
      if (first_t >= 0) {
        const SfdOrderPlace place = LookupSfdOrder(rules.pattern, index, c, true);
        slot[stored].order_position = place.position;
        slot[stored].order_class = place.kind;
        out_of_place = marc::SfdOrderTest(rules.pattern, index, c, &prev, nullptr, true) == -1;
      }
    }
    slot[last].next = stored;
    last = stored;
    if (first_t < 0 && c == 't') first_t = stored;
    prev = c;
    prev_rank = rank;
    if (out_of_place) {
      if (!rules.moves) {
        disorder_reported |= c != 'w';
      } else {
        if (ambiguous || !MoveIntoPlace(slot, stored, first, last, rules.pattern, index, code_of)) return false;
        moved = true;
        moves_reported |= c != 'w';
        prev = code_of(last);
        prev_rank = index.rank[prev] + 1;
      }
    }
    ++stored;
  }
  EndSplit(filled, first, last, yields, moved, moves_reported, disorder_reported, split);
  return true;
}

// Splits the text of `n` octets at `begin`, stored at `base` in the texts'
// store, from a delimiter on, as FldLoadSubfields does into `slots`, each
// piece as SfdAdd would store it while loading: the end trimmed once, each
// piece and what follows a code at their starts, each piece at its end
// (blanks of an LC control number in 010 and of control tags 00X stay:
// `trim` false). True when every piece is stored as it stands or dropped
// for being empty: no code is missing or replaced and no OCLC or empty-$a
// rule applies; refused too, a code of 0x80 or above, so that
// decomposition leaves every code as it is, and a delimiter as a code,
// which could hide one. The slots are scratch until the caller attaches
// them to a field; on false they hold nothing of use.
//
// One body for both finders of pieces. Most pieces are of codes that fall
// in one group each, in their place after the code before, with a slot
// ready for them: the loop here stores those, and keeps only what they
// need (with nothing moved, each follows the last stored, and the rank of
// the code before is all its order test reads). It makes no call, so what
// it keeps can stay in registers. Any other piece, and those after it, go
// to SplitRest, or for the finder of the common case alone give the split
// up (the caller then splits the text again with the other, and only that
// one reads `rest_rules`). `index` is the active order pattern's, or one
// without elements when order tests are off; `number` is the tag's
// (NumericTagNumber).
template <typename Pieces, typename Split>
bool SplitText(const char* begin, std::size_t n, std::uint32_t base, int number,
                                 const SfdOrderIndex& index, const SplitRestRules* rest_rules,
                                 std::vector<SubfieldEntry>& slots, Split& split) {
  // Blanks of an LC control number in 010 stay, and of control tags 00X;
  // an 853 keeps an empty $a, which SfdInsert drops elsewhere.
  const bool keeps_empty_a = number == 853;
  Pieces pieces(begin, n, number > 10);
  SplitSlots filled(slots, begin, n, base);
  // The first piece is stored even when empty, and no order test looks at
  // it. Every delimiter of the text is met below: one before a 6 is the $6
  // marker, even after the last piece.
  const auto code0 = static_cast<unsigned char>(begin[1]);
  if (!IsPlainCode(code0)) return false;
  const std::size_t rest = pieces.Skip(2);
  std::size_t d = pieces.Next(rest);
  filled.Store(0, 1, pieces.Piece(rest, d), -1, index.load_answer[code0], FormsRecipe::kFirst);
  filled.stored = 1;
  std::uint32_t prev_rank = index.rank[code0] + 1;  // as the index's words hold ranks
  Piece p;
  while (d != pieces.End()) {
    const Met met = MeetPiece(pieces, begin, d, keeps_empty_a, p);
    if (met != Met::kPiece) [[unlikely]] {
      if constexpr (!Pieces::kWhole) return false;
      if (met == Met::kEnd) {
        filled.unstored += pieces.End() - d;
        break;
      }
      if (met == Met::kRefused) return false;
      filled.dropped = true;
      filled.unstored += 2;
      d = p.end;
      continue;
    }
    const std::uint64_t answer = index.load_answer[p.code];
    const auto rank = static_cast<std::uint32_t>(answer);
    d = p.end;
    // An ambiguous code's 0 is below every rank.
    if constexpr (Pieces::kWhole) {
      if (prev_rank > rank || filled.stored >= filled.room)
        return SplitRest(pieces, index, keeps_empty_a, *rest_rules, filled, p, d, split);
    } else {
      (void)rest_rules;
      if (prev_rank > rank) return false;
    }
    const int at = filled.stored;
    filled.Store(at, p.code_at, p.text, at - 1, answer, FormsRecipe::kInsertedAfter);
    filled.slot[at - 1].next = at;
    prev_rank = rank;
    ++filled.stored;
  }
  EndSplit(filled, 0, filled.stored - 1, 0, false, false, false, split);
  return true;
}

}  // namespace

// Splits `text` as FldLoadSubfields does into `slots`, each piece as SfdAdd
// would store it while loading: SplitText tells what it takes and what it
// refuses. The text is split in the store, whole: the subfields name their
// pieces in it, and the room the store leaves after it lets the split read
// it in whole blocks, without a test of how much of it is left. A text of
// the record being loaded is there already, in the copy of its data area;
// any other is put there first, and taken out again when refused. Requires
// the tag's order pattern to be the active one. In line: the load splits
// nearly every field it takes; bench/marc_roundtrip: 2.0 % slower with
// none of the three in line (this, AttachPlainSubfields, SplitDecomposed),
// 31 pairs, 2026-12.
[[gnu::always_inline]] inline bool Utf8MarcRecordClass::SplitPlainSubfields(int number, std::string_view text,
                                                                           std::vector<SubfieldEntry>& slots,
                                                                           PlainSplit& split) {
  if (active_index_ == nullptr || text.size() < 2 || text[0] != kDelimiter) return false;
  // Without order tests every subfield takes the lead place, a place's
  // default, and none is out of place: the answers of a pattern without
  // elements, whose index holds no ambiguous code either.
  const SfdOrderIndex& index = ignore_sfd_order_ ? UnorderedIndex() : *active_index_;
  std::uint32_t base;
  const bool stored_already = load_ != nullptr && load_->InArea(text, base);
  if (!stored_already) base = texts_.AppendLeavingRoom(text, internal::kSplitReadRoom);
  const char* const begin = texts_.data() + base;
  if (text.size() < 64 &&
      SplitText<ShortTextPieces>(begin, text.size(), base, number, index, nullptr, slots, split))
    return true;
  const SplitRestRules rest{*active_pattern_, TestSubfieldOrder() && !make_no_change_};
  if (SplitText<LongTextPieces>(begin, text.size(), base, number, index, &rest, slots, split))
    return true;
  if (!stored_already) texts_.resize(base);
  return false;
}

// In line: the load attaches the slots of nearly every field it takes (see
// SplitPlainSubfields for the figure).
// `current`: the field is the current one, as the load makes the field it
// appends.
[[gnu::always_inline]] inline void Utf8MarcRecordClass::AttachPlainSubfields(FieldEntry& field,
                                                                             const PlainSplit& split,
                                                                             bool current) {
  const int n = split.stored;
  field.first_sfd = split.first;
  field.last_sfd = split.last;
  field.last_used = n - 1;
  field.subfields_run = split.run;
  if (split.moves_reported) {
    sfd_order_changed_ = true;
    RecordTagWithSfdsOutOfOrder(field.tag);
  }
  if (split.disorder_reported) {
    subfields_out_of_order_ = true;
    RecordTagWithSfdsOutOfOrder(field.tag);
  }
  // Each slot holds the recipe of its forms; made now unless the load
  // makes them at its end.
  if (!DeferringForms()) {
    const FormsBasis basis = FormsBasisNow();
    for (int i = 0; i < n; ++i) {
      SubfieldEntry& e = field.subfields[static_cast<size_t>(i)];
      MakeSubfieldForms(field, e, e.forms_pending, basis);
    }
  }
  for (int i = 0; i < split.yields; ++i) context_->Yield();
  // The cursor as the general path leaves it: the active pattern made
  // current, each piece after the first preceded by SfdMoveLast, the last
  // stored subfield current.
  active_pattern_stale_ = false;
  const bool one_add = split.one_add;  // without a branch: fields of one subfield and of more come mixed
  sfd_top_pending_ = sfd_top_pending_ && one_add;
  sfd_bottom_pending_ = sfd_bottom_pending_ && one_add;
  if (current && split.yields == 0) {
    // The field current, with no yield since that could have moved the
    // cursor, and its last slot in use: as SfdPointer leaves the cursor.
    sfd_pointer_ = n - 1;
    sfd_was_found_ = true;
  } else {
    SfdPointer(n - 1);
  }
}

// While the load decomposes: the text of a plain data field decomposed as
// DecomposeAfterLoad would, then split. The general path splits the text
// as read and then, after the whole load, splits the field's decomposed
// text again in place; decomposing first gives the same subfields, since
// decomposition leaves delimiters, codes and the blanks around them alone
// and the blanks it squeezes the split would trim. (A field of ASCII text
// is split as it stands by the caller.) True when the field is split so;
// false, leaving the split to the caller, for text the forward pass does
// not take, for a field the general path would not split plainly, and for
// one whose decomposed text keys otherwise (which the general path would
// move). In line: its one caller loads every field with text to decompose
// through it (see SplitPlainSubfields for the figure).
[[gnu::always_inline]] inline bool Utf8MarcRecordClass::SplitDecomposed(
    LoadState& load, std::string_view tag, int number, std::string_view stored_ind, std::string_view text,
    std::string_view key, bool key_of_tag, std::vector<SubfieldEntry>& slots, PlainSplit& split,
    internal::LoadDecomposition& decomposition) {
  std::string_view decomposed;
  bool changed = false;
  std::string_view first_multi;
  if (!internal::DecomposeWellFormedText(text, decompose_scratch_, decomposed, changed, first_multi,
                                         load.mark_lead))
    return false;
  decomposition.changed = changed;
  decomposition.first_multi_size = static_cast<std::uint8_t>(std::min(first_multi.size(), decomposition.first_multi.size()));
  std::copy_n(first_multi.begin(), decomposition.first_multi_size, decomposition.first_multi.begin());
  if (!changed) return SplitPlainSubfields(number, text, slots, split);
  // The general path moves subfields into place in the text as read, and
  // splits the text they then make, in order, again: a field whose
  // decomposed text has subfields to move is split as read.
  if (!SplitPlainSubfields(number, decomposed, slots, split) || split.moved) return false;
  split.yields *= 2;  // both splits of the general path test the order
  // A key the tag alone decides is the one DecomposeAfterLoad would give.
  if (key_of_tag) return true;
  // Else the key it gives the field: of its text put together again, with
  // its indicators as stored.
  std::string& joined = joined_scratch_;
  joined.clear();
  for (int i = 0; i < split.stored; ++i) {
    const SubfieldEntry& e = slots[static_cast<size_t>(i)];
    joined += kDelimiter;
    joined += CodeOf(e);
    joined += TextOf(e);
  }
  std::string built;
  return FldOrderKeyOf(tag, stored_ind, joined, true, built) == key;
}

// The entry of a field the load's path takes, appended as FldAdd appends
// it: made current, last in order unless its key places it before a field
// read earlier. Its subfields are left to the caller. A control field has
// no `indicators`. `next` is the entry fields_.Next() gave, the fields
// unchanged since.
inline Utf8MarcRecordClass::FieldEntry& Utf8MarcRecordClass::AppendLoadedField(
    LoadState& load, FieldEntry& next, std::string_view tag, const char* indicators, std::string_view key) {
  FieldEntry& entry = fields_.AppendSettingTagIndicatorsAndKey(next);
  const int added = FldCount() - 1;
  // The cursor as FldPointer(added) leaves it, the entry holding no
  // subfield yet (its first is none): the field found, no subfield.
  fld_pointer_ = added;
  fld_was_found_ = true;
  active_pattern_stale_ = true;
  sfd_pointer_ = -1;
  sfd_was_found_ = false;
  // Lengths the compiler sees: numeric tags are three octets, indicators two.
  internal::SetShort<3>(entry.tag, tag.data());
  const bool control = indicators == nullptr;
  if (control) {
    entry.ind.clear();
  } else {
    internal::SetShort<2>(entry.ind, indicators);
  }
  entry.control = control;
  entry.changed = !load.marks_deferred;
  // A key of one octet, as a tag's key mostly is, is set in line, as the
  // tag is, and compared in line below. bench/marc_roundtrip, 2026-12: 0.7 %
  // more instructions without both (callgrind); see the directory's short
  // lengths in exchange_load.cpp for the time.
  if (key.size() == 1) [[likely]] {
    internal::SetShort<1>(entry.order_key, key.data());
  } else {
    entry.order_key.assign(key);
  }
  entry.plain_load = !control;
  if (added == 0) {
    head_ = tail_ = 0;
    load.max_key_field = 0;
    return entry;
  }
  fields_[static_cast<size_t>(tail_)].next = added;
  entry.prev = tail_;
  entry.next = -1;
  tail_ = added;
  // PlaceNewField's test for a field of a load, with the greatest key read
  // so far kept up in the same step: a key no greater than that field's
  // stays last; a greater one is the new greatest; an equal one leaves the
  // field that holds it.
  // Keys of one octet each, as a tag's key mostly is, are compared in
  // line, with no walk.
  const std::string& greatest = fields_[static_cast<size_t>(load.max_key_field)].order_key;
  int compared;
  if (greatest.size() == 1 && key.size() == 1) [[likely]] {
    const auto x = static_cast<unsigned char>(greatest[0]);
    const auto y = static_cast<unsigned char>(key[0]);
    compared = (x > y) - (x < y);
  } else {
    compared = CompareOrderKeys(greatest, key);
  }
  if (compared > 0) {
    load.in_sequence = false;
    PlaceNewFieldByWalk(added, false, false);
  } else if (compared < 0) {
    load.max_key_field = added;
  }
  return entry;
}

bool Utf8MarcRecordClass::LoadPlainField(LoadState& load, std::string_view tag, int number, int entry_number,
                                         std::string_view data) {
  if (general_load_only_ || number < 0 || FldCount() >= kMaxEntries) return false;
  // 880s and $6 linkage are placed by their partners.
  if (number == 880) return false;
  if (data.size() < 3 || data[2] != kDelimiter) return false;
  if (remove_duplicate_oclc_ && number == 35) return false;
  const std::string_view ind = data.substr(0, 2);
  const std::string_view text = data.substr(2);
  // The indicators as the entry keeps them. An indicator that is not a
  // digit is made a blank, which a blank already is: one test of the two
  // octets, with no branch on each, as which indicators are digits follows
  // no pattern. Indicators so changed are left to the general path, whose
  // changes the load notes.
  std::array<char, 2> stored_ind{ind[0], ind[1]};
  if (force_invalid_indicators_) {
    for (char& c : stored_ind) c = internal::IsAsciiDigit(static_cast<unsigned char>(c)) ? c : ' ';
    if (std::string_view(stored_ind.data(), stored_ind.size()) != ind) return false;
  }

  // FldOrderKey also makes the tag's order pattern the active one. The
  // split below refuses a text with the $6 marker, so the key is taken as
  // of a text without one.
  const std::string_view key = FldOrderKeyOf(tag, number, ind, text, true, load_order_key_);
  // The slots of the entry the field will take, filled before it is
  // appended; left as scratch when the field goes to the general path.
  FieldEntry& next = fields_.Next();
  std::vector<SubfieldEntry>& slots = next.subfields;
  PlainSplit split;
  internal::LoadDecomposition decomposition{};
  const std::string_view stored(stored_ind.data(), stored_ind.size());
  // A view of a key kept for the tag, not of the one built here, is one
  // the tag alone decides.
  const bool key_of_tag = key.data() != load_order_key_.data();
  bool split_decomposed;
  if (load.decompose && !internal::HasHighOctet(text)) {
    // Nothing to decompose: split as it stands and noted, so that
    // DecomposeAfterLoad passes the field by. A split refused here is
    // refused as read too.
    decomposition.ascii = true;
    if (!SplitPlainSubfields(number, text, slots, split)) return false;
    split_decomposed = true;
  } else {
    split_decomposed = load.decompose &&
                       SplitDecomposed(load, tag, number, stored, text, key, key_of_tag, slots, split, decomposition);
    if (!split_decomposed && !SplitPlainSubfields(number, text, slots, split)) return false;
  }

  FieldEntry& entry = AppendLoadedField(load, next, tag, stored_ind.data(), key);
  const int added = FldCount() - 1;
  // The note is copied as the split left it, and the field's number set in
  // its place in the list: set in the note on the stack just before, it
  // would be copied by a wider move than it was written in, which waits
  // for that store to finish.
  if (split_decomposed) {
    internal::LoadDecomposition& note = load.decompositions.emplace_back(decomposition);
    note.field = added;
  }
  load.subfields_moved = load.subfields_moved || split.moved;
  if (split.trimmed) [[unlikely]]
    NoteTrimmedBlanks(tag, entry_number);
  AttachPlainSubfields(entry, split, true);
  return true;
}

bool Utf8MarcRecordClass::LoadPlainControlField(LoadState& load, std::string_view tag, int number,
                                                std::string_view data) {
  if (general_load_only_ || number < 0 || FldCount() >= kMaxEntries) return false;
  // A second 008 changes the first. An 008 of another length than the
  // format's is padded or cut; the general path's change is noted.
  const bool is008 = number == 8;
  if (is008 && (data.size() != (format_code_ == "H" ? 32u : 40u) ||
                (fld008_index_ >= 0 && fld008_index_ < FldCount() &&
                 !fields_[static_cast<size_t>(fld008_index_)].deleted)))
    return false;
  // FldOrderKey also makes the tag's order pattern the active one.
  const std::string_view key = FldOrderKeyOf(tag, number, {}, data, true, load_order_key_);
  FieldEntry& entry = AppendLoadedField(load, fields_.Next(), tag, nullptr, key);
  const int added = FldCount() - 1;
  if (is008) fld008_index_ = added;
  if (data.empty()) return true;

  // The text is one subfield, stored under code 9.
  if (entry.subfields.empty()) entry.subfields.emplace_back();
  SubfieldEntry& e = entry.subfields[0];
  e.Clear();
  // The place SfdOrderLookup gives the code, read from the pattern's index
  // where there is one.
  SfdOrderPlace place;
  if (ignore_sfd_order_ || active_index_ == nullptr) {
    place = SfdOrderLookup("9", false, "");
  } else {
    place.position = PositionOf(active_index_->load_answer['9']);
    place.kind = KindOf(active_index_->load_answer['9']);
  }
  // An 008 taken here has the format's length already.
  const std::string_view text = data;
  // The code and the text are appended in line, as SetCode and SetText
  // would append them when neither finds the store due for packing; a text
  // of the data area is named where the area's copy holds it.
  if (!TextsDueForPacking(1)) {
    e.code = {texts_.Append("9"), 1};
    std::uint32_t at;
    if (!load.InArea(text, at)) at = texts_.Append(text);
    e.text = {at, static_cast<std::uint32_t>(text.size())};
  } else {
    SetCode(e, "9");
    SetText(e, text);
    load.area = {};  // the store packed, the area's copy moved
  }
  e.order_position = place.position;
  e.order_class = place.kind;
  StoreSubfieldForms(entry, e, FormsRecipe::kFirst);
  entry.first_sfd = entry.last_sfd = entry.last_used = 0;
  active_pattern_stale_ = false;
  SfdPointer(0);
  return true;
}

// FldText (set) of a field the load's path took, when its key stays: the
// field keeps its place and its text is split again in place.
bool Utf8MarcRecordClass::ReloadPlainField(int field, std::string_view text) {
  FieldEntry& f = fields_[static_cast<size_t>(field)];
  if (f.control || !f.order_key_suffix.empty() || internal::HasMarker6(text)) return false;
  std::string built;
  if (FldOrderKeyOf(f.tag, f.ind, text, true, built) != f.order_key) return false;
  // Split into spare slots, so that a refusal leaves the field whole.
  std::vector<SubfieldEntry>& slots = reload_slots_;
  PlainSplit split;
  if (!SplitPlainSubfields(NumericTagNumber(f.tag), text, slots, split)) return false;
  const int saved_subfield = sfd_pointer_;
  f.changed = true;
  f.subfields.swap(slots);
  AttachPlainSubfields(f, split, false);
  SfdPointer(saved_subfield);
  return true;
}

// FldLoadSubfields of a field given a new text in place (FldReplaceCurrent),
// when the load's split takes the text: the subfields, cursor and reports
// as the general path leaves them. False leaves the field to that path;
// so does a store of texts due for packing, which the general path packs.
bool Utf8MarcRecordClass::SplitInPlace(int field, std::string_view text) {
  FieldEntry& f = fields_[static_cast<size_t>(field)];
  if (general_load_only_ || f.control || !internal::IsNumericTag(f.tag) ||
      (remove_duplicate_oclc_ && internal::Is(f.tag, "035")) || TextsDueForPacking())
    return false;
  // The pattern SfdAdd would make active: the tag's.
  SelectSfdOrderPattern(f.tag);
  std::vector<SubfieldEntry>& slots = reload_slots_;
  PlainSplit split;
  if (!SplitPlainSubfields(NumericTagNumber(f.tag), text, slots, split)) return false;
  f.subfields.swap(slots);
  AttachPlainSubfields(f, split, false);
  return true;
}

}  // namespace quillmend::marc
