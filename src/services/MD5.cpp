/*
 * Feeds bytes into an mbedtls MD5 context and turns the digest into hex once, keeping the text so
 * that toString can be called repeatedly.
 */
#include "services/MD5.h"

MD5::MD5() {
    mbedtls_md5_init(&ctx_);
    mbedtls_md5_starts_ret(&ctx_);
}

MD5::~MD5() { mbedtls_md5_free(&ctx_); }

void MD5::update(const void* data, size_t size) {
    if (finished_ || size == 0) return;
    mbedtls_md5_update_ret(&ctx_, static_cast<const unsigned char*>(data), size);
}

std::string MD5::toString() {
    if (!finished_) {
        unsigned char digest[16];
        mbedtls_md5_finish_ret(&ctx_, digest);
        static const char kHex[] = "0123456789abcdef";
        for (unsigned char b : digest) {
            // High half first: the byte 0x3f becomes "3f".
            hex_ += kHex[b >> 4];
            hex_ += kHex[b & 15];
        }
        finished_ = true;
    }
    return hex_;
}
