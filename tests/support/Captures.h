// Screenshots of widgets in tests: grab() the widget, keep the picture in
// <build>/captures/<name>.png for a person to look at, and read pixels from
// it at the places a test checks (never compare whole pictures: fonts and
// antialiasing differ from machine to machine).
#pragma once

#include "tests/support/TestSupport.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <filesystem>
#include <string>

namespace qztest {

inline QImage capturer(QWidget& widget, const std::string& nom)
{
    widget.ensurePolished();
    const QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const auto dossier = binaryDir() / "captures";
    std::filesystem::create_directories(dossier);
    image.save(QString::fromStdString((dossier / (nom + ".png")).string()));
    return image;
}

// The colour at (x, y) with red in the low byte, as the program writes colours.
inline unsigned int pixel(const QImage& image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    return static_cast<unsigned int>(c.red()) | (static_cast<unsigned int>(c.green()) << 8) |
           (static_cast<unsigned int>(c.blue()) << 16);
}

} // namespace qztest
