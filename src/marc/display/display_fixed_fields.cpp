// The fixed-field block of the record display: the leader and 008 under
// labels, in the spaced and compact labelled layouts and the mnemonic one
// (tools/data/display_fixed_field_layouts.txt holds their lines).
#include "marc/utf8_marc_record.h"

#include <algorithm>

#include "marc/display/display_internal.h"

namespace quillmend::marc::display {

namespace {

const Layout* FindLayout(std::string_view name) {
  const auto* it = std::find_if(std::begin(kLayouts), std::end(kLayouts),
                                [name](const Layout& l) { return l.name == name; });
  return it != std::end(kLayouts) ? it : nullptr;
}

// The characters of an element; fewer, or none, past the end of its field.
std::string_view Element(std::string_view field, std::uint8_t start, std::uint8_t length) {
  return start < field.size() ? field.substr(start, length) : std::string_view();
}

// Appends the layout's lines; nothing for a layout there is none of (the
// third line of a mixed-materials block).
void AppendLayout(std::string& out, std::string_view name, Utf8MarcRecordClass& record, const FixedFieldView& view) {
  const Layout* layout = FindLayout(name);
  if (layout == nullptr) return;
  for (std::size_t i = layout->first; i < layout->first + layout->count; ++i) {
    const LayoutPiece& piece = kLayoutPieces[i];
    switch (piece.kind) {
      case LayoutPieceKind::kText: out += piece.text; break;
      case LayoutPieceKind::kLeader: out += Element(view.leader, piece.start, piece.length); break;
      case LayoutPieceKind::kFixedField: out += Element(view.fixed_field, piece.start, piece.length); break;
      case LayoutPieceKind::kLineEnd: out += view.line_end; break;
      case LayoutPieceKind::kHighlightLeader:
      case LayoutPieceKind::kHighlightFixedField: {
        const bool leader = piece.kind == LayoutPieceKind::kHighlightLeader;
        out += record.TextFormatted_RtfFfd(piece.text, leader ? "000" : "008",
                                           leader ? view.leader : view.fixed_field, piece.start + 1,
                                           piece.length, view.highlight_colour);
        break;
      }
    }
  }
}

// The kind of bibliographic record leader/06 (and /07) names, as a format
// letter; 0 for a leader that names none.
char BibliographicKind(const Utf8MarcRecordClass& record, std::string_view leader) {
  const char type = leader.size() > 6 ? leader[6] : '\0';
  switch (type) {
    case 'a': case 't': return record.SerialBibliographicRecord(leader) ? 'S' : 'B';
    case 'm': return 'D';
    case 'g': case 'k': case 'o': case 'r': return 'F';
    case 'c': case 'd': case 'i': case 'j': return 'M';
    case 'e': case 'f': return 'P';
    case 'b': case 'p': return 'U';
    default: return 0;
  }
}

std::string Named(std::string_view prefix, char letter, std::string_view suffix = {}) {
  std::string name(prefix);
  name += letter;
  name += suffix;
  return name;
}

}  // namespace

std::string FixedFieldBlock(Utf8MarcRecordClass& record, std::int32_t layout, const FixedFieldView& view) {
  const std::string& format = record.MarcRecordFormat();
  const char f = format.size() == 1 ? format[0] : '?';
  auto one_of = [f](std::string_view letters) { return letters.find(f) != std::string_view::npos; };
  std::string out;
  if (layout == 2 && one_of("ABFMPS")) {
    AppendLayout(out, f == 'A' && view.highlight_colour > 1 ? "highlight.A" : Named("spaced.", f), record, view);
    return out;
  }
  if (layout == 1 || layout == 2) {
    if (one_of("ABDFMPS")) {
      AppendLayout(out, Named("compact.", f), record, view);
    } else if (f == 'H') {
      AppendLayout(out, "mnemonic.H", record, view);
    } else if (f == 'U') {
      AppendLayout(out, "mnemonic.U1", record, view);
      AppendLayout(out, "mnemonic.U2", record, view);
    } else {
      out += view.line_end;
      out += view.line_end;
      out += view.fixed_field;
      out += view.line_end;
    }
    return out;
  }
  if (layout != 0) return out;
  if (f == 'A') {
    if (view.wrapped_rtf) out += "\\f1 ";
    AppendLayout(out, "mnemonic.A", record, view);
  } else if (f == 'H') {
    AppendLayout(out, "mnemonic.H", record, view);
  } else if (one_of("BDFMPSU")) {
    const char kind = BibliographicKind(record, record.Leader());
    if (kind == 0) {
      AppendLayout(out, "mnemonic.T", record, view);  // format code and leader disagree
    } else {
      AppendLayout(out, Named("mnemonic.", kind, "1"), record, view);
      AppendLayout(out, "mnemonic.T", record, view);
      AppendLayout(out, Named("mnemonic.", kind, "2"), record, view);
      AppendLayout(out, Named("mnemonic.", kind, "3"), record, view);
    }
  } else {
    out += view.line_end;
    out += '\n';
    out += view.fixed_field;
  }
  return out;
}

}  // namespace quillmend::marc::display
