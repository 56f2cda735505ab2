/*
 * Patches Access files at the byte level, without a database library. A test takes a path from
 * JetSample, copies the file through a JetScratch and passes the copy's path to a patching
 * function, which changes that file in place. The header byte at 0x14 selects the layout: zero
 * means Jet 3, with one byte per password character and 2048-byte pages, anything else two bytes
 * and 4096. Header patches go through XorAt, while catalogue damage rewrites the whole file.
 */
#include "JetFixture.h"

#include <unistd.h>

#include <fstream>
#include <random>
#include <stdexcept>

#include "FileBytes.h"

namespace feldwerk::data::testing {

namespace {

constexpr std::streamoff kPasswordOffset = 0x42;
constexpr std::streamoff kKeyOffset = 0x3e;

// The code points of a UTF-8 text (the tests use well-formed texts only).
std::vector<char32_t> CodePoints(std::string_view utf8) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The shifted mask keeps the lead byte's payload bits: 0x1f for two bytes, 0x0f for three,
        // 0x07 for four. For C3 A4 the lead gives 3, and 3 << 6 | 0x24 is 0xe4.
        const int length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
        char32_t cp = length == 1 ? lead : lead & (0x3f >> (length - 1));
        for (int k = 1; k < length; ++k)
            cp = cp << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3f);
        out.push_back(cp);
        i += static_cast<std::size_t>(length);
    }
    return out;
}

// Applying the same bytes a second time restores the file.
void XorAt(const std::string& path, std::streamoff at, const std::vector<unsigned char>& bytes) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    std::vector<char> old(bytes.size());
    file.seekg(at);
    file.read(old.data(), static_cast<std::streamsize>(old.size()));
    for (std::size_t i = 0; i < old.size(); ++i) old[i] = static_cast<char>(old[i] ^ bytes[i]);
    // A file stream needs a seek between reading and writing. After a failed open or a short read
    // the stream stays failed, so nothing is written and the check below throws.
    file.seekp(at);
    file.write(old.data(), static_cast<std::streamsize>(old.size()));
    if (!file) throw std::runtime_error("cannot patch " + path);
}

}  // namespace

std::string JetSample(std::string_view name) {
    const std::filesystem::path path =
        std::filesystem::path(FELDWERK_SHARED_DATA) / "access" / std::string(name);
    return std::filesystem::is_regular_file(path) ? path.string() : std::string();
}

JetScratch::JetScratch() = default;
JetScratch::~JetScratch() = default;

std::string JetScratch::Copy(const std::string& sample, const std::string& name) const {
    const auto target = dir_.Path() / name;
    std::filesystem::copy_file(sample, target);
    // copy_file also copies the permissions, so the copy of a read-only sample could not be
    // patched without this.
    std::filesystem::permissions(
        target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    return target.string();
}

std::string JetScratch::Write(const std::string& name, const std::vector<char>& bytes) const {
    const auto target = dir_.Path() / name;
    std::ofstream out(target, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return target.string();
}

std::vector<char> ReadAll(const std::string& path) {
    const std::string bytes = feldwerk::testing::FileBytes(path);
    return std::vector<char>(bytes.begin(), bytes.end());
}

void WriteJetPassword(const std::string& path, std::string_view utf8Password) {
    const auto head = ReadAll(path);
    const bool jet3 = head.at(0x14) == 0;
    std::vector<unsigned char> bytes;
    for (char32_t cp : CodePoints(utf8Password)) {
        if (jet3) {
            // Windows-1252 equals Latin-1 for the letters the tests use.
            if (cp > 0xff) throw std::invalid_argument("not a Windows-1252 letter");
            bytes.push_back(static_cast<unsigned char>(cp));
        } else {
            if (cp > 0xffff) throw std::invalid_argument("not a UCS-2 character");
            // Low byte first: U+20AC becomes AC 20.
            bytes.push_back(static_cast<unsigned char>(cp & 0xff));
            bytes.push_back(static_cast<unsigned char>(cp >> 8));
        }
    }
    if (bytes.size() > (jet3 ? 20u : 40u)) throw std::invalid_argument("password too long");
    // XOR with the key stream already stored there yields the masked password, and the bytes after
    // it still unmask to zero. A second call would mix both passwords.
    XorAt(path, kPasswordOffset, bytes);
}

void MarkEncrypted(const std::string& path) {
    // XOR passes through a mask, so a key that was zero unmasks to these four bytes.
    XorAt(path, kKeyOffset, {0x5a, 0x13, 0x00, 0x00});
}

void DamageCatalogueRows(const std::string& path, std::size_t which) {
    auto bytes = ReadAll(path);
    const std::size_t page = bytes.at(0x14) == 0 ? 2048 : 4096;
    std::size_t seen = 0;
    for (std::size_t at = 0; at + page <= bytes.size(); at += page) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        const std::uint32_t owner = p[4] | (p[5] << 8) | (p[6] << 16) | (std::uint32_t{p[7]} << 24);
        // The counter moves only on pages that pass the first two tests. With which = 1 the first
        // catalogue page is passed over and the second is damaged.
        if (p[0] != 0x01 || owner != 2 || seen++ != which) continue;
        // Noise after the page head and row count: the row table and the rows.
        std::mt19937 noise(20240601);
        // The fixed seed gives the same damage on every run.
        for (std::size_t i = 14; i < page; ++i) bytes[at + i] = static_cast<char>(noise());
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return;
    }
    throw std::runtime_error("no such catalogue page in " + path);
}

}  // namespace feldwerk::data::testing
