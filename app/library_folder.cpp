/*
 * Chooses the folder the query library is written to and checks it before handing it out. A
 * program inside the build tree gets the Templates folder, any other a per-user folder that is
 * made on demand. QueryLibraryFolder runs the steps in order: the program's path, the choice, then
 * the look at the folder's type, owner and mode. A step that fails yields no folder, and a refusal
 * also prints its reason.
 */
#include "library_folder.h"

#include "program_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <win32/windows.h>

namespace {

std::string Utf8(std::u16string_view text) {
  // The length is passed explicitly, as the view may lack a terminating zero; the size returned
  // therefore counts none either.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                      nullptr, nullptr);
  return bytes;
}

std::u16string Utf16(const std::string& bytes) {
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::u16string text(static_cast<std::size_t>(size > 0 ? size : 0), u'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), size);
  return text;
}

// The path with links and "." / ".." resolved as far as it exists.
std::filesystem::path Resolved(std::u16string_view path) {
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(Utf8(path), error);
  // When resolving fails, the path is only tidied as text, so links stay in it.
  return error ? std::filesystem::path(Utf8(path)).lexically_normal() : resolved;
}

std::optional<std::u16string> TemplatesFolder() {
  WCHAR folder[MAX_PATH] = {};
  if (SHGetSpecialFolderPathW(nullptr, folder, CSIDL_TEMPLATES, FALSE) == FALSE)
    return std::nullopt;
  return std::u16string(folder);
}

// Makes the folder and its missing parents, each with mode 0700; true when it is a folder.
bool MakePrivateFolders(const std::filesystem::path& folder) {
  std::filesystem::path part;
  for (const std::filesystem::path& piece : folder) {
    part /= piece;
    // EEXIST is expected for the parents already there, starting with "/". It also comes back for
    // a plain file, which is why the finished path is examined below.
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat info;
  return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::optional<std::u16string> PerUserModuleFolder() {
  std::filesystem::path data;
  const char* value = std::getenv("XDG_DATA_HOME");
  // A relative value is passed over like an unset one. With HOME=/home/u the folder then becomes
  // /home/u/.local/share/checkpass/module.
  if (value != nullptr && value[0] == '/') {
    data = value;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return std::nullopt;
    data = std::filesystem::path(home) / ".local/share";
  }
  const std::filesystem::path folder = (data / "checkpass/module").lexically_normal();
  if (!MakePrivateFolders(folder)) return std::nullopt;
  return Utf16(folder.string());
}

}  // namespace

bool RunsFromBuildTree(std::u16string_view executablePath, std::u16string_view buildTree) {
  if (buildTree.empty()) return false;
  std::filesystem::path tree = Resolved(buildTree);
  // Otherwise the empty last component would match nothing in the executable's path.
  if (!tree.has_filename()) tree = tree.parent_path();  // a trailing separator
  const std::filesystem::path executable = Resolved(executablePath);
  // Compares whole components, not characters: /src/build contains /src/build/app/checkpass but
  // not /src/build2/checkpass.
  const auto [tree_end, _] =
      std::mismatch(tree.begin(), tree.end(), executable.begin(), executable.end());
  return tree_end == tree.end() && executable != tree;
}

std::optional<std::u16string> QueryLibraryFolderFor(std::u16string_view executablePath,
                                                    std::u16string_view buildTree) {
  return RunsFromBuildTree(executablePath, buildTree) ? TemplatesFolder() : PerUserModuleFolder();
}

std::string LibraryFolderRefusal(std::u16string_view folder) {
  const std::string path = Utf8(folder);
  struct stat info {};
  // lstat rather than stat, so that a link is seen as itself and not as the folder it points to.
  if (::lstat(path.c_str(), &info) != 0) return "it cannot be examined";
  if (S_ISLNK(info.st_mode)) return "it is a symbolic link";
  if (!S_ISDIR(info.st_mode)) return "it is not a folder";
  if (info.st_uid != ::getuid()) return "it belongs to another user";
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "other users may write to it";
  return {};
}

std::optional<std::u16string> QueryLibraryFolder() {
  const std::optional<std::u16string> path = ProgramFilePath();
  if (!path) return std::nullopt;
  std::optional<std::u16string> folder = QueryLibraryFolderFor(*path, CHECKPASS_BUILD_TREE);
  if (!folder) return std::nullopt;
  // Needed even for the per-user folder: mode 0700 goes only to folders newly made, while one that
  // already existed keeps its owner and mode.
  const std::string refusal = LibraryFolderRefusal(*folder);
  if (!refusal.empty()) {
    // Whoever can put files there could have the program load their own library.
    std::fprintf(stderr, "checkpass: the query library is not written to %s: %s\n",
                 Utf8(*folder).c_str(), refusal.c_str());
    return std::nullopt;
  }
  return folder;
}

// Also false when the program's own path cannot be found.
bool ProgramRunsFromBuildTree() {
  const std::optional<std::u16string> path = ProgramFilePath();
  return path && RunsFromBuildTree(*path, CHECKPASS_BUILD_TREE);
}
