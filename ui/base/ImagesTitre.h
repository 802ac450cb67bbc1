// The pictures of the title bands' buttons, drawn by the program: strips of
// five 18 x 18 frames (normal, disabled, pressed, latched down, hovered) on
// magenta, the transparent colour of the program's pictures.
#pragma once

// Registers them as PNG resources of the resource module
// ("CroixPourFermetureFenetre", "MonsieurFiche", "OutilsPourBandeauTitre",
// "AfficherCoursSelection", "AfficherCoursTous"); once, later calls do
// nothing.
void DeclarerImagesTitre();
