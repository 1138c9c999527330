// Base64 of RFC 4648: the standard alphabet and '=' padding.
#include "output/base64.h"

#include "support/midi_builder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string base64(const std::string &in)
{
    std::string out(base64_size(in.size()), '?');
    char *end = put_base64(&out[0], reinterpret_cast<const unsigned char *>(in.data()), in.size());
    EXPECT_EQ(static_cast<size_t>(end - out.data()), out.size()) << midi::hex_dump(in);
    return out;
}

struct base64_case {
    std::string in;
    const char *out;
};

TEST(Base64, Rfc4648Vectors)
{
    // The test vectors of RFC 4648, section 10, then bytes that use the
    // alphabet's last characters, every bit of a group, and zero bytes.
    const base64_case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xfb\xff", "+/8="},
        {"\xfb\xef\xbe", "++++"},
        {"\xff\xff\xff", "////"},
        {std::string(1, '\0'), "AA=="},
        {std::string("\0\0\0", 3), "AAAA"},
        {std::string("\0\x01\x02\x03\x04\x05", 6), "AAECAwQF"},
        {"Caf\xe9.mid", "Q2Fm6S5taWQ="},
    };
    for (const base64_case &c : cases) EXPECT_EQ(base64(c.in), c.out) << midi::hex_dump(c.in);
}

// Every size of input up to a few groups gives four characters per group
// begun, with the padding where the last group is short.
TEST(Base64, SizesAndPadding)
{
    for (size_t len = 0; len < 12; ++len) {
        std::string out = base64(std::string(len, '\xAA'));
        ASSERT_EQ(out.size(), (len + 2) / 3 * 4) << len;
        size_t pad = len % 3 == 0 ? 0 : 3 - len % 3;
        EXPECT_EQ(out.find('='), pad == 0 ? std::string::npos : out.size() - pad) << len;
    }
}

} // namespace
