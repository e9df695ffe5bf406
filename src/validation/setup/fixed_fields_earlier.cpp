// Fixed-field definitions of the ILS's earlier layout (releases before
// 2000). Which elements exist is built in, as element lists ("000Status 5 1
// 1": the section holding the codes, the 0-based position, the length and
// the element type); the codes come from the ILS's fixed-field files, its
// country and language files, or, for elements those files lack, from the
// component's supplement files. Release 1999 keeps more of them in the
// ILS's files than the releases before it.
#include "validation/orvik_class_utf8.h"

#include <string>
#include <vector>

#include "common/ini.h"
#include "validation/setup/validator_internal.h"

namespace quillmend::validation {
namespace {

// Where an element list's code sections are.
enum class CodeFile {
  kFixedFieldFile,  // the kind's ILS fixed-field file
  kSupplement,      // the kind's supplement file
  kByRelease,       // the ILS file from release 1999 on, the supplement before
  kCountry,
  kLanguage,
};

// items views a string literal, which lives as long as the program. Each item is "name position
// length type", with "//" between items.
struct ElementList {
  std::string_view items;
  CodeFile file;
};

struct Category007 {
  char letter;
  std::vector<ElementList> lists;
};

// The 007 categories and their lists; "r" differs by release (below).
const std::vector<Category007>& Categories007() {
  // Built at the first call and kept from then on. "ComputerImageBitDepth 6 3 8" is 007/06-08 with
  // element type 8, stored as start 7 and length 3. Types other than 1 match what CodedType gives
  // the 2000 layout for the same category and position, so the two have to be changed together.
  // Lists are read in the order written, which is also the order of the elements in the
  // definition.
  static const std::vector<Category007> kCategories = {
      {'a', {{"MapMaterial 1 1 1//MapAspect 2 1 1//MapColor 3 1 1//MapMedium 4 1 1//MapReproduction 5 1 1//"
              "MapDetails 6 1 1//MapPosNeg 7 1 1",
              CodeFile::kFixedFieldFile}}},
      {'c',
       {{"ComputerMaterial 1 1 1//ComputerReproduction 2 1 1//ComputerColor 3 1 1//ComputerDimensions 4 1 1//"
         "ComputerSound 5 1 1",
         CodeFile::kFixedFieldFile},
        {"ComputerImageBitDepth 6 3 8//ComputerFileFormats 9 1 1//ComputerQATarget 10 1 1//"
         "ComputerAntecedent 11 1 1//ComputerCompression 12 1 1//ComputerReformattingQuality 13 1 1",
         CodeFile::kByRelease}}},
      {'d', {{"GlobeMaterial 1 1 1//GlobeAspect 2 1 1//GlobeColor 3 1 1//GlobeMedium 4 1 1//"
              "GlobeReproduction 5 1 1",
              CodeFile::kFixedFieldFile}}},
      {'f', {{"TacMaterial 1 1 1//TacBrailleWriting 3 2 2//TacContraction 5 1 1//TacBrailleMusic 6 3 2//"
              "TacSpecPhysicalChar 9 1 1",
              CodeFile::kByRelease}}},
      {'g', {{"ProjGraphMaterial 1 1 1//ProjGraphAspect 2 1 1//ProjGraphColor 3 1 1//ProjGraphEmulsion 4 1 1//"
              "ProjGraphSound 5 1 1//ProjGraphMedium 6 1 1//ProjGraphDimensions 7 1 1//ProjGraphSupport 8 1 1",
              CodeFile::kFixedFieldFile}}},
      {'h', {{"MicroformMaterial 1 1 1//MicroformAspect 2 1 1//MicroformPosNeg 3 1 1//MicroformDimensions 4 1 1//"
              "MicroformRange 5 1 1//MicroformColor 9 1 1//MicroformEmulsion 10 1 1//"
              "MicroformGeneration 11 1 1//MicroformBase 12 1 1",
              CodeFile::kFixedFieldFile}}},
      {'k', {{"NonProjMaterial 1 1 1//NonProjAspect 2 1 1//NonProjColor 3 1 1//NonProjPrimary 4 1 1//"
              "NonProjSecondary 5 1 1",
              CodeFile::kFixedFieldFile}}},
      {'m',
       {{"MotionPicMaterial 1 1 1//MotionPicAspect 2 1 1//MotionPicColor 3 1 1//MotionPicFormat 4 1 1//"
         "MotionPicSound 5 1 1//MotionPicMedium 6 1 1//MotionPicDimensions 7 1 1//"
         "MotionPicConfiguration 8 1 1//MotionPicElements 9 1 1//MotionPicPosNeg 10 1 1//"
         "MotionPicGeneration 11 1 1//MotionPicBase 12 1 1//MotionPicCategories 13 1 1//"
         "MotionPicColorStock 14 1 1//MotionPicDeterioration 15 1 1//MotionPicCompleteness 16 1 1",
         CodeFile::kFixedFieldFile},
        {"MotionPicInspection 17 6 2", CodeFile::kSupplement}}},
      {'o', {{"KitMaterial 1 1 1", CodeFile::kByRelease}}},
      {'q', {{"NotatedMusicMaterialMaterial 1 1 1", CodeFile::kByRelease}}},
      {'r', {}},
      {'s', {{"SoundMaterial 1 1 1//SoundAspect 2 1 1//SoundSpeed 3 1 1//SoundPlaybackChannel 4 1 1//"
              "SoundGroove 5 1 1//SoundDimensions 6 1 1//SoundTapeWidth 7 1 1//SoundTapeConfiguration 8 1 1//"
              "SoundKindOfDisc 9 1 1//SoundKindOfMaterial 10 1 1//SoundKindOfCutting 11 1 1//"
              "SoundPlaybackCharacter 12 1 1//SoundCapture 13 1 1",
              CodeFile::kFixedFieldFile}}},
      {'t', {{"TextMaterial 1 1 1", CodeFile::kFixedFieldFile}}},
      {'v', {{"VideoMaterial 1 1 1//VideoAspect 2 1 1//VideoColor 3 1 1//VideoFormat 4 1 1//VideoSound 5 1 1//"
              "VideoMedium 6 1 1//VideoDimensions 7 1 1//VideoPlayback 8 1 1",
              CodeFile::kFixedFieldFile}}},
      {'z', {{"UnspecifiedMaterial 1 1 1", CodeFile::kFixedFieldFile}}},
  };
  return kCategories;
}

// The names are section names in the supplement file and must match it exactly; a name that is not
// found adds no element. Position 2 is missing here, so 007/02 keeps its blank in the mask.
constexpr std::string_view kRemoteSensing1999 =
    "RemoteSensImageMaterial 1 1 1//RemoteSensImageAltitude 3 1 1//RemoteSensImageAttitude 4 1 1//"
    "RemoteSensImageCloud 5 1 1//RemoteSensImageConstruction 6 1 1//RemoteSensImageUse 7 1 1//"
    "RemoteSensImageSensor 8 1 1//RemoteSensImageData 9 2 1";
// This list does have an element at position 2, which marks 007/02 as defined for the releases
// before 1999.
constexpr std::string_view kRemoteSensingBefore1999 =
    "RemoteSMD 1 1 1//RemoteAspect 2 1 1//RemoteAltitude 3 1 1//RemoteAttitude 4 1 1//RemoteCloudCover 5 1 1//"
    "RemotePlatformConstruction 6 1 1//RemotePlatformUse 7 1 1//RemoteSensor 8 1 1//RemoteDataType 9 2 1";

// What one material adds to the elements common to all bibliographic 008 fields. Its format must
// be a single letter, because Derive006Definitions picks the materials by that.
struct Material008 {
  std::string_view format;
  std::vector<ElementList> lists;
  // The list that differs by release: 1999, and before.
  std::string_view item_1999;
  // Used just when item_1999 is filled as well; Read008Definitions tests that one to learn whether
  // the releases differ.
  std::string_view item_before_1999;
};

// Positions a list leaves out are undefined for that material. Music, for instance, names nothing
// at 21 or at 32-34, and the common elements do not cover those places either. "BooksContents 24 4
// 2" is 008/24-27 with type 2, stored as start 25; types other than 1 agree with the table in
// CodedType.
const std::vector<Material008>& Materials008() {
  static const std::vector<Material008> kMaterials = {
      {"B",
       {{"BooksIllustrations 18 4 2//BooksAudience 22 1 1//BooksItem 23 1 1//BooksContents 24 4 2//"
         "BooksGovtPub 28 1 1//BooksConfPub 29 1 1//BooksFestschrift 30 1 1//BooksIndex 31 1 1//"
         "BooksLiteraryForm 33 1 1//BooksBiography 34 1 1",
         CodeFile::kFixedFieldFile}},
       {},
       {}},
      {"D",
       {{"ComputerFrequency 18 1 1//ComputerRegularity 19 1 1//ComputerAudience 22 1 1//"
         "ComputerTypeOfFile 26 1 1//ComputerGovtPub 28 1 1",
         CodeFile::kFixedFieldFile}},
       {},
       {}},
      {"F",
       {{"VisualRunningTime 18 3 3//VisualAudience 22 1 1//VisualMatter 23 5 2//VisualGovtPub 28 1 1//"
         "VisualMaterial 33 1 1//VisualTechnique 34 1 1",
         CodeFile::kFixedFieldFile}},
       "VisualItem 29 1 1",
       "VisualForm 29 1 1"},
      {"M",
       {{"MusicComposition 18 2 1//MusicFormat 20 1 1//MusicAudience 22 1 1//MusicItem 23 1 1//"
         "MusicMatter 24 6 2//MusicText 30 2 2",
         CodeFile::kFixedFieldFile}},
       {},
       {}},
      {"P",
       {{"MapsRelief 18 4 2//MapsProjection 22 2 1//MapsPrimeMeridian 24 1 1//MapsMaterial 25 1 1//"
         "MapsGovtPub 28 1 1//MapsIndex 31 1 1//MapsFormat 33 2 2",
         CodeFile::kFixedFieldFile}},
       "MapsItem 29 1 1",
       "MapsForm 29 1 1"},
      {"S",
       {{"SerialsFrequency 18 1 1//SerialsRegularity 19 1 1//SerialsISSN 20 1 1//SerialsTypeOfSerial 21 1 1//"
         "SerialsOriginalItem 22 1 1//SerialsItem 23 1 1//SerialsNature 24 1 1//SerialsContents 25 3 2//"
         "SerialsGovtPub 28 1 1//SerialsConfPub 29 1 1//SerialsAlphabet 33 1 1//SerialsTypeOfEntry 34 1 1",
         CodeFile::kFixedFieldFile}},
       {},
       {}},
      {"U", {{"MixedItem 23 1 1", CodeFile::kFixedFieldFile}}, {}, {}},
  };
  return kMaterials;
}

}  // namespace

std::string OrvikClassUtf8::EarlierCodeFile(int file, std::string_view kind) const {
  // The major version is compared as a year, so 1999 and later releases count here.
  const bool release_1999 = vuz_major_version_ > 1998;
  const std::string_view supplement = kind == "A" ? "authsup.cfg" : kind == "H" ? "holdsup.cfg" : "bibsup.cfg";
  // The number is a CodeFile cast to int, because that type is local to this file and the class
  // declaration cannot name it.
  switch (static_cast<CodeFile>(file)) {
    case CodeFile::kFixedFieldFile: return FixedFieldFileOf(kind);
    case CodeFile::kSupplement: return FileIn(configuration_file_path_, supplement);
    case CodeFile::kByRelease:
      // The same section names are looked up in either file, so a list marked this way needs no
      // second version for the older releases.
      return release_1999 ? FixedFieldFileOf(kind) : FileIn(configuration_file_path_, supplement);
    case CodeFile::kCountry: return FileIn(country_file_path_, "country.cfg");
    case CodeFile::kLanguage: return FileIn(language_file_path_, "lang.cfg");
  }
  // Reached just for a number outside the enumeration; the path is then empty.
  return {};
}

void OrvikClassUtf8::ReadEarlierList(TagTable& table, std::string_view format, std::string_view tag,
                                     std::string_view items, int file, std::string_view kind) {
  // AddFixedFieldValues uses up the text it is given, so it gets a copy and the built-in list
  // stays whole.
  std::string list(items);
  AddFixedFieldValues(table, format, tag, list, EarlierCodeFile(file, kind));
}

void OrvikClassUtf8::ReadLeaderDefinitions(TagTable& table, std::string_view kind) {
  table.Ptr000.First = static_cast<std::int16_t>(table.FfdLast + 1);
  const auto read = [&](std::string_view format, std::string_view items, CodeFile file) {
    ReadEarlierList(table, format, "000", items, static_cast<int>(file), kind);
  };
  if (kind == "B") {
    // Positions count from 0: "000Status 5 1 1" is leader/05, stored as start 6. The name is the
    // section that lists its codes.
    read("BDFMPSU",
         "000Status 5 1 1//000Type 6 1 1//000BibLevel 7 1 1//000ArchivalControl 8 1 1//000EncLevel 17 1 1//"
         "000CatForm 18 1 1",
         CodeFile::kFixedFieldFile);
    // Same format and tag as the call before, so the element joins the definition already begun,
    // though its codes come from another file.
    read("BDFMPSU", "000LinkedRecordRequirement 19 1 1", CodeFile::kSupplement);
  } else if (kind == "A") {
    read("A", "000Status 5 1 1//000Type 6 1 1//000EncLevel 17 1 1", CodeFile::kFixedFieldFile);
  } else if (kind == "H") {
    read("H", "000Status 5 1 1//000Type 6 1 1//000EncLevel 17 1 1", CodeFile::kFixedFieldFile);
    // The two branches differ in the section name as well as in the file, so this could not be one
    // list marked kByRelease.
    if (vuz_major_version_ > 1998) {
      read("H", "000ItemInfoInRecord 18 1 1", CodeFile::kFixedFieldFile);
    } else {
      read("H", "000ItemInformationInRecord 18 1 1", CodeFile::kSupplement);
    }
  } else {
    return;
  }
  table.Ptr000.Last = table.FfdLast;
  ReadObsoleteLeaderCodes(table, kind);
}

void OrvikClassUtf8::Read007Definitions(TagTable& table) {
  table.Ptr007.First = static_cast<std::int16_t>(table.FfdLast + 1);
  const std::string file = FixedFieldFileOf("B");
  std::int16_t count = 0;
  // The file decides which categories the table gets, while the elements of each are built in.
  // Without MaxCodes the default "0" gives no passes, and the range stays empty.
  internal::ReadInt16(kept_files_.ReadIniValue(file, "007CategoryOfMaterial", "MaxCodes", "0", 80), count);
  for (int k = 0; k < count; ++k) {
    const std::string value = kept_files_.ReadIniValue(file, "007CategoryOfMaterial", std::to_string(k), "NONE", 80);
    if (value == "NONE" || value.empty()) continue;
    // The category is the first character of the value; what follows it is not used.
    const char letter = value.front();
    const Category007* category = nullptr;
    for (const Category007& c : Categories007()) {
      if (c.letter == letter) category = &c;
    }
    // A letter that has no built-in entry is passed over without a message.
    if (category == nullptr) continue;
    const std::string format(1, letter);
    for (const ElementList& list : category->lists) {
      ReadEarlierList(table, format, "007", list.items, static_cast<int>(list.file), "B");
    }
    // The entry for r in the category table is empty, so the loop above added nothing; both
    // versions of its list come from the supplement file.
    if (letter == 'r') {
      ReadEarlierList(table, format, "007", vuz_major_version_ > 1998 ? kRemoteSensing1999 : kRemoteSensingBefore1999,
                      static_cast<int>(CodeFile::kSupplement), "B");
    }
    // Appends straight to the definition at FfdLast, which is the one the lists above have just
    // made for h. It has to follow them for that reason, and the test on FfdLast guards against a
    // table with no definition yet.
    if (letter == 'h' && table.FfdLast > 0) {
      // The reduction ratio, 007/06-08: three digits or "---", with no list.
      std::string name = kept_files_.ReadIniValue(FileIn(configuration_file_path_, "bibsup.cfg"), "007h", "06",
                                                  "NONE", 100);
      if (name == "NONE") name.clear();
      // Start 7 and length 3 are 007/06-08; type 4 is also what FreeTextType gives this place. The
      // element keeps an empty Codes. MarkDefined is not needed, because a 007 mask begins with x
      // everywhere except 007/02.
      if (!AppendFixedFieldElement(table, static_cast<std::size_t>(table.FfdLast), 7, 3, name, 4, "RTTVBib007")) {
        return;
      }
    }
    // Last covers the new category before its obsolete codes are read.
    table.Ptr007.Last = table.FfdLast;
    ReadObsoleteFixedFieldCodes(table, "007", format);
  }
  table.Ptr007.Last = table.FfdLast;
}

void OrvikClassUtf8::Read008Definitions(TagTable& table) {
  table.Ptr008.First = static_cast<std::int16_t>(table.FfdLast + 1);
  const auto read = [&](std::string_view format, std::string_view items, CodeFile file) {
    ReadEarlierList(table, format, "008", items, static_cast<int>(file), "B");
  };
  // The all-formats definition has to be made before the materials: CompleteMaterialMasks goes by
  // table order and needs its mask first. These calls share one format and tag, so they fill a
  // single definition, each from its own code file.
  read("BDFMPSU", "DateEntered 0 6 2", CodeFile::kSupplement);
  read("BDFMPSU", "008PublicationStatus 6 1 1", CodeFile::kFixedFieldFile);
  // "Date1 7 4 5" is 008/07-10 with type 5 and "Date2 11 4 6" is 008/11-14 with type 6, the types
  // CodedType also gives these positions.
  read("BDFMPSU", "Date1 7 4 5//Date2 11 4 6", CodeFile::kSupplement);
  // Stored as start 16 with length 3, so the reader fills shorter country codes with blanks; the
  // language at start 36 gets the same treatment.
  read("BDFMPSU", "Country 15 3 1", CodeFile::kCountry);
  read("BDFMPSU", "Language 35 3 1", CodeFile::kLanguage);
  read("BDFMPSU", "008ModifiedRecord 38 1 1//008CatalogingSource 39 1 1", CodeFile::kFixedFieldFile);
  ReadObsoleteFixedFieldCodes(table, "008", "BDFMPSU");
  for (const Material008& m : Materials008()) {
    for (const ElementList& list : m.lists) read(m.format, list.items, list.file);
    // A material with no item_1999 has the same elements in all releases. For F, position 29 is
    // read as VisualItem from 1999 on and as VisualForm before.
    if (!m.item_1999.empty()) {
      if (vuz_major_version_ > 1998) {
        read(m.format, m.item_1999, CodeFile::kFixedFieldFile);
      } else {
        read(m.format, m.item_before_1999, CodeFile::kSupplement);
      }
    }
    ReadObsoleteFixedFieldCodes(table, "008", m.format);
  }
  // The range must be closed before the last step, which copies the materials found in it to 006.
  table.Ptr008.Last = table.FfdLast;
  // Comes ahead of the 006 copies, so that they are made from completed masks.
  CompleteMaterialMasks(table);
  Derive006Definitions();
}

void OrvikClassUtf8::ReadAuthorityHoldings008Definitions(TagTable& table, std::string_view kind) {
  // This range is for authority or holdings tables; there are no materials here, so no masks are
  // completed and no 006 definitions follow.
  table.Ptr008.First = static_cast<std::int16_t>(table.FfdLast + 1);
  if (kind == "H") {
    const std::string file = FixedFieldFileOf("H");
    const std::string named = kept_files_.ReadIniValue(file, "008Code", "a", "NONE", 500);
    std::string list = kept_files_.ReadIniSection(file, internal::SectionNamedByLine(named), "\t");
    AddFixedFieldValues(table, "H", "008", list, file);
    ReadObsoleteFixedFieldCodes(table, "008", "H");
    // These elements join the holdings definition begun above. "008Language 22 3 7" is 008/22-24
    // with type 7. Codes are not filled with blanks for this format, since it holds no B.
    ReadEarlierList(table, "H", "008",
                    "008IntentToCancelDate 8 4 5//008GeneralRetentionPolicy 12 1 1//008NumberOfCopiesReported 17 3 2//"
                    "008Language 22 3 7//008SeparateOrCompositeCopyReport 25 1 1//008DateOfReport 26 6 2",
                    static_cast<int>(CodeFile::kSupplement), "H");
    ReadObsoleteFixedFieldCodes(table, "008", "H");
  } else {
    ReadEarlierList(table, kind, "008",
                    "008Subdivision 6 1 1//008Romanization 7 1 1//008LanguageOfCatalog 8 1 1//008KindOfRecord 9 1 1//"
                    "008CatalogingRules 10 1 1//008SubjectHeading 11 1 1//008TypeOfSeries 12 1 1//"
                    "008NumberedSeries 13 1 1//008HeadingMain 14 1 1//008HeadingSubject 15 1//008HeadingSeries 16 1//"
                    "008SubjectSubdivision 17 1 1//008GovtAgency 28 1 1//008Reference 29 1 1//"
                    "008RecordUpdate 31 1 1//008PersonalName 32 1 1//008Level 33 1 1//008Modified 38 1 1//"
                    "008CatalogingSource 39 1 1",
                    static_cast<int>(CodeFile::kFixedFieldFile), "A");
    ReadObsoleteFixedFieldCodes(table, "008", kind);
    ReadEarlierList(table, kind, "008", "008LanguageOfCatalog 8 1 1", static_cast<int>(CodeFile::kByRelease), "A");
    ReadObsoleteFixedFieldCodes(table, "008", kind);
    // Positions 14 to 16 also appear in the first authority list, under other section names. A
    // section without codes adds no element, so these names add something just where the
    // supplement file has codes for them.
    if (vuz_major_version_ < 2000) {
      ReadEarlierList(table, kind, "008",
                      "008HeadingUseMainOrAddedEntry 14 1 1//008HeadingUseSubjectEntry 15 1 1//"
                      "008HeadingUseSeriesEntry 16 1 1",
                      static_cast<int>(CodeFile::kSupplement), "A");
      ReadObsoleteFixedFieldCodes(table, "008", kind);
    }
  }
  // Closes the range for both kinds, after the last list that could have added a definition.
  table.Ptr008.Last = table.FfdLast;
}

}  // namespace quillmend::validation
