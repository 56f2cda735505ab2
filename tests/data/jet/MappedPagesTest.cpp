// Pages read through the mapping: each as the file holds it, also a page
// read long before, after the mapping has let go of what it read.
#include "data/jet/MappedPages.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <fstream>
#include <vector>

#include "TempFolder.h"

namespace feldwerk::data::jet {
namespace {

using feldwerk::testing::TempFolder;

constexpr std::size_t kPageSize = 4096;
constexpr std::uint32_t kPages = 6000;  // more than the mapping keeps in

std::uint8_t Fill(std::uint32_t page) {
    return static_cast<std::uint8_t>(page % 251);
}

TEST(MappedPagesTest, PagesReadLongBeforeStillReadAsTheFileHoldsThem) {
    TempFolder folder;
    const std::string path = (folder.Path() / "pages.bin").string();
    {
        std::ofstream out(path, std::ios::binary);
        for (std::uint32_t n = 0; n < kPages; ++n) {
            const std::vector<char> page(kPageSize, static_cast<char>(Fill(n)));
            out.write(page.data(), static_cast<std::streamsize>(page.size()));
        }
    }
    const File file(FileSystem::Posix(), path, O_RDONLY);
    const MappedPages pages(file, kPageSize, 0);
    ASSERT_EQ(pages.PageCount(), kPages);
    const auto first = pages.PageBytes(1);
    for (std::uint32_t round = 0; round < 2; ++round) {
        for (std::uint32_t n = 0; n < kPages; ++n) {
            const auto page = pages.PageBytes(n);
            ASSERT_EQ(page.size(), kPageSize);
            ASSERT_EQ(page.front(), Fill(n)) << n;
            ASSERT_EQ(page.back(), Fill(n)) << n;
        }
    }
    for (const std::uint8_t b : first) ASSERT_EQ(b, Fill(1));
}

}  // namespace
}  // namespace feldwerk::data::jet
