/*
 * Keeps the base-wide settings, converts their records to and from fixed byte blocks, and routes
 * changes received from the data server to the matching setter. A setter gives ChangerReglage or
 * one of its variants an unchanged test, a local-apply flag, an operation code, the bytes to send
 * and a way to store the value. Changes coming back enter through TraiterRequeteServeurReglages,
 * which selects the family; for the settings held here it reaches the same setters with the flag
 * raised, so they store instead of sending again. TParametresBase holds that flag as
 * EnApplication, while the free functions take it as an argument.
 */
#include "model/settings/SupParametre.h"

#include "localisation/Traduction.h"
#include "messaging/BaseUtilisateurs.h"
#include "model/frame/ServicesModele.h"
#include "model/settings/AppelsDesReglages.h"
#include "model/frame/TableModele.h"
#include "model/frame/ChangementModele.h"
#include "runtime/InterfaceUtilisateur.h"

#include <algorithm>
#include <cmath>
#include <cstring>

const char* const NomEtablissementParDefaut = "OSTRAL LOGICIELS";

// Start-up values. Those that ParametresParDefaut also resets are written out again there, so
// change both places together.
std::string NomEtablissement = NomEtablissementParDefaut;
bool ApportProfesseurAnnuel = true;
int32_t ReglageParametreOptionnel = 0;
// A yearly figure while ApportProfesseurAnnuel is true, a weekly one otherwise;
// SetApportProfesseurAnnuel converts it when the flag flips.
int32_t ApportProfesseurParDefaut = 0;
int32_t NbMoisProfesseurParDefaut = 12;
int32_t T3MinHSProfesseur = 18450;
int32_t CycleT1Professeur = 3;
int32_t SeuilHSSProfesseur = 3500;
int32_t MaxHSSProfesseur = 300;
int32_t SeuilHSAProfesseur = 143500;
int32_t MaxHSAProfesseur = 13000;
int32_t PlaceDemiJournee = 0;
int32_t EspacementMinimumClasse = 0;
int32_t EspacementMinimumProfesseur = 0;
bool RegroupementAutourDP = false;
bool GestionParEleves = false;
bool GestionEffectif = false;
bool ConserverTrace = false;
int32_t JoursConservationJournal = 5;
std::array<uint8_t, 20> ValeursTests{};

namespace {

// One length byte plus room for 255 characters, so the block is 256 bytes long whatever the length
// of the text.
std::vector<uint8_t> Chaine255(const std::string& s)
{
    std::vector<uint8_t> d(256);
    EcrireChaineCourte(s, d.data(), 255);
    return d;
}

} // namespace

// ---- Records -----------------------------------------------------------------

std::vector<uint8_t> TypeParametresSauvegardeServeur::Octets() const
{
    // The offsets are part of the exchange format and must match SauvegardeDepuisOctets: flag at
    // 0, interval at 4, a 256-byte short string at 8 to 263, next run at 264 to 271. Starting from
    // a zeroed vector gives the unused bytes 1 to 3 a fixed content.
    std::vector<uint8_t> d(272, 0);
    d[0] = Actif;
    PoserI32(&d[4], Intervalle);
    EcrireChaineCourte(Dossier, &d[8], 255);
    PoserR64(&d[264], Prochaine);
    return d;
}

// Reads 272 bytes without checking the length; TraiterModification makes that check before
// calling.
TypeParametresSauvegardeServeur SauvegardeDepuisOctets(const uint8_t* p)
{
    TypeParametresSauvegardeServeur r;
    r.Actif = p[0] != 0;
    r.Intervalle = LireI32(p + 4);
    r.Dossier = LireChaineCourte(p + 8, 255);
    r.Prochaine = LireR64(p + 264);
    return r;
}

std::vector<uint8_t> TypeParametresArchivageServeur::Octets() const
{
    // The short string at 20 ends at 275, and the next 8-byte value starts at 280, a multiple of
    // 8, so bytes 276 to 279 stay zero. ArchivageDepuisOctets relies on the same gaps.
    std::vector<uint8_t> d(288, 0);
    d[0] = Actif;
    PoserR64(&d[8], Heure);
    PoserI32(&d[16], JoursConserves);
    EcrireChaineCourte(Dossier, &d[20], 255);
    PoserR64(&d[280], Prochaine);
    return d;
}

// The caller must supply the full 288 bytes, since the last field read ends at offset 287.
TypeParametresArchivageServeur ArchivageDepuisOctets(const uint8_t* p)
{
    TypeParametresArchivageServeur r;
    r.Actif = p[0] != 0;
    r.Heure = LireR64(p + 8);
    r.JoursConserves = LireI32(p + 16);
    r.Dossier = LireChaineCourte(p + 20, 255);
    r.Prochaine = LireR64(p + 280);
    return r;
}

std::vector<uint8_t> TypeParametresExportAuto::Octets() const
{
    // Here the string comes first, filling 0 to 255, and the two flag bytes follow it directly.
    // Bytes 258 to 263 and 277 to 279 are zero filler.
    std::vector<uint8_t> d(280, 0);
    EcrireChaineCourte(Fichier, &d[0], 255);
    d[256] = Actif;
    d[257] = Option2;
    PoserR64(&d[264], Heure);
    PoserI32(&d[272], Periode);
    d[276] = Option3;
    return d;
}

TypeParametresExportAuto ExportDepuisOctets(const uint8_t* p)
{
    TypeParametresExportAuto r;
    r.Fichier = LireChaineCourte(p, 255);
    // The three option bytes are kept as received, not reduced to 0 or 1, so a round trip through
    // Octets gives back the same values.
    r.Actif = p[256];
    r.Option2 = p[257];
    r.Heure = LireR64(p + 264);
    r.Periode = LireI32(p + 272);
    r.Option3 = p[276];
    return r;
}

// ---- TParametresBase ---------------------------------------------------------

TParametresBase::TParametresBase()
{
    // Sets the first date to the Monday of the current week. DayOfWeek counts from 1 for Sunday,
    // so Sunday goes back 6 days; Monday (2) goes back 0 and Saturday (7) goes back 5.
    const TDateTime aujourdhui = Date();
    const int j = DayOfWeek(aujourdhui);
    PremiereDate = j == 1 ? aujourdhui - 6 : aujourdhui - (j - 2);
    const TDateTime maintenant = Now();
    // A TDateTime counts in days, hence the division by 24: the default interval of 4 hours puts
    // the next backup one sixth of a day from now.
    ParametresSauvegardeServeur.Prochaine = maintenant + ParametresSauvegardeServeur.Intervalle / 24.0;
    ParametresArchivageServeur.Prochaine = aujourdhui + ParametresArchivageServeur.Heure;
    // If today's archive time has already come, the first run moves to tomorrow. With the default
    // of 8:00, a start at 7:30 plans today and a start at 8:00 or later plans the next day.
    if (!(ParametresArchivageServeur.Prochaine > maintenant))
        ParametresArchivageServeur.Prochaine += 1;
}

TParametresBase& ParametresBase()
{
    // Built at the first call, so other globals can use it during their own start-up. The dates
    // computed by the constructor therefore date from that first call.
    static TParametresBase p;
    return p;
}

// Returned as const because changes must go through SetJoursOuvres, which also keeps the grid's
// day count in step.
const TJoursOuvres& JoursOuvresBase()
{
    return ParametresBase().JoursOuvresParametres;
}

void TParametresBase::SetModifie(bool v)
{
    Modifie = v;
    // Only clearing is passed down. Marking the base as modified does not mark the working days,
    // but once the base is unmodified its part must be too.
    if (!v)
        JoursOuvresParametres.SetModifie(false);
}

void TParametresBase::SetEnApplication(bool v)
{
    EnApplication = v;
    // The working days hold their own copy of the flag and consult it in their own setter. If the
    // two differed, a change applied from the server could be sent out again as a request.
    JoursOuvresParametres.SetEnApplication(v);
}

bool TParametresBase::SetPremiereDate(TDateTime v)
{
    uint8_t d[8];
    PoserR64(d, v);
    return ChangerReglage(v == PremiereDate, EnApplication, CM_MODIFIER_PREMIEREDATE, 0, d, false, [&] {
        // The new date must be stored first, because DerniereDate() below is computed from it (364
        // days later).
        PremiereDate = v;
        // Locked weeks are numbered from PremiereDate, so the old numbers would point to other
        // weeks once the date moves; the set is emptied.
        SetDomaineVerrouillage(TypeDomaineHebdomadaire{});
        SetModifie(true);
        if (EnModeExclusif())
            static_cast<void>(SupprimerJoursFeriesHorsDates(PremiereDate, DerniereDate()));
        // A change made here (not one applied from the server) tells a user
        // other than the supervisor what it did.
        if (!EnApplication && !SameText(BaseUtilisateurs().CodeUtilisateurConnecte, CODE_SUPERVISEUR))
            AfficherMessage(true, TexteCle("SupParametrePremiereDateChangee"), "", GMInformation, MDBOk);
    });
}

bool TParametresBase::SetDomaineVerrouillage(const TypeDomaineHebdomadaire& v)
{
    return ChangerReglage(v == DomaineVerrouillage, EnApplication, CM_MODIFIER_DOMAINEVERROUILLAGE, 0,
                          std::span<const uint8_t>(v.octets, 7), false, [&] {
                              DomaineVerrouillage = v;
                              SetModifie(true);
                          });
}

// Generates the setters of the one-byte settings, which differ only in field, code and the attente
// argument passed on to ChangerReglage. The stored byte is the one received, without normalising
// it to 0 or 1.
#define QZ_SETTER_OCTET(nom, champ, code, attente)                                                                     \
    bool TParametresBase::nom(uint8_t v)                                                                               \
    {                                                                                                                  \
        const uint8_t d[1] = {v};                                                                                      \
        return ChangerReglage(v == champ, EnApplication, code, 0, d, attente, [&] {                                     \
            champ = v;                                                                                                 \
            SetModifie(true);                                                                                          \
        });                                                                                                            \
    }
QZ_SETTER_OCTET(SetClotureAutomatique, ClotureAutomatique, CM_MODIFIER_CLOTUREAUTOMATIQUE, true)
QZ_SETTER_OCTET(SetLienSelonAutresClasses, LienSelonAutresClasses, CM_MODIFIER_LIENSELONAUTRESCLASSES, true)
QZ_SETTER_OCTET(SetActivationModulesEtCursus, ActivationModulesEtCursus, CM_MODIFIER_ACTIVATIONMODULESETCURSUS, false)
QZ_SETTER_OCTET(SetActivationCFA, ActivationCFA, CM_MODIFIER_ACTIVATIONCFA, false)
QZ_SETTER_OCTET(SetOptionAffichageHTML, OptionAffichageHTML, CM_MODIFIER_OPTION_AFFICHAGE_HTML, false)
#undef QZ_SETTER_OCTET

bool TParametresBase::SetParametresSauvegardeServeur(const TypeParametresSauvegardeServeur& v)
{
    const auto d = v.Octets();
    // The comparison covers the whole record, Prochaine included, so moving only the next run
    // counts as a change and sends the full 272 bytes.
    return ChangerReglage(v == ParametresSauvegardeServeur, EnApplication, CM_MODIFIER_PARAMETRESSAUVEGARDESERVEUR, 0,
                          d, false, [&] {
                              ParametresSauvegardeServeur = v;
                              SetModifie(true);
                          });
}

bool TParametresBase::SetParametresArchivageServeur(const TypeParametresArchivageServeur& v)
{
    const auto d = v.Octets();
    return ChangerReglage(v == ParametresArchivageServeur, EnApplication, CM_MODIFIER_PARAMETRESARCHIVAGESERVEUR, 0, d,
                          false, [&] {
                              ParametresArchivageServeur = v;
                              SetModifie(true);
                          });
}

bool TParametresBase::SetParametresExportAuto(const TypeParametresExportAuto& v)
{
    const auto d = v.Octets();
    return ChangerReglage(v == ParametresExportAuto, EnApplication, CM_MODIFIER_PARAMETRESEXPORTAUTOVESPARO, 0, d,
                          false, [&] {
                              ParametresExportAuto = v;
                              SetModifie(true);
                          });
}

bool TParametresBase::SetJoursOuvres(uint8_t jours)
{
    const bool r = JoursOuvresParametres.SetJours(jours);
    // The test looks at the stored value, not at r. SetJours also returns false when nothing
    // changed, yet the grid may still need recomputing, and after a request the old days can still
    // be in place. A zero byte leaves the grid alone.
    if (JoursOuvresParametres.Jours == jours && jours != 0) {
        // With jours = 126, bits 1 to 6 are set: six days, and at 20 places a day
        // CalculerGrilleDerivee gets 120 places. The minimum of 1 keeps the unsigned NbJours - 1
        // from wrapping around.
        NbJours = static_cast<uint32_t>(std::max(JoursOuvresParametres.NombreJours(), 1));
        CalculerGrilleDerivee();
    }
    return r;
}

// Applies a change received for one of the object's own settings. The result tells whether the
// code was known and the data long enough, not whether the value changed.
bool TParametresBase::TraiterModification(uint32_t code, const uint8_t* d, uint32_t taille)
{
    auto assez = [&](uint32_t n) { return taille >= n; };
    // Raised for the whole switch so that the setters store locally. Each case ends in break
    // rather than return, so the flag is lowered again at the end.
    SetEnApplication(true);
    bool connu = true;
    switch (code) {
    case CM_MODIFIER_PREMIEREDATE:
        // The assignment inside the condition is intended: a block that is too short sets connu to
        // false and skips the setter. The other cases follow the same pattern.
        if ((connu = assez(8)))
            SetPremiereDate(LireR64(d));
        break;
    case CM_MODIFIER_DOMAINEVERROUILLAGE:
        if ((connu = assez(7))) {
            TypeDomaineHebdomadaire v;
            std::memcpy(v.octets, d, 7);
            SetDomaineVerrouillage(v);
        }
        break;
    case CM_MODIFIER_OPTION_AFFICHAGE_HTML:
        if ((connu = assez(1)))
            SetOptionAffichageHTML(d[0]);
        break;
    case CM_MODIFIER_CLOTUREAUTOMATIQUE:
        if ((connu = assez(1)))
            SetClotureAutomatique(d[0]);
        break;
    case CM_MODIFIER_LIENSELONAUTRESCLASSES:
        if ((connu = assez(1)))
            SetLienSelonAutresClasses(d[0]);
        break;
    case CM_MODIFIER_ACTIVATIONMODULESETCURSUS:
        if ((connu = assez(1)))
            SetActivationModulesEtCursus(d[0]);
        break;
    case CM_MODIFIER_ACTIVATIONCFA:
        if ((connu = assez(1)))
            SetActivationCFA(d[0]);
        break;
    case CM_MODIFIER_PARAMETRESEXPORTAUTOVESPARO:
        if ((connu = assez(280)))
            SetParametresExportAuto(ExportDepuisOctets(d));
        break;
    case CM_MODIFIER_PARAMETRESSAUVEGARDESERVEUR:
        if ((connu = assez(272)))
            SetParametresSauvegardeServeur(SauvegardeDepuisOctets(d));
        break;
    case CM_MODIFIER_PARAMETRESARCHIVAGESERVEUR:
        if ((connu = assez(288)))
            SetParametresArchivageServeur(ArchivageDepuisOctets(d));
        break;
    default:
        connu = false;
    }
    SetEnApplication(false);
    return connu;
}

void TParametresBase::VerrouillerSemainesEcoulees()
{
    // Counts the weeks begun since the first date, the current one included. On day 15, 15 / 7 + 1
    // = 3, so weeks 0, 1 and 2 are locked.
    int n = static_cast<int>(std::floor(Date() - PremiereDate)) / 7 + 1;
    if (n <= 0)
        return;
    // The last date, 364 days after the first, falls in week 364 / 7 + 1 = 53, the highest number
    // the year needs.
    n = std::min(n, 53);
    // Work on a copy: changing the field directly would make the setter see equal values and send
    // nothing. Weeks already locked stay locked, since the loop only adds.
    TypeDomaineHebdomadaire copie = DomaineVerrouillage;
    for (int k = 0; k < n; ++k)
        copie.Inclure(k);
    SetDomaineVerrouillage(copie);
}

// ---- Process-wide settings ---------------------------------------------------

bool SetNomEtablissement(const std::string& v, bool force)
{
    // Cut before comparing, so that an overlong name whose first 255 bytes match the stored one
    // counts as unchanged.
    const std::string s = v.substr(0, 255);
    const auto d = Chaine255(s);
    return ChangerReglage(s == NomEtablissement, force, CM_MODIFIER_NOMETABLISSEMENTSPR, 0, d, false, [&] {
        NomEtablissement = s;
        ServicesModele().SignalerModificationSession();
    });
}

bool SetApportProfesseurAnnuel(bool v, bool force)
{
    const uint8_t d[1] = {static_cast<uint8_t>(v)};
    return ChangerReglage(v == ApportProfesseurAnnuel, force, CM_MODIFIER_APPORTPROFESSEURANNUEL, 0, d, false,
                          [&] {
                              ApportProfesseurAnnuel = v;
                              ServicesModele().SignalerModificationSession();
                              // The default contribution follows the change of unit: 1000 a week
                              // becomes 52000 a year, and back. The integer division drops any
                              // remainder, so 100 a year gives 1 a week. It must run once per
                              // switch, and passing the same force value makes the nested change
                              // take the same route as the outer one.
                              SetApportProfesseurParDefaut(
                                  v ? ApportProfesseurParDefaut * 52 : ApportProfesseurParDefaut / 52, force);
                          });
}

bool SetApportProfesseurParDefaut(int32_t v, bool f)
{
    return ChangerReglageEntier(ApportProfesseurParDefaut, v, f, CM_MODIFIER_APPORTPROFESSEURPARDEFAUT);
}
bool SetNbMoisProfesseurParDefaut(int32_t v, bool f)
{
    return ChangerReglageEntier(NbMoisProfesseurParDefaut, v, f, CM_MODIFIER_NBMOISPROFESSEURPARDEFAUT);
}
bool SetT3MinHSProfesseur(int32_t v, bool f)
{
    return ChangerReglageEntier(T3MinHSProfesseur, v, f, CM_MODIFIER_T3MINHSPROFESSEUR);
}
bool SetCycleT1Professeur(int32_t v, bool f)
{
    return ChangerReglageEntier(CycleT1Professeur, v, f, CM_MODIFIER_CYCLET1PROFESSEUR);
}
bool SetSeuilHSSProfesseur(int32_t v, bool f)
{
    return ChangerReglageEntier(SeuilHSSProfesseur, v, f, CM_MODIFIER_SEUILHSSPROFESSEUR);
}
bool SetMaxHSSProfesseur(int32_t v, bool f) { return ChangerReglageEntier(MaxHSSProfesseur, v, f, CM_MODIFIER_MAXHSSPROFESSEUR); }
bool SetSeuilHSAProfesseur(int32_t v, bool f)
{
    return ChangerReglageEntier(SeuilHSAProfesseur, v, f, CM_MODIFIER_SEUILHSAPROFESSEUR);
}
bool SetMaxHSAProfesseur(int32_t v, bool f) { return ChangerReglageEntier(MaxHSAProfesseur, v, f, CM_MODIFIER_MAXHSAPROFESSEUR); }
bool SetPlaceDemiJournee(int32_t v, bool f)
{
    // This setting and the two spacings travel in the request's integer parameter, not in its data
    // block; TraiterModificationParametre reads them from parametre accordingly.
    return ChangerReglageParametre(PlaceDemiJournee, v, f, CM_MODIFIER_PLACEDEMIJOURNEE);
}
bool SetEspacementMinimumClasse(int32_t v, bool f)
{
    return ChangerReglageParametre(EspacementMinimumClasse, v, f, CM_MODIFIER_ESPACEMENTMINIMUM_CLASSE);
}
bool SetEspacementMinimumProfesseur(int32_t v, bool f)
{
    return ChangerReglageParametre(EspacementMinimumProfesseur, v, f, CM_MODIFIER_ESPACEMENTMINIMUM_PROFESSEUR);
}
bool SetRegroupementAutourDP(bool v, bool f)
{
    return ChangerReglageEntier(RegroupementAutourDP, v, f, CM_MODIFIER_REGROUPEMENTAUTOURDP);
}
bool SetGestionParEleves(bool v, bool f)
{
    return ChangerReglageEntier(GestionParEleves, v, f, CM_MODIFIER_GESTIONPARELEVES, true);
}
bool SetGestionEffectif(bool v, bool f) { return ChangerReglageEntier(GestionEffectif, v, f, CM_MODIFIER_GESTIONEFFECTIF, true); }
bool SetConserverTrace(bool v, bool f) { return ChangerReglageEntier(ConserverTrace, v, f, CM_MODIFIER_CONSERVERTRACE, true); }
bool SetJoursConservationJournal(int32_t v, bool f)
{
    return ChangerReglageEntier(JoursConservationJournal, v, f, CM_MODIFIER_JOURSCONSERVATIONJOURNAL, true);
}

bool SetFichierRacineHTML(const std::string& v, bool force)
{
    // The value lives in ParametresBase(), but this setter obeys its force argument rather than
    // EnApplication, and signals the session instead of calling SetModifie.
    std::string& f = ParametresBase().FichierHTML;
    const auto d = Chaine255(v);
    return ChangerReglage(v == f, force, CM_MODIFIER_FICHIERRACINEHTML, 0, d, false, [&] {
        f = v;
        ServicesModele().SignalerModificationSession();
    });
}

bool SupprimerJournauxInutiles(uint8_t valeur)
{
    // A request to the data server only: nothing to do in exclusive mode.
    const uint8_t d[1] = {valeur};
    TChangementModele c = Requete(CM_MODIFIER_SUPPRIMERJOURNAUXINUTILES, 0, d);
    c.FenetreAttente = true;
    c.EmpilerPourRequeteSeule = true;
    // The empty second argument means there is no local value to store.
    return ExecuterChangement(c, {});
}

bool TraiterModificationParametre(uint32_t code, int32_t parametre, const uint8_t* d, uint32_t taille)
{
    switch (code) {
    case CM_MODIFIER_PREMIEREDATE:
    case CM_MODIFIER_DOMAINEVERROUILLAGE:
    case CM_MODIFIER_OPTION_AFFICHAGE_HTML:
    case CM_MODIFIER_CLOTUREAUTOMATIQUE:
    case CM_MODIFIER_LIENSELONAUTRESCLASSES:
    case CM_MODIFIER_PARAMETRESEXPORTAUTOVESPARO:
    case CM_MODIFIER_ACTIVATIONMODULESETCURSUS:
    case CM_MODIFIER_ACTIVATIONCFA:
    case CM_MODIFIER_PARAMETRESSAUVEGARDESERVEUR:
    case CM_MODIFIER_PARAMETRESARCHIVAGESERVEUR:
        // These settings belong to the object, which raises its own EnApplication flag; the cases
        // below pass force = true instead.
        return ParametresBase().TraiterModification(code, d, taille);
    case CM_MODIFIER_NOMETABLISSEMENTSPR:
        if (taille < 1)
            return false;
        // The first byte holds the string's length, so at most taille - 1 characters can follow:
        // 10 for an 11-byte block. The check above keeps the unsigned subtraction from wrapping at
        // zero.
        SetNomEtablissement(LireChaineCourte(d, static_cast<int>(std::min<uint32_t>(taille - 1, 255))), true);
        return true;
    case CM_MODIFIER_FICHIERRACINEHTML:
        if (taille < 1)
            return false;
        SetFichierRacineHTML(LireChaineCourte(d, static_cast<int>(std::min<uint32_t>(taille - 1, 255))), true);
        return true;
    case CM_MODIFIER_APPORTPROFESSEURANNUEL:
        if (taille < 1)
            return false;
        SetApportProfesseurAnnuel(d[0] != 0, true);
        return true;
    case CM_MODIFIER_PLACEDEMIJOURNEE:
        // Taken from parametre, so no data block is needed and taille is not checked.
        SetPlaceDemiJournee(parametre, true);
        return true;
    case CM_MODIFIER_ESPACEMENTMINIMUM_CLASSE:
        SetEspacementMinimumClasse(parametre, true);
        return true;
    case CM_MODIFIER_ESPACEMENTMINIMUM_PROFESSEUR:
        SetEspacementMinimumProfesseur(parametre, true);
        return true;
    case CM_MODIFIER_REGROUPEMENTAUTOURDP:
    case CM_MODIFIER_GESTIONPARELEVES:
    case CM_MODIFIER_GESTIONEFFECTIF:
    case CM_MODIFIER_CONSERVERTRACE:
    case CM_MODIFIER_SUPPRIMERJOURNAUXINUTILES:
        if (taille < 1)
            return false;
        // The journal deletion code has no branch here: its return is accepted and changes
        // nothing, as no value is kept for it.
        if (code == CM_MODIFIER_REGROUPEMENTAUTOURDP)
            SetRegroupementAutourDP(d[0] != 0, true);
        else if (code == CM_MODIFIER_GESTIONPARELEVES)
            SetGestionParEleves(d[0] != 0, true);
        else if (code == CM_MODIFIER_GESTIONEFFECTIF)
            SetGestionEffectif(d[0] != 0, true);
        else if (code == CM_MODIFIER_CONSERVERTRACE)
            SetConserverTrace(d[0] != 0, true);
        return true;
    case CM_MODIFIER_JOURSCONSERVATIONJOURNAL:
        if (taille < 4)
            return false;
        SetJoursConservationJournal(LireI32(d), true);
        return true;
    default:
        break;
    }
    // The eight teacher settings share one length check and one 4-byte read. Their codes must stay
    // within these two bounds; a code inside the range without a case is refused.
    if (code >= CM_MODIFIER_APPORTPROFESSEURPARDEFAUT && code <= CM_MODIFIER_MAXHSAPROFESSEUR) {
        if (taille < 4)
            return false;
        const int32_t v = LireI32(d);
        switch (code) {
        case CM_MODIFIER_APPORTPROFESSEURPARDEFAUT: SetApportProfesseurParDefaut(v, true); return true;
        case CM_MODIFIER_NBMOISPROFESSEURPARDEFAUT: SetNbMoisProfesseurParDefaut(v, true); return true;
        case CM_MODIFIER_T3MINHSPROFESSEUR: SetT3MinHSProfesseur(v, true); return true;
        case CM_MODIFIER_CYCLET1PROFESSEUR: SetCycleT1Professeur(v, true); return true;
        case CM_MODIFIER_SEUILHSSPROFESSEUR: SetSeuilHSSProfesseur(v, true); return true;
        case CM_MODIFIER_MAXHSSPROFESSEUR: SetMaxHSSProfesseur(v, true); return true;
        case CM_MODIFIER_SEUILHSAPROFESSEUR: SetSeuilHSAProfesseur(v, true); return true;
        case CM_MODIFIER_MAXHSAPROFESSEUR: SetMaxHSAProfesseur(v, true); return true;
        default: return false;
        }
    }
    return false;
}

// Writes the variables directly, so no request is sent, no session change is signalled, and the
// yearly flag is reset without converting the contribution by 52.
void ParametresParDefaut()
{
    ApportProfesseurParDefaut = 0;
    ApportProfesseurAnnuel = true;
    NbMoisProfesseurParDefaut = 12;
    T3MinHSProfesseur = 18450;
    CycleT1Professeur = 3;
    SeuilHSSProfesseur = 3500;
    MaxHSSProfesseur = 300;
    SeuilHSAProfesseur = 143500;
    MaxHSAProfesseur = 13000;
    EspacementMinimumClasse = 0;
    EspacementMinimumProfesseur = 0;
    RegroupementAutourDP = false;
    ValeursTests.fill(0);
    NomEtablissement = NomEtablissementParDefaut;
    ConserverTrace = false;
    JoursConservationJournal = 5;
}

bool TraiterRequeteServeurReglages(uint32_t code, int32_t parametre, const uint8_t* donnees, uint32_t taille)
{
    // Replaces a null pointer with a readable byte and a size of zero. Handlers that check the
    // size then refuse the change, while settings carried by parametre still work.
    static const uint8_t vide[1] = {0};
    if (!donnees)
        donnees = vide, taille = 0;
    // The family is the third byte of the code, and the top byte is ignored: 0x80020000 gives
    // 0x8002 after the shift and 0x02 after the mask.
    switch ((code >> 16) & 0xFF) {
    case 0x01:
        return TraiterModificationParametre(code, parametre, donnees, taille);
    case 0x02: {
        TParametresBase& pb = ParametresBase();
        if (!pb.TraiterModificationJoursOuvres(code, donnees, taille))
            return false;
        // The days have been handled by the call above; this second pass is there for the grid.
        // SetJoursOuvres gets the value already stored, so its result is ignored, and the raised
        // flag keeps it from sending a request.
        pb.SetEnApplication(true);
        pb.SetJoursOuvres(pb.JoursOuvres()); // the grid's day count follows
        pb.SetEnApplication(false);
        return true;
    }
    case 0x03:
        return TraiterModificationDemiPension(code, parametre, donnees, taille);
    case 0x04:
        return TraiterModificationLibelleHeure(code, donnees, taille);
    case 0x32:
        return AppliquerRequeteSites(code, parametre, donnees, taille);
    default:
        return false;
    }
}
