// Opening Access files page by page: what is refused and how, and files
// whose pages are encoded with the file's key read as their plain copies.
#include "data/jet/PageFile.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <functional>
#include <iterator>

#include "AccessFiles.h"
#include "data/jet/ConsistencyCheck.h"
#include "data/jet/JetRc4.h"
#include "data/values/DataError.h"

namespace feldwerk::data::jet {
namespace {

using testing::AccessFile;
using Bytes = std::vector<std::uint8_t>;

// Checks how PageFile opens a database, which error it gives for a damaged one, and that encoded
// pages read like plain ones. Most tests start from a sample file; where bytes must be damaged or
// encoded, that happens in memory and PageFile::FromBytes opens the result, so the shared samples
// stay unchanged. Tests that need a sample are skipped when it is absent.
Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Turns the outcome of opening into a number the case table can hold, with 0 for success. Only
// DataError is caught, so any other exception leaves the function and fails the test.
long OpenError(Bytes bytes) {
    try {
        PageFile::FromBytes(std::move(bytes), "test");
        return 0;
    } catch (const DataError& e) {
        return e.Number();
    }
}

TEST(PageFileTest, RefusesWhatIsNoAccessFile) {
    const std::string path = AccessFile("real/V2003/compIndexTestV2003.mdb");
    if (path.empty()) GTEST_SKIP() << "shared Access files absent";
    const Bytes sound = ReadBytes(path);
    struct Case {
        const char* name;
        std::function<void(Bytes&)> change;
        long error;
    };
    // The unchanged bytes must open, or the refusals after them would prove nothing. Every other
    // case breaks one thing: "two pages" cuts the file to 8192 bytes, which leaves pages 0 and 1,
    // and the last case overwrites the first byte of page 2, at offset 8192.
    const Case cases[] = {
        {"sound", [](Bytes&) {}, 0},
        {"empty", [](Bytes& b) { b.clear(); }, errc::kNotADatabase},
        {"no signature", [](Bytes& b) { b[1] = 0x7f; }, errc::kNotADatabase},
        {"unknown version", [](Bytes& b) { b[0x14] = 9; }, errc::kNotADatabase},
        {"two pages", [](Bytes& b) { b.resize(2 * 4096); }, errc::kNotADatabase},
        {"page 2 no definition", [](Bytes& b) { b[2 * 4096] = 0x01; }, errc::kNotADatabase},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so that one change does not carry over into the next.
        Bytes b = sound;
        c.change(b);
        EXPECT_EQ(OpenError(std::move(b)), c.error) << c.name;
    }
}

TEST(PageFileTest, MissingFileCannotBeOpened) {
    try {
        PageFile::Open("/nonexistent/feldwerk.mdb");
        // Reached only if Open returns; without it the test would pass when nothing is thrown.
        FAIL() << "opened a missing file";
    } catch (const DataError& e) {
        EXPECT_EQ(e.Number(), errc::kCannotOpen);
    }
}

TEST(PageFileTest, ReadsTheHeader) {
    struct Case {
        const char* file;
        JetFormat format;
        std::size_t pageSize;
    };
    const Case cases[] = {{"real/V1997/testV1997.mdb", JetFormat::Jet3, 2048},
                          {"real/V2003/testV2003.mdb", JetFormat::Jet4, 4096},
                          {"real/V2010/testV2010.accdb", JetFormat::Ace, 4096}};
    for (const auto& c : cases) {
        const std::string path = AccessFile(c.file);
        if (path.empty()) GTEST_SKIP() << "shared Access files absent";
        const PageFile file = PageFile::Open(path);
        EXPECT_EQ(file.Version(), c.format) << c.file;
        EXPECT_EQ(file.PageSize(), c.pageSize) << c.file;
        // Holds only if the file is a whole number of pages, with no partial page at its end.
        EXPECT_EQ(file.PageCount() * file.PageSize(), ReadBytes(path).size()) << c.file;
        EXPECT_EQ(file.EncodingKey(), 0u) << c.file;
    }
}

// Encodes a Jet 4 copy as Access does for an encoded database: the key in the
// masked header, every page after the header RC4'd with key ^ page number.
Bytes Encode(Bytes b, std::uint32_t key, std::size_t pageSize) {
    // The mask is an XOR, so XORing the key into the masked bytes changes the unmasked value by
    // the same bits, and the mask need not be known here. The result is the key itself only if the
    // field held 0 before, as in a plain file. The low byte goes first: 0x1234abcd puts 0xcd at
    // 0x3e and 0x12 at 0x41.
    for (int i = 0; i < 4; ++i) b[0x3e + i] ^= static_cast<std::uint8_t>(key >> (8 * i));
    for (std::uint32_t n = 1; n < b.size() / pageSize; ++n) {
        // Each page gets its own key: with 0x1234abcd, page 1 uses 0x1234abcc and page 2 uses
        // 0x1234abcf.
        const std::uint32_t k = key ^ n;
        const std::array<std::uint8_t, 4> pageKey = {
            static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(k >> 8),
            static_cast<std::uint8_t>(k >> 16), static_cast<std::uint8_t>(k >> 24)};
        // RC4 XORs a key stream over the data, so the same call encodes and decodes; the span
        // makes it work in place on b.
        ApplyRc4(pageKey, std::span(b).subspan(n * pageSize, pageSize));
    }
    return b;
}

TEST(PageFileTest, DecodesEncodedPages) {
    const std::string path = AccessFile("real/V2003/compIndexTestV2003.mdb");
    if (path.empty()) GTEST_SKIP() << "shared Access files absent";
    const PageFile plain = PageFile::Open(path);
    const PageFile encoded = PageFile::FromBytes(Encode(ReadBytes(path), 0x1234abcd, 4096), "enc");
    EXPECT_EQ(encoded.EncodingKey(), 0x1234abcdu);
    // Starts at page 1 because the headers differ in the key bytes.
    for (std::uint32_t n = 1; n < plain.PageCount(); ++n) {
        ASSERT_TRUE(std::ranges::equal(plain.Page(n).Bytes(), encoded.Page(n).Bytes())) << n;
    }
    ConsistencyCheck check(encoded);
    EXPECT_TRUE(check.Run().empty());
    // Shows that the check had entries to look at, so its empty result means something.
    EXPECT_GT(check.Figures().entries, 0u);
}

TEST(PageFileTest, PagesBeyondTheEndAreFormatErrors) {
    const std::string path = AccessFile("real/V2003/compIndexTestV2003.mdb");
    if (path.empty()) GTEST_SKIP() << "shared Access files absent";
    const PageFile file = PageFile::Open(path);
    try {
        // Pages count from 0, so the page count is itself the first number past the end.
        file.Page(file.PageCount());
        FAIL() << "read past the end";
    } catch (const FormatError& e) {
        EXPECT_EQ(e.Page(), file.PageCount());
        EXPECT_EQ(e.Number(), errc::kNotADatabase);
    }
}

}  // namespace
}  // namespace feldwerk::data::jet
