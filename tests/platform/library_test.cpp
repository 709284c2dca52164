// The run-time library loader: every function or nothing usable.
#include <gtest/gtest.h>

#include <cmath>

#include "src/dynamic.h"

namespace {

using CosFunction = double (*)(double);

// Loads cos from the maths library and calls it, then checks that one unknown name, or a library
// that does not exist, makes the whole openlibrary call return false.
TEST(Library, FillsEveryFunctionOrReportsWhatIsMissing) {
  CosFunction c = nullptr;
  ASSERT_TRUE(plat::openlibrary("libm.so.6", {{"cos", &c}}));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c(0.0), 1.0);

  CosFunction missing = nullptr;
  EXPECT_FALSE(plat::openlibrary("libm.so.6", {{"cos", &c}, {"no_such_function_here", &missing}}));
  EXPECT_EQ(missing, nullptr);
  EXPECT_FALSE(plat::openlibrary("libno-such-library.so.0", {{"cos", &c}}));
}

}  // namespace
