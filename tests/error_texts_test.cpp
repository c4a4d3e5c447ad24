// A failure's text is shown from the start, before any test or code could
// turn the switch on: the switch's first value is part of the loader's
// interface (dib/dib.h), on which a program that never sets it relies.

#include <gtest/gtest.h>

#include "dib/dib.h"

namespace {

// The switch as the program starts, read before main (the switch has a
// compiled-in value, set before any initialisation that runs code).
const uint8_t errorPopupsAtStart = errorPopupsEnabled;

TEST(ErrorTexts, AreShownFromTheStart) { EXPECT_EQ(errorPopupsAtStart, 1); }

}  // namespace
