#include "ui/dialogues/OLSkinBoiteDeDialogue.h"

#include "ui/style/OLbsSkinData.h"

void TOLCustomSkinBoiteDeDialogue::Initialiser(TOLBDBoutons boutons, const std::string& caption,
                                               const TFabriqueContenu& contenu, const QImage* image,
                                               TOLbsSkinData* skinData)
{
    TOLBoiteDeDialogueGenerale::Initialiser(boutons, caption, contenu, image, skinData);
    OLSkinInformations.SetSurChangementSkinData([this](TOLbsSkinData* s) { SurChangementSkinCouleurs(s); });
    if (skinData) {
        DefinirCouleurFond(skinData->SkinJeuxCouleurs().Nuance1);
        DefinirCouleurBordure(skinData->SkinJeuxCouleurs().Nuance6);
    }
}

void TOLCustomSkinBoiteDeDialogue::CreerPanelTitre()
{
    policeTitre_.setBold(false);
    TOLBoiteDeDialogueGenerale::CreerPanelTitre();
}

void TOLCustomSkinBoiteDeDialogue::SurChangementSkinCouleurs(TOLbsSkinData* skinData)
{
    if (skinData) {
        DefinirCouleurFond(skinData->SkinJeuxCouleurs().Nuance1);
        DefinirCouleurBordure(skinData->SkinJeuxCouleurs().Nuance6);
    }
    PlacerBoutons();
}

TOLSkinBoiteDeDialogue::TOLSkinBoiteDeDialogue(QWidget* proprietaire, TOLBDBoutons boutons, const std::string& caption,
                                               const TFabriqueContenu& contenu, TOLbsSkinData* skinData)
    : TOLCustomSkinBoiteDeDialogue(proprietaire)
{
    Creer(boutons, caption, contenu, nullptr, skinData);
}
