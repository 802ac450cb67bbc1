/*
 * Implements what all columns share, the evaluation of derived columns, the registry of column
 * classes and the published field description. A typed column asks PreparerCalcul for the column
 * that caches the value; if the value is stale, ArticlesAtteints follows the access path step by
 * step and returns the articles reached. The path's holder subscribes to the source columns, whose
 * events only set a mark that the next read acts upon. Holder and source keep pointers to each
 * other, so whichever is destroyed first must unlink itself from the other.
 */
#include "datastore/Champ.h"

#include "datastore/Article.h"
#include "datastore/Base.h"
#include "datastore/ChampReference.h"
#include "datastore/Referentiel.h"
#include "datastore/Table.h"
#include "runtime/SysUtils.h"
#include "runtime/CustomArray.h"
#include "runtime/Trace.h"

#include <algorithm>
#include <map>
#include <pugixml.hpp>

QZ_DEFINIR_CLASSE_ABSTRAITE(TCustomChamp, TObjetAbonnant)
QZ_DEFINIR_CLASSE(TChampPublie, TProprietePubliee)

TCustomChamp::TCustomChamp(const std::string& nom, TCustomTable* table) : Nom(nom), Table(table)
{
    // The count is read before the table appends this column: with three columns present the new
    // one gets number 3. Creating a second column before the append would give both the same
    // number.
    Numero = table ? table->NombreChamps() : 0;
    EventId = table && table->EstTransitoire() ? -2 : NouvelEventId();
    if (table) {
        // The access path is taken from the published field only when both its position and its
        // name (case ignored) match. The holder keeps a plain pointer, so the published field must
        // outlive this column.
        const std::vector<TChampPublie*> champs = TReferentiel::ChampsPublies(table->ClasseArticle());
        if (Numero < static_cast<int32_t>(champs.size()) && champs[static_cast<size_t>(Numero)]->InfosAcces &&
            CompareText(champs[static_cast<size_t>(Numero)]->Libelle, nom) == 0)
            InfosAcces = std::make_unique<TInfosAccesPourChamp>(champs[static_cast<size_t>(Numero)]->InfosAcces.get());
    }
}

TCustomChamp::TCustomChamp(const TCustomChamp& source, TCustomTable* tableDestination)
    : TObjetAbonnant(), Nom(source.Nom), Table(tableDestination), Numero(source.Numero), EventId(0)
{
}

TCustomChamp::~TCustomChamp()
{
    // The holder goes first because its destructor calls back into its source columns, and this
    // column may be one of them, so derives_ must still be intact.
    InfosAcces.reset();
    // Iterates over a copy because OublierSource calls RetirerDerive, which erases from derives_
    // during the loop.
    const std::set<TInfosAccesPourChamp*> derives = derives_;
    for (TInfosAccesPourChamp* h : derives)
        h->OublierSource(this);
}

// ---------------------------------------------------------------------------
// Access paths

TCustomChamp* TCustomChamp::PreparerCalcul(uint32_t n, uint32_t& m, TListeArticles*& articles, int32_t& k)
{
    articles = nullptr;
    const TypeReferenceArticle r = Table ? Table->ReferenceArticle(n) : ReferenceArticleNulle;
    if (ReferenceArticleEstNulle(r))
        return nullptr;
    // The cache belongs to the column with the same number in the article's own table, which can
    // differ from this column's table. It stands in for this column, so it must be of the same
    // class and have a path with at least one step.
    TCustomChamp* d = r.Table->Champ(Numero);
    if (!d || d->ClassType() != ClassType() || !d->InfosAcces || d->InfosAcces->Chemin()->Items.empty())
        return nullptr;
    m = r.IndiceArticle;
    // Emptying Calcules makes the test below fail, so ArticlesAtteints runs and clears the mark.
    // With {4, 7} cached and the mark set, reading 7 recomputes it, and 4 is recomputed at its own
    // next read.
    if (d->InfosAcces->Invalide)
        d->Calcules.clear();
    // A cached value is signalled by a column returned with `articles` still nullptr; k is then
    // left unset.
    if (d->Calcules.count(m))
        return d;
    articles = d->InfosAcces->ArticlesAtteints(r);
    k = d->InfosAcces->Chemin()->Items.back().NumeroChamp;
    return d;
}

TObject* TCustomChamp::ValeurObjetSelonChemin(TListeArticles*& articles, int32_t k)
{
    if (!articles || articles->Nombre() == 0)
        return nullptr;
    uint32_t n = AucunArticle;
    TCustomChamp* c = ChampAtteint(*articles, k, n);
    if (!c)
        return nullptr;
    if (c->EstReference()) {
        TListeArticles* l = articles;
        // Ownership of the list moves to the result; with `articles` now nullptr, a later
        // LibererListe on it does nothing.
        articles = nullptr;
        l->RendrePermanent();
        return l;
    }
    TCustomArray* tableau = c->CreerTableauValeurs(articles->Nombre());
    try {
        for (int32_t i = 0; i < articles->Nombre(); ++i) {
            const TypeReferenceArticle& r = articles->Element(i);
            // The column is looked up for each article because the list can mix tables. An article
            // without a table or column is skipped but keeps its position: of three articles with
            // the second skipped, positions 0 and 2 are filled and 1 stays null.
            TCustomChamp* ci = r.Table ? r.Table->Champ(k) : nullptr;
            if (ci)
                ci->AjouterValeur(r.IndiceArticle, *tableau, i);
        }
    } catch (...) {
        delete tableau;
        throw;
    }
    return tableau;
}

void TCustomChamp::LibererListe(TListeArticles* liste)
{
    delete liste;
}

TCustomChamp* TCustomChamp::ChampAtteint(const TListeArticles& articles, int32_t k, uint32_t& n)
{
    if (articles.Nombre() == 0 || ReferenceArticleEstNulle(articles.Element(0)))
        return nullptr;
    const TypeReferenceArticle r = articles.Element(0);
    n = r.IndiceArticle;
    return r.Table->Champ(k);
}

TInfosAcces::~TInfosAcces()
{
    for (TypeItemInfoAcces& i : Items)
        delete i.Filtre;
}

TInfosAccesPourChamp::~TInfosAccesPourChamp()
{
    for (TCustomChamp* c : sources_) {
        c->RetirerAbonne(this);
        c->RetirerDerive(this);
    }
}

void TInfosAccesPourChamp::OublierSource(TCustomChamp* champ)
{
    champ->RetirerAbonne(this);
    champ->RetirerDerive(this);
    sources_.erase(std::remove(sources_.begin(), sources_.end(), champ), sources_.end());
    // The table leaves every step's list too, so backward steps no longer search it.
    for (auto& tables : tablesEtapes_)
        tables.erase(std::remove(tables.begin(), tables.end(), champ->Table), tables.end());
    Invalide = true;
}

bool TInfosAccesPourChamp::TraiterEvent(TObject*, TypeEventId, TObject*)
{
    Invalide = true;
    return true;
}

void TInfosAccesPourChamp::construireTables()
{
    tablesConstruites_ = true;
    tablesEtapes_.clear();
    for (const TypeItemInfoAcces& etape : chemin_->Items) {
        std::vector<TCustomTable*> tables = TReferentiel::Tables(etape.ClasseArticle, base_);
        for (TCustomTable* t : tables) {
            TCustomChamp* c = t->Champ(etape.NumeroChamp);
            // A column used by several steps is subscribed once. Columns of transient tables
            // (event id -2) are not subscribed, yet their table still joins the step's list below.
            if (!c || c->EventId == -2 || std::find(sources_.begin(), sources_.end(), c) != sources_.end())
                continue;
            c->AjouterAbonne(this, TypeListeEventId{c->EventId});
            c->AjouterDerive(this);
            sources_.push_back(c);
        }
        // One entry is added per step, even an empty one, so that tablesEtapes_[i] matches
        // Items[i].
        tablesEtapes_.push_back(std::move(tables));
    }
}

TListeArticles* TInfosAccesPourChamp::ArticlesAtteints(const TypeReferenceArticle& reference)
{
    auto* s = new TListeArticles(true, true);
    s->AjouterReference(reference.IndiceArticle, reference.Table);
    if (!tablesConstruites_) {
        // The base and its tables are fixed by the first article served; later calls reuse them.
        base_ = reference.Table ? reference.Table->Base() : nullptr;
        construireTables();
    }
    for (size_t i = 0; i < chemin_->Items.size(); ++i) {
        const TypeItemInfoAcces& etape = chemin_->Items[i];
        TCustomFiltreArticle tout(false);
        TCustomFiltreArticle* filtre = etape.Filtre ? etape.Filtre : &tout;
        TListeArticles resultat(false, true);
        for (const TypeReferenceArticle& a : s->Elements()) {
            if (!a.Table || !a.Table->ArticleExiste(a.IndiceArticle))
                continue; // articles that no longer exist are dropped
            if (a.Table->ClasseArticle()->InheritsFrom(etape.ClasseArticle)) {
                TCustomChamp* c = a.Table->Champ(etape.NumeroChamp);
                if (!c)
                    continue;
                // Forward step: a reference column leads to the article it designates, a plain
                // column stays on the same article. The filter is consulted only for reference
                // columns, after receiving the target.
                const TypeReferenceArticle cible = c->EstReference() ? c->ValeurReference(a.IndiceArticle) : a;
                filtre->DefinirReference(cible);
                auto* cr = dynamic_cast<TChampReference*>(c);
                if (!cr || filtre->Accepter(*cr))
                    resultat.AjouterReference(cible.IndiceArticle, cible.Table);
            } else if (i < tablesEtapes_.size()) {
                // Backward step: each table of the step's class is asked which of its articles
                // reference `a`, and the partial lists are merged.
                for (TCustomTable* t : tablesEtapes_[i]) {
                    auto* cr = dynamic_cast<TChampReference*>(t->Champ(etape.NumeroChamp));
                    if (!cr)
                        continue;
                    std::unique_ptr<TListeArticles> l(cr->ArticlesReferencant(a, filtre));
                    resultat.Ajouter(*l);
                }
            }
        }
        // The result of this step becomes the starting list of the next one.
        s->Vider();
        s->Ajouter(resultat);
    }
    Invalide = false;
    return s;
}

pugi::xml_node TCustomChamp::EcrireXML(pugi::xml_node parent, uint8_t mode)
{
    pugi::xml_node e = parent.append_child("champ");
    e.append_attribute("nom").set_value(Nom.c_str());
    if (mode != MX_Donnees)
        e.append_attribute("type").set_value(NomType().c_str());
    return e;
}

// ---------------------------------------------------------------------------
// Registry

namespace {
struct Registre {
    // Sorted by name, case ignored.
    std::vector<TypeNomTypeEtClasseChamp> noms;
    std::map<const TClasse*, TFabriqueChamp> fabriques;
};
Registre& registre()
{
    // Built at the first call, so registration works whatever the order in which static objects
    // are initialised.
    static Registre r;
    return r;
}
} // namespace

void EnregistrerClasseChamp(const TClasse* classe, TFabriqueChamp fabrique, const std::vector<std::string>& types)
{
    Registre& r = registre();
    if (classe && fabrique && !r.fabriques.count(classe))
        r.fabriques[classe] = fabrique;
    for (const std::string& t : types) {
        const std::string nom = UpperCase(t);
        // The search finds both a possible duplicate and the insertion point that keeps the list
        // sorted. ClasseChampDuType relies on that order and must compare names the same way.
        auto it = std::lower_bound(r.noms.begin(), r.noms.end(), nom,
                                   [](const TypeNomTypeEtClasseChamp& e, const std::string& n) {
                                       return CompareText(e.Nom, n) < 0;
                                   });
        if (it != r.noms.end() && CompareText(it->Nom, nom) == 0)
            continue; // the first class keeps the name
        r.noms.insert(it, TypeNomTypeEtClasseChamp{nom, classe});
    }
}

const TClasse* ClasseChampDuType(const std::string& nomType)
{
    const Registre& r = registre();
    auto it = std::lower_bound(r.noms.begin(), r.noms.end(), nomType,
                               [](const TypeNomTypeEtClasseChamp& e, const std::string& n) {
                                   return CompareText(e.Nom, n) < 0;
                               });
    // The search stops at the first name not below the one sought, so equality must be checked:
    // "REAL" among INTEGER and STRING stops at STRING and gives nullptr.
    return it != r.noms.end() && CompareText(it->Nom, nomType) == 0 ? it->Classe : nullptr;
}

TCustomChamp* CreerChampDeClasse(const TClasse* classe, const std::string& nom, TCustomTable* table)
{
    const Registre& r = registre();
    auto it = r.fabriques.find(classe);
    return it == r.fabriques.end() ? nullptr : it->second(nom, table);
}

std::vector<TypeNomTypeEtClasseChamp> ClassesChampEnregistrees()
{
    return registre().noms;
}

// ---------------------------------------------------------------------------
// TChampPublie

void TChampPublie::Initialiser(const TClasse* proprietaire, const std::string& libelle,
                               const std::string& nomDuType, TTypeKind type, const TClasse* classe, bool stocke)
{
    TProprietePubliee::Initialiser(proprietaire, libelle, nomDuType, type, classe, stocke);
    ReferenceIndexee = true;
    ReferenceNulle = true;
    RegleSuppressionReference = RSR_ValeurParDefaut;
}

void TChampPublie::SetInfosAcces(TInfosAcces* chemin)
{
    // Resetting the pointer to the path it already owns would free that path while keeping its
    // address.
    if (chemin == InfosAcces.get())
        return;
    InfosAcces.reset(chemin);
    if (chemin)
        Stocke = false;
}

std::string TChampPublie::TracerAttributs(TCustomTraceur& traceur)
{
    std::string t = TProprietePubliee::TracerAttributs(traceur);
    t += traceur.TracerValeur("ReferenceIndexee", ReferenceIndexee ? "-1" : "0");
    t += traceur.TracerValeur("ReferenceNulle", ReferenceNulle ? "-1" : "0");
    t += traceur.TracerValeur("RegleSuppressionReference",
                              TChaineType::TexteRegleSuppressionReference(RegleSuppressionReference));
    return t;
}
