/*
 * Checks how order patterns and tag ranges become decisions about where subfields and fields
 * belong. On the subfield side a pattern string is parsed into a table entry, the table is
 * completed with a catch-all, an entry is selected by tag, and a subfield is then judged against
 * its neighbours. On the field side ranges and pairing switches are set per format family, and a
 * field's tag, indicators and text are turned into a string key that sorts it. Completion comes
 * after the defaults or patterns are in place, and selection gives different answers before and
 * after it. Most tests run rows of data through one loop, with a trace that names the failing row.
 */
#include "marc/order/order_internal.h"

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "marc/generated/record_order_subfield_data.h"
#include "marc/record_test_util.h"

namespace quillmend::marc {
namespace {

using testing::Dollars;
using testing::Show;

// A stand-in for the plain comparison form: upper case, single blanks, trimmed.
std::string TestNorm(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // The empty test drops leading blanks and the back test drops repeats, so at most one blank is
    // left for the loop below to remove. For example " Smith,  John " becomes "SMITH, JOHN".
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out.push_back(c);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Only the normalizer is set. The institution symbol and the local $5 list keep their defaults, so
// a test about $5 has to fill them in itself.
FldOrderKeyEnv TestEnv() {
  FldOrderKeyEnv env;
  env.norm_string = TestNorm;
  return env;
}

// "kind:codes" per element, blank-separated, then "|ambiguous".
std::string Describe(const SfdOrderPattern& p) {
  // The kind is printed as its number, so the expected strings depend on the numeric values of the
  // kinds: 0 for ordered, 1 for free and 2 for lead. The part after "|" is empty when no code is
  // ambiguous.
  std::string out;
  for (const SfdOrderElement& e : p.elements) {
    if (!out.empty()) out += ' ';
    out += std::to_string(e.kind) + ":" + e.codes;
  }
  return out + "|" + p.ambiguous;
}

TEST(SubfieldOrderData, BuiltInTablesHoldTheirTagsAndPatternsInTagOrder) {
  struct Case {
    const char* name;
    const SubfieldOrderDefault* begin;
    const SubfieldOrderDefault* end;
    std::size_t tags;
    std::size_t patterns;
  } const cases[] = {
      {"authority", std::begin(kAuthoritySubfieldOrderDefaults),
       std::end(kAuthoritySubfieldOrderDefaults), 67, 49},
      {"bibliographic", std::begin(kBibliographicSubfieldOrderDefaults),
       std::end(kBibliographicSubfieldOrderDefaults), 168, 111},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::set<std::string_view> patterns;
    for (const SubfieldOrderDefault* d = c.begin; d != c.end; ++d) {
      // The set counts distinct patterns, since several tags may share one: the 168 bibliographic
      // tags use 111 patterns.
      patterns.insert(d->pattern);
      if (d != c.begin) {
        // The strict comparison makes a repeated tag fail as well as a misplaced one. The check
        // above skips the first entry, which has no predecessor.
        EXPECT_LT(d[-1].tag, d->tag);
      }
    }
    EXPECT_EQ(static_cast<std::size_t>(c.end - c.begin), c.tags);
    EXPECT_EQ(patterns.size(), c.patterns);
  }
}

// A bare code or a plain "{...}" group becomes an ordered element, "{#...}" a free one and
// "{!...}" one with a lead code. A code is ambiguous when more than one group lists it: in
// 6a{#bcdgkn}{eu4}{!tdfghlkmnoprs} the second and last groups share d, g, k and n, which gives
// "dgkn".
TEST(SubfieldOrderPattern, ParsesCodesGroupsModifiersAndAmbiguousCodes) {
  struct Case {
    const char* pattern;
    const char* expected;
  } const cases[] = {
      {"6a{#bcfghknps}", "0:6 0:a 1:bcfghknps|"},
      {"6{i}{!abfghnp}5", "0:6 0:i 2:abfghnp 0:5|"},
      {"{6}{w}{a}", "0:6 0:w 0:a|"},
      {"6{^xvyz}", "0:6 3:xvyz|"},
      {"6a{#bcdgkn}{eu4}{!tdfghlkmnoprs}", "0:6 0:a 1:bcdgkn 0:eu4 2:tdfghlkmnoprs|dgkn"},
      // A "{" inside a group closes it; a stray "}" is passed over; an
      // unclosed group runs to the end.
      {"{ab{#cd}}e{fg", "0:ab 1:cd 0:e 0:fg|"},
      // The last "@" group holding an "@" lead code is marked apart.
      {"{@ab}c{@ad}", "4:ab 0:c 5:ad|a"},
      // An empty pattern still holds one element, which orders nothing.
      {"", "0:|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    SfdOrderTable table;
    ParseSfdOrderPattern(table, "245", c.pattern);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(Describe(table[0]), c.expected);
  }
}

TEST(SubfieldOrderPattern, ReparsingATagReplacesItInPlace) {
  SfdOrderTable table;
  ParseSfdOrderPattern(table, "100", "ab");
  ParseSfdOrderPattern(table, "245", "ab");
  ParseSfdOrderPattern(table, "100", "{#cd}");
  // The entry for 100 keeps index 0 and loses its old elements. Its place matters because a tag
  // outside the table is served by the last entry, so reparsing must not move an entry to the end.
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].tag, "100");
  EXPECT_EQ(Describe(table[0]), "1:cd|");
}

TEST(SubfieldOrderTable, CompletingAddsTheCatchAllOnceAndSelectionFallsToTheLastEntry) {
  SfdOrderTable bib;
  SetDefaultSfdOrder(bib, FormatFamily::kBibliographic);
  ASSERT_EQ(bib.size(), 168u);
  // Not yet completed: a tag outside the table takes the last default, 891.
  EXPECT_EQ(SelectSfdOrderPattern(bib, "263").tag, "891");
  EXPECT_EQ(SelectSfdOrderPattern(bib, "245").tag, "245");

  CompleteSfdOrder(bib);
  // The second call must change nothing: 168 defaults plus one XXX entry make 169, not 170.
  CompleteSfdOrder(bib);
  ASSERT_EQ(bib.size(), 169u);
  for (const SfdOrderPattern& p : bib) {
    SCOPED_TRACE(p.tag);
    // Completion does two things: it adds the XXX entry, and it ends the elements of each entry
    // with a free group of the catch-all codes. A code that a pattern does not list thereby gets a
    // place after the listed ones.
    EXPECT_EQ(p.elements.back().kind, sfd_kind::kFree);
    EXPECT_EQ(p.elements.back().codes, kCatchAllCodes);
  }
  EXPECT_EQ(SelectSfdOrderPattern(bib, "263").tag, "XXX");

  SfdOrderTable auth;
  SetDefaultSfdOrder(auth, FormatFamily::kAuthority);
  EXPECT_EQ(auth.size(), 67u);
  EXPECT_EQ(SelectSfdOrderPattern(auth, "999").tag, "788");

  SfdOrderTable empty;
  // Selecting from an empty table inserts the XXX entry, so the call can change the table it is
  // given; the size check below relies on that.
  EXPECT_EQ(SelectSfdOrderPattern(empty, "245").tag, "XXX");
  EXPECT_EQ(empty.size(), 1u);

  // An entry appended after the catch-all is completed by the next completion.
  ParseSfdOrderPattern(empty, "500", "a5");
  CompleteSfdOrder(empty);
  // The table now reads XXX, 500, XXX. The first XXX stays where it was, and a new one is appended
  // because the last entry was no longer the catch-all.
  ASSERT_EQ(empty.size(), 3u);
  EXPECT_EQ(Describe(empty[1]), "0:a 0:5 1:" + std::string(kCatchAllCodes) + "|");
  EXPECT_EQ(empty[2].tag, "XXX");
}

TEST(SubfieldOrderTable, HoldingsAndOtherDefaultsServeEveryTagWithTheCatchAll) {
  for (FormatFamily f : {FormatFamily::kHoldings, FormatFamily::kOther}) {
    SfdOrderTable t;
    SetDefaultSfdOrder(t, f);
    // The single entry carries the tag 999 and serves 852 only because it is the last one. Its
    // catch-all group is there without a call to CompleteSfdOrder.
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(SelectSfdOrderPattern(t, "852").tag, "999");
    EXPECT_EQ(Describe(t[0]), "1:" + std::string(kCatchAllCodes) + "|");
  }
}

// One question to SfdOrderTest about the subfield code standing between prev and next in field
// tag. The expected answer is -1 when it belongs further to the front, 1 when it belongs further
// back and 0 when it may stay. t_before tells whether a $t precedes it, which settles the place of
// ambiguous codes.
struct OrderCase {
  const char* name;
  FormatFamily family;
  bool completed;
  const char* tag;
  const char* code;
  const char* prev;  // nullptr: no predecessor
  const char* next;  // nullptr: no successor
  bool t_before;
  int expected;
};

// The two 110 $k rows show the ambiguity at work. After $t, $k counts as part of the title group,
// the same element as $t, and stays. Without a $t before it, $k falls in the free name group
// between $a and $t, and stays as well. The two 500 rows differ only in completion: $x after $5
// stays when the catch-all holds it and is moved when nothing does.
TEST(SubfieldOrderTest, AnswersWhereASubfieldBelongsAgainstItsNeighbours) {
  const OrderCase cases[] = {
      {"100 $d after $e belongs before it", FormatFamily::kBibliographic, true, "100", "d", "e",
       nullptr, false, -1},
      {"100 $e before $d belongs after it", FormatFamily::kBibliographic, true, "100", "e",
       nullptr, "d", false, 1},
      {"110 $k after $t falls in the title part", FormatFamily::kBibliographic, true, "110", "k",
       "t", nullptr, true, 0},
      {"110 $k before any $t falls in the name part", FormatFamily::kBibliographic, true, "110",
       "k", "a", "t", false, 0},
      {"246 $a after $b: lead code of its group", FormatFamily::kBibliographic, true, "246", "a",
       "b", nullptr, false, -1},
      {"246 $b after $a stays", FormatFamily::kBibliographic, true, "246", "b", "a", nullptr,
       false, 0},
      {"246 $b before $a: the lead code must come first", FormatFamily::kBibliographic, true,
       "246", "b", nullptr, "a", false, 1},
      {"087 plain group keeps its listed order", FormatFamily::kAuthority, true, "087", "a", "c",
       nullptr, false, -1},
      {"087 plain group: $c before $a belongs after", FormatFamily::kAuthority, true, "087", "c",
       nullptr, "a", false, 1},
      {"066 no checks inside the element at position 0", FormatFamily::kAuthority, true, "066",
       "a", "c", nullptr, false, 0},
      {"500 unknown $x after $5, completed: catch-all", FormatFamily::kBibliographic, true,
       "500", "x", "5", nullptr, false, 0},
      {"500 unknown $x after $5, not completed: moved", FormatFamily::kBibliographic, false,
       "500", "x", "5", nullptr, false, -1},
      {"245 free group: any order", FormatFamily::kBibliographic, true, "245", "b", "c", "n",
       false, 0},
      {"245 $a after $b", FormatFamily::kBibliographic, true, "245", "a", "b", nullptr, false,
       -1},
      {"245 $6 before $a stays", FormatFamily::kBibliographic, true, "245", "6", nullptr, "a",
       false, 0},
      {"no neighbours", FormatFamily::kBibliographic, true, "245", "a", nullptr, nullptr, false,
       0},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The table is built anew for each row, so completing it for one row cannot change the answer
    // of a row that asks for the raw defaults.
    SfdOrderTable table;
    SetDefaultSfdOrder(table, c.family);
    if (c.completed) CompleteSfdOrder(table);
    const SfdOrderPattern& p = SelectSfdOrderPattern(table, c.tag);
    std::string_view prev = c.prev ? c.prev : "";
    std::string_view next = c.next ? c.next : "";
    // A missing neighbour is passed as a null pointer, not as a view of an empty code. The empty
    // strings above only give the two views something to hold.
    EXPECT_EQ(SfdOrderTest(p, c.code, c.prev ? &prev : nullptr, c.next ? &next : nullptr,
                           c.t_before),
              c.expected);
  }
}

TEST(SubfieldOrderTest, AnEmptyPatternNeverReorders) {
  SfdOrderTable table;
  ParseSfdOrderPattern(table, "245", "");
  // Both passes use the same table, so the uncompleted state has to be tried first. The pattern is
  // selected inside the loop, after completion has changed the table.
  for (bool completed : {false, true}) {
    if (completed) CompleteSfdOrder(table);
    const SfdOrderPattern& p = SelectSfdOrderPattern(table, "245");
    const std::string_view b = "b", z = "z";
    EXPECT_EQ(SfdOrderTest(p, "a", &b, &z, false), 0);
    // Identical neighbours on both sides must not provoke a move either.
    EXPECT_EQ(SfdOrderTest(p, "z", &b, &b, false), 0);
  }
}

TEST(SubfieldOrderLookup, AmbiguousCodesFollowAPrecedingTitle) {
  SfdOrderTable table;
  SetDefaultSfdOrder(table, FormatFamily::kBibliographic);
  CompleteSfdOrder(table);
  // Counted from 0, the places are $6 at 0, $a at 1, the free group at 2, {eu4} at 3, the title
  // group at 4 and the catch-all added by completion at 5.
  const SfdOrderPattern& p110 = SelectSfdOrderPattern(table, "110");  // 6a{#bcdgkn}{eu4}{!tdf...}
  struct Case {
    const char* code;
    bool t_before;
    int position;
    int kind;
  } const cases[] = {
      {"k", false, 2, sfd_kind::kFree}, {"k", true, 4, sfd_kind::kLead},
      {"a", true, 1, sfd_kind::kOrdered}, {"b", true, 2, sfd_kind::kFree},
      {"x", false, 5, sfd_kind::kFree},  // only the catch-all holds it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + (c.t_before ? " after $t" : ""));
    // $k is listed at 2 and at 4, so t_before moves it from one to the other. $b is listed only at
    // 2 and stays there even after a $t.
    const SfdOrderPlace place = LookupSfdOrder(p110, c.code, c.t_before);
    EXPECT_EQ(place.position, c.position);
    EXPECT_EQ(place.kind, c.kind);
  }
  // A code that no element holds keeps the neutral place.
  SfdOrderTable raw;
  ParseSfdOrderPattern(raw, "245", "ab");
  // In "ab" the last element, $b, is itself at position 1, so the position alone does not show
  // that $z was not found. The empty codes do.
  const SfdOrderPlace none = LookupSfdOrder(raw[0], "z", false);
  EXPECT_EQ(none.position, 1);
  EXPECT_EQ(none.kind, sfd_kind::kLead);
  EXPECT_EQ(none.codes, "");
}

// The load asks the indexed forms for every subfield: they must give what
// the pattern walks give, for every built-in pattern, completed or not.
TEST(SubfieldOrderIndex, AnswersAsThePatternItselfDoes) {
  // Sixteen codes serve in turn as the subfield, its predecessor and its successor. They mix
  // letters, digits and a punctuation mark, so listed and unlisted codes both occur.
  const std::string_view codes = "abdektnpvxz0568?";
  std::vector<SfdOrderTable> tables;
  for (const FormatFamily family : {FormatFamily::kAuthority, FormatFamily::kBibliographic,
                                    FormatFamily::kHoldings, FormatFamily::kOther}) {
    for (const bool completed : {false, true}) {
      SfdOrderTable table;
      SetDefaultSfdOrder(table, family);
      // Each family goes in twice, raw and completed, because completion adds an element to each
      // pattern and the index has to cover both shapes.
      if (completed) CompleteSfdOrder(table);
      tables.push_back(std::move(table));
    }
  }
  SfdOrderTable own;  // ambiguous codes in lead, ordered and free groups
  // Here $t and $k appear in three or more places and $b and $d in two, across lead, ordered, free
  // and "@" groups, which tries the choice between places harder than a single shared code would.
  ParseSfdOrderPattern(own, "130", "6a{!tdf}{kbt}{#bcdgkn}{eu4}k{@kt}");
  ParseSfdOrderPattern(own, "240", "a{#bdn}{!tdn}{#cx}t");  // $d, $n first without a $t
  ParseSfdOrderPattern(own, "245", "");
  // Codes of one group each, in lead, ordered and free groups, a code
  // listed twice among them: ordered within their group by rank alone.
  ParseSfdOrderPattern(own, "250", "a{!pvx}{zebz}0{#58}");
  tables.push_back(own);
  for (const SfdOrderTable& table : tables) {
    for (const SfdOrderPattern& p : table) {
      SCOPED_TRACE(p.tag);
      // The index is built once per pattern and then asked for each code and neighbour pair. It
      // belongs to this p and is passed along with it in the calls below.
      const SfdOrderIndex index = IndexSfdOrderPattern(p);
      for (const char c : codes) {
        const std::string_view code(&c, 1);
        // The indexed form takes codes as unsigned octets; a plain char may be signed, and then
        // values above 127 would turn negative.
        const auto octet = static_cast<unsigned char>(c);
        for (const bool t : {false, true}) {
          const SfdOrderPlace plain = LookupSfdOrder(p, code, t, "?");
          const SfdOrderPlace fast = LookupSfdOrder(p, index, octet, t, "?");
          // Position, kind and codes are compared as one tuple. The fatal form ends the test at
          // the first difference, where thousands of further combinations might repeat it.
          ASSERT_EQ(std::tie(plain.position, plain.kind, plain.codes),
                    std::tie(fast.position, fast.kind, fast.codes))
              << c << t;
          // Both loops run one step past the last code, and that extra step stands for no
          // neighbour. With 16 codes this gives 17 times 17, or 289, neighbour pairs for each code
          // and each value of t.
          for (std::size_t i = 0; i <= codes.size(); ++i) {
            for (std::size_t j = 0; j <= codes.size(); ++j) {
              const std::string_view prev = i < codes.size() ? codes.substr(i, 1) : "";
              const std::string_view next = j < codes.size() ? codes.substr(j, 1) : "";
              // The 0 is only a filler: when prev is empty the call below passes a null pointer,
              // so the octet is not handed over.
              const auto po = static_cast<unsigned char>(prev.empty() ? 0 : prev[0]);
              const auto no = static_cast<unsigned char>(next.empty() ? 0 : next[0]);
              ASSERT_EQ(SfdOrderTest(p, code, prev.empty() ? nullptr : &prev, next.empty() ? nullptr : &next, t),
                        SfdOrderTest(p, index, octet, prev.empty() ? nullptr : &po, next.empty() ? nullptr : &no, t))
                  << c << " prev " << prev << " next " << next << " t " << t;
            }
          }
        }
      }
    }
  }
}

TEST(FieldOrderTables, SwitchesRangesAndCompletion) {
  FldOrderTables t;
  // Pairing for 880 is a switch of the family and not a range, so the range list stays empty and
  // the missing end tag does no harm.
  SetFldOrder(t, FormatFamily::kBibliographic, "880", "", fld_method::kPaired);
  EXPECT_TRUE(t.Switches(FormatFamily::kBibliographic).pairing);
  EXPECT_TRUE(t.Ranges(FormatFamily::kBibliographic).empty());

  // For 600-699 the same call does both: it turns LC pairing on and also adds the range, stored
  // with the generic method.
  SetFldOrder(t, FormatFamily::kBibliographic, "600", "699", fld_method::kPairedLc);
  EXPECT_TRUE(t.Switches(FormatFamily::kBibliographic).lc_pairing);
  ASSERT_EQ(t.Ranges(FormatFamily::kBibliographic).size(), 1u);
  EXPECT_EQ(t.Ranges(FormatFamily::kBibliographic)[0].method, fld_method::kGeneric);

  // The other family shares the holdings switches and clearing it keeps them.
  SetFldOrder(t, FormatFamily::kOther, "880", "880", fld_method::kPaired);
  EXPECT_TRUE(t.Switches(FormatFamily::kHoldings).pairing);
  ClearFldOrder(t, FormatFamily::kOther);
  EXPECT_TRUE(t.Switches(FormatFamily::kHoldings).pairing);
  ClearFldOrder(t, FormatFamily::kBibliographic);
  // Bibliographic clearing does reset pairing, unlike the clearing of the other family just above.
  EXPECT_FALSE(t.Switches(FormatFamily::kBibliographic).pairing);

  // A 000-999 range without ordering does not count as the catch-all, so completion still appends
  // 001-999 in generic order. The second completion finds that range and adds nothing.
  std::vector<FldOrderRange> r{{"000", "999", fld_method::kNone}};
  CompleteFldOrder(r);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1].begin + "-" + r[1].end, "001-999");
  EXPECT_EQ(r[1].method, fld_method::kGeneric);
  CompleteFldOrder(r);
  EXPECT_EQ(r.size(), 2u);

  // Preparing an empty family fills in its two default ranges. The key test for this family shows
  // them at work: 001 is keyed in the first and 245 in the second.
  PrepareFldOrder(t, FormatFamily::kOther);  // empty: its defaults
  EXPECT_EQ(t.Ranges(FormatFamily::kOther).size(), 2u);
}

// Keywords match without regard to case, and short forms such as "t" and "ind2" are accepted.
// Blanks are not trimmed, so " Tag" and "TAG " are unknown and fall to 2, the generic method. A
// digit is not read as a method number: "7" gives 1.
TEST(FieldOrderKeywords, MapToSortMethods) {
  struct Case {
    const char* keyword;
    int method;
  } const cases[] = {
      {"Tag", 6},        {"t", 6},       {"7", 1},         {"ind2", 3},  {"Indicator1", 11},
      {"nuc", 4},        {"Sfd2", 14},   {"SFD8", 7},      {"ref", 5},   {"Paired", 8},
      {"paired lc", 10}, {"P LC", 10},   {"rda33x", 12},   {"SubfieldC", 13},
      {"Generic", 2},    {"", 2},        {" Tag", 2},      {"TAG ", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyword);
    EXPECT_EQ(FldOrderMethodFromKeyword(c.keyword), c.method);
  }
}

// One field and the sort key expected for it. The indicators go in exactly as written, so a row
// can pass fewer than two, and an octet that cannot be printed shows in the key as a form like
// <FF>.
struct KeyCase {
  const char* name;
  const char* tag;
  const char* ind;
  const char* text;  // "$" = delimiter
  const char* key;   // as Show writes it
};

void ExpectKeys(const FldOrderTables& t, FormatFamily family, const FldOrderKeyEnv& env,
                std::initializer_list<KeyCase> cases) {
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The key is passed through Show so that delimiters compare as "$". The check is not fatal, so
    // the remaining rows still run after a mismatch.
    EXPECT_EQ(Show(FldOrderKey(t, family, env, c.tag, c.ind, Dollars(c.text))), c.key);
  }
}

// A key starts with the position of the matching range in three digits, followed by what that
// range sorts by: 245 by tag gives 001 and 245, and 500 in generic order gives 002 and its first
// digit 5. A tag outside the ranges gets the position after the last one, so 720 becomes 0107.
TEST(FieldOrderKey, BibliographicDefaults) {
  FldOrderTables t;
  SetDefaultFldOrder(t, FormatFamily::kBibliographic);
  // A linked field adds $6 and its occurrence number, and its 880 takes the partner's key plus "
  // G". So 001245$6001 is directly followed by 001245$6001 G, and the pair stays together. For a
  // second indicator of 7 the source in $2 decides: lcsh gives 0, mesh gives 2, and another code
  // such as fast is used as it stands. A 700 with $t ends in T and one without in a blank, which
  // puts plain names first.
  ExpectKeys(t, FormatFamily::kBibliographic, TestEnv(),
             {
                 {"245 by tag", "245", "10", "$aTitle", "001245"},
                 {"245 linked to its 880", "245", "10", "$6880-01$aTitle", "001245$6001"},
                 {"880 keyed as its partner", "880", "10", "$6245-01/(N$aTitle",
                  "001245$6001 G"},
                 {"880 occurrence 00", "880", "10", "$6245-00$aT", "001245$600 G"},
                 {"880 $6 without occurrence", "880", "10", "$6245$aT", "001245"},
                 {"occurrence over 999 keeps three digits", "245", "10", "$6880-1234$aT",
                  "001245$6234"},
                 {"500 generic", "500", "  ", "$aNote", "0025"},
                 {"650 second indicator 0", "650", " 0", "$aX", "0030"},
                 {"650 second indicator 4", "650", " 4", "$aX", "0034"},
                 {"650 _7 lcsh", "650", " 7", "$aX$2lcsh", "00370"},
                 {"650 _7 mesh", "650", " 7", "$aX$2mesh", "00372"},
                 {"650 _7 other thesaurus", "650", " 7", "$aX$2fast", "0037fast"},
                 {"650 _7 without $2", "650", " 7", "$aX", "0037"},
                 {"653 blank second indicator", "653", "  ", "$aX", "0039"},
                 {"651 blank second indicator", "651", "  ", "$aX", "003<FF>"},
                 {"654 looks at $2 whatever the indicator", "654", "  ", "$aX$2nal", "003<FF>3"},
                 // Indicators as passed: no second one is no blank.
                 {"650 with one indicator", "650", "1", "$aX", "003"},
                 {"650 without indicators", "650", "", "$aX", "003"},
                 {"654 with one indicator reads $2", "654", "1", "$aX$2nal", "0033"},
                 {"656 falls in 652-699", "656", " 7", "$aX", "004656"},
                 {"700 name", "700", "1 ", "$aName", "0057 "},
                 {"700 name/title", "700", "1 ", "$aName$tTitle", "0057T"},
                 {"720 outside every range", "720", "  ", "$aX", "0107"},
                 {"800", "800", "1 ", "$aX", "0098"},
                 {"850", "850", "  ", "$aX", "0108"},
             });
}

TEST(FieldOrderKey, LcPairingReadsSecondIndicator4As0For6XXPartners) {
  FldOrderTables t;
  SetDefaultFldOrder(t, FormatFamily::kBibliographic);
  ExpectKeys(t, FormatFamily::kBibliographic, TestEnv(),
             {{"pairing only", "880", "04", "$6650-02$aX", "0034$6002 G"}});
  // This adds LC pairing to the defaults already set. The 880 linked to 650 then gets 0030 where
  // it had 0034, so it sorts with partners whose second indicator is 0.
  SetFldOrder(t, FormatFamily::kBibliographic, "880", "880", fld_method::kPairedLc);
  ExpectKeys(t, FormatFamily::kBibliographic, TestEnv(),
             {{"LC pairing", "880", "04", "$6650-02$aX", "0030$6002 G"},
              {"LC pairing, not 6XX", "880", "14", "$6700-02$aX", "0057 $6002 G"}});
}

TEST(FieldOrderKey, AuthorityHoldingsAndOtherDefaults) {
  FldOrderTables t;
  for (FormatFamily f : {FormatFamily::kAuthority, FormatFamily::kHoldings, FormatFamily::kOther})
    SetDefaultFldOrder(t, f);
  // In the 400 keys the first character of $w, or "n" when there is no $w, stands before the
  // normalized heading, wherever $w occurs in the field. The text of $5 stays out. When $w is the
  // only subfield, its own text serves as the heading.
  ExpectKeys(t, FormatFamily::kAuthority, TestEnv(),
             {
                 {"400 without $w", "400", "1 ", "$aSmith, John$d1900-", "0024nSMITH, JOHN 1900-"},
                 {"400 with $w at the start", "400", "1 ", "$wa$aSmith$5DLC", "0024aSMITH"},
                 {"400 with $w later", "400", "1 ", "$aSmith$wa", "0024aSMITH"},
                 {"400 with $w alone", "400", "1 ", "$wnnaa", "0024nNNAA"},
                 {"700 by second indicator", "700", " 0", "$aX", "0110"},
                 {"642 local $5 without institution", "642", "  ", "$a1$5DLC", "005642"},
             });
  // The link number from $8 is padded to three digits so that it sorts correctly as text: 12.3
  // becomes 012.3, after 001.1. A field without $8 gets 000 and comes first.
  ExpectKeys(t, FormatFamily::kHoldings, TestEnv(),
             {
                 {"853 $8 1", "853", "  ", "$81$av.", "002001"},
                 {"853 $8 1.1", "853", "  ", "$81.1$av.", "002001.1853"},
                 {"853 $8 12.3", "853", "  ", "$812.3", "002012.3853"},
                 {"853 without $8", "853", "  ", "$av.", "002000"},
                 {"852 by tag", "852", "  ", "$aX", "001852"},
             });
  ExpectKeys(t, FormatFamily::kOther, TestEnv(),
             {
                 {"001 by tag", "001", "", "123", "001001"},
                 {"245 generic", "245", "10", "$aT", "0022"},
                 {"000 after every range", "000", "", "x", "0030"},
             });
}

TEST(FieldOrderKey, InstitutionSubfield5) {
  FldOrderTables t;
  SetDefaultFldOrder(t, FormatFamily::kAuthority);
  FldOrderKeyEnv env = TestEnv();
  // With an institution set, a 642 key gets one more digit: 5 for the own symbol, 6 for a form in
  // the local $5 list and 9 for another institution or no $5. In the first row DLC comes before
  // OrU and the key still ends in 5, so a match in a later $5 counts.
  env.nuc = "(OrU) OrU-L";
  const std::string local5 = Dollars("$5(OrU) $5OrU-L");
  env.local5_list = local5;
  ExpectKeys(t, FormatFamily::kAuthority, env,
             {
                 {"own symbol in parentheses", "642", "  ", "$a1$5DLC$5 OrU ", "0056425"},
                 {"local $5 form", "642", "  ", "$a1$5OrU-L", "0056426"},
                 {"other institution", "642", "  ", "$a1$5DLC", "0056429"},
                 {"no $5", "642", "  ", "$a1", "0056429"},
             });
}

TEST(FieldOrderKey, SubfieldMethodsAndConstructionTable) {
  FldOrderTables t;
  // Positions follow the order of these calls and not the tags: 336-338 is 001, 100 is 002, 260 is
  // 003, 084 is 004 and 500 is 005. The 880 call takes no position, but it turns on the pairing
  // that gives the 260 row its $6001 suffix.
  SetFldOrder(t, FormatFamily::kBibliographic, "336", "338", fld_method::kRda33X);
  SetFldOrder(t, FormatFamily::kBibliographic, "100", "100", fld_method::kFirstIndicator);
  SetFldOrder(t, FormatFamily::kBibliographic, "260", "260", fld_method::kSubfieldC);
  SetFldOrder(t, FormatFamily::kBibliographic, "084", "084", fld_method::kSubfield2);
  SetFldOrder(t, FormatFamily::kBibliographic, "500", "500", 42);
  SetFldOrder(t, FormatFamily::kBibliographic, "880", "880", fld_method::kPaired);
  // A missing subfield has a filler in the key: "*" for $3, eight zeros for $c and a single 0 for
  // $2. In ASCII "*" sorts before digits and letters, so a 33X without $3 precedes those that have
  // one.
  ExpectKeys(t, FormatFamily::kBibliographic, TestEnv(),
             {
                 {"33X with $3", "336", "  ", "$atext$3 vol. 1 $2rdacontent", "001VOL. 1336"},
                 {"33X without $3", "337", "  ", "$aunmediated", "001*337"},
                 {"first indicator", "100", "1 ", "$aX", "0021"},
                 {"$c untrimmed", "260", "  ", "$aP$c 1999.$6880-01", "003 1999.$6001"},
                 {"no $c", "260", "  ", "$aP", "00300000000"},
                 {"$2 trimmed", "084", "  ", "$a1$2 rvk ", "004rvk084"},
                 {"no $2", "084", "  ", "$a1", "0040084"},
                 {"unknown method: position alone", "500", "  ", "$aX", "005"},
             });

  // The 000-999 range without ordering takes each tag, and its key is a bare "*" with no position.
  // Pairing is switched on here, yet the $6 link adds nothing.
  FldOrderTables built;  // as a new record object holds them
  SetFldOrder(built, FormatFamily::kBibliographic, "000", "999", fld_method::kNone);
  SetFldOrder(built, FormatFamily::kBibliographic, "880", "", fld_method::kPaired);
  ExpectKeys(built, FormatFamily::kBibliographic, TestEnv(),
             {{"no ordering, suffix dropped", "245", "10", "$6880-01$aT", "*"}});

  // With no ranges at all the position is 000 and nothing follows it, unlike a tag that misses
  // existing ranges, which gets the next position and a generic digit.
  FldOrderTables none;
  ExpectKeys(none, FormatFamily::kAuthority, TestEnv(), {{"empty table", "100", "1 ", "$aX", "000"}});
}

}  // namespace
}  // namespace quillmend::marc
