/*
 * Converts between twips and pixels with one factor across and one down, both taken from a font's
 * measured size.
 */
#include "ui/qt/TwipsScale.h"

#include <QFontMetricsF>
#include <cmath>

namespace feldwerk::qtview {
namespace {

constexpr double kTwipsPerPixel = 15;
constexpr double kDesignCharacter = 6;  // the 8-point system font's average, pixels
constexpr double kDesignLine = 13;      // and its line

}  // namespace

TwipsScale::TwipsScale(const QFont& font) {
    const QFontMetricsF metrics(font);
    const double average = metrics.horizontalAdvance(QStringLiteral(
                               "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                           52;
    // An average of 8 pixels gives 8/6, about 1.33. A font without a size gets 1, which keeps
    // TwipsX from dividing by zero.
    x_ = average > 0 ? average / kDesignCharacter : 1;
    y_ = metrics.height() > 0 ? std::ceil(metrics.height()) / kDesignLine : 1;
}

int TwipsScale::X(int twips) const {
    return static_cast<int>(std::lround(twips * x_ / kTwipsPerPixel));
}

int TwipsScale::Y(int twips) const {
    return static_cast<int>(std::lround(twips * y_ / kTwipsPerPixel));
}

int TwipsScale::TwipsX(int pixels) const {
    return static_cast<int>(std::floor(pixels * kTwipsPerPixel / x_));
}

int TwipsScale::TwipsY(int pixels) const {
    return static_cast<int>(std::floor(pixels * kTwipsPerPixel / y_));
}

QRect TwipsScale::Rect(int left, int top, int width, int height) const {
    const int l = X(left);
    const int t = Y(top);
    // At factor 1, neighbours at 0 and 100, each 100 twips wide, get edges 0, 7 and 13; rounding
    // the widths alone would give 7 twice and overlap them.
    return {l, t, X(left + width) - l, Y(top + height) - t};
}

}  // namespace feldwerk::qtview
