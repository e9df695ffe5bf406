// Test helpers for the XML forms: fixture records read from their line
// form in tests/data/xml, golden files, and libxml2's checks of
// well-formedness and schema validity, with the schemas of
// tests/data/xml/schemas found through its catalog and nothing fetched.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillmend::marc::testing {

// tests/data/xml/<name>, whole; fails the test when it cannot be read.
std::string XmlTestFile(std::string_view name);
// The record of a fixture file in line form ("LDR" and the leader, then a
// field a line: "TAG II text" with "$" for the delimiter, "\t" for a TAB
// and "\xHH" for any octet, "TAG text" for a control field; "#" lines are
// comments), in exchange format.
std::string FixtureRecord(std::string_view name);

// A local field no form reads, added to records of a few short fields so
// that they are as long as the load asks a record to be.
inline constexpr std::string_view kPaddingField = "999    $aA field no form reads, for the least length";
// The record of `lines` (as BuildRecord takes them) with that field.
std::string PaddedRecord(std::vector<std::string> lines, std::string_view leader);

// "" when `document` is well-formed XML, else libxml2's first complaint.
std::string NotWellFormed(std::string_view document);

// A schema of tests/data/xml/schemas, read once.
class XmlSchema {
 public:
  explicit XmlSchema(std::string_view file);
  ~XmlSchema();
  XmlSchema(const XmlSchema&) = delete;
  XmlSchema& operator=(const XmlSchema&) = delete;
  // "" when `document` is well-formed and valid, else libxml2's first
  // complaints.
  std::string Invalid(std::string_view document) const;

 private:
  void* schema_ = nullptr;  // xmlSchemaPtr
};

}  // namespace quillmend::marc::testing
