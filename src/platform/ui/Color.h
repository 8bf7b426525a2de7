/*
 * A plain RGBA value with named presets and a conversion to QColor that narrows each component to
 * float. Equality compares all four components exactly.
 */
#pragma once

#include <QColor>

namespace ui {

// A colour with components from 0 to 1, kept exactly as made.
struct Color {
    double red = 0, green = 0, blue = 0, alpha = 0;

    static Color clear() { return {}; }
    static Color black() { return {0, 0, 0, 1}; }
    static Color white() { return {1, 1, 1, 1}; }
    static Color gray() { return {0.5, 0.5, 0.5, 1}; }
    static Color lightGray() { return {2.0 / 3, 2.0 / 3, 2.0 / 3, 1}; }
    static Color fromRgb(double r, double g, double b, double a = 1.0) { return {r, g, b, a}; }

    // Any alpha at or below zero counts as clear, whatever the RGB values.
    bool isClear() const { return alpha <= 0; }
    QColor toQColor() const { return QColor::fromRgbF(float(red), float(green), float(blue), float(alpha)); }
    bool operator==(const Color&) const = default;
};

} // namespace ui
