// Skin data travelling through the widget tree. Every skinned widget of the
// program answers ISkinnable by forwarding to its holder (TOLCustomSkinnable):
// anybody can give it skin data, ask for it or make it forget it. Skin data
// given to a container goes down to the skinnable widgets inside it that
// have none; a widget that has none takes the skin data of its nearest
// skinnable ancestor that has some when it asks (ChercherSkinData), or on
// its own events when its holder is told to (SetPrendreSkinParent). Skin
// data objects belong to the application and outlive the widgets: the
// holders never own them.
//
// There is no design state here: a widget "has skin data" when it holds some.
#pragma once

#include <QMetaObject>
#include <QPalette>

#include <functional>
#include <initializer_list>
#include <vector>

class QObject;
class QWidget;
class TOLbsSkinData;

using TSurChangementSkinData = std::function<void(TOLbsSkinData*)>;

class ISkinnable {
public:
    virtual ~ISkinnable() = default;
    virtual TOLbsSkinData* OLSkinData() const = 0;
    virtual void SetOLSkinData(TOLbsSkinData* valeur) = 0;
    virtual bool ADesSkinData() const = 0;
    virtual TSurChangementSkinData SurChangementSkinData() const = 0;
    virtual void SetSurChangementSkinData(TSurChangementSkinData gestionnaire) = 0;
    virtual bool UseSkinFont() const = 0;
    virtual void SetUseSkinFont(bool valeur) = 0;
    virtual void OublierSkinData(bool notifier) = 0;
};

// The holder of a skinned widget of the program. Besides what it is given
// and asked, it follows, each when told to, the widget's events and the
// colour set of the skin data it holds (see the setters below), so that
// the widget's own code neither watches the skin data nor looks for them
// while painting.
class TOLCustomSkinnable {
public:
    explicit TOLCustomSkinnable(QWidget* controle);
    ~TOLCustomSkinnable();
    TOLCustomSkinnable(const TOLCustomSkinnable&) = delete;
    TOLCustomSkinnable& operator=(const TOLCustomSkinnable&) = delete;

    TOLbsSkinData* OLSkinData() const { return skinData_; }
    // Nothing when unchanged; otherwise stored, passed to the children, the
    // change handler called when the new value is set, and the widget
    // repainted.
    void SetOLSkinData(TOLbsSkinData* valeur);
    bool ADesSkinData() const { return skinData_ != nullptr; }
    // Takes the skin data of the nearest ancestor that has some.
    bool ChercherSkinData();
    // Set by default. Unset, the widget is not skinned: its holder takes
    // no skin data (given ones are ignored, none are looked for), for
    // classes whose plain and skinned controls are one class.
    void SetHabille(bool valeur);
    bool Habille() const { return habille_; }
    // ChercherSkinData when the widget has none.
    void InitialiserSkinData();
    bool UseSkinFont() const { return useSkinFont_; }
    void SetUseSkinFont(bool valeur) { useSkinFont_ = valeur; }
    TSurChangementSkinData SurChangementSkinData() const { return surChangement_; }
    void SetSurChangementSkinData(TSurChangementSkinData g) { surChangement_ = std::move(g); }
    // The change handler itself, for a widget that offers it to its users
    // under a name of its own (an event member bound to it).
    TSurChangementSkinData& GestionnaireSurChangement() { return surChangement_; }
    // With notifier: as SetOLSkinData(nullptr) (children cleared too);
    // without: only this holder forgets.
    void OublierSkinData(bool notifier);
    QWidget* Controle() const { return controle_; }

    // While set, each change of colour set of the skin data held calls the
    // change handler again with them (the widget takes its colours again)
    // and repaints the widget.
    void SetSuivreJeuCouleurs(bool valeur);
    // When the widget, without skin data, takes its nearest ancestor's on
    // its own (each flag adds its moments):
    enum : unsigned {
        // each time it is about to paint, before its own painting: only
        // for a widget whose skin font changes its size, and whose screen
        // lays itself out from the size it has before it takes them (a
        // title band: the auto-sized height);
        PrendreALaPeinture = 1,
        // whenever it moves to another parent;
        PrendreAuChangementDeParent = 2,
        // when it is polished, before it is first laid out and shown (its
        // ancestors are polished before it);
        PrendreAuPolissage = 4,
        // each time it is shown (shown again after a move to another
        // parent, for one).
        PrendreALAffichage = 8,
    };
    void SetPrendreSkinParent(unsigned moments);
    // While set, the widget's palette carries the colour set of the skin
    // data held (PaletteJeuCouleurs), given again at each change of set:
    // the widget paints from its palette. For widgets without children, or
    // with the roles below: a palette goes down to the children.
    void SetPaletteDuJeu(bool valeur);
    // The roles of that palette the widget takes (none given: all seven).
    // A container takes only those it paints with: the children read the
    // others from its parent as before, and a container reading them in
    // changeEvent (QEvent::PaletteChange) needs no change handler.
    void SetRolesDuJeu(std::initializer_list<QPalette::ColorRole> roles);
    // While set (a position of the skin's fonts; -1: none), the widget takes
    // that font of the skin data held (AppliquerPoliceSkin), when UseSkinFont,
    // at each new skin data and each change of colour set, after its
    // palette and before the change handler.
    void SetPoliceDuSkin(int numero);
    // While set, the widget is cut to the rounded outline of the skinned
    // controls (RegionControleSkin) when it takes skin data and at each
    // resize; a resize without skin data gives it back its rectangle.
    void SetMasqueArrondi(bool valeur);

private:
    class TVeilleur;
    void Suivre();
    void DonnerPalette();
    void DonnerPolice();
    void Veiller();
    void DonnerMasque();

    TOLbsSkinData* skinData_ = nullptr;
    TSurChangementSkinData surChangement_;
    bool useSkinFont_ = true;
    bool suivreJeu_ = false;
    bool paletteDuJeu_ = false;
    unsigned rolesDuJeu_ = 0; // bits 1 << role; 0: all
    unsigned prendreParent_ = 0;
    int police_ = -1;
    bool masqueArrondi_ = false;
    bool habille_ = true;
    QWidget* controle_;
    TVeilleur* veilleur_ = nullptr; // filters the widget's events; made on first need
    QMetaObject::Connection suivi_;
};

// A skinned widget's side of ISkinnable: inherit it next to the QWidget
// base and pass the widget to the constructor.
class TOLSkinnableControle : public ISkinnable {
public:
    explicit TOLSkinnableControle(QWidget* controle) : OLSkinInformations(controle) {}

    TOLbsSkinData* OLSkinData() const override { return OLSkinInformations.OLSkinData(); }
    void SetOLSkinData(TOLbsSkinData* valeur) override { OLSkinInformations.SetOLSkinData(valeur); }
    bool ADesSkinData() const override { return OLSkinInformations.ADesSkinData(); }
    TSurChangementSkinData SurChangementSkinData() const override { return OLSkinInformations.SurChangementSkinData(); }
    void SetSurChangementSkinData(TSurChangementSkinData g) override
    {
        OLSkinInformations.SetSurChangementSkinData(std::move(g));
    }
    bool UseSkinFont() const override { return OLSkinInformations.UseSkinFont(); }
    void SetUseSkinFont(bool valeur) override { OLSkinInformations.SetUseSkinFont(valeur); }
    void OublierSkinData(bool notifier) override { OLSkinInformations.OublierSkinData(notifier); }

    // Its own skin data, or else the nearest ancestor's (then kept), or
    // none. A widget whose holder takes them on its own (polished, shown,
    // moved) paints with OLSkinData().
    TOLbsSkinData* SkinDataPourPeindre()
    {
        OLSkinInformations.InitialiserSkinData();
        return OLSkinInformations.OLSkinData();
    }

    TOLCustomSkinnable OLSkinInformations;
};

// Applies a skin font to a widget (name, size, style; its colour as the
// palette's WindowText); nothing when the skin data have no font there.
void AppliquerPoliceSkin(QWidget* controle, TOLbsSkinData* donnees, int numero);

// Walks of the widget tree.
struct TOutilSkinnable {
    // The first ancestor (nearest first) that is skinnable and has skin data.
    static bool ChercherSkinDataParents(const QWidget* controle, TOLbsSkinData*& skinData);
    // The widget itself when it qualifies, else ChercherSkinDataParents.
    static bool ChercherSkinDataControle(const QWidget* controle, TOLbsSkinData*& skinData);
    // Each direct child in order: a skinnable child receives the skin data
    // when it has none or the skin data is null (and passes it on itself);
    // the walk enters the other children.
    static void AppliquerAuxEnfants(QWidget* controle, TOLbsSkinData* skinData);
};

// Passes a container's enabled state to its children: a child that passes
// the state on itself (ITransmetteurActivation) is switched but not entered.
// Qt also greys the children of a disabled widget on its own; the explicit
// states set here are what a re-enabled container gives back.
class ITransmetteurActivation {
public:
    virtual ~ITransmetteurActivation() = default;
    virtual std::function<void(QWidget*)> SurActivation() const = 0;
    virtual void SetSurActivation(std::function<void(QWidget*)> gestionnaire) = 0;
    virtual void Transmettre(bool actif) = 0;
};

class TOLTransmetteurActivation {
public:
    explicit TOLTransmetteurActivation(QWidget* controle) : controle_(controle) {}

    std::function<void(QWidget*)> SurActivation() const { return surActivation_; }
    void SetSurActivation(std::function<void(QWidget*)> g) { surActivation_ = std::move(g); }
    // Children switched; on enabling, the handler called; the widget
    // repainted.
    void Transmettre(bool actif);
    static void ActiverEnfants(QWidget* controle, bool actif, const std::vector<QWidget*>& exclusions);

private:
    std::function<void(QWidget*)> surActivation_;
    QWidget* controle_;
};
