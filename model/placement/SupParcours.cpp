/*
 * Walks the links between courses and resources and answers questions built on those walks:
 * occurrence counts, rooms a group needs, overlaps, and groupings that match a set of classes. The
 * walkers first copy the relations concerned into a list, then make each one's records current and
 * call the routine, which stops the walk by answering true. Positions of the tables are stacked
 * before the routines run and restored afterwards. The counting and grouping functions mostly work
 * on the current course or resource, so callers must position the tables first.
 */
#include "model/placement/SupParcours.h"

#include "model/tables/SupCours.h"
#include "model/placement/SupDispo.h"
#include "model/placement/SupGroupeDeSalles.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/tables/SupRelationCours.h"
#include "model/tables/SupRelationRessource.h"
#include "model/tables/SupRessource.h"

#include <algorithm>
#include <vector>

namespace {

// A copy of the relation taken before the walk, so a routine may change or delete relations
// without disturbing the list. The weeks are those at the time of copying.
struct TRelationVue {
    uint32_t Numero;
    uint32_t Ressource;
    uint32_t Cours;
    uint8_t Genre;
    TypeDomaineHebdomadaire Semaines;
};

// The relations of course `cours` in index-2 order (kind, resource), through
// the course-relation walker (its entries, nothing made current), or of
// resource `ressource` in index-1 order (course), as they are now.
std::vector<TRelationVue> RelationsDuCours(uint32_t cours)
{
    std::vector<TRelationVue> v;
    if (!TableRelationCours().Existe() || cours == 0)
        return v;
    TParcoursRelationsCours p;
    p.RendreRelationCourante = false;
    p.CollecterRelationsDuCours(cours);
    p.Methode = [&](void*) {
        // The entry's first field holds the relation's record number.
        const auto& r = *static_cast<const TypeRelationCours*>(XiTravail(p.Table()));
        v.push_back({static_cast<uint32_t>(r.IdentifiantRelation), r.RessourceRelation, r.CoursRelation,
                     r.GenreRessourceRelation, r.SemainesRelation});
        return false;
    };
    p.Parcourir(2);
    return v;
}

std::vector<TRelationVue> RelationsDeRessource(uint32_t ressource)
{
    std::vector<TRelationVue> v;
    TTableModele& t = TableRelationCours();
    if (!t.Existe() || ressource == 0)
        return v;
    TypeRelationCours cle{};
    cle.RessourceRelation = ressource;
    // One key field, the resource, is compared, so all its relations come out, in course order.
    // Relations to the same course are therefore neighbours, which the merging of occurrences
    // depends on.
    t.Parcourir(1, 1, &cle, [&] {
        const TypeRelationCours& r = RelationCoursCourant();
        v.push_back({t.NumeroCourant(), r.RessourceRelation, r.CoursRelation, r.GenreRessourceRelation,
                     r.SemainesRelation});
        return false;
    });
    return v;
}

uint32_t Courant(const TTableModele& t) { return t.Existe() ? t.NumeroCourant() : 0; }

bool Rencontre(const TypeDomaineHebdomadaire& a, const TypeDomaineHebdomadaire& b) { return !(a * b).EstVide(); }

// Saves the positions of the three tables and GroupeDeSallesEnCours, and
// puts them back.
class TPositionsParcours {
public:
    TPositionsParcours() : groupe_(GroupeDeSallesEnCours)
    {
        EmpilerCours();
        EmpilerRessource();
        EmpilerRelationCours();
    }
    // The positions are stacked, so they come off in the reverse order of the constructor. Running
    // in a destructor, this also covers the early returns of the walks.
    ~TPositionsParcours()
    {
        DepilerRelationCours();
        DepilerRessource();
        DepilerCours();
        GroupeDeSallesEnCours = groupe_;
    }
    // A copy would unstack the same positions a second time.
    TPositionsParcours(const TPositionsParcours&) = delete;
    TPositionsParcours& operator=(const TPositionsParcours&) = delete;

private:
    bool groupe_;
};

// Keeps of each run of consecutive relations to the same room group only
// the last one, unless every occurrence is asked for.
std::vector<TRelationVue> Occurrences(const std::vector<TRelationVue>& v, bool chaqueOccurrence)
{
    if (chaqueOccurrence)
        return v;
    std::vector<TRelationVue> r;
    for (std::size_t i = 0; i < v.size(); ++i) {
        // Relations to one resource are neighbours in the list. For a room group 7 listed as 7, 7,
        // 7 the third is kept; any other resource keeps all its relations. The weeks of the
        // dropped ones are not added to the one kept.
        const bool suite = i + 1 < v.size() && v[i + 1].Ressource == v[i].Ressource &&
                           EstGroupeDeSallesNumero(v[i].Ressource);
        if (!suite)
            r.push_back(v[i]);
    }
    return r;
}

// Makes relation, resource and course current; false when one is gone.
bool RendreCourants(const TRelationVue& r)
{
    // A routine called earlier in the walk may have deleted one of the three records; the callers
    // then skip the entry.
    return TableRelationCours().AllerA(r.Numero) && TableRessource().AllerA(r.Ressource) &&
           TableCours().AllerA(r.Cours);
}

} // namespace

bool ParcourirRessourcesDuCours(const std::function<bool()>& routine, bool chaqueOccurrence,
                                const TypeDomaineHebdomadaire& semaines, bool toutesSemaines)
{
    const uint32_t cours = Courant(TableCours());
    if (cours == 0 || (!toutesSemaines && semaines.EstVide()))
        return false;
    std::vector<TRelationVue> v;
    // The weeks are filtered before the occurrences are reduced, so the occurrence kept for a room
    // group is the last one that meets the weeks asked for.
    for (const TRelationVue& r : RelationsDuCours(cours))
        if (toutesSemaines || Rencontre(r.Semaines, semaines))
            v.push_back(r);
    // Declared after the list is built and before the first record is made current, so every exit
    // below restores the caller's positions.
    TPositionsParcours positions;
    for (const TRelationVue& r : Occurrences(v, chaqueOccurrence)) {
        if (!RendreCourants(r))
            continue;
        GroupeDeSallesEnCours = EstGroupeDeSalles();
        const bool arret = routine();
        TableCours().AllerA(cours);
        if (arret)
            return true;
    }
    return false;
}

bool ParcourirRessourcesDuCoursParGenre(uint8_t genre, const std::function<bool(bool groupe)>& routine,
                                        bool toutesSemaines, const TypeDomaineHebdomadaire& semaines)
{
    const uint32_t cours = Courant(TableCours());
    if (cours == 0 || (!toutesSemaines && semaines.EstVide()))
        return false;
    std::vector<TRelationVue> v;
    for (const TRelationVue& r : RelationsDuCours(cours))
        if (r.Genre == genre && (toutesSemaines || Rencontre(r.Semaines, semaines)))
            v.push_back(r);
    TPositionsParcours positions;
    for (const TRelationVue& r : Occurrences(v, false)) {
        if (!RendreCourants(r))
            continue;
        GroupeDeSallesEnCours = EstGroupeDeSalles();
        // The group flag is both passed to the routine and left in the global, for code called
        // deeper down.
        const bool arret = routine(GroupeDeSallesEnCours);
        TableCours().AllerA(cours);
        if (arret)
            return true;
    }
    return false;
}

bool ParcourirCoursDeRessource(const std::function<bool()>& routine, bool chaqueOccurrence,
                               const TypeDomaineHebdomadaire& semaines, bool auMoinsUne, bool toutesSemaines)
{
    const uint32_t ressource = Courant(TableRessource());
    // With `auMoinsUne` the weeks given are not used, so an empty set is refused only when neither
    // flag is set.
    if (ressource == 0 || (!toutesSemaines && !auMoinsUne && semaines.EstVide()))
        return false;
    std::vector<TRelationVue> v = RelationsDeRessource(ressource);
    // The occurrences of a room group in one course: one visit, their weeks united.
    if (!chaqueOccurrence && EstGroupeDeSalles()) {
        std::vector<TRelationVue> unies;
        for (const TRelationVue& r : v) {
            // Comparing with the last entry is enough because the list is in course order. Weeks 1
            // to 4 and 9 to 12 of the group in one course become a single visit with both ranges.
            // The entry keeps the first occurrence's record number, so the current relation during
            // the visit holds that occurrence's own weeks, not the union.
            if (!unies.empty() && unies.back().Cours == r.Cours)
                unies.back().Semaines = unies.back().Semaines + r.Semaines;
            else
                unies.push_back(r);
        }
        v = std::move(unies);
    }
    TPositionsParcours positions;
    for (const TRelationVue& r : v) {
        if (!toutesSemaines) {
            TypeCours c{};
            if (!XiLire(TableCours().Handle(), r.Cours, &c))
                continue;
            // The weeks left must also meet the course's potential weeks. A relation over weeks 1
            // to 10, asked for weeks 8 to 20, leaves 8 to 10; a course whose potential weeks start
            // at 11 is then skipped. With `auMoinsUne` the relation's full weeks are tested
            // instead.
            const TypeDomaineHebdomadaire dans = auMoinsUne ? r.Semaines : r.Semaines * semaines;
            if (dans.EstVide() || (c.DomainePotentiel * dans).EstVide())
                continue;
        }
        if (!RendreCourants(r))
            continue;
        const bool arret = routine();
        // The routine may have moved the resource position; the walked resource is made current
        // again before the next relation or the return.
        TableRessource().AllerA(ressource);
        if (arret)
            return true;
    }
    return false;
}

bool ParcourirCoursDeSalleEtGroupe(const std::function<bool()>& routine, bool chaqueOccurrence,
                                   const TypeDomaineHebdomadaire& semaines, bool auMoinsUne, bool toutesSemaines)
{
    const uint32_t salle = Courant(TableRessource());
    if (salle == 0 || RessourceCourant().Genre != GenreSalle)
        return false;
    const uint32_t groupe = GroupeDeSallesDeSalle(salle);
    // The inner walk works on the current resource, so the room and its group are each reached by
    // walking the rooms. They come in the order of that walk, not the room first. A routine
    // answering true ends the inner walk and the outer one. For a room without a group, `groupe`
    // is 0 and matches no record.
    return ParcourirRessourcesDuGenre(GenreSalle, [&] {
        const uint32_t n = TableRessource().NumeroCourant();
        return (n == salle || n == groupe) &&
               ParcourirCoursDeRessource(routine, chaqueOccurrence, semaines, auMoinsUne, toutesSemaines);
    });
}

bool ParcourirSallesDuGroupe(const std::function<bool()>& routine)
{
    const uint32_t groupe = Courant(TableRessource());
    if (groupe == 0 || !TableRelationRessource().Existe())
        return false;
    TypeRelationRessource cle{};
    cle.GenreA = GenreSalle;
    cle.A = groupe;
    cle.GenreB = GenreSalle;
    // The members are gathered before any routine runs, so the routine may change the group's
    // relations.
    std::vector<uint32_t> salles;
    TableRelationRessource().Parcourir(1, 3, &cle, [&] {
        if (RelationRessourceCourant().B != groupe)
            salles.push_back(RelationRessourceCourant().B);
        return false;
    });
    EmpilerRessource();
    EmpilerRelationRessource();
    bool arret = false;
    // A room that can no longer be reached is skipped. The loop leaves by `break`, not by a
    // return, because the positions are unstacked by hand below.
    for (uint32_t s : salles)
        if (TableRessource().AllerA(s) && routine()) {
            arret = true;
            break;
        }
    DepilerRelationRessource();
    DepilerRessource();
    return arret;
}

// Counts relations, not distinct resources: a room group linked three times counts for three.
int32_t NombreRessourcesDuCours() { return static_cast<int32_t>(RelationsDuCours(Courant(TableCours())).size()); }

int32_t NombreRessources(uint8_t genre, int32_t mode)
{
    int32_t n = 0;
    if (mode == 0) {
        TTableModele& t = TableRessource();
        if (!t.Existe())
            return 0;
        TypeRessource cle{};
        cle.Genre = genre;
        t.Parcourir(11, 1, &cle, [&] {
            if (!EstRessourceVide())
                ++n;
            return false;
        });
        return n;
    }
    if (mode != 1 && mode != 2)
        return 0;
    TTableModele& t = TableRelationRessource();
    if (!t.Existe())
        return 0;
    TypeRelationRessource cle{};
    // Resources of kinds GenreTD and GenreOption are looked up under a GenreDiplome parent, other
    // kinds under a parent of their own kind.
    cle.GenreA = genre == GenreTD || genre == GenreOption ? static_cast<uint8_t>(GenreDiplome) : genre;
    cle.GenreB = genre;
    cle.Visible = 1;
    cle.Extrait = 1;
    // Mode 2 compares one more key field than mode 1, so it can only narrow the count.
    t.Parcourir(7, mode == 1 ? 3 : 4, &cle, [&] {
        ++n;
        return false;
    });
    return n;
}

// Answers false so that a walk using it as its routine goes through to the end.
bool CompterAppelParco(int32_t& compteur)
{
    ++compteur;
    return false;
}

// ---- Room groups in courses -------------------------------------------------------

int32_t MaxOccurrencesGroupeDansCours(uint32_t groupe, const TypeDomaineHebdomadaire& semaines)
{
    // Counts week by week, since occurrences in different weeks do not add up. A group linked over
    // weeks 1 to 10 and again over 8 to 20 gives 2, reached in weeks 8 to 10.
    const std::vector<TRelationVue> v = RelationsDuCours(Courant(TableCours()));
    int32_t plus = 0;
    for (int32_t s = 1; s <= 52; ++s) {
        if (!semaines.Contient(s))
            continue;
        const auto n = std::count_if(v.begin(), v.end(),
                                     [&](const TRelationVue& r) { return r.Ressource == groupe && r.Semaines.Contient(s); });
        plus = std::max(plus, static_cast<int32_t>(n));
    }
    return plus;
}

int32_t OccurrencesSalleDansCours(uint32_t salle, const TypeDomaineHebdomadaire& semaines,
                                  std::array<int32_t, 52>& parSemaine)
{
    parSemaine.fill(0);
    int32_t plus = 0;
    // RelationRessourceExiste moves the position of the resource relations, so it is saved around
    // the loop.
    EmpilerRelationRessource();
    for (const TRelationVue& r : RelationsDuCours(Courant(TableCours()))) {
        if (r.Genre != GenreSalle)
            continue;
        // The link is tried in both directions, so the number given may be a group, whose rooms
        // then count, or a room, whose group then counts.
        if (r.Ressource != salle && !RelationRessourceExiste(salle, r.Ressource) &&
            !RelationRessourceExiste(r.Ressource, salle))
            continue;
        for (int32_t s = 1; s <= 52; ++s)
            if (semaines.Contient(s) && r.Semaines.Contient(s))
                plus = std::max(plus, ++parSemaine[static_cast<std::size_t>(s - 1)]);
    }
    DepilerRelationRessource();
    return plus;
}

int32_t NombreSallesDuGroupeDansCours(uint32_t groupe)
{
    int32_t n = 0;
    EmpilerRelationRessource();
    // Takes the group itself and its linked rooms, whatever their weeks, so two relations in
    // separate weeks count for 2.
    for (const TRelationVue& r : RelationsDuCours(Courant(TableCours())))
        if (r.Genre == GenreSalle && (r.Ressource == groupe || RelationRessourceExiste(groupe, r.Ressource)))
            ++n;
    DepilerRelationRessource();
    return n;
}

int32_t OccupationMaxPlaces(const TypeDomaineHebdomadaire& semaines)
{
    if (!EstGroupeDeSalles())
        return 0;
    // The grid is shared, so it must be filled for the current resource just before it is read.
    // The mask keeps the value part of each word and drops its other bits.
    RemplirGrilleDispoRessource(false, semaines);
    uint32_t plus = 0;
    for (uint32_t mot : GrilleDispo()->Places[0])
        plus = std::max(plus, mot & MasqueValeurPlace);
    return static_cast<int32_t>(plus);
}

int32_t NombreSallesRequisesGroupe()
{
    const uint32_t groupe = Courant(TableRessource());
    if (groupe == 0)
        return 0;
    int32_t salles = 0;
    ParcourirSallesDuGroupe([&] { return CompterAppelParco(salles); });
    // The answer is the largest of three needs: rooms linked to the group, relations to the group
    // or its rooms within one course, and peak occupation. With 4 linked rooms, a course using 5
    // and a peak of 3, it is 5.
    int32_t plus = salles;
    ParcourirCoursDeRessource(
        [&] {
            plus = std::max(plus, NombreSallesDuGroupeDansCours(groupe));
            return false;
        },
        false, TypeDomaineHebdomadaire::Tout(), false, true);
    // The walks above have put the group back as current resource, which OccupationMaxPlaces
    // reads.
    return std::max(plus, OccupationMaxPlaces(TypeDomaineHebdomadaire::Tout()));
}

bool CoursSeChevauchent()
{
    // The weeks of each placed course with the resource, its occurrences united.
    std::vector<std::pair<uint32_t, TypeDomaineHebdomadaire>> cours;
    ParcourirCoursDeRessource(
        [&] {
            const TypeCours& c = CoursCourant();
            // Courses without a valid place or duration are left out, which also keeps the indexes
            // into `parPlace` below within range.
            if (c.GenreCours == 0 || c.Place < 0 || static_cast<uint32_t>(c.Place) >= NbPlaces || c.Duree <= 0)
                return false;
            const uint32_t n = TableCours().NumeroCourant();
            const TypeDomaineHebdomadaire v = c.Domaine * RelationCoursCourant().SemainesRelation;
            // Every occurrence is visited, and those of one course follow each other. Uniting
            // their weeks makes the course a single entry, so it cannot be found overlapping
            // itself.
            if (!cours.empty() && cours.back().first == n)
                cours.back().second = cours.back().second + v;
            else
                cours.push_back({n, v});
            return false;
        },
        true, TypeDomaineHebdomadaire::Tout(), false, true);
    std::vector<TypeDomaineHebdomadaire> parPlace(NbPlaces);
    for (const auto& [n, v] : cours) {
        TypeCours c{};
        XiLire(TableCours().Handle(), n, &c);
        // The sum is made in 64 bits so it cannot overflow, then cut to the end of the grid. A
        // course at place 10 lasting 3 fills places 10, 11 and 12.
        const auto fin = std::min<int64_t>(static_cast<int64_t>(c.Place) + c.Duree, NbPlaces);
        for (auto j = static_cast<std::size_t>(c.Place); j < static_cast<std::size_t>(fin); ++j) {
            // `parPlace[j]` holds the weeks already taken at place j. Two courses overlap when
            // they share both a place and a week; the same place in different weeks is accepted
            // and the weeks are added.
            if (Rencontre(parPlace[j], v))
                return true;
            parPlace[j] = parPlace[j] + v;
        }
    }
    return false;
}

int32_t MaxOccurrencesDansUnCours()
{
    const uint32_t ressource = Courant(TableRessource());
    int32_t plus = 0;
    // Each course is visited once, because the count inside already covers all the occurrences it
    // holds.
    ParcourirCoursDeRessource(
        [&] {
            plus = std::max(plus, MaxOccurrencesGroupeDansCours(ressource, TypeDomaineHebdomadaire::Tout()));
            return false;
        },
        false, TypeDomaineHebdomadaire::Tout(), false, true);
    return plus;
}

// ---- Groupings ------------------------------------------------------------------

void MembresDeRessource(uint32_t ressource, TypeEnsembleTrie& membres)
{
    ParcourirMembresRegroupement(ressource, [&] {
        const TypeRelationRessource& r = RelationRessourceCourant();
        // Members of other kinds are passed over. The set is not emptied first, so callers give an
        // empty one to get this resource's members alone.
        if (r.GenreB >= GenreDiplome && r.GenreB <= GenreOption)
            EnsembleAjouter(r.B, membres);
        return false;
    });
}

bool CompositionEgale(const TypeEnsembleTrie& ensemble, uint32_t ressource)
{
    TypeEnsembleTrie m{};
    MembresDeRessource(ressource, m);
    // A comparison result of 0 means equal sets. The result is kept in a variable because the
    // local set must be emptied before returning.
    const bool egale = EnsembleComparer(m, ensemble) == 0;
    EnsembleVider(m);
    return egale;
}

bool MemeComposition(uint32_t a, uint32_t b)
{
    TypeEnsembleTrie m{};
    MembresDeRessource(a, m);
    const bool egale = CompositionEgale(m, b);
    EnsembleVider(m);
    return egale;
}

uint32_t ChercherRegroupementDeComposition(const TypeEnsembleTrie& ensemble, uint32_t aEviter)
{
    uint32_t trouve = 0;
    // The first match in the order of the walk wins, so several groupings with the same members
    // always give the same one while the table is unchanged. An `aEviter` of 0 excludes none.
    ParcourirRessourcesDuGenre(GenreRegroupement, [&] {
        const uint32_t n = TableRessource().NumeroCourant();
        // The member comparison comes last because it walks the relations of the candidate.
        if (n != aEviter && !EstRessourceVide() && CompositionEgale(ensemble, n)) {
            trouve = n;
            return true;
        }
        return false;
    });
    return trouve;
}

namespace {

// The classes (kinds 2..4) of course `cours` whose relations meet its
// potential weeks.
void ClassesDuCours(const TypeCours& c, const std::vector<TRelationVue>& v, TypeEnsembleTrie& classes)
{
    // A class linked only over weeks outside the potential weeks is not counted as one of the
    // course's classes.
    for (const TRelationVue& r : v)
        if (r.Genre >= GenreDiplome && r.Genre <= GenreOption && Rencontre(r.Semaines, c.DomainePotentiel))
            EnsembleAjouter(r.Ressource, classes);
}

} // namespace

bool RegroupementEquivalentDuCours(uint32_t cours, uint32_t& regroupement)
{
    regroupement = 0;
    TypeCours c{};
    // Works from a copy read by record number, so the given course need not be the current one.
    if (!TableCours().Existe() || !XiLire(TableCours().Handle(), cours, &c))
        return false;
    TypeEnsembleTrie classes{};
    ClassesDuCours(c, RelationsDuCours(cours), classes);
    regroupement = ChercherRegroupementDeComposition(classes, 0);
    EnsembleVider(classes);
    return regroupement != 0;
}

bool EstMembreDuRegroupement(uint32_t regroupement)
{
    const uint32_t r = Courant(TableRessource());
    if (r == 0 || RessourceCourant().Genre < GenreDiplome || RessourceCourant().Genre > GenreOption)
        return false;
    // The membership test moves the relation position, so it is saved and restored around it.
    EmpilerRelationRessource();
    const bool membre = RelationRessourceExiste(regroupement, r);
    DepilerRelationRessource();
    return membre;
}

bool VerifierRegroupementCours(bool appliquer)
{
    // Answers true when the course's groupings need a change, and makes that change only if
    // `appliquer` is set; without it the same answer comes from a dry run. The course and its
    // relations are copied first, so removals do not alter what the later tests look at.
    const uint32_t cours = Courant(TableCours());
    if (cours == 0 || CoursCourant().GenreCours == 0)
        return false;
    const TypeCours c = CoursCourant();
    const std::vector<TRelationVue> v = RelationsDuCours(cours);
    if (std::none_of(v.begin(), v.end(), [](const TRelationVue& r) { return r.Genre == GenreRegroupement; }))
        return false;
    std::vector<uint32_t> regroupements;
    // A grouping linked several times is listed once, and one linked only outside the potential
    // weeks is ignored.
    for (const TRelationVue& r : v)
        if (r.Genre == GenreRegroupement && Rencontre(r.Semaines, c.DomainePotentiel) &&
            std::find(regroupements.begin(), regroupements.end(), r.Ressource) == regroupements.end())
            regroupements.push_back(r.Ressource);
    auto retirer = [&](uint32_t g) {
        if (appliquer)
            static_cast<void>(RetirerRessourceDuCours(cours, g, TypeDomaineHebdomadaire::Tout()));
    };
    // A course may keep one grouping at most; with two or more none is preferred and all of them
    // go.
    if (regroupements.size() >= 2) {
        for (uint32_t g : regroupements)
            retirer(g);
        return true;
    }
    if (regroupements.empty())
        return false;
    const uint32_t g = regroupements.front();
    TypeEnsembleTrie classes{};
    ClassesDuCours(c, v, classes);
    // Looks at class relations whatever their weeks, unlike ClassesDuCours.
    const bool sansClasse = std::none_of(v.begin(), v.end(), [](const TRelationVue& r) {
        return r.Genre >= GenreDiplome && r.Genre <= GenreOption;
    });
    const uint32_t equivalent = sansClasse ? 0 : ChercherRegroupementDeComposition(classes, 0);
    EnsembleVider(classes);
    // The search returns the first grouping with the course's classes, which may be a twin of the
    // one in use. The one in use therefore stays if it has the same members.
    if (sansClasse || equivalent == 0 || (equivalent != g && !MemeComposition(equivalent, g))) {
        retirer(g);
        return true;
    }
    // Starts from all weeks and keeps those common to every class relation that counts, that is
    // the weeks when the classes are all present together.
    TypeDomaineHebdomadaire w = TypeDomaineHebdomadaire::Tout();
    for (const TRelationVue& r : v)
        if (r.Genre >= GenreDiplome && r.Genre <= GenreOption && Rencontre(r.Semaines, c.DomainePotentiel))
            w = w * r.Semaines;
    // Always finds an entry, since the grouping was taken from this same list.
    const auto premiere =
        std::find_if(v.begin(), v.end(), [&](const TRelationVue& r) { return r.Ressource == g; });
    const TypeDomaineHebdomadaire& q = premiere->Semaines;
    const TypeDomaineHebdomadaire p = c.DomainePotentiel;
    // Nothing to do when, within the potential weeks, the grouping is linked only in weeks shared
    // by all the classes.
    if (w * q * p == q * p)
        return false;
    if (appliquer) {
        EmpilerRelationCours();
        // Only the weeks inside the potential weeks are cut; those outside stay as they were. With
        // a relation over 1 to 30, potential weeks 1 to 20 and classes together over 1 to 10, the
        // result is 21 to 30 plus 1 to 10.
        if (TableRelationCours().AllerA(premiere->Numero))
            static_cast<void>(ModifierDomaineRelationCours((q - p) + (q * w * p)));
        DepilerRelationCours();
    }
    return true;
}
