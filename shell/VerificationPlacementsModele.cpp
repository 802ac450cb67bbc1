/*
 * Connects the placement check to the model's tables. TTableCoursModele copies the current record
 * into courant_, the check edits that copy, and Ecrire carries it back; moving to another record
 * overwrites the copy, so an unwritten change is lost. PlacementLibreCoursCourant answers the
 * free-place question with two nested walks, over the course's resources and then over the courses
 * of each one.
 */
#include "shell/VerificationPlacementsModele.h"

#include "dataclient/EcrGlobale.h"
#include "datastore/Xi.h"
#include "model/tables/SupCours.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/placement/SupParcours.h"
#include "model/tables/SupRelationCours.h"
#include "model/tables/SupRessource.h"
#include "model/placement/SupTraiterRessource.h"

#include <cstring>

namespace {

using D = TypeDomaineHebdomadaire;

// The seven bytes are copied as they are, so both types must number the weeks' bits the same way.
TSemaines VersSemaines(const D& d)
{
    TSemaines s{};
    std::memcpy(s.data(), d.octets, s.size());
    return s;
}

D VersDomaine(const TSemaines& s)
{
    D d;
    std::memcpy(d.octets, s.data(), s.size());
    return d;
}

} // namespace

void TTableCoursModele::Lire()
{
    const TypeCours& c = CoursCourant();
    courant_.Genre = c.GenreCours;
    courant_.Etat = c.EtatPlacement;
    courant_.Semaines = VersSemaines(c.Domaine);
    courant_.SemainesSauvees = VersSemaines(c.DomaineMemorise);
    courant_.Drapeau = c.Retenu;
    courant_.Place = c.Place;
    courant_.Duree = c.Duree;
    courant_.PlaceSauvee = c.PlaceMemorisee;
}

bool TTableCoursModele::Premier()
{
    if (!TableCours().Existe() || !XiPremier(TableCours().Handle(), 0))
        return false;
    Lire();
    return true;
}

bool TTableCoursModele::Suivant()
{
    if (!XiSuivant(TableCours().Handle(), 0))
        return false;
    Lire();
    return true;
}

// Writes into whichever course record is current, so that must still be the one Lire read. Fields
// the check does not know keep their values.
void TTableCoursModele::Ecrire()
{
    TypeCours& c = CoursCourant();
    c.GenreCours = courant_.Genre;
    c.EtatPlacement = courant_.Etat;
    c.Domaine = VersDomaine(courant_.Semaines);
    c.DomaineMemorise = VersDomaine(courant_.SemainesSauvees);
    c.Retenu = courant_.Drapeau;
    c.Place = courant_.Place;
    c.Duree = courant_.Duree;
    c.PlaceMemorisee = courant_.PlaceSauvee;
    XiModifier(TableCours().Handle());
}

bool PlacementLibreCoursCourant(const TCoursPlacement& cours)
{
    if (!TableCours().Existe() || TableCours().NumeroCourant() == 0)
        return true;
    // Kept before the walks, which make other courses current; the course is found again on its
    // own resources and must not count as its own obstacle.
    const uint32_t numero = TableCours().NumeroCourant();
    const TSemaines W = cours.SemainesSauvees;
    const std::int32_t sansPlace = static_cast<std::int32_t>(NbPlaces);
    // Shared by the two lambdas: the outer walk sets it for each resource, and the inner one reads
    // it by reference.
    TSemaines comparees{};

    // The courses of the current resource: one in the way is a conflict.
    const auto conflitRessource = [&]() -> bool {
        if (RessourceCourant().Genre == GenreRegroupement)
            return false;
        // In these callbacks true means a conflict, and false lets the course pass.
        return ParcourirCoursDeRessource(
            [&] {
                if (TableCours().NumeroCourant() == numero)
                    return false;
                const TypeCours& autre = CoursCourant();
                if (!EtatPlace(autre.EtatPlacement))
                    return false;
                // Only weeks, place and duration are filled in, as ConflitAvecCours reads nothing
                // else of the other course.
                TCoursPlacement a;
                a.Semaines = VersSemaines(autre.Domaine);
                a.Place = autre.Place;
                a.Duree = autre.Duree;
                return ConflitAvecCours(cours.PlaceSauvee, cours.Duree, W, comparees,
                                        VersSemaines(RelationCoursCourant().SemainesRelation), a, sansPlace);
            },
            false, VersDomaine(comparees), false, false);
    };
    const bool conflit = ParcourirRessourcesDuCours(
        [&] {
            // Taken before the inner walk, where the current relation is that of the other course;
            // read later, it would give the wrong weeks.
            comparees = VersSemaines(RelationCoursCourant().SemainesRelation);
            return TraiterRessource(true, true, conflitRessource);
        },
        false, VersDomaine(W), false);
    return !conflit;
}

void VerifierPlacementsModele(uint8_t optionsBase)
{
    TTableCoursModele table;
    TContextePlacements contexte;
    // Options 0x0C contain the bit and ask for the re-check; with 0x07 only missing durations are
    // repaired.
    contexte.Reverifier = (optionsBase & 0x08) != 0;
    contexte.PlacesParJour = static_cast<std::int32_t>(PlacesParJour);
    contexte.SansPlace = static_cast<std::int32_t>(NbPlaces);
    contexte.SignalerModificationSession = [] {
        // Without the globals form the table is still corrected, and just the session's notice is
        // skipped.
        if (TFicheGlobales* globales = FicheGlobales())
            globales->SignalerModificationSession();
    };
    contexte.PlacementLibre = PlacementLibreCoursCourant;
    VerifierPlacementsApresChargement(table, contexte);
}
