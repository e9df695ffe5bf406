/*
 * Reads fixture text from the test data folder, turns line-form fixtures into records, and runs
 * libxml2 over documents. The checks point libxml2's generic error function at a local string, so
 * its messages come back as the return value and an empty string means success. That handler is
 * global and holds a pointer to the local, so each function that sets it clears it again before
 * returning. The one-time setup has to run before a schema is parsed, because it loads the
 * catalog.
 */
#include "xml_test_util.h"

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <libxml/catalog.h>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include "../record_test_util.h"

namespace quillmend::marc::testing {

namespace {

std::string DataPath(std::string_view name) { return std::string(QM_TEST_DATA_DIR) + "/xml/" + std::string(name); }

// libxml2 set up once: the schemas' catalog, and no network.
void PrepareLibxml() {
  // A function-local static is initialised by the first call alone, so calling this before each
  // use costs only a check.
  static const bool ready = [] {
    xmlInitParser();
    xmlInitializeCatalog();
    xmlLoadCatalog(DataPath("schemas/catalog.xml").c_str());
    xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
    return true;
  }();
  (void)ready;
}

// Collects libxml2's messages.
void Collect(void* context, const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  auto* messages = static_cast<std::string*>(context);
  // The limit is tested before the append, so the text can pass it by one buffer: at 1999
  // characters a piece of 1023 still goes in and gives 3022.
  if (messages->size() < 2000) *messages += buffer;
}

// "\\t" as a TAB and "\\xHH" as that octet.
std::string Unescaped(std::string_view line) {
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == 't') {
      out += '\t';
      ++i;
    } else if (line[i] == '\\' && i + 3 < line.size() && line[i + 1] == 'x') {
      // For "\x41" the two digits are at i + 2 and i + 3, hence the length test above; the loop's
      // own step then passes the last digit. A backslash that starts neither form stays as it is.
      out += static_cast<char>(std::stoi(std::string(line.substr(i + 2, 2)), nullptr, 16));
      i += 3;
    } else {
      out += line[i];
    }
  }
  return out;
}

constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOWARNING;

}  // namespace

std::string XmlTestFile(std::string_view name) {
  std::ifstream in(DataPath(name), std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot read " << DataPath(name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string FixtureRecord(std::string_view name) {
  std::istringstream lines(XmlTestFile(name));
  std::string leader;
  std::vector<std::string> fields;
  for (std::string line; std::getline(lines, line);) {
    // Comments are recognised before unescaping, so a line that begins with "\x23" is kept as data
    // although it then starts with "#".
    if (line.empty() || line[0] == '#') continue;
    line = Unescaped(line);
    if (line.starts_with("LDR ")) {
      leader = line.substr(4);
    } else {
      fields.push_back(line);
    }
  }
  EXPECT_EQ(leader.size(), 24u) << name;
  return BuildRecord(fields, leader);
}

std::string PaddedRecord(std::vector<std::string> lines, std::string_view leader) {
  lines.emplace_back(kPaddingField);
  return BuildRecord(lines, leader);
}

std::string NotWellFormed(std::string_view document) {
  PrepareLibxml();
  std::string messages;
  xmlSetGenericErrorFunc(&messages, Collect);
  xmlDocPtr doc = xmlReadMemory(document.data(), static_cast<int>(document.size()), "document.xml", nullptr,
                                kParseOptions);
  xmlSetGenericErrorFunc(nullptr, nullptr);
  // Without the recovery option the parser returns null for a document that is not well-formed.
  // That decides the result; messages collected for a document that did parse are dropped.
  if (doc == nullptr) return messages.empty() ? "not well-formed" : messages;
  xmlFreeDoc(doc);
  return {};
}

XmlSchema::XmlSchema(std::string_view file) {
  PrepareLibxml();
  std::string messages;
  xmlSetGenericErrorFunc(&messages, Collect);
  xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(DataPath("schemas/" + std::string(file)).c_str());
  schema_ = xmlSchemaParse(parser);
  xmlSchemaFreeParserCtxt(parser);
  xmlSetGenericErrorFunc(nullptr, nullptr);
  // A schema that cannot be parsed stays null, and Invalid then answers "no schema" instead of
  // passing null on.
  EXPECT_NE(schema_, nullptr) << file << ": " << messages;
}

XmlSchema::~XmlSchema() {
  if (schema_ != nullptr) xmlSchemaFree(static_cast<xmlSchemaPtr>(schema_));
}

std::string XmlSchema::Invalid(std::string_view document) const {
  if (schema_ == nullptr) return "no schema";
  std::string messages;
  xmlSetGenericErrorFunc(&messages, Collect);
  xmlDocPtr doc = xmlReadMemory(document.data(), static_cast<int>(document.size()), "document.xml", nullptr,
                                kParseOptions);
  // Stays -1 when the document does not parse, so that case ends in the failure return below with
  // the parser's messages.
  int result = -1;
  if (doc != nullptr) {
    xmlSchemaValidCtxtPtr validation = xmlSchemaNewValidCtxt(static_cast<xmlSchemaPtr>(schema_));
    xmlSchemaSetValidErrors(validation, Collect, Collect, &messages);
    result = xmlSchemaValidateDoc(validation, doc);
    xmlSchemaFreeValidCtxt(validation);
    xmlFreeDoc(doc);
  }
  xmlSetGenericErrorFunc(nullptr, nullptr);
  if (result == 0) return {};
  return messages.empty() ? "not valid" : messages;
}

}  // namespace quillmend::marc::testing
