// The query library the program carries as resource "DLL" 444: written out as
// cloudsdk.dll in the user's Templates folder (the per-user module folder once installed,
// library_folder.h), loaded, and asked for its query object.
#pragma once

#include <string>

#include <querylib/cloud_scan.h>
#include <win32/windows.h>

// Writes the bytes of one resource to the file at path: into a new file beside it, renamed
// over it once complete, so an existing file is replaced but never rewritten in place. True
// exactly when the whole resource was written and put in place; a partial file is removed.
bool WriteResourceToFile(HMODULE module, HRSRC resource, const std::u16string& path);

// The same, with the new file created with O_EXCL | O_NOFOLLOW (never an existing file or a
// planted link) and checked, through the descriptor that wrote it, to be a plain file of
// this user's holding exactly the resource's bytes. The open descriptor of the file put in
// place, or -1.
int WriteResourceToVerifiedFile(HMODULE module, HRSRC resource, const std::u16string& path);

class QueryLibraryBinding {
 public:
  // resourceModule: the module holding the library resource; null means the program.
  explicit QueryLibraryBinding(HMODULE resourceModule = nullptr);

  QueryLibraryBinding(const QueryLibraryBinding&) = delete;
  QueryLibraryBinding& operator=(const QueryLibraryBinding&) = delete;

  // Writes the resource out to the library folder and loads it through the descriptor that
  // wrote it (kept open until UnloadAndDelete). Any failing step stops the binding and
  // leaves the query object null.
  void Bind();
  // Loads the file at the library path and fills the handle and the query object.
  void LoadQueryLibrary();
  // The close path: unloads the library (also when not loaded), forgets the handle and
  // deletes the file (also one an earlier run left when this one never bound). The query
  // object must not be used afterwards.
  void UnloadAndDelete();

  // Another reference on the loaded library, for a thread that calls into it while the
  // close path may unload it; given back with FreeLibrary. Null when nothing is loaded.
  HMODULE HoldLibrary() const;

  // Null until bound and whenever binding failed. Owned by the library.
  ICloudScan* const& QueryObject() const { return query_object_; }
  // The same object through its details interface; null when the library has none.
  ICloudScanDetails* const& QueryDetailsObject() const { return query_details_; }
  const std::u16string& LibraryPath() const { return library_path_; }
  HMODULE LibraryHandle() const { return library_handle_; }

  // Sets the path Bind would choose; for loading a file that is already in place.
  void SetLibraryPath(const std::u16string& path) { library_path_ = path; }

 private:
  void LoadFrom(const std::u16string& path);

  HMODULE resource_module_;
  std::u16string library_path_;
  std::u16string load_path_;  // the library path, or the descriptor's /proc/self/fd name
  int library_fd_ = -1;
  HMODULE library_handle_ = nullptr;
  ICloudScan* query_object_ = nullptr;
  ICloudScanDetails* query_details_ = nullptr;
};
