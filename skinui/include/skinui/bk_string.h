// The numbered strings (resource 102): a process-wide table from id to UTF-16 text.
#pragma once

#include <string>

#include <win32/windows.h>

class BkString {
 public:
  // Adds and replaces the strings of resource 102; the table is never emptied.
  static BOOL Load();
  // The same for another string resource, such as a translation of resource 102 loaded
  // over it: ids it lacks keep their text.
  static BOOL LoadResource(UINT resourceId);
  // The same for a document given as UTF-8 text.
  static BOOL LoadXmlText(const char* xml);
  // The string of that id, or null.
  static LPCWSTR Get(UINT id);
  // String `id` of string resource `resourceId` read without loading it into the table;
  // empty when either is missing.
  static std::u16string FindInResource(UINT resourceId, UINT id);
  // Replaces the %strN% markers of the text with string N of the table (nothing when the
  // table has no such string).
  static void Substitute(std::u16string& text);
};
