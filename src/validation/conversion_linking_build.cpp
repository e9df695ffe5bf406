// Linking-field completion, the build: the subfield list of the target's
// kind (serial or not) names, code by code, where each subfield of the new
// field comes from in the target or the old field; with vernacular data
// wanted, the target's 880 partners give the text of an 880 beside it.
#include <string>
#include <vector>

#include "common/ascii.h"
#include "marc/utf8_marc_record.h"
#include "validation/orvik_class_utf8.h"
#include "validation/validator_internal.h"

namespace quillmend::validation {
namespace {

// Inside a field text a subfield is this byte, one code character and then its text, which runs to
// the next such byte or to the end of the field.
constexpr char kDelimiter = '\x1f';

// One subfield of the field being built. text goes into the new field and text_880 into the 880
// beside it; text_880 stays empty when the source has no partner, and the 880 then repeats text.
struct LinkingSubfieldEntry {
  char code;
  std::string text;
  std::string text_880;
};

// The blank goes in only when `a` has text, and the trim takes it off again when `b` is empty, so
// joining "Nature" and "" gives "Nature" with nothing trailing.
std::string Joined(const std::string& a, std::string_view b) {
  return internal::Trimmed(a.empty() ? std::string(b) : a + " " + std::string(b));
}

// Drops one final character of `set` and trims.
std::string WithoutFinal(std::string text, std::string_view set) {
  // The first trim brings the real last character to the end, the second removes the blank that
  // stood before it: "Time /" becomes "Time". One mark goes per call, so "Time :/" keeps its
  // colon.
  text = internal::Trimmed(text);
  if (!text.empty() && set.find(text.back()) != std::string_view::npos) text = internal::Trimmed(text.substr(0, text.size() - 1));
  return text;
}

// The first subfield `code` of a field text, up to the next delimiter.
bool OldSubfield(std::string_view text, char code, std::string& out) {
  for (std::size_t at = text.find(kDelimiter); at != std::string_view::npos; at = text.find(kDelimiter, at + 1)) {
    // A delimiter with nothing after it is passed over, which also keeps at + 2 within the text,
    // where substr would otherwise throw. A subfield that is present but empty still counts as
    // found and gives an empty `out`.
    if (at + 1 < text.size() && text[at + 1] == code) {
      const std::size_t end = text.find(kDelimiter, at + 2);
      out = std::string(text.substr(at + 2, end == std::string_view::npos ? std::string_view::npos : end - at - 2));
      return true;
    }
  }
  // `out` keeps what it held before, so callers read it only after a true result.
  return false;
}

// Reads the target through its cursor: fields by tag, their subfields and
// their 880 partners.
class TargetReader {
 public:
  // The reader holds a reference, so the record must outlive it, and its reads move the record's
  // own cursor. The methods that take a field index set the cursor first and can therefore be
  // called in any order; none of them puts it back.
  TargetReader(marc::Utf8MarcRecordClass& target, bool want_880) : t_(target), want_880_(want_880) {}

  // Indexes of the undeleted fields tagged `tag` (in order) that have a
  // subfield `needed` ('\0': any field).
  std::vector<int> Fields(std::string_view tag, char needed = '\0') {
    // The walk is finished before the caller sees the indexes, so a caller may move the cursor
    // freely while it goes through them.
    std::vector<int> out;
    for (bool more = t_.FldMoveFirst(true); more; more = t_.FldMoveNext(true))
      if (t_.FldTag() == tag && (needed == '\0' || t_.SfdFindFirst(std::string(1, needed))))
        out.push_back(t_.FldPointer());
    return out;
  }
  // -1 means no such field. Callers test for it before they pass the index on, because Tag, Text
  // and the other readers use the index unchecked.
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
  // A missing subfield and an empty one both give an empty string here; Has tells the two apart.
  std::string Text(int field, char code) {
    t_.FldPointer(field);
    return t_.SfdFindFirst(std::string(1, code)) ? t_.SfdText() : std::string();
  }
  // The normalized form serves the duplicate keys of $w, where two spellings of one number have to
  // compare equal.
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
    // The field's own tag takes the place of the first three characters of its $6: a 245 whose $6
    // is "880-01" looks for an 880 whose $6 begins with "245-01".
    const std::string key = t_.FldTag() + (six.size() > 3 ? six.substr(3) : std::string());
    for (bool more = t_.FldMoveFirst(true); more; more = t_.FldMoveNext(true)) {
      // Comparing only the beginning lets the partner's $6 carry more after the number, such as a
      // script code. The first 880 that matches wins.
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

}  // namespace

// The list is copied, so the caller's buffer may go away once the setter returns.
void OrvikClassUtf8::LinkingFieldSubfieldsSerial(std::string_view v) { conv_.linking_subfields_serial = std::string(v); }
void OrvikClassUtf8::LinkingFieldSubfieldsMonograph(std::string_view v) {
  conv_.linking_subfields_monograph = std::string(v);
}

// The subfield list drives the work: entries are collected in list order and then written out as
// new_text and, if at least one source had a partner, as new_880. Both results are cleared at the
// start, so old_text must not be a view into either of them. The target's cursor is left where the
// last read put it.
void OrvikClassUtf8::MyValidateMarcRecordBuildLinkingFieldsOne(std::string_view tag,
                                                              marc::Utf8MarcRecordClass& target,
                                                              std::string_view old_text,
                                                              std::string_view organisation, std::string& new_text,
                                                              std::string& new_880) {
  new_text.clear();
  new_880.clear();
  const bool serial = target.SerialBibliographicRecord();
  const std::string& list = serial ? conv_.linking_subfields_serial : conv_.linking_subfields_monograph;
  // An empty list for this kind of target means nothing is built, and the caller gets both texts
  // empty.
  if (list.empty()) return;
  // A 6 in the list is a switch, not a source: it asks for the 880, and the loop below passes over
  // it by its default case. It is looked at for serial targets only.
  const bool want_880 = serial && list.find('6') != std::string::npos;
  TargetReader r(target, want_880);
  const auto is = [&tag](std::initializer_list<std::string_view> tags) {
    for (const std::string_view t : tags)
      if (tag == t) return true;
    return false;
  };

  // Two characters for the main entry come before two from the leader. With leader characters "a"
  // and "s", a target without a main entry gives "nnas", one with a 100 whose first indicator is 1
  // gives "p1as", and one with a 130 gives "unas".
  std::string seven = "nn" + target.GetLeaderValue(6, 1) + target.GetLeaderValue(7, 1);
  const int main_entry = r.FirstMainEntry();
  const std::string main_tag = main_entry >= 0 ? r.Tag(main_entry) : std::string();
  if (main_tag == "100" || main_tag == "110" || main_tag == "111") {
    const std::string ind = r.Indicators(main_entry);
    seven.replace(0, 2, std::string(1, main_tag == "100" ? 'p' : main_tag == "110" ? 'c' : 'm') + ind.substr(0, 1));
  } else if (main_tag == "130") {
    seven.replace(0, 2, "un");
  }

  std::vector<LinkingSubfieldEntry> entries;
  bool vernacular = false;
  // The 880 text of a source: `make` applied to its partner.
  const auto partner_text = [&](int field, auto make) {
    // Finding a partner is enough to make the method write an 880, even if `make` then returns
    // nothing. That is why the callers ask for the partner only once they know that the entry will
    // be added.
    std::string linked;
    const int partner = r.Partner(field, &linked);
    if (partner < 0) return std::string();
    vernacular = true;
    return make(partner, linked);
  };
  // A field's subfields whose code is not a digit, joined; the $a without
  // its nonfiling characters either replaces what came before it or is
  // appended.
  const auto gathered = [&](int field, std::string_view source_tag, std::string_view codes, bool a_replaces) {
    std::string out;
    const std::string ind = r.Indicators(field);
    for (const auto& [code, text] : r.Subfields(field)) {
      // Skipping digit codes keeps linking and control text, such as a $6 of "880-01", out of the
      // joined heading or title.
      if (common::IsAsciiDigit(static_cast<unsigned char>(code))) continue;
      // `codes` is a filter and not an order: subfields come out as they stand in the field. An
      // empty `codes` lets every code through that is not a digit.
      if (!codes.empty() && codes.find(code) == std::string_view::npos) continue;
      if (code == 'a') {
        // Each $a gets its own copy of the indicators, so nothing the call does to them can reach
        // a later $a.
        std::string indicators = ind;
        // For a partner the callers pass the linked tag as source_tag, so that an 880 standing for
        // a 245 is treated as a 245 and not as an 880.
        const std::string filed = target.RemoveNonfilingCharacters("B", source_tag, indicators, text, true);
        // With $i X, $a Y, $l Z, the replacing form gives "Y Z" and the appending form "X Y Z".
        out = a_replaces ? filed : Joined(out, filed);
      } else {
        out = Joined(out, text);
      }
    }
    return internal::Trimmed(out);
  };
  const auto title_245 = [&](int field, std::string_view source_tag, bool serial_codes) {
    std::string codes = "afgknp";
    if (serial_codes) {
      const std::string b = r.Text(field, 'b');
      const std::size_t last = b.rfind(']');
      if (b.starts_with("]") && target.NormString(std::string_view(b).substr(last + 1), true, "V").empty())
        codes = "abfgknp";
    }
    const std::string title = gathered(field, source_tag, codes, true);
    return title.empty() ? title : WithoutFinal(title, "/;:=,");
  };
  // One entry per field of `tag` with a $a: its $a.
  const auto every = [&](char code, std::string_view source_tag) {
    // These entries carry no 880 text, so an 880 repeats them as they are. Repeated fields give
    // repeated subfields; no duplicate is dropped here, unlike in add_w.
    for (const int f : r.Fields(source_tag, 'a')) entries.push_back({code, r.Text(f, 'a'), {}});
  };

  // Keys are kept between line breaks so that only whole keys match: without them "OCOLC12" would
  // be found inside "OCOLC123" and its $w lost.
  std::string w_keys = "\n";
  bool own_number_added = false;
  const auto add_w = [&](const std::string& text, const std::string& key) {
    // The key decides, not the text, so one number that two sources write differently is added
    // once, in the form that came first.
    if (w_keys.find("\n" + key + "\n") != std::string::npos) return false;
    w_keys += key + "\n";
    entries.push_back({'w', text, {}});
    return true;
  };

  std::string copied;
  // The order of the list is the order of the subfields in the new field. A w takes two characters
  // of the list, which is why its case moves `i` as well.
  for (std::size_t i = 0; i < list.size(); ++i) {
    const char code = list[i];
    switch (code) {
      case '7':
        entries.push_back({'7', seven, {}});
        break;
      case 'a':
        // A 130 is left out here because the uniform title goes into $t instead.
        if (main_tag == "100" || main_tag == "110" || main_tag == "111") {
          const std::string text = gathered(main_entry, main_tag, "", false);
          if (!text.empty())
            entries.push_back({'a', text, partner_text(main_entry, [&](int p, const std::string& linked) {
                                 return gathered(p, linked, "", false);
                               })});
        }
        break;
      case 'b': {
        const int f = r.First("250", 'a');
        if (f >= 0)
          entries.push_back({'b', r.Text(f, 'a'), partner_text(f, [&](int p, const std::string&) { return r.Text(p, 'a'); })});
        break;
      }
      case 'c':
        if (tag == "773") break;
        // A $c of the old field is kept in preference to the target's 222 $b, and being old text
        // it brings no 880 form.
        if (OldSubfield(old_text, 'c', copied)) {
          entries.push_back({'c', copied, {}});
        } else if (const int f = r.First("222", 'b'); f >= 0) {
          entries.push_back({'c', r.Text(f, 'b'), partner_text(f, [&](int p, const std::string&) { return r.Text(p, 'b'); })});
        }
        break;
      case 'd':
        if (!serial) {
          int f = r.First("260");
          if (f < 0) f = r.First("264");
          if (f < 0) break;
          const auto imprint = [&](int field) {
            std::string out;
            // The parts come out as a, b, c whatever their order in the field, and only the first
            // of each is taken.
            for (const char c : {'a', 'b', 'c'})
              if (r.Has(field, c)) out = Joined(out, r.Text(field, c));
            return internal::Trimmed(out);
          };
          const std::string text = imprint(f);
          if (!text.empty())
            entries.push_back({'d', text, partner_text(f, [&](int p, const std::string&) { return imprint(p); })});
        } else if (tag == "776") {
          const int f = r.First("533", 'c');
          if (f >= 0)
            entries.push_back({'d', WithoutFinal(r.Text(f, 'c'), ":;,="), partner_text(f, [&](int p, const std::string&) {
                                 return WithoutFinal(r.Text(p, 'c'), ";,=");
                               })});
        }
        break;
      case 'e':
      case 'f':
        if (tag == "775") {
          const int f = r.First("008");
          std::string text;
          if (f >= 0) {
            target.FldPointer(f);
            const std::string fixed = target.FldText();
            const std::size_t from = code == 'e' ? 35 : 15;
            // The test keeps substr from throwing on a short 008. $e takes the three characters
            // from 35 (the language) and $f those from 15 (the place); without an 008 the text is
            // empty and the subfield is still added.
            if (fixed.size() > from) text = fixed.substr(from, 3);
          }
          entries.push_back({code, text, {}});
        }
        break;
      case 'g':
      case 'h':
      case 'i':
      case 'm':
      case 'n':
      case 'o':
      case '4':
      case '8':
        // These codes come from the old field alone: its first such subfield is carried over, and
        // when it has none the new field goes without.
        if (OldSubfield(old_text, code, copied)) entries.push_back({code, copied, {}});
        break;
      case 'j':
      case 'v':
        if (tag == "786" && OldSubfield(old_text, code, copied)) entries.push_back({code, copied, {}});
        break;
      case 'q':
      case '3':
        if (tag == "773" && OldSubfield(old_text, code, copied)) entries.push_back({code, copied, {}});
        break;
      case 'k': {
        if (is({"760", "762"})) break;
        const auto series = [&](int field, bool is_440) {
          if (!is_440) return WithoutFinal(r.Text(field, 'a'), ",;=");
          std::string out;
          for (const auto& [c, text] : r.Subfields(field))
            if (c == 'a' || c == 'n' || c == 'p') out = Joined(out, text);
          return WithoutFinal(out, ",;=");
        };
        // Any 440 rules out the 490, even one whose text turns out empty, because the 490 is
        // looked for only when no 440 exists.
        if (const int f = r.First("440"); f >= 0) {
          const std::string text = series(f, true);
          if (!text.empty())
            entries.push_back({'k', text, partner_text(f, [&](int p, const std::string&) { return series(p, true); })});
        } else if (const int g = r.First("490", 'a'); g >= 0) {
          entries.push_back({'k', series(g, false), partner_text(g, [&](int p, const std::string&) { return series(p, false); })});
        }
        break;
      }
      case 'p':
        if (is({"773", "786"})) {
          const int f = r.First("210", 'a');
          if (f >= 0)
            entries.push_back({'p', r.Text(f, 'a'), partner_text(f, [&](int p, const std::string&) { return r.Text(p, 'a'); })});
        }
        break;
      case 'r':
        // A serial target gives report numbers only to a 773; any other target gives them to every
        // linking tag but the three named.
        if (!is({"760", "762", "777"}) && (!serial || tag == "773")) every('r', "088");
        break;
      case 's': {
        int f = r.First("240");
        if (f < 0) f = r.First("243");
        if (f < 0) break;
        const std::string text = gathered(f, r.Tag(f), "", true);
        if (!text.empty())
          entries.push_back({'s', text, partner_text(f, [&](int p, const std::string& linked) {
                               return gathered(p, linked, "", true);
                             })});
        break;
      }
      case 't': {
        const int uniform = r.First("130");
        const int title = r.First("245");
        if (uniform >= 0) {
          LinkingSubfieldEntry e{'t', gathered(uniform, "130", "", false), {}};
          // This break leaves the whole switch: a 130 without usable text means no $t, and the 245
          // is not tried in its place.
          if (e.text.empty()) break;
          e.text_880 = partner_text(uniform, [&](int p, const std::string& linked) { return gathered(p, linked, "", false); });
          // A uniform title with a language gets the title proper after it: a 130 of "Nature" with
          // $l "German" and a 245 of "Natur" give "Nature German Natur". The 880 texts are joined
          // in the same way, each half only if its partner has text.
          if (r.Has(uniform, 'l') && title >= 0) {
            const std::string t245 = title_245(title, "245", serial);
            if (!t245.empty()) e.text = Joined(e.text, t245);
            const std::string v245 =
                partner_text(title, [&](int p, const std::string& linked) { return title_245(p, linked, false); });
            if (!v245.empty()) e.text_880 = Joined(e.text_880, v245);
          }
          entries.push_back(std::move(e));
        } else if (title >= 0) {
          const std::string t245 = title_245(title, "245", serial);
          if (!t245.empty())
            entries.push_back({'t', t245, partner_text(title, [&](int p, const std::string& linked) {
                                 return title_245(p, linked, false);
                               })});
        }
        break;
      }
      case 'u':
        if (!is({"760", "762", "777"})) every('u', "027");
        break;
      case 'w': {
        // The character after w names the source of the number and is used up here, so it is not
        // read as a subfield code. A w that ends the list gets '\0' and adds nothing.
        const char source = i + 1 < list.size() ? list[++i] : '\0';
        if (source == 'A') {
          const int f = r.First("001");
          if (f >= 0) {
            target.FldPointer(f);
            const std::string number = target.FldText();
            if (add_w("(" + std::string(organisation) + ")" + number,
                      target.NormString(organisation, true, "V") + target.NormString(number, true, "V")))
              own_number_added = true;
          }
        } else if (source == 'B') {
          for (const int f : r.Fields("016", 'a'))
            if (r.Indicators(f).substr(0, 1) == " ") add_w("(CaOONL)" + r.Text(f, 'a'), "CAOONL" + r.Norm(f, 'a'));
        } else if (source == 'C') {
          if (const int f = r.First("010", 'a'); f >= 0) add_w("(DLC)" + r.Text(f, 'a'), "DLC" + r.Norm(f, 'a'));
        } else if (source == 'D') {
          for (const int f : r.Fields("035")) {
            if (r.Has(f, 'a')) {
              // An 035 with a $a is judged by that $a alone; its $9 is read only when there is no
              // $a.
              if (!StartsWithOcolc(r.Text(f, 'a'))) continue;
              const std::string plain = r.Norm(f, 'a');
              // Everything before the first nonzero digit goes, so a normalized number ending in
              // "00123456" gives "(OCoLC)123456" and meets the same key as one without zeros. A
              // number with no such digit is skipped.
              const std::size_t first = plain.find_first_of("123456789");
              if (first == std::string::npos) continue;
              add_w("(OCoLC)" + plain.substr(first), "OCOLC" + plain.substr(first));
            } else if (r.Has(f, '9') && !own_number_added) {
              add_w("(" + std::string(organisation) + ")" + r.Text(f, '9'),
                    target.NormString(organisation, true, "V") + r.Norm(f, '9'));
            }
          }
        }
        break;
      }
      case 'x':
        every('x', "022");
        break;
      case 'y':
        every('y', "030");
        break;
      case 'z':
        if (!is({"760", "762", "777"})) every('z', "020");
        break;
      default:
        break;
    }
  }

  for (const LinkingSubfieldEntry& e : entries) new_text += std::string(1, kDelimiter) + e.code + e.text;
  // The 880 has the same subfields in the same order as the new field, with the plain text
  // wherever a source had no partner.
  if (vernacular)
    for (const LinkingSubfieldEntry& e : entries)
      new_880 += std::string(1, kDelimiter) + e.code + (e.text_880.empty() ? e.text : e.text_880);
  // Without an 880 the new field gets no $6, since there would be nothing for it to point to.
  if (new_880.empty()) return;
  std::string six;
  // The number of the old link is kept on both sides: with an old $6 of "880-03" and tag 780, the
  // new field begins with $6 "880-03" and its 880 with $6 "780-03". Both go in at the front, so $6
  // comes first.
  if (OldSubfield(old_text, '6', six)) {
    new_text.insert(0, std::string(1, kDelimiter) + "6" + six);
    new_880.insert(0, std::string(1, kDelimiter) + "6" + std::string(tag) + (six.size() > 3 ? six.substr(3) : ""));
  } else {
    new_text.insert(0, "\x1f" "6880-??");
    new_880.insert(0, std::string(1, kDelimiter) + "6" + std::string(tag) + "-??");
  }
}

bool OrvikClassUtf8::StartsWithOcolc(std::string_view text) {
  // The parentheses are part of the match: "(ocolc)123" passes, "ocolc123" does not.
  return text.size() >= 7 && common::AsciiEqualsIgnoreCase(text.substr(0, 7), "(ocolc)");
}

}  // namespace quillmend::validation
