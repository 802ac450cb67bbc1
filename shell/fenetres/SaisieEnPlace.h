// The in-place entry of the screens: the toolkit's entry field
// (ui/grille/ChampsSaisie.h) laid over a control's rectangle without a border, run
// in a nested loop until Return validates it, Escape cancels it, the field
// loses the focus (validates) or Terminer ends it. An empty text counts as
// cancelled. One entry at a time, shared with the toolkit's entries.
//
// Main thread only.
#pragma once

#include <QRect>

#include <string>

class QWidget;

class TSaisieEnPlace {
public:
    // Data types of the field: any text, or digits only.
    enum class Genre { Texte, Chiffres };

    // Runs the entry over `rectangle` (client coordinates of `controle`)
    // with `texte` selected; true when validated, with the text in `texte`
    // (unchanged otherwise). False at once when an entry is already open.
    static bool Saisir(QWidget* controle, const QRect& rectangle, std::string& texte, int longueurMax, Genre genre);

    // An entry is open.
    static bool EnCours();
    // The field of the open entry (nullptr: none).
    static QWidget* Champ();
    // Ends the open entry (annuler: without its value); answers whether one
    // was open.
    static bool Terminer(bool annuler);
};
