#include "base/UPasswordCipher.h"

#include <nettle/des.h>
#include <nettle/md5.h>

#include <cstdio>

#include "base/UAppConfig.h"
#include "base/UErrors.h"
#include "base/UStrUtils.h"

namespace mt {

namespace {

// One byte per character: the low 8 bits of each code point.
std::string LowBytes(const std::u32string& cps) {
    std::string bytes;
    bytes.reserve(cps.size());
    for (char32_t c : cps) bytes += static_cast<char>(c & 0xFF);
    return bytes;
}

std::string BytesAsText(const std::string& bytes) {
    std::string text;
    for (unsigned char b : bytes) AppendUtf8(text, b);
    return text;
}

void SetDesKey(des_ctx& ctx, const std::string& keyText) {
    std::u32string key = Utf8ToCodePoints(keyText);
    key.resize(8, U'\0');
    std::uint8_t raw[8];
    for (int i = 0; i < 8; ++i) raw[i] = static_cast<std::uint8_t>(key[static_cast<std::size_t>(i)] & 0xFF);
    des_set_key(&ctx, raw);  // parity is ignored; a weak key still works, as it did before
}

}  // namespace

std::string Md5HexUpper(const std::string& text) {
    const std::u32string cps = Utf8ToCodePoints(text);
    std::string utf16;
    for (char32_t c : cps) {
        if (c >= 0x10000) {
            const char32_t v = c - 0x10000;
            const char16_t hi = static_cast<char16_t>(0xD800 + (v >> 10)),
                           lo = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
            for (char16_t u : {hi, lo}) {
                utf16 += static_cast<char>(u & 0xFF);
                utf16 += static_cast<char>(u >> 8);
            }
        } else {
            utf16 += static_cast<char>(c & 0xFF);
            utf16 += static_cast<char>((c >> 8) & 0xFF);
        }
    }
    // Only as many bytes as the text has characters: the original's quirk, kept for compatibility.
    const std::size_t n = std::min(cps.size(), utf16.size());
    md5_ctx ctx;
    md5_init(&ctx);
    md5_update(&ctx, n, reinterpret_cast<const std::uint8_t*>(utf16.data()));
    std::uint8_t digest[MD5_DIGEST_SIZE];
    md5_digest(&ctx, MD5_DIGEST_SIZE, digest);
    return BytesToHex(std::string(reinterpret_cast<const char*>(digest), MD5_DIGEST_SIZE));
}

std::string DesEncryptText(const std::string& text, const std::string& keyText) {
    std::u32string cps = Utf8ToCodePoints(text);
    if (!cps.empty() && cps.back() == U'\0') throw Exception("Error: the last char is NULL char.");
    while (cps.size() % 8 != 0) cps += U'\0';
    const std::string plain = LowBytes(cps);
    std::string cipher(plain.size(), '\0');
    des_ctx ctx;
    SetDesKey(ctx, keyText);
    for (std::size_t i = 0; i < plain.size(); i += 8)
        des_encrypt(&ctx, 8, reinterpret_cast<std::uint8_t*>(&cipher[i]),
                    reinterpret_cast<const std::uint8_t*>(&plain[i]));
    return BytesAsText(cipher);
}

std::string DesDecryptText(const std::string& text, const std::string& keyText) {
    std::string cipher = LowBytes(Utf8ToCodePoints(text));
    cipher.resize(cipher.size() / 8 * 8);  // an incomplete last block is ignored
    std::string plain(cipher.size(), '\0');
    des_ctx ctx;
    SetDesKey(ctx, keyText);
    for (std::size_t i = 0; i < cipher.size(); i += 8)
        des_decrypt(&ctx, 8, reinterpret_cast<std::uint8_t*>(&plain[i]),
                    reinterpret_cast<const std::uint8_t*>(&cipher[i]));
    while (!plain.empty() && plain.back() == '\0') plain.pop_back();
    return BytesAsText(plain);
}

std::string HexOfText(const std::string& text) {
    std::string hex;
    for (char32_t c : Utf8ToCodePoints(text)) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned>(c));
        hex += buf;
    }
    return hex;
}

std::string TextOfHex(const std::string& hex) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        throw Exception("Error: not a Hex String");
    };
    std::string text;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        AppendUtf8(text, static_cast<char32_t>(digit(hex[i]) * 16 + digit(hex[i + 1])));
    return text;
}

std::string EncryptPassword(const std::string& password) {
    return HexOfText(DesEncryptText(password, Md5HexUpper(AppConfig().passPhrase)));
}

std::string DecryptPassword(const std::string& savedForm) {
    return DesDecryptText(TextOfHex(savedForm), Md5HexUpper(AppConfig().passPhrase));
}

}  // namespace mt
