// The skinned dialog box: the dialog box in the colours of its skin data
// (background Nuance1, border Nuance6), recoloured when the skin changes.
#pragma once

#include "ui/dialogues/OLBoiteDeDialogue.h"

class TOLCustomSkinBoiteDeDialogue : public TOLBoiteDeDialogueGenerale {
    Q_OBJECT
public:
    using TOLBoiteDeDialogueGenerale::TOLBoiteDeDialogueGenerale;

protected:
    void Initialiser(TOLBDBoutons boutons, const std::string& caption, const TFabriqueContenu& contenu,
                     const QImage* image, TOLbsSkinData* skinData) override;
    void CreerPanelTitre() override;
    void SurChangementSkinCouleurs(TOLbsSkinData* skinData);
};

class TOLSkinBoiteDeDialogue : public TOLCustomSkinBoiteDeDialogue {
    Q_OBJECT
public:
    TOLSkinBoiteDeDialogue(QWidget* proprietaire, TOLBDBoutons boutons, const std::string& caption,
                           const TFabriqueContenu& contenu = nullptr, TOLbsSkinData* skinData = nullptr);
};
