/*
 * Answers whether dates are holidays, counts holidays by week, and trims the table to a date
 * range. A question goes to the table through index 2, or, while a TJoursFeriesFiges lives, to a
 * copy of the ranges held in one static state shared by all callers. That state also remembers the
 * holiday weeks already worked out for a day and reference. NombreJoursFeriesOuvres reads the
 * table through a cursor in both cases.
 */
#include "model/tables/SupJourFerie.h"

#include "model/frame/ServicesModele.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/settings/SupParametre.h"
#include "model/frame/ChangementModele.h"
#include "runtime/Calendrier.h"
#include "runtime/Comparai.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {
namespace jourferie {

constexpr int32_t Debut = offsetof(TypeJourFerie, Debut);
constexpr int32_t Fin = offsetof(TypeJourFerie, Fin);

TDefinitionTable Definir()
{
    TDefinitionTable d;
    d.Nom = ".JRF";
    d.Slot = SlotJourFerie;
    d.TailleLocale = sizeof(TypeJourFerie);
    // Numbered from 1 in this order, so the 2 passed to the Xi calls below is the start date.
    d.Index = {
        {{{offsetof(TypeJourFerie, Identifiant), 4, ComparerEntiers32}}, false},
        {{{Debut, 8, ComparerReels}}, true},
        {{{Fin, 8, ComparerReels}}, false},
    };
    d.IndexIdentifiant = 1;
    // The one date of an old base is both ends; written back, the start.
    d.Dispositions = {
        {true, {2, 0, 14}, 8, nullptr, nullptr, {ChampReel(0, Fin), ChampReel(0, Debut)}},
        {false, {}, TailleReseauJourFerie, nullptr, nullptr, {ChampReel(0, Debut), ChampReel(8, Fin)}},
    };
    d.PileUnite = true;
    return d;
}

// Makes the first holiday in start order current; false when none.
bool Premier()
{
    return XiPremier(TableJourFerie().Handle(), 2);
}

// The holidays taken by the outermost TJoursFeriesFiges, and the holiday
// weeks of the days asked since.
struct JoursFeriesFiges {
    struct Plage {
        double Debut;
        double Fin;
    };
    struct SemainesDuJour {
        int Jour;
        TDateTime Reference;
        TypeDomaineHebdomadaire Semaines;
    };
    int Profondeur = 0;
    std::vector<Plage> Plages; // in start order, as index 2
    std::vector<SemainesDuJour> Semaines;
};

JoursFeriesFiges& Figes()
{
    static JoursFeriesFiges f;
    return f;
}

bool Fige() { return Figes().Profondeur > 0; }

// EstJourFerie on the holidays taken: the first holiday whose start is not
// below the date (the same comparison as the index's), the date being its
// start or within the one before it.
bool EstJourFerieFige(TDateTime date)
{
    const std::vector<JoursFeriesFiges::Plage>& p = Figes().Plages;
    // Only the nearest earlier range is tested, which relies on ranges that do not overlap. With
    // 100-100 and 110-114, 112 finds no later start and lies within 110-114; 105 stops at 110, and
    // the range before ends at 100.
    const auto suivant = std::lower_bound(p.begin(), p.end(), date, [](const JoursFeriesFiges::Plage& x, double d) {
        return ComparerReelsTolerant(x.Debut, d) < 0;
    });
    if (suivant != p.end() && ComparerReelsTolerant(suivant->Debut, date) == 0)
        return true;
    return suivant != p.begin() && date <= std::prev(suivant)->Fin;
}

// The weeks n (1..52) whose day `jour` is a holiday, that day being day
// `jour` of the week of `reference` plus (n - 1) x 7 days.
TypeDomaineHebdomadaire SemainesFerieesDuJour(int jour, TDateTime reference)
{
    // Kept for all 52 weeks whatever weeks the caller wants, so one entry serves every set;
    // callers intersect it with theirs. The reference must be exactly equal to be reused.
    std::vector<JoursFeriesFiges::SemainesDuJour>& connues = Figes().Semaines;
    for (const auto& s : connues)
        if (s.Jour == jour && s.Reference == reference)
            return s.Semaines;
    const TDateTime date = TJourQZ::DateDuJour(jour, reference);
    TypeDomaineHebdomadaire semaines;
    for (int n = 1; n <= 52; ++n)
        if (EstJourFerieFige(date + (n - 1) * 7))
            semaines.Inclure(n);
    connues.push_back({jour, reference, semaines});
    return semaines;
}

} // namespace jourferie
} // namespace

TJoursFeriesFiges::TJoursFeriesFiges()
{
    using namespace jourferie;
    JoursFeriesFiges& f = Figes();
    // An inner object only raises the depth: it keeps the outer one's ranges, even if the table
    // has changed since.
    if (f.Profondeur++ > 0)
        return;
    f.Plages.clear();
    f.Semaines.clear();
    TTableModele& t = TableJourFerie();
    // The depth is already raised, so without a table the copy stays empty and no date is a
    // holiday.
    if (!t.Existe())
        return;
    t.Empiler();
    for (bool ok = Premier(); ok; ok = XiSuivant(t.Handle(), 2))
        f.Plages.push_back({JourFerieCourant().Debut, JourFerieCourant().Fin});
    t.Depiler();
}

TJoursFeriesFiges::~TJoursFeriesFiges()
{
    jourferie::JoursFeriesFiges& f = jourferie::Figes();
    if (--f.Profondeur > 0)
        return;
    f.Plages = {};
    f.Semaines = {};
}

QZ_DEFINIR_UNITE_TABLE(JourFerie, TypeJourFerie, jourferie::Definir)

bool EstJourFerie(TDateTime date)
{
    if (jourferie::Fige())
        return jourferie::EstJourFerieFige(date);
    TTableModele& t = TableJourFerie();
    if (!t.Existe() || t.Nombre() == 0)
        return false;
    t.Empiler();
    TypeJourFerie& j = JourFerieCourant();
    j.Debut = date;
    const uint32_t position = XiChercher(t.Handle(), 2);
    bool resultat = XiStatut() == 1;
    // With no holiday starting on the date, the one just before in start order may still cover it.
    // At position 1 there is none before.
    if (!resultat && position > 1 && XiPositionner(t.Handle(), 2, position - 1))
        resultat = date <= JourFerieCourant().Fin;
    t.Depiler();
    return resultat;
}

void SemainesAvecJourFerie(int jour, const TypeDomaineHebdomadaire& semaines, TypeDomaineHebdomadaire& resultat,
                           TDateTime reference)
{
    if (jourferie::Fige()) {
        resultat = semaines * jourferie::SemainesFerieesDuJour(jour, reference);
        return;
    }
    // Emptied before `semaines` is read, so the two must not be the same object.
    resultat = TypeDomaineHebdomadaire{};
    for (int n = 1; n <= 52; ++n)
        if (semaines.Contient(n) && EstJourFerie(TJourQZ::DateDuJourEnSemaine(jour, n, reference)))
            resultat.Inclure(n);
}

int32_t NombreJoursFeries(int jour, const TypeDomaineHebdomadaire& semaines, uint8_t jours, TDateTime reference)
{
    // The range test comes first and keeps the shift within the 8 bits. With `jours` 0x3E, days 1
    // to 5, day 6 gives 0.
    if (jour < 0 || jour > 7 || ((jours >> jour) & 1) == 0)
        return 0;
    if (jourferie::Fige())
        return TMethodesDomaine::NombreSemaines(semaines * jourferie::SemainesFerieesDuJour(jour, reference));
    const TDateTime date = TJourQZ::DateDuJour(jour, reference);
    int32_t n = 0;
    for (int s = 1; s <= 52; ++s)
        if (semaines.Contient(s) && EstJourFerie(date + (s - 1) * 7))
            ++n;
    return n;
}

int32_t NombreJoursFeriesOuvres(const TypeDomaineHebdomadaire& semaines, TDateTime derniere, TDateTime premiere)
{
    TTableModele& t = TableJourFerie();
    if (semaines.EstVide() || !t.Existe() || t.Nombre() == 0)
        return 0;
    // Start of the set's first week: `premiere` 1000 and first week 3 give 1014. A holiday
    // starting earlier is not counted, even if it runs past this date.
    const double debut = std::trunc(premiere) + (TMethodesDomaine::PremiereSemaine(semaines) - 1) * 7;
    const double fin = std::trunc(derniere);
    const TJoursOuvres& ouvres = ParametresBase().JoursOuvresParametres;
    int32_t compte = 0;
    TypeCurseurXi curseur;
    TypeJourFerie cle{};
    cle.Debut = debut;
    TypeJourFerie j{};
    XiOuvrirCurseur(curseur, t.Handle(), 2, &cle);
    while (XiCurseurSuivant(curseur, &j) && j.Debut <= fin) {
        for (double d = j.Debut; d <= j.Fin; d += 1)
            if (semaines.Contient(TMethodesCalendrier::NumeroSemaine(false, d, premiere)) && ouvres.EstJourOuvre(d))
                ++compte;
    }
    // Holidays that overlap count a shared day twice; the cap bounds the total, at 10 for two
    // weeks of five working days.
    return std::min(compte, TMethodesDomaine::NombreSemaines(semaines) * ouvres.NombreJours());
}

bool SupprimerJoursFeriesHorsDates(TDateTime premiere, TDateTime derniere)
{
    using namespace jourferie;
    TTableModele& t = TableJourFerie();
    if (!t.Existe())
        return true;
    uint8_t requete[16];
    PoserR64(requete, premiere);
    PoserR64(requete + 8, derniere);
    return ExecuterChangement(Requete(CM_SUPPRIMER_JOURS_FERIES_HORS_DATES, 0, requete), [&] {
        IServicesModele& s = ServicesModele();
        bool encore = Premier();
        while (encore) {
            TypeJourFerie& j = JourFerieCourant();
            if (j.Fin < premiere || j.Debut > derniere) {
                // Marked while the record is still current; the walk then restarts from the first
                // holiday because this one is gone.
                s.MarquerArticleModifie(2, t.NumeroTable());
                XiSupprimer(t.Handle());
                s.SignalerModificationSession();
                encore = Premier();
            } else if (j.Debut < premiere || j.Fin > derniere) {
                // One end is cut per pass. For 100 to 200, a holiday 90-210 becomes 100-210, is
                // met again after the restart and becomes 100-200, then the walk moves on.
                if (j.Debut < premiere)
                    j.Debut = premiere;
                else
                    j.Fin = derniere;
                // A new start changes the place in the unique index 2; if the record is refused,
                // the whole change reports failure.
                if (!XiModifier(t.Handle()))
                    return false;
                s.MarquerArticleModifie(1, t.NumeroTable());
                s.SignalerModificationSession();
                encore = Premier();
            } else {
                encore = XiSuivant(t.Handle(), 2);
            }
        }
        return true;
    });
}
