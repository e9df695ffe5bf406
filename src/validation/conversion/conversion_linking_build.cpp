// Linking-field completion, the build: the subfield list of the target's
// kind (serial or not) names, code by code, where each subfield of the new
// field comes from in the target or the old field; with vernacular data
// wanted, the target's 880 partners give the text of an 880 beside it.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "common/ascii.h"
#include "marc/utf8_marc_record.h"
#include "validation/orvik_class_utf8.h"
#include "validation/setup/validator_internal.h"

namespace quillmend::validation {
namespace {

constexpr char kDelimiter = '\x1f';

struct LinkingSubfieldEntry {
  char code;
  std::string text;
  std::string text_880;
};

std::string Joined(const std::string& a, std::string_view b) {
  return internal::Trimmed(a.empty() ? std::string(b) : a + " " + std::string(b));
}

// Drops one final character of `set` and trims.
std::string WithoutFinal(std::string text, std::string_view set) {
  text = internal::Trimmed(text);
  if (!text.empty() && set.find(text.back()) != std::string_view::npos) text = internal::Trimmed(text.substr(0, text.size() - 1));
  return text;
}

// The first subfield `code` of a field text, up to the next delimiter.
bool OldSubfield(std::string_view text, char code, std::string& out) {
  for (std::size_t at = text.find(kDelimiter); at != std::string_view::npos; at = text.find(kDelimiter, at + 1)) {
    if (at + 1 < text.size() && text[at + 1] == code) {
      const std::size_t end = text.find(kDelimiter, at + 2);
      out = std::string(text.substr(at + 2, end == std::string_view::npos ? std::string_view::npos : end - at - 2));
      return true;
    }
  }
  return false;
}

// Reads the target through its cursor: fields by tag, their subfields and
// their 880 partners.
class TargetReader {
 public:
  TargetReader(marc::Utf8MarcRecordClass& target, bool want_880) : t_(target), want_880_(want_880) {}

  // Indexes of the undeleted fields tagged `tag` (in order) that have a
  // subfield `needed` ('\0': any field).
  std::vector<int> Fields(std::string_view tag, char needed = '\0') {
    std::vector<int> out;
    for (bool more = t_.FldMoveFirst(true); more; more = t_.FldMoveNext(true))
      if (t_.FldTag() == tag && (needed == '\0' || t_.SfdFindFirst(std::string(1, needed))))
        out.push_back(t_.FldPointer());
    return out;
  }
  int First(std::string_view tag, char needed = '\0') {
    const std::vector<int> all = Fields(tag, needed);
    return all.empty() ? -1 : all.front();
  }
  // The first field whose tag begins with "1"; -1 when none.
  int FirstMainEntry() {
    for (bool more = t_.FldMoveFirst(true); more; more = t_.FldMoveNext(true))
      if (t_.FldTag().starts_with("1")) return t_.FldPointer();
    return -1;
  }
  std::string Tag(int field) {
    t_.FldPointer(field);
    return t_.FldTag();
  }
  std::string Indicators(int field) {
    t_.FldPointer(field);
    return t_.FldInd();
  }
  bool Has(int field, char code) {
    t_.FldPointer(field);
    return t_.SfdFindFirst(std::string(1, code));
  }
  std::string Text(int field, char code) {
    t_.FldPointer(field);
    return t_.SfdFindFirst(std::string(1, code)) ? t_.SfdText() : std::string();
  }
  std::string Norm(int field, char code) {
    t_.FldPointer(field);
    return t_.SfdFindFirst(std::string(1, code)) ? t_.SfdNorm() : std::string();
  }
  // (code, text) of every undeleted subfield.
  std::vector<std::pair<char, std::string>> Subfields(int field) {
    std::vector<std::pair<char, std::string>> out;
    t_.FldPointer(field);
    for (bool more = t_.SfdMoveFirst(true); more; more = t_.SfdMoveNext(true)) {
      const std::string code = t_.SfdCode();
      out.emplace_back(code.empty() ? '\0' : code[0], t_.SfdText());
    }
    return out;
  }
  // The 880 partner of a field with a $6 (its tag and $6 text from the
  // fourth character on begin the partner's $6); -1 when there is none or
  // vernacular data is not wanted. `key_tag` gets the linked tag.
  int Partner(int field, std::string* key_tag = nullptr) {
    if (!want_880_ || field < 0) return -1;
    t_.FldPointer(field);
    if (!t_.SfdFindFirst("6")) return -1;
    const std::string six = t_.SfdText();
    const std::string key = t_.FldTag() + (six.size() > 3 ? six.substr(3) : std::string());
    for (bool more = t_.FldMoveFirst(true); more; more = t_.FldMoveNext(true)) {
      if (t_.FldTag() != "880" || !t_.SfdFindFirst("6") || !t_.SfdText().starts_with(key)) continue;
      if (key_tag != nullptr) *key_tag = key.substr(0, 3);
      return t_.FldPointer();
    }
    return -1;
  }
  marc::Utf8MarcRecordClass& Record() { return t_; }

 private:
  marc::Utf8MarcRecordClass& t_;
  bool want_880_;
};

bool StartsWithOcolc(std::string_view text) {
  return text.size() >= 7 && common::AsciiEqualsIgnoreCase(text.substr(0, 7), "(ocolc)");
}

// One build of a linking field from its target: the entries made so far,
// code by code of the subfield list, and what the codes' steps share.
class LinkingFieldBuild {
 public:
  LinkingFieldBuild(std::string_view tag, marc::Utf8MarcRecordClass& target, std::string_view old_text,
                    std::string_view organisation, bool serial, bool want_880)
      : tag_(tag), target_(target), old_text_(old_text), organisation_(organisation), serial_(serial),
        r_(target, want_880) {
    seven_ = "nn" + target.GetLeaderValue(6, 1) + target.GetLeaderValue(7, 1);
    main_entry_ = r_.FirstMainEntry();
    main_tag_ = main_entry_ >= 0 ? r_.Tag(main_entry_) : std::string();
    if (MainIsName()) {
      const std::string ind = r_.Indicators(main_entry_);
      const char kind = main_tag_ == "100" ? 'p' : main_tag_ == "110" ? 'c' : 'm';
      seven_.replace(0, 2, std::string(1, kind) + ind.substr(0, 1));
    } else if (main_tag_ == "130") {
      seven_.replace(0, 2, "un");
    }
  }

  // Adds the entries of the code at `list[i]`; a 'w' also takes the source
  // letter after it, moving `i` on.
  void Add(std::string_view list, std::size_t& i);
  // The new field's text and, when a source had an 880 partner, the 880's,
  // both with their $6.
  void Write(std::string& new_text, std::string& new_880) const;

 private:
  bool Is(std::initializer_list<std::string_view> tags) const {
    for (const std::string_view t : tags)
      if (tag_ == t) return true;
    return false;
  }
  bool MainIsName() const { return main_tag_ == "100" || main_tag_ == "110" || main_tag_ == "111"; }

  // The 880 text of a source: `make` applied to its partner.
  template <class Make>
  std::string PartnerText(int field, Make make) {
    std::string linked;
    const int partner = r_.Partner(field, &linked);
    if (partner < 0) return std::string();
    vernacular_ = true;
    return make(partner, linked);
  }
  // An entry of one subfield of the source field `f`, with the same
  // subfield of its partner.
  void AddSubfieldOf(char code, int f, char source_code) {
    const auto same_subfield = [&](int p, const std::string&) { return r_.Text(p, source_code); };
    entries_.push_back({code, r_.Text(f, source_code), PartnerText(f, same_subfield)});
  }
  // The old field's first subfield `code`, when it has one, as an entry.
  void AddCopied(char code) {
    std::string copied;
    if (OldSubfield(old_text_, code, copied)) entries_.push_back({code, copied, {}});
  }
  // One entry per field of `tag` with a $a: its $a.
  void Every(char code, std::string_view source_tag) {
    for (const int f : r_.Fields(source_tag, 'a')) entries_.push_back({code, r_.Text(f, 'a'), {}});
  }
  // A $w once per key; false when the key was already given.
  bool AddW(const std::string& text, const std::string& key) {
    if (w_keys_.find("\n" + key + "\n") != std::string::npos) return false;
    w_keys_ += key + "\n";
    entries_.push_back({'w', text, {}});
    return true;
  }

  std::string Gathered(int field, std::string_view source_tag, std::string_view codes, bool a_replaces);
  std::string Title245(int field, std::string_view source_tag, bool serial_codes);
  void AddMainEntry();
  void AddImprint();
  void AddFixedCode(char code);
  void AddSeries();
  void AddUniformTitle();
  void AddTitle();
  void AddControlNumber(char source);

  std::string_view tag_;
  marc::Utf8MarcRecordClass& target_;
  std::string_view old_text_;
  std::string_view organisation_;
  bool serial_;
  TargetReader r_;
  std::string seven_;
  int main_entry_ = -1;
  std::string main_tag_;
  std::vector<LinkingSubfieldEntry> entries_;
  bool vernacular_ = false;
  std::string w_keys_ = "\n";
  bool own_number_added_ = false;
};

// A field's subfields whose code is not a digit, joined; the $a without
// its nonfiling characters either replaces what came before it or is
// appended.
std::string LinkingFieldBuild::Gathered(int field, std::string_view source_tag, std::string_view codes,
                                        bool a_replaces) {
  std::string out;
  const std::string ind = r_.Indicators(field);
  for (const auto& [code, text] : r_.Subfields(field)) {
    if (common::IsAsciiDigit(static_cast<unsigned char>(code))) continue;
    if (!codes.empty() && codes.find(code) == std::string_view::npos) continue;
    if (code == 'a') {
      std::string indicators = ind;
      const std::string filed = target_.RemoveNonfilingCharacters("B", source_tag, indicators, text, true);
      out = a_replaces ? filed : Joined(out, filed);
    } else {
      out = Joined(out, text);
    }
  }
  return internal::Trimmed(out);
}

std::string LinkingFieldBuild::Title245(int field, std::string_view source_tag, bool serial_codes) {
  std::string codes = "afgknp";
  if (serial_codes) {
    const std::string b = r_.Text(field, 'b');
    const std::size_t last = b.rfind(']');
    if (b.starts_with("]") && target_.NormString(std::string_view(b).substr(last + 1), true, "V").empty())
      codes = "abfgknp";
  }
  const std::string title = Gathered(field, source_tag, codes, true);
  return title.empty() ? title : WithoutFinal(title, "/;:=,");
}

void LinkingFieldBuild::Add(std::string_view list, std::size_t& i) {
  const char code = list[i];
  switch (code) {
    case '7':
      entries_.push_back({'7', seven_, {}});
      break;
    case 'a':
      AddMainEntry();
      break;
    case 'b':
      if (const int f = r_.First("250", 'a'); f >= 0) AddSubfieldOf('b', f, 'a');
      break;
    case 'c':
      if (tag_ == "773") break;
      if (std::string copied; OldSubfield(old_text_, 'c', copied)) {
        entries_.push_back({'c', copied, {}});
      } else if (const int f = r_.First("222", 'b'); f >= 0) {
        AddSubfieldOf('c', f, 'b');
      }
      break;
    case 'd':
      AddImprint();
      break;
    case 'e':
    case 'f':
      if (tag_ == "775") AddFixedCode(code);
      break;
    case 'g':
    case 'h':
    case 'i':
    case 'm':
    case 'n':
    case 'o':
    case '4':
    case '8':
      AddCopied(code);
      break;
    case 'j':
    case 'v':
      if (tag_ == "786") AddCopied(code);
      break;
    case 'q':
    case '3':
      if (tag_ == "773") AddCopied(code);
      break;
    case 'k':
      if (!Is({"760", "762"})) AddSeries();
      break;
    case 'p':
      if (Is({"773", "786"}))
        if (const int f = r_.First("210", 'a'); f >= 0) AddSubfieldOf('p', f, 'a');
      break;
    case 'r':
      if (!Is({"760", "762", "777"}) && (!serial_ || tag_ == "773")) Every('r', "088");
      break;
    case 's':
      AddUniformTitle();
      break;
    case 't':
      AddTitle();
      break;
    case 'u':
      if (!Is({"760", "762", "777"})) Every('u', "027");
      break;
    case 'w':
      AddControlNumber(i + 1 < list.size() ? list[++i] : '\0');
      break;
    case 'x':
      Every('x', "022");
      break;
    case 'y':
      Every('y', "030");
      break;
    case 'z':
      if (!Is({"760", "762", "777"})) Every('z', "020");
      break;
    default:
      break;
  }
}

// $a: the name of a 100, 110 or 111 main entry.
void LinkingFieldBuild::AddMainEntry() {
  if (!MainIsName()) return;
  const std::string text = Gathered(main_entry_, main_tag_, "", false);
  if (!text.empty())
    entries_.push_back({'a', text, PartnerText(main_entry_, [&](int p, const std::string& linked) {
                          return Gathered(p, linked, "", false);
                        })});
}

// $d: a monograph's imprint from its 260 or 264; a serial's 776 takes the
// 533's $c.
void LinkingFieldBuild::AddImprint() {
  if (!serial_) {
    int f = r_.First("260");
    if (f < 0) f = r_.First("264");
    if (f < 0) return;
    const auto imprint = [&](int field) {
      std::string out;
      for (const char c : {'a', 'b', 'c'})
        if (r_.Has(field, c)) out = Joined(out, r_.Text(field, c));
      return internal::Trimmed(out);
    };
    const std::string text = imprint(f);
    if (!text.empty())
      entries_.push_back({'d', text, PartnerText(f, [&](int p, const std::string&) { return imprint(p); })});
  } else if (tag_ == "776") {
    const int f = r_.First("533", 'c');
    if (f >= 0)
      entries_.push_back({'d', WithoutFinal(r_.Text(f, 'c'), ":;,="), PartnerText(f, [&](int p, const std::string&) {
                            return WithoutFinal(r_.Text(p, 'c'), ";,=");
                          })});
  }
}

// $e (language) or $f (country) of a 775: three characters of the 008.
void LinkingFieldBuild::AddFixedCode(char code) {
  const int f = r_.First("008");
  std::string text;
  if (f >= 0) {
    target_.FldPointer(f);
    const std::string fixed = target_.FldText();
    const std::size_t from = code == 'e' ? 35 : 15;
    if (fixed.size() > from) text = fixed.substr(from, 3);
  }
  entries_.push_back({code, text, {}});
}

// $k: the series of a 440, else of a 490 with a $a.
void LinkingFieldBuild::AddSeries() {
  const auto series = [&](int field, bool is_440) {
    if (!is_440) return WithoutFinal(r_.Text(field, 'a'), ",;=");
    std::string out;
    for (const auto& [c, text] : r_.Subfields(field))
      if (c == 'a' || c == 'n' || c == 'p') out = Joined(out, text);
    return WithoutFinal(out, ",;=");
  };
  if (const int f = r_.First("440"); f >= 0) {
    const std::string text = series(f, true);
    if (!text.empty())
      entries_.push_back({'k', text, PartnerText(f, [&](int p, const std::string&) { return series(p, true); })});
  } else if (const int g = r_.First("490", 'a'); g >= 0) {
    entries_.push_back(
        {'k', series(g, false), PartnerText(g, [&](int p, const std::string&) { return series(p, false); })});
  }
}

// $s: the uniform title of a 240, else of a 243.
void LinkingFieldBuild::AddUniformTitle() {
  int f = r_.First("240");
  if (f < 0) f = r_.First("243");
  if (f < 0) return;
  const std::string text = Gathered(f, r_.Tag(f), "", true);
  if (!text.empty())
    entries_.push_back({'s', text, PartnerText(f, [&](int p, const std::string& linked) {
                          return Gathered(p, linked, "", true);
                        })});
}

// $t: a 130 (with the 245's title when the 130 has a $l), else the 245.
void LinkingFieldBuild::AddTitle() {
  const int uniform = r_.First("130");
  const int title = r_.First("245");
  if (uniform >= 0) {
    LinkingSubfieldEntry e{'t', Gathered(uniform, "130", "", false), {}};
    if (e.text.empty()) return;
    e.text_880 = PartnerText(uniform, [&](int p, const std::string& linked) { return Gathered(p, linked, "", false); });
    if (r_.Has(uniform, 'l') && title >= 0) {
      const std::string t245 = Title245(title, "245", serial_);
      if (!t245.empty()) e.text = Joined(e.text, t245);
      const std::string v245 =
          PartnerText(title, [&](int p, const std::string& linked) { return Title245(p, linked, false); });
      if (!v245.empty()) e.text_880 = Joined(e.text_880, v245);
    }
    entries_.push_back(std::move(e));
  } else if (title >= 0) {
    const std::string t245 = Title245(title, "245", serial_);
    if (!t245.empty())
      entries_.push_back({'t', t245, PartnerText(title, [&](int p, const std::string& linked) {
                            return Title245(p, linked, false);
                          })});
  }
}

// $w from the source the list names after the 'w': A the record's own 001
// under the organisation, B the 016s, C the 010, D the OCLC numbers of the
// 035s (or a 035's $9 when the own number was not given).
void LinkingFieldBuild::AddControlNumber(char source) {
  if (source == 'A') {
    const int f = r_.First("001");
    if (f >= 0) {
      target_.FldPointer(f);
      const std::string number = target_.FldText();
      if (AddW("(" + std::string(organisation_) + ")" + number,
               target_.NormString(organisation_, true, "V") + target_.NormString(number, true, "V")))
        own_number_added_ = true;
    }
  } else if (source == 'B') {
    for (const int f : r_.Fields("016", 'a'))
      if (r_.Indicators(f).substr(0, 1) == " ") AddW("(CaOONL)" + r_.Text(f, 'a'), "CAOONL" + r_.Norm(f, 'a'));
  } else if (source == 'C') {
    if (const int f = r_.First("010", 'a'); f >= 0) AddW("(DLC)" + r_.Text(f, 'a'), "DLC" + r_.Norm(f, 'a'));
  } else if (source == 'D') {
    for (const int f : r_.Fields("035")) {
      if (r_.Has(f, 'a')) {
        if (!StartsWithOcolc(r_.Text(f, 'a'))) continue;
        const std::string plain = r_.Norm(f, 'a');
        const std::size_t first = plain.find_first_of("123456789");
        if (first == std::string::npos) continue;
        AddW("(OCoLC)" + plain.substr(first), "OCOLC" + plain.substr(first));
      } else if (r_.Has(f, '9') && !own_number_added_) {
        AddW("(" + std::string(organisation_) + ")" + r_.Text(f, '9'),
             target_.NormString(organisation_, true, "V") + r_.Norm(f, '9'));
      }
    }
  }
}

void LinkingFieldBuild::Write(std::string& new_text, std::string& new_880) const {
  for (const LinkingSubfieldEntry& e : entries_) new_text += std::string(1, kDelimiter) + e.code + e.text;
  if (vernacular_)
    for (const LinkingSubfieldEntry& e : entries_)
      new_880 += std::string(1, kDelimiter) + e.code + (e.text_880.empty() ? e.text : e.text_880);
  if (new_880.empty()) return;
  std::string six;
  if (OldSubfield(old_text_, '6', six)) {
    new_text.insert(0, std::string(1, kDelimiter) + "6" + six);
    new_880.insert(0, std::string(1, kDelimiter) + "6" + std::string(tag_) + (six.size() > 3 ? six.substr(3) : ""));
  } else {
    new_text.insert(0, "\x1f" "6880-??");
    new_880.insert(0, std::string(1, kDelimiter) + "6" + std::string(tag_) + "-??");
  }
}

}  // namespace

void OrvikClassUtf8::LinkingFieldSubfieldsSerial(std::string_view v) { conv_.linking_subfields_serial = std::string(v); }
void OrvikClassUtf8::LinkingFieldSubfieldsMonograph(std::string_view v) {
  conv_.linking_subfields_monograph = std::string(v);
}

void OrvikClassUtf8::MyValidateMarcRecordBuildLinkingFieldsOne(std::string_view tag,
                                                              marc::Utf8MarcRecordClass& target,
                                                              std::string_view old_text,
                                                              std::string_view organisation, std::string& new_text,
                                                              std::string& new_880) {
  new_text.clear();
  new_880.clear();
  const bool serial = target.SerialBibliographicRecord();
  const std::string& list = serial ? conv_.linking_subfields_serial : conv_.linking_subfields_monograph;
  if (list.empty()) return;
  const bool want_880 = serial && list.find('6') != std::string::npos;
  LinkingFieldBuild build(tag, target, old_text, organisation, serial, want_880);
  for (std::size_t i = 0; i < list.size(); ++i) build.Add(list, i);
  build.Write(new_text, new_880);
}

}  // namespace quillmend::validation
