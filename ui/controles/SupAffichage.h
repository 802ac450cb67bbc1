// The display model of the main window: a work group holds tabs, a tab holds
// displays, each display standing for one screen. Every level is a
// collection with one current object. Making an object current (Activer)
// first asks every object concerned whether the change may happen (a screen
// with pending work may refuse), then deactivates what stops being current
// and activates the new current objects.
//
// Ownership: a collection owns its objects, an object owns its children's
// collection; freeing the work group frees the whole tree. An object that a
// collection refuses (its name is already there) stays with its creator.
// Main thread only.
#pragma once

#include "runtime/ObjetInterfacable.h"
#include "ui/base/CouleursSysteme.h"
#include "ui/base/OLConstantes.h"

#include <QImage>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;
class TObjetAffichage;
class TOnglet;
class TAffichage;
class TGroupeDeTravail;

// The platform's colours that the base class gives by default (clBtnFace,
// clHighlight) are in ui/base/CouleursSysteme.h.

class TCollectionAffichage {
public:
    // `proprietaire`: the object whose children these are, nullptr for a
    // collection that stands alone.
    explicit TCollectionAffichage(TObjetAffichage* proprietaire = nullptr) : proprietaire_(proprietaire) {}
    virtual ~TCollectionAffichage();
    TCollectionAffichage(const TCollectionAffichage&) = delete;
    TCollectionAffichage& operator=(const TCollectionAffichage&) = delete;

    // -1, and nothing added, when an object of the same name (without regard
    // to case) is there; otherwise the collection takes it and gives its index.
    int Ajouter(TObjetAffichage* objet);
    // nullptr outside 0 .. Nombre() - 1.
    TObjetAffichage* Objet(int indice) const;
    TObjetAffichage* ObjetParNom(const std::string& nom) const;
    TObjetAffichage* Courant() const { return courant_; }
    // No event.
    void FixerCourant(TObjetAffichage* objet) { courant_ = objet; }
    int IndiceDe(const TObjetAffichage* objet) const;
    int Nombre() const { return static_cast<int>(objets_.size()); }
    int NombreVisibles() const;
    TObjetAffichage* Proprietaire() const { return proprietaire_; }

private:
    TObjetAffichage* courant_ = nullptr;
    std::vector<TObjetAffichage*> objets_;
    TObjetAffichage* proprietaire_;
};

class TOnglets : public TCollectionAffichage {
public:
    using TCollectionAffichage::TCollectionAffichage;
    TOnglet* OngletParNom(const std::string& nom) const;
    TOnglet* OngletCourant() const;
};

class TAffichages : public TCollectionAffichage {
public:
    using TCollectionAffichage::TCollectionAffichage;
    TAffichage* Affichage(int indice) const;
    TAffichage* AffichageParNom(const std::string& nom) const;
    TAffichage* AffichageCourant() const;
    // No event.
    void FixerAffichageCourant(TAffichage* affichage);
};

using TSurActivationAffichage = std::function<void(TObjetAffichage* sender, bool parUtilisateur, bool estCible)>;
using TSurPeutChangerAffichage = std::function<void(TObjetAffichage* sender, bool parUtilisateur, bool& autorise)>;
using TSurDesactivationAffichage = std::function<void(TObjetAffichage* sender, bool parUtilisateur)>;

class TObjetAffichage : public TObjetInterfacable {
    QZ_CLASSE(TObjetAffichage)

    explicit TObjetAffichage(const std::string& nom);
    // Added to the collection when one is given (a refusal leaves the
    // object with its creator).
    TObjetAffichage(TCollectionAffichage* collection, const std::string& nom);
    ~TObjetAffichage() override;
    TObjetAffichage(const TObjetAffichage&) = delete;
    TObjetAffichage& operator=(const TObjetAffichage&) = delete;

    TCollectionAffichage* Collection() const { return collection_; }
    TCollectionAffichage* Enfants() const { return enfants_.get(); }

    std::string Nom;
    std::string Libelle;
    std::string LibelleCourt;
    std::string Bulle;
    bool Visible = true;
    bool Actif = true;
    TSurActivationAffichage SurActivation;
    TSurPeutChangerAffichage SurPeutChanger;
    TSurDesactivationAffichage SurDesactivation;

    // Fill colour of the object's tab when it is current.
    virtual TColor CouleurActive() const = 0;
    virtual TColor CouleurFond() const { return clBtnFace; }
    virtual TColor CouleurSelection() const { return clHighlight; }
    virtual TColor CouleurMenu() const { return 0; }
    // The picture shown beside the object in menus; nullptr for none.
    virtual const QImage* Image() { return nullptr; }

    int Indice() const;
    // The index among the visible objects of its collection; -1 without one.
    int IndiceVisible() const;
    bool EstCourant() const;
    TObjetAffichage* Parent() const;
    // Actif and Visible, here and at every parent.
    bool EstDisponible() const;
    TObjetAffichage* AutreObjetDisponible() const;
    // Asks every object concerned (top down), then, when none refused,
    // deactivates what stops being current and activates the new current
    // objects (top down). False, with nothing changed, on a refusal, or
    // when an object available before the questions is no longer (hidden
    // or disabled meanwhile, under a question's loop).
    bool Activer(bool avecParents, bool parUtilisateur);

protected:
    void CreerEnfants(std::unique_ptr<TCollectionAffichage> enfants) { enfants_ = std::move(enfants); }

private:
    friend class TCollectionAffichage;
    static void Desactiver(TObjetAffichage* objet, bool indicateur);

    TCollectionAffichage* collection_ = nullptr;
    std::unique_ptr<TCollectionAffichage> enfants_;
};

class TGroupeDeTravail : public TObjetAffichage {
    QZ_CLASSE(TGroupeDeTravail)

    explicit TGroupeDeTravail(const std::string& nom);

    TColor CouleurActive() const override;
    TColor CouleurFond() const override;
    TColor CouleurSelection() const override;
    TColor CouleurMenu() const override;
    virtual TJeuxCouleurs JeuxCouleurs() const { return jeuCouleurs_; }
    void DefinirJeuCouleurs(const TJeuxCouleurs& jeu) { jeuCouleurs_ = jeu; }

    TOnglets* Onglets() const { return static_cast<TOnglets*>(Enfants()); }

private:
    TJeuxCouleurs jeuCouleurs_;
};

class TOnglet : public TObjetAffichage {
    QZ_CLASSE(TOnglet)

    TOnglet(TOnglets* onglets, const std::string& nom);

    TColor CouleurActive() const override;
    TColor CouleurFond() const override;
    TColor CouleurSelection() const override;
    TColor CouleurMenu() const override;

    // The work group that owns the tab's collection; nullptr without one.
    TGroupeDeTravail* Groupe() const;
    TAffichages* Affichages() const { return static_cast<TAffichages*>(Enfants()); }
};

// A display: its icon is a strip of five squares side by side; the menus
// show the fifth.
class TAffichage : public TObjetAffichage {
    QZ_CLASSE(TAffichage)

    TAffichage(TAffichages* affichages, const std::string& nom);
    ~TAffichage() override;

    TColor CouleurActive() const override;
    // The fifth square of the icon, made at the first call and kept (a later
    // change of icon does not show); nullptr without an icon.
    const QImage* Image() override;

    // The display takes the picture without owning it.
    void FixerIcone(const QImage* png);
    const QImage* Icone() const { return icone_; }
    // The icon the display owns (empty at creation); nullptr once FixerIcone
    // gave it another.
    QImage* IconePropre() { return PossedeIcone ? icone_ : nullptr; }

    TOnglet* Onglet() const;
    TGroupeDeTravail* Groupe() const;

    bool PossedeIcone = false;
    bool Transparent = true;
    TColor CouleurTransparente = 0xFF00FF;

private:
    void PreparerIcone() { PossedeIcone = true; }
    QColor VersQColorTransparente() const;

    QImage* icone_ = nullptr;
    std::unique_ptr<QImage> imageCache_;
};

// The program's work group: a cache of PNG pictures by resource name.
class TGroupeDeTravailQZ : public TGroupeDeTravail {
    QZ_CLASSE(TGroupeDeTravailQZ)

    explicit TGroupeDeTravailQZ(const std::string& nom) : TGroupeDeTravail(nom) {}
    ~TGroupeDeTravailQZ() override;

    // The cached picture of that name (without regard to case), loaded
    // from the PNG resources of the program's resource module
    // (ui/base/ImagesProgramme.h) at the first call and kept. A name the
    // resources lack throws EFOpenError and caches nothing. The group owns
    // the pictures.
    const QImage* ImagePng(const std::string& nom);
    void FixerJeuCouleurs(const TJeuxCouleurs& jeu) { DefinirJeuCouleurs(jeu); }
    // When the skin's colours change.
    void RedefinirJeuCouleurs(const TJeuxCouleurs& jeu) { DefinirJeuCouleurs(jeu); }

private:
    std::vector<std::pair<std::string, std::unique_ptr<QImage>>> cachePng_;
};

// Places `controle` `ecart` pixels right of `reference` (of the left edge
// without one).
void PlacerADroiteDe(QWidget* controle, const QWidget* reference, int ecart);
