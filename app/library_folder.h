// The folder the query library is written out to, which depends on where the program runs:
// - from its build tree (the program or a test as built, before installation): the user's
//   Templates special folder;
// - installed (anywhere else, such as /usr/bin, which the user cannot write to): the
//   per-user module folder, $XDG_DATA_HOME/checkpass/module (~/.local/share/checkpass/module
//   by default), made with mode 0700. An installed desktop program must not leave a DLL in
//   ~/Templates, whose files the file manager offers as templates for new documents.
// The program tells the two apart by its own path: it lies inside the build tree, whose
// path the build compiles in, or not.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// True when the executable lies in the build tree (both are absolute paths).
bool RunsFromBuildTree(std::u16string_view executablePath, std::u16string_view buildTree);

// True when this process's executable lies in its build tree.
bool ProgramRunsFromBuildTree();

// The folder for this process; nothing when there is none (no HOME, or it cannot be made)
// or when it is not private (see LibraryFolderRefusal), which is then said on stderr.
std::optional<std::u16string> QueryLibraryFolder();

// Why the folder may not hold the library, or empty when it may: it must be a folder, not a
// link to one, owned by this user and writable by nobody else, so that no other user can
// plant or swap the file the program loads and runs.
std::string LibraryFolderRefusal(std::u16string_view folder);
// The same for an executable at that path built in that tree.
std::optional<std::u16string> QueryLibraryFolderFor(std::u16string_view executablePath,
                                                    std::u16string_view buildTree);
