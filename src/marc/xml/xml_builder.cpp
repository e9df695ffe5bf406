// The element builder every XML form writes its elements with: the texts of
// chosen subfields of the current field joined into one element, with a
// nonSort part, a display label taken from a TAB, and stop codes that leave
// the next walk where this one ended.
#include <string>
#include <string_view>

#include "marc/utf8_marc_record.h"
#include "marc/xml/xml_internal.h"

namespace quillmend::marc::xml {

namespace {

bool IsLowerLetter(char c) { return c >= 'a' && c <= 'z'; }

bool Lists(std::string_view list, std::string_view code) {
  return !code.empty() && list.find(code) != std::string_view::npos;
}

// The separator before a subfield: the one text, or the text after the
// code's first occurrence in a per-code list, up to the next letter (one
// blank for a code the list does not name).
std::string_view SeparatorFor(std::string_view seps, bool per_code, std::string_view code) {
  if (!per_code) return seps;
  const size_t at = code.empty() ? std::string_view::npos : seps.find(code);
  if (at == std::string_view::npos) return " ";
  size_t end = at + code.size();
  while (end < seps.size() && !IsLowerLetter(seps[end])) ++end;
  return seps.substr(at + code.size(), end - at - code.size());
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

std::string XmlElementFromSubfields(Utf8MarcRecordClass& r, std::string_view sPath, int iNonfilingCount,
                                    std::string_view sSubfieldCodes, std::string_view sStopCodes,
                                    std::string_view sSeparators, bool bTrimTitlePunctuation,
                                    bool bNoDisplayLabel) {
  bool per_code = false;
  for (const char c : sSeparators) per_code = per_code || IsLowerLetter(c);

  std::string text;
  std::string nonsort;
  std::string label;
  bool taken = false;
  int nonfiling = iNonfilingCount;
  // In the top state the code reads "", so the first move gives the first
  // subfield.
  std::string code = r.SfdCode();
  for (;;) {
    if (Lists(sSubfieldCodes, code)) {
      std::string piece = r.SfdText();
      label.clear();
      const size_t tab = piece.find('\t');
      if (tab != std::string::npos) {
        if (!bNoDisplayLabel) {
          label = " displayLabel=\"";
          AppendRecordText(r, label, std::string_view(piece).substr(tab + 1));
          label += '"';
        }
        piece.resize(tab);
      }
      const std::string_view separator = SeparatorFor(sSeparators, per_code, code);
      std::string_view rest = piece;
      if (nonfiling > 0) {
        const size_t n = PrefixOctets(rest, nonfiling, r.Utf8Mode());
        nonsort.assign(rest.substr(0, n));
        rest.remove_prefix(n);
        nonfiling = 0;
      }
      if (text.empty()) {
        text.assign(rest);
      } else {
        text += separator;
        text += rest;
      }
      taken = true;
    }
    if (!r.SfdMoveNext(true)) break;
    code = r.SfdCode();
    if (Lists(sStopCodes, code)) {
      r.SfdMovePrev(true);
      break;
    }
  }
  if (!taken || text.empty()) return {};

  std::string_view path = sPath;
  if (path.starts_with('<')) path.remove_prefix(1);
  if (path.ends_with('>')) path.remove_suffix(1);
  std::string_view body = text;
  if (bTrimTitlePunctuation && (path == "title" || path == "subTitle") &&
      (body.ends_with(':') || body.ends_with('/'))) {
    body.remove_suffix(1);
    body = TrimBlanks(body);
  }
  std::string out;
  if (path.empty()) {
    AppendRecordText(r, out, body);
    return out;
  }
  if (!nonsort.empty()) {
    out += "<nonSort>";
    AppendRecordText(r, out, nonsort);
    out += "</nonSort>";
  }
  out += '<';
  out += path;
  out += label;
  out += '>';
  AppendRecordText(r, out, body);
  // "part><text" closes its inner element first.
  std::string closing;
  for (std::string_view rest = path; !rest.empty();) {
    const size_t joint = rest.find("><");
    const std::string_view piece = rest.substr(0, joint);
    closing.insert(0, "</" + std::string(piece.substr(0, piece.find(' '))) + ">");
    rest = joint == std::string_view::npos ? std::string_view() : rest.substr(joint + 2);
  }
  out += closing;
  return out;
}

void AppendEach(Utf8MarcRecordClass& r, std::string& out, std::string_view code, const Build& b) {
  if (!r.SfdMoveTop()) return;
  while (r.SfdMoveNext(true)) {
    if (r.SfdCode() == code) out += Element(r, b);
  }
}

void AppendParts(Utf8MarcRecordClass& r, std::string& out, std::string_view with, bool trim_title) {
  const std::string number = "n" + std::string(with);
  const std::string name = "p" + std::string(with);
  if (!r.SfdMoveTop()) return;
  while (r.SfdMoveNext(true)) {
    const std::string code = r.SfdCode();
    if (code == "n") {
      out += Element(r, {.path = "partNumber", .codes = number, .stops = "np", .trim_title = trim_title});
    } else if (code == "p") {
      out += Element(r, {.path = "partName", .codes = name, .stops = "np", .trim_title = trim_title});
    }
  }
}

}  // namespace quillmend::marc::xml
