// The query library the program carries as resource "DLL" 444: written out as
// cloudsdk.dll in the user's Templates folder (the per-user module folder once installed,
// library_folder.h), loaded, and asked for its query object.
#pragma once

#include <string>

#include <querylib/cloud_scan.h>
#include <win32/windows.h>

// Writes the bytes of one resource to the file at path, creating or truncating it. True
// exactly when the whole resource was written.
bool WriteResourceToFile(HMODULE module, HRSRC resource, const std::u16string& path);

class QueryLibraryBinding {
 public:
  // resourceModule: the module holding the library resource; null means the program.
  explicit QueryLibraryBinding(HMODULE resourceModule = nullptr);

  QueryLibraryBinding(const QueryLibraryBinding&) = delete;
  QueryLibraryBinding& operator=(const QueryLibraryBinding&) = delete;

  // Writes the resource out to the library folder and loads it. Any failing step stops
  // the binding and leaves the query object null.
  void Bind();
  // Loads the file at the library path and fills the handle and the query object.
  void LoadQueryLibrary();
  // The close path: unloads the library (also when not loaded), forgets the handle and
  // deletes the file. The query object must not be used afterwards.
  void UnloadAndDelete();

  // Another reference on the loaded library, for a thread that calls into it while the
  // close path may unload it; given back with FreeLibrary. Null when nothing is loaded.
  HMODULE HoldLibrary() const;

  // Null until bound and whenever binding failed. Owned by the library.
  ICloudScan* const& QueryObject() const { return queryObject_; }
  const std::u16string& LibraryPath() const { return libraryPath_; }
  HMODULE LibraryHandle() const { return libraryHandle_; }

  // Sets the path Bind would choose; for loading a file that is already in place.
  void SetLibraryPath(const std::u16string& path) { libraryPath_ = path; }

 private:
  HMODULE resourceModule_;
  std::u16string libraryPath_;
  HMODULE libraryHandle_ = nullptr;
  ICloudScan* queryObject_ = nullptr;
};
