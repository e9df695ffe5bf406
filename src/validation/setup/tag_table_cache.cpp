// OrvikTagTableC.txt: the three tag tables as text, so that a later load
// reads them back instead of rebuilding them. The format is the
// component's own; numbers stand in columns of five (RightAlignNumber5).
//
// The writer replaces the file atomically and ends it with a closing line;
// the reader takes a file only whole: one that is cut short, damaged or
// unreadable raises CacheError, and the caller rebuilds the tables.
#include "validation/orvik_class_utf8.h"

#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/ascii.h"
#include "validation/setup/validator_internal.h"

namespace quillmend::validation {
namespace {

using internal::CacheError;
using internal::CacheNumber;
using internal::RightAlignNumber5;

// Turns the three tag tables into one text and back. WriteCompressedTagTable sends each table
// through WriteBlock, and ReadCompressedTagTable walks the text with one CacheLines cursor,
// handing it to the section reader whose heading it meets. Each section reader consumes just the
// lines its section declares, so the cursor then stands at the next heading. Writer and readers
// share nothing but the column layout, so a change to a line in WriteBlock needs the same change
// in its reader. Parsed sections collect in temporary tables, which are moved into the validator's
// own at the end.
constexpr std::string_view kCacheFileName = "OrvikTagTableC.txt";
// Written after the last block; a file without it was cut short.
constexpr std::string_view kEndLine = "[EndOfTagTables]";

// The five headings of one table's sections. The sets below are filled by position, so their order
// must follow this member order.
struct BlockNames {
  std::string_view pointers, fixed, variable, obsolete, mandatory;
};

// Headings must differ across all three sets, because the reader compares a line with every set,
// and must begin with "[", because it passes over other lines between sections.
constexpr BlockNames kBibNames = {"[BTagPointers]", "[BibliographicFixedFields]",
                                  "[BibliographicVariableFields]", "[BibliographicObsolete]",
                                  "[BMandatoryFields]"};
constexpr BlockNames kAuthNames = {"[ATagPointers]", "[AuthorityFixedFields]", "[AuthorityVariableFields]",
                                   "[AuthorityObsolete]", "[AMandatoryFields]"};
constexpr BlockNames kHoldNames = {"[HTagPointers]", "[HoldingsFixedFields]", "[HoldingsVariableFields]",
                                   "[HoldingsObsolete]", "[HMandatoryFields]"};

// A text at the full width of its fixed-width member.
std::string Fixed(std::string_view text, std::size_t width) {
  // Cuts or pads so that the columns after it keep their places: Fixed("Y", 3) gives "Y" and two
  // blanks. An empty text therefore comes back from the cache as blanks, not as "".
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

// First fills columns 1 to 5 and Last columns 6 to 10, where ReadPointers looks for them.
std::string Pair5(const TagPointer& p) { return RightAlignNumber5(p.First) + RightAlignNumber5(p.Last); }

// Writes one table, with explicit CR LF ends that CacheLines takes off again. Each list is
// preceded by its count, which tells the reader how many entries to take.
void WriteBlock(std::ostream& out, const TagTable& t, const BlockNames& names) {
  const auto line = [&](std::string_view text) { out << text << "\r\n"; };
  line(names.pointers);
  // These 14 lines carry no label; only their order says which pointer each one is, and
  // ReadPointers fills its array in the same order.
  for (const TagPointer* p : {&t.Ptr000, &t.Ptr006, &t.Ptr007, &t.Ptr008}) line(Pair5(*p));
  for (const TagPointer& p : t.PtrHundred) line(Pair5(p));

  line(names.fixed);
  line(std::to_string(t.FfdLast));
  for (int i = 1; i <= t.FfdLast; ++i) {
    const FfdEntry& d = t.Ffd[static_cast<std::size_t>(i)];
    // Elements with a negative Start are left out and the count in the heading line is that of the
    // rest, so a load closes the gaps. With three elements and the second unused, 2 is written and
    // the third returns as Data[2].
    std::vector<const FfdElement*> in_use;
    for (int k = 1; k <= d.DataCount && k < static_cast<int>(d.Data.size()); ++k) {
      if (d.Data[static_cast<std::size_t>(k)].Start >= 0) in_use.push_back(&d.Data[static_cast<std::size_t>(k)]);
    }
    // Counted after the bracket: index 1-5, tag 6-8, repeatability 9, element count 10-14, lengths
    // 15-19 and 20-24. Entry 3, an "008" with "N" and two elements, begins "[    3008N    2".
    // Format ends at the first blank, while Mask comes last because it may hold blanks itself.
    line("[" + RightAlignNumber5(static_cast<std::int16_t>(i)) + Fixed(d.Tag, 3) + Fixed(d.Repeatable, 1) +
         RightAlignNumber5(static_cast<std::int16_t>(in_use.size())) + RightAlignNumber5(d.MinLength) +
         RightAlignNumber5(d.MaxLength) + " " + d.Format + " " + d.Mask);
    for (const FfdElement* e : in_use) {
      // The name may contain blanks, hence the angle brackets. It must not contain ">", since the
      // reader ends it at the first one.
      line(RightAlignNumber5(e->Start) + RightAlignNumber5(e->Length) + RightAlignNumber5(e->ElementType) +
           RightAlignNumber5(e->FirstObsolete) + RightAlignNumber5(e->LastObsolete) + " <" + e->Name + "> " +
           e->Codes);
    }
  }

  line(names.variable);
  line(std::to_string(t.VfdLast));
  for (int i = 1; i <= t.VfdLast; ++i) {
    const VfdEntry& v = t.Vfd[static_cast<std::size_t>(i)];
    std::string head = "[" + RightAlignNumber5(static_cast<std::int16_t>(i)) + Fixed(v.Tag, 3) +
                       Fixed(v.Repeatable, 1) + Fixed(v.ObsoleteFlag, 1);
    // Four blanks fill the place of a date, so that the formats of a current field begin in column
    // 16, counting the bracket as column 1.
    if (v.ObsoleteFlag == "N" || v.ObsoleteFlag.empty()) {
      head += "    " + v.Formats;
    } else {
      // Dates and formats run together without a blank, because the reader ends the list at the
      // first one: 1993 for "BF" and 1997 for "MU" become "1993BF//1997MU".
      for (int k = 1; k <= v.ObsoleteDateCount; ++k) {
        const VfdDatedEntry& d = v.ObsoleteDates[static_cast<std::size_t>(k)];
        if (k > 1) head += "//";
        head += Fixed(d.Date, 4) + d.Text;
      }
    }
    // Trimming removes the padding of the count, leaving one blank between it and the lead codes:
    // 2 groups with lead codes "ac" give "2 ac". Without lead codes only the number remains.
    head += " " + internal::Trimmed(RightAlignNumber5(v.SfdOrderLast) + " " + v.SfdOrderLeadCodes);
    line(head);
    // This line and the three after it are written even when their codes are empty, as the reader
    // tells them apart only by position.
    line(RightAlignNumber5(v.Ind1ObsoleteFirst) + RightAlignNumber5(v.Ind1ObsoleteLast) + v.Ind1Codes);
    line(RightAlignNumber5(v.Ind2ObsoleteFirst) + RightAlignNumber5(v.Ind2ObsoleteLast) + v.Ind2Codes);
    line(RightAlignNumber5(v.SfdObsoleteFirst) + RightAlignNumber5(v.SfdObsoleteLast) + v.SfdCodes);
    line(v.SfdMandatory);
    for (int k = 1; k <= v.SfdOrderLast; ++k) {
      const SfdOrderEntry& g = v.SfdOrder[static_cast<std::size_t>(k)];
      line(RightAlignNumber5(g.GroupType) + g.GroupCodes);
    }
  }

  line(names.obsolete);
  line(std::to_string(t.ObsoleteLast));
  // The entries carry no index, so their order must stay as it is: the first and last obsolete
  // members of elements, indicators and subfields are positions in this list.
  for (int i = 1; i <= t.ObsoleteLast; ++i) {
    const ObsoleteEntry& o = t.Obsolete[static_cast<std::size_t>(i)];
    line(o.Key + ":" + o.Date + ":" + o.Formats);
  }
  // An empty list leaves out the heading too, which is why the reader does not demand this
  // section.
  if (!t.MandatoryFields.empty()) {
    line(names.mandatory);
    line(t.MandatoryFields);
  }
}

// The cache's lines, read one at a time; running out is a short file.
class CacheLines {
 public:
  explicit CacheLines(std::string text) : text_(std::move(text)) {}

  bool AtEnd() const { return pos_ >= text_.size(); }

  // The view points into text_, so it stays valid through later calls but not beyond the life of
  // this object.
  std::string_view Next() {
    if (AtEnd()) throw CacheError("The cache file ends early");
    std::size_t end = text_.find('\n', pos_);
    // A last line without a line feed runs to the end of the text. The position then lands one
    // past the size, which AtEnd also takes as the end.
    if (end == std::string::npos) end = text_.size();
    std::string_view line(text_.data() + pos_, end - pos_);
    pos_ = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  }

 private:
  std::string text_;
  std::size_t pos_ = 0;
};

// Columns counted from 1, as the layout names them; "" past the end.
std::string_view Columns(std::string_view line, std::size_t from, std::size_t count = std::string_view::npos) {
  // Without this test substr would throw for a start beyond the line, so short lines give empty
  // columns instead. For "   12  345", column 6 with count 5 gives "  345".
  if (from - 1 >= line.size()) return {};
  return line.substr(from - 1, count);
}

// The index of a definition line, within 1 to `last`.
std::size_t EntryIndex(std::string_view digits, int last) {
  const int i = CacheNumber(digits);
  // The index comes from the file and selects the vector element to be written, so it is checked
  // against the count first. 0 is refused because entry 0 stays empty.
  if (i < 1 || i > last) throw CacheError("A definition index lies outside its table");
  return static_cast<std::size_t>(i);
}

void ReadPointers(CacheLines& lines, TagTable& t) {
  // The first four pointers are set here and the other ten are null until the loop below fills
  // them.
  std::array<TagPointer*, 14> pointers = {&t.Ptr000, &t.Ptr006, &t.Ptr007, &t.Ptr008};
  for (std::size_t h = 0; h < 10; ++h) pointers[4 + h] = &t.PtrHundred[h];
  for (TagPointer* p : pointers) {
    const std::string_view line = lines.Next();
    // A heading here means that fewer than 14 lines were present; going on would consume the next
    // section's heading as numbers.
    if (line.starts_with("[")) throw CacheError("A pointer block is cut short");
    p->First = CacheNumber(Columns(line, 1, 5));
    p->Last = CacheNumber(Columns(line, 6));
  }
}

void ReadFixed(CacheLines& lines, TagTable& t) {
  const std::int16_t n = CacheNumber(lines.Next());
  if (n < 0) throw CacheError("A negative count");
  // Last and Max become equal because the array is made exactly as large as the count requires,
  // plus the unused entry 0. No spare room survives a round trip.
  t.FfdLast = t.FfdMax = n;
  t.Ffd.assign(static_cast<std::size_t>(n) + 1, FfdEntry{});
  for (int read = 0; read < n; ++read) {
    std::string_view line = lines.Next();
    if (!line.starts_with("[")) throw CacheError("A fixed-field definition line is missing");
    // With the bracket gone the index starts in column 1. ReadVariable keeps the bracket, so its
    // column numbers are one higher.
    line.remove_prefix(1);
    FfdEntry& d = t.Ffd[EntryIndex(Columns(line, 1, 5), n)];
    d.Tag = std::string(Columns(line, 6, 3));
    d.Repeatable = std::string(Columns(line, 9, 1));
    d.DataCount = CacheNumber(Columns(line, 10, 5));
    if (d.DataCount < 0) throw CacheError("A negative count");
    d.Data.assign(static_cast<std::size_t>(d.DataCount) + 1, FfdElement{});
    d.MinLength = CacheNumber(Columns(line, 15, 5));
    d.MaxLength = CacheNumber(Columns(line, 20, 5));
    // Column 25 is the separating blank. If no further blank follows the format, the whole rest is
    // the format and the mask stays empty.
    const std::string_view rest = common::LTrim(Columns(line, 25));
    const std::size_t blank = rest.find(' ');
    d.Format = std::string(rest.substr(0, blank));
    d.Mask = blank == std::string_view::npos ? std::string() : std::string(rest.substr(blank + 1));
    for (int k = 1; k <= d.DataCount; ++k) {
      const std::string_view e = lines.Next();
      // Element lines begin with a number column, so a bracket shows that the next definition or
      // section has started too early.
      if (e.starts_with("[")) throw CacheError("A fixed-field definition lacks elements");
      FfdElement& el = d.Data[static_cast<std::size_t>(k)];
      el.Start = CacheNumber(Columns(e, 1, 5));
      el.Length = CacheNumber(Columns(e, 6, 5));
      el.ElementType = CacheNumber(Columns(e, 11, 5));
      el.FirstObsolete = CacheNumber(Columns(e, 16, 5));
      el.LastObsolete = CacheNumber(Columns(e, 21, 5));
      const std::size_t open = e.find('<');
      if (open == std::string_view::npos) {
        el.Codes = std::string(e);
        continue;
      }
      const std::size_t close = e.find('>', open);
      if (close == std::string_view::npos) throw CacheError("An element name is not closed");
      el.Name = std::string(e.substr(open + 1, close - open - 1));
      // Skips the ">" and the blank after it: in "<Form> *a*" the ">" is at offset 5 and the codes
      // start at 7. The size test covers a line that ends right at the ">", where substr would
      // throw.
      el.Codes = close + 2 <= e.size() ? std::string(e.substr(close + 2)) : std::string();
    }
  }
}

// Columns 1-5 and 6-10 as two numbers, the rest from column 11.
std::string ReadCodeLine(CacheLines& lines, std::int16_t& first, std::int16_t& last) {
  // Serves both indicators and the subfields. The codes are not trimmed, because a blank can
  // itself be a code: "    3    5 *1+" gives 3, 5 and " *1+", a current blank and an obsolete 1.
  const std::string_view line = lines.Next();
  first = CacheNumber(Columns(line, 1, 5));
  last = CacheNumber(Columns(line, 6, 5));
  return std::string(Columns(line, 11));
}

void ReadVariable(CacheLines& lines, TagTable& t) {
  const std::int16_t n = CacheNumber(lines.Next());
  if (n < 0) throw CacheError("A negative count");
  t.VfdLast = t.VfdMax = n;
  t.Vfd.assign(static_cast<std::size_t>(n) + 1, VfdEntry{});
  for (int read = 0; read < n; ++read) {
    const std::string_view line = lines.Next();
    if (!line.starts_with("[")) throw CacheError("A variable-field definition line is missing");
    VfdEntry& v = t.Vfd[EntryIndex(Columns(line, 2, 5), n)];
    v.Tag = std::string(Columns(line, 7, 3));
    v.Repeatable = std::string(Columns(line, 10, 1));
    v.ObsoleteFlag = std::string(Columns(line, 11, 1));
    std::string_view tail;
    // An obsolete field has its dates from column 12 in place of the filler and formats, so the
    // two forms must be split differently. Both leave the order count and lead codes in tail.
    if (v.ObsoleteFlag == "Y") {
      const std::string_view text = Columns(line, 12);
      const std::size_t blank = text.find(' ');
      if (blank != std::string_view::npos) {
        tail = common::Trim(text.substr(blank + 1));
        std::string items(text.substr(0, blank));
        // Entry 0 is put in first so that the dated entries start at 1; the count below subtracts
        // it again.
        v.ObsoleteDates.assign(1, VfdDatedEntry{});
        while (!items.empty()) {
          const std::string item = internal::TakeUntil(items, "//");
          VfdDatedEntry d;
          d.Date = item.substr(0, 4);
          d.Text = item.size() > 4 ? item.substr(4) : std::string();
          // The field's formats are not written separately for an obsolete field but joined from
          // its dates: "1993BF//1997MU" gives two entries and the formats "BFMU".
          v.Formats += d.Text;
          v.ObsoleteDates.push_back(std::move(d));
        }
        v.ObsoleteDateCount = static_cast<std::int16_t>(v.ObsoleteDates.size() - 1);
      }
    } else {
      const std::string_view text = Columns(line, 16);
      const std::size_t blank = text.find(' ');
      v.Formats = std::string(text.substr(0, blank));
      if (blank != std::string_view::npos) tail = common::Trim(text.substr(blank + 1));
    }
    // "2 ac" gives two groups and the lead codes "ac". The array is sized here, before the group
    // lines are read into it below. With an empty tail the count stays 0 and no group line is
    // expected.
    if (!tail.empty()) {
      const std::size_t blank = tail.find(' ');
      v.SfdOrderLast = CacheNumber(tail.substr(0, blank));
      if (v.SfdOrderLast < 0) throw CacheError("A negative count");
      v.SfdOrder.assign(static_cast<std::size_t>(v.SfdOrderLast) + 1, SfdOrderEntry{});
      if (blank != std::string_view::npos) v.SfdOrderLeadCodes = std::string(tail.substr(blank + 1));
    }
    v.Ind1Codes = ReadCodeLine(lines, v.Ind1ObsoleteFirst, v.Ind1ObsoleteLast);
    v.Ind2Codes = ReadCodeLine(lines, v.Ind2ObsoleteFirst, v.Ind2ObsoleteLast);
    v.SfdCodes = ReadCodeLine(lines, v.SfdObsoleteFirst, v.SfdObsoleteLast);
    v.SfdMandatory = std::string(lines.Next());
    // The group lines follow the four fixed lines, and only the count from the definition line
    // says how many there are.
    for (int k = 1; k <= v.SfdOrderLast; ++k) {
      const std::string_view g = lines.Next();
      v.SfdOrder[static_cast<std::size_t>(k)].GroupType = CacheNumber(Columns(g, 1, 5));
      v.SfdOrder[static_cast<std::size_t>(k)].GroupCodes = std::string(Columns(g, 6));
    }
  }
}

void ReadObsolete(CacheLines& lines, TagTable& t) {
  const std::int16_t n = CacheNumber(lines.Next());
  if (n < 0) throw CacheError("A negative count");
  t.ObsoleteLast = t.ObsoleteMax = n;
  t.Obsolete.assign(static_cast<std::size_t>(n) + 1, ObsoleteEntry{});
  for (int i = 1; i <= n; ++i) {
    const std::string_view line = lines.Next();
    if (line.starts_with("[")) throw CacheError("An obsolete block is cut short");
    const std::size_t colon = line.find(':');
    // A line without a colon still uses up its index, leaving an empty entry, so that later
    // entries keep the numbers other definitions refer to. With one colon only, the key is kept
    // and date and formats stay empty.
    if (colon == std::string_view::npos) continue;
    ObsoleteEntry& o = t.Obsolete[static_cast<std::size_t>(i)];
    o.Key = std::string(line.substr(0, colon));
    const std::string_view rest = line.substr(colon + 1);
    const std::size_t second = rest.find(':');
    if (second == std::string_view::npos) continue;
    o.Date = std::string(rest.substr(0, second));
    o.Formats = std::string(rest.substr(second + 1));
  }
}

}  // namespace

void OrvikClassUtf8::WriteCompressedTagTable() {
  const std::string folder = compressed_tag_table_path_.empty() ? configuration_file_path_ : compressed_tag_table_path_;
  // Folder and name are joined as they are, so the folder must already end with a separator.
  const std::string path = folder + std::string(kCacheFileName);
  context_.Yield();
  context_.Yield();
  // All three tables are put together in memory first, so the file is replaced in a single call
  // with the complete text.
  std::ostringstream out;
  WriteBlock(out, gblsConfigBTags, kBibNames);
  WriteBlock(out, gblsConfigATags, kAuthNames);
  WriteBlock(out, gblsConfigHTags, kHoldNames);
  out << kEndLine << "\r\n";
  const std::string text = out.str();

  const std::string failure = internal::ReplaceFile(path, text);
  // An empty text means success. A failure is only shown to the user; the caller gets no sign of
  // it, and the tables in memory are unchanged.
  if (!failure.empty()) {
    context_.MessageBox("Opening compresset tag table",
                        "Could not open your compressed tag table file: " + path + " (" + failure + ")");
  }
}

void OrvikClassUtf8::ReadCompressedTagTable() {
  // The cache holds no field order, so it is read from the supplement files on each load. This
  // comes before the cache is opened and has therefore happened even when CacheError is raised
  // below.
  ReadFieldOrder(gblsConfigATags, FileIn(configuration_file_path_, "authsup.cfg"));
  ReadFieldOrder(gblsConfigBTags, FileIn(configuration_file_path_, "bibsup.cfg"));
  ReadFieldOrder(gblsConfigHTags, FileIn(configuration_file_path_, "holdsup.cfg"));

  std::ifstream file(compressed_tag_table_path_ + std::string(kCacheFileName), std::ios::binary);
  if (!file) throw CacheError("The cache file cannot be opened");
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) throw CacheError("The cache file cannot be read");
  CacheLines lines(std::move(text));

  // Read aside: the tables take the cache only once all of it was read.
  struct Block {
    const BlockNames* names;
    TagTable table;
    int sections_read = 0;  // pointers, fixed, variable, obsolete
  };
  // The order B, A, H must match the pairing with the validator's tables further down.
  std::array<Block, 3> blocks = {Block{&kBibNames, {}}, Block{&kAuthNames, {}}, Block{&kHoldNames, {}}};
  bool ended = false;
  while (!lines.AtEnd()) {
    context_.Yield();
    const std::string_view line = lines.Next();
    if (!line.starts_with("[")) continue;
    // Reading stops here, so text after the closing line is ignored.
    if (line == kEndLine) {
      ended = true;
      break;
    }
    // The view in line still shows the heading after a section reader has moved the cursor on, so
    // the remaining comparisons are made with the same text.
    for (Block& b : blocks) {
      if (line == b.names->pointers) {
        ReadPointers(lines, b.table);
      } else if (line == b.names->fixed) {
        ReadFixed(lines, b.table);
      } else if (line == b.names->variable) {
        ReadVariable(lines, b.table);
      } else if (line == b.names->obsolete) {
        ReadObsolete(lines, b.table);
      } else if (line == b.names->mandatory) {
        b.table.MandatoryFields = std::string(lines.Next());
        // Not counted, because the writer omits this section when there are no mandatory fields.
        continue;
      } else {
        continue;
      }
      ++b.sections_read;
    }
  }
  if (!ended) throw CacheError("The cache file was cut short");
  for (const Block& b : blocks) {
    // This and the check before it must stay ahead of the moves below, so that a refused file
    // leaves the definitions in the validator's tables untouched.
    if (b.sections_read != 4) throw CacheError("The cache file lacks a block");
  }
  for (auto [block, table] : {std::pair{&blocks[0], &gblsConfigBTags}, std::pair{&blocks[1], &gblsConfigATags},
                              std::pair{&blocks[2], &gblsConfigHTags}}) {
    // Members are taken over one by one because Kind, FieldOrder and ExtendedFieldOrder are not in
    // the cache; assigning the whole table would overwrite them with defaults, including the field
    // order read at the start.
    TagTable& from = block->table;
    table->FfdLast = from.FfdLast;
    table->FfdMax = from.FfdMax;
    table->VfdLast = from.VfdLast;
    table->VfdMax = from.VfdMax;
    table->ObsoleteLast = from.ObsoleteLast;
    table->ObsoleteMax = from.ObsoleteMax;
    table->Ptr000 = from.Ptr000;
    table->Ptr006 = from.Ptr006;
    table->Ptr007 = from.Ptr007;
    table->Ptr008 = from.Ptr008;
    table->PtrHundred = from.PtrHundred;
    table->MandatoryFields = std::move(from.MandatoryFields);
    table->Ffd = std::move(from.Ffd);
    table->Vfd = std::move(from.Vfd);
    table->Obsolete = std::move(from.Obsolete);
  }
  // Runs last, when the tables already hold the cached definitions, and is not reached if the
  // cache was refused.
  ReadAdditionalConfiguration();
}

}  // namespace quillmend::validation
