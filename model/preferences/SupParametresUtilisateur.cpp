/*
 * Holds the user's settings and the treatment settings behind accessor functions, with the setters
 * that do more than a plain store. Each object lives in a function-local pointer, filled on first
 * access and replaced by the Recreer functions. Several setters first limit the value by the
 * base's working days, the week range or the string capacity, then record in Modifie whether the
 * field changed. The treatment settings fall back on the user's weeks when they have none of their
 * own. The base's working days must be known before the first access, because the constructor
 * takes its day range from them.
 */
#include "model/preferences/SupParametresUtilisateur.h"

#include "model/settings/SupJoursOuvres.h"
#include "model/settings/SupParametre.h"
#include "model/placement/SupSites.h"
#include "runtime/SauvegardeurTLV.h"

#include <algorithm>

namespace {

constexpr size_t CapaciteChaineCourte = 255;

// Counts bytes: a 300-byte string keeps its first 255, a shorter one comes back unchanged.
std::string ChaineCourte(const std::string& s)
{
    return s.size() > CapaciteChaineCourte ? s.substr(0, CapaciteChaineCourte) : s;
}

std::unique_ptr<TParametresUtilisateur>& InstanceParametres()
{
    static std::unique_ptr<TParametresUtilisateur> instance;
    return instance;
}

std::unique_ptr<TParametresTraitement>& InstanceTraitement()
{
    static std::unique_ptr<TParametresTraitement> instance;
    return instance;
}

} // namespace

TParametresUtilisateur::TParametresUtilisateur()
{
    const TJoursOuvres& jours = JoursOuvresBase();
    PremierJourUtilisateur = static_cast<uint8_t>(jours.PremierJour());
    DernierJourUtilisateur = static_cast<uint8_t>(jours.DernierJour());
    // Both ends count: a first day of rank 1 and a last day of rank 5 give 5 - 1 + 1 = 5.
    NombreJoursUtilisateur = jours.RangJour(DernierJourUtilisateur, 1) - jours.RangJour(PremierJourUtilisateur, 1) + 1;
}

void TParametresUtilisateur::SetDomaine(const TypeDomaineHebdomadaire& v)
{
    TypeDomaineHebdomadaire d = v * TypeDomaineHebdomadaire::Tout();
    // Compared before Domaine is overwritten. The date ranges below are recomputed even when the
    // weeks stay the same.
    Modifie = Modifie || d != Domaine;
    Domaine = d;
    const TJoursOuvres& jours = JoursOuvresBase();
    const TDateTime premiereDate = ParametresBase().PremiereDate;
    for (TypePeriodeDates& p : PeriodesDates) {
        // Without weeks there is no first or last week to move to, so the dates become 0, which
        // the next non-empty set treats as not yet chosen.
        if (Domaine.EstVide()) {
            p.Debut = 0;
            p.Fin = 0;
            continue;
        }
        // A date of 0 has no weekday to keep: the start takes the base's first working day, the
        // end its last. With weeks 10 to 12, a range from a Tuesday to a Thursday becomes Tuesday
        // of week 10 to Thursday of week 12.
        const int jourDebut = p.Debut == 0 ? jours.PremierJour() : TJourQZ::JourDeLaDate(p.Debut);
        const int jourFin = p.Fin == 0 ? jours.DernierJour() : TJourQZ::JourDeLaDate(p.Fin);
        p.Debut = TJourQZ::DateDuJourEnSemaine(jourDebut, TMethodesDomaine::PremiereSemaine(Domaine), premiereDate);
        p.Fin = TJourQZ::DateDuJourEnSemaine(jourFin, TMethodesDomaine::DerniereSemaine(Domaine), premiereDate);
    }
}

void TParametresUtilisateur::SetPremierJourUtilisateur(uint8_t jour)
{
    // A refused day leaves both the field and Modifie as they were.
    if (jour <= 7 && JoursOuvresBase().EstJourOuvreNumero(jour))
        Changer(PremierJourUtilisateur, jour);
}

void TParametresUtilisateur::SetDernierJourUtilisateur(uint8_t jour)
{
    if (jour <= 7 && JoursOuvresBase().EstJourOuvreNumero(jour))
        Changer(DernierJourUtilisateur, jour);
}

void TParametresUtilisateur::SetNombreJoursUtilisateur(int32_t n)
{
    // With 5 working days in the base, 7 is stored as 5; Modifie depends on the limited value, not
    // on the one given.
    Changer(NombreJoursUtilisateur, std::min<int32_t>(n, JoursOuvresBase().NombreJours()));
}

void TParametresUtilisateur::SetParametresPlacement(const TypeTableauParametresPlacement& v)
{
    Changer(ParametresPlacement, v);
}

void TParametresUtilisateur::SetNomEtablissementUtilisateur(const std::string& v)
{
    // Cut before the comparison, so giving the same overlong name again does not count as a
    // change.
    Changer(NomEtablissementUtilisateurStocke, ChaineCourte(v));
}

void TParametresUtilisateur::SetTexteUtilisateur1(const std::string& v)
{
    Changer(TexteUtilisateur1Stocke, ChaineCourte(v));
}

void TParametresUtilisateur::SetTexteUtilisateur2(const std::string& v)
{
    Changer(TexteUtilisateur2Stocke, ChaineCourte(v));
}

void TParametresUtilisateur::SetPeriodesDates(const TypePeriodesDates& v)
{
    Modifie = true;
    PeriodesDates = v;
}

void TParametresUtilisateur::SetCouleursPersonnalisees(const TypeCouleursPersonnalisees& v)
{
    Modifie = true;
    CouleursPersonnalisees = v;
}

void TParametresUtilisateur::SetCouleurUtilisateur(int32_t v)
{
    Modifie = true;
    CouleurUtilisateur = v;
}

void TParametresUtilisateur::SetReglage52(uint8_t v)
{
    Modifie = true;
    Reglage52 = v;
}

void TParametresUtilisateur::SetReglage53(uint8_t v)
{
    Modifie = true;
    Reglage53 = v;
}

std::string TParametresUtilisateur::NomEtablissementUtilisateur() const
{
    return NomEtablissementUtilisateurStocke.empty() ? NomEtablissement : NomEtablissementUtilisateurStocke;
}

uint8_t TParametresUtilisateur::OptionSites() const
{
    // The field keeps its 2, so the option applies again once the base manages sites.
    if (OptionSitesStockee == 2 && !InstanceSites().SitesGeres())
        return 0;
    return OptionSitesStockee;
}

int TParametresUtilisateur::LireProprietes(Stream& flux)
{
    return TSauvegardeurTLV::LireTLV(Proprietes, flux);
}

void TParametresUtilisateur::EcrireProprietes(Stream& flux) const
{
    TSauvegardeurTLV::EcrireTLV(&Proprietes, flux);
}

TypeDomaineHebdomadaire TParametresTraitement::DomaineTraitement(uint8_t mode) const
{
    // Example for mode 1: own weeks 10 to 12 with week 11 locked give 10 and 12. The result is
    // empty when every chosen week is locked.
    const TypeDomaineHebdomadaire d = mode == 1 && !Domaine.EstVide() ? Domaine : ParametresUtilisateur().Domaine;
    return d - ParametresBase().DomaineVerrouillage;
}

TParametresUtilisateur& ParametresUtilisateur()
{
    auto& p = InstanceParametres();
    if (!p)
        p = std::make_unique<TParametresUtilisateur>();
    return *p;
}

TParametresTraitement& ParametresTraitement()
{
    auto& p = InstanceTraitement();
    if (!p)
        p = std::make_unique<TParametresTraitement>();
    return *p;
}

void RecreerParametresUtilisateur()
{
    auto& p = InstanceParametres();
    // The old object is destroyed before the new one is built, so references obtained earlier
    // dangle from here on.
    p.reset();
    p = std::make_unique<TParametresUtilisateur>();
}

void RecreerParametresTraitement()
{
    auto& p = InstanceTraitement();
    p.reset();
    p = std::make_unique<TParametresTraitement>();
}

TypeVersion& VersionParametresUtilisateur()
{
    static TypeVersion version;
    return version;
}

TypeReglagesTauxOccupation ReglagesTauxOccupationUtilisateur()
{
    const TParametresUtilisateur& p = ParametresUtilisateur();
    return {p.Domaine, p.FeriesNonDeduits != 0, p.CompterTousLesCours != 0, p.TauxSansIndisponibilites != 0};
}

uint32_t CalendrierCourantUtilisateur()
{
    return ParametresUtilisateur().CalendrierCourant;
}

void SetCalendrierCourantUtilisateur(uint32_t calendrier)
{
    ParametresUtilisateur().SetCalendrierCourant(calendrier);
}

uint8_t OptionsTraitementCoursUtilisateur(bool unCours)
{
    return ParametresUtilisateur().OptionsTraitementCours(unCours);
}
