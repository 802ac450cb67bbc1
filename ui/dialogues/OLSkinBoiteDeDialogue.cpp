/*
 * Gives a dialog box the background and border of its skin data's colour set, read through the
 * palette roles Window and Shadow. They are set once when the box is initialised, and again by the
 * callback registered there, which also places the buttons anew. Without skin data both colours
 * stay as they are.
 */
#include "ui/dialogues/OLSkinBoiteDeDialogue.h"

#include "ui/style/OLStyle.h"
#include "ui/style/OLbsSkinData.h"

void TOLCustomSkinBoiteDeDialogue::Initialiser(TOLBDBoutons boutons, const std::string& caption,
                                               const TFabriqueContenu& contenu, const QImage* image,
                                               TOLbsSkinData* skinData)
{
    TOLBoiteDeDialogueGenerale::Initialiser(boutons, caption, contenu, image, skinData);
    OLSkinInformations.SetSurChangementSkinData([this](TOLbsSkinData* s) { SurChangementSkinCouleurs(s); });
    if (skinData) {
        DefinirCouleurFond(CouleurJeu(skinData->SkinJeuxCouleurs(), QPalette::Window));
        DefinirCouleurBordure(CouleurJeu(skinData->SkinJeuxCouleurs(), QPalette::Shadow));
    }
}

void TOLCustomSkinBoiteDeDialogue::CreerPanelTitre()
{
    // The weight must be in place before the base builds the title panel.
    policeTitre_.setBold(false);
    TOLBoiteDeDialogueGenerale::CreerPanelTitre();
}

void TOLCustomSkinBoiteDeDialogue::SurChangementSkinCouleurs(TOLbsSkinData* skinData)
{
    if (skinData) {
        DefinirCouleurFond(CouleurJeu(skinData->SkinJeuxCouleurs(), QPalette::Window));
        DefinirCouleurBordure(CouleurJeu(skinData->SkinJeuxCouleurs(), QPalette::Shadow));
    }
    PlacerBoutons();
}

TOLSkinBoiteDeDialogue::TOLSkinBoiteDeDialogue(QWidget* proprietaire, TOLBDBoutons boutons, const std::string& caption,
                                               const TFabriqueContenu& contenu, TOLbsSkinData* skinData)
    : TOLCustomSkinBoiteDeDialogue(proprietaire)
{
    // Virtual calls made during this constructor reach the overrides of
    // TOLCustomSkinBoiteDeDialogue, but not those of a class derived from this one.
    Creer(boutons, caption, contenu, nullptr, skinData);
}
