// A client of the public range convention, written from its documentation alone (not the
// program's client): SHA-1 of the password (or its NTLM hash), upper-case hexadecimal;
// GET /range/<first five digits>, with mode=ntlm for NTLM; the answer's "SUFFIX:COUNT"
// lines split at CR LF, a last line without one accepted; the count of the line whose
// suffix is the rest of the hash, 0 when none is.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace checkpass::server::testing {

// Upper-case SHA-1 of the bytes, through libcrypto (not the service's nettle).
std::string Sha1Hex(std::string_view password);

// NTLM hashes as published with the convention's corpus.
inline constexpr std::string_view kNtlmOf123456 = "32ED87BDB5FDC5E9CBA88547376818D4";
inline constexpr std::string_view kNtlmOfPassword = "8846F7EAEE8FB117AD06BDD830B7586C";

std::vector<std::string> RangeLines(const std::string& body);

// The count the answer gives the whole hash (either case).
long CountInRange(const std::string& body, std::string_view hash);

}  // namespace checkpass::server::testing
