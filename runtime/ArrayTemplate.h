// The generic array, written once and compiled per element type.
//
// TArrayTemplate<M> is a row of physical slots (a multiple of the page size),
// each used or empty, with an occupancy bit per slot. M, the element methods,
// gives the element type and its copy, comparison, trace and stream forms:
//
//   struct M {
//       using Element = ...;                 // value type of a slot
//       static constexpr bool Possede;       // true only for owned objects
//       static Element Zero();               // value of an empty slot
//       static int Comparer(const Element& a, const Element& b,
//                           intptr_t p1, intptr_t p2);   // -1, 0, 1
//       static Element Copier(const Element& e, TCustomParametre* param);
//       static std::string Tracer(const Element& e, bool option, TCustomTraceur* t);
//       static void Ecrire(const Element& e, IFormatter& f, const TCustomFormatSerialisation* h);
//       static Element Lire(IFormatter& f, const TCustomFormatSerialisation* h);
//       static void Liberer(Element& e);     // frees an owned element
//       static void AbandonnerLu(Element& e); // frees what a failed read made
//   };
//
// Indices: a physical index is a slot number 0..NombreTotalElements - 1; a
// logical index n designates the (n + 1)-th used slot in physical order. The
// operations taking a `physique` flag take either.
//
// Holes: a deletion leaves an empty slot unless the array is both kept sorted
// and dynamic; Ajouter refills the first hole, Tasser closes them.
//
// Ownership: with LibererElements set (only meaningful for object arrays),
// an element is released when it leaves the array and the same element is
// not stored in another slot: deletion, replacement by another element,
// Vider and destruction. Exchanges, moves, sorting and shifting never release
// an element that stays stored.
//
// The member definitions are in runtime/ArrayTemplateImpl.h, included only
// by the file that instantiates the family (runtime/ArrayInstances.cpp).
#pragma once

#include "runtime/ArrayOfBit.h"
#include "runtime/CustomArray.h"
#include "runtime/Trace.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TCustomParametre;
class TCustomTraceur;

template <class M>
class TArrayTemplate : public TCustomArray, public ITracable {
public:
    using Element = typename M::Element;

    // The usual call is (32, true, false, false); columns use 1024 per page.
    // The page size must be at least 1 (EInvalidOperation otherwise).
    explicit TArrayTemplate(int32_t elementsParPage = 32, bool dynamique = true,
                            bool libererElements = false, bool temporaire = false);
    // A blank array (every field zero), which Deserialiser fills.
    explicit TArrayTemplate(TVierge v) : TCustomArray(v) {}
    ~TArrayTemplate() override;

    // TCustomArray
    int32_t GetNombreTotalElements() const override { return nombreTotalElements_; }
    void SetNombreTotalElements(int32_t n) override;
    int32_t GetNombreElements() const override { return nombreElements_; }
    bool GetTriInverse() const override { return triInverse_; }
    void SetTriInverse(bool b) override;
    void Serialiser(IFormatter& formatter, const TCustomFormatSerialisation* fmt) override;
    void Deserialiser(IFormatter& formatter, const TCustomFormatSerialisation* fmt) override;
    int8_t Comparer(const TCustomArray& autre) const override;
    void Vider() override;
    void AjouterTableau(const TCustomArray& autre) override;
    void RetirerTableau(const TCustomArray& autre) override;

    // Options.
    int32_t GetElementsParPage() const { return elementsParPage_; }
    bool GetDynamique() const { return dynamique_; }
    bool GetLibererElements() const { return libererElements_; }
    bool GetTemporaire() const { return temporaire_; }
    bool GetAvecDoublons() const { return avecDoublons_; }
    // Refusing duplicates is ignored while the array holds equal elements.
    void SetAvecDoublons(bool b);
    bool GetToujoursTrie() const { return toujoursTrie_; }
    // Switching it on closes the holes, then sorts.
    void SetToujoursTrie(bool b);
    // Arguments handed to every element comparison (a mode, or an object).
    intptr_t GetParametreComparaison() const { return parametreComparaison_; }
    void SetParametreComparaison(intptr_t v);
    intptr_t GetParametreComparaison2() const { return parametreComparaison2_; }
    void SetParametreComparaison2(intptr_t v);
    // Stored and streamed; nothing enforces it.
    int32_t GetMaximum() const { return maximum_; }
    void SetMaximum(int32_t v) { maximum_ = v; }

    // Storage.
    // Physical index of logical index n: -1 when the array is empty or n < 0,
    // the slot count when fewer than n + 1 slots are used.
    int32_t IndicePhysique(int32_t n) const;
    // Number of used slots at 0..p, minus 1.
    int32_t IndiceLogique(int32_t p) const;
    // Shrinks the slot count to the last used slot + 1 (rounded to a page).
    void Ajuster();
    // Empties slot p when used, without releasing its element.
    void ViderCase(int32_t p);
    // True when slot p is empty or beyond the slot count.
    bool CaseVide(int32_t p) const;
    // Lowest empty slot; the slot count when all are used.
    int32_t PremiereCaseVide() const;
    // Lowest empty slot above p; the slot count when none.
    int32_t CaseVideSuivante(int32_t p) const;
    // Element of slot p (the zero value for an empty slot); p must be below
    // the slot count (ERangeError otherwise).
    const Element& GetElementPhysique(int32_t p) const;
    // Stores into slot p, growing the array by whole pages when needed.
    void SetElementPhysique(const Element& e, int32_t p);
    // Removes physical slot n - 1 (n counts from 1), shifting the following
    // used slots down; true when the removed slot was used.
    bool SupprimerCase(int32_t n);
    // Opens physical slot p by shifting the slots from p up; true when p is
    // below the slot count.
    bool InsererCase(int32_t p);

    // Elements by logical index, 0..NombreElements - 1 (ERangeError outside).
    const Element& GetElement(int32_t n) const;
    void SetElement(int32_t n, const Element& e);

    // Adds e where it belongs (first hole, or its sorted place); the physical
    // slot used, or -1 for a refused duplicate.
    int32_t Ajouter(const Element& e);
    // Finds e and deletes it; whether it was found.
    bool Retirer(const Element& e);
    // Inserts at an index, shifting; ignores duplicates and order.
    void Inserer(const Element& e, int32_t indice, bool physique);
    // Deletes with a shift; false when the slot is outside the used range.
    bool SupprimerEtDecaler(int32_t indice, bool physique);
    // Deletes, leaving a hole (shifts when kept sorted and dynamic).
    void Supprimer(int32_t indice, bool physique);
    void Echanger(int32_t a, int32_t b, bool physique);
    // Moves an element; the target counts before the removal.
    void Deplacer(int32_t de, int32_t vers, bool physique);
    // Closes the holes, keeping the order.
    void Tasser();
    bool ContientDoublons() const;
    int32_t PositionInsertion(const Element& e) const;
    // In-place quicksort on logical indices (not stable); holes stay.
    void TrierEntre(int32_t premier, int32_t dernier);
    void Trier();
    // e against the element at an index: -1, 0, 1 (inverted under TriInverse),
    // -2 for an empty or missing slot.
    int8_t ComparerA(const Element& e, int32_t indice, bool physique) const;
    // Kept sorted: bisection, position = equal element or insertion place.
    // Otherwise: linear scan from logical index debut + 1.
    bool Rechercher(const Element& e, int32_t& position, int32_t debut = -1) const;
    // Backwards scan from logical index avant - 1 (avant -1: from the end).
    bool RechercherDernier(const Element& e, int32_t& position, int32_t avant = -1) const;
    bool Contient(const Element& e) const;
    // Copies options (not Maximum) and slots, holes at the same places; the
    // source must be of the same element type (EInvalidCast otherwise).
    // When a parameter object is given, its Reserve is set to each slot.
    void Copier(const TCustomArray& source, TCustomParametre* parametre = nullptr);

    // Trace (every text is empty while the trace is disabled): the options
    // and counts, then each element in logical order in its type's form.
    bool GetTraceActive() override { return !traceDesactivee_; }
    void SetTraceActive(bool active) override { traceDesactivee_ = !active; }
    std::string TracerAttributs(TCustomTraceur& traceur) override;
    std::string TracerContenu(bool option, TCustomTraceur& traceur) override;
    std::string Tracer(bool option, TCustomTraceur* traceur) override;
    // Empty, as the interface gives it; TexteTrace(true) is the whole trace.
    std::string TexteTrace() override { return {}; }
    std::string TexteTrace(bool drapeau);

protected:
    // Releases an element that left the array, unless the same element is
    // still stored (only owned objects are released at all).
    void libererSiOrphelin(Element& x);
    // Store and delete without releasing anything: used to move elements.
    void stocker(const Element& e, int32_t p);
    void supprimerSansLiberer(int32_t p);
    bool supprimerCaseSansLiberer(int32_t n);
    void insererSansLiberer(const Element& e, int32_t p);
    int8_t comparerElement(const Element& e, const Element& stocke) const;
    // Physical slots of the used slots, in order.
    std::vector<int32_t> casesUtilisees() const;
    void redimensionner(int32_t r);
    // The slot count that storing n slots takes: n rounded up to a page
    // (fixed arrays: n itself).
    virtual int64_t tailleArrondie(int64_t n, int32_t elementsParPage) const;
    static const TArrayTemplate& memeType(const TCustomArray& autre);

    int32_t nombreTotalElements_ = 0;
    int32_t elementsParPage_ = 0;
    intptr_t parametreComparaison_ = 0;
    intptr_t parametreComparaison2_ = 0;
    int32_t maximum_ = 0;
    bool avecDoublons_ = false;
    bool toujoursTrie_ = false;
    bool triInverse_ = false;
    bool dynamique_ = false;
    bool libererElements_ = false;
    bool temporaire_ = false;
    bool traceDesactivee_ = false;

    int32_t nombreElements_ = 0;
    std::unique_ptr<TArrayOfBit> occupation_;
    // One slot holder per slot (a struct, so that bool elements stay bytes).
    struct Case {
        Element valeur;
    };
    std::vector<Case> cases_;
};

// A dense array of a given count whose slots are all used from the start,
// without page rounding (52 weekly values, 13 monthly values).
template <class M>
class TFixedArrayTemplate : public TArrayTemplate<M> {
public:
    using Element = typename M::Element;

    // Nombre used slots, all zero; 32 per page, not dynamic, Maximum = Nombre.
    explicit TFixedArrayTemplate(int32_t nombre = 0, bool libererElements = false,
                                 bool temporaire = false);
    explicit TFixedArrayTemplate(TVierge v) : TArrayTemplate<M>(v) {}

    // Exact size; every slot is marked used again, former holes included.
    void SetNombreTotalElements(int32_t n) override;
    // Not owning: every element becomes zero and stays used.
    void Vider() override;

protected:
    int64_t tailleArrondie(int64_t n, int32_t) const override { return n; }
};

// One page of a paged array: the plain storage of the element type, under
// the class name its pages carry on a stream ("_ARRAY_CLASS_", the same for
// every element type, so that name is never registered: only the paged array
// that holds the page reads it back).
template <class M>
class TPageTableau : public TArrayTemplate<M> {
public:
    static const TClasse* Classe()
    {
        static const TClasse classe(NomClassePage, TCustomArray::Classe(),
                                    []() -> TObject* { return new TPageTableau(TVierge{}); });
        return &classe;
    }
    const TClasse* ClassType() const override { return Classe(); }

    static constexpr const char* NomClassePage = "_ARRAY_CLASS_";

    explicit TPageTableau(int32_t elementsParPage)
        : TArrayTemplate<M>(elementsParPage, true, false, false) {}
    explicit TPageTableau(TVierge v) : TArrayTemplate<M>(v) {}
};

// A paged array: a list of pages of ElementsParPage slots each, physical slot
// p lying in page p / ElementsParPage. Streams may name such arrays, so their
// classes are registered; the program itself makes none. A page empties and
// trims itself on deletions, and no element is ever released by a paged
// array or its pages (object arrays included).
//
// Every operation of the plain array is here with the same meaning, written
// over the slot operations; the pages' own options govern what happens
// inside a page.
template <class M>
class TPagedArrayTemplate : public TCustomArray, public ITracable {
public:
    using Element = typename M::Element;
    using Page = TPageTableau<M>;

    explicit TPagedArrayTemplate(int32_t elementsParPage = 32, bool dynamique = true,
                                 bool libererElements = false, bool temporaire = false);
    explicit TPagedArrayTemplate(TVierge v) : TCustomArray(v) {}
    ~TPagedArrayTemplate() override = default;

    // TCustomArray
    int32_t GetNombreTotalElements() const override;
    void SetNombreTotalElements(int32_t n) override;
    int32_t GetNombreElements() const override;
    bool GetTriInverse() const override { return triInverse_; }
    void SetTriInverse(bool b) override;
    void Serialiser(IFormatter& formatter, const TCustomFormatSerialisation* fmt) override;
    void Deserialiser(IFormatter& formatter, const TCustomFormatSerialisation* fmt) override;
    int8_t Comparer(const TCustomArray& autre) const override;
    void Vider() override;
    void AjouterTableau(const TCustomArray& autre) override;
    void RetirerTableau(const TCustomArray& autre) override;

    int32_t GetElementsParPage() const { return elementsParPage_; }
    bool GetDynamique() const { return dynamique_; }
    bool GetLibererElements() const { return libererElements_; }
    bool GetTemporaire() const { return temporaire_; }
    bool GetAvecDoublons() const { return avecDoublons_; }
    void SetAvecDoublons(bool b);
    bool GetToujoursTrie() const { return toujoursTrie_; }
    void SetToujoursTrie(bool b);
    intptr_t GetParametreComparaison() const { return parametreComparaison_; }
    void SetParametreComparaison(intptr_t v);
    intptr_t GetParametreComparaison2() const { return parametreComparaison2_; }
    void SetParametreComparaison2(intptr_t v);
    int32_t GetMaximum() const { return maximum_; }
    void SetMaximum(int32_t v) { maximum_ = v; }
    int32_t NombrePages() const { return static_cast<int32_t>(pages_.size()); }
    const Page& GetPage(int32_t k) const { return *pages_.at(static_cast<std::size_t>(k)); }

    // Storage, as in the plain array.
    int32_t IndicePhysique(int32_t n) const;
    int32_t IndiceLogique(int32_t p) const;
    // Drops the trailing pages that hold no used slot.
    void Ajuster();
    void ViderCase(int32_t p);
    bool CaseVide(int32_t p) const;
    int32_t PremiereCaseVide() const;
    int32_t CaseVideSuivante(int32_t p) const;
    // The zero value for an empty slot; ERangeError beyond the slot count.
    const Element& GetElementPhysique(int32_t p) const;
    void SetElementPhysique(const Element& e, int32_t p);
    // Element by element, through the slot operations above.
    bool SupprimerCase(int32_t n);
    bool InsererCase(int32_t p);

    const Element& GetElement(int32_t n) const;
    void SetElement(int32_t n, const Element& e);
    int32_t Ajouter(const Element& e);
    bool Retirer(const Element& e);
    void Inserer(const Element& e, int32_t indice, bool physique);
    bool SupprimerEtDecaler(int32_t indice, bool physique);
    void Supprimer(int32_t indice, bool physique);
    void Echanger(int32_t a, int32_t b, bool physique);
    void Deplacer(int32_t de, int32_t vers, bool physique);
    void Tasser();
    bool ContientDoublons() const;
    int32_t PositionInsertion(const Element& e) const;
    void TrierEntre(int32_t premier, int32_t dernier);
    void Trier();
    int8_t ComparerA(const Element& e, int32_t indice, bool physique) const;
    bool Rechercher(const Element& e, int32_t& position, int32_t debut = -1) const;
    bool RechercherDernier(const Element& e, int32_t& position, int32_t avant = -1) const;
    bool Contient(const Element& e) const;
    void Copier(const TCustomArray& source, TCustomParametre* parametre = nullptr);

    bool GetTraceActive() override { return !traceDesactivee_; }
    void SetTraceActive(bool active) override { traceDesactivee_ = !active; }
    std::string TracerAttributs(TCustomTraceur& traceur) override;
    std::string TracerContenu(bool option, TCustomTraceur& traceur) override;
    std::string Tracer(bool option, TCustomTraceur* traceur) override;
    std::string TexteTrace() override { return {}; }
    std::string TexteTrace(bool drapeau);

private:
    int8_t comparerElement(const Element& e, const Element& stocke) const;
    static const TPagedArrayTemplate& memeType(const TCustomArray& autre);
    std::vector<int32_t> casesUtilisees() const;
    std::vector<Element> elementsUtilises() const;

    int32_t elementsParPage_ = 0;
    intptr_t parametreComparaison_ = 0;
    intptr_t parametreComparaison2_ = 0;
    int32_t maximum_ = 0;
    bool avecDoublons_ = false;
    bool toujoursTrie_ = false;
    bool triInverse_ = false;
    bool dynamique_ = false;
    bool libererElements_ = false;
    bool temporaire_ = false;
    bool traceDesactivee_ = false;
    std::vector<std::unique_ptr<Page>> pages_;
};

// Declares the concrete array classes of an element type. The classes add
// nothing to the template but their name and, for the plain array, the
// factory CreerTableau (the new array is owned by the caller).
#define QZ_DECLARER_TABLEAU(Nom, Methodes)                                                  \
    extern template class TArrayTemplate<Methodes>;                                         \
    class Nom : public TArrayTemplate<Methodes> {                                           \
        QZ_CLASSE(Nom)                                                                      \
        using TArrayTemplate<Methodes>::TArrayTemplate;                                     \
        static Nom* CreerTableau(int32_t elementsParPage, bool dynamique, bool libererElements, \
                                 bool temporaire)                                           \
        {                                                                                   \
            return new Nom(elementsParPage, dynamique, libererElements, temporaire);        \
        }                                                                                   \
    };

#define QZ_DECLARER_TABLEAU_FIXE(Nom, Methodes)                                             \
    extern template class TFixedArrayTemplate<Methodes>;                                    \
    class Nom : public TFixedArrayTemplate<Methodes> {                                      \
        QZ_CLASSE(Nom)                                                                      \
        using TFixedArrayTemplate<Methodes>::TFixedArrayTemplate;                           \
    };

#define QZ_DECLARER_TABLEAU_PAGINE(Nom, Methodes)                                           \
    extern template class TPagedArrayTemplate<Methodes>;                                    \
    class Nom : public TPagedArrayTemplate<Methodes> {                                      \
        QZ_CLASSE(Nom)                                                                      \
        using TPagedArrayTemplate<Methodes>::TPagedArrayTemplate;                           \
    };
