/*
 * Keeps the articles of a table in key order and answers searches by key, by position or by
 * reference. Each index holds two arrays of article numbers: the placed ones in key order, and a
 * sorted set of those waiting to be placed. Changes go through Retirer, while the old key values
 * are still readable, and then Placer; reading methods first call mettreAJour, which empties the
 * waiting set as far as the uniqueness rule allows. Positions are 1-based throughout, and the
 * binary searches keep two exclusive bounds, 0 and count + 1 at the start.
 */
#include "datastore/Index.h"

#include "datastore/Article.h"
#include "datastore/ChampReference.h"
#include "datastore/Table.h"
#include "runtime/GestionnaireNomsDeClasse.h"
#include "runtime/SysUtils.h"
#include "runtime/Trace.h"

#include <algorithm>
#include <iterator>
#include <pugixml.hpp>

QZ_DEFINIR_CLASSE(TTableauIndices, TCustomSerializable)

// ---------------------------------------------------------------------------
// TTableauIndices

TTableauIndices::TTableauIndices(int32_t taillePage) : taillePage_(taillePage > 0 ? taillePage : 16) {}

TTableauIndices* TTableauIndices::CreateCopie(const TTableauIndices* source)
{
    auto* t = new TTableauIndices(16);
    if (source)
        t->Copier(*source);
    return t;
}

void TTableauIndices::Vider()
{
    cellules_.clear();
    cellules_.shrink_to_fit();
    nombre_ = 0;
}

// Adds whole pages until the capacity reaches the minimum: with pages of 16, a request for 17
// cells on an empty array gives 32. New cells are 0, and the capacity is never reduced here.
void TTableauIndices::agrandir(int32_t capaciteMin)
{
    size_t c = cellules_.size();
    while (c < static_cast<size_t>(capaciteMin))
        c += static_cast<size_t>(taillePage_);
    cellules_.resize(c, 0);
}

// Needs ascending content, so it is meaningless on an array filled in the caller's order. In [10,
// 20, 30], looking for 25 reads 20 (lo = 2), then 30 (hi = 3), and returns false with position 3,
// the place where 25 belongs.
bool TTableauIndices::Rechercher(uint32_t v, int32_t& position) const
{
    int32_t lo = 0, hi = nombre_ + 1;
    while (lo + 1 < hi) {
        const int32_t mid = (lo + hi) / 2;
        const uint32_t c = cellules_[static_cast<size_t>(mid - 1)];
        // On an equal cell both tests hold, so lo and hi meet at mid and the loop ends there.
        if (c >= v)
            hi = mid;
        if (v >= c)
            lo = mid;
    }
    position = hi;
    return hi <= nombre_ && cellules_[static_cast<size_t>(hi - 1)] == v;
}

bool TTableauIndices::Inserer(uint32_t v)
{
    int32_t p = 0;
    if (Rechercher(v, p))
        return false;
    return InsererA(v, p);
}

bool TTableauIndices::Retirer(uint32_t v)
{
    int32_t p = 0;
    if (!Rechercher(v, p))
        return false;
    SupprimerA(p);
    return true;
}

bool TTableauIndices::AjouterEnFin(uint32_t v)
{
    return InsererA(v, nombre_ + 1);
}

bool TTableauIndices::InsererA(uint32_t v, int32_t p)
{
    if (p < 1)
        return false;
    // Past the end, the count jumps to p: inserting 9 at position 4 of [5] gives [5, 0, 0, 9].
    // Zeros placed this way count as elements, so a sorted set must only be given positions found
    // by Rechercher.
    if (p > nombre_) {
        agrandir(p);
        for (int32_t i = nombre_ + 1; i < p; ++i)
            cellules_[static_cast<size_t>(i - 1)] = 0;
        nombre_ = p;
    } else {
        agrandir(nombre_ + 1);
        // Cells move from the last one down, so that none is overwritten before it has been
        // copied.
        for (int32_t i = nombre_; i >= p; --i)
            cellules_[static_cast<size_t>(i)] = cellules_[static_cast<size_t>(i - 1)];
        ++nombre_;
    }
    cellules_[static_cast<size_t>(p - 1)] = v;
    return true;
}

void TTableauIndices::SupprimerA(int32_t p)
{
    if (p < 1 || p > nombre_)
        return;
    for (int32_t i = p; i < nombre_; ++i)
        cellules_[static_cast<size_t>(i - 1)] = cellules_[static_cast<size_t>(i)];
    cellules_[static_cast<size_t>(nombre_ - 1)] = 0;
    --nombre_;
    // A page is released only when exactly one whole page is left unused: with pages of 16 and a
    // capacity of 32, removing the 17th number brings the capacity down to 16.
    const int32_t capacite = NombreMaxElements();
    if (nombre_ == capacite - taillePage_)
        cellules_.resize(static_cast<size_t>(capacite - taillePage_));
}

void TTableauIndices::Remplacer(const std::vector<uint32_t>& valeurs)
{
    cellules_.clear();
    nombre_ = 0;
    agrandir(static_cast<int32_t>(valeurs.size()));
    std::copy(valeurs.begin(), valeurs.end(), cellules_.begin());
    nombre_ = static_cast<int32_t>(valeurs.size());
}

void TTableauIndices::Copier(const TTableauIndices& source)
{
    cellules_ = source.cellules_;
    nombre_ = source.nombre_;
}

void TTableauIndices::Serialiser(IFormatter& f, const TCustomFormatSerialisation*)
{
    f.EcrireInteger(nombre_);
    std::string bloc;
    bloc.reserve(static_cast<size_t>(nombre_) * 4);
    for (int32_t i = 0; i < nombre_; ++i) {
        const uint32_t v = cellules_[static_cast<size_t>(i)];
        // The bytes are taken by shifting, so the stream does not depend on the machine's byte
        // order: 258 is written as 2, 1, 0, 0.
        for (int k = 0; k < 4; ++k)
            bloc.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
    }
    if (!bloc.empty())
        f.EcrireBrut(bloc.data(), static_cast<int32_t>(bloc.size()));
}

void TTableauIndices::Deserialiser(IFormatter& f, const TCustomFormatSerialisation*)
{
    Vider();
    // With a page size of 0, agrandir would add nothing at each turn and never end.
    if (taillePage_ <= 0)
        taillePage_ = 16;
    int32_t n = 0;
    f.LireInteger(n);
    // The count comes from the stream, so it is checked before it sizes the buffer.
    VerifierNombreLu(f, n, 4);
    std::string bloc(static_cast<size_t>(n) * 4, '\0');
    if (n > 0 && f.LireBrut(bloc.data(), static_cast<int32_t>(bloc.size())) != static_cast<int32_t>(bloc.size()))
        throw EReadError("Erreur de lecture du flux");
    agrandir(n);
    for (int32_t i = 0; i < n; ++i) {
        uint32_t v = 0;
        // The cast to uint8_t comes first because a plain char may be signed, and a byte above 127
        // would otherwise fill the higher bits with ones.
        for (int k = 0; k < 4; ++k)
            v |= static_cast<uint32_t>(static_cast<uint8_t>(bloc[static_cast<size_t>(i) * 4 + k])) << (8 * k);
        cellules_[static_cast<size_t>(i)] = v;
    }
    // The count is set last: when the read fails and throws, the array is left empty after Vider.
    nombre_ = n;
}

std::string TTableauIndices::TexteElements() const
{
    std::string t = "Elements = [";
    for (int32_t i = 0; i < nombre_; ++i) {
        if (i)
            t += ", ";
        // Widening to long long keeps numbers above 2147483647 from being shown as negative.
        t += IntToStr(static_cast<long long>(cellules_[static_cast<size_t>(i)]));
    }
    return t + "]";
}

std::string TTableauIndices::TracerAttributs(TCustomTraceur& t)
{
    return t.TracerValeur("TaillePage", IntToStr(taillePage_)) +
           t.TracerValeur("NombreMaxElements", IntToStr(NombreMaxElements())) +
           t.TracerValeur("NombreElements", IntToStr(nombre_));
}

std::string TTableauIndices::TracerContenu(bool option, TCustomTraceur& t)
{
    if (!option)
        return t.Tracer(TexteElements());
    std::string texte;
    for (int32_t i = 1; i <= nombre_; ++i) {
        texte += t.OuvrirBalise("Element", "CARDINAL");
        t.SetNiveau(t.Niveau() + 1);
        texte += t.TracerValeur("Valeur", IntToStr(static_cast<long long>(Element(i))));
        t.SetNiveau(t.Niveau() - 1);
        texte += t.FermerBalise("Element");
    }
    return texte;
}

std::string TTableauIndices::Tracer(bool option, TCustomTraceur* traceur)
{
    return TracerObjetStandard(*this, ClassName(), option, traceur);
}

// ---------------------------------------------------------------------------
// TIndex

std::string TIndex::TracerAttributs(TCustomTraceur& t)
{
    return t.TracerValeur("Nom", nom_) + t.TracerValeur("Etat", TChaineType::TexteEtat(etat_)) +
           t.TracerValeur("Table de classe", table_ ? table_->ClasseArticle()->ClassName() : std::string("NIL")) +
           t.TracerValeur("RegleUnicite", TChaineType::TexteRegleUnicite(regle_)) +
           t.TracerValeur("NombreChamps", IntToStr(NombreChamps())) +
           t.TracerValeur("ChampsConcernes", TChaineType::TexteEnsembleChamps(champsConcernes_)) +
           t.TracerValeur("Nombre articles tri\xE9s", IntToStr(tries_.NombreElements())) +
           t.TracerValeur("Nombre articles \xE0 trier", IntToStr(aTrier_.NombreElements()));
}

std::string TIndex::TracerContenu(bool option, TCustomTraceur& t)
{
    return tries_.TracerContenu(option, t) + aTrier_.TracerContenu(option, t);
}

std::string TIndex::Tracer(bool option, TCustomTraceur* traceur)
{
    return TracerObjetStandard(*this, "TIndex", option, traceur);
}

TIndex::TIndex(const std::string& nom, TypeRegleUnicite regle, const std::vector<TypeCleIndex>& cles,
               TCustomTable* table)
    : nom_(nom), table_(table)
{
    // Without a table the rule and the keys given are ignored, and the index stays empty with no
    // rule; TIndexReferences relies on this and fills in its own key afterwards.
    if (!table)
        return;
    regle_ = regle;
    for (const TypeCleIndex& c : cles)
        AjouterCle(c.NumeroChamp, c.Descendant, c.Mode);
    // Article numbers may have gaps, so the scan goes up from 0 and stops once it has met as many
    // non-empty cells of the first column as the table has articles. With 2 articles at 0 and 3,
    // it tests 0 to 3.
    if (TCustomChamp* premier = table->PremierChamp()) {
        const uint32_t total = static_cast<uint32_t>(table->NombreArticles()) + 0x400u;
        int32_t trouves = 0;
        for (uint32_t n = 0; trouves < table->NombreArticles() && n < AucunArticle; ++n) {
            if (!premier->EstVide(n)) {
                aTrier_.Inserer(n);
                ++trouves;
            }
            (void)total;
        }
    }
    // Duplicates already in the table show up at creation: they stay in the waiting set and
    // EchecPlacement reports them. Without a rule, the sort is left to the first read.
    if (regle_ != ruiSansRegle)
        PlacerEnAttente();
}

TIndex::TIndex(const TIndex& source, TCustomTable* nouvelleTable)
    : TObject(), nom_(source.nom_), table_(nouvelleTable), etat_(source.etat_), regle_(source.regle_),
      champsConcernes_(source.champsConcernes_), cles_(source.cles_)
{
    // The keys must point to the new table's columns, but the article numbers are copied as they
    // are, so the new table has to hold the same articles under the same numbers.
    for (Cle& c : cles_)
        c.Champ = nouvelleTable ? nouvelleTable->Champ(c.NumeroChamp) : nullptr;
    tries_.Copier(source.tries_);
    aTrier_.Copier(source.aTrier_);
}

TIndex::~TIndex()
{
    etat_ = EI_Detruite;
}

// Adds a key less significant than those already present, and throws EListError when the column is
// unknown. Articles already placed are not sorted again, so the keys have to be complete before
// any placing.
void TIndex::AjouterCle(int32_t numeroChamp, bool descendant, int32_t mode)
{
    Cle c;
    c.Champ = table_ ? table_->Champ(numeroChamp) : nullptr;
    if (!c.Champ)
        throw EListError(Format("Index %s : champ %d inexistant", {nom_, numeroChamp}));
    c.NumeroChamp = numeroChamp;
    c.Descendant = descendant;
    c.Mode = mode;
    cles_.push_back(c);
    // A column with a negative number can be a key, but it is left out of this set, so a change to
    // it alone is not seen as touching the index.
    if (numeroChamp >= 0)
        champsConcernes_.Inclure(static_cast<uint32_t>(numeroChamp));
}

namespace {
bool rencontre(const TypeEnsembleChamps& a, const TypeEnsembleChamps& b)
{
    for (uint32_t i = 0; i < 256; ++i)
        if (a.Contient(i) && b.Contient(i))
            return true;
    return false;
}
} // namespace

// The first key that differs decides, with its sign reversed when descending. 0 means that all
// keys are equal; callers then break the tie by article number.
int TIndex::comparerArticles(uint32_t a, uint32_t b) const
{
    for (const Cle& c : cles_) {
        int r = c.Champ->ComparerArticles(*c.Champ, a, b, c.Mode, 0);
        if (r != 0)
            return c.Descendant ? -r : r;
    }
    return 0;
}

// Compares the key values carried by the article object with those the table holds for b. A key
// whose column the object lacks is skipped, which amounts to treating it as equal.
int TIndex::comparerObjet(TArticle& article, uint32_t b) const
{
    for (const Cle& c : cles_) {
        TCustomChamp* source = article.ChampNumero(c.NumeroChamp);
        if (!source)
            continue;
        int r = c.Champ->ComparerArticles(*source, article.Numero(), b, c.Mode, 0);
        if (r != 0)
            return c.Descendant ? -r : r;
    }
    return 0;
}

// One key with a value is enough to make this false, so a partly null key remains subject to the
// uniqueness rule.
bool TIndex::toutesClesNulles(uint32_t n) const
{
    for (const Cle& c : cles_)
        if (!c.Champ->EstValeurNulle(n))
            return false;
    return true;
}

bool TIndex::toutesClesNullesObjet(TArticle& article) const
{
    for (const Cle& c : cles_) {
        TCustomChamp* source = article.ChampNumero(c.NumeroChamp);
        if (source && !source->EstValeurNulle(article.Numero()))
            return false;
    }
    return true;
}

// Searches by key, then by article number, reading n's key from the table's columns. It therefore
// finds n only if its key is still the one it was placed with. With articles 3 and 7 sharing n's
// key and n = 5, it goes right of 3 and left of 7, and returns false with position 2 and egal
// true.
bool TIndex::chercherPosition(uint32_t n, int32_t& position, bool& egal) const
{
    int32_t lo = 0, hi = tries_.NombreElements() + 1;
    egal = false;
    while (lo + 1 < hi) {
        const int32_t mid = (lo + hi) / 2;
        const uint32_t item = tries_.Element(mid);
        if (item == n) {
            position = mid;
            return true;
        }
        const int c = comparerArticles(n, item);
        if (c < 0)
            hi = mid;
        else if (c > 0)
            lo = mid;
        else {
            // When n is absent, its final neighbours have both been compared, and articles with
            // equal keys stand together, so another article with the same key cannot be missed.
            egal = true;
            if (item > n)
                hi = mid;
            else
                lo = mid;
        }
    }
    position = hi;
    return false;
}

bool TIndex::Placer(uint32_t n, const TypeEnsembleChamps& s, bool force, bool nouveau)
{
    // Outside the valid state nothing is placed unless forced: during loading the article is only
    // queued, and in the other states the call has no effect. Both cases return true.
    if (etat_ != EI_Valide && !force) {
        if (etat_ == EI_EnChargement)
            aTrier_.Inserer(n);
        return true;
    }
    bool maintenant = force || (regle_ != ruiSansRegle && (nouveau || rencontre(s, champsConcernes_)));
    if (maintenant) {
        int32_t position = 0;
        bool egal = false;
        const bool present = chercherPosition(n, position, egal);
        // The refusal comes before either array is touched, so an article that was waiting stays
        // waiting. Under ruiCleUniqueSiNonNulle, several articles may share a key that is entirely
        // null.
        if (egal && regle_ != ruiSansRegle &&
            !(regle_ == ruiCleUniqueSiNonNulle && toutesClesNulles(n)))
            return false;
        if (!present)
            tries_.InsererA(n, position);
        aTrier_.Retirer(n);
        return true;
    }
    // The article must already be out of the sorted list, through Retirer, when its key changes;
    // present in both arrays, it would be listed twice by the merge in PlacerEnAttente.
    if (nouveau || rencontre(s, champsConcernes_))
        aTrier_.Inserer(n);
    return true;
}

void TIndex::Retirer(uint32_t n, const TypeEnsembleChamps& s, bool retrait)
{
    if (!retrait && !rencontre(s, champsConcernes_))
        return;
    int32_t p = 0;
    // A waiting article is not in the sorted list, so there is nothing to look for there; on a
    // mere change it just goes on waiting.
    if (aTrier_.Rechercher(n, p)) {
        if (retrait)
            aTrier_.SupprimerA(p);
        return;
    }
    bool egal = false;
    if (chercherPosition(n, p, egal))
        tries_.SupprimerA(p);
    if (!retrait)
        aTrier_.Inserer(n);
}

// Called at the start of each search or read. A derived column can change without Placer or
// Retirer being called, which leaves the sorted list in an order that binary search can no longer
// follow. All placed articles are then queued again and the list is emptied, and one such column
// is enough to stop looking.
void TIndex::mettreAJour()
{
    // A derived key column whose sources changed: one full re-sort.
    for (const Cle& c : cles_) {
        if (c.Champ->AvecInfosAcces() && c.Champ->CacheInvalide()) {
            for (int32_t p = 1; p <= tries_.NombreElements(); ++p)
                aTrier_.Inserer(tries_.Element(p));
            tries_.Vider();
            break;
        }
    }
    PlacerEnAttente();
}

bool TIndex::PlacerEnAttente()
{
    echecPlacement_ = false;
    if (regle_ == ruiSansRegle && aTrier_.NombreElements() > 64) {
        // Many waiting articles and nothing to refuse: sort them and merge
        // them with the placed ones, which gives the order one binary
        // insertion at a time would give, without moving the list once per
        // article.
        auto avant = [this](uint32_t a, uint32_t b) {
            // The tie is broken by number exactly as in chercherPosition. Both inputs of the merge
            // have to follow this same order, and later binary searches depend on it.
            const int c = comparerArticles(a, b);
            return c != 0 ? c < 0 : a < b;
        };
        std::vector<uint32_t> attente;
        attente.reserve(static_cast<size_t>(aTrier_.NombreElements()));
        for (int32_t i = 1; i <= aTrier_.NombreElements(); ++i)
            attente.push_back(aTrier_.Element(i));
        std::stable_sort(attente.begin(), attente.end(), avant);
        std::vector<uint32_t> places;
        places.reserve(static_cast<size_t>(tries_.NombreElements()));
        for (int32_t i = 1; i <= tries_.NombreElements(); ++i)
            places.push_back(tries_.Element(i));
        std::vector<uint32_t> fusion;
        fusion.reserve(places.size() + attente.size());
        std::merge(places.begin(), places.end(), attente.begin(), attente.end(), std::back_inserter(fusion), avant);
        tries_.Remplacer(fusion);
        aTrier_.Vider();
        return true;
    }
    // Every waiting article that can be placed is; one refused by the
    // uniqueness rule (a duplicate left by creating a unique index over
    // existing articles) stays waiting, is traced, and the index reads
    // without it but with the others.
    std::vector<uint32_t> attente;
    // Works on a copy because Placer removes each article it places from the waiting set.
    for (int32_t i = 1; i <= aTrier_.NombreElements(); ++i)
        attente.push_back(aTrier_.Element(i));
    for (uint32_t n : attente) {
        // Forcing makes the empty column set irrelevant and places the article whatever the state.
        // A refused article is tried again at each later call, and only the first refusal of a
        // call is traced.
        if (!Placer(n, TypeEnsembleChamps{}, true, false)) {
            if (!echecPlacement_)
                TraceurParDefaut().Tracer(
                    Format("Index %s : article %d non plac\xE9 (doublon)", {nom_, static_cast<long long>(n)}));
            echecPlacement_ = true;
        }
    }
    return !echecPlacement_;
}

int TIndex::Rechercher(TArticle& article, uint32_t& position, bool& egal)
{
    mettreAJour();
    position = AucunArticle;
    egal = false;
    int resultat = 2;
    const int32_t nombre = tries_.NombreElements();
    const uint32_t indicePropre = article.Numero();
    const bool memeTable = article.Table() == table_;
    // Reuses the position remembered by an earlier search, but only if that place still holds this
    // very article and its key values still match; a stale or foreign position falls through to
    // the full search.
    if (indicePropre != AucunArticle && memeTable && article.PositionIndex >= 1 &&
        article.PositionIndex <= static_cast<uint32_t>(nombre) && tries_.Element(static_cast<int32_t>(article.PositionIndex)) == indicePropre &&
        comparerObjet(article, indicePropre) == 0) {
        position = article.PositionIndex;
        return 0;
    }
    int32_t lo = 0, hi = nombre + 1;
    bool positionFixee = false;
    while (lo + 1 < hi) {
        const int32_t mid = (lo + hi) / 2;
        const uint32_t item = tries_.Element(mid);
        // Meeting the article itself is not a duplicate, so the search stops with egal false.
        if (memeTable && item == indicePropre && comparerObjet(article, item) == 0) {
            hi = mid;
            resultat = 0;
            egal = false;
            position = static_cast<uint32_t>(mid);
            positionFixee = true;
            break;
        }
        const int c = comparerObjet(article, item);
        if (c < 0)
            hi = mid;
        else if (c > 0)
            lo = mid;
        else {
            // Another article has the same key: the place is noted and the search goes on to the
            // left to reach the first one. With keys 10, 20, 20, 30, 40, a search for 20 notes
            // position 3, then 2, and returns 0 with position 2.
            egal = true;
            position = static_cast<uint32_t>(mid);
            positionFixee = true;
            hi = mid;
            resultat = 0;
        }
    }
    if (!positionFixee)
        position = static_cast<uint32_t>(hi);
    // With keys 10, 20, 30, a search for 25 returns 1 with position 3, while 35 ends at 4, beyond
    // the count, and returns 2 with AucunArticle.
    if (position > static_cast<uint32_t>(nombre))
        position = AucunArticle;
    else if (resultat == 2)
        resultat = 1;
    article.PositionIndex = position;
    return resultat;
}

// Answers false without searching when there is no rule, when the changed columns miss the key, or
// when an entirely null key is exempt. Otherwise the search also places waiting articles and
// updates the object's PositionIndex.
bool TIndex::EstDoublon(TArticle& article, const TypeEnsembleChamps& s)
{
    if (regle_ == ruiSansRegle || !rencontre(s, champsConcernes_))
        return false;
    if (regle_ == ruiCleUniqueSiNonNulle && toutesClesNullesObjet(article))
        return false;
    uint32_t position = 0;
    bool egal = false;
    Rechercher(article, position, egal);
    return egal;
}

uint32_t TIndex::Position(uint32_t n)
{
    mettreAJour();
    int32_t p = 0;
    bool egal = false;
    // The insertion place found for an absent article is dropped in favour of count + 1, a
    // position for which ArticleALaPosition returns AucunArticle.
    if (chercherPosition(n, p, egal))
        return static_cast<uint32_t>(p);
    return static_cast<uint32_t>(tries_.NombreElements()) + 1;
}

uint32_t TIndex::ArticleALaPosition(uint32_t p)
{
    mettreAJour();
    if (p < 1 || p > static_cast<uint32_t>(tries_.NombreElements()))
        return AucunArticle;
    return tries_.Element(static_cast<int32_t>(p));
}

TListeArticles* TIndex::ListeArticles()
{
    mettreAJour();
    auto* l = new TListeArticles(true, true);
    for (int32_t i = 1; i <= tries_.NombreElements(); ++i)
        l->AjouterReference(tries_.Element(i), table_);
    return l;
}

void TIndex::EcrireXML(pugi::xml_node parent, uint8_t mode)
{
    if (mode != MX_Schema)
        return;
    pugi::xml_node e = parent.append_child("index");
    e.append_attribute("nom").set_value(nom_.c_str());
    static const char* const unicite[] = {"sans", "unique", "saufzero"};
    // The rule's value serves as the index into the three names, so their order must follow the
    // enumeration; a value above 2 writes no attribute.
    if (regle_ <= 2)
        e.append_attribute("unicite").set_value(unicite[regle_]);
    for (const Cle& c : cles_) {
        pugi::xml_node ch = c.Champ->EcrireXML(e, mode);
        ch.append_attribute("sens").set_value(c.Descendant ? "decroissant" : "croissant");
        ch.append_attribute("mode").set_value(IntToStr(c.Mode).c_str());
    }
}

// ---------------------------------------------------------------------------
// TIndexReferences

TIndexReferences::TIndexReferences(TChampReference* champ) : TIndex(std::string(), ruiSansRegle, {}, nullptr)
{
    // The base constructor was given no table, so it queued nothing: the articles have to come in
    // through later calls to Placer. The key is added directly from the column, ascending and in
    // mode 0.
    table_ = champ->Table;
    Cle c;
    c.Champ = champ;
    c.NumeroChamp = champ->Numero;
    cles_.push_back(c);
    if (champ->Numero >= 0)
        champsConcernes_.Inclure(static_cast<uint32_t>(champ->Numero));
}

int TIndexReferences::RechercherReference(const TypeReferenceArticle& r, uint32_t& position, bool& egal)
{
    mettreAJour();
    egal = false;
    int resultat = 2;
    const int32_t nombre = tries_.NombreElements();
    int32_t lo = 0, hi = nombre + 1;
    while (lo + 1 < hi) {
        const int32_t mid = (lo + hi) / 2;
        // Compares references directly, which finds the right place only because the column's own
        // order in mode 0 is expected to agree with ComparerReferencesArticle. An equal reference
        // moves hi only, so the search ends on the first one.
        const TypeReferenceArticle v = cles_.front().Champ->ValeurReference(tries_.Element(mid));
        const int c = ComparerReferencesArticle(r, v);
        if (c < 0)
            hi = mid;
        else if (c > 0)
            lo = mid;
        else {
            egal = true;
            hi = mid;
            resultat = 0;
        }
    }
    position = static_cast<uint32_t>(hi);
    if (position > static_cast<uint32_t>(nombre))
        position = AucunArticle;
    else if (resultat == 2)
        resultat = 1;
    return resultat;
}

// Articles with the same reference stand side by side, so the walk starts at the first and stops
// at the first different one. When none matches, the result is an empty list, not null.
TListeArticles* TIndexReferences::ArticlesReferencant(const TypeReferenceArticle& r, TCustomFiltreArticle* filtre)
{
    auto* l = new TListeArticles(true, true);
    uint32_t p = 0;
    bool egal = false;
    RechercherReference(r, p, egal);
    if (!egal)
        return l;
    auto* champ = static_cast<TChampReference*>(cles_.front().Champ);
    TCustomFiltreArticle parDefaut(false);
    TCustomFiltreArticle* f = filtre ? filtre : &parDefaut;
    for (; p <= static_cast<uint32_t>(tries_.NombreElements()); ++p) {
        const uint32_t n = tries_.Element(static_cast<int32_t>(p));
        if (!(champ->ValeurReference(n) == r))
            break;
        // The filter judges the article last set in it, so this comes before Accepter; a filter
        // supplied by the caller is left set to the last article tested.
        f->DefinirReference(TypeReferenceArticle{n, table_});
        if (f->Accepter(*champ))
            l->AjouterReference(n, table_);
    }
    return l;
}
