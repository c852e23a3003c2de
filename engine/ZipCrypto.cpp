/*
 * Runs the ZIP stream cipher over bytes one at a time, from three 32-bit keys seeded with the
 * password. Each byte's mask comes from the current keys, and the plain byte then moves them on.
 * One object must therefore see an entry's bytes in order, encryption header first.
 */
#include "engine/ZipCrypto.h"

#include <zlib.h>

namespace eng {

namespace {
uint32_t crcByte(uint32_t crc, uint8_t b) {
    static const z_crc_t* table = get_crc_table();
    return table[(crc ^ b) & 0xff] ^ (crc >> 8);
}
} // namespace

ZipCrypto::ZipCrypto(const std::string& password) : m_keys{0x12345678u, 0x23456789u, 0x34567890u} {
    for (unsigned char c : password) update(c);
}

void ZipCrypto::update(uint8_t plain) {
    m_keys[0] = crcByte(m_keys[0], plain);
    m_keys[1] = (m_keys[1] + (m_keys[0] & 0xff)) * 134775813u + 1;
    m_keys[2] = crcByte(m_keys[2], uint8_t(m_keys[1] >> 24));
}

uint8_t ZipCrypto::streamByte() const {
    // t is at most 0xffff, so the product, at most 65535 * 65534, still fits in 32 bits.
    uint32_t t = (m_keys[2] | 2) & 0xffff;
    return uint8_t((t * (t ^ 1)) >> 8);
}

uint8_t ZipCrypto::decrypt(uint8_t c) {
    uint8_t p = c ^ streamByte();
    // The keys advance on the plain byte, here and in encrypt; otherwise the two directions would
    // drift apart.
    update(p);
    return p;
}

void ZipCrypto::decrypt(char* data, size_t n) {
    // The same steps as decrypt(uint8_t) with the keys and the table held locally: an entry is large, and this
    // runs for every byte of it.
    const z_crc_t* table = get_crc_table();
    uint32_t k0 = m_keys[0], k1 = m_keys[1], k2 = m_keys[2];
    for (size_t i = 0; i < n; ++i) {
        const uint32_t t = (k2 | 2) & 0xffff;
        const uint8_t p = uint8_t(uint8_t(data[i]) ^ uint8_t((t * (t ^ 1)) >> 8));
        data[i] = char(p);
        k0 = table[(k0 ^ p) & 0xff] ^ (k0 >> 8);
        k1 = (k1 + (k0 & 0xff)) * 134775813u + 1;
        k2 = table[(k2 ^ (k1 >> 24)) & 0xff] ^ (k2 >> 8);
    }
    m_keys[0] = k0;
    m_keys[1] = k1;
    m_keys[2] = k2;
}

uint8_t ZipCrypto::encrypt(uint8_t p) {
    uint8_t c = p ^ streamByte();
    update(p);
    return c;
}

std::string ZipCrypto::makeHeader(const std::string& password, uint32_t crc, ZipCrypto& cipher) {
    cipher = ZipCrypto(password);
    std::string header(kHeaderSize, '\0');
    uint32_t filler = crc ^ 0x9e3779b9u;
    // Ten filler bytes, then two CRC bytes. All pass through cipher, which is left ready for the
    // entry's first data byte.
    for (size_t i = 0; i < kHeaderSize - 2; ++i) {
        filler = filler * 1103515245u + 12345u;
        header[i] = char(cipher.encrypt(uint8_t(filler >> 16)));
    }
    header[kHeaderSize - 2] = char(cipher.encrypt(uint8_t(crc >> 16)));
    header[kHeaderSize - 1] = char(cipher.encrypt(uint8_t(crc >> 24)));
    return header;
}

} // namespace eng
