// The typed column family: one column template over a value type, and its
// members (TChampInteger, TChampString...).
//
// Values: slot n holds the value of article n; a slot is used from the
// article's creation (InitialiserValeur puts the type's null value there) to
// its deletion (SupprimerValeur empties it). "Null" and "empty" differ: a new
// article's value is null (EstValeurNulle) and not empty (EstVide); a deleted
// article's slot is empty and not null.
//
// Comparisons are those of the value arrays (runtime/ArrayOf*.h): doubles and
// singles equal within 1e-9, reals within max(1e-12 x smaller magnitude,
// 1e-12), date-times exactly, strings without regard to case.
#pragma once

#include "datastore/Champ.h"
#include "runtime/ArrayOfBooleen.h"
#include "runtime/ArrayOfCardinal.h"
#include "runtime/ArrayOfDouble.h"
#include "runtime/ArrayOfDuree.h"
#include "runtime/ArrayOfInt64.h"
#include "runtime/ArrayOfInteger.h"
#include "runtime/ArrayOfInterface.h"
#include "runtime/ArrayOfObject.h"
#include "runtime/ArrayOfReal.h"
#include "runtime/ArrayOfSingle.h"
#include "runtime/ArrayOfString.h"
#include "runtime/ArrayOfTDateTime.h"
#include "runtime/ArrayOfWideString.h"
#include "runtime/CustomParametre.h"

#include <climits>
#include <vector>

struct TTraitsChampObject;

// T gives: M (element methods of the array family), Parametre (the typed
// parameter class, or void), Types() (registered names) and Texte(v).
template <class T>
class TChampTemplate : public TCustomChamp {
public:
    using M = typename T::M;
    using Element = typename M::Element;

    static constexpr uint32_t ElementsParPage = 1024;

    TChampTemplate(const std::string& nom, TCustomTable* table) : TCustomChamp(nom, table) {}
    ~TChampTemplate() override
    {
        if constexpr (std::is_same_v<T, TTraitsChampObject>) {
            // The values computed for a derived object column belong to it.
            if (InfosAcces)
                for (size_t i = 0; i < valeurs_.size(); ++i)
                    if (occupe_[i])
                        delete valeurs_[i].v;
        }
    }

    std::string NomType() const override { return T::Types().front(); }
    int32_t NombreValeurs() const override { return nombre_; }
    bool EstVide(uint32_t n) const override { return n >= occupe_.size() || !occupe_[n]; }
    uint32_t PremierLibre() const override
    {
        for (uint32_t n = 0; n < occupe_.size(); ++n)
            if (!occupe_[n])
                return n;
        return static_cast<uint32_t>(occupe_.size());
    }
    void EffacerValeur(uint32_t n) override { AffecterValeur(n, M::Zero()); }
    void InitialiserValeur(uint32_t n) override { AffecterValeur(n, M::Zero()); }
    bool SupprimerValeur(uint32_t n) override
    {
        const bool avait = Supprimer(n);
        Notifier(EventId, nullptr);
        return avait;
    }
    bool EstValeurNulle(uint32_t n) override
    {
        return !EstVide(n) && M::Comparer(M::Zero(), Valeur(n), 0, 0) == 0;
    }
    int8_t ComparerArticles(TCustomChamp& source, uint32_t numeroSource, uint32_t numero, intptr_t p1,
                            intptr_t p2) override
    {
        return ComparerValeur(memeClasse(source).Valeur(numeroSource), numero, p1, p2);
    }
    void CopierValeur(TCustomChamp& source, uint32_t numeroSource, uint32_t numero) override
    {
        AffecterValeur(numero, memeClasse(source).Valeur(numeroSource));
        Notifier(EventId, nullptr);
    }
    void ValeurVersParametre(uint32_t n, TCustomParametre& p) override
    {
        if constexpr (std::is_void_v<typename T::Parametre>) {
            (void)n;
            (void)p;
            throw EInvalidCast("Transtypage de classe incorrect");
        } else {
            auto* typed = dynamic_cast<typename T::Parametre*>(&p);
            if (!typed)
                throw EInvalidCast("Transtypage de classe incorrect");
            typed->SetValeur(Valeur(n));
        }
    }
    void ValeurDepuisParametre(uint32_t n, TCustomParametre& p) override
    {
        if constexpr (std::is_void_v<typename T::Parametre>) {
            (void)n;
            (void)p;
            throw EInvalidCast("Transtypage de classe incorrect");
        } else {
            auto* typed = dynamic_cast<typename T::Parametre*>(&p);
            if (!typed)
                throw EInvalidCast("Transtypage de classe incorrect");
            AffecterValeur(n, typed->GetValeur());
        }
    }
    std::string TexteValeur(uint32_t n) override { return T::Texte(Valeur(n)); }
    TCustomArray* CreerTableauValeurs(int32_t nombre) override
    {
        if constexpr (std::is_void_v<typename T::Tableau>) {
            (void)nombre;
            throw EInvalidCast("Transtypage de classe incorrect");
        } else {
            auto* t = new typename T::Tableau(32, true, false, false);
            for (int32_t i = 0; i < nombre; ++i)
                t->SetElementPhysique(M::Zero(), i);
            return t;
        }
    }
    void AjouterValeur(uint32_t n, TCustomArray& tableau, int32_t position) override
    {
        if constexpr (std::is_void_v<typename T::Tableau>) {
            (void)n;
            (void)tableau;
            (void)position;
            throw EInvalidCast("Transtypage de classe incorrect");
        } else {
            auto* t = dynamic_cast<typename T::Tableau*>(&tableau);
            if (!t)
                throw EInvalidCast("Transtypage de classe incorrect");
            if (position >= 0 && position < t->GetNombreElements())
                t->SetElement(position, Valeur(n));
            else
                t->Ajouter(Valeur(n));
        }
    }

    // Value of article n (the null value for an empty slot). A derived
    // column computes it along its access path (cached until a source
    // column notifies a change).
    const Element& Valeur(uint32_t n) const
    {
        if (InfosAcces)
            return const_cast<TChampTemplate*>(this)->valeurCalculee(n);
        return ValeurMemorisee(n);
    }
    // The stored value, never computed.
    const Element& ValeurMemorisee(uint32_t n) const
    {
        static const Element zero = M::Zero();
        return EstVide(n) ? zero : valeurs_[n].v;
    }
    // Stores a computed value and marks it up to date.
    void MemoriserValeur(const Element& v, uint32_t n)
    {
        if constexpr (std::is_same_v<T, TTraitsChampObject>) {
            TObject* ancien = ValeurMemorisee(n);
            if (InfosAcces && ancien && ancien != v)
                delete ancien;
        }
        AffecterValeur(n, v);
        Calcules.insert(n);
    }
    // The value at the end of a path: column k of the first article
    // reached; the null value when nothing was reached.
    Element ValeurSelonChemin(const TListeArticles& articles, int32_t k) const
    {
        uint32_t n = AucunArticle;
        TCustomChamp* c = ChampAtteint(articles, k, n);
        return c ? memeClasse(*c).Valeur(n) : M::Zero();
    }
    // Stores v at n without notification (the article setters use it).
    virtual void AffecterValeur(uint32_t n, const Element& v)
    {
        if (n >= occupe_.size()) {
            const size_t taille = (static_cast<size_t>(n) / ElementsParPage + 1) * ElementsParPage;
            valeurs_.resize(taille, Case{M::Zero()});
            occupe_.resize(taille, 0);
        }
        if (!occupe_[n]) {
            occupe_[n] = 1;
            ++nombre_;
        }
        valeurs_[n].v = v;
    }
    // -2 when n holds no value, else v against the value at n: -1, 0, 1.
    int8_t ComparerValeur(const Element& v, uint32_t n, intptr_t p1, intptr_t p2) const
    {
        if (EstVide(n))
            return -2;
        const int c = M::Comparer(v, Valeur(n), p1, p2);
        return static_cast<int8_t>(c < 0 ? -1 : (c > 0 ? 1 : 0));
    }
    // Searches the used slots after `depuis` (from the first when depuis is
    // AucunArticle) for a value equal to v.
    bool RechercherValeur(const Element& v, uint32_t& n, uint32_t depuis = AucunArticle) const
    {
        const uint32_t debut = depuis == AucunArticle ? 0 : depuis + 1;
        for (uint32_t i = debut; i < occupe_.size(); ++i)
            if (occupe_[i] && M::Comparer(v, valeurs_[i].v, 0, 0) == 0) {
                n = i;
                return true;
            }
        n = AucunArticle;
        return false;
    }
    // The same backwards, from the article before `depuis` (from the last
    // when depuis is AucunArticle).
    bool RechercherDerniereValeur(const Element& v, uint32_t& n, uint32_t depuis = AucunArticle) const
    {
        int64_t i = depuis == AucunArticle ? static_cast<int64_t>(occupe_.size()) - 1
                                           : std::min<int64_t>(static_cast<int64_t>(depuis) - 1,
                                                               static_cast<int64_t>(occupe_.size()) - 1);
        for (; i >= 0; --i)
            if (occupe_[i] && M::Comparer(v, valeurs_[i].v, 0, 0) == 0) {
                n = static_cast<uint32_t>(i);
                return true;
            }
        n = AucunArticle;
        return false;
    }
    // Stores v in the first empty slot; that slot.
    uint32_t Ajouter(const Element& v)
    {
        const uint32_t n = PremierLibre();
        AffecterValeur(n, v);
        return n;
    }
    // Empties slot n without notification; whether it was used.
    bool Supprimer(uint32_t n)
    {
        if (EstVide(n))
            return false;
        occupe_[n] = 0;
        valeurs_[n].v = M::Zero();
        --nombre_;
        return true;
    }
    void Vider()
    {
        valeurs_.clear();
        occupe_.clear();
        nombre_ = 0;
    }

    void Memoriser(uint32_t n) override { sauvegarde_ = Valeur(n); }
    void Restaurer(uint32_t n) override
    {
        AffecterValeur(n, sauvegarde_);
        Notifier(EventId, nullptr);
    }

    TCustomChamp* CopierStructure(const TParametreAssignationChamp& parametre) const override
    {
        return copierPour(parametre);
    }

protected:
    TChampTemplate(const TChampTemplate& source, const TParametreAssignationChamp& parametre)
        : TCustomChamp(source, parametre.TableDestination), nombre_(source.nombre_), occupe_(source.occupe_)
    {
        (void)parametre;
        valeurs_ = source.valeurs_;
    }
    virtual TCustomChamp* copierPour(const TParametreAssignationChamp& parametre) const = 0;

    const TChampTemplate& memeClasse(const TCustomChamp& source) const
    {
        if (source.ClassType() != ClassType())
            throw EInvalidCast("Transtypage de classe incorrect");
        return static_cast<const TChampTemplate&>(source);
    }

    const Element& valeurCalculee(uint32_t n)
    {
        static const Element zero = M::Zero();
        uint32_t m = AucunArticle;
        int32_t k = 0;
        TListeArticles* s = nullptr;
        TCustomChamp* cache = PreparerCalcul(n, m, s, k);
        auto* d = dynamic_cast<TChampTemplate*>(cache);
        if (!d) {
            LibererListe(s);
            return zero;
        }
        if (s) {
            Element v = M::Zero();
            try {
                if constexpr (std::is_same_v<T, TTraitsChampObject>)
                    v = ValeurObjetSelonChemin(s, k); // may keep the list as the value
                else
                    v = ValeurSelonChemin(*s, k);
            } catch (...) {
                LibererListe(s);
                throw;
            }
            LibererListe(s);
            d->MemoriserValeur(v, m);
        }
        return d->ValeurMemorisee(m);
    }

    int32_t nombre_ = 0;
    std::vector<uint8_t> occupe_;
    // A holder per slot, so that bool values stay bytes.
    struct Case {
        Element v;
    };
    std::vector<Case> valeurs_;
    Element sauvegarde_ = M::Zero();
};

// Traits of a column type: element methods, typed parameter class (or
// void) and array class of the type (or void: CreerTableauValeurs raises).
#define QZ_TRAITS_CHAMP(Nom, Methodes, ParametreClasse) QZ_TRAITS_CHAMP_TABLEAU(Nom, Methodes, ParametreClasse, void)
#define QZ_TRAITS_CHAMP_TABLEAU(Nom, Methodes, ParametreClasse, TableauClasse) \
    struct Nom {                                                 \
        using M = Methodes;                                      \
        using Parametre = ParametreClasse;                       \
        using Tableau = TableauClasse;                           \
        static const std::vector<std::string>& Types();          \
        static std::string Texte(const typename M::Element& v);  \
    };

#define QZ_DECLARER_CHAMP(Nom, Traits_)                                                     \
    extern template class TChampTemplate<Traits_>;                                         \
    class Nom : public TChampTemplate<Traits_> {                                            \
        QZ_CLASSE(Nom)                                                                     \
        using Traits = Traits_;                                                            \
        Nom(const std::string& nom, TCustomTable* table) : TChampTemplate<Traits_>(nom, table) {} \
                                                                                           \
    protected:                                                                             \
        Nom(const Nom& s, const TParametreAssignationChamp& p) : TChampTemplate<Traits_>(s, p) {} \
        TCustomChamp* copierPour(const TParametreAssignationChamp& p) const override       \
        {                                                                                  \
            return new Nom(*this, p);                                                      \
        }                                                                                  \
    };

QZ_TRAITS_CHAMP_TABLEAU(TTraitsChampBooleen, TMethodesBooleen, TParametreBooleen, TArrayOfBooleen)
QZ_TRAITS_CHAMP_TABLEAU(TTraitsChampCardinal, TMethodesCardinal, TParametreCardinal, TArrayOfCardinal)
QZ_TRAITS_CHAMP_TABLEAU(TTraitsChampDouble, TMethodesDouble, TParametreDouble, TArrayOfDouble)
QZ_TRAITS_CHAMP_TABLEAU(TTraitsChampDuree, TMethodesDuree, TParametreDuree, TArrayOfDuree)
QZ_TRAITS_CHAMP_TABLEAU(TTraitsChampInt64, TMethodesInt64, TParametreInt64, TArrayOfInt64)
QZ_TRAITS_CHAMP_TABLEAU(TTraitsChampInteger, TMethodesInteger, TParametreInteger, TArrayOfInteger)
QZ_TRAITS_CHAMP_TABLEAU(TTraitsChampReal, TMethodesReal, TParametreReal, TArrayOfReal)
QZ_TRAITS_CHAMP_TABLEAU(TTraitsChampSingle, TMethodesSingle, TParametreSingle, TArrayOfSingle)
QZ_TRAITS_CHAMP_TABLEAU(TTraitsChampString, TMethodesString, TParametreString, TArrayOfString)
QZ_TRAITS_CHAMP_TABLEAU(TTraitsChampTDateTime, TMethodesTDateTime, TParametreTDateTime, TArrayOfTDateTime)
QZ_TRAITS_CHAMP_TABLEAU(TTraitsChampWideString, TMethodesWideString, TParametreWideString, TArrayOfWideString)
QZ_TRAITS_CHAMP_TABLEAU(TTraitsChampInterface, TMethodesIInterface, TParametreInterface, TArrayOfIInterface)
QZ_TRAITS_CHAMP_TABLEAU(TTraitsChampObject, TMethodesTObjectNonPossede, TParametreObject, TArrayOfTObject)

QZ_DECLARER_CHAMP(TChampBooleen, TTraitsChampBooleen)
QZ_DECLARER_CHAMP(TChampCardinal, TTraitsChampCardinal)
QZ_DECLARER_CHAMP(TChampDouble, TTraitsChampDouble)
QZ_DECLARER_CHAMP(TChampDuree, TTraitsChampDuree)
QZ_DECLARER_CHAMP(TChampInt64, TTraitsChampInt64)
QZ_DECLARER_CHAMP(TChampInteger, TTraitsChampInteger)
QZ_DECLARER_CHAMP(TChampReal, TTraitsChampReal)
QZ_DECLARER_CHAMP(TChampSingle, TTraitsChampSingle)
QZ_DECLARER_CHAMP(TChampString, TTraitsChampString)
QZ_DECLARER_CHAMP(TChampTDateTime, TTraitsChampTDateTime)
QZ_DECLARER_CHAMP(TChampWideString, TTraitsChampWideString)
QZ_DECLARER_CHAMP(TChampInterface, TTraitsChampInterface)
QZ_DECLARER_CHAMP(TChampObject, TTraitsChampObject)
