// A program that carries no query library resource: binding finds nothing to write.
#include <filesystem>

#include <gtest/gtest.h>
#include <win32/windows.h>

#include "query_library_binding.h"
#include "temp_home.h"

namespace {

TEST(QueryLibraryBindingWithoutResource, NothingIsWrittenOrLoaded) {
  TempHome home;
  QueryLibraryBinding binding;
  binding.Bind();
  EXPECT_EQ(binding.QueryObject(), nullptr);
  EXPECT_EQ(binding.LibraryHandle(), nullptr);
  WCHAR folder[MAX_PATH] = {};
  ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, folder, CSIDL_TEMPLATES, FALSE));
  std::u16string text(folder);
  EXPECT_FALSE(std::filesystem::exists(
      std::filesystem::path(std::string(text.begin(), text.end())) / "cloudsdk.dll"));
  binding.UnloadAndDelete();
}

}  // namespace
