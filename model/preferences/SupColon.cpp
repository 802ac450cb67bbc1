/*
 * Holds the column settings of the program's lists (titles, position, widths, family, flags) in
 * one local table and carries them to and from the user-parameter stream. The constant arrays
 * define which columns exist; InitialiserColonnes turns them into default records, LireColonnes
 * lays the stored settings over these, and EcrireColonnes writes the table out. The table must
 * therefore be created before reading, which otherwise fails at once. The functions share the
 * table's current record: a search leaves it on the column found, changes are made there through
 * ColonneCourant, and they count only once written back.
 */
#include "model/preferences/SupColon.h"

#include "localisation/Traduction.h"
#include "model/tables/SupFamille.h"
#include "model/preferences/SupParametresUtilisateur.h"
#include "runtime/Comparai.h"
#include "runtime/Octets.h"
#include "runtime/SysUtils.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <map>
#include <span>
#include <vector>

namespace {
namespace colon {

// The index of an entry in its array becomes the column's default position, so an entry added in
// the middle moves the defaults of all those after it. Id is the key that ties stored settings to
// the column; under a changed Id the old settings are no longer found.
struct TDefColonne {
    const char* Id;
    // Accented letters are single bytes written as hex escapes. The literal is cut after the
    // escape because a following letter such as "e" is itself a hex digit and would be taken into
    // the escape.
    const char* CleCourte; // dictionary keys of the titles ("" none)
    const char* CleLongue;
};

// subjects
const TDefColonne Colonnes0[] = {
    {"ColMatiereBidon", "", ""},
    {"ColMatiereCouleur", "SupColonCouleurCourt", "SupConstCouleur1"},
    {"ColMatiereCode", "SupConstCode1", "SupConstCode1"},
    {"ColMatiereLibelle", "SupColonLibelleCourt", "SupConstLibell\xE9" "2"},
    {"ColMatiereFamille", "SupConstFam.2", "SupConstFamille1"},
    {"ColMatiereImprimable", "SupColonImpCourt", "SupColonImpLong"},
    {"ColMatiereCoeff", "SupConstCoeff.2", "SupConstCoefficient1"},
    {"ColMatiereMHJ", "SupConstMhj3", "SupConstMax_hor._jour4"},
    {"ColMatiereMHH", "SupConstMhh3", "SupColonMHHLong"},
    {"ColMatiereLibelleLong", "SupColonLibelleLongCourt", "SupConstLibell\xE9" "_long3"},
    {"ColMatiereProprietaire", "SupColonProprioCourt", "SupConstProprioLong"},
    {"ColMatiereVisible", "SupColonVis", "SupColonVisible"},
    {"ColMatierePubliable", "SupColonPubliableCourt", "SupColonPubliableLong"},
    {"ColMatiereIdentifiant", "SupColonIdentifiantCourt", "SupConstIdentifiant"},
};
// modules
const TDefColonne Colonnes2[] = {
    {"ColModuleBidon", "", ""},
    {"ColModuleCode", "SupConstCode1", "SupConstCode1"},
    {"ColModuleLibelle", "SupConstNom", "SupConstNom"},
    {"ColModuleFamille", "SupConstFam.2", "SupConstFamille1"},
    {"ColModuleDuree", "SupConstDur\xE9" "e", "SupConstDur\xE9" "e"},
};
// teachers
const TDefColonne Colonnes4[] = {
    {"ColProfBidon", "", ""},
    {"ColProfCivilite", "SupConstCiv.2", "SupConstCivilit\xE9" "2"},
    {"ColProfCode", "SupConstCode1", "SupConstCode1"},
    {"ColProfNom", "SupConstNom1", "SupConstNom1"},
    {"ColProfPrenom", "SupConstPr\xE9" "nom2", "SupConstPr\xE9" "nom2"},
    {"ColProfEmail", "SupColonEmailCourt", "SupConstAdresse_mail2"},
    {"ColProfApport", "", ""},
    {"ColProfNbMois", "SupConstNb_mois2", "SupConstNb_mois2"},
    {"ColProfQuotiteMensuelle", "EcrProfesseurQuotiteMensuelle", "EcrProfesseurQuotiteMensuelleLong"},
    {"ColProfModeCalcul", "SupConstMod.2", "SupConstMode1"},
    {"ColProfT1", "", ""},
    {"ColProfStatut", "SupConstStatut1", "SupConstStatut1"},
    {"ColProfCoefficient", "SupConstCoeff.2", "SupConstCoefficient1"},
    {"ColProfT2Th", "", ""},
    {"ColProfT3", "", ""},
    {"ColProfT1MaxHebdo", "SupConstT1mx/s4", "EcrApporT1MaxParSemaine"},
    {"ColProfT1MaxCycle", "SupConstT1mx/c4", "EcrApporT1MaxParCycle"},
    {"ColProfT1Annuel", "", ""},
    {"ColProfT2ThAnnuel", "", ""},
    {"ColProfT3Min", "", ""},
    {"ColProfT3Annuel", "", ""},
    {"ColProfT3AnnuelPourHS", "", ""},
    {"ColProfA1", "", ""},
    {"ColProfTotal1", "", ""},
    {"ColProfT1Disponible", "", ""},
    {"ColProfT3Disponible", "", ""},
    {"ColProfTempDisponible", "", ""},
    {"ColProfHSS", "", ""},
    {"ColProfHSA", "", ""},
    {"ColProfA2", "", ""},
    {"ColProfHC", "", ""},
    {"ColProfT1Realise", "", ""},
    {"ColProfT2ThRealise", "", ""},
    {"ColProfT3Realise", "", ""},
    {"ColProfA1Realise", "", ""},
    {"ColProfTotal1Realise", "", ""},
    {"ColProfA2Realise", "", ""},
    {"ColProfEcartT3", "", ""},
    {"ColProfT1Restant", "", ""},
    {"ColProfT2ThRestant", "", ""},
    {"ColProfT3Restant", "", ""},
    {"ColProfA1Restant", "", ""},
    {"ColProfTotal1Restant", "", ""},
    {"ColProfA2Restant", "", ""},
    {"ColProfFamille", "SupConstFam.2", "SupConstFamille1"},
    {"ColProfMHJ", "SupConstMhj3", "SupConstMax_hor._jour4"},
    {"ColProfMHH", "SupConstMhh3", "SupColonMHHLong"},
    {"ColProfApportAnnuel", "SupColonApportAnnuelCourt", "SupConstApport_annuel2"},
    {"ColProfOccAnnuel", "SupColonOccAnnuelCourt", "SupColonOccAnnuelLong"},
    {"ColProfPond", "SupColonPondCourt", "SupColonPondLong"},
    {"ColProfOccPond", "SupColonOccPondCourt", "SupColonOccPondLong"},
    {"ColProfEcartAnnuel", "SupConstEcart1", "SupConstEcart_annuel2"},
    {"ColProfOccPeriode", "SupColonOccPeriodeCourt", "SupConstOcc._p\xE9" "riode4"},
    {"ColProfNbJoursPresent", "SupColonNbJoursPresentCourt", "SupConstNombre_de_jours_de_pr\xE9" "sence6"},
    {"ColProfPresents", "SupColonPresentsCourt", "SupConstSemaines_de_pr\xE9" "sence4"},
    {"ColProfMotDePasse", "SupColonMotDePasseCourt", "SupConstMot_de_passe3"},
    {"ColProfT1Periode", "", ""},
    {"ColProfT2ThPeriode", "", ""},
    {"ColProfT2ThRealisePeriode", "", ""},
    {"ColProfT3RealisePeriode", "", ""},
    {"ColProfProprietaire", "SupColonProprioCourt", "SupConstProprioLong"},
    {"ColProfMatiere", "SupColonMatiereCourt", "SupConstMatieres1"},
    {"ColProfVisible", "SupColonVis", "SupColonVisible"},
    {"ColProfPubliable", "SupColonPubliableCourt", "SupColonPubliableLong"},
    {"ColProfIdentifiant", "SupColonIdentifiantCourt", "SupConstIdentifiant"},
};
// groups
const TDefColonne Colonnes6[] = {
    {"ColGroupeBidon", "", ""},
    {"ColGroupeCode", "SupConstCode1", "SupConstCode1"},
    {"ColGroupeNom", "SupConstNom", "SupConstNom"},
    {"ColGroupeOcc", "SupConstOcc.2", "SupConstOccupation1"},
    {"ColGroupeEffSaisi", "SupColonEffSaisiCourt", "SupColonEffSaisiLong"},
    {"ColGroupeEffCalcule", "SupColonEffCalculeCourt", "SupColonEffCalculeLong"},
    {"ColGroupeProprietaire", "SupColonProprioCourt", "SupConstProprioLong"},
    {"ColGroupeVisible", "SupColonVis", "SupColonVisible"},
    {"ColGroupeIdentifiant", "SupColonIdentifiantCourt", "SupConstIdentifiant"},
};
// diplomas
const TDefColonne Colonnes8[] = {
    {"ColClasseBidon", "", ""},
    {"ColClasseCode", "SupConstCode1", "SupConstCode1"},
    {"ColClasseNom", "SupConstNom", "SupConstNom"},
    {"ColClasseCursus", "SupColonCursusCourt", "SupConstCursus1"},
    {"ColClasseFamille", "SupConstFam.2", "SupConstFamille1"},
    {"ColClasseEffectif", "SupConstEff.2", "SupConstEffectif1"},
    {"ColClasseEffSaisi", "SupColonEffSaisiCourt", "SupColonEffSaisiLong"},
    {"ColClasseEffCalcule", "SupColonEffEleveCourt", "SupColonEffEleveLong"},
    {"ColClasseMHJ", "SupConstMhj3", "SupConstMax_hor._jour4"},
    {"ColClasseMHH", "SupConstMhh3", "SupColonMHHLong"},
    {"ColClasseOccAnnuel", "SupColonOccAnnuelCourt", "SupColonOccAnnuelLong"},
    {"ColClasseOccPeriode", "SupColonOccPeriodeCourt", "SupConstOcc._p\xE9" "riode4"},
    {"ColClasseCalendrier", "SupColonCalendrierCourt", "SupConstCalendrier1"},
    {"ColClasseHE", "SupColonHSCourt", "SupColonHSLong"},
    {"ColClasseNbJoursPresent", "SupColonNbJoursPresentCourt", "SupConstNombre_de_jours_de_pr\xE9" "sence6"},
    {"ColClassePresents", "SupColonPresentsCourt", "SupConstSemaines_de_pr\xE9" "sence4"},
    {"ColClasseLibelleLong", "SupColonLibelleLongCourt", "SupConstLibell\xE9" "_long3"},
    {"ColClasseProprietaire", "SupColonProprioCourt", "SupConstProprioLong"},
    {"ColClasseLiensEleve", "SupColonLiens", "SupColonLiens"},
    {"ColClasseVisible", "SupColonVis", "SupColonVisible"},
    {"ColClassePubliable", "SupColonPubliableCourt", "SupColonPubliableLong"},
    {"ColClasseIdentifiant", "SupColonIdentifiantCourt", "SupConstIdentifiant"},
};
// rooms
const TDefColonne Colonnes10[] = {
    {"ColSalleBidon", "", ""},
    {"ColSalleCode", "SupConstCode1", "SupConstCode1"},
    {"ColSalleNom", "SupConstNom", "SupConstNom"},
    {"ColSalleSite", "SupColonSiteCourt", "SupColonSiteLong"},
    {"ColSalleLibelleLong", "SupColonLibelleLongCourt", "SupConstLibell\xE9" "_long3"},
    {"ColSalleFamille", "SupConstFam.2", "SupConstFamille1"},
    {"ColSalleEff", "SupConstCap.2", "SupConstCapacit\xE9" "2"},
    {"ColSalleNb", "SupConstNb1", "SupConstNombre1"},
    {"ColSalleOcc", "SupConstOcc.2", "SupConstOccupation1"},
    {"ColSalleAcces", "SupConstAcc\xE8" "s2", "SupConstAcc\xE8" "s2"},
    {"ColSalleVisible", "SupColonVis", "SupColonVisible"},
    {"ColSallePubliable", "SupColonPubliableCourt", "SupColonPubliableLong"},
    {"ColSalleIdentifiant", "SupColonIdentifiantCourt", "SupConstIdentifiant"},
};
// students
const TDefColonne Colonnes12[] = {
    {"ColEleveBidon", "", ""},
    {"ColEleveNom", "SupColonNomCourt", "SupColonNomLong"},
    {"ColElevePrenom", "SupColonPrenomCourt", "SupColonPrenomLong"},
    {"ColEleveNaissance", "SupColonNaissanceCourt", "SupColonNaissanceLong"},
    {"ColEleveSexe", "SupColonSexeCourt", "SupColonSexeLong"},
    {"ColEleveClasse", "SupColonClasseCourt", "SupConstDiplomes2"},
    {"ColEleveTD", "SupConstTd2", "SupConstTd2"},
    {"ColEleveOption", "SupConstOptionCourt", "SupConstOptions1"},
    {"ColEleveMajeur", "SupColonMajeurCourt", "SupColonMajeurLong"},
    {"ColEleveNoNation", "SupColonNoNationCourt", "SupColonNoNationLong"},
    {"ColEleveFamille", "SupConstFam.2", "SupConstFamille1"},
    {"ColEleveGroupes", "SupColonGroupesCourt", "SupColonGroupesLong"},
    {"ColEleveProprietaire", "SupColonProprioCourt", "SupConstProprioLong"},
    {"ColEleveNbJoursPresent", "SupColonNbJoursPresentCourt", "SupConstNombre_de_jours_de_pr\xE9" "sence6"},
    {"ColElevePresents", "SupColonPresentsCourt", "SupConstSemaines_de_pr\xE9" "sence4"},
    {"ColEleveVisible", "SupColonVis", "SupColonVisible"},
    {"ColElevePubliable", "SupColonPubliableCourt", "SupColonPubliableLong"},
    {"ColEleveEmail", "SupColonEmailCourt", "SupConstAdresse_mail2"},
    {"ColEleveIdentifiant", "SupColonIdentifiantCourt", "SupConstIdentifiant"},
};
// courses
const TDefColonne Colonnes14[] = {
    {"ColCoursBidon", "", ""},
    {"ColCoursRegroupement", "SupColonEtiquetteRaccourci", "SupColonEtiquette"},
    {"ColCoursDuree", "SupConstDur\xE9" "e2", "SupConstDur\xE9" "e2"},
    {"ColCoursDureePlaceeSurPeriode", "SupColonDureeSurPeriodeCourt", "SupColonDureeSurPeriodeLong"},
    {"ColCoursDureeAnnuelle", "SupColonDureeAnnuelleCourt", "SupColonDureeAnuelleLong"},
    {"ColCoursPeriode", "SupConstDu-au3", "SupConstDu-au3"},
    {"ColCoursJourHeure", "SupConstPlace1", "SupConstPlace1"},
    {"ColCoursFractionnement", "SupConstSp.3", "SupColonMaxHebdoLong"},
    {"ColCoursMobile", "SupConstMb.2", "SupColonMobileLong"},
    {"ColCoursEtat", "SupConstEtat1", "SupConstEtat1"},
    {"ColCoursTypologie", "SupConstType1", "SupConstType1"},
    {"ColCoursCouleur", "SupColonCouleurCourt", "SupConstCouleur1"},
    {"ColCoursMatiere", "SupConstMat.2", "SupConstMati\xE8" "re2"},
    {"ColCoursProf", "SupConstEns.2", "SupConstEnseignant1"},
    {"ColCoursClasse", "SupColonClasseCourt", "SupConstDiplome2"},
    {"ColCoursSalle", "SupConstSalle1", "SupConstSalle1"},
    {"ColCoursSite", "SupColonSiteCourt", "SupColonSiteLong"},
    {"ColCoursEff", "SupColonEffSaisiCourt", "SupColonEffSaisiLong"},
    {"ColCoursEffCalcule", "SupColonEffCalculeCourt", "SupColonEffCalculeLong"},
    {"ColCoursPond", "SupConstPond.2", "SupConstPond\xE9" "ration2"},
    {"ColCoursPondT2", "SupColonPondT2Court", "SupColonPondT2Long"},
    {"ColCoursProprietaire", "SupConstAcc\xE8" "s2", "SupConstAcc\xE8" "s2"},
    {"ColCoursMemo", "SupConstM\xE9" "mo2", "SupConstM\xE9" "mo2"},
    {"ColCoursDernierModifiant", "SupConstMod.2", "SupConstModifiant1"},
    {"ColCoursDateModif", "SupCoursDateModifCourt", "SupCoursDateModifLong"},
    {"ColCoursDerniereModif", "SupConstModif.2", "SupCoursDerniereModifLong"},
};
// summary by subject
const TDefColonne Colonnes16[] = {
    {"ColBidonSM", "", ""},
    {"ColFamilleSM", "SupConstFam.2", "SupConstFamille1"},
    {"ColMatiereSM", "SupConstMat.2", "SupConstMati\xE8" "re2"},
    {"ColProfesseurSM", "SupConstEns.2", "SupConstEnseignant1"},
    {"ColDiplomeSM", "SupColonDiplomeC", "SupConstDiplome2"},
    {"ColDureeEnseigneeSM", "SupConstPlac\xE9" "s2", "SupConstPlac\xE9" "s2"},
    {"ColDureeSurFeriesSM", "SupColonSurFeriesC", "SupColonSurFeriesL"},
    {"ColDureeNonPlacesSM", "SupColonNonPlacesC", "SupConstNon_plac\xE9" "s3"},
    {"ColDureePondereeSM", "SupConstPond.2", "SupColonPonderationEcart"},
    {"ColDureeTotaleSM", "SupConstTotal1", "SupConstTotal1"},
};
// summary by teacher
const TDefColonne Colonnes18[] = {
    {"ColBidonSP", "", ""},
    {"ColFamilleSP", "SupConstFam.2", "SupConstFamille1"},
    {"ColProfesseurSP", "SupConstEns.2", "SupConstEnseignant1"},
    {"ColMatiereSP", "SupConstMat.2", "SupConstMati\xE8" "re2"},
    {"ColDiplomeSP", "SupColonDiplomeC", "SupConstDiplome2"},
    {"ColDureeEnseigneeSP", "SupConstPlac\xE9" "s2", "SupConstPlac\xE9" "s2"},
    {"ColDureeSurFeriesSP", "SupColonSurFeriesC", "SupColonSurFeriesL"},
    {"ColDureeNonPlacesSP", "SupColonNonPlacesC", "SupConstNon_plac\xE9" "s3"},
    {"ColDureePondereeSP", "SupConstPond.2", "SupColonPonderationEcart"},
    {"ColDureeTotaleSP", "SupConstTotal1", "SupConstTotal1"},
    {"ColApportSP", "SupColonApportDureeC", "SupColonApportDureeL"},
    {"ColEcartApportSP", "SupColonApportEcartC", "SupColonApportEcartL"},
};
// summary by diploma
const TDefColonne Colonnes20[] = {
    {"ColBidonSC", "", ""},
    {"ColFamilleSC", "SupConstFam.2", "SupConstFamille1"},
    {"ColDiplomeSC", "SupColonDiplomeC", "SupConstDiplome2"},
    {"ColComposanteSC", "SupColonPartieC", "SupConstTd/option4"},
    {"ColMatiereSC", "SupConstMat.2", "SupConstMati\xE8" "re2"},
    {"ColProfesseurSC", "SupConstEns.2", "SupConstEnseignant1"},
    {"ColDureeEnseigneeSC", "SupConstPlac\xE9" "s2", "SupConstPlac\xE9" "s2"},
    {"ColDureeSurFeriesSC", "SupColonSurFeriesC", "SupColonSurFeriesL"},
    {"ColDureeNonPlacesSC", "SupColonNonPlacesC", "SupConstNon_plac\xE9" "s3"},
    {"ColDureeTotaleSC", "SupConstTotal1", "SupConstTotal1"},
};
// summary by room
const TDefColonne Colonnes22[] = {
    {"ColBidonSS", "", ""},
    {"ColFamilleSS", "SupConstFam.2", "SupConstFamille1"},
    {"ColSalleSS", "SupConstSalle1", "SupConstSalle1"},
    {"ColMatiereSS", "SupConstMat.2", "SupConstMati\xE8" "re2"},
    {"ColProfesseurSS", "SupConstEns.2", "SupConstEnseignant1"},
    {"ColDiplomeSS", "SupColonDiplomeC", "SupConstDiplome2"},
    {"ColDureeEnseigneeSS", "SupConstPlac\xE9" "s2", "SupConstPlac\xE9" "s2"},
    {"ColNonPlacesSS", "SupColonNonPlacesC", "SupConstNon_plac\xE9" "s3"},
    {"ColDureeTotaleSS", "SupConstTotal1", "SupConstTotal1"},
};

// The columns of each pair of kinds.
std::span<const TDefColonne> ColonnesDuGenre(uint8_t genre)
{
    // Kinds 2k and 2k + 1 share one array: 16 and 17 both give 8 here, hence Colonnes16. A kind of
    // 24 or more gives an empty span, so loops over it do nothing.
    switch (genre / 2) {
    case 0: return Colonnes0;
    case 1: return Colonnes2;
    case 2: return Colonnes4;
    case 3: return Colonnes6;
    case 4: return Colonnes8;
    case 5: return Colonnes10;
    case 6: return Colonnes12;
    case 7: return Colonnes14;
    case 8: return Colonnes16;
    case 9: return Colonnes18;
    case 10: return Colonnes20;
    case 11: return Colonnes22;
    default: return {};
    }
}

// The default widths known for a column; every other column takes 60 in
// each slot.
struct TLargeurs {
    // One width per slot, in the same slot order as Largeurs of the record.
    int32_t L[NombreLargeursColonne];
};
// The views used as keys refer to string literals, which last as long as the program, so the
// static map can keep them.
TLargeurs LargeursParDefaut(std::string_view id)
{
    static const std::map<std::string_view, TLargeurs> connues = {
        {"ColCoursBidon", {{40, 40, 40, 40, 40, 40, 40, 40}}},
        {"ColCoursPeriode", {{70, 80, 90, 110, 110, 110, 110, 40}}},
        {"ColCoursMemo", {{180, 180, 180, 200, 200, 200, 200, 120}}},
        {"ColCoursCouleur", {{15, 18, 18, 25, 25, 25, 25, 40}}},
    };
    if (const auto it = connues.find(id); it != connues.end())
        return it->second;
    // The first column of a list is named in two ways, with "Bidon" at the end (ColSalleBidon) or
    // after "Col" (ColBidonSS), so both forms are tested.
    if (id.ends_with("Bidon") || id.starts_with("ColBidon"))
        return {{40, 40, 40, 40, 40, 40, 40, 40}};
    return {{60, 60, 60, 60, 60, 60, 60, 60}};
}

// Columns that are not optional: in both kinds of the pair, or only in the
// second (`second`).
struct TRegle {
    // The first kind of a pair, always even; the loops that apply a rule derive the second kind by
    // adding 1.
    uint8_t Genre;
    std::initializer_list<const char*> Ids;
    // Read only for the non-optional rules; the loop over Affichees does not look at it.
    bool SecondSeulement = false;
};
// Each rule removes the optional bit that ColonnesParDefaut first gives to every column. A pair
// may have two rules: in pair 16 the four naming columns are fixed in kinds 16 and 17, and
// ColDureeEnseigneeSM in 17 alone.
const TRegle NonOptionnelles[] = {
    {0, {"ColMatiereLibelle"}},
    {2, {"ColModuleLibelle"}},
    {4, {"ColProfNom", "ColProfPresents"}},
    {8, {"ColClasseNom", "ColClassePresents"}},
    {6, {"ColGroupeNom"}},
    {12, {"ColEleveNom", "ColElevePrenom", "ColEleveNaissance", "ColEleveSexe", "ColElevePresents"}},
    {10, {"ColSalleNom"}},
    {14, {"ColCoursDuree", "ColCoursMatiere", "ColCoursProf"}},
    {16, {"ColFamilleSM", "ColMatiereSM", "ColProfesseurSM", "ColDiplomeSM"}},
    {16, {"ColDureeEnseigneeSM"}, true},
    {18, {"ColFamilleSP", "ColProfesseurSP", "ColMatiereSP", "ColDiplomeSP"}},
    {20, {"ColFamilleSC", "ColDiplomeSC", "ColMatiereSC", "ColProfesseurSC"}},
    {20, {"ColComposanteSC"}, true},
    {22, {"ColFamilleSS", "ColSalleSS", "ColMatiereSS", "ColProfesseurSS", "ColDiplomeSS"}},
};
// The pairs where only the first kind is concerned (subjects to courses).
bool PremierSeulement(uint8_t genre) { return genre <= 14; }

// Each rule sets the shown bit in both kinds of its pair. Teachers (4 and 5) are handled by the
// exclusion list below instead, and modules and the four summaries have no rule, so nothing here
// sets the bit for them.
const TRegle Affichees[] = {
    {0, {"ColMatiereCouleur", "ColMatiereCode", "ColMatiereLibelle", "ColMatiereFamille"}},
    {8, {"ColClasseCode", "ColClasseNom", "ColClasseFamille", "ColClasseEffSaisi", "ColClasseEffCalcule",
         "ColClasseEffectif", "ColClasseOccAnnuel", "ColClasseOccPeriode", "ColClasseCalendrier",
         "ColClassePresents"}},
    {12, {"ColEleveNom", "ColElevePrenom", "ColEleveNaissance", "ColEleveSexe", "ColEleveClasse", "ColEleveTD",
          "ColEleveOption", "ColEleveFamille", "ColElevePresents"}},
    {6, {"ColGroupeCode", "ColGroupeNom", "ColGroupeOcc", "ColGroupeEffSaisi", "ColGroupeEffCalcule"}},
    {10, {"ColSalleCode", "ColSalleNom", "ColSalleEff", "ColSalleNb", "ColSalleFamille", "ColSalleOcc"}},
    {14, {"ColCoursDuree", "ColCoursPeriode", "ColCoursJourHeure", "ColCoursFractionnement", "ColCoursMobile",
          "ColCoursEtat", "ColCoursTypologie", "ColCoursMatiere", "ColCoursProf", "ColCoursClasse",
          "ColCoursSalle"}},
};
// Every teacher column is shown but these.
const std::initializer_list<const char*> ProfesseurCachees = {
    "ColProfBidon",          "ColProfEmail",    "ColProfApport",         "ColProfMHJ",
    "ColProfMHH",            "ColProfOccPeriode", "ColProfNbJoursPresent", "ColProfMotDePasse",
    "ColProfProprietaire",   "ColProfVisible",  "ColProfPubliable",      "ColProfIdentifiant"};

// The stream image of a record starts at Variante; the fields before it are local to the table and
// are neither written nor read.
constexpr int32_t Debut = offsetof(TypeColonne, Variante);

// Describes the table to the table engine: a local record, three indexes that all begin with the
// kind, and no stream or network layout of its own, the stream format being handled by
// Enregistrement and Convertir.
TDefinitionTable Definir()
{
    TDefinitionTable d;
    d.Nom = "Colonnes";
    d.Slot = -1;
    d.TailleLocale = sizeof(TypeColonne);
    const TSegmentIndex genre{offsetof(TypeColonne, Genre), 1, ComparerBlocs};
    // The order of these entries matters, since calls name an index by its number counted from 1:
    // Chercher uses 1 (kind, Id), and the walks use 2 (kind, Position). Reordering them would
    // silently change what those calls search and walk.
    d.Index = {
        {{genre, {offsetof(TypeColonne, Id), sizeof(TypeChaineCourte<30>), ComparerChainesCourtes}}, true},
        {{genre, {offsetof(TypeColonne, Position), 4, ComparerCardinaux}}, false},
        {{genre, {offsetof(TypeColonne, Famille), 4, ComparerCardinaux}}, false},
    };
    d.IndexIdentifiant = 0;
    // No network layout: the table never leaves the program.
    d.Dispositions = {{false, {}, 0, nullptr, nullptr}};
    return d;
}

// Makes the column the current record and returns true, or returns false with the former record
// current again. Without a table it returns false and touches nothing.
bool Chercher(uint8_t genre, std::string_view id)
{
    TTableModele& t = TableColonne();
    if (!t.Existe())
        return false;
    // The search key is written into the current record itself, so a failed search would leave
    // that record with a foreign kind and Id. The number kept here lets the record be loaded
    // again.
    const uint32_t avant = t.NumeroCourant();
    TypeColonne& c = ColonneCourant();
    c.Genre = genre;
    c.Id.Affecter(id);
    // Index 1 compares the kind, then the Id, which are the two fields just filled in.
    XiChercher(t.Handle(), 1);
    if (XiStatut() == 1)
        return true;
    t.AllerA(avant);
    return false;
}

// Stores the current record's buffer in the table. Changes made through ColonneCourant need this
// call before another record is selected, or they are lost.
void Ecrire()
{
    XiModifier(TableColonne().Handle());
}

// The record passes through the current record, so whichever column was selected before is no
// longer selected afterwards.
void Inserer(const TypeColonne& c)
{
    ColonneCourant() = c;
    XiInserer(TableColonne().Handle());
}

// The 108 bytes of a column record in the stream (little-endian as the
// local record).
std::vector<uint8_t> Enregistrement(const TypeColonne& c)
{
    // The bytes are copied in one block from Variante on, so the field order and padding of
    // TypeColonne are part of the stream format: changing the structure changes what is written.
    std::vector<uint8_t> r(TailleColonneFlux);
    std::memcpy(r.data(), reinterpret_cast<const uint8_t*>(&c) + Debut, TailleColonneFlux);
    // Offset 72 is the family. In memory it is a record number of the family table; the stream
    // carries the identifier instead, which LireColonnes turns back into a number.
    PoserI32(r.data() + 72, IdentifiantDeReference(SlotFamille, c.Famille));
    return r;
}

// A stored record of 108, 96 or 92 bytes brought to the current layout
// (the family left as the stored identifier).
TypeColonne Convertir(const uint8_t* p, int32_t taille)
{
    // Starts from an empty record, so the local fields before Variante hold no leftover bytes,
    // whichever layout is read.
    TypeColonne c{};
    if (taille == TailleColonneFlux) {
        std::memcpy(reinterpret_cast<uint8_t*>(&c) + Debut, p, TailleColonneFlux);
        return c;
    }
    // The two shorter layouts agree up to offset 33: variant, kind, an Id of 30 characters with
    // its length byte (2 to 32), then the flags.
    c.Variante = p[0];
    c.Genre = p[1];
    CopierChaineCourte(p + 2, 30, &c.Id, 30);
    c.Drapeaux = p[33];
    int32_t largeurs;
    // Here the titles take 9 and 22 bytes, from 34 and 43, and end at 64; the next fields start at
    // 68. The five widths from 76 end the record at 76 + 20 = 96.
    if (taille == 96) {
        CopierChaineCourte(p + 34, 8, &c.TitreCourt, 8);
        CopierChaineCourte(p + 43, 21, &c.TitreLong, 21);
        c.Position = LireU32(p + 68);
        c.Famille = LireU32(p + 72);
        largeurs = 76;
    } else {
        // The short title holds only 5 characters, so the long title starts at 40 and everything
        // after it lies 4 bytes earlier: position at 64, family at 68, widths from 72 to 92.
        CopierChaineCourte(p + 34, 5, &c.TitreCourt, 8);
        CopierChaineCourte(p + 40, 21, &c.TitreLong, 21);
        c.Position = LireU32(p + 64);
        c.Famille = LireU32(p + 68);
        largeurs = 72;
    }
    int32_t w[5];
    for (int i = 0; i < 5; ++i)
        w[i] = LireI32(p + largeurs + 4 * i);
    // Five stored widths become eight: the first four are taken in reverse, the first of them
    // fills slots 3 to 6, and the fifth goes to the last slot. Stored 110, 90, 80, 70, 40 thus
    // gives 70, 80, 90, 110, 110, 110, 110, 40.
    const int32_t huit[NombreLargeursColonne] = {w[3], w[2], w[1], w[0], w[0], w[0], w[0], w[4]};
    std::copy(std::begin(huit), std::end(huit), c.Largeurs);
    return c;
}

// Copies the shown bit, position, family and widths of column `de` to
// column `vers` of the same kind.
void CopierReglages(uint8_t genre, const char* de, const char* vers)
{
    // When either column is missing nothing is changed, since the only write comes after both
    // selections.
    if (!SelectionnerColonne(genre, de))
        return;
    // A copy and not a reference: selecting the target next replaces the content of the current
    // record.
    const TypeColonne source = ColonneCourant();
    if (!SelectionnerColonne(genre, vers))
        return;
    TypeColonne& c = ColonneCourant();
    // Only the shown bit is taken over; the target keeps its other flags, such as whether it is
    // optional.
    c.Drapeaux = static_cast<uint8_t>((c.Drapeaux & ~DrapeauColonneAffichee) |
                                      (source.Drapeaux & DrapeauColonneAffichee));
    c.Position = source.Position;
    c.Famille = source.Famille;
    std::copy(std::begin(source.Largeurs), std::end(source.Largeurs), c.Largeurs);
    Ecrire();
}

bool VersionAvant(const TypeVersion& v, uint32_t a, uint32_t b, uint32_t c)
{
    // Compares the first three parts in order and leaves out the rest, so 3.0.11 with any fourth
    // part is not before 3.0.11, while 3.0.10 and 2.9.50 are.
    const auto& p = v.Parties;
    return std::tie(p[0], p[1], p[2]) < std::tie(a, b, c);
}

} // namespace colon
} // namespace

QZ_DEFINIR_UNITE_TABLE(Colonne, TypeColonne, colon::Definir)

namespace {
namespace colon {

// The columns of every list as a new table holds them, built once per
// dictionary language (the titles are its texts).
std::vector<TypeColonne> ColonnesParDefaut()
{
    std::vector<TypeColonne> r;
    // Gives the index in `r` of each kind and Id, so that the rules below can reach a record by
    // name. Indexes stay right while `r` grows, where pointers would not.
    std::map<std::pair<uint8_t, std::string_view>, std::size_t> ou;
    for (uint8_t genre = 0; genre < NombreGenresListes; ++genre) {
        const auto colonnes = ColonnesDuGenre(genre);
        for (std::size_t i = 0; i < colonnes.size(); ++i) {
            TypeColonne c{};
            // Tells the two kinds of a pair apart: 0 for the even one, 1 for the odd one.
            c.Variante = genre % 2;
            c.Genre = genre;
            c.Id.Affecter(colonnes[i].Id);
            // Every column starts as optional and without the shown bit being set by a rule; the
            // three passes below then adjust single bits.
            c.Drapeaux = DrapeauColonne1 | DrapeauColonne4 | DrapeauColonneOptionnelle;
            // The first column of each list gets 0, the value that elsewhere means "not placed";
            // RenumeroterColonnes leaves that column out by its name.
            c.Position = static_cast<uint32_t>(i);
            // An empty key means no title, so the dictionary is not asked and the title stays
            // empty.
            if (*colonnes[i].CleCourte)
                c.TitreCourt.Affecter(TexteCle(colonnes[i].CleCourte));
            if (*colonnes[i].CleLongue)
                c.TitreLong.Affecter(TexteCle(colonnes[i].CleLongue));
            const TLargeurs l = LargeursParDefaut(colonnes[i].Id);
            std::copy(std::begin(l.L), std::end(l.L), c.Largeurs);
            ou[{genre, colonnes[i].Id}] = r.size();
            r.push_back(c);
        }
    }
    // Sets or clears one bit of one default record. A name the kind does not have is passed over
    // without error, so a misspelt rule has no effect.
    const auto drapeau = [&](uint8_t genre, std::string_view id, bool valeur, uint8_t bit) {
        const auto it = ou.find({genre, id});
        if (it == ou.end())
            return;
        uint8_t& d = r[it->second].Drapeaux;
        d = static_cast<uint8_t>(valeur ? (d | bit) : (d & ~bit));
    };
    for (const TRegle& regle : NonOptionnelles)
        for (uint8_t g : {regle.Genre, static_cast<uint8_t>(regle.Genre + 1)}) {
            // A rule for the second kind alone skips the first, and a pair up to 14 skips its
            // second kind. ColProfNom therefore loses the optional bit in kind 4 and keeps it in
            // 5, while ColFamilleSM loses it in both 16 and 17.
            if ((regle.SecondSeulement && g == regle.Genre) || (PremierSeulement(regle.Genre) && g != regle.Genre))
                continue;
            for (const char* id : regle.Ids)
                drapeau(g, id, false, DrapeauColonneOptionnelle);
        }
    for (const TRegle& regle : Affichees)
        for (uint8_t g : {regle.Genre, static_cast<uint8_t>(regle.Genre + 1)})
            for (const char* id : regle.Ids)
                drapeau(g, id, true, DrapeauColonneAffichee);
    // Teachers work the other way round: a column added to Colonnes4 is shown by default unless it
    // is also named in ProfesseurCachees.
    for (uint8_t g : {uint8_t{4}, uint8_t{5}})
        for (const TDefColonne& c : ColonnesDuGenre(g))
            if (std::none_of(ProfesseurCachees.begin(), ProfesseurCachees.end(),
                             [&](const char* id) { return std::string_view(id) == c.Id; }))
                drapeau(g, c.Id, true, DrapeauColonneAffichee);
    return r;
}

} // namespace colon
} // namespace

// Builds the table anew from the defaults, dropping any settings it held. With `sansPosition` each
// column is entered at position 0, not placed, so that positions read later count first and
// RenumeroterColonnes can put the remaining columns after them.
void InitialiserColonnes(bool sansPosition)
{
    using namespace colon;
    // The long title of the subjects' colour column tells whether the
    // dictionary changed since the defaults were built.
    static std::vector<TypeColonne> defauts;
    static std::string titreTemoin;
    const std::string temoin = TexteCle(Colonnes0[1].CleLongue);
    // The defaults hold translated titles, so they are built again when the witness text differs;
    // otherwise the list built earlier serves each new table.
    if (defauts.empty() || temoin != titreTemoin) {
        defauts = ColonnesParDefaut();
        titreTemoin = temoin;
    }
    TTableModele& t = TableColonne();
    t.CreerTable();
    // Each default is copied, so clearing the position below does not alter the list kept for the
    // next call.
    for (TypeColonne c : defauts) {
        if (sansPosition)
            c.Position = 0;
        Inserer(c);
    }
    // The user who counts durations on holidays cannot leave that column out.
    if (ParametresUtilisateur().AvecDureeSurFeries)
        ModifierDrapeauColonne(17, "ColDureeSurFeriesSM", false, DrapeauColonneOptionnelle);
}

// On true the column is the table's current record, ready for ColonneCourant; on false the former
// current record is kept.
bool SelectionnerColonne(uint8_t genre, const std::string& id)
{
    return colon::Chercher(genre, id);
}

// Sets or clears only the given bits and writes the record back. A missing column or table is
// passed over, and on success the column stays selected.
void ModifierDrapeauColonne(uint8_t genre, const std::string& id, bool valeur, uint8_t bit)
{
    if (!colon::Chercher(genre, id))
        return;
    TypeColonne& c = ColonneCourant();
    c.Drapeaux = static_cast<uint8_t>(valeur ? (c.Drapeaux | bit) : (c.Drapeaux & ~bit));
    colon::Ecrire();
}

// Asks the constant arrays and not the table, without regard to letter case. It tells a column
// that the table merely lacks from one the program does not have.
bool ColonneConnue(uint8_t genre, const std::string& id)
{
    const auto colonnes = colon::ColonnesDuGenre(genre);
    return genre < NombreGenresListes &&
           std::any_of(colonnes.begin(), colonnes.end(),
                       [&](const colon::TDefColonne& c) { return CompareText(c.Id, id) == 0; });
}

// Gives a place to the columns of one kind that have none, after the highest place in use. With
// positions 0, 0, 3, 5 the two unplaced columns get 6 and 7; positions already set do not move,
// even when two are equal.
void RenumeroterColonnes(uint8_t genre)
{
    TTableModele& t = TableColonne();
    if (!t.Existe())
        return;
    TypeColonne cle{};
    cle.Genre = genre;
    uint32_t plusHaute = 0;
    std::vector<uint32_t> aPlacer;
    // Walks index 2 with only its first segment, the kind, as key. The numbers are collected first
    // because Position belongs to this index: changing it during the walk would move records under
    // the walk.
    t.Parcourir(2, 1, &cle, [&] {
        const TypeColonne& c = ColonneCourant();
        // The dummy first column rightly sits at 0 and must not be sent to the end of the list.
        const std::string_view id = c.Id.Texte();
        if (id.ends_with("Bidon") || id.starts_with("ColBidon"))
            return false;
        if (c.Position == 0)
            aPlacer.push_back(t.NumeroCourant());
        else
            plusHaute = std::max(plusHaute, c.Position);
        return false;
    });
    for (uint32_t n : aPlacer)
        if (t.AllerA(n)) {
            // Raised before use, so the first column placed comes right after the highest one, or
            // at 1 when none was placed.
            ColonneCourant().Position = ++plusHaute;
            colon::Ecrire();
        }
}

void RenumeroterToutesColonnes()
{
    for (uint8_t g = 0; g < NombreGenresListes; ++g)
        RenumeroterColonnes(g);
}

// Writes the number of columns, the record size, then the records by kind and position. Without a
// table it writes a count of 0 and the size, which LireColonnes accepts as an empty part.
void EcrireColonnes(Stream& flux)
{
    TTableModele& t = TableColonne();
    std::vector<uint8_t> sortie(8);
    PoserI32(sortie.data(), static_cast<int32_t>(t.Existe() ? t.Nombre() : 0));
    PoserI32(sortie.data() + 4, TailleColonneFlux);
    if (t.Existe()) {
        // No kind equals -1, so the first record always starts a new kind and resets the previous
        // position.
        int genrePrecedent = -1;
        uint32_t positionPrecedente = 0;
        t.Parcourir(2, 0, nullptr, [&] {
            // A copy: positions adjusted below go into the stream only, and the table keeps its
            // own.
            TypeColonne c = ColonneCourant();
            if (c.Genre != genrePrecedent) {
                genrePrecedent = c.Genre;
                positionPrecedente = 0;
            }
            // Separates shown columns that share a place: shown positions 3, 3, 4 are written as
            // 3, 4, 5. Hidden columns are written as they are, and the test on 0 keeps the start
            // of a kind, where positions may be 0, from being renumbered.
            if ((c.Drapeaux & DrapeauColonneAffichee) && c.Position <= positionPrecedente && positionPrecedente != 0)
                c.Position = positionPrecedente + 1;
            positionPrecedente = c.Position;
            const auto r = colon::Enregistrement(c);
            sortie.insert(sortie.end(), r.begin(), r.end());
            return false;
        });
    }
    // Everything was gathered in memory first, so head and records leave in a single write.
    flux.Write(sortie.data(), static_cast<int64_t>(sortie.size()));
}

// Lays stored settings over the table, which must already hold the defaults, then applies the
// changes that older versions call for. `nombre` is used only for streams before 3.0.11, which
// have no head. False means a missing table, a bad head or a short read; in the last case the
// columns read so far keep their stored settings and the version steps still run.
bool LireColonnes(Stream& flux, int32_t nombre, const TypeVersion& version, bool volumesProfesseurAffiches)
{
    using namespace colon;
    TTableModele& t = TableColonne();
    if (!t.Existe())
        return false;
    int32_t taille = 96;
    // Before 3.0.11 the records follow directly and have 96 bytes; from then on a head gives both
    // the count and the size.
    const bool entete = !VersionAvant(version, 3, 0, 11);
    if (entete) {
        uint8_t e[8];
        if (flux.Read(e, 8) != 8)
            return false;
        nombre = LireI32(e);
        taille = LireI32(e + 4);
        // Convertir knows just these three sizes, and any other would make it read fields at wrong
        // offsets, so the part is refused before a record is read.
        if (taille != 92 && taille != 96 && taille != TailleColonneFlux)
            return false;
    }
    const int64_t debut = flux.Position();
    std::vector<uint8_t> r(static_cast<std::size_t>(taille));
    bool ok = true;
    int32_t lus = 0;
    // Stops at the first short read; records skipped further down still count as read.
    for (; lus < nombre; ++lus) {
        if (flux.Read(r.data(), taille) != taille) {
            ok = false;
            break;
        }
        TypeColonne lu = Convertir(r.data(), taille);
        // Stored settings of the summary lists (kinds 16 to 23) are passed over although
        // EcrireColonnes writes them, so those lists keep their defaults.
        if (lu.Genre >= 16)
            continue;
        // The stored family is an identifier; it becomes the record number the table uses, with 0
        // given as the fallback argument.
        const uint32_t famille = NumeroDeReference(SlotFamille, static_cast<int32_t>(lu.Famille), 0);
        const std::string id(lu.Id.Texte());
        if (Chercher(lu.Genre, id)) {
            TypeColonne& c = ColonneCourant();
            // Only the shown bit comes from the stream. The titles and the remaining flags stay
            // those of the defaults, so they follow the present dictionary and rules rather than
            // the ones in force when the stream was written.
            c.Drapeaux = static_cast<uint8_t>((c.Drapeaux & ~DrapeauColonneAffichee) |
                                              (lu.Drapeaux & DrapeauColonneAffichee));
            // A column that is not optional cannot stay hidden: if the stored flags hid it, the
            // shown bit is set again, provided it carries DrapeauColonne1.
            if (!(c.Drapeaux & (DrapeauColonneOptionnelle | DrapeauColonneAffichee)) && (c.Drapeaux & DrapeauColonne1))
                c.Drapeaux |= DrapeauColonneAffichee;
            // A stored 0 means the column was not placed, so it does not overwrite a position the
            // table already has.
            if (lu.Position != 0)
                c.Position = lu.Position;
            std::copy(std::begin(lu.Largeurs), std::end(lu.Largeurs), c.Largeurs);
            c.Famille = famille;
            Ecrire();
        } else if (ColonneConnue(lu.Genre, id)) {
            // The table lacks this column but the program defines it, so the stored record is
            // entered whole, with its own titles and flags. A column the program does not define
            // is dropped.
            lu.Famille = famille;
            Inserer(lu);
        }
    }
    // After a short read the stream moves past all announced records, so that the next part starts
    // in its place: with 50 records of 108 bytes, 5400 bytes after the head. Without a head no
    // move is made.
    if (!ok && entete)
        flux.SetPosition(debut + static_cast<int64_t>(nombre) * taille);
    if (VersionAvant(version, 3, 6, 0) && volumesProfesseurAffiches)
        for (const char* id : {"ColProfT1", "ColProfT2Th", "ColProfT2ThRealise", "ColProfT3Realise"})
            ModifierDrapeauColonne(4, id, true, DrapeauColonneAffichee);
    // In these streams the code column has to be put in front of the name. With the name at 2 and
    // others at 3 and 4, the name goes to 3, the others to 4 and 5, and the code takes 2.
    if (VersionAvant(version, 3, 1, 0)) {
        const struct {
            uint8_t genre;
            const char *code, *nom;
        } listes[] = {{4, "ColProfCode", "ColProfNom"}, {6, "ColGroupeCode", "ColGroupeNom"},
                      {10, "ColSalleCode", "ColSalleNom"}};
        for (const auto& l : listes)
            for (uint8_t g : {l.genre, static_cast<uint8_t>(l.genre + 1)}) {
                if (!SelectionnerColonne(g, l.nom))
                    continue;
                // Kept in a variable because the walk below changes the current record. At 0 the
                // name has no place, so there is nothing to put the code in front of.
                const uint32_t positionNom = ColonneCourant().Position;
                if (positionNom == 0)
                    continue;
                // The name and the columns after it move one place down.
                TypeColonne cle{};
                cle.Genre = g;
                // Record numbers are gathered before any change, as the walk follows the index
                // that contains Position. The code column is left out, since it receives the
                // name's former place afterwards.
                std::vector<uint32_t> apres;
                t.Parcourir(2, 1, &cle, [&] {
                    if (ColonneCourant().Position >= positionNom &&
                        CompareText(std::string(ColonneCourant().Id.Texte()), l.code) != 0)
                        apres.push_back(t.NumeroCourant());
                    return false;
                });
                for (uint32_t n : apres)
                    if (t.AllerA(n)) {
                        ++ColonneCourant().Position;
                        Ecrire();
                    }
                // The records after the name have moved by now, so this place is free. If the list
                // has no code column, the gap simply remains.
                if (SelectionnerColonne(g, l.code)) {
                    ColonneCourant().Position = positionNom;
                    Ecrire();
                }
            }
    }
    if (VersionAvant(version, 3, 1, 12))
        for (uint8_t g : {uint8_t{4}, uint8_t{5}}) {
            // Each period column takes the look of its counterpart, including its position. The
            // two then share a place, which EcrireColonnes separates when both are shown.
            CopierReglages(g, "ColProfT1", "ColProfT1Periode");
            CopierReglages(g, "ColProfT2Th", "ColProfT2ThPeriode");
            CopierReglages(g, "ColProfT2ThRealise", "ColProfT2ThRealisePeriode");
            CopierReglages(g, "ColProfT3Realise", "ColProfT3RealisePeriode");
        }
    // Must come last: the steps above read and shift positions, and only then is it known which
    // columns are still at 0 and what the highest place is.
    RenumeroterToutesColonnes();
    return ok;
}
