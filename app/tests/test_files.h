// Whole-file reads and writes, and folder names from the platform as paths, for the tests
// that look at the files the program keeps under the temporary home.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <win32/windows.h>

#include "tests/support/wide_text.h"

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A folder name given by the platform as a path (the temporary home's names are ASCII).
inline std::filesystem::path PathOf(const WCHAR* folder) {
  return std::filesystem::path(testsupport::Narrow(folder));
}
