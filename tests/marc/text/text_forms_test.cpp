// The one-pass comparison forms against the straightforward ones: each
// character's form from the character tables, the two byte maps applied one
// after the other, and blanks squeezed afterwards. The forms are stored and
// compared with stored headings, so they must agree to the byte.
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "charset/char_tables.h"
#include "marc/text/text_rules_internal.h"
#include "marc/text/text_test_util.h"

namespace quillmend::marc::text_rules {
namespace {

using testing::ShowExact;

// --- The straightforward forms ----------------------------------------------

std::string TableForm(std::string_view ch, bool naco_at, bool naco_delimiter) {
  const std::uint64_t key = CharKey(ch);
  return charset::ComparisonForm(ch, key, charset::CategoryOfKey(key), naco_at, naco_delimiter);
}

std::string Squeezed(std::string_view s, bool trim) {
  if (trim) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  }
  std::string out;
  for (char c : s)
    if (c != ' ' || out.empty() || out.back() != ' ') out.push_back(c);
  return out;
}

std::string Utf8Forms(std::string_view text, bool naco_at, bool naco_delimiter, bool comma_rule = false,
                      bool hyphen_rule = false) {
  std::string out;
  bool comma_kept = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::string_view ch = FirstChar(text.substr(pos));
    if (ch == "," && comma_rule && !comma_kept) {
      out += ',';
      comma_kept = true;
    } else if (ch == "-" && hyphen_rule) {
      out += '-';
    } else {
      out += TableForm(ch, naco_at, naco_delimiter);
    }
    pos += ch.size();
  }
  return out;
}

std::string BytesForm(std::string_view text, char charset) {
  const bool set_v = charset == 'V';
  if (!set_v && charset != 'M' && charset != 'O') return {};
  std::string out;
  const auto emit = [&](std::string_view first) {
    for (char c : first) out += NormStringFinalMap(static_cast<unsigned char>(c));
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == 0x1B) {
      if (i + 1 < text.size() && text[i + 1] == 'g') {
        for (i += 2; i < text.size() && text[i] != '\x1B' && text[i] != '\x1F'; ++i) {
          if (text[i] == 'a') emit("\xAF");
          if (text[i] == 'b') emit("\xBE");
          if (text[i] == 'c') emit("\xBF");
        }
        if (i < text.size() && text[i] == '\x1B') i += 2;
      } else {
        i += 2;
      }
    } else if (b == 0x1F) {
      out += ' ';
      i += 2;
    } else {
      if (!set_v && (b == 0xBE || b == 0xC1)) emit("\xC1");
      else emit(set_v ? NormStringMapV(b) : NormStringMapMarc8(b));
      ++i;
    }
  }
  return out;
}

std::string ReferenceNormString(std::string_view text, bool trim, const TextMode& mode) {
  return Squeezed(mode.utf8 ? Utf8Forms(text, false, mode.naco_delimiter) : BytesForm(text, mode.charset), trim);
}

struct NacoCall {
  std::string_view scheme, format, tag, code;
};

std::string ReferenceNaco(std::string_view text, const NacoCall& call, const TextMode& mode) {
  if (!mode.utf8) return Squeezed(BytesForm(text, mode.charset), true);
  const bool naco = call.scheme == "P";
  const bool name_tag = !call.tag.empty() &&
                        ((call.format == "A" && std::string_view("145").find(call.tag[0]) != std::string_view::npos) ||
                         (call.format == "B" && std::string_view("124678").find(call.tag[0]) != std::string_view::npos));
  const bool comma_rule = naco && call.code == "a" && name_tag;
  const bool hyphen_rule = naco && call.code == "d" && name_tag && call.tag.substr(1) == "00";
  std::string out = Squeezed(Utf8Forms(text, naco, mode.naco_delimiter, comma_rule, hyphen_rule), true);
  if (comma_rule && !out.empty() && out.back() == ',') out.pop_back();
  if (hyphen_rule && !out.empty() && out.front() != '-' && out.back() != '-')
    out = ReplaceCharacters(out, "-", " ", false);
  return Squeezed(out, true);
}

using testing::Mode;

// --- Character forms --------------------------------------------------------

TEST(ComparisonForms, EveryAsciiAndTwoOctetCharacterAsTheTablesGiveIt) {
  for (int variant = 0; variant < 4; ++variant) {
    const bool at = (variant & 1) != 0, delimiter = (variant & 2) != 0;
    for (int c = 0; c < 0x80; ++c) {
      const char ch = static_cast<char>(c);
      const std::string_view s(&ch, 1);
      ASSERT_EQ(ShowExact(CharNorm(s, at, delimiter)), ShowExact(TableForm(s, at, delimiter)))
          << "byte " << c << " variant " << variant;
    }
  }
  for (int lead = 0xC0; lead < 0xE0; ++lead) {
    for (int next = 0x80; next < 0xC0; ++next) {
      const char octets[2] = {static_cast<char>(lead), static_cast<char>(next)};
      const std::string_view s(octets, 2);
      ASSERT_EQ(ShowExact(CharNorm(s, false, false)), ShowExact(TableForm(s, false, false))) << ShowExact(s);
    }
  }
}

// --- Whole texts ------------------------------------------------------------

// Pieces of heading text that meet the walks' special cases: blanks at the
// ends and in runs, the kept comma and hyphen, "@", delimiters, escapes,
// precomposed and decomposed letters, CJK, malformed UTF-8 and MARC-8 bytes.
constexpr std::array<std::string_view, 52> kPieces = {
    "a", "Z", "q", "0", "9", " ", "  ", ",", "-", ".", "'", "@", "#", "&", "+", "[", "]", "|", "/", "\t",
    "\x1F", "\x1F" "a", "\x1F" "d", "\x1B", "\x1Bg", "\x1B(", "\x1Bs", "\xC3\xA9", "e\xCC\x81", "\xCC\x81",
    "\xCD\xAF", "\xC4\xAD", "\xC3\x86", "\xC5\x93", "\xC2\x98", "\xC2\x9C", "\xE4\xB8\xAD", "\xE2\x80\x94",
    "\xF0\x9F\x98\x80", "\xC3", "\xA9", "\xE4\xB8", "\xC0\x80", "\xC3" "A", "\xA4", "\xB5", "\xE2", "\xBE",
    "\xC1", "\x88", "\xF0", "\xFF",
};

std::vector<std::string> TrickyTexts() {
  std::vector<std::string> texts = {
      "", " ", "   ", ",", "-", " , ", "Smith, John,", "Smith ,", ",Smith", "1900-1980", "1900-", "-1980",
      " -1980 ", "1900 - 1980", "--", "a--b", "\x1F" "aSmith, J.\x1F" "d1900-", "a@b", "@", " @ ",
      "Caf\xC3\xA9 cr\xC3\xA8me", "e\xCC\x81t\xC3\xA9", "\xC3,", "\xC3-", "\xE4,x", "x\xC3", "\x1B", "\x1Bg",
      "\x1Bgab\x1F" "c", "\x1BgabZ\x1Bsx", "\xA4" "abc", "\xA5sop \xB5", "\x1F", "a\x1F", "\xC2\x98The \xC2\x9C" "cats",
      // Runs of letters, digits and blanks read sixteen octets at a time:
      // runs that fill a block, end one or cross into the next, with blank
      // pairs and other octets at the edges of a block.
      "The history of the Roman empire / by John Smith.", "abcdefghijklmnop", "abcdefghijklmnopq",
      "abcdefghijklmno  pqrs", "ABCDEFGHIJKLMNO,P q", " leading blank then sixteen", "0123456789 abcdef  ",
      "word word word word, word word. Word", std::string(40, ' '), "a" + std::string(20, ' ') + "b",
      "Caf\xC3\xA9 au lait et cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e, 1999-2000", "abcdefghijklmnop@qrst",
  };
  // Deterministic pseudo-random texts of up to a dozen pieces.
  std::mt19937 random(20261217);
  for (int i = 0; i < 4000; ++i) {
    std::string text;
    for (unsigned k = random() % 13; k > 0; --k) text += kPieces[random() % kPieces.size()];
    texts.push_back(std::move(text));
  }
  return texts;
}

TEST(ComparisonForms, PlainFormEqualsTheCharacterByCharacterForm) {
  const std::vector<std::string> texts = TrickyTexts();
  const TextMode modes[] = {Mode('U', false), Mode('U', true), Mode('M', false), Mode('O', false),
                            Mode('V', false), Mode('L', false)};
  for (const TextMode& mode : modes) {
    for (const std::string& text : texts) {
      for (const bool trim : {true, false}) {
        ASSERT_EQ(ShowExact(NormString(text, trim, mode)), ShowExact(ReferenceNormString(text, trim, mode)))
            << "set " << mode.charset << (mode.naco_delimiter ? " P" : "") << (trim ? " trimmed " : " ")
            << ShowExact(text);
      }
    }
  }
  for (const char set : {'M', 'O', 'V'}) {
    for (const std::string& text : texts)
      ASSERT_EQ(ShowExact(NormStringBytes(text, set)), ShowExact(BytesForm(text, set))) << set << " " << ShowExact(text);
  }
}

TEST(ComparisonForms, NacoFormsEqualTheCharacterByCharacterForms) {
  const std::vector<std::string> texts = TrickyTexts();
  const NacoCall calls[] = {
      {"P", "A", "100", "a"}, {"P", "A", "100", "d"}, {"P", "B", "700", "d"}, {"P", "B", "600", "a"},
      {"P", "B", "245", "a"}, {"P", "A", "110", "d"}, {"P", "A", "150", "a"}, {"V", "A", "100", "a"},
      {"V", "A", "100", "d"}, {"P", "S", "100", "a"},
  };
  const TextMode modes[] = {Mode('U', false), Mode('U', true), Mode('M', false), Mode('V', false)};
  for (const TextMode& mode : modes) {
    for (const NacoCall& call : calls) {
      for (const std::string& text : texts) {
        SCOPED_TRACE(std::string("set ") + mode.charset + (mode.naco_delimiter ? " P" : "") + " scheme " +
                     std::string(call.scheme) + " " + std::string(call.format) + " " + std::string(call.tag) +
                     " $" + std::string(call.code) + " " + ShowExact(text));
        const std::string want = ReferenceNaco(text, call, mode);
        ASSERT_EQ(ShowExact(NormStringNaco(text, call.scheme, call.format, call.tag, call.code, mode)), ShowExact(want));
        // Both forms of a subfield at once: the plain one in the record's
        // scheme "V", the NACO one in `mode`.
        const TextMode plain_mode = Mode(mode.charset, false);
        std::string plain = "stale", naco = "stale";
        NormStringAndNaco(text, plain_mode, call.scheme, call.format, call.tag, call.code, mode, plain, naco);
        ASSERT_EQ(ShowExact(plain), ShowExact(ReferenceNormString(text, true, plain_mode)));
        ASSERT_EQ(ShowExact(naco), ShowExact(want));
      }
    }
  }
}

// A load works out the rules of a field's subfields once and makes them
// another tag's only where a code makes the tag matter: the forms must be
// those the rules of each tag give afresh.
TEST(ComparisonForms, RulesMadeForAnotherTagGiveThatTagsForms) {
  // Open and closed dates, final commas and "@", and a share of the others.
  std::vector<std::string> texts = {"1900-", "-1980", "1900-1980", " 1900 - ", "Smith, John,", "Smith ,", "a@b"};
  const std::vector<std::string> tricky = TrickyTexts();
  for (std::size_t i = 0; i < tricky.size(); i += 5) texts.push_back(tricky[i]);
  const std::string_view tags[] = {"100", "700", "245", "110", "600", "", "1", "400", "500", "800"};
  const std::string_view codes[] = {"a", "d", "c", "ad", ""};
  for (const std::string_view format : {"A", "B", "S"}) {
    for (const std::string_view scheme : {"P", "V"}) {
      for (const TextMode& mode : {Mode('U', false), Mode('U', true), Mode('M', false)}) {
        const TextMode plain_mode = Mode(mode.charset, false);
        FieldFormRules rules = FieldFormRulesOf(scheme, format, "650", plain_mode, mode);
        for (const std::string_view tag : tags) {
          const std::string_view held_tag = rules.tag;
          for (const std::string_view code : codes) {
            if (FormsDependOnTag(code)) RetagFieldFormRules(rules, tag);
            for (std::size_t i = 0; i < texts.size(); ++i) {
              std::string plain = "stale", naco = "stale";
              SubfieldFormsByRules(texts[i], code, rules, plain, naco);
              ASSERT_EQ(ShowExact(plain), ShowExact(ReferenceNormString(texts[i], true, plain_mode)))
                  << format << scheme << " " << tag << " $" << code << " " << ShowExact(texts[i]);
              ASSERT_EQ(ShowExact(naco), ShowExact(ReferenceNaco(texts[i], {scheme, format, tag, code}, mode)))
                  << format << scheme << " " << tag << " (rules of " << held_tag << ") $" << code << " "
                  << ShowExact(texts[i]);
            }
          }
        }
      }
    }
  }
}

// A load tells the rules' variants once per record and a $d's hyphen rule
// from its tag alone: they must be those the field's rules give.
TEST(ComparisonForms, RulesToldOncePerLoadAreTheFieldsRules) {
  const std::string_view tags[] = {"100", "700", "400", "500", "600", "800", "200",
                                   "110", "010", "1",   "",    "A00", ":00"};
  for (const std::string_view format : {"A", "B", "S", "", "AB"}) {
    for (const bool plain_delimiter : {false, true}) {
      for (const bool naco_delimiter : {false, true}) {
        const TextMode plain_mode = Mode('U', plain_delimiter), naco_mode = Mode('U', naco_delimiter);
        const LoadFormRules load = LoadFormRulesOf(format, plain_mode, naco_mode);
        for (const std::string_view tag : tags) {
          const FieldFormRules rules = FieldFormRulesOf("P", format, tag, plain_mode, naco_mode);
          EXPECT_EQ(load.plain_variant, rules.plain_variant);
          EXPECT_EQ(load.naco_variant, rules.naco_variant);
          EXPECT_EQ(load.HyphenRule(tag), rules.hyphen_rule_d) << format << " " << tag;
          EXPECT_EQ(load.HyphenRule(tag) ? load.naco_hyphens_variant : load.naco_variant, rules.naco_d_variant)
              << format << " " << tag;
        }
      }
    }
  }
}

// A load writes the forms straight into the record's store, which may have
// to grow during a walk; they must be the forms made in strings, and what
// the store held before must stay.
TEST(ComparisonForms, FormsWrittenIntoAStoreEqualTheFormsInStrings) {
  std::vector<std::string> texts = {"1900-", "-1980", "1900-1980", "Smith, John,", ", John", "Smith,", "a@b"};
  for (const std::string& text : TrickyTexts()) texts.push_back(text);
  texts.push_back(std::string(300, 'x') + ", " + std::string(300, '.') + "y");  // past any room kept
  const auto form_of = [](const ByteStore& store, StoreSpan span) {
    return std::string(std::string_view(store).substr(span.offset, span.size));
  };
  // The forms `make` writes into a store that holds "held", for the text
  // alone and followed in its buffer by letters the walks may read but must
  // not take.
  const auto check = [&](const std::string& text, const std::string& plain, const std::string& naco,
                         const auto& make) {
    for (const std::string& buffer : {text, text + std::string(40, 'q')}) {
      ByteStore store;
      store.Append("held");
      StoreSpan plain_form, naco_form;
      make(std::string_view(buffer.data(), text.size()), store, buffer.data() + buffer.size(), plain_form, naco_form);
      ASSERT_EQ(form_of(store, {0, 4}), "held");
      ASSERT_EQ(ShowExact(form_of(store, plain_form)), ShowExact(plain)) << ShowExact(text);
      ASSERT_EQ(ShowExact(form_of(store, naco_form)), ShowExact(naco)) << ShowExact(text);
    }
  };
  std::string scratch_plain, scratch_naco;
  for (const TextMode& mode : {Mode('U', false), Mode('U', true), Mode('M', false), Mode('V', false)}) {
    TextMode v_mode = mode, p_mode = mode;
    v_mode.naco_delimiter = false;
    p_mode.naco_delimiter = true;
    for (const std::string_view tag : {"100", "245", "600"}) {
      const FieldFormRules rules = FieldFormRulesOf("P", "B", tag, mode, mode);
      for (const std::string& text : texts) {
        for (const std::string_view code : {"a", "d", "c"}) {
          std::string plain, naco;
          SubfieldFormsByRules(text, code, rules, plain, naco);
          ASSERT_NO_FATAL_FAILURE(check(text, plain, naco, [&](std::string_view in, ByteStore& store, const char* end,
                                                            StoreSpan& plain_form, StoreSpan& naco_form) {
            SubfieldFormsIntoStore(in, code, rules, store, scratch_plain, scratch_naco, plain_form, naco_form, end);
          })) << tag << " $" << code;
        }
        std::string plain, naco;
        FirstSubfieldAForms(text, v_mode, p_mode, plain, naco);
        ASSERT_NO_FATAL_FAILURE(check(text, plain, naco, [&](std::string_view in, ByteStore& store, const char* end,
                                                          StoreSpan& plain_form, StoreSpan& naco_form) {
          FirstSubfieldAFormsIntoStore(in, v_mode, p_mode, store, scratch_plain, scratch_naco, plain_form, naco_form,
                                       end);
        })) << "first $a";
      }
    }
  }
}

// Two forms of one text are made in one walk when the text holds no byte on
// which their rules differ; each must still be the form its rules give alone,
// and a form appended to a string must leave what the string held.
TEST(ComparisonForms, TwoFormsAndAppendedFormsEqualEachFormAlone) {
  const std::vector<std::string> texts = TrickyTexts();
  std::vector<Utf8FormRules> rule_sets;
  for (int bits = 0; bits < 32; ++bits) {
    Utf8FormRules rules;
    rules.trim = (bits & 1) != 0;
    rules.naco_at = (bits & 2) != 0;
    rules.naco_delimiter = (bits & 4) != 0;
    rules.keep_first_comma = (bits & 8) != 0;
    rules.keep_hyphens = (bits & 16) != 0;
    rule_sets.push_back(rules);
  }
  for (const std::string& text : texts) {
    std::vector<std::string> alone;
    for (const Utf8FormRules& rules : rule_sets) alone.push_back(Utf8ComparisonForm(text, rules));
    // Each rule set against one that differs in one switch, and against the plain rules.
    for (std::size_t i = 0; i < rule_sets.size(); ++i) {
      for (const std::size_t j : {i ^ 1, i ^ 2, i ^ 4, i ^ 8, i ^ 16, std::size_t{1}}) {
        std::string first = "stale", second = "stale";
        Utf8ComparisonForms(text, rule_sets[i], first, rule_sets[j], second);
        ASSERT_EQ(ShowExact(first), ShowExact(alone[i])) << i << "/" << j << " " << ShowExact(text);
        ASSERT_EQ(ShowExact(second), ShowExact(alone[j])) << i << "/" << j << " " << ShowExact(text);
      }
      std::string appended = "held ";
      AppendUtf8ComparisonForm(appended, text, rule_sets[i]);
      ASSERT_EQ(ShowExact(appended), ShowExact("held " + alone[i])) << i << " " << ShowExact(text);
    }
    for (const TextMode& mode : {Mode('U', false), Mode('U', true), Mode('M', false), Mode('V', false)}) {
      std::string appended = "held ";
      AppendNormString(appended, text, true, mode);
      ASSERT_EQ(ShowExact(appended), ShowExact("held " + ReferenceNormString(text, true, mode))) << ShowExact(text);
      // The "$a" of a NACO key: the parts around the first comma, each
      // trimmed, joined by ", ".
      const std::size_t comma = text.find(',');
      const std::string want = comma != std::string::npos && comma + 1 < text.size()
                                   ? ReferenceNormString(text.substr(0, comma), true, mode) + ", " +
                                         ReferenceNormString(text.substr(comma + 1), true, mode)
                                   : ReferenceNormString(text, true, mode);
      std::string naco = "stale";
      NacoSubfieldAInto(text, true, mode, naco);
      ASSERT_EQ(ShowExact(naco), ShowExact(want)) << ShowExact(text);
      // Both forms of a subfield $a at once, the plain one in the same mode
      // or in scheme "V" (delimiters dropped).
      for (const TextMode& plain_mode : {mode, Mode(mode.charset, false)}) {
        std::string plain = "stale";
        naco = "stale";
        NormStringAndNacoSubfieldA(text, plain_mode, mode, plain, naco);
        ASSERT_EQ(ShowExact(plain), ShowExact(ReferenceNormString(text, true, plain_mode))) << ShowExact(text);
        ASSERT_EQ(ShowExact(naco), ShowExact(want)) << ShowExact(text);
      }
    }
  }
}

}  // namespace
}  // namespace quillmend::marc::text_rules
