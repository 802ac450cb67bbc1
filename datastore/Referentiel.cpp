/*
 * Builds and queries one tree of article classes, held in function-local statics and made on first
 * use. Registering a table or a reference column declares its class on demand, which recursively
 * places the referenced classes and the parent before the class itself. Each node keeps its table
 * entries sorted by base, and registration and removal maintain pass-through entries on the
 * ancestors, which the XML export uses to skip branches. New nodes and changed reference columns
 * arm a verifier that checks the whole tree on its next pass. After Finaliser, a call to Racine
 * starts a new, empty tree.
 */
#include "datastore/Referentiel.h"

#include "datastore/Article.h"
#include "datastore/Base.h"
#include "datastore/ChampReference.h"
#include "datastore/Table.h"
#include "datastore/Verification.h"
#include "runtime/CustomArray.h"
#include "runtime/Erreur.h"
#include "runtime/ClasseFinalisable.h"
#include "runtime/SysUtils.h"

#include <algorithm>
#include <pugixml.hpp>
#include <set>

namespace {
std::unique_ptr<TNoeudReferentiel>& racine()
{
    static std::unique_ptr<TNoeudReferentiel> r;
    return r;
}
// Classes whose DeclarerClasse call is still on the stack; finding a class here is how a reference
// cycle is detected.
std::set<const TClasse*>& enDeclaration()
{
    static std::set<const TClasse*> s;
    return s;
}
// std::less orders unrelated pointers consistently, which a plain < does not promise. Every search
// and insertion in entrees_ has to use this same order, or the binary searches miss entries.
bool avantBase(const TypeBaseEtTable& e, const TBase* b)
{
    return std::less<const TBase*>()(e.Base, b);
}

// A pass-through entry does not count: only a real table on the node or somewhere below it gives
// true. RetirerTable uses this to decide whether an ancestor's entry is still needed.
bool aUneTable(const TNoeudReferentiel* n, const TBase* base)
{
    if (const TypeBaseEtTable* e = n->Entree(base); e && e->Table)
        return true;
    for (int32_t i = 0; i < n->NombreFils(); ++i)
        if (aUneTable(n->Fils(i), base))
            return true;
    return false;
}
} // namespace

TNoeudReferentiel::TNoeudReferentiel(const TClasse* classe, TNoeudReferentiel* pere) : classe_(classe), pere_(pere)
{
}

// Defined here because destroying champs_ needs the complete TChampPublie, which the header only
// forward-declares.
TNoeudReferentiel::~TNoeudReferentiel() = default;

// Joins the sibling ranks from the root down: the child of rank 2 under the root's child of rank 1
// gives "0.1.2".
std::string TNoeudReferentiel::Adresse() const
{
    if (!pere_)
        return "0";
    return pere_->Adresse() + "." + IntToStr(rang_);
}

// The resulting index is the field number used by access paths and InfosAcces. With 3 inherited
// fields, the node's first own field is number 3. The pointers stay owned by the nodes and die
// with the tree.
std::vector<TChampPublie*> TNoeudReferentiel::TousChampsPublies() const
{
    std::vector<TChampPublie*> l = pere_ ? pere_->TousChampsPublies() : std::vector<TChampPublie*>{};
    for (const auto& c : champs_)
        l.push_back(c.get());
    return l;
}

// Binary search, so entrees_ must stay sorted. The pointer goes into the vector and is invalid
// after the next insertion or removal on this node.
const TypeBaseEtTable* TNoeudReferentiel::Entree(const TBase* base) const
{
    auto it = std::lower_bound(entrees_.begin(), entrees_.end(), base, avantBase);
    return it != entrees_.end() && it->Base == base ? &*it : nullptr;
}

// The sign is the reverse of the usual one: 1 means a comes before b. For "0.0.4" and "0.1", a
// climbs to "0.0", then rank 0 < 1 gives 1.
int TNoeudReferentiel::Comparer(const TNoeudReferentiel* a, const TNoeudReferentiel* b)
{
    if (a == b)
        return 0;
    while (a->profondeur_ > b->profondeur_)
        a = a->pere_;
    while (b->profondeur_ > a->profondeur_)
        b = b->pere_;
    if (a == b)
        return 0; // one is an ancestor of the other
    // Both nodes are now at the same depth, so climbing in step ends at two siblings, whose ranks
    // can be compared.
    while (a->pere_ != b->pere_) {
        a = a->pere_;
        b = b->pere_;
    }
    return a->rang_ < b->rang_ ? 1 : -1;
}

std::string TNoeudReferentiel::TexteTrace() const
{
    return Format("Classe = %s; Adresse = %s; Nombre champs = %d; Nombre tables = %d",
                  {classe_->ClassName(), Adresse(), static_cast<int32_t>(champs_.size()),
                   static_cast<int32_t>(entrees_.size())});
}

namespace {
bool estClasseArticle(const TChampPublie& c)
{
    return c.Type == tkClass && c.ClassePropriete && c.ClassePropriete->InheritsFrom(TArticle::Classe());
}
// True also when both classes are the same; a null on either side gives false, so callers can pass
// a field's class without testing it.
bool derive(const TClasse* a, const TClasse* b)
{
    return a && b && a->InheritsFrom(b);
}

// The access paths of the class's fields: false when one is incorrect (the
// error is attached).
bool verifierChemins(const TNoeudReferentiel* n, TErreur*& resultat)
{
    for (TChampPublie* derivee : n->TousChampsPublies()) {
        if (!derivee->InfosAcces)
            continue;
        // The field reached by the previous step; the path starts from the derived field itself.
        const TChampPublie* precedent = derivee;
        bool correct = true;
        const TypeItemInfoAcces* examine = nullptr;
        const auto& etapes = derivee->InfosAcces->Items;
        for (size_t i = 0; i < etapes.size() && correct; ++i) {
            examine = &etapes[i];
            // A class without a node has no fields here, so any field number on it makes the step
            // incorrect.
            const std::vector<TChampPublie*> champs = TReferentiel::ChampsPublies(examine->ClasseArticle);
            const TChampPublie* f = examine->NumeroChamp >= 0 && examine->NumeroChamp < static_cast<int32_t>(champs.size())
                                        ? champs[static_cast<size_t>(examine->NumeroChamp)]
                                        : nullptr;
            if (!f) {
                correct = false;
                break;
            }
            // A step through an article field must be linked by inheritance to the one before it,
            // through the owner or the referenced class. A field of another kind cannot lead
            // further.
            if (estClasseArticle(*f))
                correct = derive(precedent->ClasseProprietaire, f->ClasseProprietaire) ||
                          derive(precedent->ClasseProprietaire, f->ClassePropriete) ||
                          derive(precedent->ClassePropriete, f->ClasseProprietaire);
            else
                correct = false;
            // The end of the path is judged by type, so a plain field, refused above, is accepted
            // here. It must match the derived field's type or feed an array; an article field must
            // feed an article list.
            if (i + 1 == etapes.size()) {
                const bool fClasse = estClasseArticle(*f) || f->Type == tkClass;
                correct = (!fClasse && f->Type == derivee->Type) ||
                          (!fClasse && derive(derivee->ClassePropriete, TCustomArray::Classe())) ||
                          (estClasseArticle(*f) && derivee->Type == tkClass &&
                           derive(derivee->ClassePropriete, TListeArticles::Classe()));
            }
            precedent = f;
        }
        // An empty path leaves examine null and correct true, so it raises no error.
        if (!correct && examine) {
            TErreur::Rattacher(new TErreur(Format("L'\xE9l\xE9ment (%s, %s) du chemin est incorrect",
                                                  {examine->ClasseArticle ? examine->ClasseArticle->ClassName()
                                                                          : std::string("NIL"),
                                                   IntToStr(examine->NumeroChamp)})),
                               resultat, "TVerifierReferentiel.Verifier");
            return false;
        }
    }
    return true;
}

// False stops the walk (an incorrect access path).
bool verifierNoeud(const TNoeudReferentiel* n, TErreur*& resultat)
{
    const char* contexte = "TVerifierReferentiel.Verifier";
    // Errors are chained onto resultat and the walk goes on, so one pass can report several
    // faults.
    auto erreur = [&](const std::string& m) { TErreur::Rattacher(new TErreur(m), resultat, contexte); };
    if (n->Pere() && n->Classe()->ClassParent() != n->Pere()->Classe())
        erreur(Format("La classe du noeud parent (%s) n'est pas un anc\xEAtre de la classe du noeud (%s)",
                      {n->Pere()->Classe()->ClassName(),
                       n->Classe()->ClassParent() ? n->Classe()->ClassParent()->ClassName() : std::string()}));
    for (const TypeBaseEtTable& e : n->Entrees()) {
        if (e.Base) {
            if (n->Pere() && !n->Pere()->Entree(e.Base))
                erreur(Format("Le p\xE8re du noeud devrait avoir la m\xEAme base : %s", {n->TexteTrace()}));
            // A walk stops at the first table it meets on a branch, so a subclass table in the
            // same base would be hidden from it.
            if (e.Table)
                for (int32_t i = 0; i < n->NombreFils(); ++i)
                    if (n->Fils(i)->Entree(e.Base)) {
                        erreur(Format("Un fils du noeud ne doit pas avoir la m\xEAme base : %s", {n->TexteTrace()}));
                        break;
                    }
        } else if (!e.Table) {
            erreur(Format("Table et Base \xE0 NIL pour le noeud : %s", {n->TexteTrace()}));
        }
        if (!e.Table)
            continue;
        for (int32_t i = 0; i < e.Table->NombreChamps(); ++i) {
            auto* c = dynamic_cast<TChampReference*>(e.Table->Champ(i));
            if (!c)
                continue;
            const TNoeudReferentiel* cible = TReferentiel::Noeud(c->ClasseReferencee());
            // A positive result means this node comes before the class it references. With the
            // node at "0.0" and the target at "0.1" the error is raised; a reference to the class
            // itself or to an ancestor gives 0 and passes.
            if (cible && TNoeudReferentiel::Comparer(n, cible) > 0) {
                erreur(Format("Erreur d'ordonnancement des tables dans le r\xE9" "f\xE9rentiel : %s --> %s",
                              {n->Classe()->ClassName(), c->ClasseReferencee()->ClassName()}));
                // One ordering error per table is enough; the remaining columns are not examined.
                break;
            }
        }
    }
    if (!verifierChemins(n, resultat))
        return false;
    for (int32_t i = 0; i < n->NombreFils(); ++i)
        if (!verifierNoeud(n->Fils(i), resultat))
            return false;
    return true;
}

class TVerifierReferentiel : public TCustomVerifiable {
public:
    TErreurPossedee Verifier(TOptionsVerification* options) override
    {
        TErreur* resultat = nullptr;
        // Existe is tested first because Racine would otherwise create a tree merely to verify it.
        if (TReferentiel::Existe() && GetVerificationActive() && options && !options->Arret) {
            verifierNoeud(TReferentiel::Racine(), resultat);
            TCustomVerifiable::Verifier(options).Rattacher(resultat, "TVerifierReferentiel.Verifier");
        }
        // Disarmed until marquerPourVerification is called again, so an unchanged tree is not
        // walked at every verification.
        SetVerificationActive(false);
        return TErreurPossedee(resultat);
    }
};

std::unique_ptr<TVerifierReferentiel>& verificateur()
{
    static std::unique_ptr<TVerifierReferentiel> v;
    return v;
}

// Called after a node is added or a reference column is recorded or removed. Table entries that
// create no node do not arm the verifier.
void marquerPourVerification()
{
    if (verificateur())
        verificateur()->SetVerificationActive(true);
}
} // namespace

TCustomVerifiable* TReferentiel::Verificateur()
{
    return verificateur().get();
}

TNoeudReferentiel* TReferentiel::Racine()
{
    auto& r = racine();
    if (!r) {
        r = std::make_unique<TNoeudReferentiel>(TArticle::Classe(), nullptr);
        // The verifier shares the tree's lifetime: it is created and registered with the root, and
        // Finaliser undoes both. Existe lets callers test for the tree without triggering this.
        verificateur() = std::make_unique<TVerifierReferentiel>();
        TSingletonVerifiables::Ajouter(verificateur().get());
        TClasseFinalisable::Enregistrer(&TReferentiel::Finaliser);
    }
    return r.get();
}

bool TReferentiel::Existe()
{
    return racine() != nullptr;
}

void TReferentiel::Finaliser()
{
    // The verification service was given a raw pointer, so the verifier is withdrawn from it
    // before being destroyed.
    if (verificateur()) {
        TSingletonVerifiables::Retirer(verificateur().get());
        verificateur().reset();
    }
    racine().reset();
    enDeclaration().clear();
}

// Recurses up to TArticle, then picks the matching child at each level on the way back. One
// missing ancestor is enough to give null, and nothing is ever created, unlike DeclarerClasse.
TNoeudReferentiel* TReferentiel::Noeud(const TClasse* classe)
{
    if (!classe || !racine())
        return nullptr;
    if (classe == TArticle::Classe())
        return racine().get();
    TNoeudReferentiel* pere = Noeud(classe->ClassParent());
    if (!pere)
        return nullptr;
    for (auto& f : pere->fils_)
        if (f->classe_ == classe)
            return f.get();
    return nullptr;
}

TNoeudReferentiel* TReferentiel::DeclarerClasse(const TClasse* classe)
{
    if (!classe || !classe->InheritsFrom(TArticle::Classe()))
        return nullptr;
    Racine();
    if (TNoeudReferentiel* n = Noeud(classe))
        return n;
    auto& declares = enDeclaration();
    if (declares.count(classe))
        return nullptr; // reference cycle: the outer declaration makes the node
    declares.insert(classe);
    // Removes the class from the set on every way out, including the exceptions below; a class
    // left in it would be taken for a cycle at the next declaration.
    struct Sortie {
        const TClasse* c;
        ~Sortie() { enDeclaration().erase(c); }
    } sortie{classe};

    std::unique_ptr<TListeChampsPublies> liste(TArticle::CreerChampsPublies(classe));
    std::vector<std::unique_ptr<TChampPublie>> champs;
    for (int32_t i = 0; i < liste->GetNombreElements(); ++i)
        champs.emplace_back(liste->Champ(i));
    // champs now owns the fields, so the list's slots are emptied to keep the list from releasing
    // the same objects when it is destroyed.
    for (int32_t i = liste->GetNombreTotalElements() - 1; i >= 0; --i)
        liste->ViderCase(i);

    // Referenced classes go first so that, as siblings, they get lower ranks than this one, the
    // order the verifier expects. A null result from a cycle is ignored here.
    for (auto& c : champs) {
        if (c->Type == tkClass && c->ClassePropriete && c->ClassePropriete->InheritsFrom(TArticle::Classe()))
            DeclarerClasse(c->ClassePropriete);
    }
    TNoeudReferentiel* pere = DeclarerClasse(classe->ClassParent());
    // The parent is an article class as well, so null means that it is itself still being declared
    // further up the stack.
    if (!pere)
        throw EInvalidOperation(Format("Classe d'article %s : classe parente non d\xE9" "clarable", {classe->ClassName()}));
    if (TNoeudReferentiel* n = Noeud(classe))
        return n; // declared meanwhile through the parent's references
    // The list starts with the inherited fields, which the ancestors' nodes already hold. With 3
    // inherited out of 5, only fields 3 and 4 move into this node; the other three are freed with
    // champs.
    const size_t herites = pere->TousChampsPublies().size();
    for (size_t i = herites; i < champs.size(); ++i) {
        const TChampPublie& c = *champs[i];
        const bool classeOuInterface = c.Type == tkClass || c.Type == tkInterface;
        // Checked before the node is made, so a refused class leaves no node of its own. Classes
        // declared on the way here stay in the tree. Class and interface fields are exempt from
        // the check.
        if (!classeOuInterface && !ClasseChampDuType(c.NomDuType))
            throw EInvalidOperation(Format("Classe d'article %s : aucune classe de champ pour le champ %s (type %s)",
                                           {classe->ClassName(), c.Libelle, c.NomDuType}));
    }
    auto noeud = std::make_unique<TNoeudReferentiel>(classe, pere);
    noeud->profondeur_ = pere->profondeur_ + 1;
    // The rank is the node's index in fils_, so it must be read before the node is appended;
    // appending at the end keeps the existing ranks valid.
    noeud->rang_ = static_cast<int32_t>(pere->fils_.size());
    for (size_t i = herites; i < champs.size(); ++i)
        noeud->champs_.push_back(std::move(champs[i]));
    pere->fils_.push_back(std::move(noeud));
    marquerPourVerification();
    return pere->fils_.back().get();
}

bool TReferentiel::AjouterTable(TCustomTable* table)
{
    TNoeudReferentiel* n = DeclarerClasse(table->ClasseArticle());
    if (!n)
        return false;
    TBase* base = table->Base();
    auto it = std::lower_bound(n->entrees_.begin(), n->entrees_.end(), base, avantBase);
    // The entry found may be a pass-through one: once a subclass has a table in a base, a table of
    // this class is refused there. Tables without a base share the null key, so a class can have
    // one of them at most.
    if (it != n->entrees_.end() && it->Base == base)
        return false;
    n->entrees_.insert(it, TypeBaseEtTable{base, table});
    if (base) {
        // Gives each ancestor a pass-through entry: a table at "0.1.2" adds entries to "0.1" and
        // "0". The climb can stop at the first ancestor that has one, since those above it
        // received theirs at the same time.
        for (TNoeudReferentiel* p = n->pere_; p; p = p->pere_) {
            auto jt = std::lower_bound(p->entrees_.begin(), p->entrees_.end(), base, avantBase);
            if (jt != p->entrees_.end() && jt->Base == base)
                break;
            p->entrees_.insert(jt, TypeBaseEtTable{base, nullptr});
        }
    }
    return true;
}

// The table must still report the class and base it was registered under, as both are used to find
// its entry.
bool TReferentiel::RetirerTable(TCustomTable* table)
{
    TNoeudReferentiel* n = Noeud(table->ClasseArticle());
    if (!n)
        return false;
    TBase* base = table->Base();
    auto it = std::lower_bound(n->entrees_.begin(), n->entrees_.end(), base, avantBase);
    // Comparing the table too keeps one that was refused by AjouterTable from removing the entry
    // of the table registered in its place.
    if (it == n->entrees_.end() || it->Base != base || it->Table != table)
        return false;
    n->entrees_.erase(it);
    if (!base)
        return true;
    // An ancestor loses its entry only when no table remains in its subtree for this base. If
    // "0.1.2" and "0.1.3" both had tables, removing the first leaves "0.1" and "0" unchanged.
    for (TNoeudReferentiel* p = n->pere_; p && !aUneTable(p, base); p = p->pere_) {
        auto jt = std::lower_bound(p->entrees_.begin(), p->entrees_.end(), base, avantBase);
        if (jt == p->entrees_.end() || jt->Base != base)
            break;
        p->entrees_.erase(jt);
    }
    return true;
}

void TReferentiel::AjouterChampReference(TChampReference* champ, const TClasse* classeReferencee)
{
    TNoeudReferentiel* n = DeclarerClasse(classeReferencee);
    if (!n)
        n = Noeud(classeReferencee);
    // A column is listed once per class, so registering it again neither duplicates its articles
    // in ArticlesReferencant nor arms the verifier.
    if (n && std::find(n->referencants_.begin(), n->referencants_.end(), champ) == n->referencants_.end()) {
        n->referencants_.push_back(champ);
        marquerPourVerification();
    }
}

void TReferentiel::RetirerChampReference(TChampReference* champ, const TClasse* classeReferencee)
{
    // Noeud rather than DeclarerClasse: removing a column must not create nodes, and after
    // Finaliser it does nothing.
    TNoeudReferentiel* n = Noeud(classeReferencee);
    if (n) {
        n->referencants_.erase(std::remove(n->referencants_.begin(), n->referencants_.end(), champ),
                               n->referencants_.end());
        marquerPourVerification();
    }
}

std::vector<TChampPublie*> TReferentiel::ChampsPublies(const TClasse* classe)
{
    TNoeudReferentiel* n = Noeud(classe);
    return n ? n->TousChampsPublies() : std::vector<TChampPublie*>{};
}

namespace {
// Depth-first, parents before children; a table found on a node ends that branch. True from the
// visitor unwinds the whole walk. A null base selects the tables that belong to no base.
bool parcourir(TNoeudReferentiel* n, const std::function<bool(TCustomTable*)>& visiteur, TBase* base)
{
    if (const TypeBaseEtTable* e = n->Entree(base); e && e->Table)
        return visiteur(e->Table);
    for (int32_t i = 0; i < n->NombreFils(); ++i)
        if (parcourir(n->Fils(i), visiteur, base))
            return true;
    return false;
}
} // namespace

std::vector<TCustomTable*> TReferentiel::Tables(const TClasse* classe, TBase* base)
{
    std::vector<TCustomTable*> l;
    // The visitor returns false so that the walk goes through to the end and collects every table
    // it reaches.
    if (TNoeudReferentiel* n = Noeud(classe))
        parcourir(n, [&](TCustomTable* t) { l.push_back(t); return false; }, base);
    return l;
}

int32_t TReferentiel::NombreTablesDeBase(TBase* base)
{
    return static_cast<int32_t>(Tables(TArticle::Classe(), base).size());
}

bool TReferentiel::ParcourirTables(const std::function<bool(TCustomTable*)>& visiteur, TBase* base)
{
    if (!racine())
        return false;
    return parcourir(racine().get(), visiteur, base);
}

void TReferentiel::CopierTables(TBase* source, TBase* cible)
{
    RetirerBase(cible);
    // The loop runs over a finished list, so tables registered in the target meanwhile do not
    // disturb it. Tables that are not a TTable are skipped.
    for (TCustomTable* t : Tables(TArticle::Classe(), source)) {
        if (auto* tt = dynamic_cast<TTable*>(t))
            cible->AdopterTable(TTable::CopierStructure(*tt, source, cible));
    }
}

void TReferentiel::RetirerBase(TBase* base)
{
    if (!base || !racine())
        return;
    // Every table registered with the base, also those a table of an
    // ancestor class hides from the walks (they would leak otherwise).
    std::vector<TCustomTable*> tables;
    // Tables are gathered before any is freed, because unregistering a table erases entries from
    // the vectors being walked.
    std::function<void(const TNoeudReferentiel*)> collecter = [&](const TNoeudReferentiel* n) {
        if (const TypeBaseEtTable* e = n->Entree(base); e && e->Table)
            tables.push_back(e->Table);
        for (int32_t i = 0; i < n->NombreFils(); ++i)
            collecter(n->Fils(i));
    };
    collecter(racine().get());
    for (TCustomTable* t : tables)
        base->LibererTable(t);
}

// The caller owns the returned list, which is empty rather than null when the reference has no
// table.
TListeArticles* TReferentiel::ArticlesReferencant(const TypeReferenceArticle& reference, TCustomFiltreArticle* filtre,
                                                  bool avecDoublons, TBase* base)
{
    auto* liste = new TListeArticles(true, avecDoublons);
    if (!reference.Table)
        return liste;
    TCustomFiltreArticle parDefaut(false);
    TCustomFiltreArticle* f = filtre ? filtre : &parDefaut;
    // Climbs to the root because a column declared on an ancestor class can also hold articles of
    // this class.
    for (TNoeudReferentiel* n = Noeud(reference.Table->ClasseArticle()); n; n = n->Pere()) {
        const std::vector<TChampReference*> champs = n->Referencants(); // a listing may change the set
        for (TChampReference* c : champs) {
            // A column without a table passes both this test and the base test below.
            if (f->IgnorerTransitoires && c->Table && c->Table->EstTransitoire())
                continue;
            if (base && c->Table && c->Table->Base() != base)
                continue;
            // Each column returns a new list, freed as soon as its articles have been added to the
            // result.
            std::unique_ptr<TListeArticles> l(c->ArticlesReferencant(reference, f));
            liste->Ajouter(*l);
        }
    }
    return liste;
}

TListeArticles* TReferentiel::ArticlesReferencantArticle(TArticle& article, TCustomFiltreArticle* filtre,
                                                         bool avecDoublons, TBase* base)
{
    return ArticlesReferencant(article.Reference(), filtre, avecDoublons, base);
}

const TInfosAcces* TReferentiel::InfosAcces(const TClasse* classe, int32_t position)
{
    const std::vector<TChampPublie*> champs = ChampsPublies(classe);
    if (position < 0 || position >= static_cast<int32_t>(champs.size()))
        return nullptr;
    return champs[static_cast<size_t>(position)]->InfosAcces.get();
}

// ---------------------------------------------------------------------------
// XML

namespace {
void ecrireNoeud(TNoeudReferentiel* n, pugi::xml_node parent, TBase* base)
{
    // Without an entry here, no table of this base lies below, so the whole branch is left out. A
    // null base writes every node.
    if (base && !n->Entree(base))
        return;
    pugi::xml_node e = parent.append_child("noeud");
    e.append_attribute("classe").set_value(n->Classe()->ClassName().c_str());
    for (const auto& c : n->ChampsPropres()) {
        pugi::xml_node ch = e.append_child("champ");
        ch.append_attribute("nom").set_value(c->Libelle.c_str());
        ch.append_attribute("type").set_value(c->NomDuType.c_str());
    }
    for (int32_t i = 0; i < n->NombreFils(); ++i)
        ecrireNoeud(n->Fils(i), e, base);
}
} // namespace

void TReferentiel::ExporterXML(pugi::xml_node parent, uint8_t sections, TBase* base)
{
    // sections is a bit mask: 5 writes the class tree and the data but no schema. Racine creates
    // the tree if needed, so this section can be written before any class is declared.
    if (sections & 1) {
        pugi::xml_node r = parent.append_child("referentiel");
        ecrireNoeud(Racine(), r, base);
    }
    if (!(sections & 6))
        return;
    std::vector<TBase*> bases;
    std::vector<TCustomTable*> sansBase;
    // One walk serves both the schema and the data. It gathers each base once, however many of its
    // tables are met, because a base is written by a single call.
    ParcourirTables(
        [&](TCustomTable* t) {
            if (t->Base()) {
                if (std::find(bases.begin(), bases.end(), t->Base()) == bases.end())
                    bases.push_back(t->Base());
            } else if (std::find(sansBase.begin(), sansBase.end(), t) == sansBase.end()) {
                sansBase.push_back(t);
            }
            return false;
        },
        base);
    if (sections & 2) {
        pugi::xml_node s = parent.append_child("schema");
        // Tables without a base come before the bases, in the schema as in the data below.
        for (TCustomTable* t : sansBase)
            t->EcrireXML(s, MX_Schema);
        for (TBase* b : bases)
            b->EcrireXML(s, MX_Schema);
    }
    if (sections & 4) {
        pugi::xml_node d = parent.append_child("data");
        for (TCustomTable* t : sansBase)
            t->EcrireXML(d, MX_Donnees);
        for (TBase* b : bases)
            b->EcrireXML(d, MX_Donnees);
    }
}
