// RC4 against the published test vectors and against the key stream that
// masks every Access header page.
#include "data/jet/JetRc4.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace feldwerk::data {
namespace {

// Key and plain text are given as characters, whose codes are the bytes; the cipher is given in
// hex.
struct Rc4Case {
    std::string key;
    std::string plain;
    std::vector<std::uint8_t> cipher;
};

class JetRc4Test : public ::testing::TestWithParam<Rc4Case> {};

TEST_P(JetRc4Test, MatchesTheVectors) {
    const auto& c = GetParam();
    std::vector<std::uint8_t> data(c.plain.begin(), c.plain.end());
    const std::vector<std::uint8_t> key(c.key.begin(), c.key.end());
    // ApplyRc4 works in place and XORs the key stream into the data, so the second call below,
    // with the same key, must bring the plain text back. That holds only if a call starts the key
    // stream from its beginning and carries no state over from the call before.
    ApplyRc4(key, data);
    EXPECT_EQ(data, c.cipher);
    ApplyRc4(key, data);
    EXPECT_EQ(std::string(data.begin(), data.end()), c.plain);
}

INSTANTIATE_TEST_SUITE_P(Vectors, JetRc4Test,
                         ::testing::Values(Rc4Case{"Key",
                                                   "Plaintext",
                                                   {0xbb, 0xf3, 0x16, 0xe8, 0xd9, 0x40, 0xaf, 0x0a,
                                                    0xd3}},
                                           Rc4Case{"Wiki", "pedia", {0x10, 0x21, 0xbf, 0x04, 0x20}},
                                           Rc4Case{"Secret",
                                                   "Attack at dawn",
                                                   {0x45, 0xa0, 0x1f, 0x64, 0x5f, 0xc3, 0x5b, 0x38,
                                                    0x35, 0x52, 0x54, 0x4b, 0x9b, 0xf5}}));

TEST(JetRc4Test, TheHeaderKeyStreamMasksAnEmptyJet3Password) {
    // Offset 0x42 of a Jet 3 file without password: the key stream itself.
    std::vector<std::uint8_t> page(0x42 - 0x18 + 8, 0);
    const std::vector<std::uint8_t> key = {0xc7, 0xda, 0x39, 0x6b};
    // XOR with zeros leaves the key stream itself in `page`. The masked area starts at file offset
    // 0x18, so offset 0x42 is index 42 here; the buffer is 42 + 8 = 50 bytes long and its last 8
    // bytes are the ones compared.
    ApplyRc4(key, page);
    EXPECT_EQ(std::vector<std::uint8_t>(page.end() - 8, page.end()),
              (std::vector<std::uint8_t>{0x86, 0xfb, 0xec, 0x37, 0x5d, 0x44, 0x9c, 0xfa}));
}

}  // namespace
}  // namespace feldwerk::data
