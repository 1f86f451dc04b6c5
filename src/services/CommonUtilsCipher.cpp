/*
 * Turns a text into Base64 of its AES-CBC blocks and back. encrypt pads with zero bytes, runs
 * aesCbc in place and encodes; decrypt checks the alphabet, decodes, checks the block length, runs
 * aesCbc the other way and cuts at the first zero byte. A failure on either path gives an empty
 * string, which is also the result for an empty text.
 */
#include <mbedtls/aes.h>
#include <mbedtls/base64.h>

#include <cstring>
#include <string>
#include <vector>

#include "services/CommonUtils.h"

#ifndef VEXEL_APP_KEY
#error "VEXEL_APP_KEY must be defined by the build"
#endif

namespace {

// sizeof counts the terminating zero, hence 22 for 21 characters. appKey copies exactly 21 bytes
// and relies on this.
static_assert(sizeof(VEXEL_APP_KEY) == 22, "the application key has exactly 21 characters");

constexpr size_t kBlock = 16;

// 21 key characters then 11 zero bytes: 256 bits.
void appKey(unsigned char key[32]) {
    std::memset(key, 0, 32);
    std::memcpy(key, VEXEL_APP_KEY, 21);
}

bool aesCbc(int mode, std::vector<unsigned char>* buf) {
    unsigned char key[32];
    appKey(key);
    mbedtls_aes_context aes;
    mbedtls_aes_init(&aes);
    int rc = mode == MBEDTLS_AES_ENCRYPT ? mbedtls_aes_setkey_enc(&aes, key, 256)
                                         : mbedtls_aes_setkey_dec(&aes, key, 256);
    std::memset(key, 0, sizeof key);
    // The CBC call updates the IV as it goes, so it must be a fresh local rather than a shared
    // constant.
    unsigned char iv[kBlock] = {0};  // every value starts afresh
    if (rc == 0) rc = mbedtls_aes_crypt_cbc(&aes, mode, buf->size(), iv, buf->data(), buf->data());
    mbedtls_aes_free(&aes);
    return rc == 0;
}

// Standard alphabet, "=" only as trailing padding, whole quartets, no line breaks:
// mbed TLS alone would also let spaces and line breaks through.
bool isStrictBase64(const std::string& s) {
    if (s.size() % 4 != 0) return false;
    size_t pad = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     c == '+' || c == '/';
        // Once a "=" is seen, any other character fails: "QQ==" passes, "Q=Q=" does not.
        if (c == '=') {
            ++pad;
        } else if (!alpha || pad > 0) {
            return false;
        }
    }
    return pad <= 2;
}

}  // namespace

std::string CommonUtils::encrypt(const std::string& text) {
    if (text.empty()) return std::string();
    // Rounds up to whole blocks: 16 bytes stay 16, 17 become 32. A text that fills its last block
    // gets no padding at all.
    const size_t n = (text.size() + kBlock - 1) / kBlock * kBlock;
    std::vector<unsigned char> buf(n, 0);
    std::memcpy(buf.data(), text.data(), text.size());
    if (!aesCbc(MBEDTLS_AES_ENCRYPT, &buf)) return std::string();
    // The extra byte is for the terminator mbed TLS writes. 32 bytes need 44 characters, so 45 are
    // reserved and olen comes back as 44.
    std::string out(4 * ((n + 2) / 3) + 1, '\0');
    size_t olen = 0;
    if (mbedtls_base64_encode(reinterpret_cast<unsigned char*>(&out[0]), out.size(), &olen, buf.data(), n) != 0)
        return std::string();
    out.resize(olen);
    return out;
}

std::string CommonUtils::decrypt(const std::string& text) {
    if (text.empty() || !isStrictBase64(text)) return std::string();
    // An upper bound that ignores padding: 44 characters reserve 33 bytes, and the resize to olen
    // leaves 32.
    std::vector<unsigned char> buf(text.size() / 4 * 3);
    size_t olen = 0;
    if (mbedtls_base64_decode(buf.data(), buf.size(), &olen,
                              reinterpret_cast<const unsigned char*>(text.data()), text.size()) != 0)
        return std::string();
    buf.resize(olen);
    // Only whole blocks are ever written; anything else was not written by encrypt.
    if (buf.empty() || buf.size() % kBlock != 0) return std::string();
    if (!aesCbc(MBEDTLS_AES_DECRYPT, &buf)) return std::string();
    // The bound matters for texts without padding, which have no zero byte to stop at. A text with
    // a zero byte inside comes back only up to it.
    size_t len = 0;
    while (len < buf.size() && buf[len] != 0) ++len;
    return std::string(reinterpret_cast<const char*>(buf.data()), len);
}
