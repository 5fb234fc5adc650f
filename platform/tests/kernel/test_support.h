// Temporary folders and environment variables for the kernel tests: nothing here touches
// the real home folder.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temporary_folder.h"
#include "tests/support/wide_text.h"

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() : folder_("kernel-test"), path_(folder_.path().string()) {}

  const std::string& path() const { return path_; }
  std::u16string wide() const { return std::u16string(path_.begin(), path_.end()); }
  // The path with Win32 separators, as callers build them.
  std::u16string backslashed(const std::u16string& name = u"") const {
    std::u16string out = wide();
    for (char16_t& c : out)
      if (c == u'/') c = u'\\';
    return name.empty() ? out : out + u"\\" + name;
  }

 private:
  testsupport::TemporaryFolder folder_;
  std::string path_;
};

// Sets (or, with nullopt, removes) environment variables and puts them back afterwards.
using testsupport::ScopedEnvironment;

// ASCII text to UTF-16 and back.
using testsupport::Narrow;
using testsupport::Wide;
