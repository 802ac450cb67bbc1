/*
 * Defines the resource table, converts its records between the network and local forms, and offers
 * creation, placeholder and lookup functions on it. Definir hands the index list and both
 * converters to the table unit. Plain fields travel through descriptor tables, while references
 * are translated one by one in VersLocal and VersReseau, so a referenced table that is not filled
 * yet when a resource is read leads to fallback values. The functions share one work record,
 * RessourceCourant, which serves both as the current resource and as the search key; lookups that
 * must not disturb the caller therefore save and restore the position around their search.
 */
#include "model/SupRessource.h"

#include "messaging/BaseUtilisateurs.h"
#include "model/SupCivilite.h"
#include "model/SupCursus.h"
#include "model/SupDroits.h"
#include "model/SupLieu.h"
#include "model/SupNetBase.h"
#include "model/ServicesModele.h"
#include "model/SupParametre.h"
#include "model/SupSites.h"
#include "model/SupStatut.h"
#include "runtime/Comparai.h"

#include <cstddef>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr int32_t SlotCalendrier = 2;
constexpr int32_t SlotCursus = 13;
// The largest value rather than 0, because 0 already means "none" in the stored references and
// must stay distinct from a failed lookup.
constexpr uint32_t Absent = std::numeric_limits<uint32_t>::max();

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
// Kept apart from the teacher rows because VersLocal also reads the first name for the other
// kinds, whereas VersReseau writes it with the teacher rows only.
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
    // VersLocal and VersReseau do not go through these three reference rows: they handle offsets
    // 220, 224 and 500 by hand, so a change of offset has to be made in all three places.
    c.push_back(ChampReference(220, SlotCivilite, R(ReferenceA)));
    c.push_back(ChampReference(224, SlotStatut, R(ReferenceB)));
    c.push_back(ChampReference(500, SlotLieu, R(Ville)));
    return c;
}

// A reference repaired while reading: told to the change tracker while the
// base is loading, so that the repaired base is saved.
void SignalerReparation()
{
    TSupNetBase* base = BaseModele();
    // Outside loading, the replacement value is still stored in the record but nothing is
    // signalled.
    if (base && base->ContientEtat(EtatChargement))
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
    // Clears one contiguous run, from EMail up to but not including Libre5, which takes in the
    // addresses, the town and the telephone numbers. It relies on the field order of
    // TypeRessource: a field inserted in that range is cleared too, while Prenom, which lies
    // before EMail, is left alone.
    std::memset(&r.EMail, 0, offsetof(TypeRessource, Libre5) - offsetof(TypeRessource, EMail));
    r.DateNaissance = 0;
}

bool VersLocal(const void* source, void* destination, int32_t identifiant, uint8_t genre)
{
    // This is the argument of the call, not the kind stored in the record. With 2 the destination
    // is left untouched and success is reported.
    if (genre == 2)
        return true;
    const auto* n = static_cast<const uint8_t*>(source);
    auto* r = static_cast<TypeRessource*>(destination);
    // The common rows come first because they bring in Genre, which decides how the bytes from 184
    // on are to be read.
    if (!ChampsVersLocal(ChampsCommuns, n, TailleReseauRessource, r, sizeof *r))
        return false;
    // The identifier is not among the descriptor rows; it comes from the caller.
    r->Identifiant = identifiant;
    if (r->Genre != GenreTD)
        r->HorsEnseignement = 0;
    // Keeps the counter at the highest creation number seen, since CreerRessource numbers from it
    // and index 6 is unique. With a counter at 41, reading a record numbered 57 raises it to 57,
    // and the next local creation gets 58.
    if (r->NumeroCreation > DerniersIdentifiants[IndexDernierNumeroRessource])
        DerniersIdentifiants[IndexDernierNumeroRessource] = r->NumeroCreation;
    // Reset before the branches, so that a civility or cursus that cannot be resolved, or a kind
    // that does not use a field, leaves 0 there instead of an earlier value.
    r->ReferenceA = r->ReferenceB = r->ValeurC = 0;
    if (r->Genre == GenreProfesseur) {
        ChampsVersLocal(ChampsProfesseur, n, TailleReseauRessource, r, sizeof *r);
        const int32_t ville = LireI32(n + 500);
        // Identifier 0 is a legitimate "no town" and is not looked up. Only a non-zero identifier
        // that finds nothing counts as a repair.
        const uint32_t numeroVille = ville == 0 ? Absent : Resoudre(SlotLieu, ville);
        r->Ville = numeroVille == Absent ? 0 : numeroVille;
        if (ville != 0 && numeroVille == Absent)
            SignalerReparation();
        // No civility for a resource without name; civility id 0 is none.
        const int32_t civilite = LireI32(n + 220);
        // A nameless resource drops its civility without signalling a repair; VersReseau applies
        // the same rule when sending.
        if (r->Nom.Longueur != 0 && civilite != 0) {
            const uint32_t c = Resoudre(SlotCivilite, civilite);
            if (c == Absent)
                SignalerReparation();
            else
                r->ReferenceA = static_cast<int32_t>(c);
        }
        // Unlike the town and the civility, the status has no "none" value: identifier 0 is looked
        // up like the others, and a failed lookup takes the fallback status.
        const uint32_t statut = Resoudre(SlotStatut, LireI32(n + 224));
        if (statut == Absent) {
            r->ReferenceB = static_cast<int32_t>(ChercherStatutSelonRapport(RapportStatutDeRepli));
            SignalerReparation();
        } else {
            r->ReferenceB = static_cast<int32_t>(statut);
        }
        return true;
    }
    // The destination may hold an earlier resource, so the teacher fields this kind does not
    // receive are cleared. The first name is outside what is cleared and is read just after.
    ViderChampsProfesseur(*r);
    r->Ville = 0;
    ChampsVersLocal(ChampsPrenom, n, TailleReseauRessource, r, sizeof *r);
    if (r->Genre == GenreSalle) {
        ChampsVersLocal(ChampsSalle, n, TailleReseauRessource, r, sizeof *r);
        uint32_t site = 0;
        // The record carries the site's number, turned here into the value kept in ValeurC;
        // VersReseau makes the opposite translation with NumeroDuSite.
        InstanceSites().ChercherSiteParNumero(LireU32(n + 192), site, GenreSalle);
        r->ValeurC = static_cast<int32_t>(site);
        return true;
    }
    if (r->Genre >= GenreRegroupement && r->Genre <= GenreOption) {
        ChampsVersLocal(ChampsMembres, n, TailleReseauRessource, r, sizeof *r);
        // The calendar is mandatory, so identifier 0 is not exempted from the lookup, and a
        // failure falls back to calendar 1, the one new diplomas, TDs and options also receive.
        const uint32_t calendrier = Resoudre(SlotCalendrier, LireI32(n + 184));
        if (calendrier == Absent) {
            r->ReferenceA = 1;
            SignalerReparation();
        } else {
            r->ReferenceA = static_cast<int32_t>(calendrier);
        }
        const int32_t cursus = LireI32(n + 188);
        // Here 0 is a valid "no cursus": ReferenceB keeps the 0 set above and no repair is
        // signalled.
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
    // Teachers, rooms and groups reuse the same bytes from 184 on, so exactly one set of rows may
    // follow the common ones. The test on GenreOption comes after the teacher one and therefore
    // means kinds 1 to 4; a kind above 5 sends the common fields alone.
    std::vector<TChampReseau> champs = ChampsCommuns;
    if (r->Genre == GenreProfesseur)
        champs.insert(champs.end(), ChampsProfesseur.begin(), ChampsProfesseur.end());
    else if (r->Genre == GenreSalle)
        champs.insert(champs.end(), ChampsSalle.begin(), ChampsSalle.end());
    else if (r->Genre <= GenreOption)
        champs.insert(champs.end(), ChampsMembres.begin(), ChampsMembres.end());
    if (!ChampsVersReseau(champs, r, sizeof *r, n, TailleReseauRessource))
        return false;
    if (r->Genre == GenreProfesseur) {
        // ReferenceA holds a record number, which means nothing to the other side, so the
        // identifier is sent instead.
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
        // Record number 0 is sent as identifier 0 without a lookup, which VersLocal reads back as
        // no cursus.
        PoserI32(n + 188, cursus == 0 ? 0 : IdentifiantDeReference(SlotCursus, cursus));
    }
    return true;
}

TSegmentIndex Genre()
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
const TSegmentIndex Nom = Texte(R(Nom), sizeof(TypeChaineCourte<30>));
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
    // The position in this list, counted from 1, is the index number used elsewhere: the ninth row
    // (kind, name) is the 9 passed to XiChercher and Parcourir, the tenth (kind, identifier) is
    // the 10, and IndexIdentifiant designates the third. Add new rows at the end, or those
    // literals point to the wrong index.
    d.Index = {
        {{Genre(), Partition(), Nom, Prenom, Code}, true},
        {{Genre(), Partition(), Code, Nom}, false},
        {{Identifiant}, false},
        {{Genre(), Prenom, Nom}, false},
        {{Genre(), Texte(R(EMail), sizeof(TypeChaineCourte<50>))}, false},
        {{{R(NumeroCreation), 4, ComparerCardinaux}}, true},
        {{Nom}, false},
        {{{R(NumeroPartition), 4, ComparerCardinaux}, Nom}, false},
        {{Genre(), Nom}, false},
        {{Genre(), Identifiant}, false},
        {{Genre()}, false},
        {{Genre(), Code}, false},
        {{Externe}, false},
        {{Genre(), Externe}, false},
        {{Texte(R(Proprietaire), sizeof(TypeChaineCourte<3>))}, false},
    };
    d.IndexIdentifiant = 3;
    d.Dispositions = {{false, {}, TailleReseauRessource, VersLocal, nullptr, ChampsDisposition()}};
    d.VersReseau = VersReseau;
    d.PileUnite = true;
    d.ChampNom = R(Nom);
    d.CapaciteNom = 30;
    d.CreationsParDefaut = CreerRessourcesParDefaut;
    return d;
}

bool DroitCreer(uint8_t genre)
{
    // A kind outside 0 to 5 is refused here, before CreerRessource prepares a request or touches
    // the work record.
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

} // namespace

QZ_DEFINIR_UNITE_TABLE(Ressource, TypeRessource, Definir)
QZ_DEFINIR_NOMS_UNITE_TABLE(Ressource)

void InitialiserRessource(uint8_t genre, int32_t effectif)
{
    TableRessource().Initialiser();
    TypeRessource& r = RessourceCourant();
    r.Genre = genre;
    r.Proprietaire.Affecter(BaseUtilisateurs().CodeUtilisateurConnecte);
    r.DomaineModifie = TypeDomaineHebdomadaire::Tout();
    r.Echange = 1;
    switch (genre) {
    case GenreProfesseur: {
        // Looking for the default status moves the position in the status table, so it is saved
        // here and restored by DepilerStatut once the values have been taken.
        EmpilerStatut();
        const bool statut = ChercherStatutParDefaut();
        // Without a default status this copy is meaningless; it is used only when `statut` is
        // true.
        const TypeStatut s = StatutCourant();
        r.ValeurC = statut && ParametresBase().ActivationCFA ? s.Quotite : ApportProfesseurParDefaut;
        r.NombreMois = NbMoisProfesseurParDefaut;
        if (statut) {
            // Must be read before DepilerStatut, which makes the caller's status current again.
            r.ReferenceB = static_cast<int32_t>(TableStatut().NumeroCourant());
            r.T1 = s.T1;
            r.T2 = T2DuStatutPourT1(s.T1);
            r.T1MaxHebdo = s.MaxT1Semaine;
            r.T1MaxCycle = s.MaxT1Cycle;
        }
        // T3 takes what remains of the quota: with a quota of 100, T1 at 30 and T2 at 50, it gets
        // 20. Without a default status T1 and T2 are still 0, so T3 takes the whole quota.
        r.T3 = r.ValeurC - r.T1 - r.T2;
        DepilerStatut();
        break;
    }
    case GenreDiplome:
        r.ReferenceA = 1;
        r.EffectifSaisi = effectif;
        r.EffectifCalcule = 0;
        r.ValeurC = 1;
        break;
    case GenreSalle:
        // One room, hence an ordinary room: EstGroupeDeSalles answers true only above 1.
        r.ReferenceA = 1;
        r.EffectifSaisi = effectif;
        r.EffectifCalcule = 0;
        r.ReferenceB = 0;
        r.ValeurC = static_cast<int32_t>(InstanceSites().SiteParDefaut(GenreSalle));
        break;
    // Groupings, TDs and options keep the zeroed fields and `effectif` is not used for them;
    // CreerRessource sets calendar 1 afterwards for TDs and options.
    default:
        break;
    }
}

bool CreerRessource(uint8_t genre, const std::string& code, const std::string& nom, const std::string& prenom,
                    uint32_t partition, uint8_t drapeau, int32_t effectif)
{
    if (!DroitCreer(genre))
        return false;
    // The texts are cut first, so that the emptiness test, the request and the local record all
    // work on the same shortened values.
    TypeChaineCourte<16> c;
    TypeChaineCourte<30> n, p;
    c.Affecter(code);
    n.Affecter(nom);
    p.Affecter(prenom);
    if ((genre == GenreTD || genre == GenreOption) && partition == 0 && (c.Longueur != 0 || n.Longueur != 0))
        return false;
    // The partitions are not a table unit yet: their number and diploma
    // cannot be read, so a resource cannot be created under one.
    if (partition != 0)
        return false;
    // Each text takes a length byte plus its capacity: name at 1 to 31, first name at 32 to 62,
    // code at 63 to 79. Then come two integers at 80 and 84 and the flag at 88; bytes 89 to 91
    // stay zero from the initialisation.
    uint8_t requete[92] = {};
    requete[0] = genre;
    EcrireChaineCourte(n.Texte(), requete + 1, 30);
    EcrireChaineCourte(p.Texte(), requete + 32, 30);
    EcrireChaineCourte(c.Texte(), requete + 63, 16);
    PoserI32(requete + 80, 0);
    PoserI32(requete + 84, effectif);
    requete[88] = drapeau;
    uint32_t& dernier = DerniersIdentifiants[IndexDernierNumeroRessource];
    const bool ok = TableRessource().Creer(CM_CREER_RESSOURCE, requete, [&](void*) {
        // Has to come first, because it clears the work record and would wipe the values assigned
        // below.
        InitialiserRessource(genre, effectif);
        TypeRessource& r = RessourceCourant();
        r.Code = c;
        r.Nom = n;
        r.Prenom = p;
        if (genre >= GenreDiplome && genre <= GenreOption)
            r.ReferenceA = 1;
        if (genre == GenreProfesseur)
            r.MotDePasse = n;
        r.NumeroPartition = 0;
        // Only a proposed number: the counter itself moves after a successful creation.
        r.NumeroCreation = dernier + 1;
    });
    // With a counter at 17 the new record carries 18, and the counter becomes 18 only once the
    // insertion has succeeded. After a refused duplicate it stays at 17, so 18 is proposed again.
    if (ok && !ServicesModele().HorsModeExclusif() && RessourceCourant().NumeroCreation > dernier)
        dernier = RessourceCourant().NumeroCreation;
    return ok;
}

void CreerRessourcesParDefaut()
{
    TableRessource().CreerParDefaut(CM_CREER_RESSOURCES_PAR_DEFAUT, [] {
        // Results are ignored on purpose of continuing: a kind refused by a right or by an
        // existing placeholder does not stop the next ones. Empty texts and partition 0 are what
        // lets TDs and options through.
        for (uint8_t genre = GenreProfesseur; genre <= GenreSalle; ++genre)
            CreerRessource(genre, "", "", "", 0, 1, 0);
    });
}

bool EstRessourceVide()
{
    const TTableModele& t = TableRessource();
    // The work record also serves as a search key, so its fields describe a resource only while a
    // record is current.
    if (!t.Existe() || t.NumeroCourant() == 0)
        return false;
    const TypeRessource& r = RessourceCourant();
    return r.Genre <= GenreSalle && r.Code.Longueur == 0 && r.Nom.Longueur == 0;
}

bool SelectionnerRessourceVide(uint8_t genre)
{
    TTableModele& t = TableRessource();
    if (!t.Existe())
        return false;
    // Noted before Initialiser, because the search overwrites the work record and the position.
    // The cleared record with the kind set is itself the key: an empty name under that kind.
    const uint32_t avant = t.NumeroCourant();
    t.Initialiser();
    RessourceCourant().Genre = genre;
    XiChercher(t.Handle(), 9);
    if (XiStatut() == 1)
        return true;
    t.AllerA(avant);
    return false;
}

uint32_t RessourceVideDuGenre(uint8_t genre)
{
    EmpilerRessource();
    // The number is taken before DepilerRessource, which brings back the previous position.
    // RessourceDeCleEtGenre follows the same order.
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
    // Going back also reloads the work record, which would otherwise still hold the search key.
    t.AllerA(avant);
    return false;
}

uint32_t RessourceDeCleEtGenre(int32_t identifiant, uint8_t genre)
{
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
    t.Empiler();
    // A 0 is ambiguous, being also the kind of a teacher; RessourceExiste tells the two cases
    // apart.
    const uint8_t g = t.AllerA(numero) ? RessourceCourant().Genre : 0;
    t.Depiler();
    return g;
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
    return t.Existe() && t.NumeroCourant() != 0 && RessourceCourant().Genre == GenreSalle &&
           RessourceCourant().ReferenceA > 1;
}

bool ParcourirRessourcesDuGenre(uint8_t genre, const std::function<bool()>& routine)
{
    TypeRessource cle{};
    cle.Genre = genre;
    // Only the first segment of the index, the kind, is fixed by the key; the name stays free and
    // gives the order.
    return TableRessource().Parcourir(9, 1, &cle, routine);
}

bool ParcourirDiplomesDuCursus(const std::function<bool()>& routine)
{
    const TTableModele& cursus = TableCursus();
    if (!cursus.Existe() || cursus.NumeroCourant() == 0)
        return false;
    // Copied before the walk, so that a routine that moves the current curriculum does not change
    // the filter midway.
    const auto numero = static_cast<int32_t>(cursus.NumeroCourant());
    TypeRessource cle{};
    cle.Genre = GenreDiplome;
    // A diploma of another curriculum answers false without calling the routine, and the walk goes
    // on.
    return TableRessource().Parcourir(1, 1, &cle, [&] { return RessourceCourant().ReferenceB == numero && routine(); });
}
