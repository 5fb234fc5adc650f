// Makes a character set the ANSI set for the life of a test, and restores the
// environment's set afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "kernel/ansi_charset.h"

class AnsiCharsetScope {
 public:
  explicit AnsiCharsetScope(const std::string& iconv_name) {
    EXPECT_TRUE(platform::OverrideAnsiCharsetForTesting(iconv_name)) << iconv_name;
  }
  ~AnsiCharsetScope() { platform::OverrideAnsiCharsetForTesting(""); }
  AnsiCharsetScope(const AnsiCharsetScope&) = delete;
  AnsiCharsetScope& operator=(const AnsiCharsetScope&) = delete;
};
