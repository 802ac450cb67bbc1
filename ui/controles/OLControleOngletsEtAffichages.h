// The main window's tab bar: the tabs of one work group. The current tab is
// widened to hold one picture button per visible display of that tab, to
// the right of its caption; a click on a button makes its display current.
// The other tabs show one small square per visible display. A band along
// the bottom, in the work group's colours, carries a downward arrow under
// the current display's button and under the button the mouse is on.
//
// When the current tab changes by a click, the display buttons appear one
// by one, 10 ms apart, driven by a timer of the user-interface thread
// (PlacementEnCours stays set meanwhile, so activations are refused).
// Main thread only.
#pragma once

#include "ui/controles/OLControleCollectionAffichage.h"
#include "ui/controles/OLFlatBoutonImage.h"

#include <QImage>

#include <functional>
#include <memory>
#include <vector>

// The small picture button of a display: the program's flat image button
// (a strip of five frames), which the control places itself; its tag is
// the display's index in the tab.
class TOLFlatBoutonImageOptim : public TOLFlatBoutonImage {
    Q_OBJECT
public:
    using TOLFlatBoutonImage::TOLFlatBoutonImage;

    int Tag = 0;
};

class TGraphicOnglet : public TGraphicTab {
    Q_OBJECT
public:
    TGraphicOnglet(TOLControleCollectionAffichage* controle, TObjetAffichage* objet) : TGraphicTab(controle, objet) {}

    TOnglet* Onglet() const { return static_cast<TOnglet*>(Objet()); }

    int LargeurPourMode(int mode) override;
    QRegion RegionOnglet() const override;
    TColor CouleurSurvol() const override;
    QPoint PositionTexte() const override;
    QPoint PositionMenu() const override;
    bool DansZoneMenu(const QPoint& pointEcran) const override;
    bool DansZoneSensible(const QPoint& point, bool enCoordonneesClient) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

    // Its tab is current and the control enabled.
    bool Courant() const;

private:
    int NombreAffichagesVisibles() const;
};

class TOLControleOngletsEtAffichages : public TOLControleCollectionAffichage {
    Q_OBJECT
public:
    explicit TOLControleOngletsEtAffichages(QWidget* proprietaire = nullptr);
    ~TOLControleOngletsEtAffichages() override;

    // Shows the tabs of the work group that owns them, in its colours.
    void AttacherOnglets(TOnglets* onglets);
    TOnglets* Onglets() const { return static_cast<TOnglets*>(Collection()); }
    TGroupeDeTravail* Groupe() const { return groupe_; }

    void SetHauteurOnglet(unsigned valeur) override;
    void SupprimerOnglets() override;
    void ActualiserOnglets(bool courantSeulement) override;

    const std::vector<std::unique_ptr<TOLFlatBoutonImageOptim>>& Boutons() const { return boutons_; }
    bool BoutonsCaches() const { return boutonsCaches_; }
    TOLFlatBoutonImageOptim* BoutonSurvole() const { return boutonSurvole_; }
    TOLFlatBoutonImageOptim* BoutonEnfonce() const;
    TOLFlatBoutonImageOptim* BoutonDe(const TAffichage* affichage) const;
    TAffichage* AffichageDuBouton(const TOLFlatBoutonImageOptim* bouton) const;
    // The tab of the collection's current object; nullptr when none.
    TGraphicTab* OngletCourant() const;

    // Called with the control and the display that became current.
    TNotifyActionObjetAffichage OnAffichageActivate;

protected:
    TGraphicTab* CreerOnglet(TObjetAffichage* objet) override;
    void OrdonnerOnglets() override;
    void PageActivee(TGraphicTab* onglet, bool anime) override;
    void ModeLibelleChange() override;
    void InitialiserCouleursPolices() override;
    void EnabledChange() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void SignalerAffichage(TAffichage* affichage);
    // The display buttons leave hidden at once, freed once no handler can
    // be under way.
    void RetirerBoutons();
    bool BoutonEnPlace(const TOLFlatBoutonImageOptim* bouton) const;
    void CreerBoutonsAffichages(TGraphicTab* onglet, bool anime);
    void PlacerBoutons(TGraphicTab* onglet, bool anime);
    void PlacerBouton(TGraphicTab* onglet, std::size_t i, int& x);
    void TerminerPlacement();
    void ArreterAnimation();
    void BoutonAffichageClick(TOLFlatBoutonImageOptim* bouton);
    void BoutonEntre(TOLFlatBoutonImageOptim* bouton);
    void BoutonSorti(TOLFlatBoutonImageOptim* bouton);
    void InvaliderBande(const TOLFlatBoutonImageOptim* bouton);

    TGroupeDeTravail* groupe_ = nullptr;
    std::vector<std::unique_ptr<TOLFlatBoutonImageOptim>> boutons_;
    bool boutonsCaches_ = false;
    TOLFlatBoutonImageOptim* boutonSurvole_ = nullptr;
    // The stepwise placement under way.
    QTimer animation_;
    bool animationEnCours_ = false;
    std::size_t prochainBouton_ = 0;
    int prochainX_ = 0;
    QPointer<TGraphicTab> ongletAnime_;
};

// The outline of the bottom band's pieces: the rectangle r without its last
// a columns, united with the ellipse inscribed in (r.right - 2a, r.top,
// r.right, r.bottom + b). Right and bottom are exclusive.
QRegion RegionBandeau(const QRect& r, int a, int b);
