// Sorted associations from keys to values: the program's registries (names to
// classes or objects, numbers to objects, identifiers to network objects ...).
//
// Rules every member keeps:
// - a key occurs at most once; lookups that fail give the null value;
// - associating the null value with a key removes the key;
// - an owning association releases a value when it leaves (removal, clear,
//   destruction), but never the value it replaces in Associer;
// - with the value index on, a value held by several keys is released only
//   when its last key goes, and the distinct values can be walked;
// - one key walk (PremiereCle/CleSuivante, PremiereEntree/EntreeSuivante) and
//   one value walk at a time; additions and removals do not adjust the
//   cursors, so a caller that removes entries while walking queues them
//   (PreparerSuppression) and applies them after the walk.
//
// Traits give: int ComparerCles(const K&, const K&), int
// ComparerValeurs(const V&, const V&) (-1, 0, 1) and void LibererValeur(V&).
// The members instantiate the template once, in their own .cpp
// (runtime/TemplateAssoc.tpp); include a member's header, not this one.
#pragma once

#include "runtime/ObjetInterfacable.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

template <class K, class V, class Traits>
class _TEMPLATE_ASSOC : public TObjetInterfacable {
public:
    _TEMPLATE_ASSOC(V valeurNulle, bool possedeValeurs, bool indexValeurs);
    ~_TEMPLATE_ASSOC() override;

    void Vider();
    void Associer(const K& cle, const V& valeur);
    V Valeur(const K& cle) const;             // the null value when absent
    bool Existe(const K& cle) const;
    int32_t SupprimerCle(const K& cle);        // entries removed (0 or 1)
    // Key of the first entry holding `valeur` (value index order); needs the
    // value index on (false without it).
    bool CleDeValeur(const V& valeur, K& cle) const;
    // Calls `f` on each entry in key order until it returns true; true when
    // stopped that way.
    bool Parcourir(const std::function<bool(const K&, const V&)>& f) const;
    int32_t NombreCles() const { return static_cast<int32_t>(entrees_.size()); }

    bool PremiereCle(K& cle);
    bool CleSuivante(K& cle);
    bool PremiereEntree(K& cle, V& valeur);
    bool EntreeSuivante(K& cle, V& valeur);
    void ArreterParcours() { curseurCles_ = -1; }
    bool PremiereValeur(V& valeur);
    bool ValeurSuivante(V& valeur);

    // Queues the removal of (cle, valeur), or of the key whatever its value
    // when `valeur` is the null value.
    void PreparerSuppression(const K& cle, const V& valeur);
    void AnnulerSuppressions() { suppressions_.clear(); }
    // Performs the queued removals in order; entries removed. Pairs no longer
    // present are skipped.
    int32_t AppliquerSuppressions();

    const V& ValeurNulle() const { return nulle_; }
    bool PossedeValeurs() const { return possede_; }
    bool AvecIndexValeurs() const { return indexValeurs_; }

private:
    bool estNulle(const V& v) const { return Traits::ComparerValeurs(v, nulle_) == 0; }
    // Position of the key in entrees_ (insertion point when absent).
    size_t chercherCle(const K& cle, bool& trouve) const;
    // Position of (valeur, cle) in the value index (insertion point).
    size_t chercherValeurCle(const V& valeur, const K& cle, bool& trouve) const;
    // Whether an entry other than `cle` holds `valeur` (value index).
    bool valeurPartagee(const V& valeur, const K& cle) const;
    void retirer(size_t position);

    std::vector<std::pair<K, V>> entrees_;      // in key order
    std::vector<std::pair<V, K>> parValeur_;    // in (value, key) order, when indexValeurs_
    std::vector<std::pair<K, V>> suppressions_;
    int64_t curseurCles_ = -1;
    int64_t curseurValeurs_ = -1;
    V nulle_;
    bool possede_;
    bool indexValeurs_;
};
