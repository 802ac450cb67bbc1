/*
 * Turns durations into text and converts between minutes and hundredths of an hour. The text
 * functions split an absolute value into hours and smaller parts, write parts through digit masks,
 * and put the minus sign back last. Rounding also works on absolute values, so a negative input
 * mirrors the positive one. Some texts read the shared separator variables at each call, so
 * changing those affects later results.
 */
#include "runtime/Times.h"

#include <algorithm>

// The mask and the number are both consumed from the right, so text is built backwards. With
// "[0h]00", 123 gives "1h23"; 5 gives "05", because n is already 0 at the "]".
std::string FormaterAvecMasque(std::string_view masque, int64_t n)
{
    if (n < 0)
        n = -n;
    std::string texte; // built from right to left, reversed at the end
    auto i = static_cast<std::ptrdiff_t>(masque.size()) - 1;
    while (n > 0 || i >= 0) {
        // The mask is used up but digits remain: "00" with 123 still yields "123".
        if (i < 0) {
            texte.push_back(static_cast<char>('0' + n % 10));
            n /= 10;
            continue;
        }
        const char c = masque[static_cast<size_t>(i--)];
        switch (c) {
        case '0':
            texte.push_back(static_cast<char>('0' + n % 10));
            n /= 10;
            break;
        case '#':
            // The test looks at all remaining digits, so an inner zero is kept: "###" writes 105
            // as "105", not "1 5".
            texte.push_back(n != 0 ? static_cast<char>('0' + n % 10) : ' ');
            n /= 10;
            break;
        case '[':
            break;
        case ']':
            if (n == 0) { // drop the bracketed part
                // The "]" just read counts as depth 1; nested pairs raise and lower it, so an
                // inner "[" does not end the skip. An unmatched "]" drops everything to the start
                // of the mask.
                int profondeur = 1;
                while (i >= 0 && profondeur > 0) {
                    const char d = masque[static_cast<size_t>(i--)];
                    if (d == ']')
                        ++profondeur;
                    else if (d == '[')
                        --profondeur;
                }
            }
            break;
        default:
            texte.push_back(c);
            break;
        }
    }
    std::reverse(texte.begin(), texte.end());
    return texte;
}

std::string TCustomTime::TexteDuree(int mode, std::string_view separateur, int64_t secondes,
                                    std::string_view masqueHeures, std::string_view masqueMinutes,
                                    std::string_view masqueSecondes)
{
    const bool negatif = secondes < 0;
    const int64_t s = negatif ? -secondes : secondes;
    const int64_t H = s / 3600;
    const int64_t M = (s % 3600) / 60;
    const int64_t S = s % 60;
    if (masqueHeures.empty())
        masqueHeures = "0";
    if (masqueMinutes.empty())
        masqueMinutes = "00";
    if (masqueSecondes.empty())
        masqueSecondes = "00";
    std::string texte;
    const std::string sep(separateur);
    switch (mode) {
    case 0:
        texte = FormaterAvecMasque(masqueHeures, H) + sep + FormaterAvecMasque(masqueMinutes, M) + sep +
                FormaterAvecMasque(masqueSecondes, S);
        break;
    case 1:
        texte = FormaterAvecMasque(masqueHeures, H) + sep + FormaterAvecMasque(masqueMinutes, M);
        break;
    default: {
        const std::string sep2 = sep.empty() ? std::string(",") : sep;
        // Truncated, so 59 min 59 s gives 99 and can never reach 100, which would need a carry
        // into the hours.
        const int64_t C = ((M * 60 + S) * 100) / 3600;
        texte = FormaterAvecMasque(masqueHeures, H) + sep2 + FormaterAvecMasque(masqueMinutes, C);
        break;
    }
    }
    return negatif ? "-" + texte : texte;
}

namespace {

std::string deuxChiffres(int64_t v)
{
    return FormaterAvecMasque("00", v);
}

} // namespace

std::string TCustomTime::TexteMinutes(std::string_view prefixe, bool enCentiemes, int64_t secondes,
                                      bool avecUnites, std::string_view separateur, bool avecGroupement)
{
    const bool negatif = secondes < 0;
    const int64_t s = negatif ? -secondes : secondes;
    int64_t minutes = s / 60;
    // Rounding comes before the split into hours so that it carries: 3599 s becomes 60 minutes and
    // shows as 1 hour 00, not 0 hours 60.
    if (s % 60 > 30)
        ++minutes;
    const int64_t heures = minutes / 60;
    int64_t m = minutes % 60;
    const std::string sep = separateur.empty() ? std::string(1, SeparateurHeure) : std::string(separateur);

    std::string texteHeures;
    int64_t premierGroupe = heures;
    if (avecGroupement) {
        int64_t h = heures;
        while (h >= 1000) {
            // Inner groups keep their zeros: 1005 hours becomes "1 005".
            texteHeures = " " + FormaterAvecMasque("000", h % 1000) + texteHeures;
            h /= 1000;
        }
        premierGroupe = h;
        texteHeures = IntToStr(h) + texteHeures;
    } else {
        texteHeures = IntToStr(heures);
    }
    // The leading group decides: 1234 hours takes the prefix when grouped as "1 234", but not when
    // written "1234".
    if (premierGroupe < 10)
        texteHeures = std::string(prefixe) + texteHeures;

    std::string texte;
    if (enCentiemes) {
        // Truncated hundredths: 59 minutes give 590 / 6 = 98.
        m = m * 10 / 6;
        texte = texteHeures + SeparateurDecimal + deuxChiffres(m);
    } else if (avecUnites) {
        texte = texteHeures + sep + deuxChiffres(m) + "mn" + "00s";
    } else {
        texte = texteHeures + sep + deuxChiffres(m);
    }
    return negatif ? "-" + texte : texte;
}

std::string TCustomTime::TexteHeureMinutes(int32_t minutes)
{
    // Widened before negation, since the lowest int32_t has no positive counterpart in 32 bits.
    const int64_t m = minutes < 0 ? -int64_t(minutes) : minutes;
    const std::string texte = IntToStr(m / 60) + SeparateurHeure + deuxChiffres(m % 60);
    return minutes < 0 ? "-" + texte : texte;
}

int32_t TCustomTime::CentiemesEnMinutes(int32_t centiemes)
{
    const int64_t a = centiemes < 0 ? -int64_t(centiemes) : centiemes;
    // Adding half the divisor rounds to nearest: 33 hundredths give (1980 + 50) / 100 = 20
    // minutes.
    const int64_t r = (a / 100) * 60 + ((a % 100) * 60 + 50) / 100;
    return static_cast<int32_t>(centiemes < 0 ? -r : r);
}

int32_t TCustomTime::MinutesEnCentiemes(int32_t minutes)
{
    const int64_t a = minutes < 0 ? -int64_t(minutes) : minutes;
    // 20 minutes give (2000 + 30) / 60 = 33 hundredths, which convert back to 20. The reverse trip
    // can lose: 34 hundredths give 20 minutes, then 33.
    const int64_t r = (a / 60) * 100 + ((a % 60) * 100 + 30) / 60;
    return static_cast<int32_t>(minutes < 0 ? -r : r);
}

TDateTime TCustomTime::HeureEnTDateTime(uint16_t heure, uint16_t minute)
{
    // One whole day; the minute is not examined on this path.
    if (heure >= 24)
        return 1.0;
    return EncodeTime(heure, minute, 0, 0);
}
