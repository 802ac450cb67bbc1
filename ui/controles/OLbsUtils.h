// The edit menu of the program's text fields (the skinned edit field and
// the memo): its captions, the rule that enables each item, and the menu
// itself.
#pragma once

#include "runtime/ChainesRessources.h"

#include <QString>

#include <functional>
#include <string>

class QMenu;
class QWidget;

extern const TChaineRessource RS_Annuler;
extern const TChaineRessource RS_Couper;
extern const TChaineRessource RS_Copier;
extern const TChaineRessource RS_Coller;
extern const TChaineRessource RS_Supprimer;
extern const TChaineRessource RS_SelectionnerTout;
// Registers the unit's resource strings with the localisation layer (once).
void InitialiserOLbsUtils();

// A resource string's current text, for Qt.
QString TexteRessource(const TChaineRessource& chaine);
// A Windows-1252 text, for Qt.
QString VersQString(const std::string& texte1252);

// What the field can do when its menu is asked for.
struct TEtatEdition {
    bool PeutAnnuler = false;
    bool Selection = false;          // a selection of positive length
    bool LectureSeule = false;
    bool PressePapiersTexte = false; // the clipboard holds text
    bool ToutSelectionne = false;    // the selection is the whole text
};

struct TActivationMenuEdition {
    bool Annuler = false;
    bool Couper = false;
    bool Copier = false;
    bool Coller = false;
    bool Supprimer = false;
    bool SelectionnerTout = false;
};

TActivationMenuEdition ActivationMenuEdition(const TEtatEdition& etat);

struct TCommandesEdition {
    std::function<void()> Annuler, Couper, Copier, Coller, Supprimer, SelectionnerTout;
};

// A new menu owned by the field: "Annuler", separator, "Couper", "Copier",
// "Coller", "Supprimer", separator, "Sélectionner tout", each enabled by
// ActivationMenuEdition.
QMenu* ConstruireMenuEdition(QWidget* proprietaire, const TEtatEdition& etat, const TCommandesEdition& commandes);
