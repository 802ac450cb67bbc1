/*
 * Holds the time grid, the mask of worked days, the hour labels and the lunch break, with the
 * arithmetic that links places, days and dates. A setter hands ChangerReglage or
 * ChangerReglageParametre a comparison or the value itself, a force flag and a request code; the
 * change and the session signal belong to the application step. The Traiter functions check the
 * size of a received change, unpack it and go through the same setters with the force flag set.
 * The grid sizes are shared globals: after a change to them CalculerGrilleDerivee must run before
 * the derived values are used, and labels and lunch break are computed from them.
 */
#include "model/settings/SupJoursOuvres.h"

#include "model/frame/ServicesModele.h"
#include "model/frame/TableModele.h"
#include "model/frame/ChangementModele.h"

#include <algorithm>
#include <cstring>

// PlacesParJour, NbJours, HeuresParJour, PlacesParHeure and PlacesParHeureGrille are the inputs;
// the other grid values are derived from them. The initial values match what InitialiserGrille
// produces.
uint32_t PlacesParJour = 20;
uint32_t IndexDernierePlaceJour = 19;
uint32_t NbJours = 1;
uint32_t IndexDernierJour = 0;
uint32_t NbPlaces = 20;
uint32_t IndexDernierePlace = 19;
uint32_t HeuresParJour = 10;
uint32_t PlacesParHeure = 2;
uint32_t PlacesParHeureGrille = 2;
uint32_t MotsEnsemblePlaces = 1;
uint32_t DernierMotEnsemblePlaces = 0;

// These initial values are those ValiderDemiPension(false) gives for a day of 20 places with 2 per
// hour.
bool ActivationDemiPension = false;
uint32_t DebutDemiPension = 8;
uint32_t FinDemiPension = 12;
uint32_t DureeServiceDemiPension = 2;
uint8_t GenresRessourcesDemiPension = 29;

namespace {

std::string separateur = "h";

} // namespace

void InitialiserGrille()
{
    PlacesParJour = 20;
    NbJours = 1;
    HeuresParJour = 10;
    PlacesParHeure = 2;
    PlacesParHeureGrille = 2;
    CalculerGrilleDerivee();
}

void CalculerGrilleDerivee()
{
    // PlacesParJour and NbJours must be at least 1: the values are unsigned, so 0 - 1 would wrap
    // to 4294967295.
    IndexDernierePlaceJour = PlacesParJour - 1;
    IndexDernierJour = NbJours - 1;
    NbPlaces = PlacesParJour * NbJours;
    IndexDernierePlace = NbPlaces - 1;
    // 120 places give last word 3 and 4 words. An exact multiple of 32 gets one word more than its
    // places fill: 64 places give last word 2 and 3 words.
    DernierMotEnsemblePlaces = NbPlaces / 32;
    MotsEnsemblePlaces = NbPlaces / 32 + 1;
}

// ---- TJoursOuvres ------------------------------------------------------------

bool TJoursOuvres::TraiterModification(uint32_t code, const uint8_t* donnees, uint32_t taille)
{
    if (code != CM_MODIFIER_JOURSOUVRES || taille < 1)
        return false;
    // The flag makes SetJours pass a true force argument; without it a received change would be
    // handled like a local edit when requests are in use.
    SetEnApplication(true);
    SetJours(donnees[0]);
    SetEnApplication(false);
    return true;
}

bool TJoursOuvres::SetJours(uint8_t jours)
{
    const uint8_t d[1] = {jours};
    // The function passed last captures local variables by reference, so it has to run before
    // ChangerReglage returns. The same holds for the other setters that pass one.
    return ChangerReglage(jours == Jours, !AvecRequetes || EnApplication, CM_MODIFIER_JOURSOUVRES, 0, d, false,
                          [&] {
                              Jours = jours;
                              SetModifie(true);
                          });
}

// Counts bits 1 to 7 of the mask and ignores bit 0: 0x3E gives 5.
int TJoursOuvres::NombreJours() const
{
    int n = 0;
    for (int d = 1; d <= 7; ++d)
        n += EstJourOuvreNumero(d);
    return n;
}

int TJoursOuvres::PremierJour() const
{
    for (int d = 1; d <= 7; ++d)
        if (EstJourOuvreNumero(d))
            return d;
    // With no worked day at all the answer is still a valid day number; DernierJour and JourDeRang
    // fall back to 1 in the same way.
    return 1;
}

int TJoursOuvres::DernierJour() const
{
    for (int d = 7; d >= 1; --d)
        if (EstJourOuvreNumero(d))
            return d;
    return 1;
}

int TJoursOuvres::JourDeRang(int rang) const
{
    int r = 0;
    // The rank starts at 0 and advances on worked days only, because r++ is not reached for the
    // others. With days 1, 2, 4 and 5 worked, rank 2 is day 4.
    for (int d = 1; d <= 7; ++d)
        if (EstJourOuvreNumero(d) && r++ == rang)
            return d;
    return 1;
}

int TJoursOuvres::RangJour(int jour, int premier) const
{
    int nonOuvres = 0;
    // Non-worked days between the two are taken off the distance: with days 1, 2, 4 and 5 worked,
    // day 5 counted from day 1 is 4 - 1 = rank 3. A day before `premier` skips the loop and gives
    // a negative rank.
    for (int d = premier; d < jour; ++d)
        nonOuvres += !EstJourOuvreNumero(d);
    return (jour - premier) - nonOuvres;
}

bool TJoursOuvres::EstJourOuvre(TDateTime date) const
{
    return EstJourOuvreNumero(TJourQZ::JourDeLaDate(date));
}

bool TJoursOuvres::EstJourOuvreNumero(int jour) const
{
    // The range test comes before the shift, which is undefined for a negative count.
    return jour >= 0 && jour <= 7 && ((Jours >> jour) & 1) != 0;
}

int TJoursOuvres::JourDeLaPlace(uint32_t place) const
{
    // The division gives the rank of the day in the grid: with 20 places per day, place 45 has
    // rank 2. A zero size is replaced by 1 to avoid dividing by zero.
    return JourDeRang(static_cast<int>(place / (PlacesParJour ? PlacesParJour : 1)));
}

// Trims the range of days a to b to its worked days at both ends, then gives their ranks counted
// from `base`. The ranks are left untouched when the range has no worked day.
bool TJoursOuvres::PlageJoursOuvres(int a, int b, int base, int& rangPremier, int& rangDernier) const
{
    auto suivant = [](int d) { return d >= 7 ? 1 : d + 1; };
    auto precedent = [](int d) { return d <= 1 ? 7 : d - 1; };
    // Brings a day number back to 1..7, so 8 becomes 1 and 0 becomes 7; 7 is added because the
    // remainder of a negative number is negative in C++.
    auto norm = [](int d) { return ((d - 1) % 7 + 7) % 7 + 1; };
    int d = norm(a);
    const int fin = norm(b);
    for (int i = 0; !EstJourOuvreNumero(d); ++i) {
        // Stopping at the end day keeps the search inside the range; the count bounds it to one
        // turn of the week.
        if (d == fin || i >= 7)
            return false;
        d = suivant(d);
    }
    const int rp = RangJour(d, base);
    int l = fin;
    // A worked day was found above between the start and this end, so walking back meets it at the
    // latest.
    for (int i = 0; !EstJourOuvreNumero(l) && i < 7; ++i)
        l = precedent(l);
    const int rd = RangJour(l, base);
    rangPremier = rp;
    rangDernier = rd;
    // The ranks are already written here, even when the answer is false because the end ranks
    // before the start.
    return rd >= rp;
}

bool TJoursOuvres::FenetreJoursOuvres(int n, bool enAvant, int jour, int& rangPremier, int& rangDernier) const
{
    if (n <= 0)
        return false;
    // A window covers at most seven days, so k is 0 to 6. With days 1 to 5 worked, `jour` 1 and n
    // 3, forwards takes days 1 to 3, ranks 0 to 2; backwards takes days 5 to 7, trimmed to the
    // single rank 4.
    const int k = std::min(n - 1, 6);
    const int j = jour & 0x7F;
    if (enAvant)
        return PlageJoursOuvres(jour, j + k, jour, rangPremier, rangDernier);
    return PlageJoursOuvres(j + 6 - k, j + 6, jour, rangPremier, rangDernier);
}

TJoursOuvres& JoursOuvresCourants()
{
    static TJoursOuvres j(false);
    return j;
}

// ---- TJourQZ -----------------------------------------------------------------

int TJourQZ::JourDeLaDate(TDateTime date)
{
    const int d = DayOfWeek(date); // 1 Sunday .. 7 Saturday
    // Moves the start of the week to Monday: Sunday becomes 7, Monday 1 and Saturday 6.
    return d == 1 ? 7 : d - 1;
}

TDateTime TJourQZ::DateDuJour(int jour, TDateTime date)
{
    const int w = JourDeLaDate(date);
    // The result stays in the Monday to Sunday week of `date`: from a Wednesday, day 1 is two days
    // earlier and day 7 four days later.
    return w < jour ? date + (jour - w) : date - (w - jour);
}

TDateTime TJourQZ::DateDuJourEnSemaine(int jour, int semaine, TDateTime date)
{
    // Week 1 is the week of `date` itself, so week 3 adds 14 days.
    return DateDuJour(jour, date) + 7.0 * (semaine - 1);
}

int TJourQZ::DecalerJour(int jour, int decalage, int premierJour, int& decalageApplique)
{
    decalageApplique = 0;
    if (decalage == 0)
        return jour;
    // c is the shift that leads back to the first day, and c + 6 the one that leads to the last.
    // From day 3 with first day 1, c is -2: a shift of 9 is cut to 4 and gives day 7, a shift of
    // -5 is cut to -2 and gives day 1.
    const int c = premierJour - jour;
    if (decalage > 0)
        decalage = std::min(decalage, c + 6);
    else
        decalage = std::max(decalage, c);
    decalageApplique = decalage;
    return jour + decalage;
}

// ---- Hour labels -------------------------------------------------------------

TypeBlocLibellesHeures& LibellesHeures()
{
    static TypeBlocLibellesHeures bloc{};
    return bloc;
}

const std::string& SeparateurHeureLibelles()
{
    return separateur;
}

void DefinirSeparateurHeure(std::string s)
{
    // Labels already in the block keep their old separator until they are generated or set again,
    // while DecomposerLibelleHeure looks for the new one at once.
    separateur = std::move(s);
}

namespace {

bool IndexValide(int liste, int index)
{
    // List 0 holds the start labels and list 1 the end labels. The index may equal
    // MaxPlacesParJour, since GenererLibellesHeures also fills the entry after the last place.
    return liste >= 0 && liste <= 1 && index >= 0 && index <= static_cast<int>(MaxPlacesParJour);
}

// Lays out the common start of the label requests: the list in byte 0, zeros in 1 to 3, the index
// in 4 to 7. `taille` must be at least 8, and the value of the request goes from byte 8.
std::vector<uint8_t> EnteteRequeteLibelle(int liste, int index, std::size_t taille)
{
    std::vector<uint8_t> d(taille, 0);
    d[0] = static_cast<uint8_t>(liste);
    PoserI32(d.data() + 4, index);
    return d;
}

} // namespace

bool SetLibelleHeure(int liste, int index, const std::string& libelle, bool force)
{
    if (!IndexValide(liste, index))
        return false;
    // Cut before the comparison, so that a longer text with the same first six characters counts
    // as unchanged.
    const std::string l = libelle.substr(0, 6);
    TypeLibelleHeure& e = LibellesHeures()[liste][index];
    auto d = EnteteRequeteLibelle(liste, index, 16);
    EcrireChaineCourte(l, d.data() + 8, 6);
    return ChangerReglage(e.Libelle.Texte() == l, force, CM_MODIFIER_HORAIRELIBELLEHEURE, 0, d, false, [&] {
        e.Libelle.Affecter(l);
        ServicesModele().SignalerModificationSession();
    });
}

static bool SetVisibilite(int liste, int index, bool visible, bool force, bool ecran)
{
    if (!IndexValide(liste, index))
        return false;
    TypeLibelleHeure& e = LibellesHeures()[liste][index];
    uint8_t& champ = ecran ? e.Ecran : e.Impression;
    auto d = EnteteRequeteLibelle(liste, index, 12);
    d[8] = visible ? 1 : 0;
    // d[8] is already 0 or 1, so the comparison and the stored field use the same form as the
    // request.
    return ChangerReglage(champ == d[8], force,
                          ecran ? CM_MODIFIER_VISIBLEECRANLIBELLEHEURE
                                : CM_MODIFIER_VISIBLEIMPRESSIONLIBELLEHEURE,
                          0, d, false, [&] {
                              champ = d[8];
                              ServicesModele().SignalerModificationSession();
                          });
}

bool SetVisibleEcranLibelleHeure(int liste, int index, bool visible, bool force)
{
    return SetVisibilite(liste, index, visible, force, true);
}

bool SetVisibleImpressionLibelleHeure(int liste, int index, bool visible, bool force)
{
    return SetVisibilite(liste, index, visible, force, false);
}

bool TraiterModificationLibelleHeure(uint32_t code, const uint8_t* d, uint32_t taille)
{
    switch (code) {
    case CM_MODIFIER_HORAIRELIBELLEHEURE:
        // 15 is the 8-byte start, a length byte and six characters. The list and index are checked
        // by the setter.
        if (taille < 15)
            return false;
        return SetLibelleHeure(d[0], LireI32(d + 4), LireChaineCourte(d + 8, 6), true);
    case CM_MODIFIER_VISIBLEECRANLIBELLEHEURE:
    case CM_MODIFIER_VISIBLEIMPRESSIONLIBELLEHEURE:
        if (taille < 9)
            return false;
        return SetVisibilite(d[0], LireI32(d + 4), d[8] != 0, true,
                             code == CM_MODIFIER_VISIBLEECRANLIBELLEHEURE);
    default:
        return false;
    }
}

void DecomposerLibelleHeure(const std::string& libelle, int& heures, int& minutes)
{
    auto entier = [](const std::string& t) {
        const std::string s = Trim(t);
        if (s.empty())
            return 0;
        int v = 0;
        for (char c : s) {
            if (c < '0' || c > '9')
                return 0;
            v = v * 10 + (c - '0');
            // The cap keeps v small enough that the next multiplication by 10 cannot overflow;
            // text with a non-digit also counts as 0.
            if (v > 100000)
                return 0;
        }
        return v;
    };
    // An empty separator is tested apart because find would report it at position 0. With "h",
    // "8h30" gives 8 and 30, and "8h" gives 8 and 0.
    const auto p = separateur.empty() ? std::string::npos : libelle.find(separateur);
    if (p == std::string::npos) {
        heures = entier(libelle);
        minutes = 0;
    } else {
        heures = entier(libelle.substr(0, p));
        minutes = entier(libelle.substr(p + separateur.size()));
    }
}

std::string FormaterLibelleHeure(int h, int m, char remplissage)
{
    // Only one hour is carried either way, so m is expected between -60 and 119. For example 23
    // and 75 become 0 and 15, while 0 and -10 become 23 and 50.
    if (m < 0) {
        m += 60;
        --h;
    } else if (m >= 60) {
        m -= 60;
        ++h;
    }
    if (h < 0)
        h += 24;
    h %= 24;
    std::string heures = std::to_string(h);
    while (heures.size() < 2)
        heures.insert(heures.begin(), remplissage);
    std::string minutes = std::to_string(m);
    while (minutes.size() < 2)
        minutes.insert(minutes.begin(), '0');
    return (heures + separateur + minutes).substr(0, 6);
}

// Fills the labels from place `debut` on, whose start time is `libelle`; places before it are
// unchanged. With "8h" and 2 places per hour, place 0 runs from 08h00 to 08h30 and place 1 from
// 08h30 to 09h00.
void GenererLibellesHeures(uint32_t debut, const std::string& libelle)
{
    int h0 = 0, m0 = 0;
    DecomposerLibelleHeure(libelle, h0, m0);
    const uint32_t pph = PlacesParHeure ? PlacesParHeure : 1;
    const int pas = static_cast<int>(60 / pph);
    auto& bloc = LibellesHeures();
    const uint32_t fin = std::min(PlacesParJour, MaxPlacesParJour);
    int k = 0;
    for (uint32_t i = debut; i <= fin; ++i, ++k) {
        const int a = m0 + k * pas, b = m0 + (k + 1) * pas;
        bloc[0][i].Libelle.Affecter(FormaterLibelleHeure(h0 + a / 60, a % 60, '0'));
        bloc[1][i].Libelle.Affecter(FormaterLibelleHeure(h0 + b / 60, b % 60, '0'));
        // Visibility follows the place number i and not k, so it stays on whole hours counted from
        // place 0 whatever `debut` is. With 2 places per hour, even places show their start and
        // odd places their end.
        const uint8_t debutVisible = i % pph == 0, finVisible = (i + 1) % pph == 0;
        bloc[0][i].Ecran = bloc[0][i].Impression = debutVisible;
        bloc[1][i].Ecran = bloc[1][i].Impression = finVisible;
    }
}

void InitialiserLibellesHeures()
{
    GenererLibellesHeures(0, "8" + separateur);
}

void AlignerVisibiliteLibellesFin()
{
    auto& bloc = LibellesHeures();
    const uint32_t n = std::min(PlacesParJour, MaxPlacesParJour);
    if (n == 0)
        return;
    bloc[0][0].Ecran = bloc[0][0].Impression = 1;
    bloc[1][n - 1].Ecran = bloc[1][n - 1].Impression = 1;
    // The end of a place is the start of the next one, so both get the same visibility. Writing i
    // + 2 <= n avoids an unsigned underflow for one place and leaves out the last end, forced
    // visible above.
    for (uint32_t i = 0; i + 2 <= n; ++i) {
        bloc[1][i].Ecran = bloc[0][i + 1].Ecran;
        bloc[1][i].Impression = bloc[0][i + 1].Impression;
    }
}

bool LibelleHeureValide(const std::string& l)
{
    if (l.empty() || l.size() < 5)
        return false;
    auto chiffre = [](char c) { return c >= '0' && c <= '9'; };
    // Checks the shape only: " 8h30" passes and "8h30" fails for want of two hour positions.
    // Neither the range of the numbers nor characters after the fifth are looked at.
    return l.substr(2, 1) == separateur.substr(0, 1) && (chiffre(l[0]) || l[0] == ' ') && chiffre(l[1]) &&
           chiffre(l[3]) && chiffre(l[4]);
}

// ---- Lunch break -------------------------------------------------------------

bool SetActivationDemiPension(bool v, bool force)
{
    const uint8_t d[1] = {static_cast<uint8_t>(v)};
    return ChangerReglage(v == ActivationDemiPension, force, CM_MODIFIER_ACTIVATIONDEMIPENSION, 0, d, false,
                          [&] {
                              ActivationDemiPension = v;
                              ServicesModele().SignalerModificationSession();
                          });
}

bool SetDebutDemiPension(uint32_t v, bool force)
{
    return ChangerReglageParametre(DebutDemiPension, v, force, CM_MODIFIER_DEBUTDEMIPENSION);
}

bool SetFinDemiPension(uint32_t v, bool force)
{
    return ChangerReglageParametre(FinDemiPension, v, force, CM_MODIFIER_FINDEMIPENSION);
}

bool SetDureeServiceDemiPension(uint32_t v, bool force)
{
    return ChangerReglageParametre(DureeServiceDemiPension, v, force, CM_MODIFIER_DUREESERVICEDEMIPENSION);
}

bool SetGenresRessourcesDemiPension(uint8_t v, bool force)
{
    const uint8_t d[1] = {v};
    return ChangerReglage(v == GenresRessourcesDemiPension, force, CM_MODIFIER_GENRESRESSOURCES_DEMIPENSION, 0,
                          d, false, [&] {
                              GenresRessourcesDemiPension = v;
                              // The kinds drive the activation: 0 switches the lunch break off and
                              // another value switches it on, replacing what
                              // SetActivationDemiPension had set.
                              ActivationDemiPension = v != 0;
                              ServicesModele().SignalerModificationSession();
                          });
}

bool TraiterModificationDemiPension(uint32_t code, int32_t parametre, const uint8_t* d, uint32_t taille)
{
    // Start, end and duration travel in the request parameter, so they need no data bytes; the
    // other two values are read from byte 0 after a size check.
    const auto p = static_cast<uint32_t>(parametre);
    switch (code) {
    case CM_MODIFIER_ACTIVATIONDEMIPENSION:
        return taille >= 1 && SetActivationDemiPension(d[0] != 0, true);
    case CM_MODIFIER_GENRESRESSOURCES_DEMIPENSION:
        return taille >= 1 && SetGenresRessourcesDemiPension(d[0], true);
    case CM_MODIFIER_DEBUTDEMIPENSION:
        return SetDebutDemiPension(p, true);
    case CM_MODIFIER_FINDEMIPENSION:
        return SetFinDemiPension(p, true);
    case CM_MODIFIER_DUREESERVICEDEMIPENSION:
        return SetDureeServiceDemiPension(p, true);
    default:
        return false;
    }
}

// With `garder`, only values that do not fit the grid are replaced; otherwise all are reset. The
// order matters: the end is checked against the corrected start, and the duration against both.
void ValiderDemiPension(bool garder)
{
    const uint32_t H = PlacesParHeure, N = PlacesParJour;
    if (!garder)
        ActivationDemiPension = false;
    if (!garder || DebutDemiPension == 0 || DebutDemiPension + 2 > N) {
        DebutDemiPension = N / 2;
        // Moves the start one hour before the middle of the day when that leaves it above 0: with
        // 20 places and 2 per hour, 10 becomes 8.
        if (H < N / 2)
            DebutDemiPension -= H;
    }
    if (!garder || FinDemiPension <= DebutDemiPension || FinDemiPension >= N) {
        FinDemiPension = N / 2 + H;
        // A kept start can lie after the default end: start 14 with 20 places and 2 per hour gives
        // end 12, then 16. If that passes the day, one place after the start is used.
        if (FinDemiPension <= DebutDemiPension)
            FinDemiPension = DebutDemiPension + H;
        if (FinDemiPension >= N)
            FinDemiPension = DebutDemiPension + 1;
    }
    if (!garder || DureeServiceDemiPension == 0 || FinDemiPension - DebutDemiPension < DureeServiceDemiPension) {
        DureeServiceDemiPension = H;
        // A break shorter than an hour gets half its length, and at least one place: a break of 1
        // place gives 0, raised to 1.
        if (FinDemiPension - DebutDemiPension < H)
            DureeServiceDemiPension = (FinDemiPension - DebutDemiPension) / 2;
        if (DureeServiceDemiPension < 1)
            DureeServiceDemiPension = 1;
    }
    if (!garder)
        GenresRessourcesDemiPension = 29;
}
