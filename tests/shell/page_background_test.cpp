#include "shell/page_background.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tw {
namespace {

TEST(PageBackground, OnlyAnOpaqueComputedColourIsTaken) {
  struct Case {
    const char* css;
    bool taken;
    int red, green, blue;
  };
  const Case cases[] = {
      {"rgb(237, 235, 228)", true, 237, 235, 228},  // a light theme
      {"rgb(12, 16, 14)", true, 12, 16, 14},
      {"rgba(46, 52, 64, 1)", true, 46, 52, 64},
      {"rgba(0, 0, 0, 0)", false, 0, 0, 0},  // a body without a background of its own
      {"rgba(237, 235, 228, 0.5)", false, 0, 0, 0},
      {"transparent", false, 0, 0, 0},
      {"", false, 0, 0, 0},  // a page without a body yet
      {"rgb(", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    auto colour = opaque_page_colour(c.css);
    ASSERT_EQ(colour.has_value(), c.taken) << c.css;
    if (!colour) continue;
    EXPECT_EQ(std::lround(colour->red * 255), c.red) << c.css;
    EXPECT_EQ(std::lround(colour->green * 255), c.green) << c.css;
    EXPECT_EQ(std::lround(colour->blue * 255), c.blue) << c.css;
    EXPECT_EQ(colour->alpha, 1.0) << c.css;
  }
}

}  // namespace
}  // namespace tw
