/*
 * Turns UTF-8 text into the bytes of a text file and puts them on disk. Line ends are settled
 * first; then one encoding is chosen for the whole text, so a file never mixes two. Both forms of
 * WriteTextFile go through EncodeForFile, the line form by joining its lines and calling the
 * other.
 */
#include "app/TextEncoding.h"

#include <unistd.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <optional>
#include <system_error>

#include "app/TextDecoding.h"

namespace feldwerk::app {
namespace {

std::optional<char> ToWindows1252(char32_t c) {
    // ASCII and A0..FF have the same number in both encodings; other characters are looked up
    // among the bytes 80..9F.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (unsigned b = 0x80; b < 0xA0; ++b) {
        if (Windows1252Char(static_cast<unsigned char>(b)) == c) return static_cast<char>(b);
    }
    return std::nullopt;
}

// Decodes valid UTF-8 into Windows-1252; nullopt when a character has no byte.
std::optional<std::string> AsWindows1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto b = static_cast<std::uint8_t>(utf8[i]);
        // The lead byte tells how many bytes follow. This relies on the validity check in
        // EncodeForFile, without which utf8[i + k] could run past the end. For C2 A7, extra is 1,
        // c starts as 2 and becomes (2 << 6) | 0x27 = A7.
        std::size_t extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        char32_t c = extra == 0   ? b
                     : extra == 1 ? (b & 0x1F)
                     : extra == 2 ? (b & 0x0F)
                                  : (b & 0x07);
        for (std::size_t k = 1; k <= extra; ++k) {
            c = (c << 6) | (static_cast<std::uint8_t>(utf8[i + k]) & 0x3F);
        }
        const auto byte = ToWindows1252(c);
        if (!byte) return std::nullopt;
        out += *byte;
        i += extra + 1;
    }
    return out;
}

std::string WithCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

}  // namespace

std::string EncodeForFile(std::string_view utf8Text) {
    std::string text = WithCrLf(utf8Text);
    if (!IsValidUtf8(text)) return text;
    if (auto single = AsWindows1252(text)) return *single;
    return text;
}

void WriteTextFile(const std::filesystem::path& file, std::string_view utf8Text) {
    const std::string bytes = EncodeForFile(utf8Text);
    auto part = file;
    // The process id keeps two running programs from sharing one part file, and staying in the
    // same folder keeps the rename within one directory.
    part += ".part" + std::to_string(::getpid());
    const auto fail = [&](std::errc code) {
        std::error_code ignored;
        std::filesystem::remove(part, ignored);
        throw std::filesystem::filesystem_error("cannot write", file, std::make_error_code(code));
    };
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (!out) fail(std::errc::permission_denied);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Pushes out buffered bytes, so that a full disk shows in the stream state before the old
        // file is replaced.
        out.flush();
        if (!out) fail(std::errc::io_error);
    }
    std::error_code error;
    std::filesystem::rename(part, file, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(part, ignored);
        throw std::filesystem::filesystem_error("cannot write", file, error);
    }
}

bool WriteTextFile(const std::filesystem::path& file, const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line;
        text += "\r\n";
    }
    try {
        WriteTextFile(file, std::string_view(text));
    } catch (const std::filesystem::filesystem_error&) {
        return false;
    }
    return true;
}

}  // namespace feldwerk::app
