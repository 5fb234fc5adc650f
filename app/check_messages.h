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
  kStringNotLeakedCounted = 17,
  kStringSettingWrong = 18,
  kStringUnreachable = 19,
  kStringIdentityUnverified = 20,
  kStringUnusableAnswer = 21,
  kStringLeakedSeen = 30,
  kStringLeakedSeenOnce = 31,
};

// In the verdicts and failures, %1 stands for the service's name (or the wrong setting's),
// %2 for the size of the service's list.
struct CheckMessages {
  std::u16string notLeaked;           // verdict 0, green
  std::u16string leaked;              // verdict 1, red
  std::u16string networkError;        // verdict 2 when nothing tells why
  std::u16string passwordMissing;     // a digest or a query asked for without a password
  std::u16string digestMissing;       // the digest box empty when the query is sent
  std::u16string about;               // at start and after every change of the password
  std::u16string queryRunning;        // while a query waits for its answer
  std::u16string notLeakedCounted;    // verdict 0 when the service said its list's size
  std::u16string settingWrong;        // verdict 2: a setting is wrong, nothing was sent
  std::u16string unreachable;         // verdict 2: the service could not be reached
  std::u16string identityUnverified;  // verdict 2: the service's certificate did not verify
  std::u16string unusableAnswer;      // verdict 2: the service answered something unusable
  std::u16string leakedSeen;          // verdict 1 with a count: "%count%" stands for it
  std::u16string leakedSeenOnce;      // verdict 1 with the count 1
};

// The leaked message that says how often the password was seen, the count written with
// its digits grouped by threes ("37,359"); the plain leaked message when the table has
// no such text.
std::u16string LeakedMessageWithCount(const CheckMessages& messages, UINT64 count);
