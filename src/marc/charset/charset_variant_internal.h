// The single-byte variant translations and the pending-mark buffer of the
// record object as plain state and free functions, so that the members of
// charset/charset_variant.cpp stay thin and the rules can be checked
// without a loaded record.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillmend::marc::internal {

// The record object's current single-byte translation: "M2O", "M2V", "O2M",
// "O2V", "V2M", "V2O" or "L2M" (Windows text), "" before the first set-up.
// A byte is translated only when its entry is active; entry 0 never is.
struct TranslationTable {
  struct Entry {
    bool active = false;
    std::string replacement;
  };
  std::string name;
  int entry_count = 0;  // 255 once set up
  std::array<Entry, 256> entries;
};

// Makes `table` translation `number` (0 "M2O", 1 "M2V", 2 "O2M", 3 "O2V",
// 4 "V2M", 5 "V2O"). Nothing happens when it already is that translation
// or the number names none.
void SetUpTranslationTable(TranslationTable& table, std::int32_t number);
// Makes `table` the Windows-text translation "L2M" (every entry inactive:
// its string pass is the Windows-text rule) unless it already is.
void SetUpWindowsTable(TranslationTable& table);

// How Windows text is written by table "L2M": the record's UTF-8 mode and
// output set.
struct TextForm {
  bool utf8_mode = false;
  std::string_view charset_out;
};

// `text` through the table: "L2M" the Windows-text rule; "M2O", "O2M",
// "V2M", "V2O" byte by byte; "M2V", "O2V" byte by byte outside escape runs,
// each run's characters made single "V" bytes (others dropped) and the
// escape sequences dropped. Any other name leaves the text. `changed` is
// only ever set.
void TranslateStringByTable(const TranslationTable& table, TextForm form, std::string& text,
                            bool& changed);
// For an 880 field: the text cut at each escape character; the first piece
// and the pieces in the sets p, s, g and b go through the table, the others
// (and every escape sequence) stay.
void TranslateStringByTableAroundEscapes(const TranslationTable& table, TextForm form,
                                         std::string& text, bool& changed);
// Replaces `search` in `text` until it no longer occurs, searching again
// from the start after each replacement. A replacement that holds its own
// search text would never end: then each occurrence of the text as it came
// is replaced once. An empty search text changes nothing.
void ReplaceEveryOccurrence(std::string& text, std::string_view search,
                            std::string_view replacement, bool& changed);

// Which list AddPendingCombiningMark looks a mark up in.
enum class MarkList { kMarc8, kUtf8 };

// Marks waiting for the letter they belong to. Entries are kept and
// overwritten from the start; callers begin a field or piece by setting
// `count` to 0.
struct PendingMarkBuffer {
  struct Entry {
    std::string mark;
    std::int16_t mark_class = 0;
    std::int16_t arrival = 0;  // 1 for the first mark since the buffer was emptied
  };
  std::vector<Entry> entries;
  int count = 0;
};

// Adds `mark` (one MARC-8 byte, or the octets of one UTF-8 mark) with its
// class from the list; a text that is not a mark of the list adds nothing.
void AddPendingCombiningMark(PendingMarkBuffer& buffer, std::string_view mark, MarkList list);
// The pending marks in emission order, and the buffer emptied. Marks of a
// class other than 230 keep their places; each run of adjacent class-230
// marks between them comes out in a stacking order decided here.
std::string EmitPendingCombiningMarks(PendingMarkBuffer& buffer);
// Class of a mark of the list; -1 when it is none.
int CombiningMarkClass(std::string_view mark, MarkList list);

}  // namespace quillmend::marc::internal
