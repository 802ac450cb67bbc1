/*
 * Works out the weekly and yearly hours of one apprenticeship teacher and turns the yearly totals
 * into texts. CalculerHeuresCFA first has pending occupation figures computed, then copies the
 * current resource's cumulations and quotas into one shared TValeursCFA and derives T2Reel from
 * them week by week. The text functions read that shared set, so after a call that returned at its
 * guards they still show the teacher computed before. Results are in minutes; quotas and the
 * overtime threshold are converted from hundredths of an hour.
 */
#include "model/placement/SupControleCFA.h"

#include "model/placement/SupCumulFamille.h"
#include "model/placement/SupTauxOccupation.h"
#include "model/tables/SupFamille.h"
#include "model/settings/SupParametre.h"
#include "model/tables/SupQuotite.h"
#include "model/tables/SupRessource.h"
#include "runtime/TracerModule.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<TValeursCFA>& Valeurs()
{
    static std::unique_ptr<TValeursCFA> v = std::make_unique<TValeursCFA>();
    return v;
}

int32_t Somme(const TFixedArrayOfValeurHebdomadaire& a)
{
    return a.SommeSurDomaine(TypeDomaineHebdomadaire::Tout());
}

} // namespace

const TValeursCFA& ValeursCFA()
{
    return *Valeurs();
}

int32_t CentiemesEnMinutes(int32_t centiemes)
{
    // Widening to 64 bits lets the absolute value of INT32_MIN be taken. 133 gives 60 + (33 * 60 +
    // 50) / 100 = 80 minutes, and -133 gives -80.
    const int64_t v = std::llabs(static_cast<int64_t>(centiemes));
    const int64_t m = (v / 100) * 60 + ((v % 100) * 60 + 50) / 100;
    return static_cast<int32_t>(centiemes < 0 ? -m : m);
}

void CalculerHeuresCFA(bool /*reconstruire*/)
{
    TTableModele& ressources = TableRessource();
    if (!GestionCFA() || !ressources.Existe() || ressources.NumeroCourant() == 0 ||
        RessourceCourant().Genre != GenreProfesseur)
        return;
    // The cumulations are those of the last computation of every resource.
    AssurerTauxOccupation();
    TValeursCFA& v = *Valeurs();
    const uint32_t professeur = ressources.NumeroCourant();
    TTableModele& quotites = TableQuotite();
    const bool avecQuotites = quotites.Existe();
    if (avecQuotites)
        quotites.Empiler();
    // A teacher without a quota owes nothing that week.
    int32_t quotite[SemainesQuotite] = {};
    // The quotas are copied to a local array, so the loop below no longer depends on the quota
    // table's position.
    if (avecQuotites && SelectionnerQuotiteProfesseur(professeur) && QuotiteCourant().Professeur == professeur)
        for (int32_t w = 0; w < SemainesQuotite; ++w)
            quotite[w] = QuotiteCourant().Valeurs[w];

    const TypeDomaineHebdomadaire toutes = TypeDomaineHebdomadaire::Tout();
    v.T1.Assigner(*CumulHebdomadaireSousFamille(toutes, LibelleFamilleCFA, "T1"));
    v.T2.Assigner(*CumulHebdomadaireSousFamille(toutes, LibelleFamilleCFA, "T2"));
    v.T3.Assigner(*CumulHebdomadaireSousFamille(toutes, LibelleFamilleCFA, "T3"));
    v.A1.Assigner(*CumulHebdomadaireSousFamille(toutes, LibelleFamilleCFA, "A1"));
    v.A2.Assigner(*CumulHebdomadaireSousFamille(toutes, LibelleFamilleCFA, "A2"));
    // The converted hours come from the family's own level 1 record, the one without a sub-family,
    // not from a heading.
    v.T2Converti.Assigner(*CumulHebdomadaireFamille(1, toutes, LibelleFamilleCFA));
    v.TotalT1 = Somme(v.T1);
    v.TotalT2Converti = Somme(v.T2Converti);
    v.TotalT3 = Somme(v.T3);

    const int64_t seuil = CentiemesEnMinutes(SeuilHSSProfesseur);
    for (int32_t w = 1; w <= 52; ++w) {
        const int64_t a = static_cast<int64_t>(v.T1.GetValeur(w)) + v.T3.GetValeur(w) + v.A1.GetValeur(w);
        int64_t reel = 0;
        if (a + v.T2.GetValeur(w) <= seuil) {
            // With a quota of 3500 (2100 minutes), T1 600, T3 300, A1 60 and A2 120, the result is
            // 2100 - 960 - 120 = 1020.
            reel = CentiemesEnMinutes(quotite[w - 1]) - a - v.A2.GetValeur(w);
            if (reel < 0)
                reel = 0;
        }
        v.T2Reel.SetValeur(w, static_cast<int32_t>(std::min<int64_t>(reel, INT32_MAX)));
    }
    v.TotalT2Reel = Somme(v.T2Reel);
    if (avecQuotites)
        quotites.Depiler();
}

std::string TexteDureeCFA(int32_t minutes)
{
    if (minutes <= 0)
        return {};
    const int32_t m = minutes % 60;
    return std::to_string(minutes / 60) + "h" + (m < 10 ? "0" : "") + std::to_string(m);
}

std::string TexteT1CFA() { return TexteDureeCFA(ValeursCFA().TotalT1); }
std::string TexteT2ConvCFA() { return TexteDureeCFA(ValeursCFA().TotalT2Converti); }
std::string TexteT2RealCFA() { return TexteDureeCFA(ValeursCFA().TotalT2Reel); }
std::string TexteT3CFA() { return TexteDureeCFA(ValeursCFA().TotalT3); }

void InitialiserSupControleCFA()
{
    // Replacing the object invalidates references obtained earlier from ValeursCFA.
    Valeurs() = std::make_unique<TValeursCFA>();
}

void FinaliserSupControleCFA()
{
    Valeurs() = std::make_unique<TValeursCFA>();
}
