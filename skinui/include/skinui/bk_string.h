// The numbered strings (resource 102): a process-wide table from id to UTF-16 text.
#pragma once

#include <string>

#include <win32/windows.h>

class BkString {
 public:
  // Adds and replaces the strings of resource 102; the table is never emptied.
  static BOOL Load();
  // The same for a document given as UTF-8 text.
  static BOOL LoadXmlText(const char* xml);
  // The string of that id, or null.
  static LPCWSTR Get(UINT id);
};
