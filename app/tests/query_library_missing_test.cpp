// A program that carries no query library resource: binding finds nothing to write.
#include <filesystem>

#include <gtest/gtest.h>
#include <win32/windows.h>

#include "query_library_binding.h"
#include "temp_home.h"
#include "test_files.h"

namespace {

TEST(QueryLibraryBindingWithoutResource, NothingIsWrittenOrLoaded) {
  TempHome home;
  QueryLibraryBinding binding;
  binding.Bind();
  EXPECT_EQ(binding.QueryObject(), nullptr);
  EXPECT_EQ(binding.LibraryHandle(), nullptr);
  WCHAR folder[MAX_PATH] = {};
  ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, folder, CSIDL_TEMPLATES, FALSE));
  EXPECT_FALSE(std::filesystem::exists(PathOf(folder) / "cloudsdk.dll"));
  binding.UnloadAndDelete();
}

}  // namespace
