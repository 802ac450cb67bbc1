/*
 * Converts course records between their network layouts and the local record, defines the course
 * table's indexes and hooks, and carries out the operations on courses. An operation usually works
 * on the current course: it checks rights and references, builds a byte block and gives it to
 * ExecuterChangement with a lambda that does the same work on the local tables. Splitting, merging
 * and deleting move the current position, so the local code copies the record and keeps its number
 * before such steps. EcrireCoursCourant writes a changed record and reports it to the model
 * services.
 */
#include "model/tables/SupCours.h"

// In exclusive mode the course operations change the local tables through
// the placement engine (model/placement/AppelsDesTables.h lists why).
#include "model/placement/AppelsDesTables.h"
#include "model/settings/SupDroits.h"
#include "model/tables/SupDisponibiliteCours.h"
#include "model/tables/SupRelationCours.h"
#include "localisation/Traduction.h"
#include "runtime/InterfaceUtilisateur.h"
#include "model/tables/SupProtection.h"
#include "model/tables/SupRelationParenteCours.h"
#include "model/tables/SupRessource.h"
#include "runtime/Journal.h"
#include "datastore/Verification.h"
#include "messaging/AdministrationUtilisateurs.h"
#include "model/frame/ServicesModele.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/tables/SupMatiere.h"
#include "model/tables/SupMemoCours.h"
#include "model/settings/SupParametre.h"
#include "model/tables/SupPonderation.h"
#include "model/tables/SupRegroupementCours.h"
#include "model/tables/SupRelationCours.h"
#include "model/tables/SupTypologieCours.h"
#include "model/frame/ChangementModele.h"
#include "runtime/Comparai.h"
#include "runtime/Erreur.h"
#include "runtime/Octets.h"
#include "runtime/SysUtils.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {
namespace cours {

// Offset of a TypeCours field as the signed 32-bit value used in the field rows and index
// segments. It is undefined again after Definir, so the one-letter name stays inside this part of
// the file.
#define C(champ) static_cast<int32_t>(offsetof(TypeCours, champ))

// ---- Current layout (102 bytes) ---------------------------------------------------
// The memo (74) and the site (98) travel as numbers of their own, written
// by the conversion.
const std::vector<TChampReseau> ChampsCourants = {
    ChampOctet(0, C(GenreCours)),
    ChampOctet(1, C(EtatPlacement)),
    ChampOctets(2, 7, C(Domaine)),
    ChampOctets(9, 7, C(DomainePotentiel)),
    ChampOctet(16, C(Mobile)),
    ChampOctet(17, C(OptionsCours)),
    ChampOctet(18, C(PlaceVariable)),
    ChampCardinal(19, 2, C(Place), 4),
    ChampCardinal(21, 2, C(Duree), 4),
    ChampCardinal(23, 2, C(NombreSemaines), 4),
    ChampZero(25, 2),
    ChampReference(27, SlotMatiere, C(Matiere)),
    ChampReference(31, SlotPonderation, C(Ponderation)),
    ChampReference(35, SlotPonderation, C(PonderationT2)),
    ChampReference(39, SlotTypologieCours, C(TypologieCours)),
    ChampZero(43, 4),
    ChampReference(47, SlotRegroupementCours, C(RegroupementCours)),
    ChampEntier(51, 4, C(OrdrePlacement)),
    ChampZero(55, 4),
    ChampZero(59, 5),
    ChampEntier(64, 4, C(DonneeServeur)),
    ChampZero(68, 1),
    ChampOctet(69, C(Protege)),
    ChampTexte(70, 3, C(Proprietaire)),
    ChampCardinal(78, 4, C(QuantiteCours)),
    ChampTexte(82, 3, C(UtilisateurModification)),
    ChampReel(86, C(DateModification)),
    ChampEntier(94, 4, C(TraitementModification)),
};
// These two four-byte numbers fill places the rows leave open: 74 to 77 lies between Proprietaire,
// which ends at 73, and QuantiteCours at 78, and 98 to 101 closes the 102 bytes.
constexpr int32_t MemoCourant = 74;
constexpr int32_t SiteCourant = 98;

// ---- Older layouts (read only) ------------------------------------------------------

struct TAncienne {
    const char* Classe;
    // Passed on unchanged to the TDispositionReseau that Dispositions builds for the layout.
    TBorneVersion Borne;
    // Length in bytes of the network record, given both to the disposition and to ChampsVersLocal.
    int32_t Taille;
    std::vector<TChampReseau> Champs;
    bool DepuisDefauts;       // starts from InitialiserCours, else from the record as it is
    bool SecondePonderation;  // carries the second weighting
    bool TypeTesteZero;       // a course-type identifier of 0 or less is "Aucun" at once
    bool SemainesDuDomaine;   // one week set for both, NombreSemaines its count (2048)
    bool MobileCalcule;       // Mobile when NombreSemaines differs from the potential weeks' count
    bool OptionsDrapeau;      // the options byte is a flag: 2 when set
    int32_t MemoTexte;        // offset of the memo's text (34 bytes), -1 none
    int32_t MemoNumero;       // offset of the memo's number, -1 none
    // Tell which modification marks the layout carries itself. VersLocalAncien fills in a missing
    // one with the current user, the present time or TraitementConversionCours.
    bool AUtilisateur, ADate, ATraitement;
    bool SiteParDefaut;       // takes the default site
};

// Rows common to the older layouts, whose offsets differ. A negative `potentiel` leaves the
// potential weeks out: the 2048 layout does so and gets them from Domaine through
// SemainesDuDomaine.
std::vector<TChampReseau> Debut(int32_t etat, int32_t domaine, int32_t potentiel, int32_t place, int32_t duree)
{
    std::vector<TChampReseau> v = {ChampOctet(etat, C(EtatPlacement)), ChampOctets(domaine, 7, C(Domaine)),
                                   ChampCardinal(place, 2, C(Place), 4), ChampCardinal(duree, 2, C(Duree), 4)};
    if (potentiel >= 0)
        v.push_back(ChampOctets(potentiel, 7, C(DomainePotentiel)));
    return v;
}

// Lets Anciennes spell a layout as a sum of row groups. The left side is taken by value, so it can
// be extended and returned without changing the group it came from.
std::vector<TChampReseau> operator+(std::vector<TChampReseau> a, const std::vector<TChampReseau>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// GenreCours 0, EtatPlacement 1, Domaine 2, DomainePotentiel 9, Mobile 17,
// the byte 18 (options from 302 on, else PlaceVariable), Place 20, Duree
// 22, NombreSemaines 24, subject 28, weighting 32.
std::vector<TChampReseau> Debut3(bool options)
{
    std::vector<TChampReseau> v = {ChampOctet(0, C(GenreCours)),
                                   ChampCardinal(24, 2, C(NombreSemaines), 4),
                                   ChampOctet(17, C(Mobile)),
                                   ChampReference(28, SlotMatiere, C(Matiere)),
                                   ChampReference(32, SlotPonderation, C(Ponderation))};
    // With options, OptionsCours takes byte 18 and PlaceVariable moves to 19. The 301 layout has
    // no options byte, so its OptionsCours stays at the 0 set by InitialiserCours.
    if (options) {
        v.push_back(ChampOctet(18, C(OptionsCours)));
        v.push_back(ChampOctet(19, C(PlaceVariable)));
    } else {
        v.push_back(ChampOctet(18, C(PlaceVariable)));
    }
    return Debut(1, 2, 9, 20, 22) + v;
}

std::vector<TChampReseau> Fin(int32_t ordre, int32_t donnee, int32_t protege)
{
    std::vector<TChampReseau> v = {ChampEntier(ordre, 4, C(OrdrePlacement)), ChampEntier(donnee, 4, C(DonneeServeur))};
    // A negative `protege` means the layout has neither protection byte nor owner. Otherwise the
    // owner follows the byte directly: 69 puts Protege at 69 and Proprietaire at 70.
    if (protege >= 0) {
        v.push_back(ChampOctet(protege, C(Protege)));
        v.push_back(ChampTexte(protege + 1, 3, C(Proprietaire)));
    }
    return v;
}

// This and the next helpers return small vectors, not single rows, so that operator+ can chain
// them.
std::vector<TChampReseau> Type(int32_t o) { return {ChampReference(o, SlotTypologieCours, C(TypologieCours))}; }
std::vector<TChampReseau> Regroupement(int32_t o)
{
    return {ChampReference(o, SlotRegroupementCours, C(RegroupementCours))};
}
std::vector<TChampReseau> SecondePonderation(int32_t o)
{
    return {ChampReference(o, SlotPonderation, C(PonderationT2))};
}
std::vector<TChampReseau> Quantite(int32_t o) { return {ChampCardinal(o, 4, C(QuantiteCours))}; }
std::vector<TChampReseau> Modification(int32_t utilisateur, int32_t date)
{
    return {ChampTexte(utilisateur, 3, C(UtilisateurModification)), ChampReel(date, C(DateModification))};
}

const std::vector<TAncienne>& Anciennes()
{
    // Built on the first call and kept for the rest of the run. VersLocalDisposition and
    // Dispositions address the entries by position, so an entry's place ties it to its converter.
    // The trailing values follow the order of TAncienne: for TNetCours300 they say that it starts
    // from the defaults, computes Mobile, has no memo, and carries user and date but no operation.
    static const std::vector<TAncienne> a = {
        {"TNetCours2048", {2, 0, 48}, 64,
         Debut(7, 0, -1, 8, 10) +
             std::vector<TChampReseau>{ChampReference(16, SlotMatiere, C(Matiere)),
                                       ChampReference(20, SlotPonderation, C(Ponderation))} +
             Type(24) + Fin(36, 56, -1),
         true, false, false, true, false, false, -1, -1, false, false, false, false},
        {"TNetCours20119", {2, 0, 119}, 76,
         Debut(15, 0, 7, 16, 18) +
             std::vector<TChampReseau>{ChampCardinal(20, 2, C(NombreSemaines), 4),
                                       ChampReference(24, SlotMatiere, C(Matiere)),
                                       ChampReference(28, SlotPonderation, C(Ponderation))} +
             Type(32) + Fin(44, 64, 69),
         true, false, false, false, true, false, -1, -1, false, false, false, false},
        {"TNetCours300", {3, 0, 0}, 88,
         Debut(15, 0, 7, 16, 18) +
             std::vector<TChampReseau>{ChampCardinal(20, 2, C(NombreSemaines), 4),
                                       ChampReference(24, SlotMatiere, C(Matiere)),
                                       ChampReference(28, SlotPonderation, C(Ponderation))} +
             Type(32) + Fin(44, 64, 69) + Modification(74, 80),
         true, false, false, false, true, false, -1, -1, true, true, false, false},
        {"TNetCours301", {3, 0, 1}, 108, Debut3(false) + Type(36) + Fin(44, 64, 69), true, false, false, false,
         false, false, 74, -1, false, false, false, false},
        {"TNetCours302", {3, 0, 2}, 108, Debut3(true) + Type(36) + Fin(44, 64, 69), true, false, false, false,
         false, true, 74, -1, false, false, false, false},
        {"TNetCours305", {3, 0, 5}, 112, Debut3(true) + Type(36) + Fin(44, 64, 69) + Quantite(108), true, false,
         false, false, false, true, 74, -1, false, false, false, false},
        {"TNetCours306", {3, 0, 6}, 192,
         Debut3(true) + Type(36) + Fin(44, 64, 69) + Quantite(108) + Modification(112, 120), true, false, false,
         false, false, true, 74, -1, true, true, false, false},
        {"TNetCours3012", {3, 0, 12}, 192,
         Debut3(true) + Type(36) + Regroupement(44) + Fin(48, 68, 73) + Quantite(112) + Modification(116, 120),
         false, false, false, false, false, true, 78, -1, true, true, false, true},
        {"TNetCours3027", {3, 0, 27}, 200,
         Debut3(true) + SecondePonderation(36) + Type(40) + Regroupement(48) + Fin(52, 72, 77) + Quantite(116) +
             Modification(120, 128),
         false, true, true, false, false, true, 82, -1, true, true, false, true},
        {"TNetCours317", {3, 1, 7}, 200,
         Debut3(true) + SecondePonderation(36) + Type(40) + Regroupement(48) + Fin(52, 72, 77) + Quantite(116) +
             Modification(120, 128),
         false, true, true, false, false, false, 82, -1, true, true, false, true},
        {"TNetCours4099", {4, 0, 99}, 103,
         Debut3(true) + SecondePonderation(36) + Type(40) + Regroupement(48) + Fin(52, 69, 74) + Quantite(83) +
             Modification(87, 91) + std::vector<TChampReseau>{ChampEntier(99, 4, C(TraitementModification))},
         false, true, true, false, false, false, -1, 79, true, true, true, true},
    };
    return a;
}

// ---- Resolutions shared by every layout -----------------------------------------------

int32_t TypologieAucun()
{
    return static_cast<int32_t>(TypologieCoursAucun());
}

// Before the rows: what an unresolved reference falls back to (a reference
// row leaves the field as it is when no record has the identifier).
void PoserReplis(TypeCours& c)
{
    // In VersLocalAncien this runs after InitialiserCours and replaces the subject, weighting and
    // type set there. It must come before the rows are read, or it would wipe out references that
    // were resolved.
    c.Matiere = 1;
    c.Ponderation = 1;
    c.PonderationT2 = 1;
    c.TypologieCours = TypologieAucun();
    c.RegroupementCours = 0;
}

// After the rows: record numbers out of their table fall back too.
void ControlerReferences(TypeCours& c, const uint8_t* reseau, int32_t typeDecalage, bool typeTesteZero)
{
    // The number of records is the upper bound. With 4 weightings, 4 is kept while 0, -1 and 5 all
    // become 1.
    const auto ponderations = static_cast<int32_t>(TablePonderation().Nombre());
    if (c.Ponderation <= 0 || c.Ponderation > ponderations)
        c.Ponderation = 1;
    if (c.PonderationT2 <= 0 || c.PonderationT2 > ponderations)
        c.PonderationT2 = 1;
    // The test reads the identifier from the raw network bytes, because the converted field holds
    // a local record number and no longer tells what was sent. The type sits at 39 in the current
    // layout and at 40 in the older ones that ask for this test.
    if (typeTesteZero && LireI32(reseau + typeDecalage) <= 0)
        c.TypologieCours = TypologieAucun();
    if (c.TypologieCours > static_cast<int32_t>(TableTypologieCours().Nombre()))
        c.TypologieCours = TypologieAucun();
}

// The record number of the memo of that number, 0 when none.
int32_t MemoDuNumero(uint32_t numero)
{
    if (numero == 0 || !TableMemos().Existe())
        return 0;
    // The selection moves the current memo, so it is done between a push and a pop, and the record
    // number is read before the pop.
    EmpilerMemo();
    const int32_t n = SelectionnerMemo(numero) ? static_cast<int32_t>(TableMemos().NumeroCourant()) : 0;
    DepilerMemo();
    return n;
}

// A memo carried as text: a non-empty one is created and linked (linked
// only where the creation makes it current, in exclusive mode).
int32_t MemoDuTexte(const uint8_t* texte)
{
    // A short string is a length byte followed by its characters, so a capacity of 33 matches the
    // 34 bytes set aside for the memo.
    const std::string t = LireChaineCourte(texte, 33);
    if (t.empty() || !TableMemos().Existe())
        return 0;
    EmpilerMemo();
    int32_t n = 0;
    // CreerMemo stands first in the condition, so the memo is created in both modes; only the link
    // depends on exclusive mode.
    if (CreerMemo(t) && EnModeExclusif())
        n = static_cast<int32_t>(TableMemos().NumeroCourant());
    DepilerMemo();
    return n;
}

// Brings a record in the current layout into the local one. The order matters: fallbacks first,
// then the rows, then the check of the references, then the fields that no row covers. The
// identifier comes from the caller, as the layout does not carry it.
bool VersLocalCourant(const void* source, void* destination, int32_t identifiant, uint8_t genre)
{
    const auto* r = static_cast<const uint8_t*>(source);
    auto& c = *static_cast<TypeCours*>(destination);
    PoserReplis(c);
    if (!ChampsVersLocal(ChampsCourants, r, TailleReseauCours, &c, sizeof c))
        return false;
    ControlerReferences(c, r, 39, true);
    // Genre 0 is a creation, where Extrait starts at 0. On a change the local Extrait is kept,
    // since no row writes it.
    if (genre == 0)
        c.Extrait = 0;
    c.Memo = MemoDuNumero(LireU32(r + MemoCourant));
    c.Site = SiteDuNumero(LireI32(r + SiteCourant));
    // VersReseauCourant refuses a record whose NonTransmis is 1, so clearing the mark lets a
    // received course be sent again.
    c.NonTransmis = 0;
    c.Reserve = 0;
    c.Identifiant = identifiant;
    return true;
}

bool VersReseauCourant(const void* source, void* destination, int32_t, uint8_t)
{
    const auto& c = *static_cast<const TypeCours*>(source);
    if (c.NonTransmis == 1)
        return false;
    auto* r = static_cast<uint8_t*>(destination);
    if (!ChampsVersReseau(ChampsCourants, &c, sizeof c, r, TailleReseauCours))
        return false;
    // Replaces what the reference row wrote at 39. A type whose identifier comes back as 0 is sent
    // as the type of record 1, while a TypologieCours of 0 is sent as 0.
    int32_t type = 0;
    if (c.TypologieCours != 0) {
        type = IdentifiantTypologieCours(static_cast<uint32_t>(c.TypologieCours));
        if (type == 0)
            type = IdentifiantTypologieCours(1);
    }
    PoserI32(r + 39, type);
    // A memo travels by its NumeroMemo, because c.Memo is a record number of the local table. It
    // is sent as 0 when there is no memo or its record cannot be read.
    uint32_t memo = 0;
    if (c.Memo > 0 && TableMemos().Existe()) {
        TypeMemo m{};
        if (XiLire(TableMemos().Handle(), static_cast<uint32_t>(c.Memo), &m))
            memo = m.NumeroMemo;
    }
    PoserU32(r + MemoCourant, memo);
    PoserI32(r + SiteCourant, NumeroDuSite(c.Site));
    return true;
}

// One routine serves all the older layouts, steered by the fields of TAncienne. The rows are read
// first and the corrections come after, since several of them work on values just read, such as
// Ponderation, NombreSemaines and OptionsCours.
bool VersLocalAncien(const TAncienne& a, const uint8_t* r, TypeCours& c, int32_t identifiant)
{
    // Without this, a field that the layout does not carry and no later step sets keeps the value
    // it had in the destination record.
    if (a.DepuisDefauts)
        InitialiserCours(c);
    PoserReplis(c);
    if (!ChampsVersLocal(a.Champs, r, a.Taille, &c, sizeof c))
        return false;
    ControlerReferences(c, r, 40, a.TypeTesteZero); // the layouts that test it carry the type at 40
    if (!a.SecondePonderation) {
        // A layout with a single weighting gives it to one of the two fields. A received weighting
        // 3 becomes Ponderation 1 and PonderationT2 3 when ActivationCFA is set, and Ponderation 3
        // and PonderationT2 1 when it is not.
        if (ParametresBase().ActivationCFA) {
            c.PonderationT2 = c.Ponderation;
            c.Ponderation = 1;
        } else {
            c.PonderationT2 = 1;
        }
    }
    if (a.SemainesDuDomaine) {
        c.DomainePotentiel = c.Domaine;
        c.NombreSemaines = TMethodesDomaine::NombreSemaines(c.Domaine);
    }
    // A course held in 10 of its 30 potential weeks becomes mobile, and one held in all 30 becomes
    // fixed.
    if (a.MobileCalcule)
        c.Mobile = c.NombreSemaines != TMethodesDomaine::NombreSemaines(c.DomainePotentiel) ? 1 : 0;
    if (a.OptionsDrapeau)
        c.OptionsCours = c.OptionsCours != 0 ? 2 : 0;
    // The layouts with neither offset (2048, 20119 and 300) start from InitialiserCours, so their
    // Memo stays 0.
    if (a.MemoTexte >= 0)
        c.Memo = MemoDuTexte(r + a.MemoTexte);
    else if (a.MemoNumero >= 0)
        c.Memo = MemoDuNumero(LireU32(r + a.MemoNumero));
    if (!a.AUtilisateur)
        c.UtilisateurModification.Affecter(CodeUtilisateurCourant());
    if (!a.ADate)
        c.DateModification = Now();
    if (!a.ATraitement)
        c.TraitementModification = TraitementConversionCours;
    // No older layout carries a site. Those that start from InitialiserCours already have the
    // default one; the others (3012, 3027, 317 and 4099) get it here.
    if (a.SiteParDefaut)
        c.Site = SiteParDefautCours();
    c.NonTransmis = 0;
    c.Reserve = 0;
    c.Identifiant = identifiant;
    return true;
}

// Binds one entry of Anciennes at compile time, which gives each older layout a converter with the
// same signature as VersLocalCourant. The last argument, the genre, plays no part for these
// layouts.
template <std::size_t I>
bool VersLocalDisposition(const void* source, void* destination, int32_t identifiant, uint8_t)
{
    return VersLocalAncien(Anciennes()[I], static_cast<const uint8_t*>(source),
                           *static_cast<TypeCours*>(destination), identifiant);
}

template <std::size_t... I>
std::vector<TDispositionReseau> Dispositions(std::index_sequence<I...>)
{
    // The pack expands to one entry per older layout, in the order of Anciennes, each with its
    // version bound. The current layout is added last, with an empty bound and a first argument of
    // false.
    std::vector<TDispositionReseau> d = {TDispositionReseau(true, Anciennes()[I].Borne, Anciennes()[I].Taille,
                                                            VersLocalDisposition<I>, Anciennes()[I].Classe,
                                                            Anciennes()[I].Champs)...};
    d.emplace_back(false, TBorneVersion{}, TailleReseauCours, VersLocalCourant, "TNetCours", ChampsCourants);
    return d;
}

// Every local change of a course records who made it, when, and under
// which operation.
void MarquerModification(uint8_t genre, int32_t)
{
    TTableModele& t = TableCours();
    // A deletion (genre 2) gets no marks. MarquageModificationCoursSuspendu lets other code change
    // courses without altering their author, date or operation.
    if (genre == 2 || MarquageModificationCoursSuspendu || !t.Existe() || t.NumeroCourant() == 0)
        return;
    TypeCours& c = CoursCourant();
    c.UtilisateurModification.Affecter(CodeUtilisateurCourant());
    c.DateModification = Now();
    c.TraitementModification = static_cast<int32_t>(ServicesModele().TraitementCourant());
    // The marks reach the table only through this write, which is not itself reported with
    // MarquerArticleModifie.
    XiModifier(t.Handle());
}

// Every resource of the current course over all weeks joins the resources
// whose occupation values are computed again.
void MarquerRessourcesDuCoursCourant()
{
    ParcourirRessourcesDuCours(AjouterRessourceEtGroupeDeSalles, true, TypeDomaineHebdomadaire{}, true);
}

TDefinitionTable Definir()
{
    TDefinitionTable d;
    d.Nom = ".CRS";
    d.Slot = SlotCours;
    d.TailleLocale = sizeof(TypeCours);
    // These segments serve several of the indexes below; sharing them keeps the leading order of
    // indexes 1 and 3 the same.
    const TSegmentIndex visible{C(Visible), 1, ComparerOctetsInverse};
    const TSegmentIndex retenu{C(Retenu), 1, ComparerOctetsInverse};
    const TSegmentIndex extrait{C(Extrait), 1, ComparerOctetsInverse};
    const TSegmentIndex genre{C(GenreCours), 1, ComparerOctets};
    // Cles is taken as a row of four-byte values, so cle(3) lies 12 bytes after its start.
    auto cle = [](int i) { return TSegmentIndex{C(Cles) + 4 * i, 4, ComparerEntiers32}; };
    // Indexes are numbered from 1 in this order. IndexIdentifiant names the fourth, on
    // Identifiant, so an entry inserted before it would shift that number. The two text segments
    // span 4 bytes: the length byte and three characters.
    d.Index = {
        {{visible, retenu, extrait, {C(EtatPlacement), 1, ComparerOctets}, genre,
          {C(OrdrePlacement), 4, ComparerEntiers32}},
         false},
        {{{C(Matiere), 4, ComparerCardinaux}}, false},
        {{visible, retenu, extrait, cle(0), cle(1), cle(2), genre, cle(3), cle(4)}, false},
        {{{C(Identifiant), 4, ComparerEntiers32}}, false},
        {{visible, extrait, {C(Place), 4, ComparerCardinaux}}, false},
        {{{C(UtilisateurModification), 4, ComparerChainesCourtes}}, false},
        {{genre}, false},
        {{{C(Proprietaire), 4, ComparerChainesCourtes}, {C(Protege), 1, ComparerOctets}}, false},
    };
    d.IndexIdentifiant = 4;
    // Must equal the number of entries in Anciennes, now 11. A smaller count leaves the last
    // layouts without a converter, and a larger one reads past the end of the vector.
    d.Dispositions = Dispositions(std::make_index_sequence<11>{});
    d.VersReseau = VersReseauCourant;
    d.CreationsParDefaut = ValeursParDefautCours;
    d.ModificationSignalee = MarquerModification;
    // The resources of a course (and their room groups) wait for their
    // occupation values: before a change or a deletion, after a creation.
    d.AvantModification = [](const uint8_t*, void*, uint8_t genre) {
        if (genre != 0)
            MarquerRessourcesDuCoursCourant();
    };
    d.ApresModification = [](const uint8_t*, void*, uint8_t genre) {
        if (genre == 0)
            MarquerRessourcesDuCoursCourant();
    };
    d.Verificateurs = {[]() -> TVerificationArticle* { return new TVerificateurTypologieCours; },
                       []() -> TVerificationArticle* { return new TVerificateurDomainesCours; }};
    return d;
}

#undef C

} // namespace cours
} // namespace

QZ_DEFINIR_UNITE_TABLE(Cours, TypeCours, cours::Definir)

bool MarquageModificationCoursSuspendu = false;

QZ_DEFINIR_CLASSE_ABSTRAITE(TVerificateurTypologieCours, TVerificationArticle)
QZ_DEFINIR_CLASSE_ABSTRAITE(TVerificateurDomainesCours, TVerificationArticle)

TErreurPossedee TVerificateurTypologieCours::VerifierArticle(TOptionsVerificationArticle&)
{
    TTableModele& types = TableTypologieCours();
    // Reading the record is the real test: a positive type number whose record cannot be read
    // fails as well. A null result means the course passes.
    const int32_t type = CoursCourant().TypologieCours;
    TypeTypologieCours r{};
    if (type > 0 && types.Existe() && XiLire(types.Handle(), static_cast<uint32_t>(type), &r))
        return nullptr;
    return TErreurPossedee(new TErreur("Impossible d'acc\xE8" "der au type no = " + std::to_string(type)));
}

TResultat* TVerificateurTypologieCours::InitialiserOptions(TOptionsVerificationArticle& options)
{
    // The correction happens here: the current course takes the \"Aucun\" type and is written. Its
    // type then has to be a readable record for the check above to pass.
    options.Repeter = false;
    TTableModele& t = TableCours();
    CoursCourant().TypologieCours = cours::TypologieAucun();
    if (XiModifier(t.Handle()))
        ServicesModele().MarquerArticleModifie(1, t.NumeroTable());
    return nullptr;
}

namespace {
namespace cours {

// The check and the correction of the weeks both intersect with this one set, so a corrected
// course meets the test that it failed before.
const TypeDomaineHebdomadaire& Semaines52()
{
    static const TypeDomaineHebdomadaire d = TypeDomaineHebdomadaire::Tout();
    return d;
}

} // namespace cours
} // namespace

TErreurPossedee TVerificateurDomainesCours::VerifierArticle(TOptionsVerificationArticle&)
{
    const TypeCours& c = CoursCourant();
    // Intersecting with the allowed weeks leaves a set unchanged exactly when it has no week
    // outside them, so the equality is a test of containment. Both week sets of the course must
    // pass.
    if (c.Domaine * cours::Semaines52() == c.Domaine && c.DomainePotentiel * cours::Semaines52() == c.DomainePotentiel)
        return nullptr;
    return TErreurPossedee(new TErreur("Probl\xE8" "me avec du domaine cours ou potentiel non compris dans [1..52]"));
}

TResultat* TVerificateurDomainesCours::InitialiserOptions(TOptionsVerificationArticle&)
{
    TTableModele& t = TableCours();
    TypeCours& c = CoursCourant();
    c.Domaine = c.Domaine * cours::Semaines52();
    c.DomainePotentiel = c.DomainePotentiel * cours::Semaines52();
    if (XiModifier(t.Handle()))
        ServicesModele().MarquerArticleModifie(1, t.NumeroTable());
    return nullptr;
}

void InitialiserCours(TypeCours& c)
{
    // A raw fill clears the whole record, padding included. Fields not set below therefore start
    // at 0: duration, week sets, memo, protection and modification marks among them.
    std::memset(static_cast<void*>(&c), 0, sizeof c);
    // Genre 2 is a simple course, with neither parent nor children; 0 is a parent and 1 a child.
    c.GenreCours = 2;
    c.EtatPlacement = 3;
    c.Extrait = 1;
    c.Visible = 1;
    // NbPlaces is the value used for a course without a place: SupprimerEntier passes it when it
    // takes a course off the timetable, and IsolerSemaines tests for it.
    c.Place = static_cast<int32_t>(NbPlaces);
    c.Matiere = 1;
    c.Ponderation = static_cast<int32_t>(PonderationUnite());
    c.TypologieCours = cours::TypologieAucun();
    c.Site = SiteParDefautCours();
}

void ValeursParDefautCours()
{
    // The local lambda is empty, so in exclusive mode no default course is made.
    TableCours().CreerParDefaut(CM_VALEURS_PAR_DEFAUT_COURS, [] {});
}

int32_t SiteDuNumero(int32_t numero)
{
    // The result stays 0 unless the search writes a site; what the search returns is not looked
    // at.
    uint32_t site = 0;
    InstanceSites().ChercherSiteParNumero(static_cast<uint32_t>(numero), site, 1);
    return static_cast<int32_t>(site);
}

int32_t NumeroDuSite(int32_t site)
{
    return site > 0 ? static_cast<int32_t>(InstanceSites().NumeroDuSite(static_cast<uint32_t>(site))) : 0;
}

int32_t SiteParDefautCours()
{
    return static_cast<int32_t>(InstanceSites().SiteParDefaut(0));
}

// ---- Course operations -------------------------------------------------------------

namespace {
namespace cours {

// The members of a set, in order.
std::vector<uint32_t> NumerosDe(const TypeEnsembleTrie& e)
{
    // Working from a copy lets the caller empty or refill the set while it goes through the
    // numbers, as ModifierSiteEnsembleCours does. Members of the set are indexed from 1.
    std::vector<uint32_t> n;
    for (int32_t i = 1; i <= e.Nombre; ++i)
        n.push_back(e[i]);
    return n;
}

bool CoursCourantPresent()
{
    // The guard that operations take before they touch CoursCourant(): the table must exist and
    // its position must not be 0.
    TTableModele& t = TableCours();
    return t.Existe() && t.NumeroCourant() != 0;
}

// The placement on the local tables: the place is examined for the
// course's resources over the weeks; a placed state is refused, unless
// forced, when the weeks meet the diagnostics of the place (`diagnostics`)
// or its occupied weeks.
bool PlacerCoursLocalement(int32_t place, uint8_t etat, const TypeDomaineHebdomadaire& semaines, bool diagnostics,
                           bool forcer, uint8_t option, uint8_t etatsFixes, uint8_t ignorerFeries,
                           const TypeDomaineHebdomadaire& semainesTraitement)
{
    const TypePoidsPlacement poids;
    // Diagnostics can be used only when the object exists; if it does not, the test below falls
    // back on the forbidden weeks held by ValPlaces().
    const bool avecDiagnostics = diagnostics && Diagnostics() != nullptr;
    // The evaluation has to come first, because the test below reads its findings for the same
    // weeks.
    EvaluerCours(avecDiagnostics, false, false, semaines, poids, option, etatsFixes, ignorerFeries != 0);
    if (EtatPlace(etat) && !forcer) {
        const TypeDomaineHebdomadaire genees =
            avecDiagnostics ? Diagnostics()->SemainesEnsemble1(place, 0) + Diagnostics()->SemainesEnsemble2(place, 0)
                            : ValPlaces().SemainesInterdites(place);
        // For weeks 4, 5 and 6 and disturbed weeks 6 and 9, the intersection is week 6, so the
        // placement is refused before anything has been changed.
        if (!(semaines * genees).EstVide())
            return false;
    }
    PlacementInteractif = 1;
    static_cast<void>(PoserCoursCourant(etat, semainesTraitement, poids, option, etatsFixes, ignorerFeries != 0,
                                        semaines, place, nullptr, false));
    ServicesModele().SignalerModificationSession();
    // Done after the placement: with `tousEtats` false the call acts only on a placed course, and
    // it reads the state and weeks just set.
    ActualiserOccupationRessourcesCours(1, false);
    return true;
}

// A request about courses, under the waiting window; its 4-byte answer
// names the course made current.
TChangementModele RequeteCours(uint32_t code, std::span<const uint8_t> bloc)
{
    TChangementModele c = RequeteCreation(TableCours(), code, bloc);
    c.FenetreAttente = true;
    return c;
}
// The same about the current course, named by its identifier (0 sends
// nothing).
TChangementModele RequeteCoursCourant(uint32_t code, std::span<const uint8_t> bloc)
{
    TChangementModele c = RequeteCours(code, bloc);
    c.Parametre = TableCours().IdentifiantCourant();
    c.Nomme = true;
    return c;
}

// The 12-byte block of a field change over weeks.
std::vector<uint8_t> BlocChamp(int32_t valeur, const TypeDomaineHebdomadaire& semaines)
{
    // Bytes 0 to 3 hold the value and 4 to 10 the seven bytes of the week set; byte 11 stays 0.
    std::vector<uint8_t> b(12, 0);
    PoserI32(b.data(), valeur);
    PoserSemaines(b.data() + 4, semaines);
    return b;
}

// ---- Local changes (exclusive mode) ---------------------------------------------

using D = TypeDomaineHebdomadaire;

// The fields that share one path of change. ValeurChamp and PoserChamp carry them all as uint32_t,
// so ChangerChampLocalement can compare and set them alike; the subject has extra rules there and
// in IsolerSemaines.
enum class TChampCours { Typologie, Matiere, Site };

uint32_t ValeurChamp(const TypeCours& c, TChampCours champ)
{
    switch (champ) {
    case TChampCours::Typologie:
        return static_cast<uint32_t>(c.TypologieCours);
    case TChampCours::Matiere:
        return c.Matiere;
    case TChampCours::Site:
        return static_cast<uint32_t>(c.Site);
    }
    return 0;
}

void PoserChamp(TypeCours& c, TChampCours champ, uint32_t valeur)
{
    switch (champ) {
    case TChampCours::Typologie:
        c.TypologieCours = static_cast<int32_t>(valeur);
        break;
    case TChampCours::Matiere:
        c.Matiere = valeur;
        break;
    case TChampCours::Site:
        c.Site = static_cast<int32_t>(valeur);
        break;
    }
}

// Makes current the course that carries `semaines` of the current course,
// separating them into a course of their own when they are only part of
// its weeks; false when the course is left alone.
bool IsolerSemaines(const D& semaines, TChampCours champ)
{
    TTableModele& t = TableCours();
    const TypeCours c = CoursCourant();
    // Weeks outside 1 to 52 are dropped first; if none is left there is nothing to isolate.
    const D w = semaines * D::Intervalle(1, 52);
    if (w.EstVide())
        return false;
    if (champ == TChampCours::Matiere) {
        // A mobile course that is not placed is not split for a change of subject: it is taken
        // whole, whichever weeks were asked for.
        if (c.Mobile != 0 && !EtatPlace(c.EtatPlacement))
            return true;
        // The weeks counted as the course's own are the potential ones for a fixed or unplaced
        // course and the actual ones for a placed mobile one. A request that misses them leaves
        // the course alone.
        const D& siens = !EtatPlace(c.EtatPlacement) || c.Mobile == 0 ? c.DomainePotentiel : c.Domaine;
        if ((w * siens).EstVide())
            return false;
    } else {
        // For the type and the site it is the missing place, not the state, that makes a mobile
        // course be taken whole.
        if (c.Mobile != 0 && c.Place == static_cast<int32_t>(NbPlaces))
            return true;
        const D& siens = c.EtatPlacement == 3 || c.Mobile == 0 ? c.DomainePotentiel : c.Domaine;
        if ((w * siens).EstVide())
            return false;
    }
    // A course that cannot be split on those weeks is changed as a whole
    // when they cover it (the split then answers the course itself).
    TypeResultatFractionnement r;
    static_cast<void>(FractionnerCours(w, TMethodesDomaine::NombreSemaines(w), D{}, r));
    // The course number given by the split becomes current, so the caller then writes to the
    // separated weeks only. A number of 0 means that the course is left alone.
    return r.Cours != 0 && t.AllerA(static_cast<uint32_t>(r.Cours));
}

// The course type, subject or site of the current course over `semaines`
// on the local tables.
bool ChangerChampLocalement(TChampCours champ, uint32_t valeur, const D& semainesDonnees)
{
    // Changes the course itself or, for a parent, its children one by one: each is cut down to the
    // wanted weeks, given the value and written. The last course changed is then current and is
    // merged where possible.
    TTableModele& t = TableCours();
    const bool matiere = champ == TChampCours::Matiere;
    const uint32_t numero = t.NumeroCourant();
    const TypeCours c = CoursCourant();
    D semaines = semainesDonnees;
    if (matiere) {
        // Locked weeks are taken out for the subject only; the type and the site keep all the
        // weeks given.
        semaines = semaines - ParametresBase().DomaineVerrouillage;
        if (CoursCourantProtege())
            return false;
    } else if (c.GenreCours != 0 ? ValeurChamp(c, champ) == valeur : (c.OptionsCours & 4) != 0) {
        // Nothing to change; a parent whose children differ keeps theirs.
        return true;
    }
    // The list is made before the loop because splitting can add courses to the same parent, and
    // those must not be visited in their turn.
    const std::vector<uint32_t> concernes = CoursCourantOuSesFils();

    std::size_t changes = 0;
    uint32_t dernier = numero;
    {
        // Merging is held off while courses are being split, since it could remove a record whose
        // number is still in the list. The inner block ends the guard before CompacterCours is
        // called below.
        TGardeCompactage suspension;
        for (uint32_t k : concernes) {
            if (!t.AllerA(k) || !IsolerSemaines(semaines, champ))
                continue;
            PoserChamp(CoursCourant(), champ, valeur);
            EcrireCoursCourant();
            ++changes;
            dernier = t.NumeroCourant();
            // The type and the site are copied to the parent too, the subject is not. The push and
            // pop bring the child back as the current course.
            if (CoursCourant().GenreCours == 1 && !matiere) {
                t.Empiler();
                if (AllerAuCoursParent()) {
                    PoserChamp(CoursCourant(), champ, valeur);
                    EcrireCoursCourant();
                }
                t.Depiler();
            }
        }
    }
    // Some children can be left out, for instance when their weeks miss those asked for. With
    // three children and two changed, the user is told, and the function still answers true.
    if (matiere && c.GenreCours == 0 && changes < concernes.size())
        AfficherMessage(false, TexteCle("SupCoursCertainsCoursNonTraites"), "", GMInformation, MDBOk);
    if (t.AllerA(dernier))
        static_cast<void>(CompacterCours());
    ServicesModele().SignalerModificationSession();
    // A parent succeeds when at least one child was changed; a child or simple course is the
    // single entry of the list, so exactly one change is expected.
    return c.GenreCours == 0 ? changes >= 1 : changes == 1;
}

// A field change of the current course: in client mode the block with the
// course's identifier; in exclusive mode on the local tables.
bool ChangerChamp(uint32_t code, int32_t valeur, const TypeDomaineHebdomadaire& semaines, TChampCours champ,
                  uint32_t valeurLocale)
{
    if (!CoursCourantPresent())
        return false;
    // The value is passed in two forms: `valeur` is the identifier or number placed in the
    // request, and `valeurLocale` is what the local field holds. Mixing them up would link the
    // course to another record.
    return ExecuterChangement(RequeteCoursCourant(code, BlocChamp(valeur, semaines)),
                              [&] { return ChangerChampLocalement(champ, valeurLocale, semaines); });
}

// The parent course (current) takes the unions of its children's weeks;
// a fixed parent's relations are cut to its weeks.
void RecalculerParentApresSuppression()
{
    RecalculerDomainesParent();
    if (CoursCourant().Mobile == 0)
        RestreindreRelationsAuDomaine();
}

// Declared ahead because the two deletions call each other: a parent removed as a whole sends its
// children through SupprimerLocalement, which can come back to SupprimerEntier.
int32_t SupprimerLocalement(const D& semaines, bool coursEntier, uint8_t etatsProteges);

// Deletes the current course as a whole; the count of courses left.
int32_t SupprimerEntier(bool coursEntier, uint8_t etatsProteges)
{
    TTableModele& t = TableCours();
    IServicesModele& s = ServicesModele();
    const uint32_t numero = t.NumeroCourant();
    // A copy, because the position moves to children, parent and back before the last of these
    // fields is read.
    const TypeCours c = CoursCourant();
    int32_t reste = 0;
    if (c.GenreCours == 0) {
        // The numbers are gathered first, since each deletion changes the set of children.
        const std::vector<uint32_t> fils = NumerosCoursFils();
        for (uint32_t f : fils)
            if (t.AllerA(f))
                reste += SupprimerLocalement(D::Tout(), true, etatsProteges);
        // A parent stays while a child of its is left.
        if (!t.AllerA(numero))
            return reste;
        // A child kept because of `etatsProteges` keeps its parent alive, and the parent's weeks
        // are then worked out again from the children left.
        if (NombreCoursFils() != 0) {
            RecalculerParentApresSuppression();
            return reste;
        }
    } else if (EtatPlace(c.EtatPlacement)) {
        // A placed course is first given state 3 and no place over all weeks, which takes it off
        // the timetable before its record goes. The placement can move the position, so the course
        // is looked for again afterwards.
        static_cast<void>(PoserCoursCourant(3, D::Tout(), TypePoidsPlacement{}, 0, 0, false, D::Tout(),
                                            static_cast<int32_t>(NbPlaces), nullptr, false));
        if (!t.AllerA(numero))
            return reste;
    }
    // The parent has to be found now, because the parentage relation that leads to it is removed
    // two lines further on.
    const uint32_t parent = c.GenreCours == 1 ? CoursParentDuCoursCourant() : 0;
    // Relations, parentage, authorisations, protections and the memo go before the record, so that
    // they do not outlive the course whose number they refer to.
    static_cast<void>(RetirerRelationsCoursCourant(false));
    static_cast<void>(SupprimerRelationsParenteDuCours(numero));
    static_cast<void>(SupprimerAutorisations(numero, 31));
    static_cast<void>(SupprimerProtectionsCours(numero));
    if (c.Memo > 0 && TableMemos().Existe())
        static_cast<void>(SupprimerMemoParNumeroArticle(static_cast<uint32_t>(c.Memo)));
    if (t.AllerA(numero)) {
        // The deletion (genre 2) is reported before XiSupprimer, while the record is still there
        // to be read.
        s.MarquerArticleModifie(2, t.NumeroTable());
        XiSupprimer(t.Handle());
    }
    if (parent != 0 && parent != numero && t.AllerA(parent)) {
        RecalculerParentApresSuppression();
        // With `coursEntier` no merge is made; a parent passes true while it deletes its children
        // in turn, so they are not merged halfway. Otherwise merging, which the caller has
        // suspended, is allowed for this one call and then suspended again.
        if (!coursEntier) {
            ReprendreCompactage();
            static_cast<void>(CompacterCours());
            SuspendreCompactage();
        }
    }
    return reste;
}

// Takes `semaines` out of the current child or simple course by a period
// change; 1 when nothing would change for a child.
int32_t SupprimerSemaines(const D& semaines, uint8_t etatsProteges)
{
    TTableModele& t = TableCours();
    const TypeCours c = CoursCourant();
    TModificationDomaine m;
    m.EtatsProteges = etatsProteges;
    // Only weeks that the course really has are listed for removal, so an empty set below means
    // that there is nothing to take out.
    m.SemainesRetirees = c.Domaine * semaines;
    // Only a mobile simple course gives up potential weeks here; for a child, SupprimerLocalement
    // takes them from the parent.
    if (c.Mobile != 0 && c.GenreCours == 2)
        m.SemainesPotentiellesRetirees = c.DomainePotentiel * semaines;
    if (c.Mobile != 0 && !EtatPlace(c.EtatPlacement) && c.PlaceVariable != 2) {
        // The number of weeks to hold cannot exceed the potential weeks left. With 10 weeks to
        // hold among 12, removing 5 leaves 7, so the number becomes 7; removing 1 leaves 11 and
        // the number stays 10.
        const int32_t n =
            std::min(c.NombreSemaines, TMethodesDomaine::NombreSemaines(c.DomainePotentiel - semaines));
        if (n != c.NombreSemaines)
            m.NouveauNombreSemaines = n;
    }
    // A child for which nothing would change is counted as one course left untouched, and no
    // period change is started.
    if (c.GenreCours == 1 && m.SemainesRetirees.EstVide() && m.SemainesPotentiellesRetirees.EstVide() &&
        m.NouveauNombreSemaines == 0)
        return 1;
    // The change applies to the courses of this set, here the current one alone.
    EnsembleAjouter(t.NumeroCourant(), m.Cours);
    static_cast<void>(AppliquerModificationDomaine(m));
    return 0;
}

// The local deletion of the current course over `semaines`; the count of
// courses left untouched.
int32_t SupprimerLocalement(const D& semaines, bool coursEntier, uint8_t etatsProteges)
{
    TTableModele& t = TableCours();
    const uint32_t numero = t.NumeroCourant();
    const TypeCours c = CoursCourant();
    const uint8_t etat = c.EtatPlacement;
    // `etatsProteges` has one bit per state: 34 is 2 + 32, which protects states 1 and 5. No other
    // state is protected here, whatever its bit. A parent is not tested itself; its children are
    // when their turn comes.
    if (c.GenreCours != 0 && (etat == 1 || etat == 5) && ((etatsProteges >> etat) & 1) != 0)
        return 0;
    bool entier = coursEntier;
    if (!entier && c.GenreCours != 0) {
        // A mobile course that is not placed is measured by its potential weeks, any other by its
        // actual ones. A course held in weeks 5 and 6 has none left once 4 to 8 are removed, so it
        // is deleted as a whole.
        const D& siens = c.Mobile != 0 && !EtatPlace(etat) ? c.DomainePotentiel : c.Domaine;
        entier = (siens - semaines).EstVide();
    } else if (!entier) {
        // The children are searched only when the mask is exactly 34; the walk answers true as
        // soon as one of them is in state 1 or 5.
        const bool filsProtege = etatsProteges == 34 && ParcourirCoursFils(
                                                            [] {
                                                                const uint8_t e = CoursCourant().EtatPlacement;
                                                                return e == 1 || e == 5;
                                                            },
                                                            false);
        // A parent is deleted whole only if no protected child was found, no potential week would
        // be left and none of its weeks is locked. Otherwise its children are treated one by one.
        entier = !filsProtege && (c.DomainePotentiel - semaines).EstVide() &&
                 (c.Domaine * ParametresBase().DomaineVerrouillage).EstVide();
    }
    // `coursEntier` is passed on, not `entier`: a child that goes only because its weeks ran out
    // still lets its parent be merged afterwards.
    if (entier)
        return SupprimerEntier(coursEntier, etatsProteges);

    int32_t reste = 0;
    if (c.GenreCours == 0) {
        const std::vector<uint32_t> fils = NumerosCoursFils();
        for (uint32_t f : fils)
            if (t.AllerA(f))
                reste += SupprimerLocalement(semaines, false, etatsProteges);
        // The potential weeks of a mobile parent are reduced once the children have been treated,
        // and only if the parent still exists.
        if (t.AllerA(numero) && c.Mobile != 0 && !(c.DomainePotentiel * semaines).EstVide()) {
            TModificationDomaine m;
            m.EtatsProteges = etatsProteges;
            m.SemainesPotentiellesRetirees = c.DomainePotentiel * semaines;
            EnsembleAjouter(numero, m.Cours);
            static_cast<void>(AppliquerModificationDomaine(m));
        }
    } else {
        reste = SupprimerSemaines(semaines, etatsProteges);
    }
    // Merging concerns a parent or a child, not a simple course. The course may have gone
    // meanwhile, so it is looked for first, and merging is resumed only for this call.
    if (c.GenreCours != 2 && t.AllerA(numero)) {
        ReprendreCompactage();
        static_cast<void>(CompacterCours());
        SuspendreCompactage();
    }
    return reste;
}

std::vector<uint8_t> BlocSuppression(bool coursEntier, uint8_t etatsProteges, const TypeDomaineHebdomadaire& semaines)
{
    // Byte 0 is the whole-course flag, byte 1 the protected states and bytes 2 to 8 the weeks; the
    // rest stays 0. SupprimerEnsembleCours puts the identifiers after these 16 bytes.
    std::vector<uint8_t> b(16, 0);
    b[0] = coursEntier ? 1 : 0;
    b[1] = etatsProteges;
    PoserSemaines(b.data() + 2, semaines);
    return b;
}

bool MatiereVivante(uint32_t matiere)
{
    TTableModele& m = TableMatiere();
    TypeMatiere r{};
    // The record is read only to learn whether the number is live; its content is not used.
    return matiere != 0 && m.Existe() && XiLire(m.Handle(), matiere, &r);
}

// The live courses in record-number order, each current in turn (position
// restored), until `routine` answers true.
bool ParcourirCoursParNumero(const std::function<bool()>& routine)
{
    TTableModele& t = TableCours();
    std::vector<uint32_t> numeros;
    // The numbers are gathered and sorted before `routine` runs, so a routine that changes indexed
    // fields does not disturb the walk. The inner lambda answers false to go through to the end.
    t.Parcourir(4, 0, nullptr, [&] {
        numeros.push_back(t.NumeroCourant());
        return false;
    });
    std::sort(numeros.begin(), numeros.end());
    return t.ParcourirNumeros(numeros, routine);
}

} // namespace cours
} // namespace

bool CreerCours(uint32_t matiere, int32_t duree, int32_t nombreSemaines, const TypeDomaineHebdomadaire& potentiel,
                const TypeDomaineHebdomadaire& semaines, bool mobile)
{
    using namespace cours;
    TTableModele& t = TableCours();
    // These refusals hold in both modes, before a request is built or a record touched.
    if (!t.Existe() || !DroitCreerCours() || duree == 0 || !MatiereVivante(matiere))
        return false;
    // The subject is at 0, the duration at 4, the number of weeks at 8, the potential weeks at 12,
    // the weeks at 19 and the mobile flag at 26. The steps from 12 to 19 and 26 are the seven
    // bytes of a week set.
    uint8_t b[28] = {};
    PoserI32(b, IdentifiantDeReference(SlotMatiere, matiere));
    PoserI32(b + 4, duree);
    PoserI32(b + 8, nombreSemaines);
    PoserSemaines(b + 12, potentiel);
    PoserSemaines(b + 19, semaines);
    b[26] = mobile ? 1 : 0;
    TChangementModele requete = RequeteCours(CM_CREER_COURS, b);
    requete.Recevoir = [](std::span<const uint8_t>) { ExtraireCours(true, false); }; // the new course
    return ExecuterChangement(requete, [&] {
        t.Initialiser();
        TypeCours& c = CoursCourant();
        InitialiserCours(c);
        c.Matiere = matiere;
        c.Duree = duree;
        c.Mobile = mobile ? 1 : 0;
        c.DomainePotentiel = potentiel;
        // A mobile course knows only how many weeks it needs, so Domaine stays empty as
        // InitialiserCours left it. A fixed course takes `semaines`, and its number of weeks is
        // counted from the potential ones; `nombreSemaines` is then not used locally.
        if (mobile) {
            c.NombreSemaines = nombreSemaines;
        } else {
            c.Domaine = semaines;
            c.NombreSemaines = TMethodesDomaine::NombreSemaines(potentiel);
        }
        if (!XiInserer(t.Handle()) || XiStatut() != 1)
            return false;
        ServicesModele().MarquerArticleModifie(0, t.NumeroTable());
        ServicesModele().SignalerModificationSession();
        return true;
    });
}

int32_t SupprimerCoursCourant(const TypeDomaineHebdomadaire& semaines, bool coursEntier, uint8_t etatsProteges, bool)
{
    using namespace cours;
    // The result counts courses left, so a refusal answers 1: the current course is still there.
    if (!CoursCourantPresent() || !DroitSupprimerCours())
        return 1;
    // Outside exclusive mode 0 once sent, else 1; locally what is left.
    TChangementModele requete =
        RequeteDuCourant(TableCours(), CM_SUPPRIMER_COURS, BlocSuppression(coursEntier, etatsProteges, semaines));
    requete.FenetreAttente = true;
    int32_t reste = 0;
    const bool ok = ExecuterChangement(requete, [&] {
        {
            // One guard covers the whole recursion. SupprimerLocalement and SupprimerEntier rely
            // on it being in force when they lift it for a merge and put it back.
            TGardeCompactage suspension;
            reste = SupprimerLocalement(semaines, coursEntier, etatsProteges);
        }
        ServicesModele().SignalerModificationSession();
        return true;
    });
    return ok ? reste : 1;
}

int32_t SupprimerCours(uint32_t cours, const TypeDomaineHebdomadaire& semaines, bool coursEntier, uint8_t etatsProteges)
{
    TTableModele& t = TableCours();
    if (!t.Existe() || !DroitSupprimerCours())
        return 1;
    t.Empiler();
    // A number that is not a live record counts as one course not deleted. The push and pop keep
    // the caller's position.
    const int32_t n = t.AllerA(cours) ? SupprimerCoursCourant(semaines, coursEntier, etatsProteges, false) : 1;
    t.Depiler();
    return n;
}

bool SupprimerEnsembleCours(const TypeEnsembleTrie& ensemble, int32_t& nombre, const TypeDomaineHebdomadaire& semaines,
                            bool coursEntier, uint8_t etatsProteges)
{
    nombre = 0;
    TTableModele& t = TableCours();
    if (ensemble.Nombre == 0)
        return true;
    if (!t.Existe())
        return false;
    IServicesModele& s = ServicesModele();
    // Without the right every course of the set is refused, as one course's
    // deletion refuses it, and nothing is sent.
    if (s.HorsModeExclusif() && !DroitSupprimerCours()) {
        nombre = static_cast<int32_t>(ensemble.Nombre);
        return true;
    }
    // The answer: the number of courses not deleted.
    std::vector<uint8_t> b = cours::BlocSuppression(coursEntier, etatsProteges, semaines);
    // The identifiers of the set follow the fixed block of 16 bytes.
    const std::vector<uint8_t> tampon = t.ConstruireBufferIdentifiants(ensemble);
    b.insert(b.end(), tampon.begin(), tampon.end());
    TChangementModele requete = Requete(CM_SUPPRIMER_ENSEMBLE_COURS, 0, b);
    requete.FenetreAttente = true;
    requete.Reponse = TReponseChangement::Donnees;
    // Both sizes are 4, so the count can be read from the answer without another length test.
    requete.TailleReponse = requete.TailleMinimale = 4;
    requete.Recevoir = [&](std::span<const uint8_t> reponse) { nombre = LireI32(reponse.data()); };
    const bool ok = ExecuterChangement(requete, [&] {
        const bool progression = ensemble.Nombre > 1;
        if (progression)
            DebuterProgression(TexteCle("SupConstTraitement_en_cours_...7"));
        const std::vector<uint32_t> cours = cours::NumerosDe(ensemble);
        for (std::size_t i = 0; i < cours.size(); ++i) {
            if (progression)
                AvancerProgression("", static_cast<int>(i + 1), static_cast<int>(cours.size()), false);
            // Each call adds what it left: results of 0, 1 and 0 for three courses give 1.
            nombre += SupprimerCours(cours[i], semaines, coursEntier, etatsProteges);
        }
        if (progression)
            TerminerProgression();
        return true;
    });
    // After a failure the whole set is reported as not deleted, whatever the lambdas had counted.
    if (!ok)
        nombre = static_cast<int32_t>(ensemble.Nombre);
    return ok;
}

bool ModifierTypologieCours(uint32_t typologie, const TypeDomaineHebdomadaire& semaines)
{
    using namespace cours;
    // A course type made locally has no identifier yet: only the request
    // needs one.
    const int32_t id = typologie != 0 ? IdentifiantTypologieCours(typologie) : 0;
    if (typologie != 0 && id == 0 && ServicesModele().HorsModeExclusif())
        return false;
    // Type 0 asks for no type. The request then carries the identifier 0, while the local tables
    // take the record of the \"Aucun\" type.
    return ChangerChamp(CM_MODIFIER_TYPE_COURS, id, semaines, TChampCours::Typologie,
                        typologie != 0 ? typologie : TypologieAucun());
}

bool ModifierMatiereCours(uint32_t matiere, const TypeDomaineHebdomadaire& semaines)
{
    using namespace cours;
    if (!DroitModifierCours() || !MatiereVivante(matiere))
        return false;
    return ChangerChamp(CM_MODIFIER_MATIERE_COURS, IdentifiantDeReference(SlotMatiere, matiere), semaines,
                        TChampCours::Matiere, matiere);
}

bool ModifierSiteCours(uint32_t site, const TypeDomaineHebdomadaire& semaines)
{
    using namespace cours;
    return ChangerChamp(CM_MODIFIER_SITE_COURS, NumeroDuSite(static_cast<int32_t>(site)), semaines, TChampCours::Site,
                        site);
}

bool ModifierSiteEnsembleCours(TypeEnsembleTrie& ensemble, int32_t& nombre, uint32_t site,
                               const TypeDomaineHebdomadaire& semaines)
{
    nombre = 0;
    TTableModele& t = TableCours();
    if (!t.Existe())
        return false;
    // The answer: the number of courses changed, then the identifiers of
    // those changed, which the set then holds.
    std::vector<uint8_t> b = cours::BlocChamp(NumeroDuSite(static_cast<int32_t>(site)), semaines);
    const std::vector<uint8_t> tampon = t.ConstruireBufferIdentifiants(ensemble);
    b.insert(b.end(), tampon.begin(), tampon.end());
    TChangementModele requete = Requete(CM_MODIFIER_SITE_ENSEMBLE_COURS, 0, b);
    requete.FenetreAttente = true;
    requete.Reponse = TReponseChangement::Donnees;
    // Room for 8 bytes plus 4 per course, so 48 for a set of 10. The answer may be as short as the
    // count alone, hence the minimum of 4.
    requete.TailleReponse = 8 + 4 * static_cast<uint32_t>(ensemble.Nombre);
    requete.TailleMinimale = 4;
    requete.Recevoir = [&](std::span<const uint8_t> reponse) {
        nombre = LireI32(reponse.data());
        // The set still holds the courses sent, so it is emptied before the identifiers that start
        // at byte 4 are decoded into it.
        EnsembleVider(ensemble);
        t.DecoderBufferIdentifiants(reponse.subspan(4), ensemble);
    };
    return ExecuterChangement(requete, [&] {
        const bool progression = ensemble.Nombre > 1;
        if (progression)
            DebuterProgression(TexteCle("SupConstTraitement_en_cours_...7"));
        const std::vector<uint32_t> cours = cours::NumerosDe(ensemble);
        // The numbers have been copied just above, so the set can be emptied here and then receive
        // the courses changed.
        EnsembleVider(ensemble);
        t.Empiler();
        for (std::size_t i = 0; i < cours.size(); ++i) {
            if (progression)
                AvancerProgression("", static_cast<int>(i + 1), static_cast<int>(cours.size()), false);
            if (!t.AllerA(cours[i]))
                continue;
            const TypeCours& c = CoursCourant();
            // Courses that already have the site, or whose potential weeks miss `semaines`, are
            // passed over and not counted. The number added is the one from the original set, even
            // if the change made a separated part current.
            if (static_cast<uint32_t>(c.Site) != site && !(c.DomainePotentiel * semaines).EstVide() &&
                ModifierSiteCours(site, semaines))
                EnsembleAjouter(cours[i], ensemble);
        }
        t.Depiler();
        if (progression)
            TerminerProgression();
        nombre = static_cast<int32_t>(ensemble.Nombre);
        return true;
    });
}

bool ModifierDureeCours(int32_t duree, bool garderFin, bool verifier, const TypeDomaineHebdomadaire& semaines)
{
    using namespace cours;
    if (!CoursCourantPresent() || !DroitModifierCours() || duree == 0)
        return false;
    TTableModele& t = TableCours();
    const TypeCours c = CoursCourant();
    // An unplaced child or simple course is measured by its potential weeks; a placed course, or a
    // parent, by its actual ones.
    const bool siens = c.GenreCours != 0 && !EtatPlace(c.EtatPlacement);
    if ((semaines * (siens ? c.DomainePotentiel : c.Domaine)).EstVide())
        return false;
    // A result above 1 refuses the change in both modes. In the local change below, 0 means that
    // the weeks must first be split off, and 1 that the course can be changed as it is.
    if (TesterModificationDuree(t.NumeroCourant(), duree, garderFin, semaines, verifier) > 1)
        return false;
    uint8_t b[16] = {};
    PoserI32(b, duree);
    b[4] = garderFin ? 1 : 0;
    b[5] = verifier ? 1 : 0;
    PoserSemaines(b + 6, semaines);
    return ExecuterChangement(RequeteCoursCourant(CM_MODIFIER_DUREE_COURS, b), [&] {
        IServicesModele& s = ServicesModele();
        if (TesterModificationDuree(t.NumeroCourant(), duree, garderFin, semaines, verifier) == 0) {
            TypeResultatFractionnement r;
            const TypeDomaineHebdomadaire separees = semaines * (siens ? c.DomainePotentiel : c.Domaine);
            // The split must give a course that can be made current, since the new duration would
            // otherwise be written to weeks that were not asked for.
            if (!FractionnerCours(separees, TMethodesDomaine::NombreSemaines(separees), {}, r) || r.Cours == 0 ||
                !t.AllerA(static_cast<uint32_t>(r.Cours)))
                return false;
        }
        // When the end is kept, the start moves by the difference: going from 4 to 3 gives +1, and
        // from 4 to 6 gives -2. `c` is a copy taken before the change and still holds the old
        // duration.
        const int32_t decalage = garderFin ? c.Duree - duree : 0;
        ParcourirCoursFils(
            [&] {
                TypeCours& k = CoursCourant();
                // The walk can visit a parent as well, which takes the new duration but not the
                // shift; an unplaced course has no start to move.
                if (k.GenreCours != 0 && EtatPlace(k.EtatPlacement))
                    k.Place += decalage;
                k.Duree = duree;
                if (XiModifier(t.Handle()))
                    s.MarquerArticleModifie(1, t.NumeroTable());
                ActualiserOccupationRessourcesCours(1, false);
                return false;
            },
            true);
        static_cast<void>(CompacterCours());
        s.SignalerModificationSession();
        return true;
    });
}

bool PlacerCours(int32_t place, uint8_t etat, const TypeDomaineHebdomadaire& semaines, uint8_t p4, uint8_t p5,
                 uint8_t p6, uint8_t p7, uint8_t p8, const TypeDomaineHebdomadaire& semainesTraitement)
{
    using namespace cours;
    if (!CoursCourantPresent() || !DroitModifierCours())
        return false;
    const uint8_t actuel = CoursCourant().EtatPlacement;
    // A weaker placed state does not replace a stronger one: a course in state 1 stays there when
    // 2 or 5 is asked for, and one in state 5 stays there when 2 is. Other requests, such as 3, go
    // through unchanged.
    if ((actuel == 1 && (etat == 1 || etat == 2 || etat == 5)) || (actuel == 5 && etat == 2))
        etat = actuel;
    uint8_t b[24] = {};
    PoserI32(b, place);
    b[4] = etat;
    PoserSemaines(b + 5, semaines);
    // A forced placement (`p5`) also turns on the diagnostics byte; the local call below follows
    // the same rule. The weeks fill bytes 5 to 11 and the treatment weeks 17 to 23.
    b[12] = p5 != 0 ? 1 : p4;
    b[13] = p5;
    b[14] = p6;
    b[15] = p7;
    b[16] = p8;
    PoserSemaines(b + 17, semainesTraitement);
    return ExecuterChangement(RequeteCoursCourant(CM_PLACER_COURS, b), [&] {
        return PlacerCoursLocalement(place, etat, semaines, p4 != 0 || p5 != 0, p5 != 0, p6, p7, p8, semainesTraitement);
    });
}

bool AjouterRessourceAuCoursCourant(uint32_t ressource, const TypeDomaineHebdomadaire& semaines, bool limiter)
{
    TTableModele& r = TableRessource();
    TypeRessource res{};
    if (!cours::CoursCourantPresent() || ressource == 0 || !r.Existe() || !XiLire(r.Handle(), ressource, &res))
        return false;
    // A room has its own rule: it must not be protected itself, but a protected course may still
    // receive it if the user has the right to its rooms. Other resources are refused on a
    // protected course.
    if (res.Genre == GenreSalle) {
        if (RessourceProtegee(ressource) || (CoursCourantProtege() && !DroitAccesSallesDesCoursProteges()))
            return false;
    } else if (CoursCourantProtege()) {
        return false;
    }
    uint8_t b[20] = {};
    PoserI32(b, res.Identifiant);
    PoserSemaines(b + 4, semaines);
    b[16] = limiter ? 1 : 0;
    TChangementModele requete = RequeteDuCourant(TableCours(), CM_AJOUTER_RESSOURCE_COURS, b);
    // A resource with identifier 0 cannot be named in the request, though the local change can
    // still use its record number.
    requete.SansIdentifiant = [id = res.Identifiant] { return id == 0; };
    requete.FenetreAttente = true;
    return ExecuterChangement(requete, [&] {
        // The weeks within the course's potential weeks (a child's parent's).
        const TypeCours& c = CoursCourant();
        TModificationPresence m;
        m.SemainesPresenceAjoutees = semaines * (c.GenreCours == 1 ? PotentielCoursParent() : c.DomainePotentiel);
        m.CreerRelationsManquantes = 1;
        m.LimiterAuxSemainesLibres = limiter ? 1 : 0;
        // ModifierPresenceRessource is given no resource, so the wanted one has to be current; the
        // push and pop give the caller's resource back.
        r.Empiler();
        r.AllerA(ressource);
        const bool ok = ModifierPresenceRessource(m);
        r.Depiler();
        return ok;
    });
}

bool ModifierMemoCours(const std::string& texte)
{
    TTableModele& t = TableCours();
    if (!cours::CoursCourantPresent() || !TableMemos().Existe())
        return false;
    if (ServicesModele().HorsModeExclusif()) {
        Journaliser(NiveauJournal::Erreur, "ModifierMemoCours : aucune requ\xEAte ne lie un m\xE9mo \xE0 un cours");
        return false;
    }
    TypeCours& c = CoursCourant();
    bool ok = true;
    EmpilerMemo();
    // There are four cases: an existing memo is deleted when the text is empty and rewritten when
    // it is not; without a memo, a text creates one and an empty text does nothing to the memos.
    if (c.Memo > 0 && TableMemos().AllerA(static_cast<uint32_t>(c.Memo))) {
        if (texte.empty()) {
            ok = SupprimerMemo();
            // The link is cleared only after the deletion has succeeded, so a memo that could not
            // be deleted stays attached to its course.
            if (ok)
                c.Memo = 0;
        } else {
            ok = ModifierMemo(texte);
        }
    } else if (!texte.empty()) {
        ok = CreerMemo(texte);
        // The new memo is current only until DepilerMemo, so its number must be read here.
        if (ok)
            c.Memo = static_cast<int32_t>(TableMemos().NumeroCourant());
    }
    DepilerMemo();
    if (ok && XiModifier(t.Handle())) {
        ServicesModele().MarquerArticleModifie(1, t.NumeroTable());
        ServicesModele().SignalerModificationSession();
    }
    return ok;
}

void ActualiserOccupationRessourcesCours(uint8_t ajouter, bool tousEtats, const TypeDomaineHebdomadaire* semaines)
{
    if (!cours::CoursCourantPresent())
        return;
    const TypeCours c = CoursCourant();
    // An unplaced course takes up no place, so it is skipped unless the caller asks for all
    // states.
    if (!tousEtats && !EtatPlace(c.EtatPlacement))
        return;
    TTableModele& ressources = TableRessource();
    ressources.Empiler();
    ParcourirRessourcesDuCours(
        [&] {
            // Weeks given by the caller are cut to those of the relation being visited; without
            // them the actual weeks of the course are used for each resource.
            const TypeDomaineHebdomadaire w =
                semaines != nullptr ? *semaines * RelationCoursCourant().SemainesRelation : c.Domaine;
            return TraiterRessource(true, false, [&] { return ModifierDomaineModifieRessource(ajouter, w); });
        },
        false, {}, true);
    ressources.Depiler();
}

// ---- Queries ---------------------------------------------------------------------------

bool EtatPlace(uint8_t etat)
{
    // States 1, 2 and 5 count as placed, anything else does not. Placing, splitting and deleting
    // all rest on this test.
    return etat == 1 || etat == 2 || etat == 5;
}

TypeDomaineHebdomadaire SemainesOccupeesCours()
{
    const TypeCours& c = CoursCourant();
    return EtatPlace(c.EtatPlacement) ? c.Domaine : c.DomainePotentiel;
}

uint8_t EtatPlacementDominant(uint8_t a, uint8_t b)
{
    auto rang = [](uint8_t e) {
        // Listed from strongest to weakest. For states 1 and 3 the ranks are 4 and 1, so 3 wins. A
        // state not in the list gets rank 6 and loses to any that is; on a tie `a` is returned.
        static const uint8_t ordre[] = {0, 3, 2, 5, 1, 4};
        for (int i = 0; i < 6; ++i)
            if (ordre[i] == e)
                return i;
        return 6;
    };
    return rang(b) < rang(a) ? b : a;
}

void RecalculerEtatCoursParent()
{
    TTableModele& t = TableCours();
    if (!cours::CoursCourantPresent() || CoursCourant().GenreCours != 0)
        return;
    // State 4 is the weakest of the list, so any other known state of a child replaces it.
    // Children in states 1 and 2 give first 1, then 2. A parent without children ends at 4.
    uint8_t etat = 4;
    ParcourirCoursFils(
        [&] {
            etat = EtatPlacementDominant(etat, CoursCourant().EtatPlacement);
            return false;
        },
        false);
    // The record is written only when the state differs, which avoids reporting a change that is
    // none.
    if (CoursCourant().EtatPlacement == etat)
        return;
    CoursCourant().EtatPlacement = etat;
    if (XiModifier(t.Handle()))
        ServicesModele().MarquerArticleModifie(1, t.NumeroTable());
}

void StatistiquesCours(int32_t& visibles, int32_t& retenus, int32_t& extraits, int32_t& tous)
{
    visibles = retenus = extraits = tous = 0;
    TTableModele& t = TableCours();
    if (!t.Existe())
        return;
    cours::ParcourirCoursParNumero([&] {
        const TypeCours& c = CoursCourant();
        // Parents are left out, since their children are counted, and so are records with a value
        // out of range.
        if (c.GenreCours == 0 || c.GenreCours > 2 || c.EtatPlacement > 5 || c.Visible > 1 || c.Retenu > 1 ||
            c.Extrait > 1)
            return false;
        ++tous;
        // The counts are nested, so extraits <= retenus <= visibles <= tous. A visible course with
        // Extrait 1 but Retenu 0 adds to `tous` and `visibles` only.
        if (c.Visible) {
            ++visibles;
            if (c.Retenu) {
                ++retenus;
                if (c.Extrait)
                    ++extraits;
            }
        }
        return false;
    });
}

std::string TexteMemoCours(int mode, bool& tronque, int32_t ligne, const std::string& separateur)
{
    tronque = false;
    std::string texte;
    const TypeCours& c = CoursCourant();
    if (!cours::CoursCourantPresent() || c.Memo <= 0 || !TableMemos().Existe())
        return texte;
    TypeMemo m{};
    if (!XiLire(TableMemos().Handle(), static_cast<uint32_t>(c.Memo), &m))
        return texte;
    texte = std::string(m.TexteMemo.Texte());
    switch (mode) {
    case 1:
        // The two-character breaks are replaced before the single ones; otherwise a carriage
        // return followed by a line feed would give two separators.
        for (const char* saut : {"\n\r", "\r\n", "\n", "\r"})
            texte = StringReplaceAll(texte, saut, separateur);
        return texte;
    case 2: {
        // Keeps the first line. `tronque` is set in this mode only, when a line break was found.
        const std::size_t fin = texte.find_first_of("\r\n");
        if (fin != std::string::npos) {
            texte.resize(fin);
            tronque = true;
        }
        return texte;
    }
    case 3: {
        // Lines end at "\r\n", "\n\r", "\n" or "\r".
        int32_t n = 0;
        std::size_t debut = 0;
        while (true) {
            const std::size_t fin = texte.find_first_of("\r\n", debut);
            if (n == ligne)
                return texte.substr(debut, fin == std::string::npos ? std::string::npos : fin - debut);
            // A line past the end, or a negative one, gives an empty text.
            if (fin == std::string::npos || ligne < 0)
                return {};
            std::size_t suite = fin + 1;
            // Two different break characters in a row make one break; two equal ones make two,
            // with an empty line between them.
            if (suite < texte.size() && (texte[suite] == '\r' || texte[suite] == '\n') && texte[suite] != texte[fin])
                ++suite;
            debut = suite;
            ++n;
        }
    }
    default:
        return texte;
    }
}

std::string TexteMemoCoursSurUneLigne()
{
    bool tronque = false;
    return TexteMemoCours(1, tronque, 0, " ");
}

uint32_t SiteCoursCourant()
{
    return cours::CoursCourantPresent() ? static_cast<uint32_t>(CoursCourant().Site) : 0;
}

bool ParcourirCoursDuSite(uint32_t site, const std::function<bool()>& routine)
{
    TTableModele& t = TableCours();
    if (!t.Existe())
        return false;
    return cours::ParcourirCoursParNumero([&] {
        // `routine` is called only for courses of the site; for the others the false result lets
        // the walk go on. The walk stops at the first true.
        return static_cast<uint32_t>(CoursCourant().Site) == site && routine();
    });
}

bool AjouterCoursSansSite(TypeEnsembleTrie& ensemble)
{
    if (cours::CoursCourantPresent() && CoursCourant().Site == 0)
        EnsembleAjouter(TableCours().NumeroCourant(), ensemble);
    // Always false, so that a walk using this as its routine goes on to the end.
    return false;
}

bool CoursCourantEntreDeuxDates(TDateTime date1, TDateTime date2)
{
    const TypeCours& c = CoursCourant();
    // An unplaced course has no date to compare, so it passes whatever the interval.
    if (!EtatPlace(c.EtatPlacement))
        return true;
    // The day comes from the place and is the same in all weeks; the loop only changes the week.
    const int jour = ParametresBase().JoursOuvresParametres.JourDeLaPlace(static_cast<uint32_t>(c.Place));
    const TDateTime debut = ParametresBase().PremiereDate;
    for (int32_t semaine = 1; semaine <= 52; ++semaine) {
        if (!c.Domaine.Contient(semaine))
            continue;
        const TDateTime date = TJourQZ::DateDuJourEnSemaine(jour, semaine, debut);
        // Both limits are included, and one week of the course within them is enough.
        if (date >= date1 && date <= date2)
            return true;
    }
    return false;
}

void PoserSemaines(uint8_t* p, const TypeDomaineHebdomadaire& d)
{
    // Copies the bytes of the set as they are. The destination needs sizeof d.octets bytes free;
    // the blocks built in this file set aside seven.
    std::memcpy(p, d.octets, sizeof d.octets);
}

void EcrireCoursCourant()
{
    TTableModele& t = TableCours();
    // The change is reported only if the write succeeded.
    if (XiModifier(t.Handle()))
        ServicesModele().MarquerArticleModifie(1, t.NumeroTable());
}

std::vector<uint32_t> CoursCourantOuSesFils()
{
    const uint32_t numero = TableCours().NumeroCourant();
    if (numero == 0)
        return {};
    // A parent is replaced by its children, so the caller gets courses of genre 1 or 2 to work on.
    // The list is empty when no course is current.
    if (CoursCourant().GenreCours != 0)
        return {numero};
    return NumerosCoursFils();
}
