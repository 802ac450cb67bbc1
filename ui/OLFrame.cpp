/*
 * Gives frames a background colour and, in TOLSkinFrame, ties that colour to the skin data. A skin
 * change reaches SurChangementSkin, which recolours the frame through SetColor and then calls the
 * owner's handler.
 */
#include "ui/OLFrame.h"

#include "ui/CouleursSysteme.h"
#include "ui/OLbsSkinData.h"
#include "ui/UtilitairesCouleur.h"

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
    // Qt does not fill a child widget's background by default, so the palette colour alone would
    // not show.
    setAutoFillBackground(true);
    update();
}

TOLSkinFrame::TOLSkinFrame(QWidget* proprietaire) : TOLSkinFrame(proprietaire, nullptr) {}

TOLSkinFrame::TOLSkinFrame(QWidget* proprietaire, TOLbsSkinData* skinData)
    : TOLFrame(proprietaire), TOLSkinnableControle(this)
{
    // Several frames of one class may live side by side.
    setObjectName(QString());
    // Set before any skin data, so that the handler is in place for the first change.
    SetSurChangementSkinData([this](TOLbsSkinData* d) { SurChangementSkin(d); });
    OLSkinInformations.SetSuivreJeuCouleurs(true);
    OLSkinInformations.SetPrendreSkinParent(TOLCustomSkinnable::PrendreAuChangementDeParent);
    if (skinData)
        SetOLSkinData(skinData);
    else if (proprietaire)
        OLSkinInformations.InitialiserSkinData();
}

TOLSkinFrame::~TOLSkinFrame()
{
    // Runs after the destructors of derived classes, so their members are already gone.
    if (OnDestroy)
        OnDestroy();
}

void TOLSkinFrame::SurChangementSkin(TOLbsSkinData* donnees)
{
    // Null data leaves the colour unchanged, but OnPostInitSkinData is still called with it.
    if (donnees)
        SetColor(donnees->SkinJeuxCouleurs().Nuance1);
    if (OnPostInitSkinData)
        OnPostInitSkinData(donnees);
}

bool TOLSkinFrame::event(QEvent* e)
{
    // The base class handles the event first, and its answer is returned whatever the handler
    // does.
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
