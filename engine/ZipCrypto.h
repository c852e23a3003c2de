#pragma once
// The ZIP format's traditional password encryption. The minizip build on Debian leaves it out, so archive
// entries are read and written raw and pass through this cipher.
#include <cstdint>
#include <string>

namespace eng {

class ZipCrypto {
public:
    static constexpr size_t kHeaderSize = 12;

    explicit ZipCrypto(const std::string& password);
    uint8_t decrypt(uint8_t c);
    // Decrypts n bytes in place, as decrypt would one by one.
    void decrypt(char* data, size_t n);
    uint8_t encrypt(uint8_t p);

    // The 12-byte header that starts an encrypted entry; its last byte carries the check value
    // (the high byte of the entry's CRC-32). The filler is derived from the CRC so archives repeat exactly.
    static std::string makeHeader(const std::string& password, uint32_t crc, ZipCrypto& cipher);

private:
    void update(uint8_t plain);
    uint8_t streamByte() const;
    uint32_t m_keys[3];
};

} // namespace eng
