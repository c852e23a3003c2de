#pragma once
// UTF-8 text, as labels and the bridge handle it.
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// UTF-8 to code points; malformed bytes are dropped.
std::vector<uint32_t> decodeUtf8(const std::string& text);

// The longest start of `text` of at most maxBytes bytes that does not cut a character in two.
std::string utf8Prefix(const std::string& text, size_t maxBytes);

} // namespace eng
