// The pictures of the title bands' buttons, drawn by the program: strips of
// five 18 x 18 frames (normal, disabled, pressed, latched down, hovered) on
// magenta, the transparent colour of the program's pictures.
#pragma once

#include <QImage>

#include <string>

// "CroixPourFermetureFenetre", "MonsieurFiche", "OutilsPourBandeauTitre",
// "AfficherCoursSelection", "AfficherCoursTous" (names compared without
// regard to case); a null picture for any other name.
QImage ImageTitreParNom(const std::string& nom);
