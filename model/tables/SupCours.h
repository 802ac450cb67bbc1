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
// model/tables/SupCours.cpp give every offset), the current one of 102 bytes
// written.
// References travel as identifiers, the memo as its memo number, the site
// as its site number; a reference that cannot be resolved falls back (the
// subject and weightings to record 1, the course type to "Aucun", the
// grouping and memo to none). A course marked NonTransmis is never
// written: its conversion cancels and the writer skips it.
#pragma once

#include "dataclient/CodesTraitement.h"
#include "datastore/Verification.h"
#include "model/frame/UniteTable.h"
#include "runtime/Domaine.h"
#include "runtime/EnsembleTrie.h"

#include <cstdint>
#include <vector>
#include <functional>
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
// Stored as the last change's operation by the layouts that carry none.
inline constexpr int32_t TraitementConversionCours = static_cast<int32_t>(CM_CHANGEMENT_VERSION);

// TableCours, DefinitionCours, CreerTableCours, LibererTableCours,
// EmpilerCours, DepilerCours, SelectionnerCours (by identifier, index 4),
// CoursCourant (the work record), IdentifiantCours (model/frame/UniteTable.h).
QZ_UNITE_TABLE(Cours, TypeCours)

// Fills `c` with the defaults: simple course, state 3, extracted and
// visible, unplaced (place PlacesParSemaine), subject 1, the weighting of
// value 36000, the course type "Aucun", the default site.
void InitialiserCours(TypeCours& c);
// Outside exclusive mode asks the server (no data); nothing locally.
void ValeursParDefautCours();

// ---- Course operations -------------------------------------------------------------
// Each pushes its operation code for its life. Outside exclusive mode
// (client mode) it sends the course's identifier (unless "no course") and
// its block to the data server, whose answer (a course identifier) becomes
// the current course; the changes come back as the server's orders:
//   0x80190100 creation, no course, 28 bytes: subject identifier, duration,
//              number of weeks (int32 each), potential weeks 7, weeks 7,
//              mobile byte, 0
//   0x80190205 course type: type identifier (0 none), weeks 7, 0
//   0x8019020D subject: subject identifier, weeks 7, 0
//   0x80190213 placement, 24 bytes: place, state byte, weeks 7, the flags
//              p4 p5 p6 p7 p8, treatment weeks 7
//   0x8019021D site: site number, weeks 7, 0
//   0x8019021E site of a set, no course: the 12 bytes of 0x8019021D then
//              the set's identifier buffer; answer: int32 count, then the
//              identifier buffer of the courses changed
//   0x80190300 deletion, 16 bytes: whole-course flag, protected states,
//              weeks 7, 7 zero bytes; no answer
//   0x80190301 deletion of a set, no course: the same 16 bytes with 3 zero
//              bytes and an int32 0 at 12, then the set's identifier
//              buffer; answer: int32 count of courses left untouched
//   0x80190501 a resource joins the course, 20 bytes: resource identifier,
//              weeks 7, 5 zero bytes, flag byte, 3 zero bytes; no answer
// In exclusive mode every change is made on the local tables: a change
// over part of a course's weeks separates those weeks into a course of
// their own first (model/placement/SupFractionnementCours.h) and the family is
// compacted afterwards (model/placement/SupCompactageCours.h).

// Needs DroitCreerCours, a live subject and a duration other than 0. Client
// mode: the answered course becomes current and is marked extracted. In
// exclusive mode the course is made locally (InitialiserCours, subject,
// duration, mobile, potential weeks; a mobile course has no weeks and the
// given count, another the given weeks and the count of its potential
// weeks) and becomes current.
[[nodiscard]] bool CreerCours(uint32_t matiere, int32_t duree, int32_t nombreSemaines,
                              const TypeDomaineHebdomadaire& potentiel, const TypeDomaineHebdomadaire& semaines,
                              bool mobile);

// Deletes the current course over `semaines` (`coursEntier`: as a whole;
// `etatsProteges`: bit n protects the courses in state n; `toutesSemaines`
// is not sent). Answers the number of courses left untouched: in client
// mode, where the server answers no count, 0 when the server accepted the
// request and 1 when it refused it; 1 without the right DroitSupprimerCours
// or without a current course. In exclusive mode a child or simple course
// in state 1 or 5 protected by `etatsProteges` stays (counting 0); a course
// goes as a whole (unplaced, then its relations, parent-child relations,
// availability and access records and memo with it) with `coursEntier` or
// when the weeks leave nothing of it (a parent: nothing of its potential
// weeks, none of its weeks locked, and with `etatsProteges` 34 no child in
// state 1 or 5); otherwise the weeks are taken out of it by a period
// change (model/placement/SupDomaineCours.h), a child with nothing to take counting
// 1. A parent goes through its children, and stays while a child of its is
// left. The parent of a deleted child takes its children's weeks.
[[nodiscard]] int32_t SupprimerCoursCourant(const TypeDomaineHebdomadaire& semaines, bool coursEntier,
                                            uint8_t etatsProteges, bool toutesSemaines);
// The same for course `cours` (record number); the course position is
// saved and restored.
[[nodiscard]] int32_t SupprimerCours(uint32_t cours, const TypeDomaineHebdomadaire& semaines, bool coursEntier,
                                     uint8_t etatsProteges);
// Deletes the courses of `ensemble` (record numbers); `nombre` receives the
// server's count of courses left untouched. An empty set does nothing
// (true, 0). Exclusive mode: SupprimerCours on each course (a course gone
// counts 1), under a progress window when there are several.
[[nodiscard]] bool SupprimerEnsembleCours(const TypeEnsembleTrie& ensemble, int32_t& nombre,
                                          const TypeDomaineHebdomadaire& semaines, bool coursEntier,
                                          uint8_t etatsProteges);

// The course type (record number, 0 none), the subject (needs
// DroitModifierCours and a live subject) or the site (record number, 0 none)
// of the current course over `semaines`. In exclusive mode a child or
// simple course that has the value already, or a parent whose children
// differ (OptionsCours 4: course type and site only), is left as it is
// (true); otherwise the course, or each child of a parent, carrying weeks
// among `semaines` is split on them and the course carrying them takes
// the value (a child passes a course type or site on to its parent); a
// mobile unplaced course changes as a whole. The subject skips the locked
// weeks and a protected course. True when a course changed (a child or
// simple course: that one).
[[nodiscard]] bool ModifierTypologieCours(uint32_t typologie, const TypeDomaineHebdomadaire& semaines);
[[nodiscard]] bool ModifierMatiereCours(uint32_t matiere, const TypeDomaineHebdomadaire& semaines);
[[nodiscard]] bool ModifierSiteCours(uint32_t site, const TypeDomaineHebdomadaire& semaines);
// The site of every course of `ensemble`; the set then holds the courses
// the server changed and `nombre` their count (the set is left as it was
// when the request fails). In exclusive mode each course whose site
// differs and whose potential weeks meet `semaines` is changed with
// ModifierSiteCours.
[[nodiscard]] bool ModifierSiteEnsembleCours(TypeEnsembleTrie& ensemble, int32_t& nombre, uint32_t site,
                                             const TypeDomaineHebdomadaire& semaines);

// The duration of the current course over `semaines` (`garderFin`: its
// end stays where it is; `verifier`: the free places are measured by the
// diagnostics). Needs DroitModifierCours, a duration other than 0, weeks
// that meet the course's (its potential weeks for a child or simple course
// in an unplaced state, Domaine otherwise), and TesterModificationDuree
// (model/placement/SupPlacementCours.h) answering 0 or 1; otherwise nothing is sent.
// Client mode:
//   0x80190211 16 bytes: new duration int32, keep-end byte, check byte,
//              weeks 7, 3 zero bytes
// Exclusive mode: the weeks are separated first when the course is only
// partly concerned; then the course (and each child of a parent) takes the
// duration, a placed one moving by old - new duration when keeping its
// end; the family is compacted.
[[nodiscard]] bool ModifierDureeCours(int32_t duree, bool garderFin, bool verifier,
                                      const TypeDomaineHebdomadaire& semaines);

// Places the current course at `place` in state `etat` over `semaines`
// (`semainesTraitement`: the weeks the placement applies to); needs
// DroitModifierCours. p4 is sent as 1 when p5 (force) is set. A course in
// state 1 asked for state 1, 2 or 5, or in state 5 asked for state 2, keeps
// its own state. In exclusive mode the place is examined for the course's
// resources over `semaines` (p6: option, p7: fixed states, p8: ignore bank
// holidays); a placed state is refused unless forced when the weeks meet
// the place's diagnostics (p4) or its occupied weeks; then the course is
// put there (PoserCoursCourant over `semaines`, `semainesTraitement` the
// weeks worked on), the courses in its way being displaced when forced.
[[nodiscard]] bool PlacerCours(int32_t place, uint8_t etat, const TypeDomaineHebdomadaire& semaines, uint8_t p4,
                               uint8_t p5, uint8_t p6, uint8_t p7, uint8_t p8,
                               const TypeDomaineHebdomadaire& semainesTraitement);

// Resource `ressource` (record number) joins the current course over
// `semaines` (`limiter`: only over the weeks in which it is free). Refused
// without a resource or a current course, for a protected room, for a room
// on a protected course without DroitAccesSallesDesCoursProteges, and for
// any other resource on a protected course. In exclusive mode a presence
// change of the resource (model/placement/SupDomaineCours.h) adds the weeks cut to
// the course's potential weeks (a child's: its parent's), creating the
// relations missing.
[[nodiscard]] bool AjouterRessourceAuCoursCourant(uint32_t ressource, const TypeDomaineHebdomadaire& semaines,
                                                  bool limiter);

// The memo of the current course (exclusive mode): an empty text removes a
// memo, another text changes it or creates one. Client mode has no request
// that ties a memo to a course: refused (false, logged).
[[nodiscard]] bool ModifierMemoCours(const std::string& texte);

// The modified weeks of the current course's resources (and of those they
// stand for or contain, model/placement/SupTraiterRessource.h) take (`ajouter` 1) or
// lose (0) the course's Domaine, or, when `semaines` is given, those weeks
// within each relation's weeks (ModifierDomaineModifieRessource,
// model/tables/SupRessource.h). Nothing for a course in an unplaced state unless
// `tousEtats`. The local changes of a course's duration and place run it.
void ActualiserOccupationRessourcesCours(uint8_t ajouter, bool tousEtats,
                                         const TypeDomaineHebdomadaire* semaines = nullptr);

// ---- Queries ---------------------------------------------------------------------------
// The weeks of the current course: Domaine in a placed state (1, 2, 5),
// DomainePotentiel otherwise.
TypeDomaineHebdomadaire SemainesOccupeesCours();
bool EtatPlace(uint8_t etat);
// Of two placement states the one that ranks higher in the order 0, 3, 2,
// 5, 1, 4 (0 the highest).
uint8_t EtatPlacementDominant(uint8_t a, uint8_t b);
// A parent course (current) takes the dominant state of its children
// (starting from 4); written when it differs.
void RecalculerEtatCoursParent();
// Child and simple courses: visible; visible and retained; visible,
// retained and extracted; all.
void StatistiquesCours(int32_t& visibles, int32_t& retenus, int32_t& extraits, int32_t& tous);
// The memo text of the current course (empty without a memo). Mode 1:
// every line break ("\n\r", "\r\n", "\n", "\r", in this order) becomes
// `separateur`; mode 2: the text up to its first "\r" or "\n" (`tronque`
// set when cut); mode 3: line `ligne` (from 0), empty when there is none;
// other modes: the text as it is.
std::string TexteMemoCours(int mode, bool& tronque, int32_t ligne, const std::string& separateur);
// Mode 1 with the separator " ".
std::string TexteMemoCoursSurUneLigne();
// The site of the current course (record number, 0 none).
uint32_t SiteCoursCourant();
// The courses of `site` in record order, each current, until `routine`
// answers true (the result).
bool ParcourirCoursDuSite(uint32_t site, const std::function<bool()>& routine);
// Adds the current course to `ensemble` when it has no site (false: the
// walk goes on).
[[nodiscard]] bool AjouterCoursSansSite(TypeEnsembleTrie& ensemble);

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
    [[nodiscard]] TErreurPossedee VerifierArticle(TOptionsVerificationArticle& options) override;
    TResultat* InitialiserOptions(TOptionsVerificationArticle& options) override;
};
// A week outside 1..52 in either week set; the repair cuts both to weeks
// 1 to 52.
class TVerificateurDomainesCours : public TVerificationArticle {
    QZ_CLASSE(TVerificateurDomainesCours)
    TVerificateurDomainesCours() = default;
    [[nodiscard]] TErreurPossedee VerifierArticle(TOptionsVerificationArticle& options) override;
    TResultat* InitialiserOptions(TOptionsVerificationArticle& options) override;
};

// The site a course takes from a site number read (none, 0, when no site
// has it), the number written for a course's site (0 for none), and the
// default site a new course and the older layouts without a site take.
int32_t SiteDuNumero(int32_t numero);
int32_t NumeroDuSite(int32_t site);
int32_t SiteParDefautCours();

// The date filter of the course walks: true for an unplaced current
// course; for a placed one, when the day of its place falls, in one of the
// weeks of its Domaine (taken from week 1 upwards), between the two dates,
// both included (weeks counted from the base's first date).
bool CoursCourantEntreDeuxDates(TDateTime date1, TDateTime date2);

// Writes the 7 bytes of the weeks `d` at `p` (the weeks of a request).
void PoserSemaines(uint8_t* p, const TypeDomaineHebdomadaire& d);

// Writes the current course record back to its table (local tables) and
// marks it changed.
void EcrireCoursCourant();

// The record number of the current course, or, for a parent, those of its
// children; empty without a current course. The course position is kept
// as the walk of the children keeps it.
std::vector<uint32_t> CoursCourantOuSesFils();
