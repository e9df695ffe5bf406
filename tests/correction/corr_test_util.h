// Test helpers for the correction engine: an engine with a private settings
// folder, the friend that reaches its private members, and the line form of
// records from the record tests ("650  0$aCats$xHumor", "$" for the
// delimiter).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "common/component_error.h"
#include "common/context.h"
#include "correction/marc_corr_class_utf8.h"
#include "marc/record_test_util.h"

namespace quillmend::correction {

// The private members the tests look at or call.
struct MarcCorrClassUtf8TestAccess {
  using PassCall = MarcCorrClassUtf8::PassCall;
  using PassKind = MarcCorrClassUtf8::PassKind;
  // This is a reference into the engine, so a later preparation shows through it; copy what has to
  // be compared across two definitions.
  static const MarcCorrClassUtf8::Prepared& Prepared(const MarcCorrClassUtf8& e) { return e.prep_; }
  // Runs the preparation step by itself, so a test can look at its code and at the prepared
  // definition without passing in a record.
  static int Prepare(MarcCorrClassUtf8& e) { return e.PrepareDefinition(); }
  static bool DefinitionChanged(const MarcCorrClassUtf8& e) { return e.definition_changed_; }
  static std::pair<std::string, std::string> NewTitlePart(const MarcCorrClassUtf8& e) {
    return {e.new_title_part_, e.new_title_part_form_};
  }
  // Despite the name, the pair holds both sources: the old one first, the new one second.
  static std::pair<std::string, std::string> OldSubjectSource(const MarcCorrClassUtf8& e) {
    return {e.old_subject_source_, e.new_subject_source_};
  }
  static void AddLogMessage(MarcCorrClassUtf8& e, std::string_view ot, std::string_view oi, std::string_view of,
                            std::string_view nt, std::string_view ni, std::string_view nf) {
    // The order is old tag, indicators and field, then the same three for the new side. For an
    // added field the field itself goes on the old side, followed by "...", ".." and the
    // placeholder text.
    e.AddLogMessage(ot, oi, of, nt, ni, nf);
  }
  static std::vector<SubfieldPatternEntry> ParseSubfieldPattern(const MarcCorrClassUtf8& e, std::string_view p) {
    // The engine fills a vector passed by reference. Starting from an empty one here means that
    // the result holds the entries of this pattern and nothing from an earlier call.
    std::vector<SubfieldPatternEntry> out;
    e.ParseSubfieldPattern(p, out);
    return out;
  }
  static std::vector<SubfieldPatternEntry> ParseOldSubfieldPattern(const MarcCorrClassUtf8& e, std::string_view p) {
    std::vector<SubfieldPatternEntry> out;
    e.ParseOldSubfieldPattern(p, out);
    return out;
  }
  static std::vector<CaptionPatternEntry> ParseCaptionPattern(const MarcCorrClassUtf8& e, std::string_view c) {
    std::vector<CaptionPatternEntry> out;
    // The output vector comes first in this call, the other way round from the two subfield
    // parsers above.
    e.ParseCaptionPattern(out, c);
    return out;
  }
  static const std::vector<std::string>& FirstOrderSubdivisions(const MarcCorrClassUtf8& e) {
    return e.first_order_subdivisions_;
  }
  static int StarSubfieldNumber(const MarcCorrClassUtf8& e) { return e.star_subfield_number_; }
  static void ApplyVolumeCaptionEquivalents(const MarcCorrClassUtf8& e, std::string& text) {
    // The text is edited in place, so the caller passes a named string and reads the result from
    // it.
    e.ApplyVolumeCaptionEquivalents(text);
  }
  static void RecordPasses(MarcCorrClassUtf8& e, std::function<int(const PassCall&)> recorder) {
    // The engine keeps the recorder after this returns. A lambda that captures locals by reference
    // must therefore not be called once those locals are gone. The int it returns goes back to the
    // code that called it.
    e.pass_recorder_ = std::move(recorder);
  }
  // The pointer is followed without a check, so the engine must hold a record object by then.
  // Changes made through the reference are made to the engine's own record.
  static marc::Utf8MarcRecordClass& Record(MarcCorrClassUtf8& e) { return *e.record_; }
  static const std::string& DirectFormCache(const MarcCorrClassUtf8& e, const std::string& key) {
    // at() throws std::out_of_range for a key that is not cached, so a missing entry fails the
    // test instead of being created empty, as operator[] would do.
    return e.direct_form_cache_.at(key);
  }
  static const std::string& IndirectFormCache(const MarcCorrClassUtf8& e, const std::string& key) {
    return e.indirect_form_cache_.at(key);
  }
  // Sets the two current texts and leaves the caches read by the functions above alone.
  static void SetPlaceNameTexts(MarcCorrClassUtf8& e, std::string direct, std::string indirect) {
    e.direct_form_ = std::move(direct);
    e.indirect_form_ = std::move(indirect);
  }
  // The field helpers, on the engine's record object.
  static bool IsFieldAlreadyPresent(MarcCorrClassUtf8& e, std::string_view t, std::string_view i,
                                    std::string_view x) {
    return e.IsFieldAlreadyPresent(t, i, x);
  }
  static void PrepareIndicatorPattern(const MarcCorrClassUtf8& e, std::string_view type, std::string_view tag,
                                      std::string& pattern, std::string_view indicators, std::string& text) {
    // Both pattern and text are passed on by reference, so the engine can write to them; the
    // caller reads them after the call.
    e.PrepareIndicatorPattern(type, tag, pattern, indicators, text);
  }
  static bool DoIndicatorsMatch(MarcCorrClassUtf8& e, std::string_view t, std::string_view i, std::string_view x) {
    return e.DoIndicatorsMatch(t, i, x);
  }
  static bool Delete880Partner(MarcCorrClassUtf8& e) { return e.Delete880Partner(); }
  // Gives the field helpers the old tag and indicators they would otherwise take from a running
  // pass, so that they can be called alone.
  static void SetWork(MarcCorrClassUtf8& e, std::string old_tag, std::string old_indicators) {
    e.work_old_tag_ = std::move(old_tag);
    e.work_old_indicators_ = std::move(old_indicators);
  }
  static const std::string& WorkOldIndicators(const MarcCorrClassUtf8& e) { return e.work_old_indicators_; }

  // The heading passes' helpers.
  using FieldChange = MarcCorrClassUtf8::FieldChange;
  // The writable counterpart of Prepared: a test can set single prepared values by hand without
  // running PrepareDefinition.
  static MarcCorrClassUtf8::Prepared& MutablePrepared(MarcCorrClassUtf8& e) { return e.prep_; }
  // The new side of the working state, plus the list of tags to examine. SetWork fills the old
  // side; a helper that reads both needs both calls.
  static void SetWorkNew(MarcCorrClassUtf8& e, std::string tag, std::string indicators, std::string tags) {
    e.work_new_tag_ = std::move(tag);
    e.work_new_indicators_ = std::move(indicators);
    e.tags_to_examine_ = std::move(tags);
  }
  static void SetIsbdPunctuation(MarcCorrClassUtf8& e, bool v) { e.isbd_punctuation_ = v; }
  static bool Linked880NeedsReview(const MarcCorrClassUtf8& e) { return e.linked_880_needs_review_; }
  // Lets a test check several helper calls on one engine without the flag of an earlier call
  // showing in a later one.
  static void ClearReview(MarcCorrClassUtf8& e) { e.linked_880_needs_review_ = false; }
  static std::string MergeNumberingIntoV(const MarcCorrClassUtf8& e, std::string& next, std::string_view rest) {
    // Besides the returned text, next is passed by reference and may differ afterwards, so check
    // both.
    return e.MergeNumberingIntoV(next, rest);
  }
  static std::string PreserveVXCoding(const MarcCorrClassUtf8& e, std::string_view old_form, std::string_view text) {
    return e.PreserveVXCoding(old_form, text);
  }
  static std::string AppendRestWithPunctuation(const MarcCorrClassUtf8& e, std::string_view tag, std::string_view text,
                                               std::string& rest, std::string_view next, bool name_title,
                                               bool series) {
    return e.AppendRestWithPunctuation(tag, text, rest, next, name_title, series);
  }
  static std::string AddTerminalFullStop(const MarcCorrClassUtf8& e, std::string_view text) {
    return e.AddTerminalFullStop(text);
  }
  static int ChangeOneField(MarcCorrClassUtf8& e, FieldChange& change) { return e.ChangeOneField(change); }
  static void RecaptionSeriesNumbering(const MarcCorrClassUtf8& e, std::string_view tag, std::string& text) {
    e.RecaptionSeriesNumbering(tag, text);
  }
  static void SetPartnerIndicators(MarcCorrClassUtf8& e, std::string_view ind) { e.SetPartnerIndicators(ind); }
  static void CopyCodedSubfieldsToPartner(MarcCorrClassUtf8& e, std::string old_text) {
    e.CopyCodedSubfieldsToPartner(old_text);
  }
  static const std::vector<FloatingSubfield>& FloatingSubfields(const MarcCorrClassUtf8& e) {
    return e.floating_subfields_;
  }
  static std::string DuplicateComparisonForm(const MarcCorrClassUtf8& e, std::string_view tag, std::string text) {
    return e.DuplicateComparisonForm(tag, std::move(text));
  }
  static void CleanUpAfterFieldChange(MarcCorrClassUtf8& e, int saved, int added, std::string_view tag,
                                      std::string_view ind, std::string_view text) {
    e.CleanUpAfterFieldChange(saved, added, tag, ind, text);
  }
  static bool MatchInitialArticlePrefix(MarcCorrClassUtf8& e, std::string_view form, std::string_view text,
                                        std::string& article, int length) {
    return e.MatchInitialArticlePrefix(form, text, article, length);
  }
  static bool ExtractTrailingNumbering(MarcCorrClassUtf8& e, std::string_view form, std::string_view text,
                                       std::string& numbering, int start) {
    return e.ExtractTrailingNumbering(form, text, numbering, start);
  }
  static bool IsLinkedVernacularField(MarcCorrClassUtf8& e, std::string_view tags) {
    return e.IsLinkedVernacularField(tags);
  }
  // The engine's function is static and works purely on the three strings, which is why no engine
  // is passed. Repeated calls can walk through a field because rest is handed back by reference.
  static void TakeNextSubfield(std::string& rest, std::string& text, std::string& next) {
    MarcCorrClassUtf8::TakeNextSubfield(rest, text, next);
  }
  static void FillNewHeadingPattern(MarcCorrClassUtf8& e, std::string& text,
                                    const std::vector<SubfieldPatternEntry>& pattern) {
    e.FillNewHeadingPattern(text, pattern);
  }
  static void SetFloatingSubfields(MarcCorrClassUtf8& e, std::vector<FloatingSubfield> v) {
    // Replaces the whole list, so entries left by an earlier call do not remain.
    e.floating_subfields_ = std::move(v);
  }
};

namespace testing {

using marc::testing::BuildRecord;
using marc::testing::Dollars;
using marc::testing::Show;

// "$" written for the delimiter.
inline std::string D(std::string_view s) { return Dollars(s); }

// The octets of the file `name` of the scenarios' folder,
// tests/data/correction.
inline std::string ScenarioFile(std::string_view name) {
  // Binary mode keeps the octets as they are in the file. A file that cannot be opened gives an
  // empty string and no error here, so a wrong name shows up as a failure further on in the test.
  std::ifstream in(std::string(QM_TEST_DATA_DIR) + "/correction/" + std::string(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A private settings folder for one test, removed at its end.
class SettingsFolder {
 public:
  SettingsFolder() {
    // mkdtemp writes the unique name over the six X's, so the template must be a writable array
    // and not a pointer to a literal.
    char templ[] = "/tmp/qm-correction-XXXXXX";
    const char* made = ::mkdtemp(templ);
    // An empty name stands for a folder that could not be made; the destructor then has nothing to
    // remove.
    context_.settings_folder = made != nullptr ? made : "";
  }
  // A copy would name the same folder, and whichever object was destroyed first would remove it
  // under the other.
  SettingsFolder(const SettingsFolder&) = delete;
  SettingsFolder& operator=(const SettingsFolder&) = delete;
  ~SettingsFolder() {
    // The overload with an error code reports a failed removal without throwing, which a
    // destructor must not do.
    std::error_code ec;
    if (!context_.settings_folder.empty()) std::filesystem::remove_all(context_.settings_folder, ec);
  }
  Context& context() { return context_; }
  void Write(const std::string& name, std::string_view text) {
    // An existing file of that name is replaced, not appended to.
    std::ofstream out(context_.settings_folder + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }

 private:
  Context context_;
};

// An engine in UTF-8 with a private settings folder.
class EngineTest : public ::testing::Test {
 protected:
  EngineTest() : engine_(std::make_unique<MarcCorrClassUtf8>(settings_.context())) { engine_->CharacterSet("U"); }
  MarcCorrClassUtf8& engine() { return *engine_; }

  // The error number and text a call raises; {0, ""} when it raises none.
  template <typename Call>
  static std::pair<int, std::string> Raised(Call&& call) {
    try {
      call();
    } catch (const ComponentError& e) {
      // Checked for each ComponentError caught; an exception of another type is not caught here
      // and leaves the helper.
      EXPECT_EQ(e.Source(), kCorrectionSource);
      return {e.Number(), e.Text()};
    }
    return {0, ""};
  }

  // A heading correction as the application sets one: blank indicators,
  // "$" for the delimiter, the subject system "a".
  void Define(std::string_view old_tag, std::string_view old_field, std::string_view new_tag,
              std::string_view new_field, int action = 0) {
    // Reset comes first so that what follows belongs to the new definition. Anything beyond the
    // defaults, such as indicators "1 " for a personal name, a geographic pair or a switch, has to
    // be set after Define returns.
    engine().Reset();
    engine().ActionType(action);
    engine().OldTag(old_tag);
    engine().OldIndicators("  ");
    // The text is written with "$" and turned into delimiters here, so callers pass "$xHistory" as
    // it is. Text handed straight to the engine needs its own D().
    engine().OldField(D(old_field));
    engine().NewTag(new_tag);
    engine().NewIndicators("  ");
    engine().NewField(D(new_field));
    engine().OldAuthoritySubjectSystemCode("a");
  }

  // The live fields of a record object as "tag ind text" lines ("$" for the
  // delimiter), control fields with `controls`.
  static std::vector<std::string> FieldLines(marc::Utf8MarcRecordClass& r, bool controls = true) {
    std::vector<std::string> out;
    // A record with no field to move to gives an empty list instead of an error.
    if (r.FldMoveTop())
      while (r.FldMoveNext(true))
        if (controls || !r.FldTag().starts_with("00"))
          out.push_back(r.FldTag() + " " + r.FldInd() + " " + Show(r.FldText()));
    return out;
  }

  // ChangeThisRecord on a record of these lines: the code, the data fields
  // of the record it hands back, the change log. The text comes back
  // changed exactly for 0 and 2.
  struct Outcome {
    // 0 means changed, 1 nothing changed, 2 changed with a linked 880 left to review.
    int result;
    std::vector<std::string> fields;
    std::vector<std::string> log;
  };
  Outcome Apply(const std::vector<std::string>& lines, std::string_view leader = marc::testing::kBibLeader) {
    return ApplyTo(BuildRecord(lines, leader));
  }
  // The same on a record in exchange format.
  Outcome ApplyTo(std::string record) {
    // ChangeThisRecord writes into the string it is given, so the original must be copied first to
    // be compared below.
    const std::string before = record;
    Outcome o;
    o.result = engine().ChangeThisRecord(record);
    // Compares two truth values, so it fails both when the text changed under another code and
    // when 0 or 2 came back with the text untouched.
    EXPECT_EQ(record != before, o.result == 0 || o.result == 2);
    // A fresh record object reads the returned text, so the fields compared are those in the
    // record handed back and not the engine's internal state.
    marc::Utf8MarcRecordClass r;
    r.MarcRecordIn(record);
    // Control fields are left out, which is why expected lists do not repeat the 001.
    o.fields = FieldLines(r, false);
    o.log = Log();
    return o;
  }

  // The change log as "old tag|ind|field -> new tag|ind|field" lines, "$"
  // for the delimiter.
  std::vector<std::string> Log() {
    std::vector<std::string> out;
    // Entries are numbered from 1, and LogMessageNumber selects the one that the getters below
    // read. Afterwards the last entry stays selected, so a test that needs another must select it
    // again.
    for (int n = 1; n <= engine().LogMessageCount(); ++n) {
      engine().LogMessageNumber(n);
      out.push_back(engine().LogMessageOldTag() + "|" + engine().LogMessageOldIndicators() + "|" +
                    Show(engine().LogMessageOldField()) + " -> " + engine().LogMessageNewTag() + "|" +
                    engine().LogMessageNewIndicators() + "|" + Show(engine().LogMessageNewField()));
    }
    return out;
  }

  // Members are built in the order declared and destroyed in reverse. The settings folder has to
  // stay in front of the engine, which is constructed from its context and must be gone before the
  // folder is removed.
  SettingsFolder settings_;
  std::unique_ptr<MarcCorrClassUtf8> engine_;
};

}  // namespace testing
}  // namespace quillmend::correction
