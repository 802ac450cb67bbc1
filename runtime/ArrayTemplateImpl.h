// Member definitions of the generic array (runtime/ArrayTemplate.h). Included
// only by the runtime/ArrayInstances*.cpp units, which instantiate every
// element type once, and by the element-type units of other folders that
// instantiate their own arrays.
#pragma once

#include "runtime/ArrayTemplate.h"
#include "runtime/Serialisation.h"
#include "runtime/SysUtils.h"

#include <algorithm>
#include <utility>

namespace array_detail {
// The helpers marked noreturn let a check stand without an else: GetElement indexes cases_ right
// after erreurIndice, and Deserialiser goes on with counts it has just bounded.
[[noreturn]] void erreurFluxTableau(const char* raison);
[[noreturn]] void erreurTranstypage();
[[noreturn]] void erreurIndice(int32_t indice);
// Copier calls this before copying an element, with the element's physical slot as reserve, and
// skips the call when there is no parameter object.
void affecterReserve(TCustomParametre* parametre, int32_t reserve);

// The options every array writes at the head of its stream, in this order.
struct EnteteFlux {
    // The field order matters in the code as well as in the stream: Serialiser fills this struct
    // by position and Deserialiser unpacks it with a structured binding, so two swapped fields of
    // the same type would still compile and exchange their meanings.
    bool libererElements = false;
    // A plain array writes its slot count here. A paged array writes 0 and refuses another value
    // on reading, because its page count follows the header.
    int32_t nombreTotalElements = 0;
    bool avecDoublons = false;
    bool toujoursTrie = false;
    int32_t elementsParPage = 0;
    bool dynamique = false;
    // Both arrays narrow their intptr_t parameter to 32 bits for this field. The second comparison
    // parameter and TriInverse have no field, so reading a stream leaves the array's own values
    // for them in place.
    int32_t parametreComparaison = 0;
    int32_t maximum = 0;
};
void ecrireEntete(IFormatter& f, const EnteteFlux& entete);
// Raises EReadError on a short stream or a page size below 1.
EnteteFlux lireEntete(IFormatter& f);
[[noreturn]] void erreurParPage(int32_t elementsParPage);

// The options and counts of an array's trace.
struct AttributsTrace {
    // Filled by position from both TracerAttributs methods: five booleans, then three counts.
    // Inserting a field in the middle shifts the values after it without a compile error.
    bool libererElements, dynamique, avecDoublons, toujoursTrie, triInverse;
    int32_t elementsParPage, nombreTotalElements, nombreElements;
};
std::string tracerAttributs(TCustomTraceur& t, const AttributsTrace& a);

// The algorithms both arrays share. Each reaches the elements through the
// functions it is given, so that the plain array reads its slots in place
// and the paged array goes through its pages.

// e against a stored element: -1, 0, 1, turned round under TriInverse.
template <class M>
int8_t comparerElement(const typename M::Element& e, const typename M::Element& stocke,
                       intptr_t parametre, intptr_t parametre2, bool triInverse)
{
    // M::Comparer may return any int. Reducing it to -1, 0 or 1 before the cast matters: 256 cast
    // straight to int8_t would become 0 and read as equal. It also keeps the negation below from
    // overflowing on the smallest int.
    int c = M::Comparer(e, stocke, parametre, parametre2);
    c = c < 0 ? -1 : (c > 0 ? 1 : 0);
    return static_cast<int8_t>(triInverse ? -c : c);
}

// Bisection over logical positions 0..nombre - 1 of a sorted array;
// comparerA(i) compares the element looked for with logical position i.
// position: the equal element or the insertion place.
template <class ComparerA>
bool rechercherTrie(int32_t nombre, int32_t& position, ComparerA comparerA)
{
    // lo and hi are exclusive bounds counted from 1, so the candidates lie strictly between them.
    // With {10, 20, 30} and 25 sought: lo 0, hi 4, mid 2 compares with 20 and sets lo to 2; mid 3
    // compares with 30 and sets hi to 3. The loop stops and position is 2, the place before 30.
    int32_t lo = 0;
    int32_t hi = nombre + 1;
    // Starting at -1 makes an empty array answer false: the loop does not run and position becomes
    // 0.
    int c = -1;
    while (lo + 1 < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        c = comparerA(mid - 1);
        // An equal element passes both tests, so lo and hi meet at mid and the loop ends there.
        // Among equal neighbours the one met first by the bisection is returned, not necessarily
        // the first in order: in {5, 5, 5} the search for 5 gives position 1.
        if (c <= 0)
            hi = mid;
        if (c >= 0)
            lo = mid;
    }
    // hi is counted from 1, positions from 0. When every element is smaller, hi is still nombre +
    // 1 and position is nombre, that is, just past the end.
    position = hi - 1;
    return c == 0;
}

// Linear scan from logical position debut + 1. parcourir(visite) hands
// visite each used element in logical order until visite returns true.
template <class Parcourir, class EstEgal>
bool rechercherLineaire(int32_t debut, int32_t& position, Parcourir parcourir, EstEgal estEgal)
{
    // position stays -1 when nothing matches, and the return value is derived from it.
    position = -1;
    int32_t logique = -1;
    parcourir([&](const auto& x) {
        ++logique;
        // Elements up to and including debut are counted but not compared. A debut of -1 searches
        // from the first element; a debut of 1 starts comparing at logical position 2, which lets
        // a caller pass the last hit to find the next one.
        if (logique <= debut || !estEgal(x))
            return false;
        position = logique;
        return true;
    });
    return position >= 0;
}

// Backwards scan from logical position avant - 1 (avant -1: from the end);
// valeur(i) is the element at logical position i.
template <class Valeur, class EstEgal>
bool rechercherDernier(int32_t nombre, int32_t avant, int32_t& position, Valeur valeur, EstEgal estEgal)
{
    position = -1;
    // avant is exclusive: 3 tests positions 2, 1 and 0. A value beyond the count is brought back
    // to it, so the scan cannot read past the last element, while 0 tests nothing and gives false.
    if (avant == -1 || avant > nombre)
        avant = nombre;
    for (int32_t i = avant - 1; i >= 0; --i)
        if (estEgal(valeur(i))) {
            position = i;
            return true;
        }
    return false;
}

// Equal elements among logical positions 0..nombre - 1: neighbours only
// when sorted.
template <class Valeur, class Comparer>
bool contientDoublons(std::size_t nombre, bool trie, Valeur valeur, Comparer comparer)
{
    // Leaves early for zero or one element, where no pair exists.
    if (nombre < 2)
        return false;
    for (std::size_t i = 0; i + 1 < nombre; ++i) {
        // In sorted order equal elements are adjacent, so one comparison per element is enough;
        // otherwise each element is compared with all those after it. i + 2 cannot pass nombre,
        // because the outer loop requires i + 1 < nombre.
        const std::size_t fin = trie ? i + 2 : nombre;
        for (std::size_t j = i + 1; j < fin; ++j)
            if (comparer(valeur(i), valeur(j)) == 0)
                return true;
    }
    return false;
}

// Two arrays element by element with the other array's parameters, then by
// count (turned round under this array's TriInverse).
template <class M, class Valeur, class ValeurAutre>
int8_t comparerTableaux(std::size_t nombre, Valeur valeur, std::size_t nombreAutre, ValeurAutre valeurAutre,
                        intptr_t parametre, intptr_t parametre2, bool triInverse)
{
    // The first differing pair decides, and the counts matter only when the common part is equal.
    // {1, 5} against {1, 2, 3} gives 1 at the second pair; {1, 2} against {1, 2, 3} gives -1 from
    // the counts, or 1 when triInverse is set.
    const std::size_t m = std::min(nombre, nombreAutre);
    for (std::size_t i = 0; i < m; ++i) {
        int c = M::Comparer(valeur(i), valeurAutre(i), parametre, parametre2);
        if (c != 0)
            return static_cast<int8_t>(c < 0 ? -1 : 1);
    }
    int r = nombre > nombreAutre ? 1 : (nombre < nombreAutre ? -1 : 0);
    return static_cast<int8_t>(triInverse ? -r : r);
}

// The operations both arrays write the same way over their own slot
// operations; A is the array, plain or paged.

template <class A, class E>
int32_t positionInsertion(const A& a, const E& e)
{
    // Without sorting, a new element takes the lowest hole. In a full array PremiereCaseVide gives
    // the slot count, one past the end, and storing there makes the array grow.
    if (!a.GetToujoursTrie())
        return a.PremiereCaseVide();
    if (a.GetNombreElements() == 0)
        return 0;
    int32_t p;
    // The result of the search is ignored on purpose: p is filled in either case, with the equal
    // element or the insertion place. It is a logical position that the callers use as a slot
    // number, which holds as long as a sorted array has no holes.
    a.Rechercher(e, p, -1);
    return p;
}

template <class A, class E>
int32_t ajouter(A& a, const E& e)
{
    // Returns the physical slot taken, or -1 when duplicates are refused and an equal element is
    // already present. The array is unchanged in that case.
    int32_t trouve;
    if (!a.GetAvecDoublons() && a.Rechercher(e, trouve, -1))
        return -1;
    const int32_t p = a.PositionInsertion(e);
    // CaseVide is also true past the last slot, so adding at the end goes through
    // SetElementPhysique, which grows the array. Adding 25 to sorted {10, 20, 30} gives p = 2;
    // that slot is used, so Inserer moves 30 up and stores 25 before it.
    if (a.CaseVide(p))
        a.SetElementPhysique(e, p);
    else
        a.Inserer(e, p, true);
    return p;
}

template <class A, class E>
bool retirer(A& a, const E& e)
{
    // n is a logical index, which is why Supprimer is called with physique false. One occurrence
    // is removed: the first in an unsorted array, whichever the bisection meets in a sorted one.
    int32_t n;
    if (!a.Rechercher(e, n, -1))
        return false;
    a.Supprimer(n, false);
    return true;
}

// Inserer at a logical index: before its element, or added at the end.
template <class A, class E>
void insererLogique(A& a, const E& e, int32_t indice)
{
    // An empty array or a negative index gives -1, and Ajouter then applies its duplicate and
    // order rules. For an index past the last element the two arrays differ: the plain one gives
    // its slot count, so Inserer stores just after the last slot, while the paged one gives -1 and
    // goes through Ajouter.
    const int32_t p = a.IndicePhysique(indice);
    if (p < 0)
        a.Ajouter(e);
    else
        a.Inserer(e, p, true);
}

template <class A>
bool supprimerEtDecaler(A& a, int32_t indice, bool physique)
{
    // A logical index is translated once and the method called again with the physical one. The
    // test on p comes first so that an index without an element gives false.
    if (!physique) {
        const int32_t p = a.IndicePhysique(indice);
        return p >= 0 && a.SupprimerEtDecaler(p, true);
    }
    // SupprimerCase counts slots from 1, hence the + 1. Its result tells whether the removed slot
    // held an element, not whether a shift took place.
    return a.SupprimerCase(indice + 1);
}

// Supprimer at a logical index: with a shift when kept sorted and dynamic.
template <class A>
void supprimerLogique(A& a, int32_t indice)
{
    const int32_t p = a.IndicePhysique(indice);
    if (p < 0)
        return;
    // With both options set the gap is closed at once, so logical positions remain usable as slot
    // numbers by positionInsertion. Otherwise the slot is emptied in place and the other elements
    // keep their physical numbers.
    if (a.GetToujoursTrie() && a.GetDynamique())
        a.SupprimerEtDecaler(p, true);
    else
        a.Supprimer(p, true);
}

// Exchanges physical slots a and b, holes included. element(p) reads a
// slot, stocker(e, p) and vider(p) write one without releasing anything.
template <class M, class CaseVide, class Lire, class Stocker, class Vider>
void echanger(int32_t a, int32_t b, CaseVide caseVide, Lire element, Stocker stocker, Vider vider)
{
    using Element = typename M::Element;
    // Logical indices that found no element arrive here as -1 and are refused before anything is
    // touched.
    if (a < 0 || b < 0)
        erreurIndice(std::min(a, b));
    if (a == b)
        return;
    // Whether slot a is used, and its element, must be noted by value now: the next step
    // overwrites or empties the slot.
    const bool utiliseeA = !caseVide(a);
    const Element x = utiliseeA ? element(a) : M::Zero();
    // The explicit Element(...) takes a copy before storing. element(b) is a reference into the
    // storage, and storing into a slot past the end may move that storage.
    if (caseVide(b))
        vider(a);
    else
        stocker(Element(element(b)), a);
    // The empty state travels like a value. With 7 in slot a and a hole in b, a is emptied first
    // and 7 then stored in b. If emptying a has trimmed the array below b, the store makes it grow
    // again.
    if (utiliseeA)
        stocker(x, b);
    else
        vider(b);
}

// Moves physical slot de to vers (counted before the removal), holes
// included; supprimerCase(n) removes slot n - 1 with a shift, inserer(e, p)
// opens slot p and stores e.
template <class M, class CaseVide, class Lire, class SupprimerCase, class Inserer, class Vider>
void deplacer(int32_t de, int32_t vers, CaseVide caseVide, Lire element, SupprimerCase supprimerCase,
              Inserer inserer, Vider vider)
{
    using Element = typename M::Element;
    // Equal positions are filtered out by both Deplacer methods before they call this.
    if (de < 0 || vers < 0)
        erreurIndice(std::min(de, vers));
    const bool utilisee = !caseVide(de);
    // Copied before the removal, which shifts other elements over the slot.
    const Element x = utilisee ? element(de) : M::Zero();
    supprimerCase(de + 1);
    // Removing a slot moves the later ones down by one, so a target after it must follow. Moving
    // slot 0 to 2 in A B C D: the removal leaves B C D, vers becomes 1, and the result is B A C D,
    // with A just before the former slot 2.
    if (vers > de)
        --vers;
    // A hole is moved by inserting a zero element to open the slot and then emptying it, since
    // inserer both opens and stores.
    inserer(x, vers);
    if (!utilisee)
        vider(vers);
}

template <class A>
void trier(A& a)
{
    // The bounds passed to TrierEntre are logical and inclusive. Fewer than two elements need no
    // sort.
    const int32_t nombre = a.GetNombreElements();
    if (nombre >= 2)
        a.TrierEntre(0, nombre - 1);
}

// Sets one of the options the order depends on; a kept-sorted array sorts
// again when it changes.
template <class A, class T>
void changerCritere(A& a, T& option, T valeur)
{
    // option refers to the array's own field. An unchanged value costs no sort.
    if (valeur == option)
        return;
    // Set before sorting, because the comparisons made by Trier read this same field.
    option = valeur;
    if (a.GetToujoursTrie())
        a.Trier();
}

// Keeping sorted closes the holes, then sorts.
template <class A>
void changerToujoursTrie(A& a, bool& option, bool valeur)
{
    if (valeur == option)
        return;
    // Turning the option off changes nothing but the flag; the elements keep their order and
    // slots.
    option = valeur;
    if (valeur && a.GetNombreElements() > 0) {
        // The holes are closed before the sort because positionInsertion treats logical positions
        // as slots: 30, hole, 10 becomes 30, 10 and then 10, 30.
        a.Tasser();
        a.Trier();
    }
}

} // namespace array_detail

// A new array has no slots, and occupation_ stays null until the first resize. This is why the
// methods that consult the bits either test the pointer or run loops bounded by a slot count of 0.
template <class M>
TArrayTemplate<M>::TArrayTemplate(int32_t elementsParPage, bool dynamique, bool libererElements,
                                  bool temporaire)
    : elementsParPage_(elementsParPage),
      maximum_(INT32_MAX),
      avecDoublons_(true),
      dynamique_(dynamique),
      libererElements_(libererElements),
      temporaire_(temporaire)
{
    if (elementsParPage < 1)
        array_detail::erreurParPage(elementsParPage);
}

template <class M>
TArrayTemplate<M>::~TArrayTemplate()
{
    // An array that does not own its elements leaves them alone; the containers then free just
    // their own storage.
    if (libererElements_) {
        for (int32_t p = 0; p < nombreTotalElements_; ++p)
            if (!CaseVide(p)) {
                // The slot is emptied before libererSiOrphelin looks for other holders, otherwise
                // it would find the element in this very slot and keep it. An object held in slots
                // 0 and 3 is kept at slot 0, because slot 3 still has it, and freed once at slot
                // 3.
                Element x = std::move(cases_[p].valeur);
                cases_[p].valeur = M::Zero();
                occupation_->SetBit(p, false);
                --nombreElements_;
                libererSiOrphelin(x);
            }
    }
}

// ---------------------------------------------------------------------------
// Storage

template <class M>
int64_t TArrayTemplate<M>::tailleArrondie(int64_t n, int32_t elementsParPage) const
{
    // Rounds up to whole pages: with pages of 32, 0 stays 0, 33 gives 64 and 64 stays 64. The
    // result is 64 bits wide so that callers can see that it exceeds int32_t before they narrow
    // it.
    const int64_t e = elementsParPage < 1 ? 1 : elementsParPage;
    return (n / e + (n % e != 0 ? 1 : 0)) * e;
}

template <class M>
void TArrayTemplate<M>::redimensionner(int32_t r)
{
    // cases_ and occupation_ must keep the same length and describe the same slots. New slots hold
    // the zero element; slots cut off are dropped without M::Liberer, so Vider releases owned
    // elements before it comes here.
    cases_.resize(static_cast<std::size_t>(r), Case{M::Zero()});
    const int32_t ancien = nombreTotalElements_;
    nombreTotalElements_ = r;
    if (!occupation_)
        occupation_ = std::make_unique<TArrayOfBit>(r);
    else
        occupation_->SetTaille(r);
    // Dropped slots are forgotten: a bit kept in the last word beyond the new
    // end must not come back when the array grows again.
    if (r < ancien) {
        // If 70 slots shrink to 40 and two 32-bit words remain, bits 40 to 63 are cleared here;
        // the higher ones went with their word.
        const int32_t fin = std::min<int32_t>(ancien, occupation_->NombreMots() * 32);
        for (int32_t p = r; p < fin; ++p)
            occupation_->SetBit(p, false);
    }
    // Counted afresh because used slots may have been cut off. The test for 0 avoids asking for
    // the range 0 to -1.
    nombreElements_ = r == 0 ? 0 : occupation_->NombreBitsAUn(0, r - 1);
}

template <class M>
void TArrayTemplate<M>::SetNombreTotalElements(int32_t n)
{
    // A negative request is treated as 0.
    if (n < 0)
        n = 0;
    if (n == nombreTotalElements_)
        return;
    const int64_t r = tailleArrondie(n, elementsParPage_);
    // Thrown before anything is modified, so the array remains as it was.
    if (r > INT32_MAX)
        throw ERangeError("Nombre d'\xE9l\xE9ments trop grand : " + IntToStr(n));
    // Compared again after rounding: with pages of 32 and 64 slots, a request for 40 changes
    // nothing.
    if (r == nombreTotalElements_)
        return;
    redimensionner(static_cast<int32_t>(r));
}

template <class M>
int32_t TArrayTemplate<M>::IndicePhysique(int32_t n) const
{
    // Three kinds of answer: -1 for an empty array or a negative index, the slot count for an
    // index past the last element, otherwise the slot. With slots 0, 2 and 5 used, index 1 gives
    // slot 2.
    if (nombreElements_ == 0 || n < 0)
        return -1;
    if (n >= nombreElements_)
        return nombreTotalElements_;
    // NiemeBitAUn counts the set bits from 1, hence n + 1.
    return occupation_->NiemeBitAUn(n + 1);
}

template <class M>
int32_t TArrayTemplate<M>::IndiceLogique(int32_t p) const
{
    // The result is the number of used slots up to p, minus one. With slots 0, 2 and 5 used, p = 2
    // gives 1, and so does the hole at 3: a hole answers with the last element before it, or -1 if
    // there is none.
    if (!occupation_ || p < 0 || nombreTotalElements_ == 0)
        return -1;
    if (p >= nombreTotalElements_)
        p = nombreTotalElements_ - 1;
    return occupation_->NombreBitsAUn(0, p) - 1;
}

template <class M>
void TArrayTemplate<M>::Ajuster()
{
    // Cuts the slots after the last used one, but in whole pages: with pages of 32 and slot 40
    // used last, 41 is asked for and 64 slots remain. Without occupation_ the request is for 0
    // slots.
    const int32_t dernier = occupation_ ? occupation_->DernierBitAUn() : -1;
    SetNombreTotalElements(dernier + 1);
}

template <class M>
void TArrayTemplate<M>::ViderCase(int32_t p)
{
    // This test also covers slots out of range, and it keeps the count from being lowered twice
    // for one slot.
    if (CaseVide(p))
        return;
    --nombreElements_;
    occupation_->SetBit(p, false);
    // The zero element is put back so that an empty slot holds no trace of its former element.
    // Nothing is released here; that is up to the caller.
    cases_[p].valeur = M::Zero();
}

template <class M>
bool TArrayTemplate<M>::CaseVide(int32_t p) const
{
    // Positions outside the array count as empty. ajouter depends on this to store just past the
    // end.
    if (!occupation_ || p < 0 || p >= nombreTotalElements_)
        return true;
    return !occupation_->Bit(p);
}

template <class M>
int32_t TArrayTemplate<M>::PremiereCaseVide() const
{
    if (!occupation_)
        return nombreElements_;
    // The bits may report a position past the last slot when all slots are used; the minimum turns
    // that into the slot count.
    return std::min(occupation_->PremierBitAZero(), nombreTotalElements_);
}

template <class M>
int32_t TArrayTemplate<M>::CaseVideSuivante(int32_t p) const
{
    if (!occupation_)
        return nombreTotalElements_;
    // The search starts strictly after p, so -1 means from the first slot. Lower values are
    // treated the same way.
    if (p < -1)
        p = -1;
    if (p + 1 >= nombreTotalElements_)
        return nombreTotalElements_;
    const int32_t q = occupation_->NiemeBitAZeroApres(1, p);
    // A negative answer means that no clear bit follows, which callers see as the slot count.
    return q < 0 ? nombreTotalElements_ : q;
}

template <class M>
const typename TArrayTemplate<M>::Element& TArrayTemplate<M>::GetElementPhysique(int32_t p) const
{
    // A hole inside the range is not an error: it gives the zero element kept in empty slots.
    if (p < 0 || p >= nombreTotalElements_)
        array_detail::erreurIndice(p);
    return cases_[p].valeur;
}

template <class M>
void TArrayTemplate<M>::stocker(const Element& e, int32_t p)
{
    if (p < 0)
        array_detail::erreurIndice(p);
    // Growing may move the storage, so e must not refer to an element of this array. echanger and
    // deplacer pass copies for this reason. Growing also creates occupation_, so the bit test
    // below has something to read.
    if (p >= nombreTotalElements_)
        SetNombreTotalElements(p + 1);
    // The count rises only for a slot that was empty; replacing an element leaves it as it is.
    if (!occupation_->Bit(p)) {
        ++nombreElements_;
        occupation_->SetBit(p, true);
    }
    cases_[p].valeur = e;
    // Sorted flag protection: a hole among the used slots ends "kept sorted".
    if (toujoursTrie_ && PremiereCaseVide() < nombreElements_)
        SetToujoursTrie(false);
}

template <class M>
void TArrayTemplate<M>::SetElementPhysique(const Element& e, int32_t p)
{
    if constexpr (M::Possede) {
        // Storing the element already present must not release it, hence the inequality. The test
        // is compiled only for element types that can be owned.
        if (!CaseVide(p) && libererElements_ && !(cases_[p].valeur == e)) {
            // The old element is saved, overwritten, and then released if no other slot holds it.
            // Releasing it first would leave the slot pointing to a freed object while stocker
            // runs.
            Element x = cases_[p].valeur;
            stocker(e, p);
            libererSiOrphelin(x);
            return;
        }
    }
    stocker(e, p);
}

template <class M>
void TArrayTemplate<M>::libererSiOrphelin(Element& x)
{
    if constexpr (M::Possede) {
        // The caller must already have taken x out of its own slot, otherwise the scan below finds
        // it there and it is not freed.
        if (!libererElements_ || x == M::Zero())
            return;
        // The same object may sit in several slots, and the last one to go frees it. The scan
        // covers every slot, so each release costs time proportional to the slot count.
        for (int32_t p = 0; p < nombreTotalElements_; ++p)
            if (occupation_->Bit(p) && cases_[p].valeur == x)
                return;
        M::Liberer(x);
    } else {
        (void)x;
    }
}

template <class M>
bool TArrayTemplate<M>::supprimerCaseSansLiberer(int32_t n)
{
    // n counts from 1. The result tells whether the slot was used, so removing a hole shifts the
    // rest and still gives false.
    const int32_t s = n - 1;
    if (s < 0 || s >= nombreTotalElements_)
        return false;
    // In an empty array this asks for index -1 and gets -1, which the next test turns into false.
    const int32_t l = IndicePhysique(nombreElements_ - 1);
    if (l < s)
        return false;
    const bool utilisee = !CaseVide(s);
    if (l > s) {
        // Moves slots s + 1 to l down by one, holes included. In A, hole, B, C with n = 2, the
        // result is A, B, C and the count stays 3.
        std::move(cases_.begin() + s + 1, cases_.begin() + l + 1, cases_.begin() + s);
        cases_[l].valeur = M::Zero();
        // The occupancy bits make the same shift as the values; doing one without the other would
        // attach bits to the wrong slots.
        occupation_->SupprimerBit(s);
        if (utilisee)
            --nombreElements_;
        // The shifting case trims the array even when it is not dynamic, while removing the last
        // used slot trims it only when it is.
        Ajuster();
    } else {
        supprimerSansLiberer(s);
    }
    return utilisee;
}

template <class M>
bool TArrayTemplate<M>::SupprimerCase(int32_t n)
{
    const int32_t s = n - 1;
    if constexpr (M::Possede) {
        if (libererElements_ && !CaseVide(s)) {
            // Saved before the shift overwrites it and released only after it has left the array.
            // A position out of range counts as empty, so it skips this branch and gives false
            // below.
            Element x = cases_[s].valeur;
            const bool r = supprimerCaseSansLiberer(n);
            libererSiOrphelin(x);
            return r;
        }
    }
    return supprimerCaseSansLiberer(n);
}

template <class M>
bool TArrayTemplate<M>::InsererCase(int32_t p)
{
    if (p < 0 || p >= nombreTotalElements_)
        return false;
    // Nothing has to move when p lies after the last used slot, since the slot is then already
    // empty.
    const int32_t l = IndicePhysique(nombreElements_ - 1);
    if (p <= l) {
        // The caller has made sure that slot l + 1 exists.
        if (l + 1 >= nombreTotalElements_)
            SetNombreTotalElements(l + 2);
        // Source and target overlap with the target higher, so the copy runs from the end. With A
        // B C and a free slot, p = 1 gives A, hole, B, C.
        std::move_backward(cases_.begin() + p, cases_.begin() + l + 1, cases_.begin() + l + 2);
        cases_[p].valeur = M::Zero();
        // Shifts the occupancy bits with the values. nombreElements_ is left alone because no
        // element has been added yet; stocker counts it when it fills the slot.
        occupation_->InsererBit(p);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Elements by logical index

template <class M>
const typename TArrayTemplate<M>::Element& TArrayTemplate<M>::GetElement(int32_t n) const
{
    // Checked before the translation, because IndicePhysique answers the slot count for an index
    // past the end, and that is no valid place in cases_.
    if (n < 0 || n >= nombreElements_)
        array_detail::erreurIndice(n);
    return cases_[IndicePhysique(n)].valeur;
}

template <class M>
void TArrayTemplate<M>::SetElement(int32_t n, const Element& e)
{
    if (n < 0 || n >= nombreElements_)
        array_detail::erreurIndice(n);
    // Goes through SetElementPhysique, so an owned element that is replaced is released when no
    // other slot holds it.
    SetElementPhysique(e, IndicePhysique(n));
}

// ---------------------------------------------------------------------------
// Comparison and search

template <class M>
int8_t TArrayTemplate<M>::comparerElement(const Element& e, const Element& stocke) const
{
    return array_detail::comparerElement<M>(e, stocke, parametreComparaison_, parametreComparaison2_,
                                            triInverse_);
}

template <class M>
int8_t TArrayTemplate<M>::ComparerA(const Element& e, int32_t indice, bool physique) const
{
    // -2 stands for an empty slot and cannot be confused with a comparison result, which is -1, 0
    // or 1.
    const int32_t p = physique ? indice : IndicePhysique(indice);
    if (CaseVide(p))
        return -2;
    return comparerElement(e, cases_[p].valeur);
}

template <class M>
bool TArrayTemplate<M>::Rechercher(const Element& e, int32_t& position, int32_t debut) const
{
    // Equality means a comparison result of 0 under the current parameters, not operator==.
    auto estEgal = [&](const Element& x) { return comparerElement(e, x) == 0; };
    if (!toujoursTrie_)
        return array_detail::rechercherLineaire(
            debut, position,
            [this](auto visite) {
                // The loop stops when visite returns true. On a new array the slot count is 0, so
                // occupation_ is not read while null.
                for (int32_t p = 0; p < nombreTotalElements_; ++p)
                    if (occupation_->Bit(p) && visite(cases_[p].valeur))
                        return;
            },
            estEgal);
    // Without holes a logical index is the physical one.
    const bool dense = nombreElements_ == 0 || IndicePhysique(nombreElements_ - 1) == nombreElements_ - 1;
    // position is a logical index in both branches; debut plays no part in the sorted one. dense
    // saves looking up a bit at each step: three elements in slots 0 to 2 are dense, while in
    // slots 0, 2 and 3 the last one sits at 3 rather than 2, and ComparerA must translate.
    return array_detail::rechercherTrie(nombreElements_, position, [&](int32_t i) -> int {
        return dense ? comparerElement(e, cases_[i].valeur) : ComparerA(e, i, false);
    });
}

template <class M>
bool TArrayTemplate<M>::RechercherDernier(const Element& e, int32_t& position, int32_t avant) const
{
    // A sorted array uses the ordinary bisection: avant is ignored, and with several equal
    // elements the result is one of them, not necessarily the last.
    if (toujoursTrie_)
        return Rechercher(e, position, -1);
    // The list maps logical positions to slots, so the backward scan needs no bit search per step.
    const std::vector<int32_t> u = casesUtilisees();
    return array_detail::rechercherDernier(
        nombreElements_, avant, position,
        [&](int32_t i) -> const Element& { return cases_[u[static_cast<std::size_t>(i)]].valeur; },
        [&](const Element& x) { return comparerElement(e, x) == 0; });
}

template <class M>
bool TArrayTemplate<M>::Contient(const Element& e) const
{
    int32_t p;
    return Rechercher(e, p, -1);
}

template <class M>
int32_t TArrayTemplate<M>::PositionInsertion(const Element& e) const
{
    return array_detail::positionInsertion(*this, e);
}

template <class M>
std::vector<int32_t> TArrayTemplate<M>::casesUtilisees() const
{
    std::vector<int32_t> r;
    r.reserve(static_cast<std::size_t>(nombreElements_));
    // Slots come out in ascending order, so r[i] is the slot of logical index i. The loop ends
    // once all elements have been found, which relies on nombreElements_ matching the bits.
    for (int32_t p = 0; p < nombreTotalElements_ && static_cast<int32_t>(r.size()) < nombreElements_; ++p)
        if (occupation_->Bit(p))
            r.push_back(p);
    return r;
}

template <class M>
bool TArrayTemplate<M>::ContientDoublons() const
{
    // Avoids building the list when no pair can exist.
    if (nombreElements_ < 2)
        return false;
    const std::vector<int32_t> u = casesUtilisees();
    return array_detail::contientDoublons(
        u.size(), toujoursTrie_, [&](std::size_t i) -> const Element& { return cases_[u[i]].valeur; },
        [this](const Element& a, const Element& b) { return comparerElement(a, b); });
}

// ---------------------------------------------------------------------------
// Additions and deletions

template <class M>
int32_t TArrayTemplate<M>::Ajouter(const Element& e)
{
    return array_detail::ajouter(*this, e);
}

template <class M>
bool TArrayTemplate<M>::Retirer(const Element& e)
{
    return array_detail::retirer(*this, e);
}

template <class M>
void TArrayTemplate<M>::insererSansLiberer(const Element& e, int32_t i)
{
    if (i < 0)
        array_detail::erreurIndice(i);
    // When the last slot is used, one more is requested so that the shift in InsererCase has
    // somewhere to go.
    if (nombreElements_ > 0 && IndicePhysique(nombreElements_ - 1) == nombreTotalElements_ - 1)
        SetNombreTotalElements(nombreTotalElements_ + 1);
    // The result is ignored: for a slot past the end nothing needs opening, and stocker then grows
    // the array up to it, leaving holes in between.
    InsererCase(i);
    stocker(e, i);
}

template <class M>
void TArrayTemplate<M>::Inserer(const Element& e, int32_t indice, bool physique)
{
    if (!physique) {
        array_detail::insererLogique(*this, e, indice);
        return;
    }
    // The slot opened is empty: nothing is replaced, nothing released.
    insererSansLiberer(e, indice);
}

template <class M>
bool TArrayTemplate<M>::SupprimerEtDecaler(int32_t indice, bool physique)
{
    return array_detail::supprimerEtDecaler(*this, indice, physique);
}

template <class M>
void TArrayTemplate<M>::supprimerSansLiberer(int32_t p)
{
    // Empties the slot without freeing. Trimming cuts at the end only, so the physical numbers of
    // the remaining elements do not change.
    ViderCase(p);
    if (dynamique_)
        Ajuster();
}

template <class M>
void TArrayTemplate<M>::Supprimer(int32_t indice, bool physique)
{
    if (!physique) {
        array_detail::supprimerLogique(*this, indice);
        return;
    }
    // An empty slot has nothing to release, but a dynamic array may still trim its end.
    if (CaseVide(indice)) {
        supprimerSansLiberer(indice);
        return;
    }
    // The element is kept aside because emptying erases it, and it is released last so that the
    // search for other holders does not meet this slot.
    Element x = cases_[indice].valeur;
    supprimerSansLiberer(indice);
    libererSiOrphelin(x);
}

template <class M>
void TArrayTemplate<M>::Echanger(int32_t a, int32_t b, bool physique)
{
    if (!physique) {
        // Both indices are translated before the exchange, since emptying a slot changes the
        // logical numbering.
        Echanger(IndicePhysique(a), IndicePhysique(b), true);
        return;
    }
    // Built on stocker and supprimerSansLiberer, which free nothing. Halfway through an exchange
    // with a hole the element is in no slot, and the releasing versions would take it for an
    // orphan.
    array_detail::echanger<M>(
        a, b, [this](int32_t p) { return CaseVide(p); },
        [this](int32_t p) -> const Element& { return cases_[p].valeur; },
        [this](const Element& e, int32_t p) { stocker(e, p); },
        [this](int32_t p) { supprimerSansLiberer(p); });
}

template <class M>
void TArrayTemplate<M>::Deplacer(int32_t de, int32_t vers, bool physique)
{
    if (de == vers)
        return;
    if (!physique) {
        Deplacer(IndicePhysique(de), IndicePhysique(vers), true);
        return;
    }
    // The versions without release are needed here: between removal and insertion the moved
    // element is in no slot, and SupprimerCase would free it in an owning array.
    array_detail::deplacer<M>(
        de, vers, [this](int32_t p) { return CaseVide(p); },
        [this](int32_t p) -> const Element& { return cases_[p].valeur; },
        [this](int32_t n) { supprimerCaseSansLiberer(n); },
        [this](const Element& e, int32_t p) { insererSansLiberer(e, p); },
        [this](int32_t p) { supprimerSansLiberer(p); });
}

template <class M>
void TArrayTemplate<M>::Tasser()
{
    // If the first hole comes at or after the element count, the elements already fill the first
    // slots and nothing has to move.
    if (nombreElements_ == 0 || PremiereCaseVide() >= nombreElements_)
        return;
    // Every used slot moves down over the holes, keeping its order; then the
    // slot count shrinks to the last used slot, as each shifting deletion does.
    int32_t d = 0;
    for (int32_t p = 0; p < nombreTotalElements_; ++p)
        if (occupation_->Bit(p)) {
            // d counts the elements placed so far and does not pass p. When they differ, slot d is
            // empty, so no element is overwritten: A, hole, B, hole, C places B in 1 and C in 2.
            // The element count does not change.
            if (p != d) {
                cases_[d].valeur = std::move(cases_[p].valeur);
                cases_[p].valeur = M::Zero();
                occupation_->SetBit(d, true);
                occupation_->SetBit(p, false);
            }
            ++d;
        }
    Ajuster();
}

// ---------------------------------------------------------------------------
// Sorting

namespace array_detail {

// The quicksort of every array, on logical positions premier..dernier:
// valeur(i) is the element at logical position i, comparer(a, b) -1, 0, 1.
// It recurses into the smaller part only, so its depth stays logarithmic;
// the parts are independent, so the resulting order is that of the plain
// algorithm.
template <class Valeur, class Comparer>
void trierRapide(int32_t premier, int32_t dernier, Valeur valeur, Comparer comparer)
{
    struct Intervalle {
        int32_t premier, dernier;
    };
    // An explicit stack of inclusive ranges still to be sorted replaces the recursive calls.
    std::vector<Intervalle> pile{{premier, dernier}};
    while (!pile.empty()) {
        auto [f, l] = pile.back();
        pile.pop_back();
        while (f < l) {
            int32_t i = f;
            int32_t j = l;
            // The pivot is copied, not referenced: a swap may move the element at the middle
            // position during the pass. Writing the middle as f + (l - f) / 2 keeps the sum from
            // overflowing.
            const auto x = valeur(f + (l - f) / 2);
            do {
                // Both scans stop on an element equal to the pivot, which keeps them inside the
                // range without a bounds test, provided the comparison is consistent. Equal
                // elements may be swapped, so their relative order is not preserved.
                while (comparer(x, valeur(i)) > 0)
                    ++i;
                while (comparer(x, valeur(j)) < 0)
                    --j;
                if (i <= j) {
                    if (i != j)
                        std::swap(valeur(i), valeur(j));
                    // Both indices move past the pair. In 3 1 2 the pivot is 1: i stays at 0, j
                    // comes down to 1, the swap gives 1 3 2, and the pass ends with j = 0 and i =
                    // 1. What remains is the range 1 to 2.
                    ++i;
                    --j;
                }
            } while (i <= j);
            // Left part f..j, right part i..l: keep the smaller for later.
            if (j - f < l - i) {
                // A range of a single element is already sorted and is not pushed.
                if (f < j)
                    pile.push_back({f, j});
                f = i;
            } else {
                if (i < l)
                    pile.push_back({i, l});
                l = j;
            }
        }
    }
}

} // namespace array_detail

template <class M>
void TArrayTemplate<M>::TrierEntre(int32_t premier, int32_t dernier)
{
    // Invalid bounds are ignored without an error, as is a range of one element. The bounds are
    // logical and inclusive.
    if (premier < 0 || dernier >= nombreElements_ || premier >= dernier)
        return;
    // The quicksort permutes the elements among the used slots; it works on
    // their physical numbers and exchanges values in place, so nothing is
    // released and the holes stay where they are.
    const std::vector<int32_t> u = casesUtilisees();
    // u[i] translates a logical position into its slot. The swaps act on the values alone, so the
    // occupancy bits and the count stay right.
    array_detail::trierRapide(
        premier, dernier, [&](int32_t i) -> Element& { return cases_[u[i]].valeur; },
        [this](const Element& a, const Element& b) { return comparerElement(a, b); });
}

template <class M>
void TArrayTemplate<M>::Trier()
{
    array_detail::trier(*this);
}

// ---------------------------------------------------------------------------
// Options

template <class M>
void TArrayTemplate<M>::SetAvecDoublons(bool b)
{
    if (b == avecDoublons_)
        return;
    // Turning duplicates off is refused while the array contains some: with {4, 4} the option
    // stays true. Turning them on needs no scan.
    avecDoublons_ = b || ContientDoublons();
}

template <class M>
void TArrayTemplate<M>::SetToujoursTrie(bool b)
{
    array_detail::changerToujoursTrie(*this, toujoursTrie_, b);
}

template <class M>
void TArrayTemplate<M>::SetTriInverse(bool b)
{
    array_detail::changerCritere(*this, triInverse_, b);
}

template <class M>
void TArrayTemplate<M>::SetParametreComparaison(intptr_t v)
{
    array_detail::changerCritere(*this, parametreComparaison_, v);
}

template <class M>
void TArrayTemplate<M>::SetParametreComparaison2(intptr_t v)
{
    array_detail::changerCritere(*this, parametreComparaison2_, v);
}

// ---------------------------------------------------------------------------
// Whole arrays

template <class M>
const TArrayTemplate<M>& TArrayTemplate<M>::memeType(const TCustomArray& autre)
{
    // A fixed array of the same element type passes, since it derives from this template; an array
    // of another element type raises the cast error.
    const auto* a = dynamic_cast<const TArrayTemplate<M>*>(&autre);
    if (a == nullptr)
        array_detail::erreurTranstypage();
    return *a;
}

template <class M>
int8_t TArrayTemplate<M>::Comparer(const TCustomArray& autre) const
{
    const TArrayTemplate& o = memeType(autre);
    // Holes do not count in the comparison: A, hole, B equals A, B.
    const std::vector<int32_t> u = casesUtilisees();
    const std::vector<int32_t> v = o.casesUtilisees();
    return array_detail::comparerTableaux<M>(
        u.size(), [&](std::size_t i) -> const Element& { return cases_[u[i]].valeur; }, v.size(),
        [&](std::size_t i) -> const Element& { return o.cases_[v[i]].valeur; }, o.parametreComparaison_,
        o.parametreComparaison2_, triInverse_);
}

template <class M>
void TArrayTemplate<M>::Vider()
{
    if (libererElements_) {
        // The bound is read once although Supprimer may shorten a dynamic array on the way.
        // CaseVide answers true for slots that have gone, so they are skipped.
        const int32_t total = nombreTotalElements_;
        for (int32_t p = 0; p < total; ++p)
            if (!CaseVide(p))
                Supprimer(p, true);
    }
    // For an array that does not own its elements this alone empties it; otherwise the elements
    // have already been released above.
    SetNombreTotalElements(0);
}

template <class M>
void TArrayTemplate<M>::AjouterTableau(const TCustomArray& autre)
{
    const TArrayTemplate& o = memeType(autre);
    // A copy first: the other array may be this one.
    std::vector<Element> elements;
    for (int32_t p : o.casesUtilisees())
        elements.push_back(o.cases_[p].valeur);
    // Each element goes through Ajouter, so it may fill a hole, take its sorted place, or be left
    // out as a duplicate.
    for (const Element& e : elements)
        Ajouter(e);
}

template <class M>
void TArrayTemplate<M>::RetirerTableau(const TCustomArray& autre)
{
    const TArrayTemplate& o = memeType(autre);
    // Copied first because the removals below may alter the array being read when both are the
    // same.
    std::vector<Element> elements;
    for (int32_t p : o.casesUtilisees())
        elements.push_back(o.cases_[p].valeur);
    for (const Element& e : elements)
        Retirer(e);
}

template <class M>
void TArrayTemplate<M>::Copier(const TCustomArray& source, TCustomParametre* parametre)
{
    const TArrayTemplate& s = memeType(source);
    // Copying an array onto itself would otherwise empty it in the next step.
    if (&s == this)
        return;
    // Must come before libererElements_ changes, since the old value decides whether the present
    // elements are freed.
    Vider();
    // The copy holds the same objects as the source: an object array copy
    // never owns them, or both arrays would free them.
    libererElements_ = M::Possede ? false : s.libererElements_;
    // Set before the slots are created, because the slot count is rounded to this page size.
    elementsParPage_ = s.elementsParPage_;
    parametreComparaison_ = s.parametreComparaison_;
    parametreComparaison2_ = s.parametreComparaison2_;
    avecDoublons_ = s.avecDoublons_;
    // The options are assigned directly rather than through their setters, so no sort or duplicate
    // scan runs while the array is empty.
    toujoursTrie_ = s.toujoursTrie_;
    triInverse_ = s.triInverse_;
    dynamique_ = s.dynamique_;
    SetNombreTotalElements(s.nombreTotalElements_);
    // Each element goes to the slot it had in the source, so the holes are reproduced as well.
    for (int32_t p : s.casesUtilisees()) {
        if (parametre != nullptr)
            array_detail::affecterReserve(parametre, p);
        stocker(M::Copier(s.cases_[p].valeur, parametre), p);
    }
}

// ---------------------------------------------------------------------------
// Fixed arrays

template <class M>
TFixedArrayTemplate<M>::TFixedArrayTemplate(int32_t nombre, bool libererElements, bool temporaire)
    : TArrayTemplate<M>(32, false, libererElements, temporaire)
{
    // The page size given to the base does not round this count: the class has its own
    // SetNombreTotalElements, which takes n exactly.
    SetNombreTotalElements(nombre);
    this->SetMaximum(nombre);
}

template <class M>
void TFixedArrayTemplate<M>::SetNombreTotalElements(int32_t n)
{
    if (n < 0)
        n = 0;
    if (n == this->nombreTotalElements_)
        return;
    this->redimensionner(n);
    // In a fixed array every slot counts as used, including new ones that hold the zero element.
    // Logical and physical indices are therefore the same after a resize.
    for (int32_t p = 0; p < n; ++p)
        this->occupation_->SetBit(p, true);
    this->nombreElements_ = n;
}

template <class M>
void TFixedArrayTemplate<M>::Vider()
{
    // When the array owns its elements, the general method frees them and takes the slot count to
    // 0. Otherwise the slots stay in use and their values alone go back to zero.
    if (this->libererElements_) {
        TArrayTemplate<M>::Vider();
        return;
    }
    for (auto& c : this->cases_)
        c.valeur = M::Zero();
}

// ---------------------------------------------------------------------------
// Stream (docs/formats/array-stream.md)

namespace array_detail {
// Raises EReadError when the last read delivered fewer bytes than asked.
void verifierLecture(IFormatter& f, int32_t lus, int32_t attendus);
bool lireBooleen(IFormatter& f);
int32_t lireInteger(IFormatter& f);
// Lets Deserialiser compare a count from the stream with what is left to read before it allocates
// storage for it.
int64_t octetsRestants(IFormatter& f);
} // namespace array_detail

template <class M>
void TArrayTemplate<M>::Serialiser(IFormatter& f, const TCustomFormatSerialisation* h)
{
    // The values follow the field order of EnteteFlux.
    array_detail::ecrireEntete(f, {libererElements_, nombreTotalElements_, avecDoublons_, toujoursTrie_,
                                   elementsParPage_, dynamique_, static_cast<int32_t>(parametreComparaison_),
                                   maximum_});
    // After the header come the element count, one boolean per slot, then the slot number and
    // value of each used slot. For A, hole, B in three slots: 2, true, false, true, 0, A, 2, B.
    f.EcrireInteger(nombreElements_);
    for (int32_t p = 0; p < nombreTotalElements_; ++p)
        f.EcrireBooleen(occupation_->Bit(p));
    for (int32_t p = 0; p < nombreTotalElements_; ++p)
        if (occupation_->Bit(p)) {
            f.EcrireInteger(p);
            M::Ecrire(cases_[p].valeur, f, h);
        }
}

template <class M>
void TArrayTemplate<M>::Deserialiser(IFormatter& f, const TCustomFormatSerialisation* h)
{
    using namespace array_detail;
    // Everything is read into new storage and checked before the array takes
    // it: a malformed stream raises EReadError and leaves the array as it was.
    const EnteteFlux entete = lireEntete(f);
    // Unpacked in the field order of EnteteFlux; the names here do not have to match the fields,
    // so the order alone links them.
    const auto [liberer, total, doublons, trie, parPage, dynamique, parametre, maximum] = entete;
    if (total < 0)
        erreurFluxTableau("nombre de cases n\xE9gatif");
    // Each slot takes one occupancy byte after the 4-byte count. Writers
    // always write a whole number of pages; storage would round another count
    // up, which is bounded too so that a huge page size allocates nothing.
    const int64_t taille = tailleArrondie(total, parPage);
    // Computed in 64 bits so that a count near the int32_t limit cannot wrap and pass the test.
    if (int64_t(total) + 4 > octetsRestants(f))
        erreurFluxTableau("nombre de cases au-del\xE0 de la fin du flux");
    // The padding added by rounding is limited to 65536 slots: one slot with a page size of
    // 1000000 would ask for 999999 more and is refused.
    if (taille - total > 65536)
        erreurFluxTableau("nombre d'\xE9l\xE9ments par page incorrect");
    const int32_t nombre = lireInteger(f);
    if (nombre < 0 || nombre > total)
        erreurFluxTableau("nombre d'\xE9l\xE9ments incorrect");
    // Sized to the rounded count, while the stream describes just the first total slots. The
    // padding slots stay empty.
    auto occupation = std::make_unique<TArrayOfBit>(static_cast<int32_t>(taille));
    for (int32_t p = 0; p < total; ++p)
        if (lireBooleen(f))
            occupation->SetBit(p, true);
    // The count and the bits must agree, because the loop below reads exactly that many elements
    // and nombreElements_ is taken from this count.
    if (occupation->NombreBitsAUn() != nombre)
        erreurFluxTableau("nombre d'\xE9l\xE9ments diff\xE9rent des cases occup\xE9" "es");
    // Each element takes at least the four bytes of its slot number, which bounds the count before
    // the values are read.
    if (int64_t(nombre) * 4 > octetsRestants(f))
        erreurFluxTableau("\xE9l\xE9ments au-del\xE0 de la fin du flux");
    std::vector<Case> cases(static_cast<std::size_t>(taille), Case{M::Zero()});
    int32_t precedente = -1;
    int32_t lus = 0;
    try {
        for (; lus < nombre; ++lus) {
            const int32_t p = lireInteger(f);
            // Slot numbers must rise strictly and name occupied slots. Since there are as many
            // numbers as occupied slots, each such slot then receives exactly one value.
            if (p <= precedente || p >= total || !occupation->Bit(p))
                erreurFluxTableau("num\xE9ro de case incorrect");
            cases[p].valeur = M::Lire(f, h);
            precedente = p;
        }
    } catch (...) {
        // The elements read so far are not yet in the array, so they are handed back here before
        // the error goes on. Occupied slots not reached yet hold the zero element, and
        // AbandonnerLu is called for those too.
        if constexpr (M::Possede)
            for (int32_t p = 0; p < total; ++p)
                if (occupation->Bit(p))
                    M::AbandonnerLu(cases[p].valeur);
        throw;
    }
    // The elements this array owned and no longer holds are released.
    std::vector<Element> anciens;
    // Collected while cases_ and libererElements_ still describe the old content.
    if constexpr (M::Possede)
        if (libererElements_)
            for (int32_t p : casesUtilisees())
                anciens.push_back(cases_[p].valeur);
    // From here the new state is taken over field by field, without the setters, which could sort
    // or scan a half-changed array.
    libererElements_ = liberer;
    avecDoublons_ = doublons;
    toujoursTrie_ = trie;
    elementsParPage_ = parPage;
    dynamique_ = dynamique;
    parametreComparaison_ = parametre;
    maximum_ = maximum;
    cases_ = std::move(cases);
    occupation_ = std::move(occupation);
    nombreTotalElements_ = static_cast<int32_t>(taille);
    nombreElements_ = nombre;
    if constexpr (M::Possede) {
        // libererSiOrphelin does nothing unless the array owns its elements, and the stream may
        // have just cleared that option. It is switched on for the release of the old elements,
        // then restored.
        const bool possede = libererElements_;
        libererElements_ = true;
        for (Element& x : anciens) {
            // An object held in several old slots appears several times in the list and must be
            // freed once. In X, Y, X the third entry finds an equal one before it and is skipped.
            // The loop stops at the entry's own address.
            bool dejaLibere = false;
            for (const Element& y : anciens) {
                if (&y == &x)
                    break;
                dejaLibere = dejaLibere || y == x;
            }
            if (!dejaLibere)
                libererSiOrphelin(x);
        }
        libererElements_ = possede;
    }
}

// ---------------------------------------------------------------------------
// Trace

namespace array_detail {

// One element in its type's form: the "Element" tag with the type name, then
// one level deeper the "Valeur" line; types with a form of their own give
// TracerElement.
template <class M>
std::string tracerElement(const typename M::Element& e, bool option, TCustomTraceur& t)
{
    // Decided at compile time: an element type without TracerElement needs no stub, and its branch
    // is not compiled.
    if constexpr (requires { M::TracerElement(e, option, t); }) {
        return M::TracerElement(e, option, t);
    } else {
        std::string r = t.OuvrirBalise("Element", M::NomType);
        const int32_t niveau = t.Niveau();
        // The level is raised for the value line alone and restored before the closing tag, so
        // both tags stand at the same depth.
        t.SetNiveau(niveau + 1);
        r += t.TracerValeur("Valeur", M::TexteValeur(e));
        t.SetNiveau(niveau);
        return r + t.FermerBalise("Element");
    }
}

} // namespace array_detail

template <class M>
std::string TArrayTemplate<M>::TracerAttributs(TCustomTraceur& t)
{
    if (traceDesactivee_)
        return {};
    return array_detail::tracerAttributs(t, {libererElements_, dynamique_, avecDoublons_, toujoursTrie_,
                                             triInverse_, elementsParPage_, nombreTotalElements_,
                                             nombreElements_});
}

template <class M>
std::string TArrayTemplate<M>::TracerContenu(bool option, TCustomTraceur& t)
{
    if (traceDesactivee_)
        return {};
    std::string r;
    // The trace lists the elements in logical order and leaves out the holes.
    for (int32_t p : casesUtilisees())
        r += array_detail::tracerElement<M>(cases_[static_cast<size_t>(p)].valeur, option, t);
    return r;
}

template <class M>
std::string TArrayTemplate<M>::Tracer(bool option, TCustomTraceur* t)
{
    return TracerObjetStandard(*this, this->ClassName(), option, t);
}

template <class M>
std::string TArrayTemplate<M>::TexteTrace(bool drapeau)
{
    return drapeau ? Tracer(false, nullptr) : std::string();
}

// The one instantiation of the plain and the fixed array of an element type,
// with their class definitions.
#define QZ_INSTANCIER_TABLEAUX(Plain, Fixe, Methodes) \
    template class TArrayTemplate<Methodes>;           \
    template class TFixedArrayTemplate<Methodes>;      \
    QZ_DEFINIR_CLASSE(Plain, TCustomArray)             \
    QZ_DEFINIR_CLASSE(Fixe, TCustomArray)

// ---------------------------------------------------------------------------
// The paged array

template <class M>
TPagedArrayTemplate<M>::TPagedArrayTemplate(int32_t elementsParPage, bool dynamique,
                                            bool libererElements, bool temporaire)
    : elementsParPage_(elementsParPage),
      maximum_(INT32_MAX),
      avecDoublons_(true),
      dynamique_(dynamique),
      libererElements_(libererElements),
      temporaire_(temporaire)
{
    // Physical slot p is found in page p / elementsParPage_ at place p % elementsParPage_, so a
    // page size of 0 would divide by zero.
    if (elementsParPage < 1)
        array_detail::erreurParPage(elementsParPage);
}

template <class M>
int32_t TPagedArrayTemplate<M>::GetNombreTotalElements() const
{
    // Each page counts as full size even if it has trimmed its own slots: three pages of 32 give
    // 96. The numbering of the following pages depends on it.
    return static_cast<int32_t>(pages_.size()) * elementsParPage_;
}

template <class M>
void TPagedArrayTemplate<M>::SetNombreTotalElements(int32_t n)
{
    if (n < 0)
        n = 0;
    const int32_t e = elementsParPage_ < 1 ? 1 : elementsParPage_;
    // The page count is rounded up: with pages of 32, 33 slots take two pages. Dividing before
    // adding avoids overflow for a large n.
    const std::size_t k = static_cast<std::size_t>(n / e + (n % e != 0 ? 1 : 0));
    // Shrinking destroys whole pages from the end with whatever they still hold; the pages before
    // them are not touched.
    while (pages_.size() > k)
        pages_.pop_back();
    while (pages_.size() < k)
        pages_.push_back(std::make_unique<Page>(e));
}

template <class M>
int32_t TPagedArrayTemplate<M>::GetNombreElements() const
{
    // Summed at each call, not cached, so a page can change its content without informing the
    // array.
    int32_t n = 0;
    for (const auto& page : pages_)
        n += page->GetNombreElements();
    return n;
}

template <class M>
int32_t TPagedArrayTemplate<M>::IndicePhysique(int32_t n) const
{
    if (pages_.empty() || n < 0)
        return -1;
    // Each page passed over takes its element count off n. With pages of 32 holding 3 and 5
    // elements, index 4 becomes 1 in the second page, and that page's slot is raised by 32.
    for (std::size_t k = 0; k < pages_.size(); ++k) {
        const int32_t c = pages_[k]->GetNombreElements();
        if (n < c)
            return pages_[k]->IndicePhysique(n) + static_cast<int32_t>(k) * elementsParPage_;
        n -= c;
    }
    // An index past the last element gives -1 here, where the plain array gives its slot count.
    return -1;
}

template <class M>
int32_t TPagedArrayTemplate<M>::IndiceLogique(int32_t p) const
{
    if (p < 0 || pages_.empty())
        return -1;
    if (p >= GetNombreTotalElements())
        return GetNombreElements() - 1;
    const std::size_t k = static_cast<std::size_t>(p / elementsParPage_);
    int32_t avant = 0;
    // Elements of the earlier pages come first. If p falls before the first element of its page,
    // the page answers -1 and the result is the last element before it.
    for (std::size_t i = 0; i < k; ++i)
        avant += pages_[i]->GetNombreElements();
    return avant + pages_[k]->IndiceLogique(p % elementsParPage_);
}

template <class M>
void TPagedArrayTemplate<M>::Ajuster()
{
    // Empty pages are dropped from the end only. One in the middle must stay, because a page's
    // rank fixes the physical numbers of its slots.
    while (!pages_.empty() && pages_.back()->GetNombreElements() == 0)
        pages_.pop_back();
}

template <class M>
void TPagedArrayTemplate<M>::ViderCase(int32_t p)
{
    if (p < 0 || p >= GetNombreTotalElements())
        return;
    // Goes through the page's own Supprimer, so the page applies its own rules on release and
    // trimming. The array's page list does not change here.
    pages_[static_cast<std::size_t>(p / elementsParPage_)]->Supprimer(p % elementsParPage_, true);
}

template <class M>
bool TPagedArrayTemplate<M>::CaseVide(int32_t p) const
{
    if (p < 0 || p >= GetNombreTotalElements())
        return true;
    return pages_[static_cast<std::size_t>(p / elementsParPage_)]->CaseVide(p % elementsParPage_);
}

template <class M>
int32_t TPagedArrayTemplate<M>::PremiereCaseVide() const
{
    for (std::size_t k = 0; k < pages_.size(); ++k) {
        // A page trimmed below its size has its first empty slot at its end.
        const int32_t v = pages_[k]->PremiereCaseVide();
        // A full page answers its own size and the search moves on to the next one.
        if (v < elementsParPage_)
            return static_cast<int32_t>(k) * elementsParPage_ + v;
    }
    return GetNombreTotalElements();
}

template <class M>
int32_t TPagedArrayTemplate<M>::CaseVideSuivante(int32_t p) const
{
    const int32_t total = GetNombreTotalElements();
    if (p + 1 >= total)
        return total;
    // The search begins in the page holding p, or in the first page when p is negative.
    const int32_t debut = p < 0 ? 0 : p / elementsParPage_;
    for (std::size_t k = static_cast<std::size_t>(debut); k < pages_.size(); ++k) {
        const Page& page = *pages_[k];
        // Only the starting page is searched from after p; later pages are searched from their
        // beginning. With pages of 32, p = 33 starts in page 1 after place 1, while p = 31 has
        // nothing left in page 0 and passes to page 1.
        const int32_t apres =
            static_cast<int32_t>(k) == debut && p >= 0 ? p % elementsParPage_ : -1;
        // Slots beyond a trimmed page's own count are empty.
        int32_t v = apres + 1 >= page.GetNombreTotalElements() ? apres + 1
                                                                 : page.CaseVideSuivante(apres);
        if (v < elementsParPage_)
            return static_cast<int32_t>(k) * elementsParPage_ + v;
    }
    return total;
}

template <class M>
const typename TPagedArrayTemplate<M>::Element& TPagedArrayTemplate<M>::GetElementPhysique(int32_t p) const
{
    // The method returns a reference, so the value given for an empty slot must outlive the call.
    static const Element zero = M::Zero();
    if (p < 0 || p >= GetNombreTotalElements())
        array_detail::erreurIndice(p);
    const Page& page = *pages_[static_cast<std::size_t>(p / elementsParPage_)];
    const int32_t q = p % elementsParPage_;
    // The array counts slots that a trimmed page no longer has. They are tested first and read as
    // empty instead of raising the page's index error.
    if (q >= page.GetNombreTotalElements() || page.CaseVide(q))
        return zero;
    return page.GetElementPhysique(q);
}

template <class M>
void TPagedArrayTemplate<M>::SetElementPhysique(const Element& e, int32_t p)
{
    if (p < 0)
        array_detail::erreurIndice(p);
    // Adds whole pages until slot p exists. The page then grows by itself if it has been trimmed
    // below that place.
    if (p >= GetNombreTotalElements())
        SetNombreTotalElements(p + 1);
    pages_[static_cast<std::size_t>(p / elementsParPage_)]->SetElementPhysique(e, p % elementsParPage_);
}

template <class M>
bool TPagedArrayTemplate<M>::SupprimerCase(int32_t n)
{
    const int32_t s = n - 1;
    const int32_t nombre = GetNombreElements();
    const int32_t l = nombre == 0 ? -1 : IndicePhysique(nombre - 1);
    // Nothing is removed outside the slots or after the last used one; in an empty array l is -1,
    // so every position ends here.
    if (s < 0 || s >= GetNombreTotalElements() || s > l)
        return false;
    const bool utilisee = !CaseVide(s);
    for (int32_t i = s; i < l; ++i) {
        // Slots s + 1 to l move down one at a time, across page borders, and a hole is moved by
        // emptying the slot before it.
        if (CaseVide(i + 1))
            ViderCase(i);
        else
            SetElementPhysique(Element(GetElementPhysique(i + 1)), i);
    }
    // The last used slot has been copied one place down and must not remain as a duplicate.
    ViderCase(l);
    if (dynamique_)
        Ajuster();
    return utilisee;
}

template <class M>
bool TPagedArrayTemplate<M>::InsererCase(int32_t p)
{
    if (p < 0 || p >= GetNombreTotalElements())
        return false;
    // The first hole at or after p absorbs the shift, so elements beyond it keep their slots. The
    // plain array instead moves everything up to its last used slot.
    const int32_t f = CaseVideSuivante(p - 1);
    // Runs downwards so that no element is overwritten before it has moved. In A, B, hole, C with
    // p = 0, B goes to 2 and A to 1. Slot 0 still holds A afterwards, and Inserer then overwrites
    // it.
    for (int32_t d = f - 1; d >= p; --d)
        SetElementPhysique(Element(GetElementPhysique(d)), d + 1);
    return true;
}

template <class M>
const typename TPagedArrayTemplate<M>::Element& TPagedArrayTemplate<M>::GetElement(int32_t n) const
{
    if (n < 0 || n >= GetNombreElements())
        array_detail::erreurIndice(n);
    return GetElementPhysique(IndicePhysique(n));
}

template <class M>
void TPagedArrayTemplate<M>::SetElement(int32_t n, const Element& e)
{
    if (n < 0 || n >= GetNombreElements())
        array_detail::erreurIndice(n);
    SetElementPhysique(e, IndicePhysique(n));
}

template <class M>
int8_t TPagedArrayTemplate<M>::comparerElement(const Element& e, const Element& stocke) const
{
    return array_detail::comparerElement<M>(e, stocke, parametreComparaison_, parametreComparaison2_,
                                            triInverse_);
}

template <class M>
int8_t TPagedArrayTemplate<M>::ComparerA(const Element& e, int32_t indice, bool physique) const
{
    const int32_t p = physique ? indice : IndicePhysique(indice);
    if (p < 0 || CaseVide(p))
        return -2;
    return comparerElement(e, GetElementPhysique(p));
}

template <class M>
bool TPagedArrayTemplate<M>::Rechercher(const Element& e, int32_t& position, int32_t debut) const
{
    auto estEgal = [&](const Element& x) { return comparerElement(e, x) == 0; };
    if (!toujoursTrie_)
        return array_detail::rechercherLineaire(
            debut, position,
            [this](auto visite) {
                // The list of used slots is built before the visit, in logical order.
                for (int32_t p : casesUtilisees())
                    if (visite(GetElementPhysique(p)))
                        return;
            },
            estEgal);
    // Each step of the bisection translates a logical index by walking the pages. debut is not
    // used in this branch.
    return array_detail::rechercherTrie(GetNombreElements(), position,
                                        [&](int32_t i) -> int { return ComparerA(e, i, false); });
}

template <class M>
bool TPagedArrayTemplate<M>::RechercherDernier(const Element& e, int32_t& position, int32_t avant) const
{
    if (toujoursTrie_)
        return Rechercher(e, position, -1);
    const std::vector<int32_t> u = casesUtilisees();
    return array_detail::rechercherDernier(
        GetNombreElements(), avant, position,
        [&](int32_t i) -> const Element& { return GetElementPhysique(u[static_cast<std::size_t>(i)]); },
        [&](const Element& x) { return comparerElement(e, x) == 0; });
}

template <class M>
bool TPagedArrayTemplate<M>::Contient(const Element& e) const
{
    int32_t p;
    return Rechercher(e, p, -1);
}

template <class M>
int32_t TPagedArrayTemplate<M>::PositionInsertion(const Element& e) const
{
    return array_detail::positionInsertion(*this, e);
}

template <class M>
std::vector<int32_t> TPagedArrayTemplate<M>::casesUtilisees() const
{
    std::vector<int32_t> r;
    for (std::size_t k = 0; k < pages_.size(); ++k) {
        const Page& page = *pages_[k];
        const int32_t base = static_cast<int32_t>(k) * elementsParPage_;
        // Pages in order and slots in order within each page give ascending physical numbers, so
        // r[i] belongs to logical index i.
        for (int32_t n = 0; n < page.GetNombreElements(); ++n)
            r.push_back(base + page.IndicePhysique(n));
    }
    return r;
}

template <class M>
bool TPagedArrayTemplate<M>::ContientDoublons() const
{
    const std::vector<Element> u = elementsUtilises();
    // decltype(auto) matters for boolean elements: std::vector<bool> returns a value there, and
    // declaring a reference would bind it to a temporary. For other types it remains a reference
    // without a copy.
    return array_detail::contientDoublons(
        u.size(), toujoursTrie_, [&](std::size_t i) -> decltype(auto) { return u[i]; },
        [this](const Element& a, const Element& b) { return comparerElement(a, b); });
}

template <class M>
int32_t TPagedArrayTemplate<M>::Ajouter(const Element& e)
{
    return array_detail::ajouter(*this, e);
}

template <class M>
void TPagedArrayTemplate<M>::Echanger(int32_t a, int32_t b, bool physique)
{
    if (!physique) {
        Echanger(IndicePhysique(a), IndicePhysique(b), true);
        return;
    }
    array_detail::echanger<M>(
        a, b, [this](int32_t p) { return CaseVide(p); },
        [this](int32_t p) -> const Element& { return GetElementPhysique(p); },
        [this](const Element& e, int32_t p) { SetElementPhysique(e, p); },
        [this](int32_t p) { Supprimer(p, true); });
}

template <class M>
void TPagedArrayTemplate<M>::Deplacer(int32_t de, int32_t vers, bool physique)
{
    if (de == vers)
        return;
    if (!physique) {
        Deplacer(IndicePhysique(de), IndicePhysique(vers), true);
        return;
    }
    array_detail::deplacer<M>(
        de, vers, [this](int32_t p) { return CaseVide(p); },
        [this](int32_t p) -> const Element& { return GetElementPhysique(p); },
        [this](int32_t n) { SupprimerCase(n); }, [this](const Element& e, int32_t p) { Inserer(e, p, true); },
        [this](int32_t p) { Supprimer(p, true); });
}

template <class M>
void TPagedArrayTemplate<M>::Tasser()
{
    const std::vector<int32_t> u = casesUtilisees();
    // The elements are already packed when the first hole lies at or beyond their number.
    if (u.empty() || PremiereCaseVide() >= static_cast<int32_t>(u.size()))
        return;
    // Every used slot moves down over the holes, keeping its order.
    for (std::size_t d = 0; d < u.size(); ++d) {
        const int32_t p = u[d];
        if (p == static_cast<int32_t>(d))
            continue;
        // The target is a hole or a slot whose element has already moved, since d is below p.
        // Emptying p keeps its page in the list, so the slot numbers in u remain valid until
        // Ajuster runs.
        SetElementPhysique(Element(GetElementPhysique(p)), static_cast<int32_t>(d));
        ViderCase(p);
    }
    Ajuster();
}

template <class M>
void TPagedArrayTemplate<M>::TrierEntre(int32_t premier, int32_t dernier)
{
    if (premier < 0 || dernier >= GetNombreElements() || premier >= dernier)
        return;
    // Sorted as the plain array sorts, on a copy of the elements, which go
    // back to the same slots: the holes stay where they are.
    // (A holder per element, so that bool elements stay bytes.)
    struct Valeur {
        Element e;
    };
    const std::vector<int32_t> u = casesUtilisees();
    std::vector<Valeur> valeurs;
    valeurs.reserve(u.size());
    for (int32_t p : u)
        valeurs.push_back({GetElementPhysique(p)});
    array_detail::trierRapide(
        premier, dernier, [&](int32_t i) -> Element& { return valeurs[static_cast<std::size_t>(i)].e; },
        [this](const Element& a, const Element& b) { return comparerElement(a, b); });
    // Just the sorted range is written back; elements outside it are not stored again.
    for (int32_t i = premier; i <= dernier; ++i)
        SetElementPhysique(valeurs[static_cast<std::size_t>(i)].e, u[static_cast<std::size_t>(i)]);
}

template <class M>
void TPagedArrayTemplate<M>::Trier()
{
    array_detail::trier(*this);
}

template <class M>
void TPagedArrayTemplate<M>::SetAvecDoublons(bool b)
{
    if (b == avecDoublons_)
        return;
    // As in the plain array, the option cannot be turned off while equal elements are present.
    avecDoublons_ = b || ContientDoublons();
}

template <class M>
void TPagedArrayTemplate<M>::SetToujoursTrie(bool b)
{
    array_detail::changerToujoursTrie(*this, toujoursTrie_, b);
}

template <class M>
void TPagedArrayTemplate<M>::SetTriInverse(bool b)
{
    array_detail::changerCritere(*this, triInverse_, b);
}

template <class M>
void TPagedArrayTemplate<M>::SetParametreComparaison(intptr_t v)
{
    array_detail::changerCritere(*this, parametreComparaison_, v);
}

template <class M>
void TPagedArrayTemplate<M>::SetParametreComparaison2(intptr_t v)
{
    array_detail::changerCritere(*this, parametreComparaison2_, v);
}

template <class M>
void TPagedArrayTemplate<M>::Copier(const TCustomArray& source, TCustomParametre* parametre)
{
    const TPagedArrayTemplate& s = memeType(source);
    // Copying onto itself must stop here, because Vider would destroy the source.
    if (&s == this)
        return;
    Vider();
    libererElements_ = M::Possede ? false : s.libererElements_;
    // Changed only once Vider has removed the pages: with pages present, a new size would give
    // their slots other physical numbers.
    elementsParPage_ = s.elementsParPage_;
    parametreComparaison_ = s.parametreComparaison_;
    parametreComparaison2_ = s.parametreComparaison2_;
    avecDoublons_ = s.avecDoublons_;
    toujoursTrie_ = s.toujoursTrie_;
    triInverse_ = s.triInverse_;
    dynamique_ = s.dynamique_;
    // The pages are created first, so holes and empty pages of the source have their counterpart
    // here and each element can keep its slot.
    SetNombreTotalElements(s.GetNombreTotalElements());
    for (int32_t p : s.casesUtilisees()) {
        if (parametre != nullptr)
            array_detail::affecterReserve(parametre, p);
        SetElementPhysique(M::Copier(s.GetElementPhysique(p), parametre), p);
    }
}

template <class M>
std::string TPagedArrayTemplate<M>::TracerAttributs(TCustomTraceur& t)
{
    if (traceDesactivee_)
        return {};
    return array_detail::tracerAttributs(t, {libererElements_, dynamique_, avecDoublons_, toujoursTrie_,
                                             triInverse_, elementsParPage_, GetNombreTotalElements(),
                                             GetNombreElements()});
}

template <class M>
std::string TPagedArrayTemplate<M>::TracerContenu(bool option, TCustomTraceur& t)
{
    if (traceDesactivee_)
        return {};
    std::string r;
    for (const Element& e : elementsUtilises())
        r += array_detail::tracerElement<M>(e, option, t);
    return r;
}

template <class M>
std::string TPagedArrayTemplate<M>::Tracer(bool option, TCustomTraceur* t)
{
    return TracerObjetStandard(*this, this->ClassName(), option, t);
}

template <class M>
std::string TPagedArrayTemplate<M>::TexteTrace(bool drapeau)
{
    return drapeau ? Tracer(false, nullptr) : std::string();
}

template <class M>
bool TPagedArrayTemplate<M>::Retirer(const Element& e)
{
    return array_detail::retirer(*this, e);
}

template <class M>
void TPagedArrayTemplate<M>::Inserer(const Element& e, int32_t indice, bool physique)
{
    if (!physique) {
        array_detail::insererLogique(*this, e, indice);
        return;
    }
    if (indice < 0)
        array_detail::erreurIndice(indice);
    const int32_t nombre = GetNombreElements();
    const int32_t total = GetNombreTotalElements();
    // If the last slot is used, another page is added so that the shift has room. Both counts are
    // taken before that.
    if (nombre > 0 && IndicePhysique(nombre - 1) == total - 1)
        SetNombreTotalElements(total + 1);
    InsererCase(indice);
    // InsererCase leaves the former element, or a hole, in this slot; this store puts the new one
    // in its place.
    SetElementPhysique(e, indice);
}

template <class M>
bool TPagedArrayTemplate<M>::SupprimerEtDecaler(int32_t indice, bool physique)
{
    return array_detail::supprimerEtDecaler(*this, indice, physique);
}

template <class M>
void TPagedArrayTemplate<M>::Supprimer(int32_t indice, bool physique)
{
    if (!physique) {
        array_detail::supprimerLogique(*this, indice);
        return;
    }
    // Emptying leaves a hole. In a dynamic array the pages left empty at the end are then dropped.
    ViderCase(indice);
    if (dynamique_)
        Ajuster();
}

template <class M>
const TPagedArrayTemplate<M>& TPagedArrayTemplate<M>::memeType(const TCustomArray& autre)
{
    const auto* a = dynamic_cast<const TPagedArrayTemplate<M>*>(&autre);
    if (a == nullptr)
        array_detail::erreurTranstypage();
    return *a;
}

template <class M>
std::vector<typename TPagedArrayTemplate<M>::Element> TPagedArrayTemplate<M>::elementsUtilises() const
{
    // Returns copies in logical order, so callers may change the array while they go through the
    // result.
    std::vector<Element> r;
    for (const auto& page : pages_)
        for (int32_t n = 0; n < page->GetNombreElements(); ++n)
            r.push_back(page->GetElement(n));
    return r;
}

template <class M>
int8_t TPagedArrayTemplate<M>::Comparer(const TCustomArray& autre) const
{
    const TPagedArrayTemplate& o = memeType(autre);
    // Holes and page sizes play no part: two arrays with the same elements in the same order are
    // equal even if their slots differ.
    const std::vector<Element> u = elementsUtilises();
    const std::vector<Element> v = o.elementsUtilises();
    return array_detail::comparerTableaux<M>(
        u.size(), [&](std::size_t i) -> decltype(auto) { return u[i]; }, v.size(),
        [&](std::size_t i) -> decltype(auto) { return v[i]; }, o.parametreComparaison_,
        o.parametreComparaison2_, triInverse_);
}

template <class M>
void TPagedArrayTemplate<M>::Vider()
{
    // Destroys every page, and with it the slots; what happens to the elements is left to the
    // pages.
    SetNombreTotalElements(0);
}

template <class M>
void TPagedArrayTemplate<M>::AjouterTableau(const TCustomArray& autre)
{
    // The loop walks a temporary list of copies that lives until it ends, so an array can be added
    // to itself without the loop following its own additions.
    for (const Element& e : memeType(autre).elementsUtilises())
        Ajouter(e);
}

template <class M>
void TPagedArrayTemplate<M>::RetirerTableau(const TCustomArray& autre)
{
    for (const Element& e : memeType(autre).elementsUtilises())
        Retirer(e);
}

template <class M>
void TPagedArrayTemplate<M>::Serialiser(IFormatter& f, const TCustomFormatSerialisation* h)
{
    // The slot count is the pages' own: the field is written as 0.
    array_detail::ecrireEntete(f, {libererElements_, 0, avecDoublons_, toujoursTrie_, elementsParPage_,
                                   dynamique_, static_cast<int32_t>(parametreComparaison_), maximum_});
    // The page count stands where the plain array writes its element count. Empty pages in the
    // middle are written too, which keeps the slot numbers.
    f.EcrireInteger(static_cast<int32_t>(pages_.size()));
    // Each page framed as an object. The framing is written here rather than
    // by EcrireObjet, which would register the pages' shared class name.
    for (const auto& page : pages_) {
        f.EcrireChaine(Page::NomClassePage);
        // The name NIL stands in when there is no format object, so the reader finds two strings
        // before each page in either case.
        f.EcrireChaine(h ? h->ClassName() : std::string("NIL"));
        page->Serialiser(f, h);
    }
}

template <class M>
void TPagedArrayTemplate<M>::Deserialiser(IFormatter& f, const TCustomFormatSerialisation* h)
{
    using namespace array_detail;
    const EnteteFlux entete = lireEntete(f);
    const auto [liberer, total, doublons, trie, parPage, dynamique, parametre, maximum] = entete;
    if (total != 0)
        erreurFluxTableau("nombre de cases d'un tableau pagin\xE9 non nul");
    // The count is bounded by the bytes left before the page loop begins.
    const int32_t nombrePages = lireInteger(f);
    // A page takes at least its two names and an empty array: 4 + 13, 4 + 3
    // and 24 bytes.
    if (nombrePages < 0 || int64_t(nombrePages) * 48 > octetsRestants(f))
        erreurFluxTableau("nombre de pages incorrect");
    // The pages are built in a local list. If one of them fails, the list is destroyed on the way
    // out and the array keeps its former content.
    std::vector<std::unique_ptr<Page>> pages;
    for (int32_t k = 0; k < nombrePages; ++k) {
        std::string nom, format;
        // Three failures are covered: a refused length, a string cut short, and a name other than
        // the page class.
        if (f.LireChaine(nom) < 0 || f.GetLectureIncomplete() || nom != Page::NomClassePage)
            erreurFluxTableau("page incorrecte");
        // The format name is read to reach the page itself, but it is not compared with h.
        if (f.LireChaine(format) < 0 || f.GetLectureIncomplete())
            erreurFluxTableau("page incorrecte");
        auto page = std::make_unique<Page>(TVierge{});
        // The page reads its own header, count and bits and makes the same checks as a plain
        // array, so the test that follows deals with its fit in this array alone.
        page->Deserialiser(f, h);
        // A page holds one page of slots, of the array's own size.
        if (page->GetElementsParPage() != parPage || page->GetNombreTotalElements() > parPage)
            erreurFluxTableau("page incorrecte");
        pages.push_back(std::move(page));
    }
    // Nothing of the array has been changed up to here; the options are assigned directly so that
    // no setter sorts the old pages.
    libererElements_ = liberer;
    avecDoublons_ = doublons;
    toujoursTrie_ = trie;
    elementsParPage_ = parPage;
    dynamique_ = dynamique;
    parametreComparaison_ = parametre;
    maximum_ = maximum;
    // Replacing the list destroys the old pages.
    pages_ = std::move(pages);
}

#define QZ_INSTANCIER_TABLEAU_PAGINE(Pagine, Methodes) \
    template class TPagedArrayTemplate<Methodes>;       \
    QZ_DEFINIR_CLASSE(Pagine, TCustomArray)
