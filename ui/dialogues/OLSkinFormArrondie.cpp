/*
 * Colours a rounded form from skin data and passes its caption, buttons and image on to the title
 * band, which is repainted after each change. Skin data comes in through the callback set in the
 * constructor, window activation through changeEvent.
 */
#include "ui/dialogues/OLSkinFormArrondie.h"

#include "ui/style/OLStyle.h"
#include "ui/style/OLbsSkinData.h"

#include <QEvent>

TOLSkinFormArrondie::TOLSkinFormArrondie(QWidget* parent)
    : TOLCustomFormArrondie(parent, [](QWidget* forme) -> TOLCustomPanelTitre* { return new TOLSkinPanelTitreDlg(forme); }),
      TOLSkinnableControle(this)
{
    OLSkinInformations.SetSurChangementSkinData([this](TOLbsSkinData* s) { AppliquerSkin(s); });
    OLSkinInformations.SetSuivreJeuCouleurs(true);
}

void TOLSkinFormArrondie::AppliquerSkin(TOLbsSkinData* skinData)
{
    if (!skinData)
        return;
    SetCouleur(CouleurJeu(skinData->SkinJeuxCouleurs(), QPalette::Window));
    Arrondi.CouleurBordure().SetCouleurActive(CouleurJeu(skinData->SkinJeuxCouleurs(), QPalette::Shadow));
    // Called last, so the hook finds the new colours in place and can replace them.
    if (OnPostInitSkinData)
        OnPostInitSkinData(skinData);
}

void TOLSkinFormArrondie::SetCaption(const std::string& valeur)
{
    PanelTitre()->SetCaption(valeur);
    PanelTitre()->update();
}

void TOLSkinFormArrondie::SetAide(bool valeur)
{
    PanelTitre()->SetBoutonAide(valeur);
    PanelTitre()->update();
}

void TOLSkinFormArrondie::SetFermer(bool valeur)
{
    PanelTitre()->SetBoutonFermer(valeur);
    PanelTitre()->update();
}

void TOLSkinFormArrondie::SetConfiguration(bool valeur)
{
    PanelTitre()->SetBoutonConfiguration(valeur);
    PanelTitre()->update();
}

void TOLSkinFormArrondie::SetImage(const QImage& image)
{
    PanelTitre()->SetImage(image);
    PanelTitre()->update();
}

void TOLSkinFormArrondie::changeEvent(QEvent* evenement)
{
    TOLCustomFormArrondie::changeEvent(evenement);
    // Qt sends this event on gaining and on losing activation, so the state is read from the
    // window. The band is told only when it differs, but the form repaints either way.
    if (evenement->type() == QEvent::ActivationChange) {
        const bool active = isActiveWindow();
        if (PanelTitreDlg()->Active() != active)
            PanelTitreDlg()->SetActive(active);
        update();
    }
}
