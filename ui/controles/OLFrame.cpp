#include "ui/controles/OLFrame.h"

#include "ui/base/CouleursSysteme.h"
#include "ui/base/UtilitairesCouleur.h"

#include <QEvent>

TOLCustomFrame::TOLCustomFrame(QWidget* proprietaire) : QWidget(proprietaire), couleur_(clBtnFace)
{
    // Only this class's answer is known here: a class with its own layout
    // sizes itself in its constructor.
    if (!ChargerDescription())
        resize(320, 240);
}

void TOLCustomFrame::SetColor(TColor c)
{
    couleur_ = c;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, VersQColor(c));
    setPalette(palette);
    setAutoFillBackground(true);
    update();
}

TOLSkinFrame::TOLSkinFrame(QWidget* proprietaire) : TOLSkinFrame(proprietaire, nullptr) {}

TOLSkinFrame::TOLSkinFrame(QWidget* proprietaire, TOLbsSkinData* skinData)
    : TOLFrame(proprietaire), TOLSkinnableControle(this),
      OnPostInitSkinData(OLSkinInformations.GestionnaireSurChangement())
{
    // Several frames of one class may live side by side.
    setObjectName(QString());
    OLSkinInformations.SetRolesDuJeu({QPalette::Window});
    OLSkinInformations.SetPaletteDuJeu(true);
    OLSkinInformations.SetSuivreJeuCouleurs(true);
    OLSkinInformations.SetPrendreSkinParent(TOLCustomSkinnable::PrendreAuChangementDeParent);
    if (skinData)
        SetOLSkinData(skinData);
    else if (proprietaire)
        OLSkinInformations.InitialiserSkinData();
}

TOLSkinFrame::~TOLSkinFrame()
{
    if (OnDestroy)
        OnDestroy();
}

void TOLSkinFrame::changeEvent(QEvent* e)
{
    // Without skin data, the frame keeps its own colour.
    if (e->type() == QEvent::PaletteChange && ADesSkinData())
        SetColor(DepuisQColor(palette().color(QPalette::Active, QPalette::Window)));
    TOLFrame::changeEvent(e);
}

bool TOLSkinFrame::event(QEvent* e)
{
    const bool resultat = TOLFrame::event(e);
    switch (e->type()) {
    case QEvent::Show:
    case QEvent::Hide:
        if (OnShowingChanged)
            OnShowingChanged();
        break;
    default:
        break;
    }
    return resultat;
}
