#pragma once
// RFC 1321 digest with incremental input.

#include <cstddef>
#include <string>

#include <mbedtls/md5.h>

class MD5 {
public:
    MD5();
    ~MD5();
    MD5(const MD5&) = delete;
    MD5& operator=(const MD5&) = delete;

    void update(const void* data, size_t size);
    void update(const std::string& text) { update(text.data(), text.size()); }
    // Finishes the digest on the first call (later updates are ignored) and returns
    // it as 32 lowercase hexadecimal characters.
    std::string toString();

private:
    mbedtls_md5_context ctx_;
    std::string hex_;
    bool finished_ = false;
};
