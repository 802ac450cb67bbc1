// The rounded form on the skin: its colour is Nuance1 of the skin data's
// colour set and its border Nuance6; its title band (a dialog band) shows
// the active or inactive look with the form's activation.
#pragma once

#include "ui/controles/OLSkinPanelTitre.h"
#include "ui/dialogues/OLFormArrondie.h"
#include "ui/style/OLSkinnable.h"

class TOLSkinFormArrondie : public TOLCustomFormArrondie, public TOLSkinnableControle {
    Q_OBJECT
public:
    explicit TOLSkinFormArrondie(QWidget* parent = nullptr);

    // On the title band.
    std::string Caption() const { return PanelTitre()->Caption(); }
    void SetCaption(const std::string& valeur);
    bool Aide() const { return PanelTitre()->BoutonAide(); }
    void SetAide(bool valeur);
    bool Fermer() const { return PanelTitre()->BoutonFermer(); }
    void SetFermer(bool valeur);
    bool Configuration() const { return PanelTitre()->BoutonConfiguration(); }
    void SetConfiguration(bool valeur);
    const QImage& Image() const { return PanelTitre()->Image(); }
    void SetImage(const QImage& image);
    TOLSkinPanelTitreDlg* PanelTitreDlg() const { return static_cast<TOLSkinPanelTitreDlg*>(PanelTitre()); }

    // After the form took its colours from skin data (the skin data given).
    std::function<void(TOLbsSkinData*)> OnPostInitSkinData;

protected:
    void changeEvent(QEvent* evenement) override;

private:
    void AppliquerSkin(TOLbsSkinData* skinData);
};
