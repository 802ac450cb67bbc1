/*
 * Converts hours typed as text into grid steps or minutes, checks text fields, and raises
 * translated errors as ERemotableException. The two converters report through return codes and
 * leave raising to their caller, whereas the field check and the owner lookup throw themselves.
 * Messages that list several elements are built in a TypeChaineComposee: it is first filled from
 * three models, then receives the elements one at a time, and is finally rendered or thrown. The
 * owner lookup works on the shared user base and puts its current position back before leaving.
 */
#include "webservice/CadreOperations.h"

#include "webservice/Soap.h"
#include "localisation/Traduction.h"
#include "messaging/AdministrationUtilisateurs.h"
#include "messaging/BaseUtilisateurs.h"

namespace {

// Largest number of hours whose minutes still fit in 32 bits (durations).
constexpr int64_t kHeuresMaximum = INT32_MAX / 60;
// Hour values are clamped to 32-bit bounds at each character long before
// this; the bound only keeps the arithmetic in range.
constexpr int64_t kHeuresMaximumPas = int64_t{1} << 40;

bool EstChiffre(char c) { return c >= '0' && c <= '9'; }

} // namespace

std::string_view SansBlancsAutourSvcW(std::string_view texte) { return TrimView(texte); }

// Cuts the models for one, two, and three or more elements into the fixed pieces around their
// markers. With "$1, $2 et $3" as third model, Entre3a becomes ", " and Entre3b " et ". Returns
// false as soon as a marker is absent or out of order, with the pieces of the earlier models
// already stored.
bool InitialiserChaineComposee(std::string_view modele1, std::string_view modele2, std::string_view modele3,
                               TypeChaineComposee& c)
{
    c = TypeChaineComposee{};
    auto p1 = modele1.find("$1");
    if (p1 == std::string_view::npos)
        return false;
    c.Avant1 = modele1.substr(0, p1);
    c.Apres1 = modele1.substr(p1 + 2);

    p1 = modele2.find("$1");
    auto p2 = modele2.find("$2");
    // The markers must follow each other without overlapping, otherwise the unsigned length p2 -
    // p1 - 2 would wrap around.
    if (p1 == std::string_view::npos || p2 == std::string_view::npos || p2 < p1 + 2)
        return false;
    c.Avant2 = modele2.substr(0, p1);
    c.Entre2 = modele2.substr(p1 + 2, p2 - p1 - 2);
    c.Apres2 = modele2.substr(p2 + 2);

    p1 = modele3.find("$1");
    p2 = modele3.find("$2");
    auto p3 = modele3.find("$3");
    if (p1 == std::string_view::npos || p2 == std::string_view::npos || p3 == std::string_view::npos ||
        p2 < p1 + 2 || p3 < p2 + 2)
        return false;
    c.Avant3 = modele3.substr(0, p1);
    c.Entre3a = modele3.substr(p1 + 2, p2 - p1 - 2);
    c.Entre3b = modele3.substr(p2 + 2, p3 - p2 - 2);
    c.Apres3 = modele3.substr(p3 + 2);
    return true;
}

void AjouterAChaineComposee(std::string_view element, TypeChaineComposee& c)
{
    ++c.Nombre;
    switch (c.Nombre) {
    case 1:
        c.Element1 = element;
        break;
    case 2:
        c.Element2 = element;
        break;
    case 3:
        c.Element3 = element;
        break;
    default:
        // From the fourth element on, the two oldest are joined with Entre3a and the others move
        // down, so three slots are enough for any length. Adding D to A, B, C leaves "A, B", "C"
        // and "D", which renders as "A, B, C et D" with the model above.
        c.Element1 = c.Element1 + c.Entre3a + c.Element2;
        c.Element2 = std::move(c.Element3);
        c.Element3 = element;
        break;
    }
}

std::string ChaineComposeeEnTexte(const TypeChaineComposee& c)
{
    if (c.Nombre == 1)
        return c.Avant1 + c.Element1 + c.Apres1;
    if (c.Nombre == 2)
        return c.Avant2 + c.Element1 + c.Entre2 + c.Element2 + c.Apres2;
    // Every count other than one or two ends here, since longer lists have already been folded
    // into three elements.
    return c.Avant3 + c.Element1 + c.Entre3a + c.Element2 + c.Entre3b + c.Element3 + c.Apres3;
}

void InitialiserChaineComposeeCles(std::string_view cle1, std::string_view cle2, std::string_view cle3,
                                   TypeChaineComposee& c)
{
    InitialiserChaineComposee(TraduireCleTexte(cle1), TraduireCleTexte(cle2), TraduireCleTexte(cle3), c);
}

void LeverErreurCleSvcW(std::string_view cle, std::initializer_list<FormatArg> arguments)
{
    throw ERemotableException(Format(TraduireCleTexte(cle), arguments));
}

void LeverRefusModeleSvcW(std::string_view cle, std::initializer_list<FormatArg> arguments)
{
    // The second line is added after Format has run, so the arguments apply to the first text
    // only.
    throw ERemotableException(Format(TraduireCleTexte(cle), arguments) + "\r\n" +
                              TraduireCleTexte("SupSvcWImplementationsErreurServeur"));
}

void LeverChaineComposee(const TypeChaineComposee& composee)
{
    throw ERemotableException(ChaineComposeeEnTexte(composee));
}

// Tests run in a fixed order and the first failure throws: empty, surrounding blanks, then length
// in bytes. An empty cleEspaces turns the blanks test off.
void VerifierTexteChampSvcW(std::string_view texte, bool obligatoire, int maximum, std::string_view cleVide,
                            std::string_view cleEspaces, std::string_view cleTropLong)
{
    if (obligatoire && texte.empty())
        LeverErreurCleSvcW(cleVide);
    if (!cleEspaces.empty() && BlancsAutourSvcW(texte))
        LeverErreurCleSvcW(cleEspaces);
    // A negative maximum counts as zero; cast directly to size_t it would become a huge limit.
    if (texte.size() > static_cast<size_t>(maximum < 0 ? 0 : maximum))
        LeverErreurCleSvcW(cleTropLong, {maximum});
}

// Reads hours such as "1:30" or "1,5" and gives a number of grid steps; with placesParHeure at 4 a
// step is 15 minutes and both texts give 6. Blank text returns ConversionPasLue without touching
// pas, so the caller must set it beforehand. The value is recomputed after each character, so a
// malformed result can leave in pas the value of the characters before it.
int ConvertirChaineEnPas(std::string_view brut, int32_t minimum, int32_t maximum, int32_t& pas,
                         int32_t placesParHeure)
{
    const std::string_view texte = SansBlancsAutourSvcW(brut);
    if (texte.empty())
        return ConversionPasLue;
    // A grid that does not divide the hour counts as one place per hour.
    const int64_t minutesParPas = (placesParHeure > 0 && placesParHeure <= 60 && 60 % placesParHeure == 0)
                                      ? 60 / placesParHeure
                                      : 60;
    std::string_view s = texte;
    int64_t signe = 1;
    if (s[0] == '+' || s[0] == '-') {
        signe = s[0] == '-' ? -1 : 1;
        s.remove_prefix(1);
    }
    int64_t heures = 0, fraction = 0, echelle = 100;
    bool separateur = false, decimale = false;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        const bool dernier = i + 1 == s.size();
        if (EstChiffre(c)) {
            if (!separateur) {
                heures = heures * 10 + (c - '0');
                if (heures > kHeuresMaximumPas)
                    return ConversionPasMalFormee;
            } else {
                fraction = fraction * 10 + (c - '0');
                // echelle gives the decimal digits their weight: "1,5" has fraction 5 and echelle
                // 10, hence 50 hundredths or 30 minutes, and "1,25" has 25 and 1, hence 15
                // minutes.
                echelle /= 10;
                if (fraction > 99)
                    return ConversionPasMalFormee; // also beyond any minute count
            }
        } else {
            if (separateur)
                return ConversionPasMalFormee;
            separateur = true;
            // A comma or point announces hundredths of an hour, any other separator minutes: "1,5"
            // is 90 minutes but "1:5" is 65.
            decimale = c == ',' || c == '.';
            echelle = 100;
        }
        int64_t minutes;
        if (decimale) {
            if (fraction > 99)
                return ConversionPasMalFormee;
            minutes = fraction * echelle * 60 / 100 + heures * 60;
        } else {
            if (fraction > 59)
                return ConversionPasMalFormee;
            minutes = heures * 60 + fraction;
        }
        int code = ConversionPasLue;
        // Only the complete text is held to the grid, because "1:30" passes through 63 minutes on
        // its way to 90.
        if (dernier && minutes % minutesParPas != 0)
            code = ConversionPasHorsGrille;
        int64_t valeur = signe * (minutes / minutesParPas);
        // A positive value can only grow as digits arrive, so passing the maximum is final and the
        // rest is not read. The minimum must wait for the last character, since "12" first reads
        // as 1. Negative values mirror this. A range code replaces the off-grid one.
        if ((signe > 0 || dernier) && valeur > maximum) {
            valeur = maximum;
            code = ConversionPasSurMaximum;
        }
        if ((signe < 0 || dernier) && valeur < minimum) {
            valeur = minimum;
            code = ConversionPasSousMinimum;
        }
        pas = static_cast<int32_t>(valeur);
        if (code != ConversionPasLue)
            return code;
    }
    return ConversionPasLue;
}

// Gives signed minutes, "-1:30" becoming -90. Here any separator introduces minutes, commas and
// points included. Returns 0 when read or blank, blank text leaving minutes unchanged, and 3 when
// refused.
int ConvertirChaineEnMinutes(std::string_view brut, int32_t& minutes)
{
    const std::string_view texte = SansBlancsAutourSvcW(brut);
    if (texte.empty())
        return 0;
    std::string_view s = texte;
    int64_t signe = 1;
    if (s[0] == '+' || s[0] == '-') {
        signe = s[0] == '-' ? -1 : 1;
        s.remove_prefix(1);
    }
    int64_t heures = 0, mins = 0;
    bool separateur = false;
    for (char c : s) {
        if (EstChiffre(c)) {
            if (!separateur) {
                heures = heures * 10 + (c - '0');
                if (heures > kHeuresMaximum)
                    return 3;
            } else {
                mins = mins * 10 + (c - '0');
                if (mins >= 60)
                    return 3;
            }
        } else {
            if (separateur)
                return 3;
            separateur = true;
        }
        minutes = static_cast<int32_t>(signe * (heures * 60 + mins));
    }
    return 0;
}

std::string CodeProprietaireSvcW(const std::string& nom, std::string_view cleNonAdmin)
{
    if (!UtilisateurCourantAdministrateur())
        LeverRefusModeleSvcW(cleNonAdmin);
    TBaseUtilisateurs& base = BaseUtilisateurs();
    // The search moves the current user of the shared base, so the position is saved here, the
    // code copied while the user found is still current, and the position restored before any
    // throw.
    const size_t position = base.Utilisateurs.PositionCourante();
    const bool trouve = base.TrouverUtilisateurParNom(Trim(nom));
    const std::string code = trouve ? UpperCase(base.Utilisateurs.Courant()->Code).substr(0, 3) : std::string();
    base.Utilisateurs.DefinirCourant(position);
    if (!trouve)
        LeverErreurCleSvcW("SupSvcWMatieresProprietaireNonTrouve_S", {nom});
    return code;
}
