#include <gtest/gtest.h>

#include <string>

#include "services/CommonUtils.h"
#include "services/MD5.h"

TEST(MD5Test, DigestsMatchTheReferenceVectorsInOneOrManyPieces) {
    const std::pair<std::string, std::string> vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [input, digest] : vectors) {
        MD5 whole;
        whole.update(input);
        EXPECT_EQ(whole.toString(), digest);
        MD5 pieces;
        for (char c : input) pieces.update(&c, 1);
        EXPECT_EQ(pieces.toString(), digest);
        EXPECT_EQ(pieces.toString(), digest);  // finishing twice changes nothing
    }
}

TEST(CipherTest, MatchesAnIndependentAesCbcForTheDefaultKey) {
    // Made with `openssl enc -aes-256-cbc -nopad -iv 0` over the zero-padded text and the
    // 21-character default key followed by 11 zero bytes. A release key gives other
    // bytes: build the tests with the default key.
    ASSERT_EQ(std::string(VEXEL_APP_KEY), "Vx7hEXaMerGe4tiLe2q9K")
        << "these vectors are for the default key; this build has another VEXEL_APP_KEY";
    const std::pair<std::string, std::string> vectors[] = {
        {"1234567890abcdef", "cL7xvBqNso9tJPx8+8TMkw=="},
        {"1234567890abcdefg", "cL7xvBqNso9tJPx8+8TMk29LJIgcz0vzbhyPwhIIbCU="},
        {"50", "a7aFObzc5fUS5zzYICsmDQ=="},
        {"Hello, vexel! \xE4\xB8\xAD\xE6\x96\x87", "FOXpNJIF1lqmGH07C7EAEVH0TYWtDAI4T7LqXsTgtn8="},
    };
    for (const auto& [plain, cipher] : vectors) {
        EXPECT_EQ(CommonUtils::encrypt(plain), cipher);
        EXPECT_EQ(CommonUtils::decrypt(cipher), plain);
    }
}

TEST(CipherTest, LengthsAndRoundTrips) {
    struct Case {
        std::string text;
        size_t base64Length;
    };
    const Case cases[] = {
        {"x", 24},
        {std::string(15, 'a'), 24},
        {std::string(16, 'a'), 24},  // a whole block gets no padding block
        {std::string(17, 'a'), 44},
        {std::string(32, 'a'), 44},
        {std::string(120, '|'), 172},
        {"-9223372036854775808", 44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string enc = CommonUtils::encrypt(c.text);
        EXPECT_EQ(enc.size(), c.base64Length);
        EXPECT_EQ(enc.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
                  std::string::npos);
        EXPECT_EQ(CommonUtils::decrypt(enc), c.text);
    }
    // Each value starts from the zero vector: equal texts give equal ciphertexts, and
    // the first block does not depend on what follows.
    EXPECT_EQ(CommonUtils::encrypt("same"), CommonUtils::encrypt("same"));
    EXPECT_EQ(CommonUtils::encrypt(std::string(16, 'a') + "b").substr(0, 21),
              CommonUtils::encrypt(std::string(16, 'a')).substr(0, 21));
    EXPECT_EQ(CommonUtils::encrypt(""), "");
    EXPECT_EQ(CommonUtils::decrypt(""), "");
}

TEST(CipherTest, ForeignTextDecryptsToEmpty) {
    const std::string good = CommonUtils::encrypt("1234567890abcdefg");
    const std::string cases[] = {
        "not base64!",
        "QUJD",              // valid Base64, 3 bytes: not a whole block
        "QUJDREVGR0hJSktMTU5PUFE=",  // 17 bytes
        good.substr(0, 43),  // cut inside a quartet
        good.substr(0, 40),  // whole quartets, not whole blocks
        "====",
        "A===",
        good.substr(0, 20) + "\n" + good.substr(20),  // line break inside
        " " + good,
        good + "=",
        std::string("cL7xvBqNso9tJPx8+8TM") + "k=w=",  // padding in the middle
    };
    for (const std::string& c : cases) {
        SCOPED_TRACE(c);
        EXPECT_EQ(CommonUtils::decrypt(c), "");
    }
    // A whole block of someone else's bytes deciphers to garbage, cut at the first zero.
    EXPECT_LE(CommonUtils::decrypt("AAAAAAAAAAAAAAAAAAAAAA==").size(), 16u);
}
