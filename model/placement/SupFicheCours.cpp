/*
 * Gathers what a course sheet displays: the week figures of the current course, one coded word per
 * place for a resource, duration texts and the single shared sheet object. The functions work on
 * the current record of the course, resource and subject tables, so the caller positions those
 * first. ResumeSemainesCours combines a course with its parent and children, while
 * CalculerOccupationPlacesRessource merges unavailabilities and placed courses into the words. The
 * display order and the sheet itself are process-wide state.
 */
#include "model/placement/SupFicheCours.h"

#include "model/tables/SupCours.h"
#include "model/placement/SupDispo.h"
#include "model/placement/SupFicheCoursTextes.h"
#include "model/tables/SupDisponibiliteRessource.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/tables/SupMatiere.h"
#include "model/settings/SupParametre.h"
#include "model/placement/SupParcours.h"
#include "model/tables/SupRelationCours.h"
#include "model/tables/SupRelationParenteCours.h"
#include "model/tables/SupRelationMatieres.h"
#include "model/tables/SupRessource.h"
#include "model/placement/SupTraiterRessource.h"

#include <algorithm>
#include <memory>

namespace {

using D = TypeDomaineHebdomadaire;

namespace fichecours {

// The parent of the current course: the course itself for a parent, its
// parent for a child; false for a simple course or a child without parent.
bool CoursParent(const TypeCours& c, TypeCours& parent)
{
    if (c.GenreCours == 0) {
        parent = c;
        return true;
    }
    if (c.GenreCours != 1)
        return false;
    // The parent is looked up from the table's current course, not from c, so c must be the
    // current course.
    const uint32_t n = CoursParentDuCoursCourant();
    return n != 0 && XiLire(TableCours().Handle(), n, &parent);
}

std::array<int32_t, 5> OrdreDomaine = {0, 1, -1, 2, 3};

void TexteDureeMatiere(int32_t places, bool centiemes, bool masqueDiese, const std::string& separateur,
                       std::string& texte)
{
    // Converts places to 3600ths of an hour: 3 places at 2 per hour give 5400. A zero
    // PlacesParHeure counts as 1 to avoid dividing by zero, and 64 bits keep the product from
    // overflowing.
    const int64_t parHeure = PlacesParHeure > 0 ? PlacesParHeure : 1;
    texte = TexteDureeFiche(static_cast<int64_t>(places) * 3600 / parHeure, centiemes, masqueDiese, separateur);
}

} // namespace fichecours
} // namespace

void SemainesCommunesFils(int32_t quel, TypeDomaineHebdomadaire& semaines)
{
    semaines = {};
    if (!TableCours().Existe() || TableCours().NumeroCourant() == 0)
        return;
    const auto choisir = [quel](const TypeCours& c) { return quel == 1 ? c.Domaine : c.DomainePotentiel; };
    // Starts from the current course's own weeks and narrows them child by child, so a course
    // without children keeps its own. A parent with weeks 1 to 4 and children holding 1 to 3 and 2
    // to 4 gives 2 and 3.
    semaines = choisir(CoursCourant());
    ParcourirCoursFils(
        [&] {
            semaines = semaines * choisir(CoursCourant());
            return false;
        },
        false);
}

void ResumeSemainesCours(TypeResumeSemainesCours& r, uint8_t modeAffichage)
{
    r = {};
    // Stays -1 when there is no current course or it is not mobile, which sets it apart from a
    // real count.
    r.NombreSemaines = -1;
    if (!TableCours().Existe() || TableCours().NumeroCourant() == 0)
        return;
    // A copy, so these values stay those of this course while the walks over the children below
    // change the current one.
    const TypeCours c = CoursCourant();
    const D verrouillees = ParametresBase().DomaineVerrouillage;
    const bool mobile = c.Mobile != 0;
    const bool cumulable = c.PlaceVariable == 2;
    const bool parent = c.GenreCours == 0, fils = c.GenreCours == 1, simple = c.GenreCours == 2;
    const bool detail = modeAffichage != 2;
    TypeCours p{};
    const bool aParent = fichecours::CoursParent(c, p);
    const D domaineParent = aParent ? p.Domaine : D{};

    // 1. The mobile courses.
    if (mobile) {
        r.NombreCoursMobiles += parent ? static_cast<int32_t>(NombreCoursFils()) : 1;
        r.DomainePotentiel = c.DomainePotentiel;
    }
    // 2. The week count shown and the weeks that may join the potential ones.
    if (detail) {
        if (mobile && !fils) {
            r.SemainesAffichees =
                cumulable ? std::max(1, TMethodesDomaine::NombreSemaines(c.Domaine)) : c.NombreSemaines;
            r.PotentielAjoutable = D::Tout() - verrouillees - c.Domaine;
        } else {
            // A simple course that is not mobile has no parent, so n is 0 and the count shown
            // becomes 1.
            const int32_t n =
                aParent ? (cumulable ? TMethodesDomaine::NombreSemaines(p.Domaine) : p.NombreSemaines) : 0;
            r.SemainesAffichees = std::max(1, n);
            r.PotentielAjoutable = D::Tout() - domaineParent - verrouillees;
        }
    }
    // 3. The courses with weeks in Domaine.
    if (TMethodesDomaine::NombreSemaines(c.Domaine) > 0) {
        r.NombreCoursDansDomaine +=
            parent ? static_cast<int32_t>(mobile ? NombreCoursFilsDomaine() : NombreCoursFils()) : 1;
        r.Domaine = c.Domaine;
    }
    // 4. The weeks that may join Domaine.
    if (detail && c.NonTransmis == 0 && !parent && TMethodesDomaine::NombreSemaines(c.Domaine) > 0) {
        // A child that is not cumulable keeps its own weeks and may add only those its parent's
        // Domaine lacks. With child 1 and 2, parent 1 to 3 and candidates 1 to 5, the result is 1,
        // 2, 4 and 5, less the locked weeks.
        const D candidates = mobile ? c.DomainePotentiel : D::Tout();
        if (simple || cumulable)
            r.DomaineAjoutable = candidates - verrouillees;
        else
            r.DomaineAjoutable = (c.Domaine + (candidates - domaineParent)) - verrouillees;
    }
    // 5. The week counts of a mobile course.
    if (mobile) {
        r.NombreCoursComptes += parent ? static_cast<int32_t>(NombreCoursFils()) : 1;
        r.NombreSemaines = c.NombreSemaines;
        if (parent) {
            r.MinimumSemaines = r.MaximumSemaines = c.NombreSemaines;
        } else {
            // A placed course cannot go below the weeks it already holds. A child that is not
            // cumulable may grow into the parent's unclaimed potential weeks: 10 potential weeks,
            // a parent count of 8 and an own count of 3 allow 10 + 3 - 8 = 5.
            r.MinimumSemaines = EtatPlace(c.EtatPlacement) ? TMethodesDomaine::NombreSemaines(c.Domaine) : 1;
            if (fils)
                r.MaximumSemaines = cumulable ? 999 - SommeSemainesCoursFreres()
                                              : TMethodesDomaine::NombreSemaines(aParent ? p.DomainePotentiel : D{}) +
                                                    c.NombreSemaines - (aParent ? p.NombreSemaines : 0);
            else
                r.MaximumSemaines = cumulable ? 999 : TMethodesDomaine::NombreSemaines(c.DomainePotentiel);
        }
    }
    // 6. The potential weeks outside the locked weeks.
    if (detail && c.NonTransmis == 0)
        r.PotentielHorsVerrouillage = (mobile && fils ? p.DomainePotentiel : c.DomainePotentiel) - verrouillees;
    // 7. A parent's weeks not shared by all its children.
    if (parent) {
        D communes;
        SemainesCommunesFils(1, communes);
        r.DomaineNonCommun = c.Domaine - communes;
        if (mobile) {
            SemainesCommunesFils(2, communes);
            r.PotentielNonCommun = c.DomainePotentiel - communes;
        }
    }
}

namespace {
namespace fichecours {

// Puts `valeur` in the value of `mot`: it stays when the place is free or
// already holds it, else several courses (all value bits).
void PoserValeur(uint32_t& mot, uint32_t valeur)
{
    // A place holding 12 keeps 12 when 12 comes again, but 15 turns it into the several-courses
    // value, which later numbers cannot undo. The bits outside the mask are kept.
    const uint32_t deja = mot & MasqueValeurPlace;
    const uint32_t v = deja == 0 || deja == valeur ? valeur : MasqueValeurPlace;
    mot = (mot & ~MasqueValeurPlace) | (v & MasqueValeurPlace);
}

// Adds the occupation of the current resource to `mots` (see
// CalculerOccupationPlacesRessource).
void AjouterOccupationRessourceCourante(TypeRubriqueFiche* rubrique, const D& semaines, std::vector<uint32_t>& mots)
{
    const std::size_t nombre = mots.size();
    // A room group takes its words from the summary grid and returns early, so its courses never
    // add to the rubric's daily durations.
    if (EstGroupeDeSalles()) {
        RemplirGrilleDispoRessource(true, semaines);
        const std::vector<uint32_t>& resume = GrilleDispo()->Places[0];
        for (std::size_t j = 0; j < std::min(resume.size(), nombre); ++j) {
            mots[j] |= resume[j] & ~MasqueValeurPlace;
            if ((resume[j] & MasqueValeurPlace) != 0)
                PoserValeur(mots[j], resume[j] & MasqueValeurPlace);
        }
        return;
    }
    // The unavailable weeks of each place, type 1 then type 0.
    std::vector<D> premieres(nombre), secondes(nombre);
    const auto derniere = static_cast<int32_t>(NbPlaces) - 1;
    for (auto [genre, semainesParPlace] :
         {std::pair{GenreIndisponibilite, &premieres}, std::pair{GenreSecondaire, &secondes}})
        ParcourirIndisponibilitesRessource(
            [&, v = semainesParPlace] {
                const TypeIndisponibilite& i = IndisponibiliteCourant();
                const D dans = i.Semaines * semaines;
                // Clipping to the grid keeps the indexes valid when an unavailability starts
                // before the first place or ends past the last.
                for (int32_t j = std::max(i.PremierePlace, 0); j <= std::min(i.DernierePlace, derniere); ++j)
                    (*v)[static_cast<std::size_t>(j)] = (*v)[static_cast<std::size_t>(j)] + dans;
                return false;
            },
            genre, semaines, false);
    for (std::size_t j = 0; j < nombre; ++j) {
        const D& a = premieres[j];
        // Type 1 wins over type 0 in a shared week. Each type has one flag for some weeks and one
        // for all the requested weeks: with weeks 1 to 3 requested, type 1 in week 1 and type 0 in
        // all three, both are only partial.
        const D b = secondes[j] - a;
        mots[j] |= CoderPlace(!a.EstVide(), !a.EstVide() && (semaines - a).EstVide(), !b.EstVide(),
                              !b.EstVide() && (semaines - b).EstVide(), 0);
    }
    const uint8_t genre = RessourceCourant().Genre;
    const bool parClasse = rubrique && (genre == GenreDiplome || genre == GenreTD || genre == GenreOption);
    ParcourirCoursDeRessource(
        [&] {
            const TypeCours& c = CoursCourant();
            if (c.GenreCours == 0 || !EtatPlace(c.EtatPlacement) || c.Place < 0)
                return false;
            // The course counts only if some requested week is both in its Domaine and in this
            // resource's relation to it.
            if ((c.Domaine * RelationCoursCourant().SemainesRelation * semaines).EstVide())
                return false;
            const uint32_t numero = TableCours().NumeroCourant();
            const int32_t fin = std::min(c.Place + c.Duree - 1, derniere);
            for (int32_t j = c.Place; j <= fin; ++j)
                PoserValeur(mots[static_cast<std::size_t>(j)], numero);
            // Only courses outside the rubric, with a subject related to its own, add to the day's
            // total: with 10 places per day, place 23 falls on day index 2. The totals accumulate
            // and are not cleared here.
            if (parClasse && rubrique->Cours.count(numero) == 0 && PlacesParJour != 0 &&
                MatieresEnRelation(c.Matiere, rubrique->Matiere)) {
                const auto jour = static_cast<std::size_t>(static_cast<uint32_t>(c.Place) / PlacesParJour);
                if (rubrique->DureesParJour.size() <= jour)
                    rubrique->DureesParJour.resize(jour + 1, 0);
                rubrique->DureesParJour[jour] += c.Duree;
            }
            return false;
        },
        false, semaines, false, false);
}

} // namespace fichecours
} // namespace

void CalculerOccupationPlacesRessource(TypeRubriqueFiche* rubrique, const TypeDomaineHebdomadaire& semaines,
                                       std::vector<uint32_t>& mots, bool avecRessourcesLiees)
{
    using namespace fichecours;
    // Sized and zeroed before the checks, so a caller without a current resource still gets a
    // full, empty grid.
    mots.assign(static_cast<std::size_t>(NbPlaces) + 1, 0);
    const TTableModele& ressources = TableRessource();
    if (!ressources.Existe() || ressources.NumeroCourant() == 0)
        return;
    // A rubric further limits the weeks asked for to its own.
    const D demandees = rubrique ? semaines * rubrique->Semaines : semaines;
    if (!avecRessourcesLiees) {
        AjouterOccupationRessourceCourante(rubrique, demandees, mots);
        return;
    }
    // Each resource visited adds to the same words, so state bits accumulate and places with
    // different courses become several-courses.
    TraiterRessource(true, false, [&] {
        AjouterOccupationRessourceCourante(rubrique, demandees, mots);
        return false;
    });
}

void DefinirOrdreAffichageDomaine(bool avecElementOptionnel)
{
    using namespace fichecours;
    // Without the optional element, its slot holds -1 and the two after it move down from 3 and 4
    // to 2 and 3.
    OrdreDomaine = avecElementOptionnel ? std::array<int32_t, 5>{0, 1, 2, 3, 4} : std::array<int32_t, 5>{0, 1, -1, 2, 3};
}

const std::array<int32_t, 5>& OrdreAffichageDomaine()
{
    // Returns a reference to the shared order, so a holder sees later changes made by
    // DefinirOrdreAffichageDomaine.
    return fichecours::OrdreDomaine;
}

void TexteMHJMatiere(bool centiemes, bool masqueDiese, const std::string& separateur, std::string& texte)
{
    fichecours::TexteDureeMatiere(MatiereCourant().MHJ, centiemes, masqueDiese, separateur, texte);
}

void TexteMHHMatiere(bool centiemes, bool masqueDiese, const std::string& separateur, std::string& texte)
{
    fichecours::TexteDureeMatiere(MatiereCourant().MHH, centiemes, masqueDiese, separateur, texte);
}

namespace {
namespace fichecours {

std::unique_ptr<TypeFicheCours>& ficheCours()
{
    // Owns the one sheet; it is null until CreerFicheCours and again after LibererFicheCours.
    static std::unique_ptr<TypeFicheCours> fiche;
    return fiche;
}

} // namespace fichecours
} // namespace

void CreerFicheCours()
{
    // The new sheet is complete before it replaces and frees the old one, so pointers obtained
    // earlier from FicheCours are no longer valid.
    auto fiche = std::make_unique<TypeFicheCours>();
    for (auto& places : fiche->Places)
        places.assign(MotsEnsemblePlaces, 0);
    fichecours::ficheCours() = std::move(fiche);
}

void LibererFicheCours() { fichecours::ficheCours().reset(); }

TypeFicheCours* FicheCours() { return fichecours::ficheCours().get(); }

void LibererRubriques()
{
    // Empties the rubrics but keeps the sheet and its place sets; without a sheet it does nothing.
    if (fichecours::ficheCours())
        fichecours::ficheCours()->Rubriques.clear();
}
