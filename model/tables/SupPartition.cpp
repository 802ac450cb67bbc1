/*
 * Maintains the partitions that divide a diploma's groups, in step with the resource table that
 * holds both the diplomas and the groups. Records from the network pass through VersLocal, which
 * handles three layouts and feeds the shared last partition number; local creation draws on the
 * same counter. Creating, renaming and deleting go through ExecuterChangement, whose callback does
 * the local work and then recolours the diploma's partitions. Much of this moves the current
 * record of one table or the other, hence the pairs of Empiler and Depiler.
 */
#include "model/tables/SupPartition.h"

#include "model/frame/ServicesModele.h"
#include "model/EtatBase.h"
#include "model/settings/SupDroits.h"
#include "model/tables/SupRelationRessource.h"
#include "model/tables/SupRessource.h"
#include "model/frame/ChangementModele.h"
#include "runtime/Comparai.h"

#include <cstddef>
#include <vector>

namespace {
namespace partition {

#define P(champ) static_cast<int32_t>(offsetof(TypePartition, champ))

// Returns a reference into the shared array, so incrementing or assigning the result changes the
// stored counter itself.
uint32_t& DernierNumero()
{
    return DerniersIdentifiants[IndexDernierNumeroPartition];
}

// The name takes 16 bytes here, a length and 15 characters, but is read into a local string of
// capacity 30.
const std::vector<TChampReseau> Champs24 = {
    ChampTexte(0, 15, P(Nom), 30),
    ChampReference(16, SlotRessource, P(Diplome)),
    ChampEntier(20, 4, P(Couleur)),
};
const std::vector<TChampReseau> Champs28 = {
    ChampTexte(0, 15, P(Nom), 30),
    ChampEntier(16, 4, P(Numero)),
    ChampReference(20, SlotRessource, P(Diplome)),
    ChampEntier(24, 4, P(Couleur)),
};
// The name fills bytes 0 to 30, so byte 31 is a zero filler that brings the number to offset 32.
const std::vector<TChampReseau> Champs44 = {
    ChampTexte(0, 30, P(Nom)),
    ChampZero(31, 1),
    ChampEntier(32, 4, P(Numero)),
    ChampReference(36, SlotRessource, P(Diplome)),
    ChampEntier(40, 4, P(Couleur)),
};

// Network to local: the diploma must be found (identifiers are never 0, so
// a diploma left at 0 was not); the number read raises the last number, a
// layout without number takes the next one.
template <int32_t Taille>
bool VersLocal(const void* source, void* destination, int32_t identifiant, uint8_t genre)
{
    // For this kind nothing is read from the source, and the destination and the counter stay as
    // they are.
    if (genre == 2)
        return true;
    const std::vector<TChampReseau>& champs = Taille == 24 ? Champs24 : Taille == 28 ? Champs28 : Champs44;
    // Fields are read into a copy so that a refused record leaves the destination untouched.
    // Diplome is cleared first; otherwise the previous value would hide a reference that was not
    // found.
    TypePartition lu = *static_cast<const TypePartition*>(destination);
    lu.Diplome = 0;
    if (!ChampsVersLocal(champs, static_cast<const uint8_t*>(source), Taille, &lu, sizeof lu) || lu.Diplome == 0)
        return false;
    lu.Identifiant = identifiant;
    // With a last number of 7, a 24-byte record gets 8 and the counter becomes 8. In the other
    // layouts a record numbered 12 raises the counter to 12, and one numbered 5 leaves it at 7.
    if (Taille == 24) {
        lu.Numero = static_cast<int32_t>(++DernierNumero());
    } else if (static_cast<uint32_t>(lu.Numero) > DernierNumero()) {
        DernierNumero() = static_cast<uint32_t>(lu.Numero);
    }
    *static_cast<TypePartition*>(destination) = lu;
    return true;
}

TDefinitionTable Definir()
{
    TDefinitionTable d;
    d.Nom = ".PRT";
    d.Slot = SlotPartition;
    d.TailleLocale = sizeof(TypePartition);
    // Index 1 puts the diploma before the name, so a walk on the diploma alone yields its
    // partitions in name order, and the same name may occur under two diplomas.
    // SelectionnerPartitionParNumero depends on the number being index 3.
    d.Index = {
        {{{P(Diplome), 4, ComparerCardinaux}, {P(Nom), sizeof(TypeChaineCourte<30>), ComparerChainesCourtes}}, true},
        {{{P(Identifiant), 4, ComparerEntiers32}}, false},
        {{{P(Numero), 4, ComparerEntiers32}}, false},
    };
    d.IndexIdentifiant = 2;
    // The size on each row must match the template argument of its VersLocal, since that argument
    // selects the field list and decides whether a number is read or assigned.
    d.Dispositions = {
        {true, {3, 0, 0}, 24, VersLocal<24>, nullptr, Champs24},
        {true, {4, 0, 8}, 28, VersLocal<28>, nullptr, Champs28},
        {false, {}, TailleReseauPartition, VersLocal<44>, nullptr, Champs44},
    };
    d.ChampNom = P(Nom);
    d.CapaciteNom = 30;
    d.CreationsParDefaut = CreerPartitionsParDefaut;
    return d;
}

} // namespace partition
} // namespace

QZ_DEFINIR_UNITE_TABLE(Partition, TypePartition, partition::Definir)
QZ_DEFINIR_NOMS_UNITE_TABLE(Partition)

void InitialiserPartition()
{
    TablePartition().Initialiser();
}

void CreerPartitionsParDefaut()
{
    TablePartition().CreerParDefaut(CM_CREER_PARTITIONS_PAR_DEFAUT, {});
}

bool SelectionnerPartitionParNumero(int32_t numero)
{
    TTableModele& t = TablePartition();
    if (!t.Existe())
        return false;
    // The work record doubles as the search key, so its number is overwritten even when nothing is
    // found. Callers that must keep their position push it first, as PartitionDeNumero does.
    PartitionCourant().Numero = numero;
    XiChercher(t.Handle(), 3);
    return XiStatut() == 1;
}

bool CreerPartition(const std::string& texte, uint32_t diplome)
{
    TTableModele& t = TablePartition();
    if (!t.Existe())
        return false;
    TypeChaineCourte<30> nom;
    nom.Affecter(texte);
    TGardeTraitementModele garde(CM_CREER_PARTITION);
    // The diploma has to become the current resource for its kind and identifier to be read, and
    // it stays so for the recolouring; the caller's resource comes back at the single exit below.
    EmpilerRessource();
    bool ok = false;
    if (TableRessource().AllerA(diplome) && RessourceCourant().Genre == GenreDiplome && !EstRessourceVide()) {
        // The name occupies bytes 0 to 30, byte 31 stays zero, and the diploma's identifier fills
        // 32 to 35. The identifier is sent rather than the record number, which is what the local
        // record stores.
        uint8_t requete[36] = {};
        EcrireChaineCourte(nom.Texte(), requete, 30);
        PoserI32(requete + 32, RessourceCourant().Identifiant);
        TChangementModele c = RequeteCreation(t, CM_CREER_PARTITION, requete);
        c.Empiler = false;
        ok = ExecuterChangement(c, [&] {
            InitialiserPartition();
            TypePartition& p = PartitionCourant();
            // The next number is only borrowed here and the counter advances once the insertion
            // has succeeded. If the last number is 7 and the name is already taken, 8 is not used
            // up and goes to the next creation.
            p.Numero = static_cast<int32_t>(partition::DernierNumero() + 1);
            p.Nom = nom;
            p.Diplome = diplome;
            const bool insere = XiInserer(t.Handle()) && XiStatut() == 1;
            if (insere) {
                IServicesModele& s = ServicesModele();
                s.MarquerArticleModifie(0, t.NumeroTable());
                ++partition::DernierNumero();
                // Recolouring selects other records of this same table, so the position is saved
                // to leave the new partition current.
                t.Empiler();
                RecolorerPartitions(); // the diploma is current
                t.Depiler();
                s.SignalerModificationSession();
            }
            return insere;
        });
    }
    DepilerRessource();
    return ok;
}

bool DroitSupprimerPartitionCourante()
{
    // With the right, no walk is made; without it, the first group found stops the walk and
    // forbids the deletion.
    return DroitSupprimerTD() || !ParcourirGroupesDePartition([] { return true; });
}

bool SupprimerPartitionCourante()
{
    TTableModele& t = TablePartition();
    if (!t.Existe() || t.NumeroCourant() == 0 || !DroitSupprimerPartitionCourante())
        return false;
    return ExecuterChangement(RequeteDuCourant(t, CM_SUPPRIMER_PARTITION), [&] {
        IServicesModele& s = ServicesModele();
        // Both values are copied now because deleting the groups and then the partition can change
        // the current record they are read from.
        const uint32_t numero = t.NumeroCourant();
        const uint32_t diplome = PartitionCourant().Diplome;
        // The groups are listed first and deleted afterwards, so that the walk does not run over
        // an index from which entries are being removed.
        std::vector<uint32_t> groupes;
        ParcourirGroupesDePartition([&] {
            groupes.push_back(TableRessource().NumeroCourant());
            return false;
        });
        for (uint32_t g : groupes)
            static_cast<void>(SupprimerRessourceNumero(g));
        // The partition is selected again after the group deletions, since XiSupprimer acts on the
        // current record; if it is gone, the callback reports failure.
        if (!t.AllerA(numero))
            return false;
        s.MarquerArticleModifie(2, t.NumeroTable());
        const bool ok = XiSupprimer(t.Handle());
        EmpilerRessource();
        if (TableRessource().AllerA(diplome))
            RecolorerPartitions();
        DepilerRessource();
        s.SignalerModificationSession();
        return ok;
    });
}

// True means that the record existed: a deletion refused for lack of the right still gives true.
bool SupprimerPartitionNumero(uint32_t numero)
{
    TTableModele& t = TablePartition();
    if (!t.Existe())
        return false;
    t.Empiler();
    const bool existe = numero != 0 && t.AllerA(numero);
    if (existe)
        static_cast<void>(SupprimerPartitionCourante());
    t.Depiler();
    return existe;
}

void SupprimerPartitions(const std::vector<uint32_t>& numeros)
{
    for (uint32_t n : numeros)
        static_cast<void>(SupprimerPartitionNumero(n));
}

bool ModifierNomPartition(const std::string& texte)
{
    TTableModele& t = TablePartition();
    if (!t.Existe() || t.NumeroCourant() == 0)
        return false;
    TypeChaineCourte<30> nom;
    nom.Affecter(texte);
    // The test is made on the name already cut to 30. An empty name is what marks a diploma's
    // unnamed partition, so a rename in either direction would change which record plays that
    // part.
    if (nom.Longueur == 0 || PartitionCourant().Nom.Longueur == 0)
        return false;
    uint8_t requete[31] = {};
    EcrireChaineCourte(nom.Texte(), requete, 30);
    return ExecuterChangement(RequeteDuCourant(t, CM_MODIFIER_NOM_PARTITION, requete), [&] {
        IServicesModele& s = ServicesModele();
        const uint32_t numero = t.NumeroCourant();
        const uint32_t diplome = PartitionCourant().Diplome;
        // Index 1 (diploma, name) is unique: the change of a name that the
        // diploma already has is refused by the table.
        PartitionCourant().Nom = nom;
        const bool ok = XiModifier(t.Handle());
        // The record is selected again whether or not the write succeeded, before the outcome is
        // examined.
        t.AllerA(numero);
        if (!ok)
            return false;
        s.MarquerArticleModifie(1, t.NumeroTable());
        EmpilerRessource();
        if (TableRessource().AllerA(diplome))
            RecolorerPartitions();
        DepilerRessource();
        t.AllerA(numero);
        s.SignalerModificationSession();
        return true;
    });
}

bool ChercherPartition(uint32_t diplome, const std::string& nom)
{
    TTableModele& t = TablePartition();
    if (!t.Existe())
        return false;
    // Both fields of the unique index 1 are set as the key, so the work record loses its former
    // diploma and name. The position is not restored on failure.
    PartitionCourant().Diplome = diplome;
    PartitionCourant().Nom.Affecter(nom);
    XiChercher(t.Handle(), 1);
    return XiStatut() == 1;
}

bool ChercherPartitionSansNom(uint32_t diplome)
{
    return ChercherPartition(diplome, "");
}

uint32_t PartitionSansNomDeRessource(uint32_t diplome)
{
    TTableModele& t = TablePartition();
    t.Empiler();
    // Record number 0 stands for no partition, so it can serve as the answer when the search
    // fails.
    const uint32_t n = ChercherPartitionSansNom(diplome) ? t.NumeroCourant() : 0;
    t.Depiler();
    return n;
}

int32_t NumeroPartition(uint32_t numero)
{
    TTableModele& t = TablePartition();
    if (!t.Existe() || numero == 0)
        return 0;
    t.Empiler();
    const int32_t n = t.AllerA(numero) ? PartitionCourant().Numero : 0;
    t.Depiler();
    return n;
}

uint32_t PartitionDeNumero(int32_t numero)
{
    TTableModele& t = TablePartition();
    if (!t.Existe())
        return 0;
    t.Empiler();
    const uint32_t n = SelectionnerPartitionParNumero(numero) ? t.NumeroCourant() : 0;
    t.Depiler();
    return n;
}

// Needs the diploma to be the current resource and returns without effect otherwise, which is why
// callers select it first. The records are listed before any is changed, so the index walk is over
// when the writing starts.
void RecolorerPartitions()
{
    TTableModele& t = TablePartition();
    const TTableModele& r = TableRessource();
    if (!t.Existe() || !r.Existe() || r.NumeroCourant() == 0 || RessourceCourant().Genre != GenreDiplome)
        return;
    const uint32_t diplome = r.NumeroCourant();
    std::vector<uint32_t> liste;
    ParcourirPartitionsNommeesDeRessource(diplome, [&] {
        liste.push_back(t.NumeroCourant());
        return false;
    });
    if (const uint32_t sansNom = PartitionSansNomDeRessource(diplome))
        liste.push_back(sansNom);
    IServicesModele& s = ServicesModele();
    int32_t couleur = CouleurPartitionSansNom;
    t.Empiler();
    for (uint32_t n : liste) {
        if (!t.AllerA(n))
            continue;
        if (PartitionCourant().Nom.Longueur == 0) {
            PartitionCourant().Couleur = CouleurPartitionSansNom;
            couleur = CouleurPartitionA;
        } else if (ParcourirGroupesDePartition([] { return true; })) {
            // The colour starts at the unnamed value, so the first named partition with groups
            // gets A. Three such partitions get A, B, A; one without groups between them keeps its
            // colour and does not advance the alternation.
            couleur = couleur == CouleurPartitionA ? CouleurPartitionB : CouleurPartitionA;
            PartitionCourant().Couleur = couleur;
        }
        if (XiModifier(t.Handle()))
            s.MarquerArticleModifie(1, t.NumeroTable());
    }
    t.Depiler();
}

bool ParcourirPartitions(const std::function<bool()>& routine)
{
    // Index 0 with no key means record-number order over the whole table.
    return TablePartition().Parcourir(0, 0, nullptr, routine);
}

bool ParcourirGroupesDePartition(const std::function<bool()>& routine)
{
    TTableModele& t = TablePartition();
    if (!t.Existe() || t.NumeroCourant() == 0 || !TableRessource().Existe())
        return false;
    // Groups carry the partition's own number, not its record number, so that number is the key on
    // index 8 of the resources.
    TypeRessource cle{};
    cle.NumeroPartition = PartitionCourant().Numero;
    t.Empiler();
    const bool arrete = TableRessource().Parcourir(8, 1, &cle, [&] {
        const uint8_t g = RessourceCourant().Genre;
        // A resource of another kind answers false, which passes over it and lets the walk go on
        // without calling the routine.
        return (g == GenreTD || g == GenreOption) && routine();
    });
    t.Depiler();
    return arrete;
}

bool ParcourirPartitionsNommeesDeRessource(uint32_t diplome, const std::function<bool()>& routine)
{
    TypePartition cle{};
    cle.Diplome = diplome;
    // Only the first key field, the diploma, is matched. The unnamed partition falls within that
    // range too and is passed over by the length test.
    return TablePartition().Parcourir(1, 1, &cle, [&] { return PartitionCourant().Nom.Longueur != 0 && routine(); });
}

uint32_t RessourceDeRattachement(uint32_t ressource)
{
    TTableModele& r = TableRessource();
    if (!r.Existe() || ressource == 0)
        return 0;
    r.Empiler();
    // The rule itself works on the current resource, so the number is selected first and the
    // caller's position is put back afterwards.
    const uint32_t n = r.AllerA(ressource) ? RessourceDeRattachementCourante() : 0;
    r.Depiler();
    return n;
}

#undef P
