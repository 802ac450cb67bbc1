/*
 * Decides whether a diploma, TD or option may join a grouping and carries out the addition. The
 * check reads both records, tests kinds, then the structure, then the courses; the first test to
 * fail fixes the answer, and the later ones are not run. The addition prepares a request for the
 * server and a local body, and that body runs the check again before it writes. The tables work
 * through a current position, so both functions save the positions they move and put them back
 * before answering.
 */
#include "model/placement/SupComposanteGroupe.h"

#include "dataclient/CodesTraitement.h"
#include "model/frame/ServicesModele.h"
#include "model/tables/SupCours.h"
#include "model/tables/SupLiensPartie.h"
#include "model/placement/SupParcours.h"
#include "model/tables/SupProtection.h"
#include "model/tables/SupRelationRessource.h"
#include "model/tables/SupRessource.h"
#include "model/frame/ChangementModele.h"
#include "runtime/EnsembleTrie.h"

#include <vector>

namespace {

bool EstComposante(uint8_t genre)
{
    return genre == GenreDiplome || genre == GenreTD || genre == GenreOption;
}

// The structure test: the component and what it holds against the grouping,
// the diplomas holding the grouping and what the grouping holds, deep.
bool DejaDansLaStructure(uint32_t composante, uint32_t regroupement)
{
    TTableModele& t = TableRessource();
    TypeEnsembleTrie ensemble{};
    EnsembleInitialiser(ensemble);
    EnsembleAjouter(composante, ensemble);
    // Moves the current resource and leaves it moved; VerifierComposanteGroupe wraps the call in
    // Empiler and Depiler.
    t.AllerA(composante);
    // The callback answers false to go on to the end, since the whole content is wanted; the walks
    // below answer true on a match.
    ParcourirSousRessources(false, [&] {
        EnsembleAjouter(t.NumeroCourant(), ensemble);
        return false;
    });
    bool dedans = EnsembleContient(ensemble, regroupement);
    if (!dedans)
        dedans = ParcourirRessourcesParentes(regroupement, GenreDiplome, [&] {
            return EnsembleContient(ensemble, RelationRessourceCourant().A);
        });
    if (!dedans && t.AllerA(regroupement))
        dedans = ParcourirSousRessources(true, [&] { return EnsembleContient(ensemble, t.NumeroCourant()); });
    // The grouping's own members of every kind (the walk above follows its
    // diplomas).
    if (!dedans)
        dedans = ParcourirMembresRegroupement(
            regroupement, [&] { return EnsembleContient(ensemble, RelationRessourceCourant().B); });
    // The tests above set dedans instead of returning, so that the set is emptied on the one way
    // out.
    EnsembleVider(ensemble);
    return dedans;
}

} // namespace

uint8_t VerifierComposanteGroupe(uint32_t composante, uint32_t regroupement)
{
    TTableModele& t = TableRessource();
    if (!t.Existe())
        return 5;
    TypeRessource c{}, g{};
    // Two equal numbers already give 5, and the later tests leave a code that is set as it is.
    uint8_t code = composante == regroupement ? 5 : 0;
    if (!LireRessource(composante, c))
        return 5;
    if (!EstComposante(c.Genre) && code == 0)
        code = 1;
    // A missing record wins over a wrong kind: a component of the wrong kind with no grouping
    // record answers 5, not 1.
    if (!LireRessource(regroupement, g))
        return 5;
    if (g.Genre != GenreRegroupement && code == 0)
        code = 1;
    if (code != 0)
        return code;
    t.Empiler();
    if (DejaDansLaStructure(composante, regroupement))
        code = 2;
    t.Depiler();
    // The course tests come last and need a structure that passed; a clash (3) hides an
    // unavailability (4).
    if (code == 0 && !AucunCoursEnConflit(composante, regroupement))
        code = 3;
    if (code == 0 && !AucunCoursSurIndisponibilites(composante, regroupement))
        code = 4;
    return code;
}

bool AjouterComposanteAuGroupe(uint32_t composante, uint32_t regroupement)
{
    TTableModele& t = TableRessource();
    if (!t.Existe())
        return false;
    TypeRessource c{}, g{};
    // When the component cannot be read, the grouping is not read either and g stays zero;
    // existent then fails the Condition of the request.
    const bool existent = LireRessource(composante, c) && LireRessource(regroupement, g);
    // Both must exist for the request.
    uint8_t requete[16] = {};
    // The identifiers fill the first 8 bytes of the request, and the other 8 stay zero.
    PoserI32(requete, c.Identifiant);
    PoserI32(requete + 4, g.Identifiant);
    TChangementModele changement = Requete(CM_AJOUTER_COMPOSANTE_AU_GROUPE, 0, requete);
    changement.FenetreAttente = true;
    changement.Condition = [&] { return existent; };
    return ExecuterChangement(changement, [&] {
        IServicesModele& s = ServicesModele();
        if (!existent || !EstComposante(c.Genre) || g.Genre != GenreRegroupement)
            return false;
        if (VerifierComposanteGroupe(composante, regroupement) != 0)
            return false;
        TTableModele& cours = TableCours();
        cours.Empiler();
        t.Empiler();
        const bool cree = CreerRelationRessource(regroupement, composante);
        // If the grouping cannot be made current again, its courses are left alone, but the answer
        // still says that the relation was created.
        if (cree && t.AllerA(regroupement)) {
            // The grouping's courses take the component over the whole year.
            std::vector<uint32_t> coursDuRegroupement;
            // The course numbers are gathered first and the courses changed afterwards, because
            // adding a resource during the walk would change the relations being walked.
            ParcourirCoursDeRessource(
                [&] {
                    if (CoursCourant().GenreCours != 0)
                        coursDuRegroupement.push_back(cours.NumeroCourant());
                    return false;
                },
                false, TypeDomaineHebdomadaire{}, false, true);
            for (uint32_t k : coursDuRegroupement) {
                if (!cours.AllerA(k))
                    continue;
                // The protection test reads the current course, hence AllerA before it. What
                // AjouterRessourceAuCoursCourant answers is dropped: a course that does not take
                // the component does not change the result.
                if (CoursCourantProtege())
                    TraiterCoursProtegeRegroupement(true);
                else
                    static_cast<void>(
                        AjouterRessourceAuCoursCourant(composante, TypeDomaineHebdomadaire::Intervalle(1, 52), true));
            }
        }
        t.Depiler();
        cours.Depiler();
        if (cree)
            s.SignalerModificationSession();
        return cree;
    });
}

void TraiterCoursProtegeRegroupement(bool)
{
    // A course protected against the user keeps its resources.
}
