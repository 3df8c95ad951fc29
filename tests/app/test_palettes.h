#pragma once
// Desktop palettes a pharmacy machine may have: Fusion's light one, a dark one (as qt6ct's dark
// schemes) and a high-contrast one (white on black).
#include <QApplication>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QPalette>
#include <QString>
#include <QStyle>
#include <QStyleFactory>
#include <algorithm>

#include "app/common/readable_colour.h"

namespace orv::test {

inline QPalette DarkPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    p.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
    p.setColor(QPalette::Base, QColor(0x2A, 0x2A, 0x2A));
    p.setColor(QPalette::AlternateBase, QColor(0x42, 0x42, 0x42));
    p.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
    p.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    p.setColor(QPalette::ButtonText, QColor(0xEE, 0xEE, 0xEE));
    p.setColor(QPalette::Highlight, QColor(0x2A, 0x82, 0xDA));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(0x35, 0x35, 0x35));
    p.setColor(QPalette::ToolTipText, QColor(0xEE, 0xEE, 0xEE));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    return p;
}

inline QPalette HighContrastPalette() {
    // White text and frames on black, as a desktop's high-contrast theme has them.
    QPalette p(Qt::white, Qt::black, Qt::white, Qt::gray, Qt::gray, Qt::white, Qt::white, Qt::black,
               Qt::black);
    p.setColor(QPalette::Highlight, Qt::yellow);
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::ToolTipBase, Qt::black);
    p.setColor(QPalette::ToolTipText, Qt::white);
    return p;
}

// "light", "dark" or "contrast": Fusion with that palette, for the whole program.
inline void UsePalette(const QString& name) {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette p = QApplication::style()->standardPalette();
    if (name == QLatin1String("dark"))
        p = DarkPalette();
    else if (name == QLatin1String("contrast"))
        p = HighContrastPalette();
    QApplication::setPalette(p);
}

// The contrast of text in a picture of it: the background is the commonest colour, the text
// the pixel farthest from it (the inside of a glyph; its anti-aliased edge is paler).
inline double TextContrast(const QImage& picture, QColor* background = nullptr) {
    const QImage img = picture.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            ++counts[img.pixel(x, y)];
    QRgb commonest = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            commonest = it.key();
        }
    }
    // Colours of a few scattered pixels (a picture's shades, a frame's corner) are no text.
    const int others = img.width() * img.height() - most;
    const int floor = std::max(3, others / 500);
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() >= floor)
            best = std::max(best, app::ContrastRatio(QColor(it.key()), QColor(commonest)));
    }
    if (background)
        *background = QColor(commonest);
    return best;
}

}  // namespace orv::test
