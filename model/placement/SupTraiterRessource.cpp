/*
 * Applies a routine to the current resource and to the resources related to it, following a path
 * that depends on its genre, and tells whether two resources have students in common. A routine
 * that returns true ends the traversal, and that result travels back up to the caller.
 * TraiterRessource saves and restores the position in the resource table, while the inner steps
 * return to a remembered number whenever a call may have moved it.
 */
#include "model/placement/SupTraiterRessource.h"

#include "model/tables/SupRelationRessource.h"
#include "model/tables/SupRelationRessourceEleve.h"
#include "model/tables/SupRessource.h"

#include <vector>

namespace {

// One traversal: its routine and the resources it visited.
class TTraversee {
public:
    // The routine is held by reference, so it must outlive the traversal; TraiterRessource
    // guarantees this by keeping both within one call.
    TTraversee(bool profond, const std::function<bool()>& routine) : profond_(profond), routine_(routine)
    {
        EnsembleInitialiser(visites_);
    }
    ~TTraversee() { EnsembleVider(visites_); }
    // Copying is forbidden because two objects would release the same set in their destructors.
    TTraversee(const TTraversee&) = delete;
    TTraversee& operator=(const TTraversee&) = delete;

    // The routine on the current resource.
    bool Appeler() { return routine_(); }
    // The routine on the current resource the first time it is met.
    bool Visiter()
    {
        // A resource already in the set is skipped with false, which lets the traversal go on to
        // the next one.
        if (!EnsembleAjouter(TableRessource().NumeroCourant(), visites_))
            return false;
        return routine_();
    }
    // The resources the current one contains, each visited.
    bool VisiterSousRessources()
    {
        return ParcourirSousRessources(profond_, [this] { return Visiter(); });
    }
    // A diploma: called, then what it contains visited.
    bool Diplome()
    {
        const uint32_t diplome = TableRessource().NumeroCourant();
        // The routine may have moved the current record, so the diploma is selected again before
        // its contents are read. For diploma 7 containing 9 and 12, the calls are 7, 9, 12.
        return Appeler() || (TableRessource().AllerA(diplome) && VisiterSousRessources());
    }
    // A TD or option: the diplomas holding it called; then it and its
    // linked resources visited (`etendre`) or it called.
    bool Partie(bool etendre)
    {
        TTableModele& r = TableRessource();
        const uint32_t partie = r.NumeroCourant();
        if (AppelerDiplomesDe(partie))
            return true;
        if (!r.AllerA(partie))
            return false;
        return etendre ? VisiterSousRessources() : Appeler();
    }
    // A grouping with the expand flag: called, then its members.
    bool Regroupement()
    {
        const uint32_t regroupement = TableRessource().NumeroCourant();
        if (Appeler())
            return true;
        if (!TableRessource().AllerA(regroupement))
            return false;
        // The members are listed with false whatever the depth requested; profond_ takes effect
        // further down, when the contents of a member are visited. Members of other genres are
        // passed over.
        return ParcourirSousRessources(false, [this] {
            switch (RessourceCourant().Genre) {
            case GenreDiplome:
                return Diplome();
            case GenreTD:
            case GenreOption:
                return Partie(true);
            default:
                return false;
            }
        });
    }

private:
    bool AppelerDiplomesDe(uint32_t partie)
    {
        // The diplomas are collected before the first call, so that the routine can move the
        // tables without disturbing the traversal of the relations.
        std::vector<uint32_t> diplomes;
        ParcourirRessourcesParentes(partie, GenreDiplome, [&] {
            diplomes.push_back(RelationRessourceCourant().A);
            return false;
        });
        TTableModele& r = TableRessource();
        for (uint32_t d : diplomes)
            if (r.AllerA(d) && Appeler())
                return true;
        return false;
    }

    bool profond_;
    const std::function<bool()>& routine_;
    TypeEnsembleTrie visites_{};
};

void ElevesDe(uint32_t ressource, TypeEnsembleTrie& eleves)
{
    // Any earlier content is dropped, so the caller can use the same set again.
    EnsembleReinitialiser(eleves);
    ParcourirElevesDeRessource(GenreRessource(ressource), ressource, [&] {
        EnsembleAjouter(RelationRessourceEleveCourant().Eleve, eleves);
        return false;
    });
}

} // namespace

bool TraiterRessource(bool etendre, bool profond, const std::function<bool()>& routine)
{
    TTableModele& r = TableRessource();
    // Without a current resource the answer is false, the same as for a traversal that ran to its
    // end.
    if (!r.Existe() || r.NumeroCourant() == 0)
        return false;
    TTraversee traversee(profond, routine);
    r.Empiler();
    bool resultat = false;
    switch (RessourceCourant().Genre) {
    case GenreProfesseur:
    case GenreSalle:
        resultat = traversee.Appeler();
        break;
    case GenreRegroupement:
        resultat = etendre ? traversee.Regroupement() : traversee.Appeler();
        break;
    case GenreDiplome:
        resultat = traversee.Diplome();
        break;
    case GenreTD:
    case GenreOption:
        resultat = traversee.Partie(etendre);
        break;
    default:
        break;
    }
    // The branches above leave through break and not through return, so this restore matches the
    // save in all cases.
    r.Depiler();
    return resultat;
}

// The two sets are filled for the caller and remain available afterwards. With students 3, 5, 8
// and 5, 9 the common set is 5 and the answer is true; if either side is empty it is false.
bool RessourcesPartagentEleves(uint32_t a, uint32_t b, TypeEnsembleTrie& elevesA, TypeEnsembleTrie& elevesB)
{
    ElevesDe(a, elevesA);
    ElevesDe(b, elevesB);
    TypeEnsembleTrie commun{};
    // The intersection changes its first operand, so it works on a copy and leaves elevesA whole.
    EnsembleCopier(elevesA, commun);
    EnsembleIntersection(commun, elevesB);
    const bool partagent = commun.Nombre > 0;
    EnsembleVider(commun);
    return partagent;
}
