// The display of a whole record for people: the fixed-field block, then a
// line per field in the chosen output form, as text or as RTF, optionally
// a complete RTF document with its own fonts and colours.
#include "marc/utf8_marc_record.h"

#include <algorithm>

#include "common/component_error.h"
#include "marc/display/display_internal.h"

namespace quillmend::marc {

namespace {

// 18 colours after the empty entry 0; entries 17 and 18 are the same light
// green.
constexpr std::string_view kColourTable =
    "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;\\red0\\green255\\blue255;"
    "\\red0\\green255\\blue0;\\red255\\green0\\blue255;\\red255\\green0\\blue0;\\red255\\green255\\blue0;"
    "\\red255\\green255\\blue255;\\red0\\green0\\blue128;\\red0\\green128\\blue128;\\red0\\green128\\blue0;"
    "\\red128\\green0\\blue128;\\red128\\green0\\blue0;\\red128\\green128\\blue0;\\red128\\green128\\blue128;"
    "\\red192\\green192\\blue192;\\red225\\green255\\blue225;\\red225\\green255\\blue225;}";

constexpr std::string_view kStyleSheet =
    "{\\stylesheet {\\ql \\li0\\ri0\\widctlpar\\wrapdefault\\aspalpha\\aspnum\\faauto\\adjustright\\rin0\\lin0"
    "\\itap0 \\fs24\\lang1033\\langfe1033\\cgrid\\langnp1033\\langfenp1033 \\snext0 Normal;}{\\*\\cs10 \\additive "
    "\\ssemihidden Default Paragraph Font;}{\\*\\ts11\\tsrowd\\trftsWidthB3\\trpaddl108\\trpaddr108\\trpaddfl3"
    "\\trpaddft3\\trpaddfb3\\trpaddfr3\\trcbpat1\\trcfpat1\\tblind0\\tblindtype3\\tscellwidthfts0\\tsvertalt"
    "\\tsbrdrt\\tsbrdrl\\tsbrdrb\\tsbrdrr\\tsbrdrdgl\\tsbrdrdgr\\tsbrdrh\\tsbrdrv \\ql \\li0\\ri0\\widctlpar"
    "\\wrapdefault\\aspalpha\\aspnum\\faauto\\adjustright\\rin0\\lin0\\itap0 \\fs20\\lang1024\\langfe1024\\cgrid"
    "\\langnp1024\\langfenp1024 \\snext11 \\ssemihidden Normal Table;}}";

// For any other form the wrapper flag has no effect: TextFormatted ends its lines with CR LF and
// returns bare text.
bool IsRtfOutput(std::int32_t output) { return output == 10 || output == 11 || output == 13 || output == 14; }

// Whether `tag_list` is empty or holds `tag` (as a substring: "45" holds
// 245 and 450).
bool Listed(std::string_view tag_list, std::string_view tag) {
  return tag_list.empty() || tag_list.find(tag) != std::string_view::npos;
}

}  // namespace

// Builds the lines first and puts the document around them last, because the highlight number has
// to be known before the fixed-field block is written. The walk moves the record's own field
// cursor, which is put back before returning; the Overflow throw comes before the first move.
std::string Utf8MarcRecordClass::TextFormatted(std::int32_t iOutput, std::int32_t iFixedFieldFormat,
                                               std::string_view sTagList, bool bIncludeRtfWrapper,
                                               std::int16_t iRtfFontSizeInPoints,
                                               std::int16_t iRtfFixedFieldFontSizeInPoints) {
  const std::int32_t size = iRtfFontSizeInPoints < 3 ? 10 : iRtfFontSizeInPoints;
  const std::int32_t fixed_size = iRtfFixedFieldFontSizeInPoints < 3 ? size : iRtfFixedFieldFontSizeInPoints;
  const bool rtf = IsRtfOutput(iOutput);
  // The limits below bind only a wrapped document. A size of 327 gives an indent of 32700 and
  // passes, 328 gives 32800 and throws; a fixed_size of 16383 gives 32766 half-points and passes,
  // 16384 throws.
  const bool wrapped = rtf && bIncludeRtfWrapper;
  // The document's indent (in twips) and sizes (in half-points) are 16-bit
  // numbers to every reader of it.
  if (wrapped && (100 * size > 32767 || 2 * fixed_size > 32767))
    throw ComponentError(kOverflow, "MarcClass", "Overflow");
  // The blank after "\par" ends the control word. Without it RTF would take the blank of an
  // unchanged field's mark as that end and not show it.
  const std::string_view line_end = rtf ? "\\par " : "\r\n";
  std::string colours;
  std::int32_t highlight = 0;
  if (wrapped) {
    colours = kColourTable;
    const std::string& extension = RtfColorTableExtension();
    if (!extension.empty()) {
      const std::size_t at = colours.find(extension);
      if (at != std::string::npos) {
        // A colour's number is the count of semicolons before it, as the first one closes the
        // empty entry 0. An extension of "\red0\green0\blue255;" has two before it and so gives 2.
        highlight = static_cast<std::int32_t>(std::count(colours.begin(), colours.begin() + static_cast<std::ptrdiff_t>(at), ';'));
      } else {
        // The closing brace comes off so that the extension joins the table as a new entry.
        // Entries 0 to 18 are taken, hence 19.
        colours.pop_back();
        colours += extension;
        colours += '}';
        highlight = 19;
      }
    }
  }

  const int remembered = FldPointer();
  std::string out;
  if (iOutput == 3) {
    if (Listed(sTagList, "000")) {
      out = " 000     ";
      out += Leader();
    }
  } else if (Listed(sTagList, "008") && FldFindFirst("008")) {
    std::string fixed_field = FldText();
    std::replace(fixed_field.begin(), fixed_field.end(), '|', '?');
    display::FixedFieldView view;
    view.leader = Leader();
    // The view only refers to this string, so fixed_field must stay alive and unchanged until
    // FixedFieldBlock returns.
    view.fixed_field = fixed_field;
    view.line_end = line_end;
    view.wrapped_rtf = wrapped;
    view.highlight_colour = highlight;
    out = display::FixedFieldBlock(*this, iFixedFieldFormat, view);
  }
  if (wrapped) {
    // Comes after the block, which keeps the fixed_size set in the paragraph's opening; the field
    // lines from here on take `size`.
    out += "\\f0\\fs";
    out += std::to_string(2 * size);
    out += " \\f0";
  }

  const std::string_view changed_mark = wrapped ? " \\f1 *" : "*";
  // Of the two blanks after "\f1" the first ends the control word and only the second is shown, as
  // wide as the "*" in that fixed-pitch font.
  const std::string_view unchanged_mark = wrapped ? " \\f1  " : " ";
  const std::string_view data_separator = wrapped ? ": \\f0 " : ": ";
  // Five blanks take the place of ":", two indicators and ": ", so control and data fields start
  // their text in the same column.
  const std::string_view control_separator = wrapped ? "     \\f0 " : "     ";
  FldMoveTop();
  while (FldMoveNext(true)) {
    if (FldDeleted()) continue;
    const std::string tag = FldTag();
    if (!Listed(sTagList, tag)) continue;
    const int here = FldPointer();
    const std::string_view mark = FldChanged() ? changed_mark : unchanged_mark;
    if (tag == "008") {
      // Its values are shown by the block; only the raw form shows it.
      if (iOutput == 3) {
        out += line_end;
        out += " 008     ";
        out += Marc2HexDisplay(FldText());
      }
    } else if (tag >= "010") {
      const std::string indicators = FldInd();
      // The subfield list is spelled out because forms 13 and 14 match codes against it directly
      // and would drop every subfield for an empty one. The wrapper is off, as these lines go into
      // one shared document.
      const std::string text = FldTextFormatted(iOutput, false, 10, display::kDefaultSubfields, "");
      out += line_end;
      out += mark;
      out += tag;
      out += ':';
      out += indicators;
      out += data_separator;
      out += text;
    } else {
      out += line_end;
      out += mark;
      out += tag;
      out += control_separator;
      // In RTF the hex form's escapes are text, not control words.
      const std::string hex = Marc2HexDisplay(FldText());
      out += rtf ? TranslateMarc2RTF(hex, false, 10, true, true, false) : hex;
    }
    FldPointer(here);  // a form that walks the subfields does not disturb the walk
  }

  if (wrapped) {
    std::string document = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\formshade\\deflang1033";
    document += kStyleSheet;
    document += "{\\fonttbl{\\f0\\fswiss\\fprq2\\fcharset0 Arial Unicode MS;}{\\f1\\fmodern\\frpq1\\fcharset0 Courier New;}}";
    document += colours;
    // A size of 10 gives "\fi-1000\li1000", a hanging indent: a field's first line starts at the
    // margin and its continuation lines stand 1000 twips in.
    const std::string indent = std::to_string(100 * size);
    document += "\\viewkind4\\uc1\\pard\\plain \\ql \\fi-";
    document += indent;
    document += "\\li";
    document += indent;
    document +=
        "\\ri0\\widctlpar\\wrapdefault\\aspalpha\\aspnum\\faauto\\adjustright\\rin0\\lin360\\itap0\\lang1033"
        "\\langfe1033\\cgrid\\langnp1033\\langfenp1033\\f1\\fs";
    document += std::to_string(2 * fixed_size);
    document += ' ';
    document += out;
    document += "\\par}";
    out = std::move(document);
  }
  FldPointer(remembered);
  return out;
}

// Form 3 is not RTF and writes the leader in place of the block, so the layout, wrapper and sizes
// passed here change nothing; the empty list takes every tag.
std::string Utf8MarcRecordClass::TextRaw() { return TextFormatted(3, 2, "", true, 10, 0); }

}  // namespace quillmend::marc
