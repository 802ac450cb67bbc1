/*
 * Turns the courses of a resource into its occupation figures and stores them in the resource
 * record. One resource is computed by walking its courses, measuring their minutes over two week
 * sets and summing in 64 bits before clamping. The full computation first rebuilds the families to
 * cumulate, then applies this to the whole resource table. It can be deferred: its parameters wait
 * in one static slot, which any full computation empties as it starts. The parameter source has to
 * be installed beforehand for the user's settings to apply. The rest keeps a few settings bytes
 * and a place set and moves them through streams.
 */
#include "model/placement/SupTauxOccupation.h"

#include "dataclient/ApplicationNetlib.h"
#include "datastore/Xi.h"
#include "model/tables/SupCours.h"
#include "model/placement/SupCumulFamille.h"
#include "model/tables/SupDisponibiliteRessource.h"
#include "model/tables/SupJourFerie.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/placement/SupMAJRessource.h"
#include "model/SupNetBase.h"
#include "model/tables/AppelsVersPreferences.h"
#include "model/settings/SupParametre.h"
#include "model/placement/SupParcours.h"
#include "model/tables/SupPonderation.h"
#include "model/tables/SupQuotite.h"
#include "model/tables/SupRelationCours.h"
#include "model/tables/SupRessource.h"
#include "runtime/Stream.h"
#include "runtime/TracerModule.h"
#include "runtime/Version.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace {

std::function<TParametresOccupation()>& Source()
{
    static std::function<TParametresOccupation()> s;
    return s;
}

// The parameters of the computation of every resource that waits.
std::optional<TParametresOccupation>& EnAttente()
{
    // An empty optional means that nothing waits; a value is the snapshot taken by
    // PreparerTauxOccupation.
    static std::optional<TParametresOccupation> p;
    return p;
}

// Totals beyond the 32-bit range stop at the nearest limit instead of wrapping: 3000000000 becomes
// 2147483647.
int32_t VersInt32(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Checks that the course has a position in the week grid. This is separate from EstEtatPlace,
// which looks at the placement state, so a course can pass one test and fail the other.
bool Place(const TypeCours& c)
{
    return c.Place >= 0 && static_cast<uint32_t>(c.Place) < NbPlaces;
}

int64_t MinutesCours(const TypeCours& c)
{
    // A Duree of 3 places at 4 places per hour gives 180 / 4 = 45 minutes. With 0 places per hour
    // the result is 0 instead of a division by zero.
    return PlacesParHeure == 0 ? 0 : static_cast<int64_t>(c.Duree) * 60 / PlacesParHeure;
}

int JourDuCours(const TypeCours& c)
{
    return Place(c) ? JoursOuvresBase().JourDeLaPlace(static_cast<uint32_t>(c.Place)) : 0;
}

// The weeks of `semaines` in which day `jour` is a holiday; 0 when the day
// is not a working day.
int32_t SemainesFeriees(int jour, const TypeDomaineHebdomadaire& semaines)
{
    return NombreJoursFeries(jour, semaines, JoursOuvresBase().Jours, ParametresBase().PremiereDate);
}

bool EstEtatPlace(uint8_t etat)
{
    return etat == 1 || etat == 2 || etat == 5;
}

} // namespace

void DefinirSourceParametresOccupation(std::function<TParametresOccupation()> source)
{
    Source() = std::move(source);
}

TParametresOccupation ParametresOccupation()
{
    // The source is asked again at each call, so two calls can give different values; a
    // computation that needs stable parameters must hold on to one returned copy.
    return Source() ? Source()() : TParametresOccupation{};
}

int32_t MulDivOccupation(int32_t a, int32_t b, int32_t c)
{
    if (c == 0)
        return -1;
    const int64_t p = static_cast<int64_t>(a) * b;
    int64_t q = p / c;
    const int64_t r = p % c;
    // The division truncates towards zero, so a remainder of at least half the divisor moves the
    // quotient one step away from zero. For 5 / 2, q = 2 and r = 1, giving 3; for -5 / 2 the
    // result is -3; for 7 / 3, 2 x 1 is below 3 and q stays 2.
    if (2 * std::llabs(r) >= std::llabs(static_cast<int64_t>(c)))
        q += ((p < 0) != (c < 0)) ? -1 : 1;
    return VersInt32(q);
}

uint32_t ValeurPonderationCours(uint32_t numero)
{
    TTableModele& t = TablePonderation();
    if (!t.Existe())
        return PonderationValeurUnite;
    // The position is saved after the existence test, so the early return above needs no matching
    // Depiler.
    t.Empiler();
    // Neither the course's weighting nor the one of identifier 1: a factor
    // of 1 rather than whatever record happens to be current.
    uint32_t v = PonderationValeurUnite;
    // Number 0 goes straight to weighting 1. The test stops at the first success, so the fallback
    // does not move away from a record already found.
    if ((numero != 0 && t.AllerA(numero)) || SelectionnerPonderation(1))
        v = PonderationCourant().Valeur;
    t.Depiler();
    return v;
}

// The result is built from f weeks of e minutes and g weeks of e + 1 minutes. For a course without
// a place, f counts x as it stands, so x should already lie within the potential weeks, as
// CalculerTauxOccupationRessource ensures.
int32_t DureeCoursSurSemaines(const TypeDomaineHebdomadaire& x, bool compterTous, bool feriesNonDeduits)
{
    const TypeCours& c = CoursCourant();
    if (!compterTous && !EstEtatPlace(c.EtatPlacement))
        return 0;
    const int64_t l = MinutesCours(c);
    int64_t e = 0, f = 0, g = 0;
    TypeDomaineHebdomadaire comptees;
    if (Place(c)) {
        comptees = x * c.Domaine;
        f = TMethodesDomaine::NombreSemaines(comptees);
        e = l;
    } else {
        comptees = x;
        e = f = TMethodesDomaine::NombreSemaines(x);
        if (f > 0) {
            const int64_t h = TMethodesDomaine::NombreSemaines(c.DomainePotentiel);
            // Without potential weeks there is nothing to spread over.
            if (h == 0)
                return 0;
            // With l = 50, 3 weeks of course and 4 potential weeks, total is 150, e is 37 and r is
            // 2. If x holds all four weeks, g = 2 and f = 2, and 37 x 2 + 38 x 2 gives back 150.
            const int64_t total = l * c.NombreSemaines;
            e = total / h;
            const int64_t r = total % h;
            if (r > 0) {
                TypeDomaineHebdomadaire premieres;
                // The weeks with an extra minute are chosen among all the potential weeks and then
                // cut down to x, so the minutes of a given week do not depend on which weeks are
                // being counted.
                TMethodesDomaine::PremieresSemaines(c.DomainePotentiel, static_cast<uint32_t>(r), premieres);
                g = TMethodesDomaine::NombreSemaines(premieres * x);
                f -= g;
            }
        }
    }
    if (f == 0 && g == 0)
        return 0;
    // Holidays are searched for within the counted weeks, so a holiday outside them takes nothing
    // off.
    if (EstEtatPlace(c.EtatPlacement) && !feriesNonDeduits)
        f -= SemainesFeriees(JourDuCours(c), comptees);
    return VersInt32(e * f + g * (e + 1));
}

// Splits the minutes into a base value n per week and d weeks that take one minute more. The two
// groups are weighted separately, because rounding applies to the value of a week, and are merged
// at the end.
void DureesHebdoMensuellesCours(const TypeDomaineHebdomadaire& x, TFixedArrayOfValeurHebdomadaire& hebdo1,
                                TFixedArrayOfValeurHebdomadaire& hebdo2, TFixedArrayOfValeurMensuelle& mensuel1,
                                TFixedArrayOfValeurMensuelle& mensuel2, bool feriesNonDeduits)
{
    const TypeCours c = CoursCourant();
    const bool place = Place(c);
    const int jour = JourDuCours(c);
    const int64_t l = MinutesCours(c);
    TypeDomaineHebdomadaire y, z;
    int64_t n = l, d = 0;
    if (place) {
        y = x * c.Domaine;
        SemainesAvecJourFerie(jour, y, z, ParametresBase().PremiereDate);
    } else if (c.Mobile) {
        y = x * c.DomainePotentiel;
        const int64_t h = TMethodesDomaine::NombreSemaines(c.DomainePotentiel);
        // Without potential weeks there is nothing to spread over: the
        // course contributes nothing.
        if (h == 0)
            y = TypeDomaineHebdomadaire{};
        else {
            // A total of 150 minutes over 4 potential weeks gives n = 37 and d = 2: two weeks at
            // 38 and two at 37.
            n = l * c.NombreSemaines / h;
            d = l * c.NombreSemaines % h;
        }
    } else {
        y = x * c.Domaine;
    }
    // z was filled for a placed course alone; for the others it is empty and the subtraction
    // changes nothing.
    if (!feriesNonDeduits)
        y = y - z;
    const int32_t w1 = static_cast<int32_t>(ValeurPonderationCours(static_cast<uint32_t>(c.Ponderation)));
    const int32_t w2 = static_cast<int32_t>(ValeurPonderationCours(static_cast<uint32_t>(c.PonderationT2)));
    const int32_t unite = static_cast<int32_t>(PonderationValeurUnite);

    // Monthly arrays that place their weeks on the course's day.
    auto repartir = [&](TFixedArrayOfValeurMensuelle& m, int32_t valeur, const TypeDomaineHebdomadaire& semaines) {
        // An index of -1 stands for a course without a day of its own.
        m.RepartirSurMois(valeur, semaines, place ? TJourQZ::IndiceJour(jour) : -1, ParametresBase().PremiereDate);
    };

    TypeDomaineHebdomadaire e;
    TMethodesDomaine::PremieresSemaines(y, static_cast<uint32_t>(d), e);
    TFixedArrayOfValeurHebdomadaire th1, th2;
    TFixedArrayOfValeurMensuelle tm1, tm2;
    if (!e.EstVide()) {
        // The second series starts from the rounded result of the first. With 38 minutes and both
        // weightings at 54000, x1 is 57 and x2 is 85.5 rounded to 86.
        const int32_t x1 = MulDivOccupation(VersInt32(n + 1), w1, unite);
        th1.AffecterSurDomaine(x1, e);
        repartir(tm1, x1, e);
        const int32_t x2 = MulDivOccupation(x1, w2, unite);
        th2.AffecterSurDomaine(x2, e);
        repartir(tm2, x2, e);
        // These weeks leave y so that the base value below does not count them a second time.
        y = y - e;
    }
    const int32_t x1 = MulDivOccupation(VersInt32(n), w1, unite);
    hebdo1.AffecterSurDomaine(x1, y);
    repartir(mensuel1, x1, y);
    const int32_t x2 = MulDivOccupation(x1, w2, unite);
    hebdo2.AffecterSurDomaine(x2, y);
    repartir(mensuel2, x2, y);
    // The output arrays were assigned from the base weeks, so the heavier weeks are added now,
    // after those assignments. A month can contain weeks of both groups, which is why its two
    // parts have to be summed.
    if (!e.EstVide()) {
        hebdo1.AjouterSurDomaine(th1, e);
        hebdo2.AjouterSurDomaine(th2, e);
        const TypeEnsembleMois mois = TMethodesDomaine::Mois(e, ParametresBase().PremiereDate);
        mensuel1.AjouterMois(tm1, mois);
        mensuel2.AjouterMois(tm2, mois);
    }
}

namespace {

// The room's rate from its minutes of courses over W.
int32_t TauxSalle(int64_t minutes, const TParametresOccupation& p)
{
    const TypeDomaineHebdomadaire& w = p.Semaines;
    int64_t k = static_cast<int64_t>(TMethodesDomaine::NombreSemaines(w)) * NbPlaces;
    if (!p.FeriesNonDeduits)
        k -= static_cast<int64_t>(PlacesParJour) *
             NombreJoursFeriesOuvres(w, ParametresBase().DerniereDate(), ParametresBase().PremiereDate);
    const int64_t places = static_cast<int64_t>(PlacesParHeure) * minutes / 60;
    // With no place available at all, this branch answers 100 and avoids dividing by zero.
    if (p.TauxSansIndisponibilites)
        return k == 0 ? 100 : VersInt32(places * 100 / k);
    int64_t u = 0;
    ParcourirIndisponibilitesRessource(
        [&] {
            const TypeIndisponibilite& i = IndisponibiliteCourant();
            const TypeDomaineHebdomadaire semaines = i.Semaines * w;
            const int64_t nombre = TMethodesDomaine::NombreSemaines(semaines);
            // Places outside the week grid hold nothing.
            const int64_t premiere = std::max<int64_t>(i.PremierePlace, 0);
            const int64_t derniere = std::min<int64_t>(i.DernierePlace, static_cast<int64_t>(NbPlaces) - 1);
            for (int64_t place = premiere; place <= derniere; ++place) {
                u += nombre;
                // k has already lost the holidays, so an unavailable place that falls on one must
                // not be taken off again.
                if (!p.FeriesNonDeduits)
                    u -= SemainesFeriees(JoursOuvresBase().JourDeLaPlace(static_cast<uint32_t>(place)), semaines);
            }
            return false;
        },
        GenreIndisponibilite, w, false);
    // When the unavailable places reach or exceed k nothing is left to divide by, and the rate is
    // 0.
    return u < k ? VersInt32(places * 100 / (k - u)) : 0;
}

} // namespace

void CalculerTauxOccupationRessource(const TParametresOccupation& p)
{
    TTableModele& ressources = TableRessource();
    if (!ressources.Existe() || ressources.NumeroCourant() == 0)
        return;
    // Each course asks the holidays of its day for every week.
    const TJoursFeriesFiges feries;
    TSupNetBase* base = BaseModele();
    // Course traversal and weighting lookups move the current records, so all table positions are
    // saved here and restored after the figures are written.
    if (base)
        base->EmpilerTables();
    RetirerRessourceCourante();
    const uint32_t numero = ressources.NumeroCourant();
    // A copy, since the current resource may change during the traversal while the genre and the
    // old figures are still needed.
    const TypeRessource r = RessourceCourant();
    int32_t occupation = 0, seconde = 0;
    // Starting from the stored values leaves these two fields unchanged for a resource that is not
    // a teacher.
    int32_t ponderee1 = r.OccupationsProfesseur[0], ponderee2 = r.OccupationsProfesseur[1];
    if (EstGroupeDeSalles()) {
        occupation = OccupationMaxPlaces(p.Semaines);
        seconde = r.OccupationSeconde;
    } else {
        const bool professeur = r.Genre == GenreProfesseur;
        int64_t sa = 0, sb = 0, sc = 0, sd = 0;
        // The cumulations must be cleared before the traversal, which adds the courses to them one
        // after another.
        if (professeur)
            ReinitialiserCumulsRessource();
        // The weekly and monthly figures of a course only feed the families
        // to cumulate: without one there is nothing to work out.
        const bool cumuler = professeur && !FamillesACumuler().empty();
        ParcourirCoursDeRessource(
            [&] {
                const TypeCours& c = CoursCourant();
                if (c.GenreCours == 0)
                    return false;
                const TypeDomaineHebdomadaire rw = RelationCoursCourant().SemainesRelation;
                const TypeDomaineHebdomadaire b = rw * c.DomainePotentiel;
                // b covers the whole period in which the resource takes part in the course, and a
                // is the portion of b within the user's weeks. Sums sa and sc follow a; sb and sd
                // follow b.
                const TypeDomaineHebdomadaire a = p.Semaines * b;
                const int32_t ta = DureeCoursSurSemaines(a, p.CompterTousLesCours, p.FeriesNonDeduits);
                const int32_t tb = DureeCoursSurSemaines(b, p.CompterTousLesCours, p.FeriesNonDeduits);
                sa += ta;
                sb += tb;
                if (professeur) {
                    const int32_t w = static_cast<int32_t>(ValeurPonderationCours(static_cast<uint32_t>(c.Ponderation)));
                    // Weighting is rounded course by course before summing, so the total can
                    // differ slightly from weighting the sum.
                    const int32_t wa = MulDivOccupation(ta, w, static_cast<int32_t>(PonderationValeurUnite));
                    const int32_t wb = MulDivOccupation(tb, w, static_cast<int32_t>(PonderationValeurUnite));
                    sc += wa;
                    sd += wb;
                    if (!cumuler)
                        return false;
                    TFixedArrayOfValeurHebdomadaire h1, h2;
                    TFixedArrayOfValeurMensuelleQZ m1, m2;
                    DureesHebdoMensuellesCours(b, h1, h2, m1, m2, p.FeriesNonDeduits);
                    CumulerCoursFamilles(1, numero, CoursCourant().Matiere, h1, h2, m1, m2, ta, wa, tb, wb);
                }
                return false;
            },
            false, TypeDomaineHebdomadaire::Tout(), false, false);
        // This setting decides which period comes first: when true, the main figure covers the
        // whole period and the second one the user's weeks; otherwise the reverse. Both weighted
        // figures swap in the same way.
        const bool divise = ApportProfesseurAnnuel;
        occupation = VersInt32(divise ? sb : sa);
        seconde = VersInt32(divise ? sa : sb);
        if (professeur) {
            ponderee1 = VersInt32(divise ? sd : sc);
            ponderee2 = VersInt32(divise ? sc : sd);
        }
        // A room's main figure becomes a percentage, taken from sa whatever the order chosen
        // above, while its second figure stays in minutes.
        if (r.Genre == GenreSalle)
            occupation = TauxSalle(sa, p);
    }
    // The record is read again; one that is gone is left alone.
    if (ressources.AllerA(numero)) {
        TypeRessource& e = RessourceCourant();
        e.OccupationAnnuelle = occupation;
        e.OccupationSeconde = seconde;
        e.OccupationsProfesseur[0] = ponderee1;
        e.OccupationsProfesseur[1] = ponderee2;
        XiModifier(ressources.Handle());
    }
    if (base)
        base->DepilerTables();
}

void CalculerTauxOccupation(const TParametresOccupation& p)
{
    // Emptied first, so a call to AssurerTauxOccupation made during this computation finds nothing
    // to do.
    EnAttente().reset();
    // The holidays are read once for every resource.
    const TJoursFeriesFiges feries;
    // Has to precede the loop, because the computation of a teacher reads this list to decide
    // whether to cumulate.
    InitialiserFamillesACumuler();
    TTableModele& t = TableRessource();
    if (!t.Existe())
        return;
    std::vector<uint32_t> numeros;
    t.Empiler();
    // The numbers are collected before any computation, since computing a resource writes its
    // record and would disturb a traversal in progress.
    for (bool ok = XiPremier(t.Handle(), 0); ok; ok = XiSuivant(t.Handle(), 0))
        numeros.push_back(t.NumeroCourant());
    for (const uint32_t n : numeros)
        if (t.AllerA(n))
            CalculerTauxOccupationRessource(p);
    t.Depiler();
}

void CalculerTauxOccupation()
{
    CalculerTauxOccupation(ParametresOccupation());
}

void InstallerRecalculOccupation()
{
    DefinirRecalculRessource([] {
        // The waiting computation goes first: run later, it would replace this resource's fresh
        // figures with ones based on the older snapshot.
        AssurerTauxOccupation();
        CalculerTauxOccupationRessource(ParametresOccupation());
    });
}

void PreparerTauxOccupation()
{
    EnAttente() = ParametresOccupation();
}

void AssurerTauxOccupation()
{
    if (!EnAttente())
        return;
    // A copy is required, because the reset destroys the stored value and the computation takes
    // its parameters by reference.
    const TParametresOccupation p = *EnAttente();
    EnAttente().reset();
    // Every table keeps its current record, the resource's work record is
    // read again with its figures.
    TSupNetBase* base = BaseModele();
    if (base)
        base->EmpilerTables();
    CalculerTauxOccupation(p);
    if (base)
        base->DepilerTables();
}

bool TauxOccupationEnAttente()
{
    return EnAttente().has_value();
}

void AbandonnerTauxOccupation()
{
    EnAttente().reset();
}

void MettreAJourTauxOccupationCourant()
{
    // The order matters: the resource's own update must come after the general computation to have
    // the last word on its figures.
    AssurerTauxOccupation();
    MettreAJourRessourceCourante();
}

// ---- Kept settings -------------------------------------------------------------

std::array<uint8_t, NombreParametresOccupation>& ReglagesOccupation()
{
    static std::array<uint8_t, NombreParametresOccupation> r{};
    return r;
}

std::array<uint8_t, 13> ReglagesOccupationEntete{};

void ReglagesOccupationParDefaut()
{
    ReglagesOccupation() = {3, 3, 2, 2, 1, 2, 2, 6, 13};
}

std::vector<bool>& PlacesOccupation()
{
    static std::vector<bool> p;
    return p;
}

void CreerPlacesOccupation()
{
    LibererPlacesOccupation();
    // Limited to what the stream format can hold: 120 places in the week give 120 entries, 2000
    // give 1008.
    PlacesOccupation().assign(std::min<uint32_t>(NbPlaces, TaillePlacesOccupation), false);
}

void LibererPlacesOccupation()
{
    PlacesOccupation().clear();
    PlacesOccupation().shrink_to_fit();
}

bool LireParametresOccupation(Stream& flux, const TypeVersion& version)
{
    if (VersionAnterieureA(version, 3, 1, 99, 0, 3))
        return false;
    // Bytes are stored as they arrive, so after a failure the settings can be a mix of new and old
    // values until the caller resets them.
    for (uint8_t& octet : ReglagesOccupation())
        if (flux.Read(&octet, 1) != 1)
            return false;
    return true;
}

bool EcrireParametresOccupation(Stream& flux)
{
    const auto& r = ReglagesOccupation();
    return flux.Write(r.data(), NombreParametresOccupation) == NombreParametresOccupation;
}

bool LirePlacesOccupation(Stream& flux)
{
    uint8_t taille[4] = {};
    const bool tailleLue = flux.Read(taille, 4) == 4;
    // The size is assembled from the low byte up: 240, 3, 0, 0 gives 240 + 3 x 256 = 1008.
    const uint32_t declaree = static_cast<uint32_t>(taille[0]) | static_cast<uint32_t>(taille[1]) << 8 |
                              static_cast<uint32_t>(taille[2]) << 16 | static_cast<uint32_t>(taille[3]) << 24;
    const bool fiable = tailleLue && declaree == TaillePlacesOccupation;
    const int64_t apresTaille = flux.Position();
    std::vector<uint8_t> octets(TaillePlacesOccupation, 0);
    // The content is read even when the size is wrong, and a negative result from the stream
    // counts as nothing read.
    const int64_t lus = std::max<int64_t>(flux.Read(octets.data(), TaillePlacesOccupation), 0);
    std::vector<bool>& places = PlacesOccupation();
    std::fill(places.begin(), places.end(), false);
    // The set keeps its own length: bytes beyond it are ignored, and places whose byte was not
    // read stay false.
    for (std::size_t i = 0; i < places.size() && static_cast<int64_t>(i) < lus; ++i)
        places[i] = octets[i] != 0;
    if (lus == TaillePlacesOccupation)
        return true;
    if (!fiable)
        return false;
    // After a short read the position is put where the next part should begin; with the size
    // ending at position 104, that is 104 + 1008 = 1112.
    const int64_t fin = apresTaille + TaillePlacesOccupation;
    return flux.Seek(fin, SeekOrigin::Begin) == fin;
}

bool EcrirePlacesOccupation(Stream& flux)
{
    const uint8_t taille[4] = {TaillePlacesOccupation & 0xFF, TaillePlacesOccupation >> 8, 0, 0};
    if (flux.Write(taille, 4) != 4)
        return false;
    // The part has a fixed length whatever the size of the set, so a set of 120 places is followed
    // by 888 zero bytes.
    std::vector<uint8_t> octets(TaillePlacesOccupation, 0);
    const std::vector<bool>& places = PlacesOccupation();
    for (std::size_t i = 0; i < places.size() && i < octets.size(); ++i)
        octets[i] = places[i] ? 1 : 0;
    return flux.Write(octets.data(), TaillePlacesOccupation) == TaillePlacesOccupation;
}

void InitialiserSupTauxOccupation()
{
    TracerModule("Initialisation du module SupTauxOccupation.");
    // The counts follow the connected user's parameters.
    DefinirSourceParametresOccupation([] {
        const TypeReglagesTauxOccupation r = ReglagesTauxOccupationUtilisateur();
        return TParametresOccupation{r.Semaines, r.FeriesNonDeduits, r.CompterTousLesCours, r.TauxSansIndisponibilites};
    });
    InstallerRecalculOccupation();
    // A pushed order finds the figures it may change already computed.
    CrochetAvantOrdreModif() = AssurerTauxOccupation;
}

void FinaliserSupTauxOccupation()
{
    // The hook is removed before the waiting computation is dropped, and the source goes last;
    // nothing is computed on the way out.
    CrochetAvantOrdreModif() = nullptr;
    AbandonnerTauxOccupation();
    DefinirRecalculRessource({});
    DefinirSourceParametresOccupation({});
}
