// Twips to pixels for the font a window is shown with. The windows were drawn
// for an 8-point system font, whose average character is 6 pixels wide and
// whose line is 13 pixels high at 15 twips per pixel; a window shown with
// another font grows across by the ratio of the average characters and down
// by the ratio of the lines, as a dialog drawn in dialog units does.
#pragma once

#include <QFont>
#include <QRect>

namespace feldwerk::qtview {

class TwipsScale {
  public:
    // The factors of font; its average character is measured over A-Z, a-z.
    explicit TwipsScale(const QFont& font);
    // Given factors: 1, 1 is 15 twips per pixel.
    TwipsScale(double x, double y) : x_(x), y_(y) {}

    double FactorX() const noexcept { return x_; }
    double FactorY() const noexcept { return y_; }
    // Pixels of a length in twips, rounded to the nearest pixel.
    int X(int twips) const;
    int Y(int twips) const;
    // Twips of a length in pixels, rounded down: laid out again, the
    // layout stays within the pixels it was given.
    int TwipsX(int pixels) const;
    int TwipsY(int pixels) const;
    // A rectangle in twips: its edges rounded each, so that controls that
    // touch in twips touch in pixels.
    QRect Rect(int left, int top, int width, int height) const;

  private:
    double x_;
    double y_;
};

}  // namespace feldwerk::qtview
