// FindResourceW and its kin over the fixture resources compiled into this test
// (fixtures/resources.list).
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <win32/windows.h>

#include "platform/kernel/embedded_resources.h"
#include "test_support.h"

namespace {

// Compares resources compiled into the test program with the fixture files they were made from.
// Fixture reads a file as raw bytes, and Resource goes through find, size, load, lock and free to
// copy out the embedded bytes, so many tests are a single comparison. Bitmaps and icons are the
// exceptions: they are stored in another layout than their files, and their tests work out the
// offsets. A fixture that cannot be opened reads as an empty string. Other tests add temporary
// resource tables or check the errors for missing names and bad handles.
std::string Fixture(const std::string& name) {
  std::ifstream file(std::string(KERNEL_FIXTURES_DIR) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The bytes of a resource, or nullopt when FindResourceW does not find it.
std::optional<std::string> Resource(LPCWSTR name, LPCWSTR type, HMODULE module = nullptr) {
  HRSRC found = FindResourceW(module, name, type);
  if (!found) return std::nullopt;
  DWORD size = SizeofResource(module, found);
  HGLOBAL loaded = LoadResource(module, found);
  EXPECT_NE(loaded, nullptr);
  const void* data = LockResource(loaded);
  EXPECT_NE(data, nullptr);
  // The size is passed because the data may contain zero bytes, which would end a plain C string
  // early.
  std::string bytes(static_cast<const char*>(data), size);
  FreeResource(loaded);
  return bytes;
}

TEST(Resources, NamedTypesCompareWithoutCase) {
  std::string skin = Fixture("skin.xml");
  // Catches an unreadable fixture here, before its empty string is compared with anything.
  ASSERT_FALSE(skin.empty());
  for (const char16_t* type : {u"bkres", u"BKRES", u"BkRes"})
    EXPECT_EQ(Resource(MAKEINTRESOURCEW(100), type), skin) << Narrow(type);
  EXPECT_EQ(Resource(MAKEINTRESOURCEW(101), u"bkres"), Fixture("data.txt"));
  // "#100" is the integer name 100.
  EXPECT_EQ(Resource(u"#100", u"BKRES"), skin);
}

TEST(Resources, StringNamesAndIntegerTypesAreFound) {
  EXPECT_EQ(Resource(u"MAIN_STRIP", u"PNG"), Fixture("strip.png"));
  // String names ignore case just as type names do.
  EXPECT_EQ(Resource(u"main_strip", u"png"), Fixture("strip.png"));
  EXPECT_EQ(Resource(MAKEINTRESOURCEW(1), RT_MANIFEST), Fixture("manifest.xml"));
  EXPECT_EQ(Resource(MAKEINTRESOURCEW(7), RT_RCDATA), Fixture("data.txt"));
  // The program's own handle means the program, too.
  EXPECT_EQ(Resource(MAKEINTRESOURCEW(7), RT_RCDATA, GetModuleHandleW(nullptr)),
            Fixture("data.txt"));
}

TEST(Resources, ListPathsMayUseVariablesAndQuotes) {
  EXPECT_EQ(Resource(MAKEINTRESOURCEW(8), RT_RCDATA), Fixture("data.txt"));
  EXPECT_EQ(Resource(MAKEINTRESOURCEW(9), RT_RCDATA), Fixture("file with spaces.txt"));
}

TEST(Resources, BitmapResourceIsTheFileWithoutItsFileHeader) {
  std::string file = Fixture("tiny.bmp");
  // 14 bytes of file header, 40 of BITMAPINFOHEADER and 16 after them; the resource keeps the last
  // 56.
  ASSERT_EQ(file.size(), 70u);
  std::optional<std::string> bitmap = Resource(MAKEINTRESOURCEW(200), RT_BITMAP);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(*bitmap, file.substr(14));
  DWORD header_size = 0;
  std::memcpy(&header_size, bitmap->data(), 4);
  EXPECT_EQ(header_size, 40u);  // it starts with the BITMAPINFOHEADER
}

TEST(Resources, IconFileBecomesAGroupWithOneIconResourcePerImage) {
  std::string file = Fixture("two_images.ico");
  std::optional<std::string> group = Resource(MAKEINTRESOURCEW(300), RT_GROUP_ICON);
  ASSERT_TRUE(group);
  // A 6-byte header and two packed entries of 14 bytes make 34. A file entry has 16, because it
  // ends in a 4-byte offset where the resource has a 2-byte id.
  ASSERT_EQ(group->size(), 6u + 2 * sizeof(GRPICONDIRENTRY));
  GRPICONDIR header;
  std::memcpy(&header, group->data(), 6);
  EXPECT_EQ(header.idReserved, 0);
  EXPECT_EQ(header.idType, 1);
  ASSERT_EQ(header.idCount, 2);

  struct Expected {
    BYTE width;
    WORD bit_count;
    std::size_t offset;
    std::size_t size;
  };
  // In the file the images follow a 6-byte header and two 16-byte entries, so the first starts at
  // 6 + 2 * 16 = 38 and the second at 38 + 48 = 86. A width of 0 means 256, which does not fit in
  // a byte.
  const Expected expected[] = {{1, 32, 38, 48}, {0, 32, 86, 28}};
  std::vector<WORD> ids;
  for (int i = 0; i < 2; ++i) {
    GRPICONDIRENTRY entry;
    // Entries start at 6 and 20. Copying them out avoids reading a structure at an address that
    // may not be aligned for it.
    std::memcpy(&entry, group->data() + 6 + i * sizeof entry, sizeof entry);
    EXPECT_EQ(entry.bWidth, expected[i].width) << i;
    EXPECT_EQ(entry.wPlanes, 1) << i;  // the DIB's own header fills a zero in the file
    EXPECT_EQ(entry.wBitCount, expected[i].bit_count) << i;
    EXPECT_EQ(entry.dwBytesInRes, expected[i].size) << i;
    // The id in the entry is the only link from the group to its image, which is a resource of its
    // own.
    std::optional<std::string> image = Resource(MAKEINTRESOURCEW(entry.nId), RT_ICON);
    ASSERT_TRUE(image) << i;
    EXPECT_EQ(*image, file.substr(expected[i].offset, expected[i].size)) << i;
    ids.push_back(entry.nId);
  }
  EXPECT_NE(ids[0], ids[1]);
}

TEST(Resources, EmptyFileIsAResourceOfSizeZero) {
  // An empty resource still has handles that are not null, so callers must not take size 0 alone
  // for a failure.
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(445), u"dll");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(SizeofResource(nullptr, found), 0u);
  EXPECT_NE(LoadResource(nullptr, found), nullptr);
}

TEST(Resources, ScopedRegistrationsAreFoundUntilTheyGo) {
  static const unsigned char kFirst[] = {1, 2, 3};
  static const unsigned char kSecond[] = {4};
  // A row gives the type and then the name, each as a string or, where the string is null, as a
  // number, followed by the data and its size. The second row offers only two of the three bytes.
  const platform::EmbeddedResource first[] = {{nullptr, 10, nullptr, 901, kFirst, sizeof kFirst},
                                              {u"scoped", 0, u"Name", 0, kFirst, 2}};
  const platform::EmbeddedResource second[] = {{nullptr, 10, nullptr, 902, kSecond, 1}};
  {
    const platform::ScopedResourceRegistration outer(first, 2);
    {
      // The inner table is added on top of the outer one, and both answer while it lives. Its end
      // must take away 902 and leave the outer rows in place.
      const platform::ScopedResourceRegistration inner(second, 1);
      EXPECT_EQ(Resource(MAKEINTRESOURCEW(902), MAKEINTRESOURCEW(10)), std::string("\4"));
      EXPECT_EQ(Resource(MAKEINTRESOURCEW(901), MAKEINTRESOURCEW(10)), std::string("\1\2\3"));
    }
    EXPECT_EQ(Resource(MAKEINTRESOURCEW(902), MAKEINTRESOURCEW(10)), std::nullopt);
    EXPECT_EQ(Resource(u"name", u"SCOPED"), std::string("\1\2"));
  }
  EXPECT_EQ(Resource(MAKEINTRESOURCEW(901), MAKEINTRESOURCEW(10)), std::nullopt);
  EXPECT_EQ(Resource(u"name", u"SCOPED"), std::nullopt);
  // The program's own resources stay.
  EXPECT_NE(Resource(MAKEINTRESOURCEW(100), u"bkres"), std::nullopt);
}

TEST(Resources, OnlyTheProgramHasResources) {
  // A real, loaded module, so the error says that it has no such data, not that the handle is
  // invalid.
  HMODULE library = LoadLibraryW(Wide(KERNEL_TEST_MODULE_PATH).c_str());
  ASSERT_NE(library, nullptr);
  SetLastError(0);
  EXPECT_EQ(FindResourceW(library, MAKEINTRESOURCEW(100), u"bkres"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));
  FreeLibrary(library);
}

TEST(Resources, MissingResourcesReportTypeOrName) {
  SetLastError(0);
  EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(999), u"bkres"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  SetLastError(0);
  // The error depends on whether the type exists at all: "bkres" is known and only 999 is missing,
  // while "nosuchtype" is unknown. RT_BITMAP exists through resource 200, so asking it for 100 is
  // again a missing name.
  EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(100), u"nosuchtype"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
  EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(100), RT_BITMAP), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  // A named resource is not found by number, nor the other way round.
  EXPECT_EQ(FindResourceW(nullptr, u"100", u"bkres"), nullptr);

  HMODULE bogus = reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(0x4242));
  EXPECT_EQ(FindResourceW(bogus, MAKEINTRESOURCEW(100), u"bkres"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  HRSRC bad = reinterpret_cast<HRSRC>(static_cast<std::uintptr_t>(0x77));
  EXPECT_EQ(LoadResource(nullptr, bad), nullptr);
  // Size 0 is also the right answer for an empty resource, so the error code is what marks the bad
  // handle.
  EXPECT_EQ(SizeofResource(nullptr, bad), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(Resources, EmbeddedLibraryCanBeWrittenOutAndLoaded) {
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(444), u"DLL");
  ASSERT_NE(found, nullptr);
  DWORD size = SizeofResource(nullptr, found);
  ASSERT_GT(size, 0u);
  const void* data = LockResource(LoadResource(nullptr, found));
  ASSERT_NE(data, nullptr);

  TempFolder folder;
  std::u16string path = folder.backslashed(u"cloudsdk.dll");
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file, data, size, &written, nullptr));
  EXPECT_EQ(written, size);
  // The file was opened with share mode 0, which denies others access while the handle is open, so
  // it is closed before the library is loaded.
  CloseHandle(file);

  HMODULE module = LoadLibraryW(path.c_str());
  ASSERT_NE(module, nullptr);
  auto answer = reinterpret_cast<int (*)()>(GetProcAddress(module, "kernel_test_answer"));
  ASSERT_NE(answer, nullptr);
  // A working call shows that the library's bytes came through embedding and writing unchanged.
  EXPECT_EQ(answer(), 42);
  // Unloaded before the delete, since Windows does not delete the file of a loaded library.
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_TRUE(DeleteFileW(path.c_str()));
}

// FreeResource gives back the memory the data filled, not the data: it reads the same
// after, as many times as it is freed.
TEST(Resources, DataReadsTheSameAfterFreeResource) {
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(444), u"DLL");
  ASSERT_NE(found, nullptr);
  const DWORD size = SizeofResource(nullptr, found);
  HGLOBAL loaded = LoadResource(nullptr, found);
  const auto* data = static_cast<const char*>(LockResource(loaded));
  ASSERT_NE(data, nullptr);
  // A copy taken before the first free, so later reads are compared with bytes that FreeResource
  // cannot touch.
  const std::string before(data, size);
  // The second round frees the same handle again. Both the old pointer and a fresh load must still
  // give the original bytes.
  for (int round = 0; round < 2; ++round) {
    // FreeResource reports success as FALSE, the reverse of most Win32 calls.
    EXPECT_FALSE(FreeResource(loaded));
    EXPECT_EQ(std::string(data, size), before);
    EXPECT_EQ(
        std::string(static_cast<const char*>(LockResource(LoadResource(nullptr, found))), size),
        before);
  }
  EXPECT_FALSE(FreeResource(nullptr));
}

}  // namespace
