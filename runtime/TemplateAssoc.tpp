// Implementation of _TEMPLATE_ASSOC; included only by the .cpp of each member.
#pragma once

#include "runtime/TemplateAssoc.h"

#include <algorithm>

template <class K, class V, class T>
_TEMPLATE_ASSOC<K, V, T>::_TEMPLATE_ASSOC(V valeurNulle, bool possedeValeurs, bool indexValeurs)
    : nulle_(std::move(valeurNulle)), possede_(possedeValeurs), indexValeurs_(indexValeurs)
{
}

template <class K, class V, class T>
_TEMPLATE_ASSOC<K, V, T>::~_TEMPLATE_ASSOC()
{
    Vider();
}

template <class K, class V, class T>
size_t _TEMPLATE_ASSOC<K, V, T>::chercherCle(const K& cle, bool& trouve) const
{
    auto it = std::lower_bound(entrees_.begin(), entrees_.end(), cle,
                               [](const std::pair<K, V>& e, const K& c) { return T::ComparerCles(e.first, c) < 0; });
    trouve = it != entrees_.end() && T::ComparerCles(it->first, cle) == 0;
    return static_cast<size_t>(it - entrees_.begin());
}

template <class K, class V, class T>
size_t _TEMPLATE_ASSOC<K, V, T>::chercherValeurCle(const V& valeur, const K& cle, bool& trouve) const
{
    auto avant = [](const std::pair<V, K>& e, const std::pair<const V*, const K*>& c) {
        int r = T::ComparerValeurs(e.first, *c.first);
        return r < 0 || (r == 0 && T::ComparerCles(e.second, *c.second) < 0);
    };
    auto it = std::lower_bound(parValeur_.begin(), parValeur_.end(), std::make_pair(&valeur, &cle), avant);
    trouve = it != parValeur_.end() && T::ComparerValeurs(it->first, valeur) == 0 &&
             T::ComparerCles(it->second, cle) == 0;
    return static_cast<size_t>(it - parValeur_.begin());
}

template <class K, class V, class T>
bool _TEMPLATE_ASSOC<K, V, T>::valeurPartagee(const V& valeur, const K& cle) const
{
    auto it = std::lower_bound(parValeur_.begin(), parValeur_.end(), valeur,
                               [](const std::pair<V, K>& e, const V& v) { return T::ComparerValeurs(e.first, v) < 0; });
    for (; it != parValeur_.end() && T::ComparerValeurs(it->first, valeur) == 0; ++it)
        if (T::ComparerCles(it->second, cle) != 0)
            return true;
    return false;
}

template <class K, class V, class T>
void _TEMPLATE_ASSOC<K, V, T>::retirer(size_t position)
{
    std::pair<K, V> e = std::move(entrees_[position]);
    entrees_.erase(entrees_.begin() + static_cast<std::ptrdiff_t>(position));
    bool partagee = false;
    if (indexValeurs_) {
        bool trouve;
        size_t p = chercherValeurCle(e.second, e.first, trouve);
        if (trouve)
            parValeur_.erase(parValeur_.begin() + static_cast<std::ptrdiff_t>(p));
        partagee = valeurPartagee(e.second, e.first);
    }
    if (possede_ && !estNulle(e.second) && !partagee)
        T::LibererValeur(e.second);
}

template <class K, class V, class T>
void _TEMPLATE_ASSOC<K, V, T>::Vider()
{
    std::vector<std::pair<K, V>> anciennes;
    anciennes.swap(entrees_);
    parValeur_.clear();
    suppressions_.clear();
    curseurCles_ = -1;
    curseurValeurs_ = -1;
    if (!possede_)
        return;
    // Each distinct value is released once, even when several keys held it.
    std::vector<V> valeurs;
    for (auto& e : anciennes)
        if (!estNulle(e.second))
            valeurs.push_back(e.second);
    std::sort(valeurs.begin(), valeurs.end(), [](const V& a, const V& b) { return T::ComparerValeurs(a, b) < 0; });
    auto fin = std::unique(valeurs.begin(), valeurs.end(),
                           [](const V& a, const V& b) { return T::ComparerValeurs(a, b) == 0; });
    for (auto it = valeurs.begin(); it != fin; ++it)
        T::LibererValeur(*it);
}

template <class K, class V, class T>
void _TEMPLATE_ASSOC<K, V, T>::Associer(const K& cle, const V& valeur)
{
    bool trouve;
    size_t p = chercherCle(cle, trouve);
    if (estNulle(valeur)) {
        if (trouve)
            retirer(p);
        return;
    }
    if (!trouve) {
        entrees_.insert(entrees_.begin() + static_cast<std::ptrdiff_t>(p), std::make_pair(cle, valeur));
        if (indexValeurs_) {
            bool t;
            size_t q = chercherValeurCle(valeur, cle, t);
            parValeur_.insert(parValeur_.begin() + static_cast<std::ptrdiff_t>(q), std::make_pair(valeur, cle));
        }
        return;
    }
    if (T::ComparerValeurs(entrees_[p].second, valeur) == 0)
        return;
    if (indexValeurs_) {
        bool t;
        size_t q = chercherValeurCle(entrees_[p].second, cle, t);
        if (t)
            parValeur_.erase(parValeur_.begin() + static_cast<std::ptrdiff_t>(q));
        q = chercherValeurCle(valeur, cle, t);
        parValeur_.insert(parValeur_.begin() + static_cast<std::ptrdiff_t>(q), std::make_pair(valeur, cle));
    }
    entrees_[p].second = valeur; // the replaced value is not released
}

template <class K, class V, class T>
V _TEMPLATE_ASSOC<K, V, T>::Valeur(const K& cle) const
{
    bool trouve;
    size_t p = chercherCle(cle, trouve);
    return trouve ? entrees_[p].second : nulle_;
}

template <class K, class V, class T>
bool _TEMPLATE_ASSOC<K, V, T>::Existe(const K& cle) const
{
    bool trouve;
    chercherCle(cle, trouve);
    return trouve;
}

template <class K, class V, class T>
int32_t _TEMPLATE_ASSOC<K, V, T>::SupprimerCle(const K& cle)
{
    bool trouve;
    size_t p = chercherCle(cle, trouve);
    if (!trouve)
        return 0;
    retirer(p);
    return 1;
}

template <class K, class V, class T>
bool _TEMPLATE_ASSOC<K, V, T>::CleDeValeur(const V& valeur, K& cle) const
{
    if (!indexValeurs_)
        return false;
    auto it = std::lower_bound(parValeur_.begin(), parValeur_.end(), valeur,
                               [](const std::pair<V, K>& e, const V& v) { return T::ComparerValeurs(e.first, v) < 0; });
    if (it == parValeur_.end() || T::ComparerValeurs(it->first, valeur) != 0)
        return false;
    cle = it->second;
    return true;
}

template <class K, class V, class T>
bool _TEMPLATE_ASSOC<K, V, T>::Parcourir(const std::function<bool(const K&, const V&)>& f) const
{
    for (const auto& e : entrees_)
        if (f(e.first, e.second))
            return true;
    return false;
}

template <class K, class V, class T>
bool _TEMPLATE_ASSOC<K, V, T>::PremiereCle(K& cle)
{
    if (entrees_.empty()) {
        curseurCles_ = -1;
        return false;
    }
    curseurCles_ = 0;
    cle = entrees_[0].first;
    return true;
}

template <class K, class V, class T>
bool _TEMPLATE_ASSOC<K, V, T>::CleSuivante(K& cle)
{
    V v;
    return EntreeSuivante(cle, v);
}

template <class K, class V, class T>
bool _TEMPLATE_ASSOC<K, V, T>::PremiereEntree(K& cle, V& valeur)
{
    if (!PremiereCle(cle))
        return false;
    valeur = entrees_[0].second;
    return true;
}

template <class K, class V, class T>
bool _TEMPLATE_ASSOC<K, V, T>::EntreeSuivante(K& cle, V& valeur)
{
    if (curseurCles_ < 0)
        return false;
    ++curseurCles_;
    if (curseurCles_ >= static_cast<int64_t>(entrees_.size())) {
        curseurCles_ = -1;
        return false;
    }
    cle = entrees_[static_cast<size_t>(curseurCles_)].first;
    valeur = entrees_[static_cast<size_t>(curseurCles_)].second;
    return true;
}

template <class K, class V, class T>
bool _TEMPLATE_ASSOC<K, V, T>::PremiereValeur(V& valeur)
{
    if (parValeur_.empty()) {
        curseurValeurs_ = -1;
        return false;
    }
    curseurValeurs_ = 0;
    valeur = parValeur_[0].first;
    return true;
}

template <class K, class V, class T>
bool _TEMPLATE_ASSOC<K, V, T>::ValeurSuivante(V& valeur)
{
    if (curseurValeurs_ < 0)
        return false;
    const int64_t n = static_cast<int64_t>(parValeur_.size());
    int64_t i = curseurValeurs_;
    if (i >= n) {
        curseurValeurs_ = -1;
        return false;
    }
    const V courante = parValeur_[static_cast<size_t>(i)].first;
    while (i < n && T::ComparerValeurs(parValeur_[static_cast<size_t>(i)].first, courante) == 0)
        ++i;
    if (i >= n) {
        curseurValeurs_ = -1;
        return false;
    }
    curseurValeurs_ = i;
    valeur = parValeur_[static_cast<size_t>(i)].first;
    return true;
}

template <class K, class V, class T>
void _TEMPLATE_ASSOC<K, V, T>::PreparerSuppression(const K& cle, const V& valeur)
{
    suppressions_.emplace_back(cle, valeur);
}

template <class K, class V, class T>
int32_t _TEMPLATE_ASSOC<K, V, T>::AppliquerSuppressions()
{
    std::vector<std::pair<K, V>> file;
    file.swap(suppressions_);
    int32_t n = 0;
    for (const auto& s : file) {
        bool trouve;
        size_t p = chercherCle(s.first, trouve);
        if (!trouve)
            continue;
        if (!estNulle(s.second) && T::ComparerValeurs(entrees_[p].second, s.second) != 0)
            continue;
        retirer(p);
        ++n;
    }
    return n;
}
