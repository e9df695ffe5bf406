// MARCXML in: the first record of a MARCXML text read into the record, by
// searching for the tags of its elements as text (no XML parser: documents
// from other systems come with every kind of damage, and what can be read
// is taken), and the two menders of faulty diacritics.
#include <string>
#include <string_view>

#include "charset/utf8_char_class.h"
#include "marc/convert/convert_internal.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::marc {

namespace {

// The start and end texts of one prefix.
struct TagTexts {
  std::string leader;
  std::string control_start;
  std::string control_end;
  std::string data_start;
  std::string data_end;
  std::string subfield_start;
  std::string subfield_end;
  std::string record_end;
};

TagTexts TagTextsOf(std::string_view prefix) {
  const std::string p(prefix);
  return {"<" + p + "leader",     "<" + p + "controlfield", "</" + p + "controlfield>",
          "<" + p + "datafield",  "</" + p + "datafield>",  "<" + p + "subfield",
          "</" + p + "subfield>", "</" + p + "record>"};
}

// An element found by its start text: what lies between one octet after
// the start text (the blank before the attributes) and the end text.
struct Element {
  size_t start = std::string_view::npos;  // where the start text is
  std::string_view content;
};

// The next element from `from` on within `text`; `start` npos when there is
// no start text. `content` is empty when the end text is missing: the
// element is then passed over.
Element FindElement(std::string_view text, size_t from, std::string_view start_text, std::string_view end_text,
                    bool& has_end) {
  Element e;
  e.start = text.find(start_text, from);
  has_end = false;
  if (e.start == std::string_view::npos) return e;
  const size_t end = text.find(end_text, e.start);
  if (end == std::string_view::npos) return e;
  has_end = true;
  const size_t begin = e.start + start_text.size() + 1;
  if (end > begin) e.content = text.substr(begin, end - begin);
  return e;
}

// The value of an attribute taken by place: the octet after "name=" is
// the quote, whichever it is, and the value the `size` octets after it.
bool AttributeValue(std::string_view content, std::string_view marker, size_t size, std::string& value) {
  const size_t at = content.find(marker);
  if (at == std::string_view::npos) return false;
  const size_t begin = at + marker.size() + 1;
  value.assign(begin < content.size() ? content.substr(begin, size) : std::string_view());
  return true;
}

bool IsThreeDigitTag(std::string_view tag) {
  if (tag.size() != 3) return false;
  for (const char c : tag)
    if (c < '0' || c > '9') return false;
  return true;
}

// The positions of the text's leader a record of the format takes over:
// status, type of control and those of 17-19 the format has.
std::string_view LeaderPositionsKept(std::string_view format) {
  if (format == "A") return "\x05\x08\x11";
  if (format == "H") return "\x05\x08\x11\x12";
  if (format.size() == 1 && std::string_view("BDFMPSU").find(format[0]) != std::string_view::npos)
    return "\x05\x08\x11\x12\x13";
  return "\x05\x08";
}

// The prefix (with its colon) of the first leader start tag, whatever the
// prefix is; "" for none, and when there is no leader.
std::string_view PrefixOfLeader(std::string_view text) {
  static constexpr std::string_view kLeader = "leader";
  for (size_t at = text.find(kLeader); at != std::string_view::npos; at = text.find(kLeader, at + 1)) {
    const size_t after = at + kLeader.size();
    if (after < text.size() && text[after] != '>' && text[after] != '/' && text[after] != ' ' &&
        text[after] != '\t' && text[after] != '\r' && text[after] != '\n')
      continue;
    size_t name = at;
    if (name > 0 && text[name - 1] == ':') {
      --name;
      while (name > 0 && text[name - 1] != '<' && text[name - 1] != '>' && text[name - 1] != ' ' &&
             text[name - 1] != '/' && text[name - 1] != ':')
        --name;
    }
    if (name > 0 && text[name - 1] == '<' && name + 1 != at) return text.substr(name, at - name);
  }
  return {};
}

void LoadMarcXml(Utf8MarcRecordClass& r, std::string_view text) {
  const TagTexts tags = TagTextsOf(PrefixOfLeader(text));
  const size_t leader_at = text.find(tags.leader);
  if (leader_at == std::string_view::npos) return;
  const size_t leader_open = text.find('>', leader_at);
  if (leader_open == std::string_view::npos) return;
  // Positions 06 and 07 make the record; a leader cut short gives what it
  // holds.
  const std::string_view leader = text.substr(leader_open + 1, 24);
  const auto at = [&](size_t i) { return i < leader.size() ? leader.substr(i, 1) : std::string_view(); };
  r.NewRecord(at(6), at(7));
  for (const char position : LeaderPositionsKept(r.MarcRecordFormat())) {
    const std::string_view value = at(static_cast<size_t>(position));
    if (!value.empty()) r.ChangeLeaderValue(position, value);
  }

  // Only the first record: the fields of the records after it are not its
  // own.
  const std::string_view record = text.substr(0, text.find(tags.record_end, leader_open));

  bool has_end = false;
  std::string tag;
  for (size_t k = 0;;) {
    const Element e = FindElement(record, k, tags.control_start, tags.control_end, has_end);
    if (e.start == std::string_view::npos) break;
    k = e.start + 5;
    if (!has_end) continue;
    const size_t open = e.content.find('>');
    if (open == std::string_view::npos || !AttributeValue(e.content, "tag=", 3, tag)) continue;
    const std::string data = r.XmlUnconditionText(e.content.substr(open + 1), true);
    if ((tag == "005" || tag == "008") && r.FldFindFirst(tag, "")) {
      r.FldText(data);
    } else {
      r.FldAdd(tag, "", data, false);
    }
  }

  std::string code;
  std::string indicator;
  for (size_t k = 0;;) {
    const Element e = FindElement(record, k, tags.data_start, tags.data_end, has_end);
    if (e.start == std::string_view::npos) break;
    k = e.start + 5;
    if (!has_end || !AttributeValue(e.content, "tag=", 3, tag)) continue;
    // FldAdd takes no other tag, and the subfields would then be added to
    // the field before.
    if (!IsThreeDigitTag(tag)) continue;
    std::string ind = "  ";
    if (AttributeValue(e.content, "ind1=", 1, indicator) && !indicator.empty()) ind[0] = indicator[0];
    if (AttributeValue(e.content, "ind2=", 1, indicator) && !indicator.empty()) ind[1] = indicator[0];
    bool added = false;
    for (size_t j = 0;;) {
      const Element s = FindElement(e.content, j, tags.subfield_start, tags.subfield_end, has_end);
      if (s.start == std::string_view::npos) break;
      j = s.start + 5;
      if (!has_end) continue;
      const size_t open = s.content.find('>');
      if (open == std::string_view::npos || !AttributeValue(s.content, "code=", 1, code)) continue;
      if (!added) {
        r.FldAdd(tag, ind, "", false);
        added = true;
      }
      bool changed = false;
      std::string piece = r.DecomposeUnicodeCharactersInString(s.content.substr(open + 1), changed);
      std::erase(piece, '\n');
      std::erase(piece, '\r');
      r.SfdAdd(code, r.XmlUnconditionText(piece, true));
    }
  }
}

}  // namespace

void Utf8MarcRecordClass::XmlRecordIn(std::string_view vNewValue) {
  MarcRecordIn("");
  if (vNewValue.empty()) return;
  if (Utf8Mode()) {
    LoadMarcXml(*this, vNewValue);
    return;
  }
  // MARCXML is UTF-8: outside UTF-8 mode the record is read in UTF-8 (with
  // nothing held, the change of set translates nothing) and then
  // translated into the object's set, as a load is.
  const std::string held = CharacterSetOut();
  CharacterSetOut("U");
  try {
    LoadMarcXml(*this, vNewValue);
    CharacterSetOut(held);
  } catch (...) {
    // Whatever stopped the load or its translation (a member's error, the
    // host's hook), the object is left in its set, with an empty record.
    MarcRecordIn("");
    CharacterSetOut(held);
    throw;
  }
}

void Utf8MarcRecordClass::XmlRecordInWithScrewyDiacritics(std::string_view sRecord, std::int32_t lScrewyStyle) {
  if (lScrewyStyle == 1) {
    // Windows-1252 spacing marks pasted into UTF-8 text; an octet that is
    // part of a UTF-8 character (0xB8 ends "ø") is left alone.
    std::string mended;
    mended.reserve(sRecord.size() + sRecord.size() / 8);
    char32_t cp;
    size_t n;
    for (size_t i = 0; i < sRecord.size();) {
      if (convert::DecodeUtf8At(sRecord, i, cp, n)) {
        mended.append(sRecord, i, n);
        i += n;
        continue;
      }
      switch (static_cast<unsigned char>(sRecord[i])) {
        case 0x98: mended += charset::Utf8CharClass::Utf8Tilde(); break;
        case 0xA8: mended += charset::Utf8CharClass::Utf8Umlaut(); break;
        case 0xB4: mended += charset::Utf8CharClass::Utf8Acute(); break;
        case 0xB8: mended += charset::Utf8CharClass::Utf8Cedilla(); break;
        default: mended += sRecord[i];
      }
      ++i;
    }
    XmlRecordIn(mended);
  } else if (lScrewyStyle == 2) {
    // MARC-8 octets in the text: each in UTF-8 where it stands, so a mark
    // stays before its letter, as MARC-8 has it.
    std::string mended;
    mended.reserve(sRecord.size() + sRecord.size() / 4);
    for (const char c : sRecord) {
      if (static_cast<unsigned char>(c) < 0x80) {
        mended += c;
      } else {
        mended += charset::Utf8CharClass::Marc82Utf8(std::string_view(&c, 1), "O");
      }
    }
    XmlRecordIn(mended);
  } else {
    XmlRecordIn(sRecord);
  }
}

}  // namespace quillmend::marc
