#pragma once
// Colours that stay readable in any palette: the designed colour where it is readable on its
// background, otherwise the same hue darkened (on a light background) or lightened (on a dark
// one) until it is. 4.5:1 is the ratio the accessibility guidelines (WCAG AA) ask of text.
#include <QColor>

namespace orv::app {

inline constexpr double kReadableContrast = 4.5;

// Relative luminance of a colour, 0 (black) to 1 (white), as WCAG defines it.
double Luminance(const QColor& c);
// (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black on white.
double ContrastRatio(const QColor& a, const QColor& b);
// `wanted` itself when it reaches `ratio` on `background`, else the nearest colour of its hue
// that does.
QColor ReadableOn(const QColor& wanted, const QColor& background, double ratio = kReadableContrast);

}  // namespace orv::app
