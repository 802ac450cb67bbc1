// The pictures of the administration screens, drawn in code and registered
// under their resource names: "COCHEVERTE" (a green tick, 16 x 16) and
// "VERROUROUGE" (a red padlock, 16 x 16), both on magenta, the program's
// transparent colour. Registered once, on first use.
#pragma once

#include <QImage>

void DeclarerImagesAdministration();

// The picture with its magenta pixels made transparent, for drawing.
QImage SansFondMagenta(const QImage& image);
