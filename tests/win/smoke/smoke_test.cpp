/*
 * Requires ANSI code page 1250 and narrow literals encoded in it.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <string.h>

TEST(Platform, AnsiCodePageIsCentralEuropean) {
  EXPECT_EQ(1250u, GetACP());
  EXPECT_STREQ("\xb9\xea\xb3\x9c\xbf\xf3", "ąęłśżó");
}
