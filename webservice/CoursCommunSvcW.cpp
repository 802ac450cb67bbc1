/*
 * Answers which courses a resource takes part in, which resources a course has, and in which
 * weeks, and changes those weeks. The walks and relation searches work on the current records of
 * shared tables, so a function first positions the table it starts from, and the walks save and
 * restore the resource position around themselves. Results pass through sets, which gives each
 * number once and in ascending order. The last function binds these routines into one structure
 * for a port's courses row.
 */
#include "webservice/CoursCommunSvcW.h"

#include "model/tables/SupCours.h"
#include "model/settings/SupParametre.h"
#include "model/placement/SupParcours.h"
#include "model/tables/SupRelationCours.h"
#include "model/tables/SupRessource.h"
#include "webservice/CadreOperations.h"

#include <set>

namespace {
namespace courscommun_svcw {

std::string Cle(std::string_view cause) { return CleMessageSvcW("Cours", cause); }

// Makes the resource current and restores the resource table's position on
// every path.
struct RessourceCourante {
    bool ok;
    // The position is saved before the seek, and the destructor restores it even when the seek
    // failed; callers must test ok before relying on the current resource. Copying is barred
    // because a second destructor would restore once too often.
    RessourceCourante(uint32_t ressource)
    {
        TableRessource().Empiler();
        ok = TableRessource().Existe() && XiAllerA(TableRessource().Handle(), ressource);
    }
    ~RessourceCourante() { TableRessource().Depiler(); }
    RessourceCourante(const RessourceCourante&) = delete;
    RessourceCourante& operator=(const RessourceCourante&) = delete;
};

std::vector<uint32_t> CoursRetenus(uint32_t ressource, const TypeDomaineHebdomadaire& semaines,
                                   const std::function<bool()>& retenir)
{
    std::set<uint32_t> cours;
    // Built before the tests, so the early return restores the position as well.
    RessourceCourante r(ressource);
    if (!r.ok || !TableCours().Existe() || semaines.EstVide())
        return {};
    ParcourirCoursDeRessource(
        [&] {
            // An empty function means that every course is kept; it must be tested first, since
            // calling an empty std::function throws.
            if (!retenir || retenir())
                cours.insert(XiNumeroCourant(TableCours().Handle()));
            return false;
        },
        false, semaines, false, false);
    return {cours.begin(), cours.end()};
}

} // namespace courscommun_svcw
} // namespace

bool CleCoursValide(uint32_t cle) { return TableCours().Existe() && XiAllerA(TableCours().Handle(), cle); }

const EntiteSvcW& EntiteCoursSvcW()
{
    using namespace courscommun_svcw;
    static const EntiteSvcW entite(TableCours().AdresseHandle(), &CleCoursValide, [](TypeChaineComposee& c) {
        InitialiserChaineComposeeCles(Cle("UnCoursInvalide"), Cle("DeuxCoursInvalides"), Cle("TroisCoursInvalides"),
                                      c);
    });
    return entite;
}

void VerifierCleCours(uint32_t cle) { EntiteCoursSvcW().VerifierCle(cle); }

TypeDomaineHebdomadaire SemainesEnDomaineSvcW(const std::vector<SemaineSvcW>& semaines)
{
    TypeDomaineHebdomadaire d{};
    for (const SemaineSvcW& s : semaines) {
        // Tested before the cast to a signed number. The first week out of range throws, so a
        // partly filled domain is never returned.
        if (s.Valeur < 1 || s.Valeur > 52)
            LeverErreurCleSvcW(courscommun_svcw::Cle("SemaineHorsLimites_D"), {52});
        d.Inclure(static_cast<int32_t>(s.Valeur));
    }
    return d;
}

std::vector<SemaineSvcW> DomaineEnSemainesSvcW(const TypeDomaineHebdomadaire& domaine)
{
    std::vector<SemaineSvcW> r;
    for (int32_t w = 1; w <= 52; ++w)
        if (domaine.Contient(w))
            r.push_back({static_cast<uint32_t>(w)});
    return r;
}

std::vector<uint32_t> CoursDeRessourceSvcW(uint32_t ressource)
{
    // Weeks 1 to 52 with no filter: an unused resource, or one that cannot be found, gives an
    // empty list.
    return courscommun_svcw::CoursRetenus(ressource, TypeDomaineHebdomadaire::Intervalle(1, 52), {});
}

std::vector<uint32_t> CoursDeRessourceEntre2DatesSvcW(uint32_t ressource, TDateTime date1, TDateTime date2)
{
    TypeDomaineHebdomadaire semaines;
    // Two steps: the dates are first turned into weeks, counted from the base's first date, to
    // narrow the walk; the filter then looks at each course met, because a whole week may reach
    // beyond the dates.
    TMethodesDomaine::DomaineEntreDates(semaines, date1, date2, ParametresBase().PremiereDate);
    return courscommun_svcw::CoursRetenus(ressource, semaines,
                                          [&] { return CoursCourantEntreDeuxDates(date1, date2); });
}

std::vector<uint32_t> RessourcesDuCoursSvcW(uint32_t cours, const std::vector<uint8_t>& genres)
{
    std::set<uint32_t> ressources;
    // The check is also the positioning: the walk below is given no course and relies on the one
    // made current here.
    if (!CleCoursValide(cours))
        return {};
    // Saved after the early return and restored after the last kind; a return added in between
    // would leave the saved position behind.
    TableRessource().Empiler();
    for (uint8_t genre : genres)
        ParcourirRessourcesDuCoursParGenre(
            genre,
            [&](bool) {
                ressources.insert(XiNumeroCourant(TableRessource().Handle()));
                return false;
            },
            true, TypeDomaineHebdomadaire{});
    TableRessource().Depiler();
    return {ressources.begin(), ressources.end()};
}

std::vector<SemaineSvcW> DomaineRessourceDansLeCoursSvcW(uint32_t ressource, uint32_t cours, int32_t rang)
{
    // The relation read below is the one this search makes current, so it may be read only when
    // the search succeeds.
    if (!AllerARelationCoursRessource(cours, ressource, rang))
        return {};
    return DomaineEnSemainesSvcW(RelationCoursCourant().SemainesRelation);
}

void ModifierDomaineRessourceDansLeCoursSvcW(uint32_t ressource, uint32_t cours, const TypeDomaineHebdomadaire& semaines)
{
    bool ok = true;
    // An existing relation takes the weeks even when they are empty. Without a relation, only a
    // non-empty set adds one; otherwise ok stays true and the call ends without a change or a
    // refusal.
    if (AllerARelationCoursRessource(cours, ressource, 1))
        ok = ModifierDomaineRelationCours(semaines);
    else if (!semaines.EstVide())
        ok = AjouterRessourceAuCours(cours, ressource, semaines);
    if (!ok)
        LeverRefusModeleSvcW(courscommun_svcw::Cle("EchecModificationDomaine_D"), {cours});
}

CoursArticlesSvcW CoursDesRessourcesSvcW(std::vector<uint8_t> genres, bool domaine)
{
    CoursArticlesSvcW c;
    c.Cours = &EntiteCoursSvcW();
    c.CoursDe = &CoursDeRessourceSvcW;
    c.CoursEntre2Dates = &CoursDeRessourceEntre2DatesSvcW;
    // The kinds are moved into the function, which therefore stays usable after this call returns.
    c.DuCours = [genres = std::move(genres)](uint32_t cours) { return RessourcesDuCoursSvcW(cours, genres); };
    if (domaine) {
        // The wrapper lets the default rank of 1 apply, which a plain function pointer would not
        // carry.
        c.Domaine = [](uint32_t ressource, uint32_t cours) {
            return DomaineRessourceDansLeCoursSvcW(ressource, cours);
        };
        c.ModifierDomaine = [](uint32_t ressource, uint32_t cours, const std::vector<SemaineSvcW>& semaines) {
            // The weeks are converted first, so one out of range throws before the relation is
            // touched.
            ModifierDomaineRessourceDansLeCoursSvcW(ressource, cours, SemainesEnDomaineSvcW(semaines));
        };
    }
    return c;
}
