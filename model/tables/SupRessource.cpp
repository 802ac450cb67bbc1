/*
 * Keeps the table of resources: teachers, groupings, diplomas, TD, options and rooms share one
 * record type, in which some fields change meaning with the kind. Records are converted between
 * the network and local forms, and a list of indexes serves the searches and walks. Operations
 * mostly act on the current resource: they check its kind and the user's right, then either send a
 * request or, in exclusive mode, write the record and carry the consequences into other tables.
 * Since many helpers move the current record, code notes its number or pushes the position before
 * calling them, and returns to it afterwards.
 */
#include "model/tables/SupRessource.h"

#include "localisation/Traduction.h"
#include "messaging/BaseUtilisateurs.h"
#include "model/tables/DependancesRessource.h"
#include "model/tables/SupApportMatiere.h"
#include "model/tables/SupCivilite.h"
#include "model/tables/SupCursus.h"
// A resource's sites and extraction mark are placement's
// (model/placement/AppelsDesTables.h lists why).
#include "model/placement/AppelsDesTables.h"
#include "model/settings/SupDroits.h"
#include "model/tables/SupLiensPartie.h"
#include "model/tables/SupLieu.h"
#include "model/EtatBase.h"
#include "model/frame/ServicesModele.h"
#include "model/settings/SupParametre.h"
#include "model/tables/SupPartition.h"
#include "model/tables/SupQuotite.h"
#include "model/tables/SupRelationFamille.h"
#include "model/tables/SupRelationRessourceMatiere.h"
#include "model/tables/SupStatut.h"
#include "model/frame/ChangementModele.h"
#include "runtime/Comparai.h"
#include "runtime/InterfaceUtilisateur.h"

#include <cstddef>
#include <cstring>
#include <limits>
#include <span>
#include <utility>
#include <vector>

namespace {
namespace ressource {

constexpr int32_t SlotCalendrier = 2;

// A value distinct from 0, so that an identifier that resolves to nothing can be told from a
// reference that is simply empty.
constexpr uint32_t Absent = std::numeric_limits<uint32_t>::max();

// Byte offset of a field of TypeRessource, as the field rows and index segments expect it;
// undefined again near the end of the file.
#define R(champ) static_cast<int32_t>(offsetof(TypeRessource, champ))

// Fields every kind exchanges.
const std::vector<TChampReseau> ChampsCommuns = {
    ChampTexte(0, 80, R(IdentifiantExterne)),
    ChampTexte(81, 30, R(Nom)),
    ChampTexte(112, 16, R(Code)),
    ChampEntier(132, 4, R(NumeroPartition)),
    ChampEntier(140, 4, R(EffectifSaisi)),
    ChampEntier(144, 4, R(EffectifCalcule)),
    ChampOctet(152, R(Echange)),
    ChampOctet(153, R(HorsEnseignement)),
    ChampEntier(156, 4, R(MaxHeuresJour)),
    ChampEntier(160, 4, R(MaxHeuresHebdo)),
    ChampOctets(164, 7, R(DomaineModifie)),
    ChampTexte(171, 3, R(Proprietaire)),
    ChampCardinal(176, 4, R(NumeroCreation)),
    ChampOctet(180, R(Genre)),
};
// A teacher's own fields (civility, status and town are resolved apart).
const std::vector<TChampReseau> ChampsProfesseur = {
    ChampEntier(184, 4, R(ValeurC)),
    ChampEntier(188, 4, R(T1)),
    ChampEntier(192, 4, R(T1MaxHebdo)),
    ChampEntier(196, 4, R(T1MaxCycle)),
    ChampEntier(200, 4, R(T2)),
    ChampEntier(204, 4, R(T3)),
    ChampEntier(208, 4, R(NombreMois)),
    ChampEntier(212, 4, R(QuotiteMensuelle)),
    ChampOctet(216, R(ModeCalculHS)),
    ChampTexte(228, 30, R(MotDePasse)),
    ChampTexte(259, 30, R(Prenom)),
    ChampTexte(290, 50, R(EMail)),
    ChampTexte(341, 30, R(NomJF)),
    ChampTexte(372, 60, R(Adresse1)),
    ChampTexte(433, 60, R(Adresse2)),
    ChampTexte(494, 5, R(CodePostal)),
    ChampTexte(504, 20, R(TelFixe)),
    ChampTexte(525, 20, R(TelPortable)),
    ChampReel(552, R(DateNaissance)),
};
// The same row as in the teacher's list, for the kinds whose reading does not go through that
// list.
const std::vector<TChampReseau> ChampsPrenom = {ChampTexte(259, 30, R(Prenom))};
// A room: number of rooms and protection byte (the site is resolved apart).
const std::vector<TChampReseau> ChampsSalle = {
    ChampEntier(184, 4, R(ReferenceA)),
    ChampOctet(188, R(ReferenceB), 4),
};
// Kinds 1..4: the links-by-students flag (calendar and cursus apart).
const std::vector<TChampReseau> ChampsMembres = {ChampOctet(192, R(ValeurC), 4)};

// The written form of the layout: every row of every kind, the references
// as identifiers (kind-dependent rows share offsets 184..192).
std::vector<TChampReseau> ChampsDisposition()
{
    std::vector<TChampReseau> c = ChampsCommuns;
    c.insert(c.end(), ChampsProfesseur.begin(), ChampsProfesseur.end());
    // The three references at 220, 224 and 500 are those VersLocal and VersReseau convert by hand
    // for a teacher, because each has its own rule when it is empty or cannot be resolved.
    c.push_back(ChampReference(220, SlotCivilite, R(ReferenceA)));
    c.push_back(ChampReference(224, SlotStatut, R(ReferenceB)));
    c.push_back(ChampReference(500, SlotLieu, R(Ville)));
    return c;
}

// A reference repaired while reading: told to the change tracker while the
// base is loading, so that the repaired base is saved.
void SignalerReparation()
{
    if (BaseModeleEnChargement())
        ServicesModele().SignalerModificationSession();
}

// Record number of the record of `slot` with that identifier, Absent when
// none.
uint32_t Resoudre(int32_t slot, int32_t identifiant)
{
    return NumeroDeReference(slot, identifiant, Absent);
}

void ViderChampsProfesseur(TypeRessource& r)
{
    r.T1 = r.T1MaxHebdo = r.T1MaxCycle = r.T2 = r.T3 = r.NombreMois = r.QuotiteMensuelle = 0;
    r.ModeCalculHS = 0;
    std::memset(&r.MotDePasse, 0, sizeof r.MotDePasse);
    // One block is cleared from EMail up to Libre5, so this depends on the order of the fields in
    // TypeRessource: a field inserted between the two is cleared with the rest. Prenom is not
    // cleared by name here; VersLocal reads it again after this call.
    std::memset(&r.EMail, 0, offsetof(TypeRessource, Libre5) - offsetof(TypeRessource, EMail));
    r.DateNaissance = 0;
}

bool VersLocal(const void* source, void* destination, int32_t identifiant, uint8_t genre)
{
    // The parameter is the kind of change, not the kind of resource: 2 is a deletion, for which
    // nothing is converted.
    if (genre == 2)
        return true;
    const auto* n = static_cast<const uint8_t*>(source);
    auto* r = static_cast<TypeRessource*>(destination);
    // The common fields must come first: they include Genre, on which every later branch depends.
    if (!ChampsVersLocal(ChampsCommuns, n, TailleReseauRessource, r, sizeof *r))
        return false;
    r->Identifiant = identifiant;
    // The flag is kept for a TD only and forced to 0 for the other kinds, whatever was received.
    if (r->Genre != GenreTD)
        r->HorsEnseignement = 0;
    // The shared counter follows the highest creation number read, so that CreerRessource, which
    // takes the counter plus 1, does not meet a number already held. With the counter at 12, a
    // record numbered 15 moves it to 15 and the next creation takes 16.
    if (r->NumeroCreation > DerniersIdentifiants[IndexDernierNumeroRessource])
        DerniersIdentifiants[IndexDernierNumeroRessource] = r->NumeroCreation;
    // These three fields are shared between the kinds: civility, status and quota for a teacher;
    // number of rooms, protection and site for a room; calendar, cursus and links flag for a
    // member kind. Starting from 0 means a civility or cursus that cannot be resolved ends up as
    // none.
    r->ReferenceA = r->ReferenceB = r->ValeurC = 0;
    if (r->Genre == GenreProfesseur) {
        ChampsVersLocal(ChampsProfesseur, n, TailleReseauRessource, r, sizeof *r);
        const int32_t ville = LireI32(n + 500);
        // Identifier 0 is a legitimate absence of town and is not looked up. An identifier that
        // finds no record also ends as 0, but only that case is reported as a repair.
        const uint32_t numeroVille = ville == 0 ? Absent : Resoudre(SlotLieu, ville);
        r->Ville = numeroVille == Absent ? 0 : numeroVille;
        if (ville != 0 && numeroVille == Absent)
            SignalerReparation();
        // No civility for a resource without name; civility id 0 is none.
        const int32_t civilite = LireI32(n + 220);
        if (r->Nom.Longueur != 0 && civilite != 0) {
            const uint32_t c = Resoudre(SlotCivilite, civilite);
            if (c == Absent)
                SignalerReparation();
            else
                r->ReferenceA = static_cast<int32_t>(c);
        }
        const uint32_t statut = Resoudre(SlotStatut, LireI32(n + 224));
        if (statut == Absent) {
            // Unlike civility and town, a status that cannot be resolved is not left empty: a
            // fallback status is searched for and stored, and the repair is reported.
            r->ReferenceB = static_cast<int32_t>(ChercherStatutSelonRapport(RapportStatutDeRepli));
            SignalerReparation();
        } else {
            r->ReferenceB = static_cast<int32_t>(statut);
        }
        return true;
    }
    // The other kinds do not use the teacher's fields, so they are cleared rather than left with
    // what the destination held before.
    ViderChampsProfesseur(*r);
    r->Ville = 0;
    ChampsVersLocal(ChampsPrenom, n, TailleReseauRessource, r, sizeof *r);
    if (r->Genre == GenreSalle) {
        ChampsVersLocal(ChampsSalle, n, TailleReseauRessource, r, sizeof *r);
        uint32_t site = 0;
        // A site is not a table reference: the number received is turned into the local site
        // through the site service, the reverse of what VersReseau does.
        InstanceSites().ChercherSiteParNumero(LireU32(n + 192), site, GenreSalle);
        r->ValeurC = static_cast<int32_t>(site);
        return true;
    }
    if (r->Genre >= GenreRegroupement && r->Genre <= GenreOption) {
        ChampsVersLocal(ChampsMembres, n, TailleReseauRessource, r, sizeof *r);
        const uint32_t calendrier = Resoudre(SlotCalendrier, LireI32(n + 184));
        if (calendrier == Absent) {
            // An unresolved calendar becomes record 1, the same default that a new diploma
            // receives in InitialiserRessource.
            r->ReferenceA = 1;
            SignalerReparation();
        } else {
            r->ReferenceA = static_cast<int32_t>(calendrier);
        }
        const int32_t cursus = LireI32(n + 188);
        // Cursus 0 means none and is not a repair; only an identifier that is present but unknown
        // is reported.
        if (cursus != 0) {
            const uint32_t c = Resoudre(SlotCursus, cursus);
            if (c == Absent)
                SignalerReparation();
            else
                r->ReferenceB = static_cast<int32_t>(c);
        }
    }
    return true;
}

bool VersReseau(const void* source, void* destination, int32_t, uint8_t genre)
{
    if (genre == 2)
        return true;
    const auto* r = static_cast<const TypeRessource*>(source);
    auto* n = static_cast<uint8_t*>(destination);
    std::vector<TChampReseau> champs = ChampsCommuns;
    // The order of the tests counts: the last one accepts every kind up to GenreOption, teachers
    // included, so the teacher must be recognised before it.
    if (r->Genre == GenreProfesseur)
        champs.insert(champs.end(), ChampsProfesseur.begin(), ChampsProfesseur.end());
    else if (r->Genre == GenreSalle)
        champs.insert(champs.end(), ChampsSalle.begin(), ChampsSalle.end());
    else if (r->Genre <= GenreOption)
        champs.insert(champs.end(), ChampsMembres.begin(), ChampsMembres.end());
    if (!ChampsVersReseau(champs, r, sizeof *r, n, TailleReseauRessource))
        return false;
    if (r->Genre == GenreProfesseur) {
        // Mirrors the rule applied on reading: a teacher without a name is sent with civility 0.
        const int32_t civilite =
            r->Nom.Longueur == 0 ? 0 : IdentifiantDeReference(SlotCivilite, static_cast<uint32_t>(r->ReferenceA));
        PoserI32(n + 220, civilite);
        PoserI32(n + 224, IdentifiantDeReference(SlotStatut, static_cast<uint32_t>(r->ReferenceB)));
        PoserI32(n + 500, IdentifiantDeReference(SlotLieu, r->Ville));
    } else if (r->Genre == GenreSalle) {
        PoserU32(n + 192, InstanceSites().NumeroDuSite(static_cast<uint32_t>(r->ValeurC)));
    } else if (r->Genre <= GenreOption) {
        PoserI32(n + 184, IdentifiantDeReference(SlotCalendrier, static_cast<uint32_t>(r->ReferenceA)));
        const auto cursus = static_cast<uint32_t>(r->ReferenceB);
        PoserI32(n + 188, cursus == 0 ? 0 : IdentifiantDeReference(SlotCursus, cursus));
    }
    return true;
}

void ChangementRessourceCourante(uint8_t genre)
{
    if (TableRessource().NumeroCourant() == 0)
        return;
    // Every kind of change marks the resource; only a creation (0) and a deletion (2) also touch
    // its visibility.
    MarquerRessourceCourante();
    if (genre == 0)
        CalculerVisibiliteRessourceCourante();
    else if (genre == 2)
        SupprimerVisibiliteRessourceCourante();
}

TSegmentIndex SegmentGenre()
{
    return {R(Genre), 1, ComparerOctets};
}
TSegmentIndex Partition()
{
    return {R(NumeroPartition), 4, ComparerEntiers32};
}
TSegmentIndex Texte(int32_t decalage, int32_t taille)
{
    return {decalage, taille, ComparerChainesCourtes};
}
const TSegmentIndex SegmentNom = Texte(R(Nom), sizeof(TypeChaineCourte<30>));
const TSegmentIndex Prenom = Texte(R(Prenom), sizeof(TypeChaineCourte<30>));
const TSegmentIndex Code = Texte(R(Code), sizeof(TypeChaineCourte<16>));
const TSegmentIndex Externe = Texte(R(IdentifiantExterne), sizeof(TypeChaineCourte<80>));
const TSegmentIndex Identifiant = {R(Identifiant), 4, ComparerEntiers32};

TDefinitionTable Definir()
{
    TDefinitionTable d;
    d.Nom = ".RES";
    d.Slot = SlotRessource;
    d.TailleLocale = sizeof(TypeRessource);
    // Searches and walks name these indexes by position, counted from 1: 6 is the creation number,
    // 9 kind and name, 10 kind and identifier, 11 kind alone, 12 kind and code, 14 kind and
    // external identifier. A new index belongs at the end, or every number used in the calls must
    // be revised with IndexIdentifiant.
    d.Index = {
        {{SegmentGenre(), Partition(), SegmentNom, Prenom, Code}, true},
        {{SegmentGenre(), Partition(), Code, SegmentNom}, false},
        {{Identifiant}, false},
        {{SegmentGenre(), Prenom, SegmentNom}, false},
        {{SegmentGenre(), Texte(R(EMail), sizeof(TypeChaineCourte<50>))}, false},
        {{{R(NumeroCreation), 4, ComparerCardinaux}}, true},
        {{SegmentNom}, false},
        {{{R(NumeroPartition), 4, ComparerCardinaux}, SegmentNom}, false},
        {{SegmentGenre(), SegmentNom}, false},
        {{SegmentGenre(), Identifiant}, false},
        {{SegmentGenre()}, false},
        {{SegmentGenre(), Code}, false},
        {{Externe}, false},
        {{SegmentGenre(), Externe}, false},
        {{Texte(R(Proprietaire), sizeof(TypeChaineCourte<3>))}, false},
    };
    d.IndexIdentifiant = 3;
    d.Dispositions = {{false, {}, TailleReseauRessource, VersLocal, nullptr, ChampsDisposition()}};
    d.VersReseau = VersReseau;
    d.PileUnite = true;
    d.ChampNom = R(Nom);
    d.CapaciteNom = 30;
    d.CreationsParDefaut = CreerRessourcesParDefaut;
    // Every change of a resource, local or pushed, marks it for the
    // occupation update; a creation computes its visibility, a deletion
    // removes it (the record is still current then).
    d.ModificationSignalee = [](uint8_t genre, int32_t) { ChangementRessourceCourante(genre); };
    // A deletion is handled before the change, while there is still a record to work on; the other
    // changes wait for the hook below, once the change has been made.
    d.AvantModification = [](const uint8_t*, void*, uint8_t genre) {
        if (genre == 2)
            ChangementRessourceCourante(genre);
    };
    d.ApresModification = [](const uint8_t*, void*, uint8_t genre) {
        if (genre != 2)
            ChangementRessourceCourante(genre);
    };
    return d;
}

// Exclusive mode: what a new resource (not a placeholder) brings with it;
// the resource is current again afterwards.
void CreerDependancesRessource()
{
    // Number and kind are taken at the start because the creations below may leave another
    // resource current.
    const uint32_t numero = TableRessource().NumeroCourant();
    const uint8_t genre = RessourceCourant().Genre;
    if (genre == GenreProfesseur)
        static_cast<void>(CreerQuotite(numero));
    else if (genre >= GenreDiplome && genre <= GenreOption)
        static_cast<void>(AffecterLibelleClasse(numero, ""));
    else if (genre == GenreSalle)
        static_cast<void>(AffecterLibelleSalle(numero, ""));
    // The copy of the availabilities takes no number and works on the current resource, so the new
    // one must be current again first.
    TableRessource().AllerA(numero);
    CopierDisponibilitesDuGenre();
    if (genre == GenreDiplome)
        static_cast<void>(CreerPartition("", numero));
    // The resource is related to itself, the same number standing at both ends.
    static_cast<void>(CreerRelationRessource(numero, numero));
    TableRessource().AllerA(numero);
}

// A new TD or option (current) of partition `partition`: the relation
// from its diploma; a TD created with the flag is part-linked (optional
// links) to every TD of the diploma that lies in another partition. The
// group stays current.
void RattacherGroupeAuDiplome(const TypePartition& partition, uint8_t drapeau)
{
    const uint32_t groupe = TableRessource().NumeroCourant();
    // Read before the first relation is created, which may move the current resource.
    const bool td = RessourceCourant().Genre == GenreTD;
    static_cast<void>(CreerRelationRessource(partition.Diplome, groupe));
    if (td && drapeau != 0) {
        std::vector<uint32_t> autres;
        ParcourirRessourcesDuGenre(GenreTD, [&] {
            const uint32_t n = TableRessource().NumeroCourant();
            // Keeps the TD of the same diploma that lie in another partition, leaving out
            // placeholders and the group itself. If a diploma has TD 1 and TD 2 in one partition
            // and TD 3 in another, a new TD beside TD 3 is linked to TD 1 and TD 2, not to TD 3.
            if (n != groupe && !EstRessourceVide() && RessourceCourant().NumeroPartition != partition.Numero &&
                RessourceDeRattachement(n) == partition.Diplome)
                autres.push_back(n);
            return false;
        });
        // The links are created after the walk has ended, so that it is not disturbed by what the
        // creation does to the current record.
        for (uint32_t autre : autres)
            static_cast<void>(CreerLienPartie(groupe, autre, 0));
    }
    TableRessource().AllerA(groupe);
}

bool DroitCreer(uint8_t genre)
{
    // TD and options share one right, a grouping needs none, and an unknown kind is refused.
    switch (genre) {
    case GenreProfesseur:
        return DroitCreerProf();
    case GenreRegroupement:
        return true;
    case GenreDiplome:
        return DroitCreerDiplome();
    case GenreTD:
    case GenreOption:
        return DroitCreerTD();
    case GenreSalle:
        return DroitCreerSalle();
    default:
        return false;
    }
}

} // namespace ressource
} // namespace

QZ_DEFINIR_UNITE_TABLE(Ressource, TypeRessource, ressource::Definir)
QZ_DEFINIR_NOMS_UNITE_TABLE(Ressource)

void InitialiserRessource(uint8_t genre, int32_t effectif)
{
    // Only the work record is prepared here; storing it is left to the caller, as in
    // CreerRessource, which runs this inside the creation.
    TableRessource().Initialiser();
    TypeRessource& r = RessourceCourant();
    r.Genre = genre;
    r.Proprietaire.Affecter(BaseUtilisateurs().CodeUtilisateurConnecte);
    r.DomaineModifie = TypeDomaineHebdomadaire::Tout();
    r.Echange = 1;
    switch (genre) {
    case GenreProfesseur: {
        // Looking for the default status moves the current status, so its position is pushed here
        // and popped once the values have been taken.
        EmpilerStatut();
        const bool statut = ChercherStatutParDefaut();
        // Without a status table there is no work record to read.
        const TypeStatut s = statut ? StatutCourant() : TypeStatut{};
        // The status's own quota is used only when a default status was found and ActivationCFA is
        // on; otherwise the general default applies.
        r.ValeurC = statut && ParametresBase().ActivationCFA ? s.Quotite : ApportProfesseurParDefaut;
        r.NombreMois = NbMoisProfesseurParDefaut;
        if (statut) {
            r.ReferenceB = static_cast<int32_t>(TableStatut().NumeroCourant());
            r.T1 = s.T1;
            r.T2 = T2DuStatutPourT1(s.T1);
            r.T1MaxHebdo = s.MaxT1Semaine;
            r.T1MaxCycle = s.MaxT1Cycle;
        }
        // T3 is what remains of the service, so it must be computed after T1 and T2. A service of
        // 100 with T1 at 60 and T2 at 30 leaves 10.
        r.T3 = r.ValeurC - r.T1 - r.T2;
        DepilerStatut();
        break;
    }
    case GenreDiplome:
        // For a diploma ReferenceA is the calendar, here record 1, and ValeurC below is the
        // links-by-students flag, on from the start.
        r.ReferenceA = 1;
        r.EffectifSaisi = effectif;
        r.EffectifCalcule = 0;
        r.ValeurC = 1;
        break;
    case GenreSalle:
        // For a room the same field is the number of rooms: 1 makes it a single room, since
        // EstGroupeDeSalles asks for more than 1.
        r.ReferenceA = 1;
        r.EffectifSaisi = effectif;
        r.EffectifCalcule = 0;
        r.ReferenceB = 0;
        r.ValeurC = static_cast<int32_t>(InstanceSites().SiteParDefaut(GenreSalle));
        break;
    default:
        break;
    }
}

bool CreerRessource(uint8_t genre, const std::string& code, const std::string& nom, const std::string& prenom,
                    uint32_t partition, uint8_t drapeau, int32_t effectif)
{
    using namespace ressource;
    if (!DroitCreer(genre))
        return false;
    TypeChaineCourte<16> c;
    TypeChaineCourte<30> n, p;
    // Request and local record are both filled from these converted strings, so the two hold the
    // same text.
    c.Affecter(code);
    n.Affecter(nom);
    p.Affecter(prenom);
    // A TD or option without a partition is accepted only as a placeholder, with neither code nor
    // name, which is how CreerRessourcesParDefaut makes them.
    if ((genre == GenreTD || genre == GenreOption) && partition == 0 && (c.Longueur != 0 || n.Longueur != 0))
        return false;
    // Under a partition: its identifier is sent; locally a TD or option
    // takes its number, its diploma's calendar, and the diploma's partitions
    // are recoloured.
    TypePartition souche{};
    // Remains 1 when there is no partition or when its diploma cannot be reached.
    int32_t calendrierDiplome = 1;
    if (partition != 0) {
        TTableModele& parts = TablePartition();
        if (!parts.Existe())
            return false;
        parts.Empiler();
        const bool trouvee = parts.AllerA(partition);
        // The partition is copied so that it can still be used after the caller's position has
        // been restored.
        if (trouvee)
            souche = PartitionCourant();
        parts.Depiler();
        if (!trouvee)
            return false;
        EmpilerRessource();
        if (TableRessource().AllerA(souche.Diplome))
            calendrierDiplome = RessourceCourant().ReferenceA;
        DepilerRessource();
    }
    const bool groupe = genre == GenreTD || genre == GenreOption;
    // Each text takes one byte more than its capacity: the name fills 1 to 31, the first name 32
    // to 62 and the code 63 to 79, which leaves the partition identifier at 80, the headcount at
    // 84 and the flag at 88. The last three bytes stay 0.
    uint8_t requete[92] = {};
    requete[0] = genre;
    EcrireChaineCourte(n.Texte(), requete + 1, 30);
    EcrireChaineCourte(p.Texte(), requete + 32, 30);
    EcrireChaineCourte(c.Texte(), requete + 63, 16);
    PoserI32(requete + 80, souche.Identifiant);
    PoserI32(requete + 84, effectif);
    requete[88] = drapeau;
    // A reference, not a copy: raising it after the creation updates the shared counter.
    uint32_t& dernier = DerniersIdentifiants[IndexDernierNumeroRessource];
    const bool ok = TableRessource().Creer(CM_CREER_RESSOURCE, requete, [&](void*) {
        InitialiserRessource(genre, effectif);
        TypeRessource& r = RessourceCourant();
        r.Code = c;
        r.Nom = n;
        r.Prenom = p;
        // Only a TD or option placed under a partition inherits the diploma's calendar; a diploma,
        // or a group without a partition, takes calendar 1.
        if (genre >= GenreDiplome && genre <= GenreOption)
            r.ReferenceA = groupe && partition != 0 ? calendrierDiplome : 1;
        r.NumeroPartition = groupe && partition != 0 ? souche.Numero : 0;
        // The number is proposed here, but the counter moves only once the creation has succeeded,
        // so a failed one uses up no number.
        r.NumeroCreation = dernier + 1;
    });
    // Client mode: the new resource, selected by the server's answer, is
    // extracted (its marker relation came with it).
    if (ok && ServicesModele().HorsModeExclusif())
        ExtraireRessource(true);
    if (ok && EnModeExclusif()) {
        if (RessourceCourant().NumeroCreation > dernier)
            dernier = RessourceCourant().NumeroCreation;
        // Placeholders stop here: they receive no quota, label, availability, partition or
        // relation.
        if (!EstRessourceVide())
            CreerDependancesRessource();
        if (groupe && partition != 0 && !EstRessourceVide())
            RattacherGroupeAuDiplome(souche, drapeau);
        if (groupe && partition != 0) {
            EmpilerRessource();
            // The recolouring takes no argument and works on the current resource, so the diploma
            // is made current inside a push and pop.
            if (TableRessource().AllerA(souche.Diplome))
                RecolorerPartitions();
            DepilerRessource();
        }
    }
    return ok;
}

void CreerRessourcesParDefaut()
{
    TableRessource().CreerParDefaut(CM_CREER_RESSOURCES_PAR_DEFAUT, [] {
        // Makes one placeholder for each kind; the loop relies on the kinds being consecutive from
        // GenreProfesseur to GenreSalle.
        for (uint8_t genre = GenreProfesseur; genre <= GenreSalle; ++genre)
            static_cast<void>(CreerRessource(genre, "", "", "", 0, 1, 0));
    });
}

bool EstRessourceVide()
{
    const TTableModele& t = TableRessource();
    if (!t.Existe() || t.NumeroCourant() == 0)
        return false;
    const TypeRessource& r = RessourceCourant();
    // A placeholder has neither code nor name; the first name plays no part. Without a current
    // resource the answer is false as well, so false does not mean that a real resource is
    // current.
    return r.Genre <= GenreSalle && r.Code.Longueur == 0 && r.Nom.Longueur == 0;
}

bool SelectionnerRessourceVide(uint8_t genre)
{
    TTableModele& t = TableRessource();
    if (!t.Existe())
        return false;
    const uint32_t avant = t.NumeroCourant();
    t.Initialiser();
    RessourceCourant().Genre = genre;
    // The key is the kind with the name left as the initialised work record has it. When the
    // search does not end in status 1, the previous record is made current again, since the work
    // record now holds the key.
    XiChercher(t.Handle(), 9);
    if (XiStatut() == 1)
        return true;
    t.AllerA(avant);
    return false;
}

uint32_t RessourceVideDuGenre(uint8_t genre)
{
    EmpilerRessource();
    const uint32_t n = SelectionnerRessourceVide(genre) ? TableRessource().NumeroCourant() : 0;
    DepilerRessource();
    return n;
}

bool SelectionnerRessourceDeCleEtGenre(int32_t identifiant, uint8_t genre)
{
    TTableModele& t = TableRessource();
    if (!t.Existe())
        return false;
    const uint32_t avant = t.NumeroCourant();
    t.Initialiser();
    RessourceCourant().Genre = genre;
    RessourceCourant().Identifiant = identifiant;
    XiChercher(t.Handle(), 10);
    if (XiStatut() == 1)
        return true;
    t.AllerA(avant);
    return false;
}

uint32_t RessourceDeCleEtGenre(int32_t identifiant, uint8_t genre)
{
    // Groupings and rooms are not served here and give 0 without a search.
    if (genre != GenreProfesseur && genre != GenreDiplome && genre != GenreTD && genre != GenreOption)
        return 0;
    EmpilerRessource();
    const uint32_t n = SelectionnerRessourceDeCleEtGenre(identifiant, genre) ? TableRessource().NumeroCourant() : 0;
    DepilerRessource();
    return n;
}

int32_t CleRessource(uint32_t numero)
{
    return IdentifiantRessource(numero);
}

uint8_t GenreRessource(uint32_t numero)
{
    TTableModele& t = TableRessource();
    if (!t.Existe())
        return 0;
    const auto* r = static_cast<const TypeRessource*>(XiEnregistrement(t.Handle(), numero));
    // A missing record gives 0, which is also the kind of a teacher; to know whether the resource
    // exists, ask RessourceExiste.
    return r ? r->Genre : 0;
}

bool RessourceExiste(uint32_t numero)
{
    TTableModele& t = TableRessource();
    if (!t.Existe() || numero == 0)
        return false;
    t.Empiler();
    const bool existe = t.AllerA(numero);
    t.Depiler();
    return existe;
}

bool EstGroupeDeSalles()
{
    const TTableModele& t = TableRessource();
    // The kind is tested before ReferenceA, because the field is a number of rooms for a room only
    // and holds a reference for other kinds.
    return t.Existe() && t.NumeroCourant() != 0 && RessourceCourant().Genre == GenreSalle &&
           RessourceCourant().ReferenceA > 1;
}

bool ParcourirRessourcesDuGenre(uint8_t genre, const std::function<bool()>& routine)
{
    TypeRessource cle{};
    cle.Genre = genre;
    // Walks index 9 on its first segment alone, so the resources of the kind come in the order of
    // their names. The routine returns false to go on to the next one.
    return TableRessource().Parcourir(9, 1, &cle, routine);
}

bool ParcourirDiplomesDuCursus(const std::function<bool()>& routine)
{
    const TTableModele& cursus = TableCursus();
    if (!cursus.Existe() || cursus.NumeroCourant() == 0)
        return false;
    const auto numero = static_cast<int32_t>(cursus.NumeroCourant());
    TypeRessource cle{};
    cle.Genre = GenreDiplome;
    // No index carries the cursus, so all the diplomas are walked and filtered on ReferenceB. The
    // cursus number was taken before the walk, so the routine may move the current cursus without
    // changing the filter.
    return TableRessource().Parcourir(1, 1, &cle, [&] { return RessourceCourant().ReferenceB == numero && routine(); });
}

// ---- Operations on the current resource ----------------------------------------

namespace {
namespace ressource {

// The kinds a field belongs to.
enum : unsigned {
    // One bit for each kind, from bit 0 to bit 5, so a set of kinds is tested with a single shift.
    // Membres leaves out the groupings.
    TousGenres = 0x3F,
    SeulProfesseur = 1u << GenreProfesseur,
    SeuleSalle = 1u << GenreSalle,
    Membres = (1u << GenreDiplome) | (1u << GenreTD) | (1u << GenreOption),
};

bool RessourceCourante()
{
    const TTableModele& t = TableRessource();
    return t.Existe() && t.NumeroCourant() != 0;
}

bool DuGenre(unsigned genres)
{
    return ((genres >> RessourceCourant().Genre) & 1u) != 0;
}

// A current resource of one of `genres` and the right to change it.
bool Modifiable(unsigned genres)
{
    // The order protects the later tests: both DuGenre and the right read the current resource, so
    // its presence is checked first.
    return RessourceCourante() && DuGenre(genres) && DroitModifierRessource(RessourceCourant().Genre);
}

std::vector<uint8_t> ValeurEntiere(int32_t v)
{
    return OctetsChamp(v, v);
}

// The request (code, identifier, `valeur`) outside exclusive mode; in
// exclusive mode `ecrire` changes the work record (false: the value is the
// same, nothing is written and the result is true).
template <class F>
bool Changer(uint32_t code, std::span<const uint8_t> valeur, F&& ecrire)
{
    return ModifierEnregistrement<TypeRessource>(TableRessource(), code, valeur, std::forward<F>(ecrire));
}

// One field of a current resource of one of `genres`, written as it is.
template <class C, class V>
bool ChangerChamp(uint32_t code, unsigned genres, C champ, const V& valeur)
{
    return Modifiable(genres) && ModifierChamp(TableRessource(), code, champ, valeur);
}

bool SalleProtegee(const TypeRessource& r)
{
    // The protection is the low byte of ReferenceB, and only for a room; elsewhere the field holds
    // a status or a cursus.
    return r.Genre == GenreSalle && (r.ReferenceB & 0xFF) != 0;
}

// a x b / c in 64 bits, rounded to the nearest (halves away from zero); -1
// for c = 0.
int32_t MulDiv(int32_t a, int32_t b, int32_t c)
{
    if (c == 0)
        return -1;
    int64_t p = static_cast<int64_t>(a) * b;
    int64_t d = c;
    // The sign is moved to the product so that the rounding below can add half of a positive
    // divisor.
    if (d < 0) {
        p = -p;
        d = -d;
    }
    // Adding half the divisor before dividing rounds to the nearest: 7 x 1 / 2 gives (7 + 1) / 2 =
    // 4, and -7 x 1 / 2 gives -4. The result is narrowed to 32 bits, so callers must keep the
    // quotient within that range.
    const int64_t q = p >= 0 ? (p + d / 2) / d : -((-p + d / 2) / d);
    return static_cast<int32_t>(q);
}

// Another resource of the identifier space of `genre` holds `identifiant`
// (the current one included); the current resource is kept.
bool IdentifiantPris(uint8_t genre, const std::string& identifiant)
{
    // Diplomas, TD and options share one space of identifiers, so all three kinds are searched
    // whichever is asked about; a teacher, a grouping and a room are each compared with their own
    // kind only.
    std::vector<uint8_t> genres = {genre};
    if (genre == GenreDiplome)
        genres = {GenreDiplome, GenreTD, GenreOption};
    else if (genre == GenreTD)
        genres = {GenreTD, GenreDiplome, GenreOption};
    else if (genre == GenreOption)
        genres = {GenreOption, GenreTD, GenreDiplome};
    bool pris = false;
    EmpilerRessource();
    for (uint8_t g : genres)
        if (SelectionnerRessourceDeGenreEtIdentifiant(g, identifiant)) {
            pris = true;
            break;
        }
    DepilerRessource();
    return pris;
}

// The computed count of the current grouping from its members' effective
// counts, written when it changes.
void RecalculerEffectifRegroupement()
{
    // The walk makes each member current, since EffectifRessource reads the current resource; the
    // grouping's number is kept in order to return to it before writing.
    const uint32_t regroupement = TableRessource().NumeroCourant();
    int32_t somme = 0;
    ParcourirMembresRegroupement(regroupement, [&] {
        somme += EffectifRessource();
        return false;
    });
    TableRessource().AllerA(regroupement);
    if (RessourceCourant().EffectifCalcule == somme)
        return;
    RessourceCourant().EffectifCalcule = somme;
    // The change is announced only when the record was really written.
    if (XiModifier(TableRessource().Handle()) && XiStatut() == 0) {
        ServicesModele().MarquerArticleModifie(1, TableRessource().NumeroTable());
        ServicesModele().SignalerModificationSession();
    }
}

// The family kind of a resource kind (0: a grouping belongs to none).
uint8_t GenreFamilleDe(uint8_t genre)
{
    switch (genre) {
    case GenreProfesseur:
        return 1;
    case GenreDiplome:
    case GenreTD:
    case GenreOption:
        return 2;
    case GenreSalle:
        return 4;
    default:
        return 0;
    }
}

} // namespace ressource
} // namespace

bool DroitModifierRessource(uint8_t genre)
{
    switch (genre) {
    case GenreProfesseur:
        return DroitModifierProf();
    case GenreRegroupement:
        return true;
    case GenreDiplome:
        return DroitModifierDiplome();
    case GenreTD:
    case GenreOption:
        return DroitModifierTD();
    case GenreSalle:
        return DroitModifierSalle();
    default:
        return false;
    }
}

bool DroitSupprimerRessource(uint8_t genre)
{
    switch (genre) {
    case GenreProfesseur:
        return DroitSupprimerProf();
    case GenreRegroupement:
        return true;
    case GenreDiplome:
        return DroitSupprimerDiplome();
    case GenreTD:
    case GenreOption:
        return DroitSupprimerTD();
    case GenreSalle:
        return DroitSupprimerSalle();
    default:
        return false;
    }
}

namespace {
namespace ressource {

// The name or the code of the current resource: the same text changes
// nothing; outside exclusive mode, the relations that show it are renamed
// with it.
template <std::size_t N>
bool ChangerTexte(uint32_t code, TypeChaineCourte<N> TypeRessource::*champ, const std::string& texte)
{
    TypeChaineCourte<N> t;
    t.Affecter(texte);
    // Compared after conversion to the field's own type. This comes before the check of the right,
    // so giving the same text again succeeds even for a user who may not change the resource.
    if (RessourceCourante() && (RessourceCourant().*champ).Texte() == t.Texte())
        return true;
    if (!ChangerChamp(code, TousGenres, champ, texte))
        return false;
    // The relations are renamed after the resource has taken its new text, and only when the
    // change was made in exclusive mode.
    if (EnModeExclusif())
        static_cast<void>(ModifierNomRelationsRessource());
    return true;
}

} // namespace ressource
} // namespace

bool ModifierNomRessource(const std::string& nom)
{
    return ressource::ChangerTexte(CM_MODIFIER_NOM_RESSOURCE, &TypeRessource::Nom, nom);
}

bool ModifierCodeRessource(const std::string& code)
{
    return ressource::ChangerTexte(CM_MODIFIER_CODE_RESSOURCE, &TypeRessource::Code, code);
}

bool ModifierMaxHeuresJourRessource(int32_t places)
{
    using namespace ressource;
    return ChangerChamp(CM_MODIFIER_MAXHEURESJOUR_RESSOURCE, TousGenres, &TypeRessource::MaxHeuresJour, places);
}

bool ModifierMaxHeuresHebdoRessource(int32_t places)
{
    using namespace ressource;
    return ChangerChamp(CM_MODIFIER_MAXHEURESHEBDO_RESSOURCE, TousGenres, &TypeRessource::MaxHeuresHebdo, places);
}

bool ModifierHorsEnseignementRessource(uint8_t drapeau)
{
    if (!ressource::Modifiable(ressource::TousGenres))
        return false;
    return ModifierChamp(TableRessource(), CM_MODIFIER_HORS_ENSEIGNEMENT_RESSOURCE, &TypeRessource::HorsEnseignement,
                         drapeau);
}

bool ModifierCiviliteRessource(uint32_t civilite)
{
    using namespace ressource;
    if (!RessourceCourante())
        return false;
    // Another kind has no civility: this is reported as done, with nothing changed.
    if (!DuGenre(SeulProfesseur))
        return true;
    if (!DroitModifierRessource(GenreProfesseur))
        return false;
    // A civility that has no identifier is ignored and the call still succeeds, whereas
    // ModifierCursusRessource and ModifierVilleRessource return false in the same situation.
    if (civilite != 0 && IdentifiantDeReference(SlotCivilite, civilite) == 0)
        return true;
    const int32_t id = civilite == 0 ? 0 : IdentifiantDeReference(SlotCivilite, civilite);
    // The request carries the identifier, while the record keeps the local number.
    return Changer(CM_MODIFIER_CIVILITE_RESSOURCE, ValeurEntiere(id), [&](TypeRessource& r) {
        if (r.ReferenceA == static_cast<int32_t>(civilite))
            return false;
        r.ReferenceA = static_cast<int32_t>(civilite);
        return true;
    });
}

bool ModifierQuotiteServiceRessource(int32_t quotite)
{
    using namespace ressource;
    if (!Modifiable(SeulProfesseur))
        return false;
    // The old quota decides, after the change, whether the teacher's quota record follows, so it
    // must be read before it is overwritten.
    const int32_t ancienne = RessourceCourant().ValeurC;
    const bool ok = Changer(CM_MODIFIER_QUOTITE_SERVICE_RESSOURCE, ValeurEntiere(quotite), [&](TypeRessource& r) {
        r.ValeurC = quotite;
        EmpilerStatut();
        if (TableStatut().AllerA(static_cast<uint32_t>(r.ReferenceB))) {
            const TypeStatut s = StatutCourant();
            // The new quota is shared out in the proportions of the status: T3 first, then T1 from
            // what remains, and T2 from T1. With a status of quota 1000, T1 400, T2Forfait 100, T3
            // 100, and were T3MinHSProfesseur 100, t2Statut is 400; a quota of 500 then gives T3 =
            // 50 and T1 = (500 - 50 - 100) x 400 / 800 = 175. Without a status only the quota
            // changes.
            const int32_t t2Statut = s.Quotite - s.T1 - s.T2Forfait - s.T3;
            r.T3 = MulDiv(quotite, T3MinHSProfesseur, s.Quotite);
            r.T1 = MulDiv(quotite - r.T3 - s.T2Forfait, s.T1, t2Statut + s.T1);
            r.T2 = T2DuStatutPourT1(r.T1);
        }
        DepilerStatut();
        return true;
    });
    // With ActivationCFA on, the quota is passed on only when the teacher had none before; with it
    // off, at each change.
    if (ok && EnModeExclusif() && (!ParametresBase().ActivationCFA || ancienne == 0))
        static_cast<void>(AffecterQuotiteProfesseur(quotite));
    return ok;
}

bool ModifierCursusRessource(uint32_t cursus)
{
    using namespace ressource;
    if (!Modifiable(Membres))
        return false;
    const int32_t id = cursus == 0 ? 0 : IdentifiantDeReference(SlotCursus, cursus);
    if (cursus != 0 && id == 0)
        return false;
    const uint32_t ressource = TableRessource().NumeroCourant();
    const bool ok = Changer(CM_MODIFIER_CURSUS_RESSOURCE, ValeurEntiere(id), [&](TypeRessource& r) {
        r.ReferenceB = static_cast<int32_t>(cursus);
        return true;
    });
    // The resource's relations of this sort are removed once the new cursus is written, under the
    // number noted before the change.
    if (ok && EnModeExclusif())
        static_cast<void>(SupprimerRelationsApportPeriodeDeRessource(ressource));
    return ok;
}

// Classifies a change in the number of rooms without touching any table.
// ModifierNombreSallesRessource accepts codes 0 to 4 and refuses those above; 1 and 4 also call
// for an action after the write.
uint8_t ClasserNombreSalles(const TEtatGroupeSalles& e, int32_t nombre)
{
    if (e.Genre != GenreSalle)
        return 6;
    if (e.NombreActuel <= 1) {
        // A single room may become a group, unless it already belongs to one.
        if (nombre >= 2)
            return e.DansUnGroupe ? 5 : 1;
        return 0;
    }
    if (nombre >= e.NombreActuel)
        return 0;
    // A smaller group must still cover what is required of it: from 5 rooms with 3 required, 3
    // rooms give code 3 and are accepted, while 2 give code 7 and are refused.
    if (nombre >= 2)
        return nombre < e.NombreRequis ? 7 : 3;
    // From here a group goes back to a single room. That is refused when it has more than one
    // sub-resource, when a course uses it more than once, or when its courses overlap.
    if (e.SousRessources > 1)
        return 10;
    if (e.MaxOccurrences == 0)
        return 4;
    if (e.MaxOccurrences == 1)
        return e.CoursSeChevauchent ? 9 : 4;
    return 8;
}

bool ModifierNombreSallesRessource(int32_t nombre)
{
    using namespace ressource;
    if (!Modifiable(SeuleSalle))
        return false;
    uint8_t classement = 0;
    // The classification is done in exclusive mode only. Otherwise the code stays 0, the request
    // is sent directly and neither action at the end takes place.
    if (EnModeExclusif()) {
        const TypeRessource& r = RessourceCourant();
        if (nombre == 0 || SalleProtegee(r))
            return false;
        const uint32_t salle = TableRessource().NumeroCourant();
        TEtatGroupeSalles e;
        e.Genre = r.Genre;
        e.NombreActuel = r.ReferenceA;
        if (e.NombreActuel <= 1) {
            e.DansUnGroupe = GroupeDeSallesDeSalle(salle) != 0;
        } else {
            e.NombreRequis = NombreSallesRequisesGroupe();
            e.SousRessources = NombreSousRessources();
            e.MaxOccurrences = MaxOccurrencesDansUnCours();
            // The overlap is computed only for exactly one occurrence, the one case in which the
            // classification reads it.
            e.CoursSeChevauchent = e.MaxOccurrences == 1 && CoursSeChevauchent();
        }
        // The questions asked above may have moved the current resource; the write below needs the
        // room.
        TableRessource().AllerA(salle);
        classement = ClasserNombreSalles(e, nombre);
        if (classement > 4)
            return false;
    }
    const bool ok = ChangerChamp(CM_MODIFIER_NOMBRE_SALLES_RESSOURCE, SeuleSalle, &TypeRessource::ReferenceA, nombre);
    // A room that becomes a group is detached from any group, and a group that becomes a single
    // room lets its rooms go, both only after the write has succeeded.
    if (ok && classement == 1)
        static_cast<void>(AffecterGroupeASalle(0));
    else if (ok && classement == 4)
        static_cast<void>(DissocierSallesDuGroupe());
    return ok;
}

bool ModifierMotDePasseRessource(const std::string& motDePasse)
{
    using namespace ressource;
    return ChangerChamp(CM_MODIFIER_MOT_DE_PASSE_RESSOURCE, SeulProfesseur, &TypeRessource::MotDePasse, motDePasse);
}

bool ModifierPrenomRessource(const std::string& prenom)
{
    using namespace ressource;
    if (!RessourceCourante())
        return false;
    if (!DuGenre(SeulProfesseur))
        return true;
    if (!DroitModifierRessource(GenreProfesseur))
        return false;
    return ModifierChamp(TableRessource(), CM_MODIFIER_PRENOM_RESSOURCE, &TypeRessource::Prenom, prenom,
                         TEgalite::Ignorer);
}

bool ModifierEMailRessource(const std::string& email)
{
    using namespace ressource;
    return ChangerChamp(CM_MODIFIER_EMAIL_RESSOURCE, SeulProfesseur, &TypeRessource::EMail, email);
}

bool ModifierEffectifSaisiRessource(int32_t effectif)
{
    using namespace ressource;
    // The value already held is a success, even without the right to change it.
    if (RessourceCourante() && RessourceCourant().EffectifSaisi == effectif)
        return true;
    if (!Modifiable(TousGenres) || SalleProtegee(RessourceCourant()))
        return false;
    const uint8_t genre = RessourceCourant().Genre;
    const uint32_t ressource = TableRessource().NumeroCourant();
    if (!ChangerChamp(CM_MODIFIER_EFFECTIF_SAISI_RESSOURCE, TousGenres, &TypeRessource::EffectifSaisi, effectif))
        return false;
    if (EnModeExclusif() && genre >= GenreDiplome && genre <= GenreOption) {
        std::vector<uint32_t> regroupements;
        // The groupings are listed first and recomputed afterwards, because the recomputation
        // moves the current resource and walks members itself.
        ParcourirRegroupementsDeRessourceCourante(genre, [&] {
            regroupements.push_back(TableRessource().NumeroCourant());
            return false;
        });
        for (uint32_t g : regroupements)
            if (TableRessource().AllerA(g))
                RecalculerEffectifRegroupement();
        TableRessource().AllerA(ressource);
    }
    return true;
}

bool ModifierNomJFRessource(const std::string& nom)
{
    return ressource::ChangerChamp(CM_MODIFIER_NOMJF_RESSOURCE, ressource::SeulProfesseur, &TypeRessource::NomJF, nom);
}

bool ModifierDateRessource(double date)
{
    if (!ressource::Modifiable(ressource::SeulProfesseur))
        return false;
    return ModifierChamp(TableRessource(), CM_MODIFIER_DATE_RESSOURCE, &TypeRessource::DateNaissance, date);
}

bool ModifierAdresse1Ressource(const std::string& adresse)
{
    using namespace ressource;
    return ChangerChamp(CM_MODIFIER_ADRESSE1_RESSOURCE, SeulProfesseur, &TypeRessource::Adresse1, adresse);
}

bool ModifierAdresse2Ressource(const std::string& adresse)
{
    using namespace ressource;
    return ChangerChamp(CM_MODIFIER_ADRESSE2_RESSOURCE, SeulProfesseur, &TypeRessource::Adresse2, adresse);
}

bool ModifierCodePostalRessource(const std::string& codePostal)
{
    using namespace ressource;
    return ChangerChamp(CM_MODIFIER_CODEPOSTAL_RESSOURCE, SeulProfesseur, &TypeRessource::CodePostal, codePostal);
}

bool ModifierVilleRessource(uint32_t ville)
{
    using namespace ressource;
    if (!Modifiable(SeulProfesseur))
        return false;
    const int32_t id = ville == 0 ? 0 : IdentifiantDeReference(SlotLieu, ville);
    if (ville != 0 && id == 0)
        return false;
    return Changer(CM_MODIFIER_VILLE_RESSOURCE, ValeurEntiere(id), [&](TypeRessource& r) {
        r.Ville = ville;
        return true;
    });
}

bool ModifierTelPortableRessource(const std::string& tel)
{
    using namespace ressource;
    return ChangerChamp(CM_MODIFIER_TELPORTABLE_RESSOURCE, SeulProfesseur, &TypeRessource::TelPortable, tel);
}

bool ModifierTelFixeRessource(const std::string& tel)
{
    using namespace ressource;
    return ChangerChamp(CM_MODIFIER_TELFIXE_RESSOURCE, SeulProfesseur, &TypeRessource::TelFixe, tel);
}

bool ModifierProprietaireRessource(const std::string& proprietaire)
{
    using namespace ressource;
    // An empty owner is replaced by SPR before it is sent or stored.
    const std::string p = proprietaire.empty() ? std::string("SPR") : proprietaire;
    return ChangerChamp(CM_MODIFIER_PROPRIETAIRE_RESSOURCE, TousGenres, &TypeRessource::Proprietaire, p);
}

bool ModifierIdentifiantRessource(const std::string& identifiant)
{
    using namespace ressource;
    if (!Modifiable(TousGenres))
        return false;
    TypeChaineCourte<80> e;
    e.Affecter(identifiant);
    // Uniqueness is checked here in exclusive mode only. An empty identifier is not checked, so
    // many resources may go without one.
    if (EnModeExclusif() && e.Longueur != 0 &&
        IdentifiantPris(RessourceCourant().Genre, std::string(e.Texte())))
        return false;
    return ModifierChamp(TableRessource(), CM_MODIFIER_IDENTIFIANT_RESSOURCE, &TypeRessource::IdentifiantExterne,
                         identifiant);
}

bool ModifierSiteRessource(uint32_t site)
{
    using namespace ressource;
    if (!RessourceCourante())
        return false;
    if (!DuGenre(SeuleSalle))
        return true;
    if (!DroitModifierRessource(GenreSalle))
        return false;
    const bool ok = Changer(CM_MODIFIER_SITE_RESSOURCE, ValeurEntiere(static_cast<int32_t>(InstanceSites().NumeroDuSite(site))),
                            [&](TypeRessource& r) {
                                if (r.ValeurC == static_cast<int32_t>(site))
                                    return false;
                                r.ValeurC = static_cast<int32_t>(site);
                                return true;
                            });
    // A group of rooms passes its site on to its rooms. They are listed before being changed, the
    // group itself is left out, and each goes back through this same function, which goes further
    // only if that room is itself a group.
    if (ok && EnModeExclusif() && EstGroupeDeSalles()) {
        const uint32_t groupe = TableRessource().NumeroCourant();
        std::vector<uint32_t> salles;
        ParcourirSallesDuGroupe([&] {
            salles.push_back(TableRessource().NumeroCourant());
            return false;
        });
        for (uint32_t s : salles)
            if (s != groupe)
                static_cast<void>(ModifierSiteDeSalle(s, site));
        TableRessource().AllerA(groupe);
    }
    return ok;
}

bool ModifierDomaineModifieRessource(uint8_t ajouter, const TypeDomaineHebdomadaire& semaines)
{
    if (!ressource::RessourceCourante())
        return false;
    // Adding weeks requires the option to be on; removing them does not.
    if (ajouter == 1 && ParametresBase().OptionAffichageHTML == 0)
        return false;
    std::vector<uint8_t> valeur = {ajouter};
    valeur.insert(valeur.end(), std::begin(semaines.octets), std::end(semaines.octets));
    // Locally the result is false, the change made or not.
    return ExecuterChangement(RequeteDuCourant(TableRessource(), CM_MODIFIER_DOMAINE_MODIFIE_RESS, valeur),
                              [&] {
                                  TypeRessource& r = RessourceCourant();
                                  TypeDomaineHebdomadaire d = r.DomaineModifie;
                                  // Works byte by byte on the set of weeks: with 0x0C held and
                                  // 0x04 given, adding leaves 0x0C and removing leaves 0x08. When
                                  // no byte differs, nothing is stored.
                                  for (std::size_t i = 0; i < sizeof d.octets; ++i)
                                      d.octets[i] = ajouter == 1
                                                        ? static_cast<uint8_t>(d.octets[i] | semaines.octets[i])
                                                        : static_cast<uint8_t>(d.octets[i] & ~semaines.octets[i]);
                                  if (std::memcmp(d.octets, r.DomaineModifie.octets, sizeof d.octets) == 0)
                                      return false;
                                  r.DomaineModifie = d;
                                  static_cast<void>(StockerCourant(TableRessource()));
                                  return false;
                              });
}

namespace {
namespace ressource {

// In exclusive mode: each resource of the set that the user may change.
bool ModifierLiensSelonElevesLocalement(TypeEnsembleTrie& ensemble, uint8_t drapeau)
{
    TTableModele& t = TableRessource();
    IServicesModele& s = ServicesModele();
    const bool progression = ensemble.Nombre > 1;
    if (progression)
        DebuterProgression(TexteCle("SupConstTraitement_en_cours_...7"));
    bool resultat = false;
    t.Empiler();
    // The set's operator is counted from 1, unlike its Valeurs pointer, which is read from 0
    // elsewhere.
    for (int32_t i = 1; i <= ensemble.Nombre; ++i) {
        if (t.AllerA(ensemble[i]) && DroitModifierRessource(RessourceCourant().Genre)) {
            RessourceCourant().ValeurC = drapeau;
            resultat = XiModifier(t.Handle()) && XiStatut() == 0;
            if (resultat) {
                s.MarquerArticleModifie(1, t.NumeroTable());
                s.SignalerModificationSession();
            }
            // Both calls act on the current resource, after its flag has been written: with the
            // flag on the part links are recomputed from the students, with it off their
            // obligatory mark is cleared.
            if (drapeau != 0)
                RecalculerLiensPartieSelonEleves();
            else
                EffacerObligatoireLiensPartiesDeClasse();
        }
        if (progression)
            AvancerProgression("", i, ensemble.Nombre, false);
    }
    t.Depiler();
    if (progression)
        TerminerProgression();
    return resultat;
}

} // namespace ressource
} // namespace

bool ModifierLiensSelonElevesDesRessources(TypeEnsembleTrie& ensemble, uint8_t drapeau)
{
    if (!GestionParEleves || !DroitModifierDiplome())
        return false;
    if (ensemble.Nombre == 0)
        return true;
    TTableModele& t = TableRessource();
    if (!t.Existe())
        return false;
    // Outside exclusive mode: the flag, the identifiers and 3 zero bytes; the
    // answer gives back the resources not changed.
    return ExecuterChangement(RequeteEnsemble(t, CM_MODIFIER_LIENSSELONELEVES_DU_TAB_RESS, {drapeau}, ensemble, 3),
                              [&] { return ressource::ModifierLiensSelonElevesLocalement(ensemble, drapeau); });
}

bool ModifierLiensSelonElevesRessource(uint8_t drapeau)
{
    // Only a diploma is accepted, and a flag equal to the present one gives false. The flag is the
    // low byte of ValeurC.
    if (!ressource::RessourceCourante() || RessourceCourant().Genre != GenreDiplome ||
        (RessourceCourant().ValeurC & 0xFF) == drapeau)
        return false;
    // The single resource goes through a set of one, so that it takes the same request and the
    // same local path as a group of them.
    TypeEnsembleTrie e;
    EnsembleInitialiser(e);
    EnsembleAjouter(TableRessource().NumeroCourant(), e);
    const bool ok = ModifierLiensSelonElevesDesRessources(e, drapeau);
    EnsembleVider(e);
    return ok;
}

bool ModifierSiteDeSalle(uint32_t salle, uint32_t site)
{
    EmpilerRessource();
    const bool ok = TableRessource().AllerA(salle) && ModifierSiteRessource(site);
    DepilerRessource();
    return ok;
}

bool SupprimerRessource()
{
    TTableModele& t = TableRessource();
    // A placeholder cannot be deleted, whatever the user's rights.
    if (!ressource::RessourceCourante() || EstRessourceVide() || !DroitSupprimerRessource(RessourceCourant().Genre))
        return false;
    const uint32_t numero = t.NumeroCourant();
    const uint8_t genre = RessourceCourant().Genre;
    // A diploma's partitions go with it, and their TD and options with them.
    if (genre == GenreDiplome &&
        ParcourirPartitionsDeRessource(numero, [] { return !DroitSupprimerPartitionCourante(); }))
        return false;
    // The walk over the partitions may have moved the current resource, and the deletion acts on
    // the current one.
    t.AllerA(numero);
    // The lambda clears what depends on the resource, under the number noted earlier, and ends by
    // making the resource current again, because the record to delete must be the current one.
    static_cast<void>(t.SupprimerCourant(CM_SUPPRIMER_RESSOURCE, [&] {
        // The rooms are released first, while the resource can still be recognised as a group.
        if (genre == GenreSalle && EstGroupeDeSalles())
            static_cast<void>(DissocierSallesDuGroupe());
        if (genre == GenreDiplome)
            ParcourirPartitionsDeRessource(numero, [] {
                static_cast<void>(SupprimerPartitionCourante());
                return false;
            });
        static_cast<void>(SupprimerRelationsElevesDeRessource(numero));
        static_cast<void>(SupprimerRelationsApportPeriodeDeRessource(numero));
        static_cast<void>(SupprimerAccesLimitesRessource(numero));
        static_cast<void>(SupprimerRelationsDeRessource(numero, false));
        static_cast<void>(SupprimerLiensPartiesDeRessource(numero, 0));
        static_cast<void>(SupprimerLibelleClasse(numero));
        static_cast<void>(SupprimerLibelleSalle(numero));
        SupprimerDisponibilitesRessource(numero);
        static_cast<void>(SupprimerRelationsMatieresDeRessource(numero));
        // A grouping has no family kind, so 0 skips this step.
        if (const uint8_t famille = ressource::GenreFamilleDe(genre))
            SupprimerRelationsFamilleDeElement(numero, famille);
        static_cast<void>(SupprimerApportsMatiereElement(numero, 1));
        if (genre == GenreProfesseur)
            static_cast<void>(SupprimerQuotiteProfesseur(numero));
        // The walk over the courses takes no number: it follows the current resource, which the
        // removals above may have changed.
        t.AllerA(numero);
        ParcourirCoursDeRessource(
            [] {
                static_cast<void>(RetirerRelationCours(false));
                return false;
            },
            true, {}, false, true);
        t.AllerA(numero);
    }));
    // Ends with no current resource and a cleared work record, so a caller must select one before
    // going on.
    t.AllerA(0);
    t.Initialiser();
    return false;
}

bool SupprimerRessourceNumero(uint32_t numero)
{
    return TableRessource().TraiterNumero(numero, SupprimerRessource);
}

void SupprimerEnsembleRessources(const TypeEnsembleTrie& ensemble)
{
    for (int32_t i = 1; i <= ensemble.Nombre; ++i)
        static_cast<void>(SupprimerRessourceNumero(ensemble[i]));
}

int32_t EffectifRessource()
{
    if (!ressource::RessourceCourante())
        return 0;
    const TypeRessource& r = RessourceCourant();
    // A teacher or room always gives the entered count, and so does a class when GestionParEleves
    // is off. For the rest, GestionEffectif imposes the computed count; without it the entered
    // count wins unless it is 0. Entered 30 and computed 24 give 30; entered 0 and computed 24
    // give 24.
    if (r.Genre == GenreProfesseur || r.Genre == GenreSalle)
        return r.EffectifSaisi;
    if (r.Genre != GenreRegroupement && !GestionParEleves)
        return r.EffectifSaisi;
    if (GestionEffectif)
        return r.EffectifCalcule;
    return r.EffectifSaisi != 0 ? r.EffectifSaisi : r.EffectifCalcule;
}

bool PositionnerSurGenre(uint8_t genre)
{
    TTableModele& t = TableRessource();
    if (!t.Existe())
        return false;
    t.Initialiser();
    RessourceCourant().Genre = genre;
    XiChercher(t.Handle(), 9);
    // An exact match is not required: a neighbouring record on which the search stopped will do if
    // it is of the kind asked for. Unlike the Selectionner functions, a failure does not bring the
    // previous record back.
    return XiStatut() == 1 || (XiNumeroCourant(t.Handle()) != 0 && RessourceCourant().Genre == genre);
}

bool SelectionnerRessourceParNumeroCreation(uint32_t numero)
{
    TTableModele& t = TableRessource();
    if (!t.Existe())
        return false;
    const uint32_t avant = t.NumeroCourant();
    t.Initialiser();
    RessourceCourant().NumeroCreation = numero;
    XiChercher(t.Handle(), 6);
    if (XiStatut() == 1)
        return true;
    t.AllerA(avant);
    return false;
}

bool SelectionnerRessourceDeGenreEtIdentifiant(uint8_t genre, const std::string& identifiant)
{
    TTableModele& t = TableRessource();
    if (!t.Existe())
        return false;
    const uint32_t avant = t.NumeroCourant();
    t.Initialiser();
    RessourceCourant().Genre = genre;
    RessourceCourant().IdentifiantExterne.Affecter(identifiant);
    // Index 14 needs both fields, so they are set after the work record has been initialised,
    // which would otherwise wipe them.
    XiChercher(t.Handle(), 14);
    if (XiStatut() == 1)
        return true;
    t.AllerA(avant);
    return false;
}

uint8_t GenreDeRessource(uint32_t numero)
{
    return GenreRessource(numero);
}

bool ParcourirRessources(const std::function<bool()>& routine)
{
    return TableRessource().Parcourir(0, 0, nullptr, routine);
}

bool ParcourirRessourcesDuGenreEtCode(uint8_t genre, const std::string& code, const std::function<bool()>& routine)
{
    TypeRessource cle{};
    cle.Genre = genre;
    cle.Code.Affecter(code);
    const std::string exact(cle.Code.Texte());
    // The index narrows the walk by its own comparison; the text is compared again so that a code
    // the index takes as equal but written differently is passed over.
    return TableRessource().Parcourir(12, 2, &cle, [&] { return RessourceCourant().Code.Texte() == exact && routine(); });
}

bool ParcourirSallesDuSite(uint32_t site, const std::function<bool()>& routine)
{
    TypeRessource cle{};
    cle.Genre = GenreSalle;
    // No index carries the site, so all the rooms are walked and those of other sites are skipped
    // before the routine is called.
    return TableRessource().Parcourir(11, 1, &cle, [&] {
        return RessourceCourant().ValeurC == static_cast<int32_t>(site) && routine();
    });
}

#undef R

bool LireRessource(uint32_t numero, TypeRessource& r)
{
    TTableModele& t = TableRessource();
    // Reads a copy without moving the current resource; for number 0 or a missing table, `r` is
    // left as it was.
    return t.Existe() && numero != 0 && XiLire(t.Handle(), numero, &r);
}
