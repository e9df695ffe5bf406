/*
 * Throws a ComponentError and catches it by const reference to check that number 380, the source
 * and the text arrive unchanged.
 */
#include "common/component_error.h"

#include <gtest/gtest.h>

namespace quillmend {
namespace {

TEST(ComponentError, CarriesNumberSourceAndText) {
  try {
    throw ComponentError(kInvalidPropertyValue, "MarcClass", "Invalid value for CharacterSetIn property");
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number(), 380);
    EXPECT_EQ(e.Source(), "MarcClass");
    EXPECT_STREQ(e.what(), "Invalid value for CharacterSetIn property");
  }
}

}  // namespace
}  // namespace quillmend
