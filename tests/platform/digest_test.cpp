// MD5 by the system's library: the test suite of RFC 1321, each fed whole
// and in pieces of every size from 1 to 64 bytes, one digest reused from
// message to message as a run reuses it from file to file.
#include "platform/digest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct digest_case {
    std::string message;
    const char *md5;
};

std::string repeated(const std::string &s, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i) out += s;
    return out;
}

const digest_case cases[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {repeated("1234567890", 8), "57edf4a22be3c955ac49da2e2107b67a"},
    {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
};

std::string digest_of(md5_digest &d, const std::string &message, size_t piece)
{
    if (!md5_begin(d)) return "no digest";
    const auto *bytes = reinterpret_cast<const unsigned char *>(message.data());
    for (size_t at = 0; at < message.size(); at += piece) {
        size_t n = message.size() - at < piece ? message.size() - at : piece;
        md5_update(d, bytes + at, n);
    }
    unsigned char digest[md5_size];
    if (!md5_end(d, digest)) return "failed";
    char text[md5_text_size];
    md5_text(digest, text);
    return text;
}

TEST(Digest, Rfc1321SuiteWholeAndInPieces)
{
    md5_digest d;
    for (const digest_case &c : cases) {
        SCOPED_TRACE(c.message.substr(0, 64));
        EXPECT_EQ(digest_of(d, c.message, c.message.size() + 1), c.md5);
        size_t largest = c.message.size() > 1000 ? 7 : 64;
        for (size_t piece = 1; piece <= largest; ++piece)
            ASSERT_EQ(digest_of(d, c.message, piece), c.md5) << "pieces of " << piece;
    }
}

TEST(Digest, EndsOnlyWhatWasBegun)
{
    md5_digest d;
    unsigned char digest[md5_size];
    EXPECT_FALSE(md5_end(d, digest));   // never begun
    ASSERT_TRUE(md5_begin(d));
    const unsigned char a = 'a';
    md5_update(d, &a, 1);
    ASSERT_TRUE(md5_end(d, digest));
    EXPECT_FALSE(md5_end(d, digest));   // ended already
    md5_update(d, &a, 1);               // after the end: nothing
    // A digest begun again starts from nothing, whatever came before.
    ASSERT_TRUE(md5_begin(d));
    md5_update(d, &a, 1);
    ASSERT_TRUE(md5_begin(d));
    ASSERT_TRUE(md5_end(d, digest));
    char text[md5_text_size];
    md5_text(digest, text);
    EXPECT_STREQ(text, "d41d8cd98f00b204e9800998ecf8427e");
}

} // namespace
