#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "validation/conversion_test_util.h"

namespace quillmend::validation {
namespace {

using conversion_testing::ConversionValidator;
using Lines = std::vector<std::string>;

constexpr std::string_view kMapLeader = "00000nem a2200000 a 4500";

struct MapCase {
  const char* name;
  Lines fields;
  Lines expected;
  bool modified;
  bool unconverted_x = false;
};

void RunCases(const std::vector<MapCase>& cases, void (*options)(OrvikClassUtf8&),
              std::string_view leader = marc::testing::kBibLeader) {
  for (const MapCase& c : cases) {
    SCOPED_TRACE(c.name);
    ConversionValidator v;
    v->MarcRecordIn(run_testing::BuildRecord(c.fields, leader));
    v->ConvertLcshMapSubdivisions(true);
    options(*v);
    OrvikConversionAccess::Maps(*v);
    EXPECT_EQ(v.Fields(), c.expected);
    EXPECT_EQ(v.Modified(), c.modified);
    EXPECT_EQ(v->RecordContainsUnconvertedMapInX(), c.unconverted_x);
  }
}

TEST(MapSubdivisions, FormSubdivisionsBecomeGenreTerms) {
  RunCases(
      {
          {"the specific form leaves Maps and becomes the 655",
           {"001 1", "650  0 $aGeology$zOhio$vMaps, Topographic."},
           {"001 1", "650  0 $aGeology$zOhio$vMaps.", "655  7 $aTopographic maps.$2lcsh"},
           true},
          {"plain Maps stays and is added",
           {"001 1", "651  0 $aOhio$vMaps"},
           {"001 1", "651  0 $aOhio$vMaps", "655  7 $aMaps.$2lcsh"},
           true},
          {"an LCSH 655 map term stops the conversion",
           {"001 1", "651  0 $aOhio$vMaps, Topographic.", "655  7 $aRoad maps.$2lcsh"},
           {"001 1", "651  0 $aOhio$vMaps, Topographic.", "655  7 $aRoad maps.$2lcsh"},
           false},
          {"a 655 of another thesaurus does not",
           {"001 1", "651  0 $aOhio$vMaps, Topographic.", "655  7 $aTopographic maps.$2lcgft"},
           {"001 1", "651  0 $aOhio$vMaps.", "655  7 $aTopographic maps.$2lcgft", "655  7 $aTopographic maps.$2lcsh"},
           true},
          {"headings equal after conversion leave one, both terms added",
           {"001 1", "651  0 $aOhio$vMaps, Topographic.", "651  0 $aOhio$vMaps."},
           {"001 1", "651  0 $aOhio$vMaps.", "655  7 $aTopographic maps.$2lcsh", "655  7 $aMaps.$2lcsh"},
           true},
          {"two candidates of one heading do not delete it",
           {"001 1", "651  0 $aOhio$vAerial views$vMaps"},
           {"001 1", "651  0 $aOhio$vAerial views$vMaps", "655  7 $aAerial views.$2lcsh", "655  7 $aMaps.$2lcsh"},
           true},
          {"other thesauri and other 6XX are not looked at",
           {"001 1", "650  7 $aGeology$vMaps.$2fast", "653    $aMaps", "690  0 $aOhio$vMaps"},
           {"001 1", "650  7 $aGeology$vMaps.$2fast", "653    $aMaps", "690  0 $aOhio$vMaps"},
           false},
          {"a map $x of a record that is no map is left and flagged",
           {"001 1", "651  0 $aOhio$xMaps, Topographic"},
           {"001 1", "651  0 $aOhio$xMaps, Topographic"},
           false,
           true},
      },
      [](OrvikClassUtf8&) {});
}

TEST(MapSubdivisions, OptionsShapeTheConversion) {
  RunCases({{"655 indicators in place of $2",
             {"001 1", "650  0 $aGeology$vMaps, Topographic."},
             {"001 1", "650  0 $aGeology$vMaps.", "655  0 $aTopographic maps."},
             true}},
           [](OrvikClassUtf8& o) { o.Use655IndicatorsWherePossible(true); });
  RunCases({{"Maps itself gives no term and is coded $v",
             {"001 1", "651  0 $aOhio$xMaps"},
             {"001 1", "651  0 $aOhio$vMaps"},
             true}},
           [](OrvikClassUtf8& o) {
             o.NoMapConversionForMapItself(true);
             o.MapFormGenreForceMapXToV(true);
           });
  RunCases({{"a map record's Leader/06 makes $x a $v",
             {"001 1", "651  0 $aOhio$xMaps, Topographic"},
             {"001 1", "651  0 $aOhio$vMaps.", "655  7 $aTopographic maps.$2lcsh"},
             true}},
           [](OrvikClassUtf8& o) { o.ConvertLcshMapTopicalSubdivisionsFor("ef"); }, kMapLeader);
  RunCases({{"a report-only run changes nothing",
             {"001 1", "650  0 $aGeology$vMaps, Topographic."},
             {"001 1", "650  0 $aGeology$vMaps, Topographic."},
             false}},
           [](OrvikClassUtf8& o) { o.MakeNoChange(true); });
}

TEST(MapSubdivisions, DescriptionsThatMakeARecordAMap) {
  struct Row {
    const char* field;
    void (*option)(OrvikClassUtf8&);
    bool map;
  };
  const auto by_300a = [](OrvikClassUtf8& o) { o.MapFormGenreConvert300aMaps(true); };
  const auto by_300b = [](OrvikClassUtf8& o) { o.MapFormGenreConvert300bMaps(true); };
  const auto by_245 = [](OrvikClassUtf8& o) { o.MapFormGenreConvertMapAtlas245(true); };
  const auto by_255 = [](OrvikClassUtf8& o) { o.MapFormGenreConvert034or255(true); };
  const Row rows[] = {
      {"300    $a1 map :$bcol. ;$c30 x 40 cm.", by_300a, true},
      {"300    $a2 atlases", by_300a, true},
      {"300    $a1 online resource (1 map)", by_300a, true},
      {"300    $a12 remote-sensing images", by_300a, true},
      {"300    $a2 v.", by_300a, false},
      {"300    $a1 globe", by_300a, false},
      {"300    $a0 maps", by_300a, false},
      {"300    $a1 map", by_300b, false},
      {"300    $a1 v. :$bchiefly maps ;$c30 cm.", by_300b, true},
      {"245 10 $aAtlas of Ohio.", by_245, true},
      {"245 10 $aA road map of Ohio.", by_245, true},
      {"245 10 $aMapping Ohio.", by_245, false},
      {"255    $aScale 1:24,000.", by_255, true},
      {"255    $aScale 1:24,000.", by_300a, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.field);
    ConversionValidator v;
    v.Load({"001 1", r.field, "651  0 $aOhio$xMaps, Topographic"});
    v->ConvertLcshMapSubdivisions(true);
    r.option(*v);
    OrvikConversionAccess::Maps(*v);
    const Lines fields = v.Fields();
    EXPECT_EQ(fields[2] == "651  0 $aOhio$vMaps.", r.map) << fields[2];
    EXPECT_EQ(v->RecordContainsUnconvertedMapInX(), !r.map);
  }
}

TEST(MapSubdivisions, TracesTheRecordWhenAsked) {
  ConversionValidator v;
  const std::string folder = v.scratch.path() + "/";
  run_testing::WriteFile(v.context.settings_folder + "/ORVIK.INI",
                         "[General]\r\nDebugMaps=True\r\nDebugPath=" + folder + "\r\n");
  v.Load({"001 1", "650  0 $aGeology$vMaps, Topographic."});
  v->ConvertLcshMapSubdivisions(true);
  OrvikConversionAccess::Maps(*v);
  std::ifstream in(folder + "MapDebug.txt", std::ios::binary);
  const std::string trace((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* line : {"MyConvertLcshMapSubdivisions entered at ", "Conversion wanted? True; change allowed? True",
                           "Considering: v:MAPS TOPOGRAPHIC from: ", "Have replacement: Maps< >Topographic maps<",
                           "RECORD AT EXIT:"})
    EXPECT_NE(trace.find(line), std::string::npos) << line;
}

}  // namespace
}  // namespace quillmend::validation
