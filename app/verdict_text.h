// The parts a verdict or failure message is filled with: the service's name as a user reads
// it, the size of its list, the setting a failure names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The host (and port) of a service address, "host", "host:port" or a URL: what the message
// area names. Only the characters of host names and addresses are kept, so that nothing in
// a setting can add markup to the message.
std::u16string ServiceDisplayName(std::u16string_view serverAddress);

// A count with its thousands grouped by commas: 3558 -> "3,558".
std::u16string GroupedCount(std::uint64_t count);

// The first CHECKPASS_* name in a failure's reason; empty when it names none.
std::u16string SettingNamedIn(std::u16string_view reason);

// The markup with each %1 replaced by first and each %2 by second.
std::u16string FillMessage(std::u16string_view markup, std::u16string_view first,
                           std::u16string_view second = {});
