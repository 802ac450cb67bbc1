// The row form of a SOAP port: a port is declared as a list of rows, each
// giving one or several operations in interface order.
//  - A one-off operation is one line naming its routine; its parameters'
//    and result's wire types are deduced from the routine's C++ signature
//    through the small types below (CleMatiere, ClesMatiere, DureeSvcW...),
//    so that a type is written once, where the routine is.
//  - A standard family of operations over an entity (validity, filters,
//    count, enumeration, deletion, field getters and setters, extraction,
//    sorts, the courses of its articles) is one row; the names of its
//    operations and of its message keys are derived from the entity's and
//    the field's words.
#pragma once

#include "webservice/FamillesOperations.h"
#include "webservice/TypesSoap.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

// ---------------------------------------------------------------------------
// C++ types of the wire types

// A key of an entity (a record number), typed by its wire type.
template <TypeScalaireSoap S>
struct CleSvcW {
    uint32_t Valeur = 0;
    bool operator==(const CleSvcW&) const = default;
};

// An array of keys of one entity.
template <TypeScalaireSoap S>
struct ClesSvcW {
    std::vector<uint32_t> Valeurs;
    bool operator==(const ClesSvcW&) const = default;
};

using CleMatiere = CleSvcW<TypeScalaireSoap::CleMatiere>;
using CleMatiereType = CleSvcW<TypeScalaireSoap::CleMatiereType>;
using CleModule = CleSvcW<TypeScalaireSoap::CleModule>;
using CleCursus = CleSvcW<TypeScalaireSoap::CleCursus>;
using CleEnseignant = CleSvcW<TypeScalaireSoap::CleEnseignant>;
using CleDiplome = CleSvcW<TypeScalaireSoap::CleDiplome>;
using ClePartition = CleSvcW<TypeScalaireSoap::ClePartition>;
using CleTDOption = CleSvcW<TypeScalaireSoap::CleTDOption>;
using CleEtudiant = CleSvcW<TypeScalaireSoap::CleEtudiant>;
using CleRegroupement = CleSvcW<TypeScalaireSoap::CleRegroupement>;
using CleSalle = CleSvcW<TypeScalaireSoap::CleSalle>;
using CleCours = CleSvcW<TypeScalaireSoap::CleCours>;
using CleFamille = CleSvcW<TypeScalaireSoap::CleFamille>;
using CleRubrique = CleSvcW<TypeScalaireSoap::CleRubrique>;

using ClesMatiere = ClesSvcW<TypeScalaireSoap::CleMatiere>;
using ClesMatiereType = ClesSvcW<TypeScalaireSoap::CleMatiereType>;
using ClesModule = ClesSvcW<TypeScalaireSoap::CleModule>;
using ClesCursus = ClesSvcW<TypeScalaireSoap::CleCursus>;
using ClesEnseignant = ClesSvcW<TypeScalaireSoap::CleEnseignant>;
using ClesDiplome = ClesSvcW<TypeScalaireSoap::CleDiplome>;
using ClesPartition = ClesSvcW<TypeScalaireSoap::ClePartition>;
using ClesTDOption = ClesSvcW<TypeScalaireSoap::CleTDOption>;
using ClesEtudiant = ClesSvcW<TypeScalaireSoap::CleEtudiant>;
using ClesRegroupement = ClesSvcW<TypeScalaireSoap::CleRegroupement>;
using ClesSalle = ClesSvcW<TypeScalaireSoap::CleSalle>;
using ClesCours = ClesSvcW<TypeScalaireSoap::CleCours>;
using ClesFamille = ClesSvcW<TypeScalaireSoap::CleFamille>;
using ClesRubrique = ClesSvcW<TypeScalaireSoap::CleRubrique>;

// Values carried as doubles or counts but typed apart on the wire.
struct DureeSvcW {
    double Valeur = 0; // convention of durations: NaN unset, infinities unbounded
};
struct DateSvcW {
    double Valeur = 0; // TDateTime
};
struct DateHeureSvcW {
    double Valeur = 0; // TDateTime
};
struct SemaineSvcW {
    uint32_t Valeur = 0; // week number (16-bit on the wire's side)
};
struct PlacementSeancesSvcW {
    uint32_t Valeur = 0; // ordinal 0..4 of NomsPlacementSeances
};

// The wire type of a C++ type and the conversions from and to a ValeurSoap.
// Scalars: std::string, bool, uint32_t, the key types and the wrappers
// above; arrays: ClesSvcW and std::vector of a non-key scalar.
template <class T>
struct TraitSvcW;

namespace lignes_detail {
template <class T, class Brut, TypeScalaireSoap S>
struct TraitEnveloppe {
    using BrutT = Brut;
    static constexpr TypeSoap Type = Scalaire(S);
    static T Lire(const ValeurSoap& v) { return T{std::get<Brut>(v)}; }
    static Brut VersBrut(const T& t) { return t.Valeur; }
    static ValeurSoap Ecrire(const T& t) { return VersBrut(t); }
};
template <class T, TypeScalaireSoap S>
struct TraitDirect {
    using BrutT = T;
    static constexpr TypeSoap Type = Scalaire(S);
    static T Lire(const ValeurSoap& v) { return std::get<T>(v); }
    // An argument of the call's own: taken, not copied (a large text).
    static T Lire(ValeurSoap&& v) { return std::move(std::get<T>(v)); }
    static T VersBrut(const T& t) { return t; }
    static ValeurSoap Ecrire(const T& t) { return t; }
};
} // namespace lignes_detail

template <>
struct TraitSvcW<std::string> : lignes_detail::TraitDirect<std::string, TypeScalaireSoap::Chaine> {};
template <>
struct TraitSvcW<bool> : lignes_detail::TraitDirect<bool, TypeScalaireSoap::Booleen> {};
template <>
struct TraitSvcW<uint32_t> : lignes_detail::TraitDirect<uint32_t, TypeScalaireSoap::Cardinal> {};
template <TypeScalaireSoap S>
struct TraitSvcW<CleSvcW<S>> : lignes_detail::TraitEnveloppe<CleSvcW<S>, uint32_t, S> {};
template <>
struct TraitSvcW<DureeSvcW> : lignes_detail::TraitEnveloppe<DureeSvcW, double, TypeScalaireSoap::Duree> {};
template <>
struct TraitSvcW<DateSvcW> : lignes_detail::TraitEnveloppe<DateSvcW, double, TypeScalaireSoap::Date> {};
template <>
struct TraitSvcW<DateHeureSvcW> : lignes_detail::TraitEnveloppe<DateHeureSvcW, double, TypeScalaireSoap::DateHeure> {};
template <>
struct TraitSvcW<SemaineSvcW> : lignes_detail::TraitEnveloppe<SemaineSvcW, uint32_t, TypeScalaireSoap::Semaine> {};
template <>
struct TraitSvcW<PlacementSeancesSvcW>
    : lignes_detail::TraitEnveloppe<PlacementSeancesSvcW, uint32_t, TypeScalaireSoap::PlacementSeances> {};

template <TypeScalaireSoap S>
struct TraitSvcW<ClesSvcW<S>> {
    static constexpr TypeSoap Type = TableauDe(S);
    static ClesSvcW<S> Lire(const ValeurSoap& v) { return {std::get<std::vector<uint32_t>>(v)}; }
    static ClesSvcW<S> Lire(ValeurSoap&& v) { return {std::move(std::get<std::vector<uint32_t>>(v))}; }
    static ValeurSoap Ecrire(const ClesSvcW<S>& t) { return t.Valeurs; }
};

template <class T>
struct TraitSvcW<std::vector<T>> {
    using Element = TraitSvcW<T>;
    using Brut = typename Element::BrutT;
    static_assert(!Element::Type.Tableau, "an array holds scalars");
    static constexpr TypeSoap Type = TableauDe(Element::Type.Scalaire);
    static std::vector<T> Lire(const ValeurSoap& v)
    {
        const auto& brut = std::get<std::vector<Brut>>(v);
        if constexpr (std::is_same_v<T, Brut>)
            return brut;
        std::vector<T> r;
        r.reserve(brut.size());
        for (const auto& b : brut)
            r.push_back(Element::Lire(ValeurSoap(b)));
        return r;
    }
    // Taken from the call's own argument: moved as it lies, or converted
    // item by item with the items moved, the raw array freed before the call.
    static std::vector<T> Lire(ValeurSoap&& v)
    {
        auto brut = std::move(std::get<std::vector<Brut>>(v));
        if constexpr (std::is_same_v<T, Brut>)
            return brut;
        std::vector<T> r;
        r.reserve(brut.size());
        for (auto&& b : brut)
            r.push_back(Element::Lire(ValeurSoap(static_cast<Brut>(std::move(b)))));
        return r;
    }
    static ValeurSoap Ecrire(const std::vector<T>& t)
    {
        if constexpr (std::is_same_v<T, Brut>)
            return t;
        else {
            std::vector<Brut> r;
            r.reserve(t.size());
            for (const auto& e : t)
                r.push_back(Element::VersBrut(e));
            return r;
        }
    }
};

// ---------------------------------------------------------------------------
// Message keys

// "SupSvcW" + the service word + the cause: CleMessageSvcW("Matieres",
// "LibelleTropLong_D") is "SupSvcWMatieresLibelleTropLong_D".
std::string CleMessageSvcW(std::string_view mot, std::string_view cause);

// A text field of a port: its word in the message keys ("Libelle"), its
// maximum length and whether it may be empty.
struct ChampTexteSvcW {
    const char* Mot;
    int Maximum;
    bool Obligatoire;
};

// The keys of a text field's refusals: {Champ}Vide (only when required),
// {Champ}AvecEspaces, {Champ}TropLong_D of the service.
std::vector<std::string> ClesChampTexteSvcW(std::string_view motService, const ChampTexteSvcW& champ);

// The rule of a text before a change, a creation or a search: its maximum
// length and the full keys of its refusals, checked by the one text check
// (VerifierTexteChampSvcW, in its order). An empty `Vide` lets the text be
// empty; an empty `Espaces` lets blanks stand at either end. Called as a
// function it is a field row's preparation: the text checked, as given.
struct RegleTexteSvcW {
    int Maximum = 0;
    std::string Vide;
    std::string Espaces;
    std::string TropLong;

    // The rule of a text field named by its word, with the keys above.
    static RegleTexteSvcW DuChamp(std::string_view motService, const ChampTexteSvcW& champ);

    void Verifier(std::string_view texte) const;
    std::string operator()(const std::string& texte) const
    {
        Verifier(texte);
        return texte;
    }
};

// The rule of `champ` applied to a text.
inline void VerifierChampTexteSvcW(std::string_view motService, const ChampTexteSvcW& champ, std::string_view texte)
{
    RegleTexteSvcW::DuChamp(motService, champ).Verifier(texte);
}

// ---------------------------------------------------------------------------
// The port builder

class ConstructeurPortSvcW {
public:
    ConstructeurPortSvcW(TableOperationsSoap& table, size_t port);

    const PortSoap& Port() const { return table_.Ports().at(port_); }

    // The service's message key of a cause ("SupSvcW" + word + cause),
    // noted in the port's list of keys that must have a text.
    std::string CleMessage(std::string_view cause);
    // Notes the keys of the port's text fields.
    ConstructeurPortSvcW& ChampsTexte(std::initializer_list<ChampTexteSvcW> champs);
    // What the port's service object does when it is created, before each
    // call of the operations added from now on (it may refuse the call by
    // raising). None by default.
    ConstructeurPortSvcW& AvantChaqueAppel(std::function<void()> garde)
    {
        garde_ = std::move(garde);
        return *this;
    }

    // One operation: its name, its parameters' names (one per argument of
    // the routine, else EInvalidOperation) and the routine.
    template <class R, class... A>
    ConstructeurPortSvcW& Operation(std::string nom, std::initializer_list<const char*> parametres,
                                    R (*routine)(A...))
    {
        return Fonction<R, std::decay_t<A>...>(std::move(nom),
                                               std::vector<std::string>(parametres.begin(), parametres.end()),
                                               std::function<R(std::decay_t<A>...)>(routine));
    }

    // The same from any callable with the signature given.
    template <class R, class... A>
    ConstructeurPortSvcW& Fonction(std::string nom, const std::vector<std::string>& parametres,
                                   std::function<R(A...)> routine)
    {
        OperationSoap op;
        op.Port = port_;
        op.Nom = std::move(nom);
        if (parametres.size() != sizeof...(A))
            ParametresIncoherents(op.Nom);
        [[maybe_unused]] auto p = parametres.begin();
        (op.Parametres.push_back(ParametreSoap{*p++, TraitSvcW<A>::Type}), ...);
        if constexpr (!std::is_void_v<R>) {
            op.AvecResultat = true;
            op.Resultat = TraitSvcW<R>::Type;
        }
        op.Gestionnaire = [f = std::move(routine), garde = garde_](ArgumentsSoap& a) -> ValeurSoap {
            if (garde)
                garde();
            return Appeler<R, A...>(f, a, std::index_sequence_for<A...>{});
        };
        table_.AjouterOperation(std::move(op));
        return *this;
    }

protected:
    TableOperationsSoap& table_;
    size_t port_;
    std::function<void()> garde_;

private:
    [[noreturn]] static void ParametresIncoherents(const std::string& nom);

    template <class R, class... A, size_t... I>
    static ValeurSoap Appeler(const std::function<R(A...)>& f, ArgumentsSoap& a, std::index_sequence<I...>)
    {
        // The arguments are the call's own: each goes to the routine as it
        // lies, a large text or array moved rather than copied.
        if constexpr (std::is_void_v<R>) {
            f(TraitSvcW<A>::Lire(std::move(a.at(I)))...);
            return {};
        } else
            return TraitSvcW<R>::Ecrire(f(TraitSvcW<A>::Lire(std::move(a.at(I)))...));
    }
};

// The words an entity's family operations and message keys are made of.
struct NomsEntiteSvcW {
    std::string Entite;  // "Matiere"
    std::string Entites; // "Matieres"
    bool Feminin = false; // "Toutes"/"Tous", "Une"/"Un", "Extraite"/"Extrait"
    bool Elision = false; // "TableauD" before a vowel ("TableauDEnseignants")
};

// The names of a field in its operations: getter {Champ}{Entite}, setter
// Modifier{Champ}{Entite} with parameter A{Champ}, array getter
// {Champs}TableauDe{Entites}.
struct NomsChampSvcW {
    NomsChampSvcW(std::string champ, std::string champs, std::string echec = {}, std::string parametre = {})
        : Champ(std::move(champ)), Champs(std::move(champs)), Echec(std::move(echec)),
          Parametre(std::move(parametre))
    {
    }
    std::string Champ;  // "LibelleLong"
    std::string Champs; // "LibellesLongs"
    std::string Echec;  // the word of EchecModification{Echec}_D when not Champ
    std::string Parametre; // the setter's value parameter when not A{Champ}
};

// The setter of a field: `Preparer` checks the value given (raising the
// field's refusal) and converts it to what the model stores (a text rule
// for a text; none: the value as given, converted); `Actuel` reads the
// stored value of the current article; `Modifier` is the model's change
// of the current article (false: refused). Any callables.
template <class V, class W>
struct ModificateurSvcW {
    std::function<W(const V&)> Preparer;
    std::function<W()> Actuel;
    std::function<bool(const W&)> Modifier;

    W ValeurPreparee(const V& v) const
    {
        if (!Preparer) {
            if constexpr (requires { static_cast<W>(v.Valeur); })
                return static_cast<W>(v.Valeur);
            else if constexpr (requires { static_cast<W>(v); })
                return static_cast<W>(v);
        }
        return Preparer(v);
    }
};

// The preparation of an owner given as a user's name: what the record
// stores is that user's code (CodeProprietaireSvcW), refused under the
// service's EchecModificationProprietaireNonAdmin key.
std::function<std::string(const std::string&)> PreparationProprietaireSvcW(std::string_view motService);

// The preparation of an entered count: above `maximum`, refused under the
// service's EffectifTropGrand key; otherwise stored as given.
std::function<uint32_t(const uint32_t&)> PreparationEffectifSvcW(std::string_view motService, uint32_t maximum);

// The external identifier of an entity's records, as the creation with an
// identifier and the search by identifier use it: its text rule; `Donner`,
// the model's change of the current record's identifier; `AllerA`, run on
// the record just created before that change (false: refused; none: the
// record is already current); with `VideDejaDonne` an empty identifier is
// already a new record's and nothing is changed.
struct IdentifiantSvcW {
    RegleTexteSvcW Regle;
    std::function<bool(const std::string&)> Donner;
    std::function<bool(uint32_t)> AllerA;
    bool VideDejaDonne = false;
};

// The courses of an entity's articles (a kind of resource, the students),
// as the courses row of a port uses them: `Cours`, the course entity, whose
// key check refuses an invalid course; `CoursDe`, the courses of an
// article, all of them, and `CoursEntre2Dates`, those of an interval of
// dates; `DuCours`, the entity's articles in a course; `Domaine` and
// `ModifierDomaine`, the weeks of an article in a course, read and changed
// (none: the port has no such operations). Each runs once its keys are
// verified. Any callables.
struct CoursArticlesSvcW {
    const EntiteSvcW* Cours = nullptr;
    std::function<std::vector<uint32_t>(uint32_t article)> CoursDe;
    std::function<std::vector<uint32_t>(uint32_t article, TDateTime date1, TDateTime date2)> CoursEntre2Dates;
    std::function<std::vector<uint32_t>(uint32_t cours)> DuCours;
    std::function<std::vector<SemaineSvcW>(uint32_t article, uint32_t cours)> Domaine;
    std::function<void(uint32_t article, uint32_t cours, const std::vector<SemaineSvcW>& semaines)> ModifierDomaine;
};

namespace lignes_detail {
// An argument of a creation as a refusal shows it: a text as given, a key
// by its number, a date in its long form ("dddd d mmmm yyyy").
inline const std::string& ArgumentRefus(const std::string& texte) { return texte; }
template <TypeScalaireSoap S>
uint32_t ArgumentRefus(const CleSvcW<S>& cle)
{
    return cle.Valeur;
}
std::string ArgumentRefus(const DateSvcW& date);
} // namespace lignes_detail

// The family rows of one entity of a port, appended in call order.
template <TypeScalaireSoap S>
class PortEntiteSvcW : public ConstructeurPortSvcW {
public:
    using Cle = CleSvcW<S>;
    using Cles = ClesSvcW<S>;

    // `entite` outlives the table (a service's static).
    PortEntiteSvcW(TableOperationsSoap& table, size_t port, const EntiteSvcW& entite, NomsEntiteSvcW noms)
        : ConstructeurPortSvcW(table, port), entite_(entite), noms_(std::move(noms))
    {
    }

    const EntiteSvcW& Entite() const { return entite_; }
    const NomsEntiteSvcW& Noms() const { return noms_; }
    // "TableauDe", or "TableauD" before a vowel.
    std::string TableauDe() const { return noms_.Elision ? "TableauD" : "TableauDe"; }
    // "AMatiere".
    std::string ParametreCle() const { return "A" + noms_.Entite; }

    // Family 1: Cle{Entite}EstValide.
    PortEntiteSvcW& Validite()
    {
        const EntiteSvcW* e = &entite_;
        return Ajouter<bool, Cle>("Cle" + noms_.Entite + "EstValide", {ParametreCle()},
                                  [e](Cle c) { return e->CleValide(c.Valeur); });
    }

    // Family 2: Cles{Entites}ValidesTableauDe{Entites}, then ...Invalides...
    PortEntiteSvcW& Filtres()
    {
        const EntiteSvcW* e = &entite_;
        for (bool valides : {true, false})
            Ajouter<Cles, Cles>("Cles" + noms_.Entites + (valides ? "Valides" : "Invalides") + TableauDe() +
                                    noms_.Entites,
                                {"ATableau"}, [e, valides](Cles c) { return Cles{e->Filtrer(c.Valeurs, valides)}; });
        return *this;
    }

    // Families 3 and 4: Nombre{Entites}, Tous/ToutesLes{Entites}; `retenir`
    // (article current) leaves the placeholder records out; `candidats`,
    // the records looked at when not the whole table (an index's range).
    PortEntiteSvcW& Compte(std::function<bool()> retenir = {}, EntiteSvcW::Candidats candidats = {})
    {
        const EntiteSvcW* e = &entite_;
        return Ajouter<uint32_t>("Nombre" + noms_.Entites, {},
                                 [e, retenir, candidats] { return e->Compter(retenir, candidats); });
    }
    PortEntiteSvcW& Enumeration(std::function<bool()> retenir = {}, EntiteSvcW::Candidats candidats = {})
    {
        const EntiteSvcW* e = &entite_;
        return Ajouter<Cles>(std::string(noms_.Feminin ? "Toutes" : "Tous") + "Les" + noms_.Entites, {},
                             [e, retenir, candidats] { return Cles{e->Enumerer(retenir, candidats)}; });
    }

    // Family 10: Supprimer{Entite} and SupprimerTableauDe{Entites} through
    // the model's list deletion; the refusal of what stays uses the
    // service's Un/Deux/Trois...NonSupprimable(s) keys.
    PortEntiteSvcW& Suppression(bool validerAvant, void (*supprimer)(TypeEnsembleTrie&))
    {
        const EntiteSvcW* e = &entite_;
        auto nonSupprimables = InitialiseurTrois("NonSupprimable");
        auto tableau = [e, validerAvant, supprimer, nonSupprimables](const std::vector<uint32_t>& cles) {
            e->Supprimer(cles, validerAvant, supprimer, nonSupprimables);
        };
        Ajouter<void, Cle>("Supprimer" + noms_.Entite, {ParametreCle()}, [tableau](Cle c) { tableau({c.Valeur}); });
        return Ajouter<void, Cles>("Supprimer" + TableauDe() + noms_.Entites, {"ATableau"},
                                   [tableau](Cles c) { tableau(c.Valeurs); });
    }

    // Families 5, 7 and 6 for one field, in that order: the getter, the
    // setter, the array getter. `lire` reads the field of the current
    // article; its extra arguments (named by `extras`) follow the key in
    // both getters.
    template <class T, class V, class W, class... X>
    PortEntiteSvcW& Champ(const NomsChampSvcW& champ, std::initializer_list<const char*> extras, T (*lire)(X...),
                          ModificateurSvcW<V, W> modificateur)
    {
        Getter(champ, extras, lire);
        Setter(champ, modificateur);
        return TableauGetter(champ, extras, lire);
    }
    // A field read only: the getter and the array getter.
    template <class T, class... X>
    PortEntiteSvcW& ChampLecture(const NomsChampSvcW& champ, std::initializer_list<const char*> extras,
                                 T (*lire)(X...))
    {
        Getter(champ, extras, lire);
        return TableauGetter(champ, extras, lire);
    }

    // Family 5 alone: {Champ}{Entite}(A{Entite}, extras...).
    template <class T, class... X>
    PortEntiteSvcW& Getter(const NomsChampSvcW& champ, std::initializer_list<const char*> extras, T (*lire)(X...))
    {
        const EntiteSvcW* e = &entite_;
        return AjouterAvec<T, Cle, std::decay_t<X>...>(
            champ.Champ + noms_.Entite, ParametreCle(), extras, [e, lire](Cle c, std::decay_t<X>... x) {
                e->VerifierCle(c.Valeur);
                return lire(x...);
            });
    }
    // Family 6 alone: {Champs}TableauDe{Entites}(ATableau, extras...).
    template <class T, class... X>
    PortEntiteSvcW& TableauGetter(const NomsChampSvcW& champ, std::initializer_list<const char*> extras,
                                  T (*lire)(X...))
    {
        const EntiteSvcW* e = &entite_;
        return AjouterAvec<std::vector<T>, Cles, std::decay_t<X>...>(
            champ.Champs + TableauDe() + noms_.Entites, "ATableau", extras, [e, lire](Cles c, std::decay_t<X>... x) {
                return e->template Lire<T>(c.Valeurs, [&] { return lire(x...); });
            });
    }
    // Family 7 alone: Modifier{Champ}{Entite}(A{Entite}, A{Champ}); an
    // unchanged value changes nothing and sends nothing; a refusal carries
    // the key EchecModification{Champ}_D.
    template <class V, class W>
    PortEntiteSvcW& Setter(const NomsChampSvcW& champ, ModificateurSvcW<V, W> m)
    {
        std::string cleEchec =
            CleMessage("EchecModification" + (champ.Echec.empty() ? champ.Champ : champ.Echec) + "_D");
        return Setter("Modifier" + champ.Champ + noms_.Entite,
                      champ.Parametre.empty() ? "A" + champ.Champ : champ.Parametre, std::move(m), cleEchec);
    }
    // The same under an operation name, a parameter name and a full
    // refusal key of its own (not noted in the port's keys).
    template <class V, class W>
    PortEntiteSvcW& Setter(std::string nom, std::string parametre, ModificateurSvcW<V, W> m, std::string cleEchec)
    {
        const EntiteSvcW* e = &entite_;
        return Ajouter<void, Cle, V>(std::move(nom), {ParametreCle(), std::move(parametre)},
                                     [e, m = std::move(m), cleEchec = std::move(cleEchec)](Cle c, V v) {
                                         e->VerifierCle(c.Valeur);
                                         W valeur = m.ValeurPreparee(v);
                                         e->Modifier(
                                             c.Valeur, [&] { return m.Actuel() == valeur; },
                                             [&] { return m.Modifier(valeur); }, cleEchec);
                                     });
    }

    // Creer{Entite}AvecIdentifiant(the parameters of `creer`, AIdentifiant):
    // `verifier` checks the other arguments (none: the identifier is
    // checked first and `creer` checks them), then the identifier's rule,
    // then `creer` makes the record and the identifier is given to it. Its
    // refusal is `cleEchec` formatted with the identifier and the other
    // arguments, with the server-error text.
    template <class... A>
    PortEntiteSvcW& CreationAvecIdentifiant(std::initializer_list<const char*> parametres,
                                            const IdentifiantSvcW& identifiant, Cle (*creer)(A...),
                                            std::type_identity_t<std::function<void(const A&...)>> verifier,
                                            std::string cleEchec)
    {
        std::vector<std::string> noms(parametres.begin(), parametres.end());
        noms.push_back("AIdentifiant");
        ConstructeurPortSvcW::Fonction<Cle, A..., std::string>(
            "Creer" + noms_.Entite + "AvecIdentifiant", noms,
            std::function<Cle(A..., std::string)>(
                [id = identifiant, creer, verifier = std::move(verifier), cleEchec = std::move(cleEchec)](
                    A... a, std::string ident) {
                    if (verifier)
                        verifier(a...);
                    id.Regle.Verifier(ident);
                    const Cle cle = creer(a...);
                    if (id.VideDejaDonne && ident.empty())
                        return cle;
                    if ((id.AllerA && !id.AllerA(cle.Valeur)) || !id.Donner(ident))
                        LeverRefusModeleSvcW(cleEchec,
                                             {FormatArg(ident), FormatArg(lignes_detail::ArgumentRefus(a))...});
                    return cle;
                }));
        return *this;
    }
    // Acceder{Entite}ParIdentifiant(AIdentifiant): the identifier's rule,
    // then `chercher`, which gives the record's key or raises the refusal.
    PortEntiteSvcW& AccesParIdentifiant(const IdentifiantSvcW& identifiant,
                                        std::function<uint32_t(const std::string&)> chercher)
    {
        return Ajouter<Cle, std::string>("Acceder" + noms_.Entite + "ParIdentifiant", {"AIdentifiant"},
                                         [regle = identifiant.Regle, chercher = std::move(chercher)](std::string v) {
                                             regle.Verifier(v);
                                             return Cle{chercher(v)};
                                         });
    }

    // The courses of the articles: Cours{Entite}(A{Entite}),
    // Cours{Entite}Entre2Dates(A{Entite}, ADate1, ADate2),
    // {Entites}Cours(ACours), then, when `cours` has the weeks,
    // Domaine{Entite}DansLeCours(A{Entite}, ACours) and
    // ModifierDomaine{Entite}DansLeCours(A{Entite}, ACours, ADomaine). The
    // keys are verified in parameter order, the article's by the entity,
    // the course's by the course entity, before `cours` runs.
    PortEntiteSvcW& CoursDesArticles(const CoursArticlesSvcW& cours)
    {
        const EntiteSvcW* e = &entite_;
        const CoursArticlesSvcW c = cours;
        Ajouter<ClesCours, Cle>("Cours" + noms_.Entite, {ParametreCle()}, [e, c](Cle a) {
            e->VerifierCle(a.Valeur);
            return ClesCours{c.CoursDe(a.Valeur)};
        });
        Ajouter<ClesCours, Cle, DateSvcW, DateSvcW>("Cours" + noms_.Entite + "Entre2Dates",
                                                    {ParametreCle(), "ADate1", "ADate2"},
                                                    [e, c](Cle a, DateSvcW date1, DateSvcW date2) {
                                                        e->VerifierCle(a.Valeur);
                                                        return ClesCours{
                                                            c.CoursEntre2Dates(a.Valeur, date1.Valeur, date2.Valeur)};
                                                    });
        Ajouter<Cles, CleCours>(noms_.Entites + "Cours", {"ACours"}, [c](CleCours k) {
            c.Cours->VerifierCle(k.Valeur);
            return Cles{c.DuCours(k.Valeur)};
        });
        if (!c.Domaine)
            return *this;
        Ajouter<std::vector<SemaineSvcW>, Cle, CleCours>("Domaine" + noms_.Entite + "DansLeCours",
                                                         {ParametreCle(), "ACours"}, [e, c](Cle a, CleCours k) {
                                                             e->VerifierCle(a.Valeur);
                                                             c.Cours->VerifierCle(k.Valeur);
                                                             return c.Domaine(a.Valeur, k.Valeur);
                                                         });
        return Ajouter<void, Cle, CleCours, std::vector<SemaineSvcW>>(
            "ModifierDomaine" + noms_.Entite + "DansLeCours", {ParametreCle(), "ACours", "ADomaine"},
            [e, c](Cle a, CleCours k, const std::vector<SemaineSvcW>& semaines) {
                e->VerifierCle(a.Valeur);
                c.Cours->VerifierCle(k.Valeur);
                c.ModifierDomaine(a.Valeur, k.Valeur, semaines);
            });
    }

    // Family 13: {Entite}EstExtrait(e), RestreindreTableauDe{Entites}Aux
    // {Entites}Extrait(e)s, Extraire{Entite}, ExtraireTableauDe{Entites}.
    // `extrait` reads the mark of the current article, `extraire` sets it.
    PortEntiteSvcW& Extraction(bool (*extrait)(), void (*extraire)(bool))
    {
        const EntiteSvcW* e = &entite_;
        const std::string mot = noms_.Feminin ? "Extraite" : "Extrait";
        Ajouter<bool, Cle>(noms_.Entite + "Est" + mot, {ParametreCle()}, [e, extrait](Cle c) {
            e->VerifierCle(c.Valeur);
            return extrait();
        });
        Ajouter<Cles, Cles>("Restreindre" + TableauDe() + noms_.Entites + "Aux" + noms_.Entites + mot + "s", {"ATableau"},
                            [e, extrait](Cles c) { return Cles{e->Restreindre(c.Valeurs, extrait)}; });
        Ajouter<void, Cle, bool>("Extraire" + noms_.Entite, {ParametreCle(), "AEst" + mot},
                                 [e, extraire](Cle c, bool oui) {
                                     e->Changer({c.Valeur}, [&](uint32_t) { extraire(oui); });
                                 });
        return Ajouter<void, Cles, bool>("Extraire" + TableauDe() + noms_.Entites, {"ATableau", "ASont" + mot + "s"},
                                         [e, extraire](Cles c, bool oui) {
                                             e->Changer(c.Valeurs, [&](uint32_t) { extraire(oui); });
                                         });
    }

    // Family 12: TrierTableauDe{Entites}Par{Critere} for each criterion and
    // its index, in the order given.
    PortEntiteSvcW& Tris(std::initializer_list<std::pair<const char*, int32_t>> criteres)
    {
        const EntiteSvcW* e = &entite_;
        for (const auto& [critere, index] : criteres)
            Ajouter<Cles, Cles>("Trier" + TableauDe() + noms_.Entites + "Par" + critere, {"ATableau"},
                                [e, index = index](Cles c) { return Cles{e->Trier(c.Valeurs, index)}; });
        return *this;
    }

    PortEntiteSvcW& ChampsTexte(std::initializer_list<ChampTexteSvcW> champs)
    {
        ConstructeurPortSvcW::ChampsTexte(champs);
        return *this;
    }

    // One-off operation (see ConstructeurPortSvcW::Operation).
    template <class R, class... A>
    PortEntiteSvcW& Operation(std::string nom, std::initializer_list<const char*> parametres, R (*routine)(A...))
    {
        ConstructeurPortSvcW::Operation(std::move(nom), parametres, routine);
        return *this;
    }

    // The composite initialiser of the three templates Un(e){Entite}{cause},
    // Deux{Entites}{cause}s, Trois{Entites}{cause}s of the service.
    EntiteSvcW::InitialiseurComposite InitialiseurTrois(std::string_view cause)
    {
        std::string c(cause);
        std::string un = CleMessage(std::string(noms_.Feminin ? "Une" : "Un") + noms_.Entite + c);
        std::string deux = CleMessage("Deux" + noms_.Entites + c + "s");
        std::string trois = CleMessage("Trois" + noms_.Entites + c + "s");
        return [un, deux, trois](TypeChaineComposee& composee) {
            InitialiserChaineComposeeCles(un, deux, trois, composee);
        };
    }

private:
    template <class R, class... A, class F>
    PortEntiteSvcW& Ajouter(std::string nom, std::initializer_list<std::string> parametres, F f)
    {
        ConstructeurPortSvcW::Fonction<R, A...>(std::move(nom), parametres, std::function<R(A...)>(std::move(f)));
        return *this;
    }
    template <class R, class C, class... X, class F>
    PortEntiteSvcW& AjouterAvec(std::string nom, std::string premier, std::initializer_list<const char*> extras, F f)
    {
        std::vector<std::string> noms{std::move(premier)};
        noms.insert(noms.end(), extras.begin(), extras.end());
        ConstructeurPortSvcW::Fonction<R, C, X...>(std::move(nom), noms, std::function<R(C, X...)>(std::move(f)));
        return *this;
    }

    const EntiteSvcW& entite_;
    NomsEntiteSvcW noms_;
};

// ---------------------------------------------------------------------------

// The listing of a port's operations, one line per operation in interface
// order: "index name(param: type, ...) -> result" (types by their XML
// names; no result: "-> void"). The tests keep one per port.
std::string ListingPortSvcW(const TableOperationsSoap& table, size_t port);
