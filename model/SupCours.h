// Courses (".CRS", slot 27): every course of the timetable base, what is
// taught, how long, in which weeks, where it stands in the week grid.
//
// Local record (TypeCours, 152 bytes): the fields in the order below;
// references to other tables are record numbers (subject ".MAT", the two
// weightings ".PON", course type ".TYP", course grouping ".RGC", memo
// ".MCR", site). Indexes (none unique; "desc." sorts larger values first):
//   1 Visible desc., Retenu desc., Extrait desc., EtatPlacement, GenreCours,
//     OrdrePlacement
//   2 Matiere
//   3 Visible desc., Retenu desc., Extrait desc., Cles[0..2], GenreCours,
//     Cles[3..4]
//   4 Identifiant
//   5 Visible desc., Extrait desc., Place
//   6 UtilisateurModification
//   7 GenreCours
//   8 Proprietaire, Protege
//
// Network record: twelve layouts read by base version (their rows in
// model/SupCours.cpp give every offset), the current one of 102 bytes
// written.
// References travel as identifiers, the memo as its memo number, the site
// as its site number; a reference that cannot be resolved falls back (the
// subject and weightings to record 1, the course type to "Aucun", the
// grouping and memo to none). A course marked NonTransmis is never
// written: its conversion cancels and the writer skips it.
#pragma once

#include "dataclient/CodesTraitement.h"
#include "datastore/Verification.h"
#include "model/UniteTable.h"
#include "runtime/Domaine.h"

#include <cstdint>
#include <string>

struct TypeCours {
    int32_t Identifiant;
    uint8_t GenreCours;     // 0 parent, 1 child, 2 simple
    uint8_t EtatPlacement;  // 1, 2, 5 placed; 0, 3, 4 unplaced
    TypeDomaineHebdomadaire Domaine;
    TypeDomaineHebdomadaire DomainePotentiel;
    TypeDomaineHebdomadaire DomaineMemorise;
    uint8_t Retenu;
    uint8_t Extrait;
    uint8_t Visible;
    uint8_t Mobile;
    uint8_t OptionsCours;
    uint8_t PlaceVariable;
    uint8_t Libre1[3];
    int32_t Place;
    int32_t Duree;
    int32_t NombreSemaines;
    int32_t PlaceMemorisee;
    uint32_t Matiere;
    int32_t Ponderation;
    int32_t PonderationT2;
    int32_t TypologieCours;
    int32_t RegroupementCours;
    int32_t OrdrePlacement;
    int32_t ValeurMemorisee;
    int32_t Cles[5];        // keys of index 3, always 0
    uint8_t IndicateurCompactage;
    uint8_t Libre2[3];
    int32_t DonneeServeur;
    uint8_t IndicateurFiche;
    uint8_t Protege;
    TypeChaineCourte<3> Proprietaire;
    uint8_t Libre3[2];
    int32_t Memo;
    uint32_t QuantiteCours;
    TypeChaineCourte<3> UtilisateurModification;
    double DateModification;
    int32_t TraitementModification;
    int32_t Site;
    uint8_t NonTransmis;
    uint8_t Libre4[3];
    int32_t Reserve;
};
static_assert(sizeof(TypeCours) == 152);

inline constexpr int32_t SlotCours = 27;
inline constexpr int32_t TailleReseauCours = 102;
inline constexpr uint32_t CM_VALEURS_PAR_DEFAUT_COURS = 0x80190000u;
// Stored as the last change's operation by the layouts that carry none.
inline constexpr int32_t TraitementConversionCours = static_cast<int32_t>(0x800100FFu);

// TableCours, DefinitionCours, CreerTableCours, LibererTableCours,
// EmpilerCours, DepilerCours, SelectionnerCours (by identifier, index 4),
// CoursCourant (the work record), IdentifiantCours (model/UniteTable.h).
QZ_UNITE_TABLE(Cours, TypeCours)

// Fills `c` with the defaults: simple course, state 3, extracted and
// visible, unplaced (place PlacesParSemaine), subject 1, the weighting of
// value 36000, the course type "Aucun", the default site.
void InitialiserCours(TypeCours& c);
// Outside exclusive mode asks the server (no data); nothing locally.
void ValeursParDefautCours();

// Deletes the current course as a whole. The course operations are not
// built yet: nothing is deleted and nothing is sent; false.
bool SupprimerCoursCourant();

// While set, a local change of a course does not record who made it, when
// and under which operation (UtilisateurModification, DateModification,
// TraitementModification: the connected user's code, the time, the
// innermost operation in progress).
extern bool MarquageModificationCoursSuspendu;

// The rules the table checks on each course when the base is verified.
// A course type of 0 or no live course type: "Impossible d'accèder au type
// no = " and the number; the repair sets "Aucun" and ends the course's
// verification.
class TVerificateurTypologieCours : public TVerificationArticle {
    QZ_CLASSE(TVerificateurTypologieCours)
    TVerificateurTypologieCours() = default;
    TErreur* VerifierArticle(TOptionsVerificationArticle& options) override;
    TResultat* InitialiserOptions(TOptionsVerificationArticle& options) override;
};
// A week outside 1..52 in either week set; the repair cuts both to weeks
// 1 to 52.
class TVerificateurDomainesCours : public TVerificationArticle {
    QZ_CLASSE(TVerificateurDomainesCours)
    TVerificateurDomainesCours() = default;
    TErreur* VerifierArticle(TOptionsVerificationArticle& options) override;
    TResultat* InitialiserOptions(TOptionsVerificationArticle& options) override;
};

// The site a course takes from a site number read (none, 0, when no site
// has it), the number written for a course's site (0 for none), and the
// default site a new course and the older layouts without a site take.
int32_t SiteDuNumero(int32_t numero);
int32_t NumeroDuSite(int32_t site);
int32_t SiteParDefautCours();
