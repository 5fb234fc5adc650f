// CMD5Class and the digest text: the RFC 1321 vectors, and OpenSSL's MD5 as an oracle over
// many lengths and over every way of splitting a message between Update calls.
#include <openssl/md5.h>

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bin_string.h"
#include <md5/md5_class.h>
#include "password_digest.h"

namespace {

// A chunk of 0 means one Update with the whole message. With any other chunk an empty message gets
// no Update at all, and Final works on the initial state.
std::vector<BYTE> Md5Of(const std::vector<BYTE>& message, size_t chunk = 0) {
  CMD5Class md5;
  if (chunk == 0) {
    md5.Update(message.data(), static_cast<UINT>(message.size()));
  } else {
    for (size_t at = 0; at < message.size(); at += chunk) {
      // The last piece may be shorter: 200 bytes in chunks of 63 go in as 63, 63, 63 and 11.
      size_t n = std::min(chunk, message.size() - at);
      md5.Update(message.data() + at, static_cast<UINT>(n));
    }
  }
  // Final receives only a pointer, so the buffer must already hold the 16 bytes of an MD5 digest.
  std::vector<BYTE> digest(16);
  md5.Final(digest.data());
  return digest;
}

std::vector<BYTE> OracleMd5(const std::vector<BYTE>& message) {
  std::vector<BYTE> digest(16);
  // The one-shot function has been marked deprecated; the oracle only needs it to work.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  MD5(message.data(), message.size(), digest.data());
#pragma GCC diagnostic pop
  return digest;
}

// The generator is taken by reference so that each call continues its sequence; a copy would
// repeat the same bytes for every message.
std::vector<BYTE> RandomBytes(std::mt19937& random, size_t length) {
  // Drawn as int and then narrowed, since the standard does not allow byte-sized types for this
  // distribution.
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<BYTE> bytes(length);
  for (BYTE& b : bytes) b = static_cast<BYTE>(byte(random));
  return bytes;
}

// Widens char by char, which is right only for codes below 128. The expected digests are
// hexadecimal digits, so that holds.
std::u16string Ascii(const std::string& text) {
  return std::u16string(text.begin(), text.end());
}

TEST(DigestText, Rfc1321VectorsInUpperCase) {
  struct Case {
    std::string message;
    std::string digest;
  };
  // The last two messages are 62 and 80 bytes long. Both need a second 64-byte block: 62 leaves no
  // room for the padding byte and the 8-byte length, and 80 overflows the first block with data.
  const Case cases[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"a", "0CC175B9C0F1B6A831C399E269772661"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
      {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "D174AB98D277D9F5A5611C2C9F419D9F"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57EDF4A22BE3C955AC49DA2E2107B67A"},
  };
  for (const Case& c : cases) {
    std::u16string text = DigestText(c.message);
    EXPECT_EQ(text, Ascii(c.digest)) << "message \"" << c.message << "\"";
    EXPECT_EQ(text.size(), 32u);
  }
}

TEST(CMD5Class, MatchesOpenSslForEveryLengthUpTo300AndSomeLargeOnes) {
  // A fixed seed gives the same messages on each run, so a failing length can be reproduced.
  std::mt19937 random(1321);
  std::vector<size_t> lengths;
  for (size_t n = 0; n <= 300; ++n) lengths.push_back(n);
  // 1000003 is 15625 blocks of 64 and 3 bytes over, so a long message also ends in a partial
  // block.
  for (size_t n : {4095u, 4096u, 4097u, 65536u, 1000003u}) lengths.push_back(n);
  for (size_t length : lengths) {
    std::vector<BYTE> message = RandomBytes(random, length);
    ASSERT_EQ(Md5Of(message), OracleMd5(message)) << "length " << length;
  }
}

TEST(CMD5Class, SplittingTheMessageBetweenUpdatesGivesTheSameDigest) {
  std::mt19937 random(64);
  // Lengths around the padding boundaries (55, 56, 63, 64) and a few blocks long.
  for (size_t length : {55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 200u, 1000u}) {
    std::vector<BYTE> message = RandomBytes(random, length);
    std::vector<BYTE> expected = OracleMd5(message);
    // The chunks lie below, at and above the 64-byte block. With 65 bytes in chunks of 63, the
    // second Update brings 2 bytes: one completes the buffered block and the other starts the
    // next. A chunk longer than the message gives a single Update.
    for (size_t chunk : {1u, 3u, 7u, 63u, 64u, 65u, 128u})
      EXPECT_EQ(Md5Of(message, chunk), expected) << "length " << length << " chunk " << chunk;
  }
}

TEST(CMD5Class, BytesAboveSevenBitsAreHashedAsUnsigned) {
  std::vector<BYTE> message;
  message.reserve(256);
  // Runs from 255 down to 0, so the high bytes come first. Sign extension while joining bytes into
  // words would change the digest.
  for (int b = 0; b < 256; ++b) message.push_back(static_cast<BYTE>(255 - b));
  EXPECT_EQ(Md5Of(message), OracleMd5(message));
}

TEST(CBinString, AssignHexReplacesTheContentWithUpperCaseDigits) {
  // AssignHex is given no length, so the array must have 16 bytes, which make 32 digits. Values
  // below 0x10 check the leading zero: 0x0A must become "0A".
  const BYTE bytes[16] = {0x00, 0x01, 0x0A, 0x0F, 0x10, 0x7F, 0x80, 0x9B,
                          0xA0, 0xAB, 0xCD, 0xEF, 0xF0, 0xFE, 0xFF, 0x5C};
  CBinString text;
  // Old text that was only appended to would show up in front of the digits.
  text.assign(u"left over from before");
  text.AssignHex(bytes);
  EXPECT_EQ(text, u"00010A0F107F809BA0ABCDEFF0FEFF5C");
}

}  // namespace
