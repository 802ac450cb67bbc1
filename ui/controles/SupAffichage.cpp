/*
 * Keeps a tree of named display objects and moves the current object of each collection. Ownership
 * runs downwards, while raw back pointers (collection_, then the collection's owner) lead upwards
 * for parents, availability and colours. Activer is the route that asks permission and fires the
 * events; FixerCourant only stores the pointer. Menu pictures and PNG resources are made on first
 * use and then kept.
 */
#include "ui/controles/SupAffichage.h"

#include "runtime/SysUtils.h"
#include "ui/base/ImagesProgramme.h"
#include "ui/style/OLStyle.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

QZ_DEFINIR_CLASSE_ABSTRAITE(TObjetAffichage, TObjetInterfacable)
QZ_DEFINIR_CLASSE_ABSTRAITE(TGroupeDeTravail, TObjetAffichage)
QZ_DEFINIR_CLASSE_ABSTRAITE(TOnglet, TObjetAffichage)
QZ_DEFINIR_CLASSE_ABSTRAITE(TAffichage, TObjetAffichage)
QZ_DEFINIR_CLASSE_ABSTRAITE(TGroupeDeTravailQZ, TGroupeDeTravail)

// ---------------------------------------------------------------------------
// Collections

TCollectionAffichage::~TCollectionAffichage()
{
    // An object that has been added must not be deleted elsewhere: its destructor does not take it
    // out of objets_, so it would be deleted a second time here.
    for (TObjetAffichage* objet : objets_)
        delete objet;
}

int TCollectionAffichage::Ajouter(TObjetAffichage* objet)
{
    // Names are compared only on entry. Nom can be changed later, and if two then match,
    // ObjetParNom gives the first. A refused object keeps its collection_ as it was.
    if (ObjetParNom(objet->Nom) != nullptr)
        return -1;
    objets_.push_back(objet);
    objet->collection_ = this;
    return static_cast<int>(objets_.size()) - 1;
}

TObjetAffichage* TCollectionAffichage::Objet(int indice) const
{
    // As unsigned, a negative index becomes a huge number (-1 gives 4294967295), so one comparison
    // rejects both ends.
    if (static_cast<unsigned>(indice) >= objets_.size())
        return nullptr;
    return objets_[static_cast<std::size_t>(indice)];
}

TObjetAffichage* TCollectionAffichage::ObjetParNom(const std::string& nom) const
{
    const std::string cle = UpperCase(nom);
    for (TObjetAffichage* objet : objets_)
        if (UpperCase(objet->Nom) == cle)
            return objet;
    return nullptr;
}

int TCollectionAffichage::IndiceDe(const TObjetAffichage* objet) const
{
    const auto it = std::find(objets_.begin(), objets_.end(), objet);
    return it == objets_.end() ? -1 : static_cast<int>(it - objets_.begin());
}

int TCollectionAffichage::NombreVisibles() const
{
    return static_cast<int>(std::count_if(objets_.begin(), objets_.end(), [](auto* o) { return o->Visible; }));
}

// A collection accepts whatever TObjetAffichage it is given, so the cast gives nullptr for an
// object of another kind as well as for a missing one.
TOnglet* TOnglets::OngletParNom(const std::string& nom) const { return dynamic_cast<TOnglet*>(ObjetParNom(nom)); }
TOnglet* TOnglets::OngletCourant() const { return dynamic_cast<TOnglet*>(Courant()); }

TAffichage* TAffichages::Affichage(int indice) const { return dynamic_cast<TAffichage*>(Objet(indice)); }
TAffichage* TAffichages::AffichageParNom(const std::string& nom) const
{
    return dynamic_cast<TAffichage*>(ObjetParNom(nom));
}
TAffichage* TAffichages::AffichageCourant() const { return dynamic_cast<TAffichage*>(Courant()); }
void TAffichages::FixerAffichageCourant(TAffichage* affichage) { FixerCourant(affichage); }

// ---------------------------------------------------------------------------
// Display objects

TObjetAffichage::TObjetAffichage(const std::string& nom) : Nom(nom) {}

TObjetAffichage::TObjetAffichage(TCollectionAffichage* collection, const std::string& nom) : Nom(nom)
{
    // The derived part does not exist yet at this point; Ajouter reads only Nom, which is already
    // set. Its result is dropped, so a caller learns of a refusal from Collection() being nullptr.
    if (collection != nullptr)
        collection->Ajouter(this);
}

TObjetAffichage::~TObjetAffichage() = default;

int TObjetAffichage::Indice() const { return collection_ ? collection_->IndiceDe(this) : -1; }

int TObjetAffichage::IndiceVisible() const
{
    const int indice = Indice();
    if (indice < 0)
        return -1;
    int caches = 0;
    for (int i = 0; i < indice; ++i)
        if (!collection_->Objet(i)->Visible)
            ++caches;
    // With four objects of which only index 1 is hidden, the one at index 3 gets 3 - 1 = 2. A
    // hidden object gets the place it would take if shown.
    return indice - caches;
}

bool TObjetAffichage::EstCourant() const { return collection_ != nullptr && collection_->Courant() == this; }

TObjetAffichage* TObjetAffichage::Parent() const { return collection_ ? collection_->Proprietaire() : nullptr; }

bool TObjetAffichage::EstDisponible() const
{
    for (const TObjetAffichage* o = this; o != nullptr; o = o->Parent())
        if (!o->Actif || !o->Visible)
            return false;
    return true;
}

// Finds a replacement for this object: the first available sibling in index order. When the parent
// itself is hidden or disabled, its siblings would be of no use, so the search moves up and looks
// for a replacement for the parent; the result may thus belong to a higher level. It is nullptr
// when nothing qualifies.
TObjetAffichage* TObjetAffichage::AutreObjetDisponible() const
{
    auto premierAutre = [this]() -> TObjetAffichage* {
        for (int i = 0; i < collection_->Nombre(); ++i) {
            TObjetAffichage* o = collection_->Objet(i);
            if (o != this && o->Actif && o->Visible)
                return o;
        }
        return nullptr;
    };
    TObjetAffichage* parent = Parent();
    if (parent != nullptr) {
        if (parent->Visible && parent->Actif && collection_ != nullptr)
            return premierAutre();
        return parent->AutreObjetDisponible();
    }
    return collection_ ? premierAutre() : nullptr;
}

void TObjetAffichage::Desactiver(TObjetAffichage* objet, bool indicateur)
{
    // Tells the object, then its current child, and so on down. The current pointers below stay as
    // they are, which lets a later Activer return to the same descendants.
    for (TObjetAffichage* c = objet; c != nullptr;) {
        if (c->SurDesactivation)
            c->SurDesactivation(c, indicateur);
        c = c->Enfants() ? c->Enfants()->Courant() : nullptr;
    }
}

bool TObjetAffichage::Activer(bool avecParents, bool parUtilisateur)
{
    // The chain from the deepest current descendant up to this object, then
    // its parents; asked and applied from the top down.
    std::vector<TObjetAffichage*> chaine;
    // Inserting at the front puts the deepest object first. Activating tab T, whose current
    // display is D, in group G with parents gives D, T, G; the reverse loops below then visit G,
    // T, D.
    for (TObjetAffichage* o = this; o->Enfants() && o->Enfants()->Courant();) {
        o = o->Enfants()->Courant();
        chaine.insert(chaine.begin(), o);
    }
    chaine.push_back(this);
    if (avecParents)
        for (TObjetAffichage* p = Parent(); p != nullptr; p = p->Parent())
            chaine.push_back(p);

    // An object already unavailable at the start does not block the change; only one that becomes
    // so during the questions does.
    std::vector<bool> disponibles;
    for (const TObjetAffichage* o : chaine)
        disponibles.push_back(o->EstDisponible());
    for (auto it = chaine.rbegin(); it != chaine.rend(); ++it) {
        TObjetAffichage* o = *it;
        if (o->SurPeutChanger) {
            // A handler that leaves the flag alone consents. The current objects have not been
            // touched yet, so a refusal can simply return.
            bool autorise = true;
            o->SurPeutChanger(o, parUtilisateur, autorise);
            if (!autorise)
                return false;
        }
    }
    // A question may be asked with a loop of its own (a message, a dialog),
    // in which a change of state may hide or disable what was asked for:
    // the answer no longer holds then.
    for (std::size_t i = 0; i < chaine.size(); ++i)
        if (disponibles[i] && !chaine[i]->EstDisponible())
            return false;

    for (auto it = chaine.rbegin(); it != chaine.rend(); ++it) {
        TObjetAffichage* x = *it;
        TCollectionAffichage* collection = x->collection_;
        // An object outside a collection, such as the top of the tree, cannot be current anywhere:
        // it was asked above but gets no SurActivation.
        if (collection == nullptr)
            continue;
        // This also runs when the current object is x itself, and it reaches down to current
        // descendants, so handlers must accept repeated calls. Going from display A to B in the
        // same tab with parents, A is told once while the tab is handled and again at its own
        // level. Only the level of the requested object passes the user flag on.
        if (TObjetAffichage* courant = collection->Courant())
            Desactiver(courant, parUtilisateur && x == this);
        // The new object is stored before its handler runs, so EstCourant is already true inside
        // SurActivation.
        collection->FixerCourant(x);
        if (x->SurActivation)
            x->SurActivation(x, parUtilisateur, x == this);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Work group, tab, display

TGroupeDeTravail::TGroupeDeTravail(const std::string& nom) : TObjetAffichage(nom)
{
    CreerEnfants(std::make_unique<TOnglets>(this));
}

// A work group's tabs in its colour set: the tab and its background Mid,
// the selection Shadow, the menu Window.
TColor TGroupeDeTravail::CouleurActive() const { return CouleurJeu(jeuCouleurs_, QPalette::Mid); }
TColor TGroupeDeTravail::CouleurFond() const { return CouleurJeu(jeuCouleurs_, QPalette::Mid); }
TColor TGroupeDeTravail::CouleurSelection() const { return CouleurJeu(jeuCouleurs_, QPalette::Shadow); }
TColor TGroupeDeTravail::CouleurMenu() const { return CouleurJeu(jeuCouleurs_, QPalette::Window); }

TOnglet::TOnglet(TOnglets* onglets, const std::string& nom) : TObjetAffichage(onglets, nom)
{
    CreerEnfants(std::make_unique<TAffichages>(this));
}

TGroupeDeTravail* TOnglet::Groupe() const
{
    return Collection() ? dynamic_cast<TGroupeDeTravail*>(Collection()->Proprietaire()) : nullptr;
}

TColor TOnglet::CouleurActive() const
{
    const TGroupeDeTravail* g = Groupe();
    // The base class has no default for this colour, hence 0 where the other three fall back on
    // it. Tabs read the set through the virtual JeuxCouleurs, while the group's own colours use
    // its field directly.
    return g ? CouleurJeu(g->JeuxCouleurs(), QPalette::Shadow) : 0;
}
TColor TOnglet::CouleurFond() const
{
    const TGroupeDeTravail* g = Groupe();
    return g ? CouleurJeu(g->JeuxCouleurs(), QPalette::Mid) : TObjetAffichage::CouleurFond();
}
TColor TOnglet::CouleurSelection() const
{
    const TGroupeDeTravail* g = Groupe();
    return g ? CouleurJeu(g->JeuxCouleurs(), QPalette::Shadow) : TObjetAffichage::CouleurSelection();
}
TColor TOnglet::CouleurMenu() const
{
    const TGroupeDeTravail* g = Groupe();
    return g ? CouleurJeu(g->JeuxCouleurs(), QPalette::Window) : TObjetAffichage::CouleurMenu();
}

TAffichage::TAffichage(TAffichages* affichages, const std::string& nom) : TObjetAffichage(nom)
{
    PreparerIcone();
    if (PossedeIcone)
        icone_ = new QImage();
    // The display joins the collection last, once its own icon exists.
    if (affichages != nullptr)
        affichages->Ajouter(this);
}

TAffichage::~TAffichage()
{
    if (PossedeIcone)
        delete icone_;
}

void TAffichage::FixerIcone(const QImage* png)
{
    // The picture is only borrowed, so it must outlive its use here. Passing the result of
    // IconePropre would keep a pointer to the image just deleted.
    if (PossedeIcone)
        delete icone_;
    PossedeIcone = false;
    icone_ = const_cast<QImage*>(png);
}

TOnglet* TAffichage::Onglet() const
{
    return Collection() ? dynamic_cast<TOnglet*>(Collection()->Proprietaire()) : nullptr;
}

TGroupeDeTravail* TAffichage::Groupe() const
{
    const TOnglet* onglet = Onglet();
    return onglet ? onglet->Groupe() : nullptr;
}

TColor TAffichage::CouleurActive() const
{
    const TGroupeDeTravail* g = Groupe();
    return g ? g->CouleurActive() : 0;
}

const QImage* TAffichage::Image()
{
    // The absence of an icon is not kept, so one set later is still picked up; after a picture has
    // been made, the icon is no longer read.
    if (imageCache_)
        return imageCache_.get();
    if (icone_ == nullptr)
        return nullptr;
    const int h = icone_->height();
    // The strip is widened to at least five squares so that the fifth exists. A 16-pixel-high icon
    // is cut at x = 64 to 79; if it is only 16 wide, that square holds nothing but the fill
    // colour.
    QImage fond(std::max(icone_->width(), 5 * h), h, QImage::Format_ARGB32);
    fond.fill(VersQColorTransparente());
    {
        // The inner block ends the painter before the image is copied.
        QPainter p(&fond);
        p.drawImage(0, 0, *icone_);
    }
    auto carre = std::make_unique<QImage>(fond.copy(4 * h, 0, h, h));
    if (Transparent) {
        const QRgb cle = VersQColorTransparente().rgb();
        for (int y = 0; y < carre->height(); ++y) {
            auto* ligne = reinterpret_cast<QRgb*>(carre->scanLine(y));
            // Alpha is masked out of the comparison. Pixels left at the fill colour, or drawn in
            // it, become fully transparent.
            for (int x = 0; x < carre->width(); ++x)
                if ((ligne[x] & 0xFFFFFF) == (cle & 0xFFFFFF))
                    ligne[x] = 0;
        }
    }
    imageCache_ = std::move(carre);
    return imageCache_.get();
}

QColor TAffichage::VersQColorTransparente() const
{
    const TColor c = CouleurTransparente;
    // TColor keeps red in its lowest byte, the reverse of QRgb: 0x0000FF gives red.
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// ---------------------------------------------------------------------------
// The program's work group

TGroupeDeTravailQZ::~TGroupeDeTravailQZ() = default;

const QImage* TGroupeDeTravailQZ::ImagePng(const std::string& nom)
{
    for (const auto& [cle, image] : cachePng_)
        if (SameText(cle, nom))
            return image.get();
    std::optional<QImage> png = DessinerRessourceImage(TTypeRessourceImage::Png, nom);
    // The exception leaves before the cache is touched, so the next call for that name tries
    // again.
    if (!png)
        throw EFOpenError("Ressource introuvable : " + nom);
    auto image = std::make_unique<QImage>(std::move(*png));
    // The vector may move its entries as it grows, but each image stays at its own address, so
    // pointers given out earlier remain valid as long as the group.
    cachePng_.emplace_back(nom, std::move(image));
    return cachePng_.back().second.get();
}

void PlacerADroiteDe(QWidget* controle, const QWidget* reference, int ecart)
{
    // Both positions are relative to a parent, so the two widgets should share one. A reference at
    // 10, 50 wide, with a gap of 4 gives 64; the vertical position is kept.
    const int x = reference ? reference->x() + reference->width() + ecart : ecart;
    controle->move(x, controle->y());
}
