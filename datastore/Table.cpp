/*
 * Stores articles as rows spread over typed columns and keeps indexes, reference columns and
 * verification lists in step with them. An article object is a pair of table and 0-based number,
 * so writing one means copying column values from the table behind the object into this one.
 * TCustomTable handles number allocation and plain copies; TTable overrides assignment and
 * deletion to wrap them in duplicate checks, re-indexing, cascades and events. Index and reference
 * entries come out before a value changes and go back afterwards. Refusals are reported through
 * the return value, usually with a code left in derniereErreur_.
 */
#include "datastore/Table.h"

#include "datastore/Article.h"
#include "datastore/Base.h"
#include "datastore/ChampReference.h"
#include "datastore/Champs.h"
#include "datastore/Referentiel.h"
#include "datastore/TableTransitoire.h"
#include "runtime/ChaineUnicode.h"
#include "runtime/Erreur.h"
#include "runtime/SysUtils.h"
#include "runtime/Trace.h"

#include <pugixml.hpp>
#include <set>

QZ_DEFINIR_CLASSE_ABSTRAITE(TCustomTable, TObjetAbonnant)
QZ_DEFINIR_CLASSE_ABSTRAITE(TTable, TCustomTable)

TypeEventId EvtAvantAssignation = 0;
// Also sent after an assignment refused at re-indexing has been rolled back, so receiving it does
// not prove that the new values were kept.
TypeEventId EvtApresAssignation = 0;
// Sent before the cascade runs, while the article still has its values; the deletion can still be
// refused afterwards.
TypeEventId EvtAvantSuppression = 0;
// Sent with a null article, because the object's values are gone by then; subscribers must not
// dereference it.
TypeEventId EvtApresSuppression = 0;

void InitialiserTables()
{
    // The table constructor calls this function too, so repeated calls must not allocate new event
    // ids: subscriptions made under the old ids would no longer match.
    static bool fait = false;
    if (fait)
        return;
    // Set before the work starts, so a nested call made during initialisation returns at once.
    fait = true;
    InitialiserChamps();
    EvtAvantAssignation = TObjetAbonnant::NouvelEventId();
    EvtApresAssignation = TObjetAbonnant::NouvelEventId();
    EvtAvantSuppression = TObjetAbonnant::NouvelEventId();
    EvtApresSuppression = TObjetAbonnant::NouvelEventId();
}

// ---------------------------------------------------------------------------
// TCustomTable

TCustomTable::TCustomTable(const TClasse* classeArticle, TBase* base, bool transitoire)
    : classeArticle_(classeArticle), base_(base), transitoire_(transitoire)
{
    // Makes sure the column classes and event ids exist before any column is created, even if
    // nobody called the module initialisation.
    InitialiserTables();
    // Checked before creerChamps, which reads the published fields of this class and would
    // otherwise work on a null or unrelated class.
    if (!classeArticle || !classeArticle->InheritsFrom(TArticle::Classe()))
        throw EInvalidCast("Transtypage de classe incorrect");
    creerChamps();
}

// Columns are copied with their contents, so the article count and the free numbers must be copied
// as well: together they decide which number CreerArticle hands out next. The trace switch, the
// error code and the registration flag start from their defaults.
TCustomTable::TCustomTable(const TCustomTable& source, TBase* baseSource, TBase* baseDestination)
    : TObjetAbonnant(), classeArticle_(source.classeArticle_), base_(baseDestination),
      transitoire_(source.transitoire_)
{
    // Carries both bases and both tables, which lets a column translate what it holds from the
    // source side to the copy.
    TParametreAssignationChamp p(baseSource, baseDestination, const_cast<TCustomTable*>(&source), this);
    for (const auto& c : source.champs_)
        champs_.emplace_back(c->CopierStructure(p));
    // Must point into this table's own columns; the source's pointer would test existence in the
    // wrong table and dangle once the source is destroyed.
    premierChamp_ = champs_.empty() ? nullptr : champs_.front().get();
    nombreArticles_ = source.nombreArticles_;
    numerosLibres_ = source.numerosLibres_;
}

// Builds the columns in published-field order. CopierValeurs and ComparerArticle rely on that
// order, since they pair columns of two tables by position alone.
void TCustomTable::creerChamps()
{
    TReferentiel::DeclarerClasse(classeArticle_);
    for (TChampPublie* c : TReferentiel::ChampsPublies(classeArticle_)) {
        // Article classes are tested before other classes because both have type tkClass; in the
        // opposite order a reference would become a plain object column, without delete rule or
        // reference index. Types other than class and interface are looked up by type name.
        TCustomChamp* champ = nullptr;
        if (c->Type == tkClass && c->ClassePropriete && c->ClassePropriete->InheritsFrom(TArticle::Classe()))
            champ = new TChampReference(c->Libelle, this, c->ClassePropriete, c->ReferenceNulle,
                                        c->RegleSuppressionReference, c->ReferenceIndexee);
        else if (c->Type == tkClass)
            champ = new TChampObject(c->Libelle, this);
        else if (c->Type == tkInterface)
            champ = new TChampInterface(c->Libelle, this);
        else if (const TClasse* classe = ClasseChampDuType(c->NomDuType))
            champ = CreerChampDeClasse(classe, c->Libelle, this);
        // A field without a column stops the construction; skipping it would shift the positions
        // of the columns after it.
        if (!champ)
            throw EInvalidOperation(Format("Classe d'article %s : aucune classe de champ pour le champ %s (type %s)",
                                           {classeArticle_->ClassName(), c->Libelle, c->NomDuType}));
        ajouterChamp(champ);
    }
}

// Takes ownership of the column. The first one added also becomes premierChamp_, whose empty state
// tells whether a number is in use.
void TCustomTable::ajouterChamp(TCustomChamp* champ)
{
    champs_.emplace_back(champ);
    if (!premierChamp_)
        premierChamp_ = champ;
}

TCustomTable::~TCustomTable()
{
    // The table leaves the referentiel while its columns still exist, so nothing can reach it
    // there half destroyed.
    if (enregistree_)
        TReferentiel::RetirerTable(this);
    // The factory goes before the columns because its article objects read their values from them.
    fabrique_.reset();
    champs_.clear();
}

TCustomChamp* TCustomTable::Champ(int32_t i) const
{
    return i >= 0 && i < NombreChamps() ? champs_[static_cast<size_t>(i)].get() : nullptr;
}

TCustomChamp* TCustomTable::ChampNomme(const std::string& nom) const
{
    for (const auto& c : champs_)
        if (CompareText(c->Nom, nom) == 0)
            return c.get();
    return nullptr;
}

// With no freed number, the numbers in use are exactly 0 to nombreArticles_ - 1, so the count is
// the next new one. Example: with 3 articles the next number is 3; after deleting number 1 the
// count is 2 and the free list holds 1, so the next creation returns 1 and the count is 3 again.
bool TCustomTable::CreerArticle(uint32_t& numero)
{
    const uint32_t candidat = numerosLibres_.empty() ? static_cast<uint32_t>(nombreArticles_) : numerosLibres_.back();
    if (candidat == AucunArticle) {
        derniereErreur_ = ET_TablePleine;
        return false;
    }
    if (!numerosLibres_.empty())
        numerosLibres_.pop_back();
    // Each column prepares its slot, including columns that a later value copy skips.
    for (auto& c : champs_)
        c->InitialiserValeur(candidat);
    ++nombreArticles_;
    numero = candidat;
    return true;
}

// Frees the values and the number only; indexes, referencing articles and events are the business
// of TTable::SupprimerArticleObjet, which ends by coming here.
bool TCustomTable::SupprimerArticle(uint32_t numero1)
{
    const uint32_t n = IndiceDeNumero(numero1);
    // The emptiness test also refuses a second deletion, which would put the same number twice in
    // the free list and later give it to two articles.
    if (!premierChamp_ || n == AucunArticle || premierChamp_->EstVide(n)) {
        derniereErreur_ = ET_ArticleInexistant;
        return false;
    }
    for (auto& c : champs_)
        c->SupprimerValeur(n);
    numerosLibres_.push_back(n);
    --nombreArticles_;
    return true;
}

bool TCustomTable::ArticleExiste(uint32_t numero) const
{
    return premierChamp_ && numero != AucunArticle && !premierChamp_->EstVide(numero);
}

TypeReferenceArticle TCustomTable::ReferenceArticle(uint32_t numero)
{
    return TypeReferenceArticle{numero, this};
}

bool TCustomTable::CopierValeurs(TCustomTable& tableSource, uint32_t numeroSource, uint32_t numero)
{
    for (int32_t i = 0; i < NombreChamps(); ++i) {
        TCustomChamp* c = Champ(i);
        TCustomChamp* s = tableSource.Champ(i);
        // Columns with access information are left alone, as they are in TTable::AssignerArticle.
        // The method still returns true when columns were skipped.
        if (c && s && !c->AvecInfosAcces())
            c->CopierValeur(*s, numeroSource, numero);
    }
    return true;
}

// The values are read from the table the object is attached to, so an object without a table is
// refused before a number is allocated for it.
bool TCustomTable::AssignerArticle(TArticle& article, uint32_t& numero)
{
    if (!article.Table())
        return false;
    if (numero == AucunArticle && !CreerArticle(numero))
        return false;
    return CopierValeurs(*article.Table(), article.Numero(), numero);
}

bool TCustomTable::AffecterArticle(TArticle& article, uint32_t numero)
{
    if (!ArticleExiste(numero)) {
        derniereErreur_ = ET_ArticleInexistant;
        return false;
    }
    // The call is virtual: on a TTable it runs the duplicate checks and the re-indexing.
    if (!AssignerArticle(article, numero)) {
        // Replaces a missing or unspecific code with a general one, but keeps a more precise
        // reason such as ET_Doublon.
        if (derniereErreur_ == 0 || derniereErreur_ == ET_ArticleInexistant)
            derniereErreur_ = ET_AssignationImpossible;
        return false;
    }
    return true;
}

bool TCustomTable::CopierArticle(TArticle& article, uint32_t numero)
{
    return AffecterArticle(article, numero);
}

bool TCustomTable::AffecterArticleNumero(uint32_t numero1, TArticle& article)
{
    // Only a number in use may be written into.
    const uint32_t n = IndiceDeNumero(numero1);
    if (!ArticleExiste(n)) {
        derniereErreur_ = ET_ArticleInexistant;
        return false;
    }
    // AssignerArticle takes the number by reference and may change it, hence the local copy.
    uint32_t numero = n;
    return AssignerArticle(article, numero);
}

bool TCustomTable::SupprimerArticleObjet(TArticle& article)
{
    // The object holds a 0-based number while SupprimerArticle expects a 1-based one.
    return SupprimerArticle(NumeroDeIndice(article.Numero()));
}

bool TCustomTable::SupprimerArticleNumero(uint32_t numero1)
{
    return SupprimerArticle(numero1);
}

// The first column that differs decides, so field order is the sort priority. Columns the object
// does not have are skipped, and 0 means no difference among those compared.
int TCustomTable::ComparerArticle(uint32_t numero, TArticle& article)
{
    for (int32_t i = 0; i < NombreChamps(); ++i) {
        TCustomChamp* s = article.ChampNumero(i);
        if (!s)
            continue;
        const int r = Champ(i)->ComparerArticles(*s, article.Numero(), numero, 0, 0);
        if (r != 0)
            return r;
    }
    return 0;
}

std::string TCustomTable::TexteErreur() const
{
    switch (derniereErreur_) {
    case ET_ArticleInexistant: return "CustomTable : Article inexistant";
    case ET_SuppressionImpossible: return "CustomTable : Suppression article impossible";
    case ET_AssignationImpossible: return "CustomTable : Assignation impossible";
    case ET_TablePleine: return "CustomTable : Table pleine";
    default: return {};
    }
}

TResultat* TCustomTable::VerifierReferences(uint32_t numero)
{
    // Stays null as long as no column objects, which is how the caller recognises a valid article.
    TErreur* resultat = nullptr;
    for (auto& c : champs_) {
        auto* r = dynamic_cast<TChampReference*>(c.get());
        if (!r || r->ReferenceAcceptable(r->ValeurReference(numero)))
            continue;
        // The literals are split after \xE9 because a hex escape swallows the hex digits that
        // follow it: "\xE9f" would be read as one escape instead of an accented letter and an f.
        auto* e = new TErreur(Format("R\xE9" "f\xE9rence nulle non autoris\xE9" "e pour le champ %s.%s",
                                     {classeArticle_->ClassName(), r->Nom}));
        TErreur::Rattacher(e, resultat, "Erreur de r\xE8gle d'int\xE9grit\xE9 du champ r\xE9" "f\xE9rence");
    }
    return resultat;
}

bool TCustomTable::DetruireReferencants(uint32_t numero)
{
    if (!ArticleExiste(numero)) {
        derniereErreur_ = ET_ArticleInexistant;
        return false;
    }
    TFiltreDestructionReferencant filtre;
    std::unique_ptr<TListeArticles> liste(
        TReferentiel::ArticlesReferencant(TypeReferenceArticle{numero, this}, &filtre, true, nullptr));
    TTraiterDestruction destruction;
    // A walk returns true when the visitor stopped it, which here means that a referencing article
    // could not be dealt with.
    if (liste->Parcourir(destruction)) {
        derniereErreur_ = ET_SuppressionImpossible;
        return false;
    }
    return true;
}

std::string TCustomTable::TexteTrace()
{
    if (!traceActive_)
        return {};
    return Format("Table de '%s' (%d \xE9l\xE9ment(s))", {classeArticle_->ClassName(), nombreArticles_});
}

std::string TCustomTable::TexteArticle(uint32_t numero)
{
    if (!traceActive_ || !ArticleExiste(numero))
        return {};
    std::string t;
    for (size_t i = 0; i < champs_.size(); ++i) {
        if (i)
            t += " | ";
        t += champs_[i]->TexteValeur(numero);
    }
    return t;
}

std::string TCustomTable::TracerArticle(uint32_t numero, TCustomTraceur* traceur)
{
    if (!traceActive_ || !ArticleExiste(numero))
        return {};
    TCustomTraceur& t = traceur ? *traceur : TraceurParDefaut();
    std::string texte = t.OuvrirBalise("classe", classeArticle_->ClassName());
    // The level is saved and put back before the closing tag, so calls can nest inside a block
    // opened by the caller, as TTable::Tracer does.
    const int32_t niveau = t.Niveau();
    t.SetNiveau(niveau + 1);
    for (auto& c : champs_)
        texte += t.TracerValeur(c->Nom, c->TexteValeur(numero));
    t.SetNiveau(niveau);
    return texte + t.FermerBalise("classe");
}

pugi::xml_node TCustomTable::EcrireXML(pugi::xml_node parent, uint8_t)
{
    pugi::xml_node e = parent.append_child("table");
    e.append_attribute("classe").set_value(classeArticle_->ClassName().c_str());
    return e;
}

// ---------------------------------------------------------------------------
// TTable

TTable::TTable(const TClasse* classeArticle, TBase* base, bool avecIndexPrincipal)
    : TCustomTable(classeArticle, base, false)
{
    fabrique_ = std::make_unique<TFabriqueArticles>(this);
    if (avecIndexPrincipal) {
        // Added first so that it gets number 0, which the traces, the article export and
        // VerifierArticles use to reach the articles. It has no key and no uniqueness rule.
        AjouterIndex("Index0", {}, ruiSansRegle);
        TArticle::Crochets(classeArticle_).DefinirIndex(*this);
    }
    // Taken after the class hook has added its indexes: it marks the boundary between declared
    // indexes and those added later, which EcrireXML writes in different modes.
    nombreIndexDeclares_ = NombreIndex();
    // Registration comes last, when the columns, factory and indexes are in place for whoever
    // finds the table through the referentiel.
    enregistree_ = TReferentiel::AjouterTable(this);
}

TTable::TTable(const TTable& source, TBase* baseSource, TBase* baseDestination)
    : TCustomTable(source, baseSource, baseDestination)
{
    fabrique_ = std::make_unique<TFabriqueArticles>(this);
    for (const auto& i : source.index_)
        index_.emplace_back(std::make_unique<TIndex>(*i, this));
    // Copied rather than recounted, since the source may have gained indexes after construction
    // and these must not become declared ones in the copy.
    nombreIndexDeclares_ = source.nombreIndexDeclares_;
    enregistree_ = TReferentiel::AjouterTable(this);
}

TTable* TTable::CopierStructure(const TTable& source, TBase* baseSource, TBase* baseDestination)
{
    return new TTable(source, baseSource, baseDestination);
}

TTable::~TTable()
{
    // Marks the table as destroyed before the teardown starts, for code that looks at its state
    // meanwhile.
    etat_ = EI_Detruite;
    // Transient copies of its articles must not write back into it.
    TTableDeTransitoires::OublierTableDe(classeArticle_, this);
    // The list, the factory and the indexes are released here, while the columns they work on are
    // still alive; the base destructor frees those afterwards.
    articlesAVerifier_.reset();
    fabrique_.reset();
    index_.clear();
}

TIndex* TTable::Index(int32_t i) const
{
    return i >= 0 && i < NombreIndex() ? index_[static_cast<size_t>(i)].get() : nullptr;
}

// The index number is its position in index_. If the constructor throws, nothing has been added
// and the existing numbers stay valid.
uint32_t TTable::AjouterIndex(const std::string& nom, const std::vector<TypeCleIndex>& cles, TypeRegleUnicite regle)
{
    try {
        index_.emplace_back(std::make_unique<TIndex>(nom, regle, cles, this));
    } catch (const std::exception&) {
        return AucunArticle;
    }
    return static_cast<uint32_t>(index_.size() - 1);
}

TListeArticles* TTable::ListeArticlesIndex(int32_t numeroIndex)
{
    TIndex* i = Index(numeroIndex);
    if (!i) {
        derniereErreur_ = ET_IndexInexistant;
        return nullptr;
    }
    return i->ListeArticles();
}

// False covers two cases: the visitor reached the end, or the index does not exist. Only the
// second sets ET_IndexInexistant.
bool TTable::ParcourirIndex(int32_t numeroIndex, TCustomTraiterArticle& visiteur)
{
    std::unique_ptr<TListeArticles> l(ListeArticlesIndex(numeroIndex));
    return l && l->Parcourir(visiteur);
}

uint32_t TTable::PositionDansIndex(TArticle& article, int32_t numeroIndex, int& trouve)
{
    TIndex* i = Index(numeroIndex);
    if (!i) {
        derniereErreur_ = ET_IndexInexistant;
        trouve = 2;
        return AucunArticle;
    }
    uint32_t position = AucunArticle;
    bool egal = false;
    trouve = i->Rechercher(article, position, egal);
    return position;
}

uint32_t TTable::ArticleSelonIndex(uint32_t position, int32_t numeroIndex)
{
    TIndex* i = Index(numeroIndex);
    if (!i) {
        derniereErreur_ = ET_IndexInexistant;
        return AucunArticle;
    }
    if (position < 1 || position >= AucunArticle) {
        derniereErreur_ = ET_ArticleInexistant;
        return AucunArticle;
    }
    // The index yields a 0-based article number, converted here to the 1-based form callers
    // expect.
    return NumeroDeIndice(i->ArticleALaPosition(position));
}

TArticle* TTable::ArticleDansIndex(int32_t numeroIndex, uint32_t position, uint8_t mode)
{
    TIndex* i = Index(numeroIndex);
    if (!i) {
        derniereErreur_ = ET_IndexInexistant;
        return nullptr;
    }
    const uint32_t n = position >= 1 ? i->ArticleALaPosition(position) : AucunArticle;
    if (n == AucunArticle) {
        derniereErreur_ = ET_ArticleInexistant;
        return nullptr;
    }
    TArticle* a = Article(NumeroDeIndice(n), mode);
    // The object remembers the position through which it was reached.
    if (a)
        a->PositionIndex = position;
    return a;
}

TArticle* TTable::Article(uint32_t numero1, uint8_t mode)
{
    const uint32_t n = IndiceDeNumero(numero1);
    if (mode == 1) {
        if (!ArticleExiste(n)) {
            derniereErreur_ = ET_ArticleInexistant;
            return nullptr;
        }
        return TArticle::Transitoire(this, numero1);
    }
    return fabrique_->Article(n);
}

void TTable::CreerArticlesParDefaut()
{
    TArticle::Crochets(classeArticle_).CreerArticlesParDefaut(*this);
}

// Detaches the object from its origin first, so that its values make a separate article. On
// success the object is pointed at the new one: a transient object is reattached with the 1-based
// number, another receives the table and the 0-based number directly.
uint32_t TTable::CreerDepuisArticle(TArticle& article)
{
    article.DetacherOrigine();
    uint32_t numero = AucunArticle;
    if (!AssignerArticle(article, numero) || numero == AucunArticle)
        return AucunArticle;
    // The list exists only once a verification has run; before that, the first verification goes
    // through the whole main index anyway.
    if (articlesAVerifier_)
        articlesAVerifier_->AjouterReference(numero, this);
    if (article.Mode() == 1)
        article.Rattacher(this, NumeroDeIndice(numero), false);
    else {
        article.SetTable(this);
        article.SetNumero(numero);
    }
    return NumeroDeIndice(numero);
}

void TTable::desindexer(uint32_t n, const TypeEnsembleChamps& s, bool retrait)
{
    for (auto& i : index_)
        i->Retirer(n, s, retrait);
}

// All or nothing: if the index at position 2 refuses, the article is taken out again from indexes
// 0 and 1 before returning false.
bool TTable::indexer(uint32_t n, const TypeEnsembleChamps& s, bool creation)
{
    for (size_t k = 0; k < index_.size(); ++k) {
        if (!index_[k]->Placer(n, s, false, creation)) {
            for (size_t j = 0; j < k; ++j)
                index_[j]->Retirer(n, s, creation);
            return false;
        }
    }
    return true;
}

// Works out which columns change, rejects duplicates, takes the article out of the indexes, writes
// the values and indexes it again. A refusal at the last step undoes the previous ones, so the
// stored values and index entries are those from before the call.
bool TTable::AssignerArticle(TArticle& article, uint32_t& numero)
{
    TCustomTable* source = article.Table();
    if (!source)
        return false;
    // Remembered now because CreerArticle overwrites numero, and the rollback must still know
    // which case it is undoing.
    const bool creation = numero == AucunArticle;
    TypeEnsembleChamps s;
    const int32_t nombre = std::min(NombreChamps(), 256);
    if (creation) {
        for (int32_t i = 0; i < nombre; ++i)
            s.Inclure(static_cast<uint32_t>(i));
    } else {
        // An update touches only the columns whose values differ, which spares the indexes and
        // reference entries of the others.
        for (int32_t i = 0; i < nombre; ++i) {
            TCustomChamp* sc = source->Champ(i);
            if (sc && Champ(i)->ComparerArticles(*sc, article.Numero(), numero, 0, 0) != 0)
                s.Inclure(static_cast<uint32_t>(i));
        }
    }
    // Nothing differs on an update: success without writing or sending events.
    if (s.EstVide()) {
        if (creation) {
            // A class without published fields cannot hold articles.
            derniereErreur_ = ET_AssignationImpossible;
            return false;
        }
        return true;
    }
    // The duplicate test is skipped while loading, and comes before any change, so a refusal here
    // needs no undoing. It starts at index 1 because the main index carries no uniqueness rule.
    if (etat_ != EI_EnChargement) {
        indexDoublon_ = AucunArticle;
        for (size_t k = 1; k < index_.size(); ++k) {
            if (index_[k]->EstDoublon(article, s)) {
                indexDoublon_ = static_cast<uint32_t>(k);
                derniereErreur_ = ET_Doublon;
                return false;
            }
        }
    }
    if (creation) {
        if (!CreerArticle(numero))
            return false;
    } else {
        // Must precede the writing: an entry left in place while its key changes would break the
        // order of the index.
        desindexer(numero, s, false);
        // The values before the change, to undo a refused re-indexing.
        for (int32_t i = 0; i < nombre; ++i)
            if (s.Contient(static_cast<uint32_t>(i)))
                Champ(i)->Memoriser(numero);
    }
    Notifier(EvtAvantAssignation, &article);
    // Writes the changed columns one by one. Each column's own index entry is removed under the
    // old value and added under the new one, so reference lookups never keep a stale target.
    auto ecrire = [&](auto&& sourceDe) {
        for (int32_t i = 0; i < nombre; ++i) {
            if (!s.Contient(static_cast<uint32_t>(i)))
                continue;
            TCustomChamp* c = Champ(i);
            if (c->AvecInfosAcces())
                continue;
            c->RetirerDeIndex(numero, true);
            sourceDe(i, c);
            c->PlacerDansIndex(numero);
        }
    };
    ecrire([&](int32_t i, TCustomChamp* c) { c->CopierValeur(*source->Champ(i), article.Numero(), numero); });
    bool resultat = indexer(numero, s, creation);
    if (!resultat) {
        // Refused at re-indexing: the table goes back to what it was.
        derniereErreur_ = ET_Indexation;
        if (creation) {
            // Undoes a creation in reverse: index entries, then reference entries, then the values
            // they depend on, and finally the number and the count. Example: a refused article 5
            // returns to the free list and is the next number given out.
            desindexer(numero, s, true);
            for (auto& c : champs_)
                c->RetirerDeIndex(numero, true);
            for (auto& c : champs_)
                c->SupprimerValeur(numero);
            numerosLibres_.push_back(numero);
            --nombreArticles_;
            // Tells the caller that no article was created; CreerDepuisArticle tests for this too.
            numero = AucunArticle;
        } else {
            // Puts the memorised values back, again with the reference entry removed before and
            // added after, and then re-indexes under the old keys.
            for (int32_t i = 0; i < nombre; ++i) {
                if (!s.Contient(static_cast<uint32_t>(i)))
                    continue;
                TCustomChamp* c = Champ(i);
                c->RetirerDeIndex(numero, true);
                c->Restaurer(numero);
                c->PlacerDansIndex(numero);
            }
            indexer(numero, s, false);
        }
    }
    Notifier(EvtApresAssignation, &article);
    return resultat;
}

bool TTable::AffecterArticleNumero(uint32_t numero1, TArticle& article)
{
    const uint32_t n = IndiceDeNumero(numero1);
    if (!ArticleExiste(n)) {
        derniereErreur_ = ET_ArticleInexistant;
        return false;
    }
    uint32_t numero = n;
    const bool r = AssignerArticle(article, numero);
    // A successful change queues the article for the next verification, provided a list is being
    // kept.
    if (r && articlesAVerifier_)
        articlesAVerifier_->AjouterReference(n, this);
    return r;
}

namespace {
// Shared by the deletions of all tables, because a cascade can pass from one table to another. The
// pair with the table is needed since article numbers are unique only within a table.
std::set<std::pair<const TCustomTable*, uint32_t>>& enSuppression()
{
    static std::set<std::pair<const TCustomTable*, uint32_t>> s;
    return s;
}
} // namespace

bool TTable::EnSuppression(const TCustomTable* table, uint32_t numero)
{
    return enSuppression().count({table, numero}) != 0;
}

bool TTable::SupprimerArticleObjet(TArticle& article)
{
    // An object attached to another table gets no number here, so its number cannot delete an
    // unrelated article of this one.
    const uint32_t n = article.Table() == this ? article.Numero() : AucunArticle;
    if (!ArticleExiste(n)) {
        derniereErreur_ = ET_ArticleInexistant;
        return false;
    }
    if (article.TesterSuppression().Echec()) {
        derniereErreur_ = ET_SuppressionImpossible;
        return false;
    }
    Notifier(EvtAvantSuppression, &article);
    // Marked before the cascade, so that a cycle ends: if A references B and B references A,
    // deleting A reaches B, whose own cascade finds A already in progress.
    enSuppression().insert({this, n});
    const bool cascade = DetruireReferencants(n);
    // Removed before the result is examined, so that a refused deletion does not leave the article
    // marked.
    enSuppression().erase({this, n});
    if (!cascade) {
        derniereErreur_ = ET_SuppressionImpossible;
        return false;
    }
    // Reference and index entries go while the values are still readable;
    // TCustomTable::SupprimerArticleObjet erases them below.
    for (auto& c : champs_)
        c->RetirerDeIndex(n, true);
    desindexer(n, TypeEnsembleChamps{}, true);
    if (articlesAVerifier_)
        articlesAVerifier_->RetirerReference(n, this);
    // The freed number is the first to be reused, so a transient copy still naming it as its
    // origin would end up designating a different article.
    TTableDeTransitoires::OublierOrigineDe(classeArticle_, n, this);
    const bool resultat = TCustomTable::SupprimerArticleObjet(article);
    // The factory's object is released only once the number is really free.
    if (resultat)
        fabrique_->Liberer(n);
    Notifier(EvtApresSuppression, nullptr);
    if (!resultat)
        derniereErreur_ = ET_SuppressionImpossible;
    return resultat;
}

bool TTable::SupprimerArticleNumero(uint32_t numero1)
{
    // Goes through the article object because the deletion test, the events and the cascade need
    // one.
    TArticle* a = Article(numero1, 0);
    if (!a)
        return false;
    return SupprimerArticleObjet(*a);
}

std::string TTable::TexteErreur() const
{
    switch (derniereErreur_) {
    case ET_Tri: return "Table : Echec dans le tri des articles selon index";
    case ET_IndexInexistant: return "Table : Index non existant";
    case ET_Indexation: return "Table : Erreur sur indexation";
    case ET_Doublon: return "Table : Cr\xE9" "ation d'un doublon";
    default: return TCustomTable::TexteErreur();
    }
}

TListeArticles* TTable::ArticlesReferencant(const TypeReferenceArticle& reference, int32_t numeroChamp,
                                            TCustomFiltreArticle* filtre)
{
    auto* c = dynamic_cast<TChampReference*>(Champ(numeroChamp));
    // Reached both for a column number out of range and for a column that is not a reference.
    if (!c)
        throw EInvalidCast("Transtypage de classe incorrect");
    return c->ArticlesReferencant(reference, filtre);
}

// The first call takes the whole main index. Afterwards genre 0 drops the list, so the next call
// starts again from everything; genre 1 replaces it with an empty one, so the next call sees just
// the articles created or modified since; other values keep it as it is.
TResultat* TTable::VerifierArticles(uint8_t genre)
{
    if (!articlesAVerifier_) {
        articlesAVerifier_.reset(ListeArticlesIndex(0));
        // The list must survive this call, unlike the temporary lists used for a single walk.
        articlesAVerifier_->RendrePermanent();
    }
    TVerifierArticle visiteur(genre);
    articlesAVerifier_->Parcourir(visiteur);
    TResultat* r = visiteur.Resultat;
    if (genre == 0)
        articlesAVerifier_.reset();
    else if (genre == 1)
        articlesAVerifier_ = std::make_unique<TListeArticles>(false, false);
    return r;
}

std::string TTable::TexteTrace()
{
    if (!traceActive_)
        return {};
    TTracerArticle t;
    ParcourirIndex(0, t);
    return t.Texte;
}

std::string TTable::Tracer(bool avec, TCustomTraceur* traceur)
{
    if (!traceActive_)
        return {};
    if (!avec)
        return TCustomTable::TexteTrace();
    TCustomTraceur& t = traceur ? *traceur : TraceurParDefaut();
    std::string texte = t.OuvrirBalise("classe", ClassName());
    const int32_t niveau = t.Niveau();
    t.SetNiveau(niveau + 1);
    texte += t.TracerValeur("Nombre Articles", IntToStr(nombreArticles_));
    texte += t.OuvrirBalise("table", "TTable (" + classeArticle_->ClassName() + ")");
    t.SetNiveau(niveau + 2);
    // Positions run over sorted and not yet sorted entries together: with 4 sorted and 2 waiting,
    // p goes from 1 to 6.
    if (TIndex* i = Index(0))
        for (uint32_t p = 1; p <= static_cast<uint32_t>(i->NombreTries()) + static_cast<uint32_t>(i->NombreATrier()); ++p) {
            const uint32_t n = i->ArticleALaPosition(p);
            if (n == AucunArticle)
                break;
            texte += TracerArticle(n, &t);
        }
    t.SetNiveau(niveau + 1);
    texte += t.FermerBalise("table");
    t.SetNiveau(niveau);
    return texte + t.FermerBalise("classe");
}

pugi::xml_node TTable::EcrireXML(pugi::xml_node parent, uint8_t mode)
{
    pugi::xml_node e = TCustomTable::EcrireXML(parent, mode);
    // The schema takes the declared indexes and the data takes the later ones, then the articles.
    // Example: with 3 declared out of 5, the schema writes indexes 1 and 2 and the data writes 3
    // and 4; index 0 is written in neither.
    if (mode == MX_Schema) {
        for (int32_t i = 1; i < nombreIndexDeclares_; ++i)
            index_[static_cast<size_t>(i)]->EcrireXML(e, mode);
    } else if (mode == MX_Donnees) {
        for (int32_t i = std::max(1, nombreIndexDeclares_); i < NombreIndex(); ++i)
            index_[static_cast<size_t>(i)]->EcrireXML(e, mode);
        TSaveArticleToXMLNode visiteur(&e, mode);
        ParcourirIndex(0, visiteur);
    }
    return e;
}
