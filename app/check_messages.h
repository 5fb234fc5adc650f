// The texts the check shows in the message area, in rich-text markup, and their ids in the
// program's string table (resources/strings.xml, translated in strings_en.xml).
#pragma once

#include <string>

#include <win32/windows.h>

enum CheckMessageId : UINT {
  kStringNotLeaked = 10,
  kStringLeaked = 11,
  kStringNetworkError = 12,
  kStringPasswordMissing = 13,
  kStringDigestMissing = 14,
  kStringAbout = 15,
  kStringQueryRunning = 16,
  kStringLeakedSeen = 30,
  kStringLeakedSeenOnce = 31,
};

struct CheckMessages {
  std::u16string notLeaked;        // verdict 0, green
  std::u16string leaked;           // verdict 1, red
  std::u16string networkError;     // verdict 2
  std::u16string passwordMissing;  // a digest or a query asked for without a password
  std::u16string digestMissing;    // the digest box empty when the query is sent
  std::u16string about;            // at start and after every change of the password
  std::u16string queryRunning;     // while a query waits for its answer
  std::u16string leakedSeen;       // verdict 1 with a count: "%count%" stands for it
  std::u16string leakedSeenOnce;   // verdict 1 with the count 1
};

// The leaked message that says how often the password was seen, the count written with
// its digits grouped by threes ("37,359"); the plain leaked message when the table has
// no such text.
std::u16string LeakedMessageWithCount(const CheckMessages& messages, UINT64 count);
