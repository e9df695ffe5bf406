/*
 * Checks the wording and the status BatchCatMessage gives for a return code, an action letter and
 * a record kind letter. One table drives it: each row is a call and the two results expected, the
 * sentence returned and the status set through the reference argument.
 */
#include "application/batchcat_messages.h"

#include <gtest/gtest.h>

namespace quillmend::application {
namespace {

TEST(BatchCatMessage, WordsEachCodeForItsOperationAndKind) {
  struct Case {
    std::int64_t code;
    const char* action;
    const char* kind;
    const char* sentence;
    std::int16_t status;
  };
  // The rows cover codes with their own sentence, an unknown code (999) and unknown letters (X,
  // Q). 999 with U and B keeps the ordinary opening and names the code, while with X or Q the
  // whole sentence falls back to the Error form. Code 3 has a sentence for A with H, yet with U
  // and B it is worded as an unrecognized action, so a letter is judged for the code at hand and
  // not once for all codes.
  const Case cases[] = {
      {22, "U", "B", "Cannot update bibliographic record: owning library ID invalid", 1},
      {0, "U", "B", "Bibliographic record updated", 0},
      {0, "C", "U", "connected to Vuzoder", 0},
      {0, "U", "S", "Success while performing action U on records of unrecognized type S", 0},
      {0, "X", "B", "Success while performing unrecognized action (X) on records of type B", 0},
      {27, "C", "U", "Cannot connect to Vuzoder: invalid user name or password", 2},
      {26, "U", "B", "Error (26) while performing unrecognized action (U) on records of type B", 2},
      {1, "C", "U", "Cannot connect to Vuzoder: unknown error", 1},
      {999, "U", "B", "Cannot update bibliographic record: return code (999) is unrecognized", 1},
      {999, "C", "U", "Unknown return code (999) while attempting to connect to Vuzoder", 1},
      {999, "U", "Q", "Error (999) while performing action U on records of unrecognized type (Q)", 1},
      {999, "X", "B", "Error (999) while performing unrecognized action (X) on records of type B", 1},
      {3, "U", "B", "Error (3) while performing unrecognized action (U) on records of type B", 1},
      {4, "U", "H", "Error (4) while performing action U on records of unrecognized type (H)", 1},
      {-5, "U", "B", "Cannot update bibliographic record: record not actually changed", 1},
      // The program's own answer for a kind it does not write back.
      {-6, "U", "B", "Cannot update bibliographic record: return code (-6) is unrecognized", 1},
      {-5, "X", "Q", "Cannot unknown action (X) unknown record (Q): record not actually changed", 1},
      {3, "A", "I", "Error (3) while performing action A on records of unrecognized type (I)", 1},
      {3, "A", "H", "Cannot add holdings record: not a holdings record", 1},
      {41, "U", "B", "Cannot update bibliographic record: has been more recent updated in Vuzoder", 1},
      {90, "D", "S", "Cannot delete item status code: item status code is blocked", 1},
      {10, "A", "I", "Cannot add item record", 1},
      {203, "D", "H", "Cannot delete holdings record: database set to 'read only'", 2},
      // The three combinations the table gives no sentence take the rules
      // of an unrecognised action or kind.
      {5, "U", "B", "Error (5) while performing unrecognized action (U) on records of type B", 2},
      {9, "A", "H", "Error (9) while performing unrecognized action (A) on records of type H", 1},
      {60, "A", "B", "Error (60) while performing action A on records of unrecognized type (B)", 1},
  };
  for (const Case& c : cases) {
    // Names the row in a failure: 22UB is code 22, action U, kind B.
    SCOPED_TRACE(std::to_string(c.code) + c.action + c.kind);
    // No row expects -1, so a call that leaves status untouched fails.
    std::int16_t status = -1;
    EXPECT_EQ(BatchCatMessage(c.code, status, c.action, c.kind), c.sentence);
    EXPECT_EQ(status, c.status);
  }
}

}  // namespace
}  // namespace quillmend::application
