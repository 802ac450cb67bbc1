// The painted tab control: a panel that shows the objects of one display
// collection as a row of painted tabs and lets the user make one current,
// by a click on its tab or through a pop-up menu of the object's children
// that opens when the mouse rests on the tab (or on a right click).
//
// Tabs are light child widgets placed by the control; they ignore layouts.
// One hover timer (MinuterieOnglet) serves every tab control of the program:
// it is made at the first hover, lives on the application object and reads
// the user interface's clock (ui/base/Horloge.h), so tests fire its tick
// themselves. The pop-up menu is a QMenu shown without a nested loop; its
// closing is seen through its aboutToHide signal. Each tab keeps its menu
// and fills it again at each opening: a choice runs under the menu's own
// click, and what it runs (a refusal's message and its loop) must find the
// menu alive. A tab freed during a choice of its menu lets the menu go
// once the choice is over.
// Main thread only.
#pragma once

#include "ui/base/TypesControles.h"
#include "ui/controles/SupAffichage.h"
#include "ui/style/OLbsSkinData.h"

#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QMenu;
class TGraphicTab;

using TNotifyActionObjetAffichage = std::function<void(QObject* sender, TObjetAffichage* objet)>;
using TNotifyQueryActionObjetAffichage = std::function<void(QObject* sender, TObjetAffichage* objet, bool& activer)>;

// Set while display buttons are being placed: the controls then refuse
// every activation.
extern bool PlacementEnCours;

class TOLControleCollectionAffichage : public QWidget {
    Q_OBJECT
public:
    explicit TOLControleCollectionAffichage(QWidget* proprietaire = nullptr);
    ~TOLControleCollectionAffichage() override;

    // Shows the collection's visible objects (nullptr: none). When the
    // control is enabled and the collection has no current object that is
    // visible and active, its last visible object becomes current, without
    // any event of the model.
    void AttacherCollection(TCollectionAffichage* collection);
    TCollectionAffichage* Collection() const { return collection_; }
    // After changes of Visible, Actif or captions: tabs added, removed,
    // reordered; with courantSeulement only the current tab is refreshed.
    virtual void ActualiserOnglets(bool courantSeulement);
    // Tabs leave through RetirerOnglet: hidden at once, freed once no
    // handler can be under way (a click of the tab may wait in a message
    // while the change that removes it comes).
    virtual void SupprimerOnglets();
    TGraphicTab* OngletDe(const TObjetAffichage* objet) const;
    // The tabs in reverse order of the collection.
    const std::vector<TGraphicTab*>& ListeOnglets() const { return listeOnglets_; }

    unsigned HauteurOnglet() const { return hauteurOnglet_; }
    virtual void SetHauteurOnglet(unsigned valeur);
    // Lays the tabs out and chooses the caption mode (0: captions, 1: short
    // captions) by the width available.
    void DisposerOnglets();
    std::uint8_t ModeLibelle() const { return modeLibelle_; }
    virtual bool PeutActiverPage(TGraphicTab* onglet);

    // The panel's own colour (behind the tabs).
    TColor Couleur = clBtnFace;
    TColor CouleurNonSelectionne = 0xC0C0C0;
    TNotifyQueryActionObjetAffichage OnQueryPageActivate;
    TNotifyActionObjetAffichage OnPageActivate;
    TNotifyActionObjetAffichage OnPageEnter;
    TNotifyActionObjetAffichage OnPageLeave;
    TLeftRight Alignement = taLeftJustify;
    TPoliceSkin PoliceCourant;
    TPoliceSkin PoliceInactif;
    TPoliceSkin PoliceSurvol;
    // The panel's font (the tabs' own font when neither current nor hovered).
    TPoliceSkin Police;
    unsigned Chevauchement = 0;
    unsigned MargeTexte = 0;
    unsigned RayonCourbure = 0;
    bool CocheSurMenuObjetCourant = false;

protected:
    // The tab of the control's class for an object.
    virtual TGraphicTab* CreerOnglet(TObjetAffichage* objet);
    virtual void OrdonnerOnglets();
    virtual void PageActivee(TGraphicTab* onglet, bool anime);
    virtual void ModeLibelleChange() {}
    virtual void InitialiserCouleursPolices();
    virtual void EnabledChange();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class TGraphicTab;

    void RetirerOnglet(TGraphicTab* onglet);

    TCollectionAffichage* collection_ = nullptr;
    std::uint8_t modeLibelle_ = 0;
    unsigned hauteurOnglet_ = 0;
    std::vector<TGraphicTab*> listeOnglets_;
};

class TGraphicTab : public QWidget {
    Q_OBJECT
public:
    TGraphicTab(TOLControleCollectionAffichage* controle, TObjetAffichage* objet);
    ~TGraphicTab() override;

    TObjetAffichage* Objet() const { return objet_; }
    TOLControleCollectionAffichage* Controle() const { return controle_; }
    const QString& Texte() const { return texte_; }
    bool Presse() const { return presse_; }
    bool Survole() const { return survole_; }
    const QRegion& Region() const { return region_; }

    // The caption given, or the one of the control's caption mode; then the
    // font and the width (at least 40).
    void MettreAJourLibelle(const std::optional<QString>& texte = std::nullopt);
    QString LibellePourMode(int mode) const;
    virtual int LargeurPourMode(int mode);
    // Width of a caption in the tab's current font (or, for a tab other than
    // the current one, the hover font when wider), with the margin and the
    // radius; at least 40.
    int LargeurTexte(const QString& texte) const;
    void ChoisirPolice();

    virtual QRegion RegionOnglet() const;
    virtual TColor CouleurSurvol() const;
    virtual QPoint PositionTexte() const;
    // Screen point where the menu opens.
    virtual QPoint PositionMenu() const;
    virtual bool DansZoneMenu(const QPoint& pointEcran) const;
    virtual bool DansZoneSensible(const QPoint& point, bool enCoordonneesClient) const;
    virtual void Cliquer();

    // Opens the menu of the object's children when the point (tab
    // coordinates) lies in the tab; true then.
    bool OuvrirMenu(const QPoint& point);
    // Makes the tab's menu, empty, at its first opening; each opening fills it.
    virtual QMenu* CreerMenu();
    // The tab's menu; nullptr before its first opening.
    QMenu* Menu() const;

    // Hover handling (the mouse entered or left the tab).
    void Entrer();
    void Quitter();
    // The object is current and the tab and its control are enabled.
    bool EstCourantActif() const;
    // Still its control's tab for its object (false once taken off).
    bool EnPlace() const;
    // Taken off its control: its menu closed, off the hover timer.
    void Retirer();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    TOLControleCollectionAffichage* controle_;
    TObjetAffichage* objet_;
    QString texte_;
    QRegion region_;
    bool presse_ = false;
    bool survole_ = false;

private:
    void RemplirMenu(QMenu* menu, TCollectionAffichage* collection);
    void CliquerMenu(TObjetAffichage* objet);

    QPointer<QMenu> menu_;
};

// The hover timer of the tabs: every 100 ms it opens the menu of the tab
// the mouse rests on, and closes an open menu once the mouse has left both
// the tab and the menu.
class TUTabTimer : public QTimer {
    Q_OBJECT
public:
    explicit TUTabTimer(QObject* parent);

    // One tick (tests call it themselves).
    void SurMinuterieOnglet();
    // The menu opened for the tab has closed.
    void MenuFerme();
    bool MenuOuvert() const;

    QPointer<TGraphicTab> Onglet;
    std::optional<std::int64_t> DerniereFermeture;
    std::int64_t Delai = 1500;
    std::int64_t Attente = 0;
    QPointer<QMenu> Menu;
};

// The program's hover timer; nullptr until the first hover.
TUTabTimer* MinuterieOnglet();
