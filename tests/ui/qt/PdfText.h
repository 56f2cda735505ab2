// The text a PDF written by Qt shows, for tests: inflates the streams, reads
// the ToUnicode maps and decodes every string shown with Tj. Enough for the
// program's own printouts; not a general PDF reader.
#pragma once

#include <zlib.h>

#include <QByteArray>
#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <vector>

namespace feldwerk::testing {

// Cuts the bytes between the stream and endstream keywords out of a PDF, unpacks them with zlib
// and turns the hex codes of shown strings back into text. A stream that Inflate gives nothing for
// is kept raw, so unpacked streams are read as well. PdfText passes over the kept streams twice:
// first to fill one glyph table from the character maps, then to look up the shown codes. The
// passes are separate because a map may stand behind the page that needs it.
inline QByteArray Inflate(const QByteArray& data) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return {};
    QByteArray out;
    char buffer[16384];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    int rc = Z_OK;
    // Each round appends just the filled part of the buffer: 20000 bytes come as 16384 and then
    // 3616. Input that is cut short ends the loop too, since zlib answers Z_BUF_ERROR once it can
    // make no progress.
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, static_cast<qsizetype>(sizeof buffer - z.avail_out));
    }
    inflateEnd(&z);
    return rc == Z_STREAM_END ? out : QByteArray();
}

inline QString PdfText(const QByteArray& pdf) {
    std::vector<QByteArray> streams;
    // The loop has no step of its own, so each path that goes on must move at forward itself.
    for (qsizetype at = pdf.indexOf("stream"); at >= 0; at = pdf.indexOf("stream", at)) {
        qsizetype start = at + 6;
        if (pdf.mid(start, 2) == "\r\n")
            start += 2;
        else if (pdf.mid(start, 1) == "\n")
            start += 1;
        else {
            at = start;  // "endstream" or another word
            continue;
        }
        const qsizetype end = pdf.indexOf("endstream", start);
        if (end < 0) break;
        const QByteArray raw = pdf.mid(start, end - start);
        // The line end before endstream is still part of raw; inflate stops at the end of the
        // packed data and ignores it.
        const QByteArray inflated = Inflate(raw);
        streams.push_back(inflated.isEmpty() ? raw : inflated);
        // Skips the nine letters of endstream, whose own "stream" would otherwise be found next.
        at = end + 9;
    }
    QHash<uint, QString> glyphs;
    const auto hex = [](const QString& s) { return s.toUInt(nullptr, 16); };
    const QRegularExpression arrayRange(
        R"(<([0-9A-Fa-f]{4})>\s*<([0-9A-Fa-f]{4})>\s*\[([^\]]*)\])");
    const QRegularExpression pair(R"(<([0-9A-Fa-f]{4})>\s*<([0-9A-Fa-f]{4})>)");
    const QRegularExpression hexString(R"(<([0-9A-Fa-f]+)>)");
    const QRegularExpression range(
        R"(<([0-9A-Fa-f]{4})>\s*<([0-9A-Fa-f]{4})>\s*<([0-9A-Fa-f]{4})>)");
    const QRegularExpression rangeBlock(R"(beginbfrange(.*?)endbfrange)",
                                        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression charBlock(R"(beginbfchar(.*?)endbfchar)",
                                       QRegularExpression::DotMatchesEverythingOption);
    for (const auto& stream : streams) {
        if (!stream.contains("begincmap")) continue;
        const QString cmap = QString::fromLatin1(stream);
        for (auto b = rangeBlock.globalMatch(cmap); b.hasNext();) {
            QString block = b.next().captured(1);
            for (auto m = arrayRange.globalMatch(block); m.hasNext();) {
                const auto match = m.next();
                uint glyph = hex(match.captured(1));
                // <0001> <0003> [<0041> <0042> <0043>] gives 1 = A, 2 = B, 3 = C. The length of
                // the array decides how many glyphs are set, not the second number.
                for (auto v = hexString.globalMatch(match.captured(3)); v.hasNext();) {
                    glyphs[glyph++] = QChar(static_cast<char16_t>(hex(v.next().captured(1))));
                }
            }
            // The array entries must go first: three of them in a row look just like a plain range
            // to the next pattern.
            block.remove(arrayRange);
            for (auto m = range.globalMatch(block); m.hasNext();) {
                const auto match = m.next();
                uint to = hex(match.captured(3));
                // <0003> <0005> <0041> gives 3 = A, 4 = B, 5 = C; both ends belong to the range.
                for (uint g = hex(match.captured(1)); g <= hex(match.captured(2)); ++g) {
                    glyphs[g] = QChar(static_cast<char16_t>(to++));
                }
            }
        }
        for (auto b = charBlock.globalMatch(cmap); b.hasNext();) {
            const QString block = b.next().captured(1);
            for (auto m = pair.globalMatch(block); m.hasNext();) {
                const auto match = m.next();
                glyphs[hex(match.captured(1))] =
                    QChar(static_cast<char16_t>(hex(match.captured(2))));
            }
        }
    }
    QString shown;
    const QRegularExpression tj(R"(<([0-9A-Fa-f]+)>\s*Tj)");
    for (const auto& stream : streams) {
        for (auto m = tj.globalMatch(QString::fromLatin1(stream)); m.hasNext();) {
            const QString codes = m.next().captured(1);
            // Four digits make one code, so <00030004> is two glyphs. A code without a map entry
            // shows as "?", which makes a comparison fail visibly.
            for (qsizetype i = 0; i + 4 <= codes.size(); i += 4) {
                shown += glyphs.value(hex(codes.mid(i, 4)), QStringLiteral("?"));
            }
        }
    }
    return shown;
}

// The text without any white space, for comparing what a printout shows.
inline QString WithoutBlanks(QString text) {
    text.remove(QRegularExpression(R"(\s)"));
    return text;
}

}  // namespace feldwerk::testing
