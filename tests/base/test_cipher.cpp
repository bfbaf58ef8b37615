/*
 * Pins the password cipher to fixed results, so that passwords already saved stay readable, and
 * checks round trips, refused input and the key setting. Encryption yields upper-case hex text,
 * and decryption turns it back using the same pass phrase from AppConfig().
 */
#include <gtest/gtest.h>

#include "base/UAppConfig.h"
#include "base/UErrors.h"
#include "base/UPasswordCipher.h"
#include "support/TestEnv.h"

using namespace mt;
using test::ErrorOf;

TEST(CipherTest, KnownAnswers) {
    // MD5 over the first 5 bytes of the UTF-16LE form of "70928"; DES-ECB values from OpenSSL.
    EXPECT_EQ(Md5HexUpper("70928"), "055CEDC6BA329B94E0600FF4C2DD8C63");
    EXPECT_EQ(EncryptPassword("secret"), "DD3046BA0FFB504C");
    EXPECT_EQ(EncryptPassword("password"), "10341EEF66120ECA");
    EXPECT_EQ(DecryptPassword("DD3046BA0FFB504C"), "secret");
    EXPECT_EQ(DecryptPassword("dd2863e0a9998904"), "secret");
}

TEST(CipherTest, LengthsAndRoundTrips) {
    EXPECT_EQ(EncryptPassword(""), "");
    EXPECT_EQ(DecryptPassword(""), "");
    // Eight bytes fill one DES block, giving 16 hex digits with no extra padding block; a ninth
    // byte starts a second block, giving 32.
    EXPECT_EQ(EncryptPassword("12345678").size(), 16u);
    EXPECT_EQ(EncryptPassword("123456789").size(), 32u);
    for (const std::string& pw : std::vector<std::string>{"a", "pass word", "12345678", "ÿé£ü with Latin-1", "x\ty\"z'",
                                                          std::string(100, 'k')}) {
        const std::string saved = EncryptPassword(pw);
        EXPECT_EQ(DecryptPassword(saved), pw) << pw;
        // An odd trailing digit is ignored.
        EXPECT_EQ(DecryptPassword(saved + "7"), pw) << pw;
    }
}

TEST(CipherTest, Errors) {
    // The length 4 keeps the trailing zero byte in the string; "abc" alone would be accepted.
    EXPECT_EQ(ErrorOf([] { EncryptPassword(std::string("abc\0", 4)); }), "Error: the last char is NULL char.");
    EXPECT_EQ(ErrorOf([] { DecryptPassword("DD6536DS997OVB7M"); }), "Error: not a Hex String");
    EXPECT_EQ(ErrorOf([] { DecryptPassword("zz"); }), "Error: not a Hex String");
}

TEST(CipherTest, PassPhraseComesFromTheSettings) {
    const std::string before = AppConfig().passPhrase;
    AppConfig().passPhrase = "another";
    const std::string saved = EncryptPassword("secret");
    EXPECT_NE(saved, "DD3046BA0FFB504C");
    EXPECT_EQ(DecryptPassword(saved), "secret");
    // Put back because the settings are shared by the process and the known answers depend on the
    // default phrase.
    AppConfig().passPhrase = before;
}
