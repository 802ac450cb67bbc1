/*
 * Implements article objects as thin views of a table row, with the factories, lists and visitors
 * around them. A factory builds objects through Construire, keeps those handed out in its cache
 * and those withdrawn in its reserve, and frees both at collection. Mode 0 objects work on the
 * real row, while mode 1 objects own a row of a transient table until Modifier or Creer passes its
 * values on. Deletion tests walk the referencing articles with visitors that call
 * TesterSuppression again, and a shared set of references under test stops cycles. Row indexes are
 * 0-based, parameters named numero1 are 1-based.
 */
#include "datastore/Article.h"

#include "datastore/ChampReference.h"
#include "datastore/Champs.h"
#include "datastore/Collectables.h"
#include "datastore/Referentiel.h"
#include "datastore/Table.h"
#include "datastore/TableTransitoire.h"
#include "runtime/ChaineUnicode.h"
#include "runtime/Erreur.h"
#include "runtime/GestionnaireNomsDeClasse.h"
#include "runtime/SysUtils.h"
#include "runtime/Trace.h"

#include <algorithm>
#include <map>
#include <pugixml.hpp>
#include <set>

QZ_DEFINIR_CLASSE(TArticle, TObjetInterfacable)
QZ_DEFINIR_CLASSE(TListeChampsPublies, TListeProprietesPubliees)
QZ_DEFINIR_CLASSE_ABSTRAITE(TListeArticles, TObjetTemporaire)

namespace {
// Last handle given out by Construire. An object taken back from a reserve keeps the handle it was
// built with.
int32_t compteurHandle = 0;
int32_t avertissements = 0;
// Built on first use, so hooks can be registered whatever the order of static initialisation. The
// map holds plain pointers and frees nothing.
std::map<const TClasse*, const TCrochetsArticle*>& crochets()
{
    static std::map<const TClasse*, const TCrochetsArticle*> c;
    return c;
}
// Articles whose deletion is being tested or carried out (reference cycles).
std::set<std::pair<TCustomTable*, uint32_t>>& enTest()
{
    static std::set<std::pair<TCustomTable*, uint32_t>> s;
    return s;
}
} // namespace

TListeChampsPublies::TListeChampsPublies(const TClasse* classeArticle)
    : TListeProprietesPubliees(classeArticle, TChampPublie::Classe())
{
}

// The unchecked cast relies on the constructor having named TChampPublie as the item class.
TChampPublie* TListeChampsPublies::Champ(int32_t position) const
{
    return static_cast<TChampPublie*>(Item(position));
}

// ---------------------------------------------------------------------------
// TArticle

void TArticle::DeclarerCrochets(const TClasse* classe, const TCrochetsArticle* c)
{
    // A second registration for the same class replaces the first.
    crochets()[classe] = c;
}

// Climbs from the class towards its ancestors and stops at the first registered hooks. Hooks are
// not merged: a descendant that registers its own must derive from or call its parent's hooks to
// keep their effect.
const TCrochetsArticle& TArticle::Crochets(const TClasse* classe)
{
    static const TCrochetsArticle parDefaut;
    for (const TClasse* c = classe; c; c = c->ClassParent()) {
        auto it = crochets().find(c);
        if (it != crochets().end())
            return *it->second;
    }
    return parDefaut;
}

TListeChampsPublies* TArticle::CreerChampsPublies(const TClasse* classe)
{
    auto* l = new TListeChampsPublies(classe);
    Crochets(classe).AjusterChampsPublies(*l);
    return l;
}

// Makes a blank object through the class description and then fills it in. The result belongs to
// the factory that asked for it, which frees it with LibererParFabrique.
TArticle* TArticle::Construire(const TClasse* classe, TCustomTable* table, uint8_t mode, uint32_t numero1)
{
    auto* a = dynamic_cast<TArticle*>(classe->CreerVierge());
    if (!a)
        throw EInvalidCast("Transtypage de classe incorrect");
    a->handle_ = ++compteurHandle;
    a->etat_ = EI_Valide;
    a->mode_ = mode;
    a->PositionIndex = 0;
    if (mode == 1) {
        a->table_ = table;
        // In mode 1 numero1 is ignored: the table makes a fresh row and returns its index in n.
        // The object owns that row, and its destructor deletes it.
        uint32_t n = AucunArticle;
        table->CreerArticle(n);
        a->numero_ = n;
    } else {
        a->table_ = table;
        a->numero_ = IndiceDeNumero(numero1);
    }
    return a;
}

TArticle::~TArticle()
{
    // The row must go before Detacher, which forgets its number. A factory whose table is itself
    // going away sets the table to null first, and this step is then skipped.
    if (mode_ == 1 && table_ && numero_ != AucunArticle)
        table_->SupprimerArticle(NumeroDeIndice(numero_));
    Detacher();
    table_ = nullptr;
}

bool TArticle::EstValide() const
{
    if (etat_ != EI_Valide || !table_)
        return false;
    // A transient copy owns its row, so the table is not asked. A mode 0 view becomes invalid as
    // soon as its row is deleted, without anyone having to tell it.
    return mode_ == 1 || table_->ArticleExiste(numero_);
}

// Leaves the table pointer in place but drops the number, so EstValide turns false and the
// destructor has no row left to delete.
void TArticle::Detacher()
{
    etat_ = EI_Detruite;
    numero_ = AucunArticle;
}

TypeReferenceArticle TArticle::Reference() const
{
    if (!EstValide())
        return TypeReferenceArticle{0, nullptr};
    if (mode_ == 1)
        return table_->ReferenceArticle(numero_);
    return TypeReferenceArticle{numero_, table_};
}

// A transient copy keeps its own table and row and changes just its origin. A mode 0 object moves
// to the other row, but its state is left as it was, so one already detached stays invalid.
void TArticle::Rattacher(TCustomTable* table, uint32_t numero1, bool copier)
{
    if (mode_ == 1) {
        if (auto* t = dynamic_cast<TTableDeTransitoires*>(table_))
            t->AffecterOrigine(IndiceDeNumero(numero1), table, numero_, copier);
    } else {
        table_ = table;
        numero_ = IndiceDeNumero(numero1);
    }
}

void TArticle::DetacherOrigine()
{
    if (mode_ == 1)
        if (auto* t = dynamic_cast<TTableDeTransitoires*>(table_))
            t->AffecterOrigine(AucunArticle, nullptr, numero_, false);
}

// The object may be handed out again by the next request for a transient copy, so the caller must
// drop its pointer after this call. For a mode 0 view nothing happens: it waits for the
// collection.
void TArticle::Liberer()
{
    if (mode_ == 1 && EstValide())
        if (auto* t = dynamic_cast<TTableDeTransitoires*>(table_))
            t->LibererTransitoire(*this);
}

int TArticle::Comparer(TArticle& autre)
{
    // The other class name is passed first, so the sign is the reverse of the usual one: TA
    // compared with TB evaluates CompareText("TB", "TA"), which is positive.
    if (autre.ClassType() != ClassType())
        return CompareText(autre.ClassName(), ClassName());
    if (&autre == this)
        return 0;
    return table_ ? table_->ComparerArticle(numero_, autre) : 0;
}

void TArticle::Reinitialiser()
{
    if (mode_ == 1)
        if (auto* t = dynamic_cast<TTableDeTransitoires*>(table_))
            t->ReinitialiserValeurs(numero_);
}

bool TArticle::Assigner(TArticle& source)
{
    if (!EstValide() || !source.EstValide())
        return false;
    // Two mode 0 objects on the same row count as one article even when they are distinct objects,
    // so the call succeeds without writing anything.
    if (&source == this || (mode_ == 0 && source.mode_ == 0 && source.table_ == table_ && source.numero_ == numero_))
        return true;
    return table_->AffecterArticle(source, numero_);
}

bool TArticle::Copier(TArticle& source)
{
    if (!EstValide() || !source.EstValide())
        return false;
    if (&source == this || (mode_ == 0 && source.mode_ == 0 && source.table_ == table_ && source.numero_ == numero_))
        return true;
    // A transient target goes through CopierArticle, whereas Assigner uses AffecterArticle in both
    // modes. For a mode 0 target the two methods do the same thing.
    return mode_ == 1 ? table_->CopierArticle(source, numero_) : table_->AffecterArticle(source, numero_);
}

namespace {
// Builds a two-level error: the general message on top, the table's reason as its child. The
// returned holder owns the top error.
TErreurPossedee erreurAvecTexte(const std::string& message, const std::string& texte)
{
    auto* e = new TErreur(message);
    e->AjouterResultat(new TErreur(texte));
    return TErreurPossedee(e);
}
} // namespace

TErreurPossedee TArticle::Creer(TTable& table)
{
    if (table.CreerDepuisArticle(*this) != AucunArticle)
        return nullptr;
    // The literal is cut after \xE9 because a hexadecimal escape swallows the hex digits that
    // follow, and the "e" of "er" is one. The byte is the accented e of Windows-1252.
    return erreurAvecTexte(Format("%s.Creer : Impossible de cr\xE9" "er l'article", {ClassName()}), table.TexteErreur());
}

TErreurPossedee TArticle::Modifier(TArticle* source)
{
    if (source && !Assigner(*source))
        return TErreurPossedee(new TErreur("TArticle.Modifier : Impossible d'assigner l'article"));
    // The setters and Assigner have already written into the real row, so a view has nothing left
    // to write back.
    if (mode_ == 0)
        return nullptr;
    auto* t = dynamic_cast<TTableDeTransitoires*>(table_);
    if (!t)
        return TErreurPossedee(new TErreur(Format("%s.Creer : Impossible de modifier l'article", {ClassName()})));
    if (t->AffecterArticleNumero(NumeroDeIndice(numero_), *this))
        return nullptr;
    // The origin's table holds the reason when it refused the write-back.
    std::string texte;
    if (TCustomTable* origine = t->TableOrigine(numero_); origine && t->DerniereErreur() != ET_PasDArticleOriginal)
        texte = origine->TexteErreur();
    // Reached with an empty text when there is no origin, when the transient table reported
    // ET_PasDArticleOriginal, or when the origin gave no reason. The transient table's own text is
    // used then.
    if (texte.empty())
        texte = t->TexteErreur();
    return erreurAvecTexte(Format("%s.Creer : Impossible de modifier l'article", {ClassName()}), texte);
}

TErreurPossedee TArticle::Supprimer()
{
    if (!table_)
        return erreurAvecTexte(Format("%s.Supprimer : Impossible de supprimer l'article", {ClassName()}),
                               "CustomTable : Article inexistant");
    if (table_->SupprimerArticleObjet(*this)) {
        // A view is cut from its deleted row, so a second Supprimer ends in the "Article
        // inexistant" error above. A transient copy keeps its table and number, which designate
        // its own row and not the deleted origin.
        if (mode_ == 0) {
            table_ = nullptr;
            numero_ = AucunArticle;
        }
        return nullptr;
    }
    return erreurAvecTexte(Format("%s.Supprimer : Impossible de supprimer l'article", {ClassName()}),
                           table_->TexteErreur());
}

// Asks whether the references to this article allow its deletion, following them recursively. A
// refusal comes either from a column that forbids it, noted by the filter, or from a referencing
// article that would have to be deleted too and cannot be. An article without a real row behind it
// passes at once.
TErreurPossedee TArticle::TesterSuppression()
{
    const TypeReferenceArticle moi = Reference();
    if (ReferenceArticleEstNulle(moi))
        return nullptr;
    auto cle = std::make_pair(moi.Table, moi.IndiceArticle);
    // Example: A and B refer to each other by RSR_Suppression columns. Testing A tests B, B finds
    // A again, and this return ends the recursion, so neither blocks the other.
    if (enTest().count(cle))
        return nullptr; // already under test further up (reference cycle)
    enTest().insert(cle);
    // Takes the key out again on whichever path leaves the method, exceptions included. A key left
    // behind would make later tests of that article succeed without looking.
    struct Sortie {
        std::pair<TCustomTable*, uint32_t> c;
        ~Sortie() { enTest().erase(c); }
    } sortie{cle};

    TFiltreSuppressionReferencant filtre;
    std::unique_ptr<TListeArticles> liste(TReferentiel::ArticlesReferencant(moi, &filtre, true, nullptr));
    TErreur* enfant = nullptr;
    // The flag has a meaning only now: the filter sets it while the list of referencing articles
    // is being built.
    bool refus = filtre.SuppressionInterdite;
    if (!refus) {
        TTesterSuppressionImpossible testeur;
        liste->Parcourir(testeur);
        // Takes the error out of the visitor, which would otherwise free it on leaving the block.
        // It becomes the child of the error built below.
        enfant = testeur.Resultat.Liberer();
        refus = enfant != nullptr;
    }
    if (!refus)
        return nullptr;
    auto* e = new TErreur(Format("Suppression article Impossible : %s", {ClassName()}));
    if (enfant)
        e->AjouterResultat(enfant);
    return TErreurPossedee(e);
}

// Works on the given list and not on this article. The visitor's own list dies with the visitor,
// hence the copy returned as a temporary list. The walk also drops from `liste` the entries whose
// article is gone.
TListeArticles* TArticle::ArticlesSupprimables(TListeArticles& liste)
{
    TListerArticleSupprimable visiteur;
    liste.Parcourir(visiteur);
    return TListeArticles::CreateCopie(*visiteur.Resultats, true);
}

TResultat* TArticle::Verifier(uint8_t genre)
{
    return Crochets(ClassType()).Verifier(*this, genre);
}

std::string TArticle::TexteTrace()
{
    return table_ ? table_->TexteArticle(numero_) : std::string();
}

// A transient copy is written as its origin: the number and the column texts are read from the
// origin's row, so edits not yet written back do not appear. An invalid article still gives an
// element, with a number but no columns.
pugi::xml_node TArticle::EcrireXML(pugi::xml_node parent, uint8_t mode)
{
    pugi::xml_node e = parent.append_child("article");
    TCustomTable* table = nullptr;
    uint32_t numero = AucunArticle;
    if (EstValide()) {
        const TypeReferenceArticle r = Reference();
        if (!ReferenceArticleEstNulle(r)) {
            table = r.Table;
            numero = r.IndiceArticle;
        }
    }
    e.append_attribute("numero").set_value(IntToStr(static_cast<long long>(NumeroDeIndice(numero))).c_str());
    if (table) {
        for (int32_t i = 0; i < table->NombreChamps(); ++i) {
            TCustomChamp* c = table->Champ(i);
            pugi::xml_node ch = c->EcrireXML(e, mode);
            // Column texts are held in code page 1252, while pugixml expects UTF-8 in its char
            // interface.
            ch.text().set(TChaineUnicode::VersUTF8(c->TexteValeur(numero), 1252).c_str());
        }
    }
    return e;
}

TCustomChamp* TArticle::ChampNumero(int32_t i) const
{
    return table_ ? table_->Champ(i) : nullptr;
}

namespace {
// Gives the column as the wanted class or throws. An article without a table has a null column,
// which fails the cast and so raises the same exception as a column of the wrong class.
template <class C>
C& champ(const TArticle& a, int32_t i)
{
    auto* c = dynamic_cast<C*>(a.ChampNumero(i));
    if (!c)
        throw EInvalidCast("Transtypage de classe incorrect");
    return *c;
}
} // namespace

// The accessors below use the object's own row number. On a transient copy that is the transient
// row, so a setter leaves the origin untouched until Modifier.
uint32_t TArticle::GetCardinal(int32_t i) const { return champ<TChampCardinal>(*this, i).Valeur(numero_); }
void TArticle::SetCardinal(int32_t i, uint32_t v) { champ<TChampCardinal>(*this, i).AffecterValeur(numero_, v); }
int32_t TArticle::GetInteger(int32_t i) const { return champ<TChampInteger>(*this, i).Valeur(numero_); }
void TArticle::SetInteger(int32_t i, int32_t v) { champ<TChampInteger>(*this, i).AffecterValeur(numero_, v); }
std::string TArticle::GetString(int32_t i) const { return champ<TChampString>(*this, i).Valeur(numero_); }
void TArticle::SetString(int32_t i, const std::string& v) { champ<TChampString>(*this, i).AffecterValeur(numero_, v); }
TObject* TArticle::GetObject(int32_t i) const { return champ<TChampObject>(*this, i).Valeur(numero_); }
void TArticle::SetObject(int32_t i, TObject* v) { champ<TChampObject>(*this, i).AffecterValeur(numero_, v); }
double TArticle::GetDouble(int32_t i) const { return champ<TChampDouble>(*this, i).Valeur(numero_); }
void TArticle::SetDouble(int32_t i, double v) { champ<TChampDouble>(*this, i).AffecterValeur(numero_, v); }
bool TArticle::GetBooleen(int32_t i) const { return champ<TChampBooleen>(*this, i).Valeur(numero_); }
void TArticle::SetBooleen(int32_t i, bool v) { champ<TChampBooleen>(*this, i).AffecterValeur(numero_, v); }
TypeReferenceArticle TArticle::GetReference(int32_t i) const
{
    return champ<TChampReference>(*this, i).Valeur(numero_);
}
void TArticle::SetReference(int32_t i, TArticle* article)
{
    // AffecterArticle takes the value first and the row second, the reverse of AffecterValeur.
    champ<TChampReference>(*this, i).AffecterArticle(article, numero_);
}

// Destroys the object, so the caller's pointer is dead afterwards. A transient copy keeps its
// table up to this point because the destructor needs it to delete the row.
void TArticle::LibererParFabrique()
{
    if (mode_ == 0)
        table_ = nullptr;
    delete this;
}

// The transient table is chosen by the article class of `table`, which must therefore not be null
// even for a blank copy. A blank copy is asked for with AucunArticle as number.
TArticle* TArticle::Transitoire(TCustomTable* table, uint32_t numero1)
{
    return TTableDeTransitoires::TableDeClasse(table->ClasseArticle())->CreerTransitoire(table, numero1);
}

// ---------------------------------------------------------------------------
// Factories

TFabriqueArticles::TFabriqueArticles(TCustomTable* table) : table_(table)
{
    TSingletonCollectables::Ajouter(this);
}

TFabriqueArticles::~TFabriqueArticles()
{
    // Leaves the service first, so that no collection can be sent to a factory being taken apart.
    TSingletonCollectables::Retirer(this);
    // Emptying the members before freeing the objects means that code reached from an article's
    // destructor finds no half-freed list here.
    std::vector<TArticle*> cache = std::move(cache_);
    std::vector<TArticle*> reserve = std::move(reserve_);
    for (TArticle* a : cache)
        if (a) {
            if (a->Mode() == 1)
                a->SetTable(nullptr); // the table is going: its records go with it
            a->LibererParFabrique();
        }
    for (TArticle* a : reserve) {
        if (a->Mode() == 1)
            a->SetTable(nullptr);
        a->LibererParFabrique();
    }
}

// The cache is indexed by row number, which gives callers the same object for a row as long as it
// stays valid. A cached object that has become invalid is replaced by a new one.
TArticle* TFabriqueArticles::Article(uint32_t numero)
{
    if (numero < cache_.size() && cache_[numero] && cache_[numero]->EstValide())
        return cache_[numero];
    if (!table_->ArticleExiste(numero)) {
        table_->SetErreur(ET_ArticleInexistant);
        return nullptr;
    }
    TArticle* a = TArticle::Construire(table_->ClasseArticle(), table_, 0, NumeroDeIndice(numero));
    // Grows the cache just far enough: row 4 with a cache of two entries gives five, the new ones
    // null.
    if (numero >= cache_.size())
        cache_.resize(static_cast<size_t>(numero) + 1, nullptr);
    // The slot can hold a stale object, for instance after its row was deleted and the number used
    // again. It is detached but not freed, because callers may still hold it until the collection.
    if (TArticle* ancien = cache_[numero]) {
        ancien->Detacher();
        reserve_.push_back(ancien);
    }
    cache_[numero] = a;
    return a;
}

// Empties the slot and keeps the detached object in the reserve until the collection. A pointer
// still held elsewhere thus points to a live object whose EstValide answers false. An unknown or
// empty slot is ignored.
void TFabriqueArticles::Liberer(uint32_t numero)
{
    if (numero >= cache_.size() || !cache_[numero])
        return;
    TArticle* a = cache_[numero];
    cache_[numero] = nullptr;
    a->Detacher();
    reserve_.push_back(a);
}

int32_t TFabriqueArticles::NombreAvertissements()
{
    return avertissements;
}

int32_t TFabriqueArticles::NombreEnCache() const
{
    // Null slots are skipped, and objects waiting in the reserve are not counted.
    return static_cast<int32_t>(std::count_if(cache_.begin(), cache_.end(), [](TArticle* a) { return a; }));
}

void TFabriqueArticles::Collecter(TypeOptionsCollecte, TResultat*&)
{
    // The list is taken out of the member before objects are freed, so the factory is already
    // empty and usable if it is called meanwhile.
    std::vector<TArticle*> cache = std::move(cache_);
    cache_.clear();
    for (TArticle* a : cache) {
        if (!a)
            continue;
        // A transient copy still in the cache was not given back with Liberer before the
        // collection. It is reported, then freed like the others; those in the reserve are freed
        // without a warning.
        if (a->Mode() == 1) {
            ++avertissements;
            TraceurParDefaut().Tracer(Format("Attention : Collecter d'une instance valide : Class = %s; Handle = %d",
                                             {a->ClassName(), a->Handle()}));
        }
        a->LibererParFabrique();
    }
    std::vector<TArticle*> reserve = std::move(reserve_);
    reserve_.clear();
    for (TArticle* a : reserve)
        a->LibererParFabrique();
}

// Hands out a pooled object if there is one, otherwise a new one with its own row. The contents
// come from `source` when a number is given with it, else from `article`, else they are blank.
TArticle* TFabriqueTransitoires::CreerTransitoire(TCustomTable* source, uint32_t numero1, TArticle* article)
{
    TArticle* a = nullptr;
    if (!reserve_.empty()) {
        a = reserve_.back();
        reserve_.pop_back();
    } else {
        a = TArticle::Construire(table_->ClasseArticle(), table_, 1, AucunArticle);
    }
    // The cast relies on this factory serving a transient table and no other kind.
    auto* t = static_cast<TTableDeTransitoires*>(table_);
    if (numero1 != AucunArticle && source) {
        t->AffecterOrigine(IndiceDeNumero(numero1), source, a->Numero(), true);
    } else if (article) {
        a->Copier(*article);
    } else {
        // A pooled object still carries the origin and values of its last use, so a blank copy has
        // to lose both.
        t->AffecterOrigine(AucunArticle, nullptr, a->Numero(), false);
        a->Reinitialiser();
    }
    // Here the cache is a plain list in order of hand-out, not indexed by row as in
    // TFabriqueArticles::Article.
    cache_.push_back(a);
    return a;
}

// The object stays attached and keeps its row, ready for reuse. One that is not in the cache is
// ignored, so giving an object back twice does not put it in the reserve twice.
void TFabriqueTransitoires::Restituer(TArticle* article)
{
    auto it = std::find(cache_.begin(), cache_.end(), article);
    if (it == cache_.end())
        return;
    cache_.erase(it);
    reserve_.push_back(article);
}

void TFabriqueTransitoires::Collecter(TypeOptionsCollecte options, TResultat*& resultat)
{
    TFabriqueArticles::Collecter(options, resultat);
}

// ---------------------------------------------------------------------------
// TArticleEtReference

TArticleEtReference::~TArticleEtReference()
{
    // Returns the transient copy to its pool, so that a visitor leaves nothing for the collection
    // to warn about.
    if (article_)
        article_->Liberer();
}

void TArticleEtReference::DefinirReference(const TypeReferenceArticle& reference)
{
    // Just records the reference: the copy held, if there is one, is brought into line at the next
    // call of Article.
    reference_ = reference;
}

TArticle* TArticleEtReference::Article()
{
    if (!reference_.Table || reference_.IndiceArticle == AucunArticle)
        return nullptr;
    // The same transient object serves a whole walk. When the reference has changed it is
    // re-pointed and its values are overwritten, so a pointer kept from the previous entry now
    // shows the new article, and edits not written back are lost.
    if (article_ && article_->EstValide() && article_->Mode() == 1) {
        if (!(article_->Reference() == reference_))
            article_->Rattacher(reference_.Table, NumeroDeIndice(reference_.IndiceArticle), true);
        return article_;
    }
    article_ = TArticle::Transitoire(reference_.Table, NumeroDeIndice(reference_.IndiceArticle));
    return article_;
}

// ---------------------------------------------------------------------------
// TListeArticles

TListeArticles::TListeArticles(bool temporaire, bool avecDoublons)
    : TObjetTemporaire(temporaire), avecDoublons_(avecDoublons)
{
}

TListeArticles* TListeArticles::CreateCopie(const TListeArticles& source, bool temporaire)
{
    // The copy accepts duplicates, whatever the source list allowed.
    auto* l = new TListeArticles(temporaire, true);
    l->refs_ = source.refs_;
    return l;
}

// Replaces the contents with the tail of the source: from 2 in a list of five, the last three
// entries. A start outside the source leaves the list empty. The duplicate rule is not applied to
// the copied entries.
void TListeArticles::CopierDepuis(const TListeArticles& source, int32_t debut)
{
    refs_.clear();
    if (debut >= 0 && debut < source.Nombre())
        refs_.assign(source.refs_.begin() + debut, source.refs_.end());
}

void TListeArticles::Ajouter(const TListeArticles& autre)
{
    // Goes through AjouterReference so that this list's duplicate rule holds for the added
    // entries.
    for (const auto& r : autre.refs_)
        AjouterReference(r.IndiceArticle, r.Table);
}

bool TListeArticles::Contient(const TypeReferenceArticle& r) const
{
    return std::find(refs_.begin(), refs_.end(), r) != refs_.end();
}

void TListeArticles::AjouterReference(uint32_t numero, TCustomTable* table)
{
    const TypeReferenceArticle r{numero, table};
    // The search is linear, so filling a long list without duplicates takes quadratic time.
    if (!avecDoublons_ && Contient(r))
        return;
    refs_.push_back(r);
}

// A transient copy is recorded by its origin, not by its own row, and an invalid article is
// silently left out.
void TListeArticles::AjouterArticle(TArticle& article)
{
    if (article.EstValide()) {
        const TypeReferenceArticle r = article.Reference();
        AjouterReference(r.IndiceArticle, r.Table);
    }
}

// Removes the first match; with duplicates, later equal entries stay.
bool TListeArticles::RetirerReference(uint32_t numero, TCustomTable* table)
{
    auto it = std::find(refs_.begin(), refs_.end(), TypeReferenceArticle{numero, table});
    if (it == refs_.end())
        return false;
    refs_.erase(it);
    return true;
}

bool TListeArticles::Parcourir(TCustomTraiterArticle& visiteur, int32_t debut)
{
    int32_t p = std::max(0, debut);
    while (p < Nombre()) {
        // A copy, because the visitor receives the list and may change it, which would leave a
        // reference into the vector dangling.
        const TypeReferenceArticle r = refs_[static_cast<size_t>(p)];
        // A null table fails the cast too. After an erase the next entry sits at p, so p does not
        // move.
        if (!dynamic_cast<TTable*>(r.Table) || !r.Table->ArticleExiste(r.IndiceArticle)) {
            refs_.erase(refs_.begin() + p);
            continue;
        }
        visiteur.PositionListe = p;
        visiteur.DefinirReference(r);
        const bool arret = visiteur.Traiter(*this);
        // Handles a visitor that deletes the article it is visiting. With A, B, C and A deleted, A
        // is erased and p stays 0, where B now is. The comparison with r makes sure that the entry
        // erased is the one just visited.
        if (p < Nombre() && refs_[static_cast<size_t>(p)] == r && !r.Table->ArticleExiste(r.IndiceArticle))
            refs_.erase(refs_.begin() + p);
        else
            ++p;
        // Tested after the clean-up, so a stopped walk does not leave the deleted entry behind.
        if (arret)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Filters and visitors

bool TFiltreSuppressionReferencant::Accepter(TChampReference& champ)
{
    // A forbidding column raises the flag and is accepted as well; TesterSuppression reads the
    // flag once the list is built. Accepter does not lower it again, so a new test needs a new
    // filter. Columns with another rule do not stand in the way of the deletion.
    switch (champ.RegleSuppressionReference()) {
    case RSR_Suppression: return true;
    case RSR_SuppressionInterdite: SuppressionInterdite = true; return true;
    default: return false;
    }
}

bool TFiltreDestructionReferencant::Accepter(TChampReference& champ)
{
    switch (champ.RegleSuppressionReference()) {
    case RSR_Suppression: return true;
    // Changes data while the list is being built: the referencing article gets the default article
    // of the designated table, or the null reference when there is none. It is then kept out of
    // the list, because it survives. The filter's reference must be set to the referencing article
    // before this call.
    case RSR_ValeurParDefaut: {
        const TypeReferenceArticle referencant = Reference();
        const TypeReferenceArticle designe = champ.ValeurReference(referencant.IndiceArticle);
        TArticle* d = designe.Table ? TArticle::Crochets(champ.ClasseReferencee()).ArticleParDefaut(*designe.Table)
                                    : nullptr;
        champ.AffecterArticle(d, referencant.IndiceArticle);
        return false;
    }
    default: return false;
    }
}

// The list is not temporary because the unique_ptr owns it; the collection must not free it as
// well.
TListerArticleSupprimable::TListerArticleSupprimable() : Resultats(std::make_unique<TListeArticles>(false, true)) {}

bool TListerArticleSupprimable::Traiter(TListeArticles&)
{
    // Takes a mode 0 view from the table instead of calling Article(), which would make a
    // transient copy. The cast holds during a walk, since Parcourir drops entries that are not in
    // a TTable.
    TArticle* a = Reference().Table ? static_cast<TTable*>(Reference().Table)->Article(Numero(), 0) : nullptr;
    if (a) {
        if (a->TesterSuppression().Reussite())
            Resultats->AjouterReference(Reference().IndiceArticle, Reference().Table);
    }
    return false;
}

bool TVerifierArticle::Traiter(TListeArticles&)
{
    // The references are checked on the real row, the class's own check runs on a transient copy.
    // Both run even if the first finds an error, and the walk goes on, so one pass gathers the
    // errors of the whole list.
    auto* table = Reference().Table;
    TResultat* r1 = table->VerifierReferences(Reference().IndiceArticle);
    TArticle* a = Article();
    TResultat* r2 = a ? a->Verifier(genre_) : nullptr;
    TErreur* e = static_cast<TErreur*>(Resultat);
    // Errors are attached to the running result, which is stored back below. Results of another
    // kind are not kept and must be freed here.
    for (TResultat* r : {r1, r2}) {
        if (!r)
            continue;
        if (auto* err = dynamic_cast<TErreur*>(r))
            TErreur::Rattacher(err, e, "Erreur Verification Articles");
        else
            delete r;
    }
    Resultat = e;
    return false;
}

bool TTracerArticle::Traiter(TListeArticles&)
{
    if (!Texte.empty())
        Texte += "\r\n";
    Texte += Reference().Table->TexteArticle(Reference().IndiceArticle);
    return false;
}

bool TTesterSuppressionImpossible::Traiter(TListeArticles&)
{
    TArticle* a = static_cast<TTable*>(Reference().Table)->Article(Numero(), 0);
    // A vanished article counts as no objection. The first refusal stops the walk and stays in
    // Resultat, where TesterSuppression picks it up.
    Resultat = a ? a->TesterSuppression() : nullptr;
    return Resultat.Echec();
}

bool TTraiterDestruction::Traiter(TListeArticles&)
{
    if (TTable::EnSuppression(Reference().Table, Reference().IndiceArticle))
        return false; // deleted by the deletion further up
    // A failed deletion stops the walk, so the caller learns of it from Parcourir returning true.
    // Deletions that succeed are dropped from the list by Parcourir.
    return !Reference().Table->SupprimerArticleNumero(Numero());
}

bool TSaveArticleToXMLNode::Traiter(TListeArticles&)
{
    // Article() gives a transient copy, and EcrireXML resolves it back to its origin, so the
    // element carries the number of the listed article.
    if (TArticle* a = Article())
        a->EcrireXML(*noeud_, mode_);
    return false;
}

void InitialiserArticles()
{
    InitialiserTables();
    TGestionnaireNomsDeClasse::EnregistrerClasse(TArticle::Classe());
}
