/*
 * Combines and scans 56-bit week sets, and converts between them and dates, text or month masks.
 * The operators and EstVide work on whole bytes, so bits 0 and 53..55 count there, while the scans
 * for first, last and number of weeks see 1..52 only. DomaineDeLaDate and DomaineEntreDates turn
 * dates into week numbers with NumeroSemaine, then build the set with Intervalle. Etendre takes
 * runs off a working copy, one PremierIntervalle call at a time.
 */
#include "runtime/Domaine.h"

#include "runtime/Calendrier.h"

#include <algorithm>
#include <cmath>

bool TypeDomaineHebdomadaire::EstVide() const
{
    return std::all_of(std::begin(octets), std::end(octets), [](uint8_t o) { return o == 0; });
}

TypeDomaineHebdomadaire TypeDomaineHebdomadaire::Intervalle(int32_t premier, int32_t dernier)
{
    TypeDomaineHebdomadaire d;
    // Reversed bounds give the empty set; DomaineDeLaDate relies on this for Intervalle(1, 0).
    for (int32_t k = std::max(premier, 0); k <= std::min(dernier, 55); ++k)
        d.Inclure(k);
    return d;
}

TypeDomaineHebdomadaire TypeDomaineHebdomadaire::Tout()
{
    return Intervalle(1, 52);
}

bool operator==(const TypeDomaineHebdomadaire& a, const TypeDomaineHebdomadaire& b)
{
    return std::equal(std::begin(a.octets), std::end(a.octets), std::begin(b.octets));
}

TypeDomaineHebdomadaire operator*(const TypeDomaineHebdomadaire& a, const TypeDomaineHebdomadaire& b)
{
    TypeDomaineHebdomadaire r;
    for (int i = 0; i < 7; ++i)
        r.octets[i] = static_cast<uint8_t>(a.octets[i] & b.octets[i]);
    return r;
}

TypeDomaineHebdomadaire operator+(const TypeDomaineHebdomadaire& a, const TypeDomaineHebdomadaire& b)
{
    TypeDomaineHebdomadaire r;
    for (int i = 0; i < 7; ++i)
        r.octets[i] = static_cast<uint8_t>(a.octets[i] | b.octets[i]);
    return r;
}

TypeDomaineHebdomadaire operator-(const TypeDomaineHebdomadaire& a, const TypeDomaineHebdomadaire& b)
{
    TypeDomaineHebdomadaire r;
    for (int i = 0; i < 7; ++i)
        r.octets[i] = static_cast<uint8_t>(a.octets[i] & ~b.octets[i]);
    return r;
}

namespace {

// Not the same as !EstVide(): a set holding only bit 0 has no weeks. Etendre needs this test,
// because such a bit is never taken out of its remainder and the loop would not end.
bool aDesSemaines(const TypeDomaineHebdomadaire& d)
{
    return TMethodesDomaine::PremiereSemaine(d) != 0;
}

} // namespace

int32_t TMethodesDomaine::PremiereSemaine(const TypeDomaineHebdomadaire& d)
{
    for (int32_t w = 1; w <= 52; ++w)
        if (d.Contient(w))
            return w;
    return 0;
}

int32_t TMethodesDomaine::DerniereSemaine(const TypeDomaineHebdomadaire& d)
{
    for (int32_t w = 52; w >= 1; --w)
        if (d.Contient(w))
            return w;
    return 0;
}

int32_t TMethodesDomaine::NombreSemaines(const TypeDomaineHebdomadaire& d)
{
    int32_t n = 0;
    for (int32_t w = 1; w <= 52; ++w)
        n += d.Contient(w) ? 1 : 0;
    return n;
}

int32_t TMethodesDomaine::Comparer(const TypeDomaineHebdomadaire& a, const TypeDomaineHebdomadaire& b)
{
    for (int32_t w = 52; w >= 1; --w) {
        const bool dansA = a.Contient(w);
        if (dansA != b.Contient(w))
            return dansA ? -1 : 1;
    }
    // Bits 53..55 are not looked at, so 0 can be returned for sets that == finds different.
    return (b.Contient(0) ? 1 : 0) - (a.Contient(0) ? 1 : 0);
}

void TMethodesDomaine::PremieresSemaines(const TypeDomaineHebdomadaire& d, uint32_t n,
                                         TypeDomaineHebdomadaire& resultat)
{
    // Cleared before d is read, so resultat must not be the same object as d.
    resultat = TypeDomaineHebdomadaire{};
    int32_t w = 0;
    for (uint32_t k = 0; k < n && w < 52; ++k) {
        do
            ++w;
        while (w <= 52 && !d.Contient(w));
        if (w <= 52)
            resultat.Inclure(w);
    }
}

void TMethodesDomaine::PremierIntervalle(const TypeDomaineHebdomadaire& d, int32_t& debut,
                                         int32_t& fin, bool& entier)
{
    debut = 0;
    fin = 0;
    entier = false;
    const int32_t s = PremiereSemaine(d);
    if (s == 0)
        return;
    int32_t e = s;
    // The bound stops a run at week 52 even if bit 53 is set.
    while (e < 52 && d.Contient(e + 1))
        ++e;
    debut = s;
    fin = e;
    // The run holds e - s + 1 weeks; an equal total means no week lies outside it.
    entier = NombreSemaines(d) == e - s + 1;
}

bool TMethodesDomaine::Etendre(uint32_t n, uint32_t m, const TypeDomaineHebdomadaire& d,
                               TypeDomaineHebdomadaire& resultat)
{
    TypeDomaineHebdomadaire r;
    TypeDomaineHebdomadaire reste = d;
    bool entier = false;
    // Each pass removes at least the run it found from reste, so the loop ends; entier saves the
    // last test. For {10, 11, 20} with n = 1 and m = 2, the passes add 9..13, then 19..22.
    while (aDesSemaines(reste) && !entier) {
        int32_t s = 0;
        int32_t e = 0;
        PremierIntervalle(reste, s, e, entier);
        // Compared and added in 64 bits, so a huge n or m clips to week 1 or 52 instead of
        // wrapping.
        s = static_cast<int64_t>(n) < s ? s - static_cast<int32_t>(n) : 1;
        e = static_cast<int32_t>(std::min<int64_t>(int64_t(e) + m, 52));
        r = r + TypeDomaineHebdomadaire::Intervalle(s, std::max(s, e));
        reste = reste - r;
    }
    resultat = r;
    // Read after resultat is written, so the answer is only meaningful when resultat and d are
    // distinct objects.
    return r != d;
}

void TMethodesDomaine::DomaineDeLaDate(bool jusqua, bool inclure, TDateTime date, TDateTime debut,
                                       TypeDomaineHebdomadaire& resultat)
{
    resultat = TypeDomaineHebdomadaire{};
    const int32_t w = TMethodesCalendrier::NumeroSemaine(false, date, debut);
    if (w <= 0)
        return;
    if (w <= 52) {
        if (jusqua)
            resultat = TypeDomaineHebdomadaire::Intervalle(1, inclure ? w : w - 1);
        else
            resultat.Inclure(w);
        return;
    }
    // Past week 52, inclure no longer matters: the whole year is already behind the date.
    if (jusqua)
        resultat = TypeDomaineHebdomadaire::Tout();
}

void TMethodesDomaine::DomaineEntreDates(TypeDomaineHebdomadaire& resultat, TDateTime date1,
                                         TDateTime date2, TDateTime debut)
{
    resultat = TypeDomaineHebdomadaire{};
    const int32_t w1 = TMethodesCalendrier::NumeroSemaine(false, date1, debut);
    const int32_t w2 = TMethodesCalendrier::NumeroSemaine(false, date2, debut);
    if (w1 < 1 || w1 > 52 || w2 < 1 || w2 > 52)
        return;
    resultat = TypeDomaineHebdomadaire::Intervalle(std::min(w1, w2), std::max(w1, w2));
}

void TMethodesDomaine::EnTexte(const TypeDomaineHebdomadaire& d, int32_t n, std::string& texte)
{
    // No number above 55 can be in a set, so a larger n would only lengthen the scan; zero or less
    // gives "[]".
    n = std::min(n, 55);
    texte = "[";
    bool premier = true;
    int32_t w = 1;
    while (w <= n) {
        if (!d.Contient(w)) {
            ++w;
            continue;
        }
        int32_t fin = w;
        while (fin < n && d.Contient(fin + 1))
            ++fin;
        if (!premier)
            texte += ',';
        premier = false;
        texte += IntToStr(w);
        if (fin > w)
            texte += ".." + IntToStr(fin);
        w = fin + 1;
    }
    texte += ']';
}

std::string TMethodesDomaine::EnTexte(const TypeDomaineHebdomadaire& d, int32_t n)
{
    std::string t;
    EnTexte(d, n, t);
    return t;
}

void TMethodesDomaine::EnChaineBinaire(const TypeDomaineHebdomadaire& d, std::string& texte)
{
    texte.assign(52, '0');
    for (int32_t w = 1; w <= 52; ++w)
        if (d.Contient(w))
            texte[static_cast<std::size_t>(w - 1)] = '1';
}

TypeEnsembleMois TMethodesDomaine::Mois(const TypeDomaineHebdomadaire& d, TDateTime debut)
{
    int y0 = 0, m0 = 0, j0 = 0;
    DecodeDate(debut, y0, m0, j0);
    TypeEnsembleMois r = 0;
    TDateTime jour = debut;
    // The step also runs on continue, which keeps jour at the first day of week w even when weeks
    // are skipped.
    for (int32_t w = 1; w <= 52; ++w, jour += 7) {
        if (!d.Contient(w))
            continue;
        int y = 0, m = 0, j = 0;
        DecodeDate(jour, y, m, j);
        // Counts months across the year end: from a September start, a week beginning the next
        // January gives 12 + 1 - 9 + 1 = 5.
        const int indice = (y - y0) * 12 + m - m0 + 1;
        if (indice >= 0 && indice <= 15)
            r = static_cast<TypeEnsembleMois>(r | (1u << indice));
    }
    return r;
}

int32_t TMethodesCalendrier::NumeroSemaine(bool modeIso, TDateTime date, TDateTime debut)
{
    if (modeIso) {
        const double jour = std::floor(date);
        // Monday 1 .. Sunday 7; the week's Thursday gives the ISO year.
        const int iso = (DayOfWeek(jour) + 5) % 7 + 1;
        const double jeudi = jour - iso + 4;
        int y = 0, m = 0, j = 0;
        DecodeDate(jeudi, y, m, j);
        // Whole weeks between 1 January and that Thursday, plus one. Friday 1 January 2021 has its
        // Thursday on 31 December 2020, day offset 365, hence week 53 of 2020. debut plays no part
        // in this mode.
        return static_cast<int32_t>((jeudi - EncodeDate(y, 1, 1)) / 7) + 1;
    }
    // Times of day are dropped before subtracting, so only calendar days count.
    const int64_t d = static_cast<int64_t>(std::trunc(date)) - static_cast<int64_t>(std::trunc(debut));
    const int64_t q = d / 7;
    const int64_t r = d % 7;
    // Division truncates toward zero, so a negative remainder already stands one above the floor
    // and needs no + 1. Days 0..6 give week 1, days -7..-1 week 0, day -8 week -1.
    return static_cast<int32_t>(r >= 0 ? q + 1 : q);
}
