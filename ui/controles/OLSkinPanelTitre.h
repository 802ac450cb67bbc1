// Title bands that take their colours and fonts from the skin data: the
// screens' band (main or secondary look) and the band of dialogs and
// rounded forms (active or inactive look). A band without skin data when it
// paints takes its nearest parent's; a change of colour set repaints it in
// the new colours. The colours come from the band's palette (the colour
// set's Shadow and Mid roles, and Window for the dialog band), read when it
// changes; the skin font follows the look.
#pragma once

#include "ui/controles/OLPanelTitre.h"

class TOLbsSkinData;

enum class EnumTypeTitre { TT_Principal, TT_Secondaire };

// Shared by both bands: the skin holder and the colour-set follow-up.
class TOLSkinPanelTitreBase : public TOLCustomPanelTitre, public TOLSkinnableControle {
    Q_OBJECT
public:
    explicit TOLSkinPanelTitreBase(QWidget* parent = nullptr);

    // Takes the font's name, size, colour and style, each when it differs.
    void PrendrePolice(int numero, bool avecCouleur);

protected:
    // The look's colours from the palette, once the band has skin data.
    virtual void PrendreCouleurs() = 0;
    void changeEvent(QEvent* evenement) override;

private:
    bool enCouleurs_ = false;
};

class TOLSkinPanelTitre : public TOLSkinPanelTitreBase {
    Q_OBJECT
public:
    explicit TOLSkinPanelTitre(QWidget* parent = nullptr);

    EnumTypeTitre TypeTitre() const { return typeTitre_; }
    // Main: colour and gradient start Nuance6, gradient end Nuance4, skin
    // font 3; secondary: all Nuance4, skin font 5.
    void SetTypeTitre(EnumTypeTitre valeur);

protected:
    void PrendreCouleurs() override;

private:
    EnumTypeTitre typeTitre_ = EnumTypeTitre::TT_Principal;
};

class TOLSkinPanelTitreDlg : public TOLSkinPanelTitreBase {
    Q_OBJECT
public:
    // No gradient.
    explicit TOLSkinPanelTitreDlg(QWidget* parent = nullptr);

    bool Active() const { return active_; }
    // Active: Nuance6 with skin font 3; inactive: Nuance4 with skin font 6's
    // name, size and style (Nuance1 as the text's colour when font 6's
    // differs from the band's). Both gradient ends take the band's colour.
    void SetActive(bool valeur);

protected:
    void PrendreCouleurs() override;

private:
    bool active_ = true;
};
